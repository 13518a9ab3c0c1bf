// Every save that writes a temporary file beside its target and renames it
// over the target, against another user who planted links at the temporary
// names in a folder both may write (the next 2,000 names of the form
// "<target>.~<pid>.<n>" after one it saw): the file the links point at is
// never written, and the save still replaces its target.
#include "shell/ShellFixture.h"

#include "engine/Bauteil.h"
#include "hardware/links/ModbusRequest.h"
#include "panel/framework/FP_Element.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Printing.h"
#include "platform/SafeSave.h"
#include "support/TestNames.h"
#include "ui/controls/UCLWave.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <cstring>
#include <unistd.h>

namespace {

class PlantedLinks;

struct TPlantedSite {
    const char* Name;
    const char* Suffix;
    // Saves the file; whether the save says it succeeded.
    std::function<bool(PlantedLinks& t, const AnsiString& file)> Save;
};

class PlantedLinks : public TShellFixture, public ::testing::WithParamInterface<TPlantedSite> {
public:
    using TShellFixture::Create;
    using TShellFixture::CompileLog;
};

const TPlantedSite PlantedSites[] = {
    {"ProjectSave", ".prj",
     [](PlantedLinks& t, const AnsiString& file) {
         TForm1& form = t.Create();
         form.MainBoard->InsertObject(CreateComponent("TBTAnd"));
         form.SaveProject(file);
         return true;
     }},
    {"IniFile", ".ini",
     [](PlantedLinks&, const AnsiString& file) { return TIniFile(file).WriteString("Abschnitt", "Wert", "neu"); }},
    {"WebPicture", ".jpg",
     [](PlantedLinks&, const AnsiString& file) {
         QImage picture(16, 16, QImage::Format_RGB32);
         picture.fill(Qt::blue);
         return SaveWebJpeg(picture, file);
     }},
    {"ModbusList", ".mbl",
     [](PlantedLinks&, const AnsiString& file) {
         SaveModbusListFile(file, {}, {}, {});
         return true;
     }},
    {"Wave", ".wav",
     [](PlantedLinks&, const AnsiString& file) {
         std::vector<Byte> bytes(60, 7);
         std::memcpy(bytes.data(), "RIFF", 4);
         std::memcpy(bytes.data() + 8, "WAVEfmt ", 8);
         TUCLWave wave;
         wave.SetData(bytes);
         wave.SaveToFile(file);
         return true;
     }},
    {"PdfPrint", ".pdf",
     [](PlantedLinks&, const AnsiString& file) {
         QPrinter printer;
         printer.setOutputFormat(QPrinter::PdfFormat);
         printer.setOutputFileName(QtFileName(file));
         QPainter painter;
         if (!BeginPrintJob(painter, printer))
             return false;
         painter.drawText(100, 100, "Seite");
         return EndPrintJob(painter, printer);
     }},
    {"CompilerCopy", "",
     [](PlantedLinks& t, const AnsiString& file) {
         TForm1& form = t.Create();
         TModalHook replace({TModalAnswer::Button(IDYES)});   // the folder exists
         const QFileInfo target(QtFileName(file));
         const QStringList log = t.CompileLog(form, target.path(), target.fileName());
         // The log names the copy in small letters.
         const bool copied = log.contains(target.fileName().toLower() + " ... OK") && log.filter(" *** ").isEmpty();
         EXPECT_TRUE(copied) << log.join('\n').toStdString();
         return copied;
     }},
};

TEST_P(PlantedLinks, NoLinkAtATemporaryNameIsWrittenThroughAndTheSaveStillReplacesItsTarget)
{
    const TPlantedSite& site = GetParam();
    const QByteArray earlier("earlier");
    const QByteArray kept("somebody else's");
    const QString target = Path(QStringLiteral("Ziel") + site.Suffix);
    const QString victim = Path("fremd.txt");
    WriteFile(QFileInfo(target).fileName(), earlier);
    WriteFile("fremd.txt", kept);
    // The temporary names this process gives next in the folder; the save may
    // first write other files (the settings), so the links cover many.
    const QByteArray taken = TemporaryNameBeside(QFile::encodeName(target));
    const QByteArray stem = taken.left(taken.lastIndexOf('.') + 1);
    const qulonglong next = taken.mid(stem.size()).toULongLong() + 1;
    for (qulonglong n = next; n < next + 2000; ++n)
        ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), (stem + QByteArray::number(n)).constData()), 0);

    TModalHook hook([](const TModalRequest& request) {
        ADD_FAILURE() << AnsiToQString(request.Text).toStdString();
        return TModalAnswer::Button(IDOK);
    });
    EXPECT_TRUE(site.Save(*this, QStringToAnsi(target)));
    EXPECT_EQ(FileBytes(victim), kept);
    const QByteArray saved = FileBytes(target);
    EXPECT_FALSE(saved.isEmpty());
    EXPECT_NE(saved, earlier);
    EXPECT_FALSE(QFileInfo(target).isSymLink());
}

INSTANTIATE_TEST_SUITE_P(Sites, PlantedLinks, ::testing::ValuesIn(PlantedSites), TRowName());

} // namespace
