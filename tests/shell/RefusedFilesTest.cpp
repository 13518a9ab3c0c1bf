// Files the disk or the system refuses, across the components and windows
// that read or write them: the user is told once, the text names the file
// (every letter of a Czech and Greek name kept) and the reason is the
// system's in the program's language; an earlier file stays as it was and
// nothing of ours is left beside it.
#include "components/system/SystemTestSupport.h"

#include "components/analog/DLG_Korrekturtabelle.h"
#include "components/digital/DLG_Speicher.h"
#include "panel/elements/FP_Tabelle.h"
#include "panel/framework/FP_Element.h"
#include "panel/instruments/FP_Graf.h"
#include "panel/instruments/GraphFile.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/SafeSave.h"
#include "platform/ShellExecute.h"
#include "support/AsOrdinaryUser.h"
#include "support/SmallTmpfs.h"
#include "support/TestNames.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Where the refused file lies.
enum class TRefusal {
    FullDisk,         // the file on a full disk
    FullTemp,         // the file beside; the temporary folder is full
    ReadOnlyFile,     // the file may not be written by this user
    UnreadableFile,   // the file may not be read by this user
};

// The table's rows work through the fixture.
class RefusedFiles : public SystemTest {
public:
    using SystemTest::Make;
    using SystemTest::Step;
    // Runs the site, then lets the step's reports out; every box told.
    std::vector<QString> Told(const std::function<void()>& act)
    {
        std::vector<QString> told;
        TModalHook hook([&](const TModalRequest& request) {
            if (request.Kind == TModalKind::FileDialog)
                return TModalAnswer::File(QStringToAnsi(file_));
            if ((request.Flags & 0xF) == MB_YESNO)
                return TModalAnswer::Button(IDYES);   // replace the earlier file
            told.push_back(AnsiToQString(request.Text) + '\n' + AnsiToQString(request.Details));
            return TModalAnswer::Button(IDOK);
        });
        try {
            act();
        } catch (const std::exception& e) {
            told.push_back(AnsiToQString(e.what()));
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return told;
    }
    AnsiString File() const { return QStringToAnsi(file_); }
    QString file_;
};

// A panel picture for the web add-on, saved twice (told once).
std::vector<QString> SaveWebPictureTwice(RefusedFiles& t)
{
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ArmWebFileReport();
    return t.Told([&] {
        EXPECT_FALSE(SaveWebJpeg(picture, t.File()));
        EXPECT_FALSE(SaveWebJpeg(picture, t.File()));
    });
}

struct TRefusedSite {
    const char* Name;
    TRefusal Place;
    const char* Suffix;
    // Reads or writes File(); what the user was told.
    std::function<std::vector<QString>(RefusedFiles&)> Act;
};

// A recording of one channel at 1 ms, its last sample refused by a full
// temporary folder or copied to the sample file at its end.
std::vector<QString> RecordSamples(RefusedFiles& t, const AnsiString& sampleFile)
{
    auto sampler = t.Make<TBTSampler>("TBTSampler");
    sampler->SetChannels(1);
    sampler->SamplePeriod = 1;
    sampler->CopyToFile = !sampleFile.empty();
    sampler->SampleFileName = sampleFile;
    sampler->ResetForStart();
    return t.Told([&] {
        for (int i = 0; i < 3; ++i) {
            t.Step(*sampler, {{0, 5.0L}, {1, 5.0L}, {2, 1.0L}});
            t.Step(*sampler, {{0, 0.0L}, {1, 5.0L}});
        }
    });
}

const TRefusedSite RefusedSites[] = {
    {"SamplerCopy", TRefusal::FullDisk, ".smp", [](RefusedFiles& t) { return RecordSamples(t, t.File()); }},
    {"SamplerCopyReadOnly", TRefusal::ReadOnlyFile, ".smp", [](RefusedFiles& t) { return RecordSamples(t, t.File()); }},
    {"SamplerWorkFile", TRefusal::FullTemp, ".smp", [](RefusedFiles& t) { return RecordSamples(t, {}); }},
    {"ByteWriter", TRefusal::FullDisk, ".bin",
     [](RefusedFiles& t) {
         auto writer = t.Make<TBTFileWrite>("TBTFileWrite");
         writer->FileName = t.File();
         writer->ResetForStart();
         // Each rising clock edge appends a byte.
         return t.Told([&] {
             for (int i = 0; i < 2; ++i) {
                 t.Step(*writer, {{8, 5.0L}, {9, 5.0L}});
                 t.Step(*writer, {{8, 0.0L}, {9, 5.0L}});
             }
         });
     }},
    {"ByteWriterReadOnly", TRefusal::ReadOnlyFile, ".bin",
     [](RefusedFiles& t) {
         auto writer = t.Make<TBTFileWrite>("TBTFileWrite");
         writer->FileName = t.File();
         writer->ResetForStart();
         return t.Told([&] {
             t.Step(*writer, {{8, 5.0L}, {9, 5.0L}});
             t.Step(*writer, {{8, 0.0L}, {9, 5.0L}});
         });
     }},
    {"CorrectionImport", TRefusal::UnreadableFile, ".txt",
     [](RefusedFiles& t) {
         TKorrekturtabelleDlg dialog;
         return t.Told([&] { dialog.ImportBtnClick(); });
     }},
    {"TableTemplate", TRefusal::FullTemp, ".xlt",
     [](RefusedFiles& t) {
         TTabelle table;
         table.ExcelTemplate = t.File();
         return t.Told([&] { EXPECT_EQ(table.HandOff(TTabelle::THandOff::Spreadsheet), ""); });
     }},
    {"TableTemplateUnreadable", TRefusal::UnreadableFile, ".xlt",
     [](RefusedFiles& t) {
         TTabelle table;
         table.ExcelTemplate = t.File();
         return t.Told([&] { EXPECT_EQ(table.HandOff(TTabelle::THandOff::Spreadsheet), ""); });
     }},
    {"WebPicture", TRefusal::FullDisk, ".jpg", SaveWebPictureTwice},
    {"WebPictureReadOnly", TRefusal::ReadOnlyFile, ".jpg", SaveWebPictureTwice},
    {"GraphFile", TRefusal::UnreadableFile, ".grf",
     [](RefusedFiles& t) {
         TFPGraf graph;
         return t.Told([&] { graph.LoadGraphFile(t.File()); });
     }},
    {"MemoryEditorSave", TRefusal::FullDisk, ".hex",
     [](RefusedFiles& t) {
         THexEditor editor;
         return t.Told([&] { editor.Button4Click(); });
     }},
    {"MemoryEditorSaveReadOnly", TRefusal::ReadOnlyFile, ".hex",
     [](RefusedFiles& t) {
         THexEditor editor;
         return t.Told([&] { editor.Button4Click(); });
     }},
};

class RefusedFilesTable : public RefusedFiles, public ::testing::WithParamInterface<TRefusedSite> {};

TEST_P(RefusedFilesTable, TheUserIsToldTheFileAndTheSystemsReasonOnceAndNothingIsLost)
{
    const TRefusedSite& site = GetParam();
    const QByteArray earlier(4096, 'e');
    for (const Integer language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        LanguageIndex = language;
        TSmallTmpfs disk;
        if (!disk.Mounted())
            GTEST_SKIP() << "no tmpfs (not root)";
        const QByteArray savedTemp = qgetenv("TMPDIR");
        // The refused file's own folder is an ordinary one when the
        // temporary folder is the full one.
        QTemporaryDir ordinary;
        ASSERT_TRUE(ordinary.isValid());
        ::chmod(QFile::encodeName(ordinary.path()).constData(), 0777);
        const QString folder = site.Place == TRefusal::FullTemp ? ordinary.path() : disk.Path();
        file_ = folder + QStringLiteral("/M\u011B\u0159en\u00ED \u03A9mega") + QLatin1String(site.Suffix);
        {
            QFile file(file_);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(earlier), earlier.size());
        }
        int error = ENOSPC;
        switch (site.Place) {
        case TRefusal::FullDisk: ASSERT_TRUE(disk.Fill()); break;
        case TRefusal::FullTemp:
            ASSERT_TRUE(disk.Fill());
            qputenv("TMPDIR", QFile::encodeName(disk.Path()));
            break;
        case TRefusal::ReadOnlyFile:
            ASSERT_TRUE(QFile::setPermissions(file_, QFile::ReadOwner | QFile::ReadOther));
            error = EACCES;
            break;
        case TRefusal::UnreadableFile:
            ASSERT_TRUE(QFile::setPermissions(file_, {}));
            error = EACCES;
            break;
        }
        std::vector<QString> told;
        {
            std::optional<TAsOrdinaryUser> user;
            if (error == EACCES)
                user.emplace();
            told = site.Act(*this);
        }
        qputenv("TMPDIR", savedTemp);
        ASSERT_EQ(told.size(), 1u) << (told.empty() ? QString() : told.back()).toStdString();
        const QString& text = told[0];
        // A file in the full temporary folder is named with that folder.
        const QString named = site.Place == TRefusal::FullTemp ? disk.Path() : QFileInfo(file_).fileName();
        EXPECT_TRUE(text.contains(named)) << text.toStdString();
        EXPECT_TRUE(text.contains(SystemReason(error))) << text.toStdString();
        QFile kept(file_);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), earlier);
        for (const QString& left :
             QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot))
            EXPECT_TRUE(left == QFileInfo(file_).fileName() || left == ".filler") << left.toStdString();
        if (site.Place == TRefusal::FullTemp)
            for (const QString& left : QDir(disk.Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                ADD_FAILURE() << "left in the temporary folder: " << left.toStdString();
    }
    LanguageIndex = 0;
}

INSTANTIATE_TEST_SUITE_P(Sites, RefusedFilesTable, ::testing::ValuesIn(RefusedSites), TRowName());

} // namespace
