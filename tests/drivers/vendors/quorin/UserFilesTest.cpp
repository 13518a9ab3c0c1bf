// The maker's tools' own files in a folder whose name is beyond ASCII (a
// user "Jürgen"): each is written where Qt sees the name and read back from
// there. Opened with the Windows-1252 bytes of the name, the Ravlin list was
// never read and its modules never offered. A save that cannot be written
// whole keeps the file it was to replace.
#include "drivers/vendors/quorin/DLG_KalvoConfig.h"
#include "drivers/vendors/quorin/DLG_Mardo_Config.h"
#include "drivers/vendors/quorin/DLG_RavlinKalvoConfig.h"
#include "drivers/vendors/quorin/Ravlin.h"
#include "drivers/vendors/quorin/RavlinModels.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "support/NoFileGrowth.h"
#include "ui/controls/UCLSpinEdit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>
#include <string>

namespace {

class UserFilesTest : public RavlinNetTest {};

TEST_F(UserFilesTest, EachFileOfAUserFolderWithAnUmlautIsWrittenAndReadThere)
{
    TRavlinModuleModel listed("127.0.0.61", port_, "Listed", rmtDigitalIO);
    ASSERT_TRUE(listed.Bound());
    RavlinNet().DiscoveryAddress = "127.0.0.60";   // nobody answers there: only the list offers

    // Each entry names the file's path in a given folder, writes the file with a known value and
    // reads it back, so one loop can put the three kinds through the same steps.
    const struct {
        const char* Name;
        std::function<AnsiString(const AnsiString& folder)> File;
        std::function<void(const AnsiString& file)> Write;
        std::function<bool(const AnsiString& file)> ReadsBack;
    } readers[] = {
        {"Ravlin list of modules",
         [](const AnsiString& folder) {
             // The list's place can't be passed in. It follows from this variable, which has to be
             // set before RavlinConfigFolder is called and must still hold when RavlinDiscover
             // reads the list.
             qputenv("XDG_DATA_HOME", AnsiToQString(folder).toUtf8());
             return RavlinConfigFolder() + RavlinListFileName;
         },
         [&](const AnsiString& file) {
             QFile list(AnsiToQString(file));
             ASSERT_TRUE(list.open(QIODevice::WriteOnly));
             // With one comma the host is the text from the line's start, here the model that
             // listens on port_.
             list.write(("127.0.0.61," + std::to_string(port_) + "\r\n").c_str());
         },
         [](const AnsiString&) {
             const TRavlinList found = RavlinDiscover(rmtAny);
             // The discovery address is silent, so a single entry with this host can only come
             // from the file.
             return found.size() == 1 && RavlinHost(*found[0]) == "127.0.0.61";
         }},
        {"Mardo recent file", [](const AnsiString& folder) { return folder + MardoRecentFileName; },
         [](const AnsiString& file) {
             TMardoConfigForm form;
             form.IP_Edit->setText("10.0.0.61");
             form.SaveRecentConfig(file);
         },
         [](const AnsiString& file) {
             // A new form, not the one that saved, so the value has to come out of the file.
             TMardoConfigForm form;
             form.LoadRecentConfig(file);
             return form.IP_Edit->text() == "10.0.0.61";
         }},
        {"Kalvo configuration file", [](const AnsiString& folder) { return folder + "Tank.KALVO"; },
         [](const AnsiString& file) {
             TKalvoConfigForm form;
             form.com_Spin->SetValue(11);
             ASSERT_TRUE(form.SaveToFile(file));
         },
         [](const AnsiString& file) {
             TKalvoConfigForm form;
             return form.LoadFromFile(file) && form.com_Spin->Value() == 11;
         }},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.Name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString folder = home.path() + QStringLiteral("/Jürgen/");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The path is handed on in the program's own form, where the umlaut is not the byte
        // sequence Qt uses for file names.
        const AnsiString file = reader.File(QStringToAnsi(folder));
        // Answers a message box with OK, so that an error message would be recorded for the check
        // below instead of stopping the test.
        TModalHook boxes([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
        reader.Write(file);
        // Looks for the file through Qt's own reading of the name. Reading back alone would also
        // succeed if writer and reader agreed on the same wrong name.
        EXPECT_TRUE(QFile::exists(AnsiToQString(file))) << AnsiToQString(file).toStdString();
        EXPECT_TRUE(reader.ReadsBack(file));
        EXPECT_TRUE(boxes.Requests().empty());   // no "cannot open" message either
    }
}

TEST_F(UserFilesTest, ASaveThatCannotBeWrittenKeepsTheOldFile)
{
    const struct {
        const char* Name;
        // The number goes into the saved settings, so two saves with different numbers have
        // different contents.
        std::function<bool(const AnsiString& file, int com)> Save;
    } savers[] = {
        {"Kalvo configuration file",
         [](const AnsiString& file, int com) {
             TKalvoConfigForm form;
             form.com_Spin->SetValue(com);
             return form.SaveToFile(file);
         }},
        {"network Kalvo configuration file",
         [](const AnsiString& file, int com) {
             TKalvoNetConfigForm form;
             form.IP_Edit->setText(QString("10.0.0.%1").arg(com));
             return form.SaveToFile(file);
         }},
        {"Mardo recent file",
         [](const AnsiString& file, int com) {
             TMardoConfigForm form;
             form.ComCombo->setCurrentIndex(com);
             return form.SaveRecentConfig(file);
         }},
    };
    const QByteArray oldHome = qgetenv("HOME");
    for (const auto& saver : savers) {
        SCOPED_TRACE(saver.Name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        const AnsiString file = QStringToAnsi(home.path()) + "/Saved.KALVO";
        // The first save has to succeed, or there would be no old file to keep.
        ASSERT_TRUE(saver.Save(file, 11));
        QFile before(AnsiToQString(file));
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray old = before.readAll();
        before.close();
        // An empty file would make the comparison at the end worthless, since a file cut to
        // nothing would pass it too.
        ASSERT_FALSE(old.isEmpty());
        // Starts as true, so the false expected below has to come from the save itself.
        bool saved = true;
        {
            // Files can't grow within this block alone. It ends before the file is read again and
            // results are reported.
            const TNoFileGrowth full;
            // 12 instead of 11, so a file that was replaced after all would differ from the old
            // bytes.
            saved = saver.Save(file, 12);
        }
        EXPECT_FALSE(saved);
        QFile after(AnsiToQString(file));
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), old);
    }
    // Puts the home folder back, because the temporary ones are removed at the end of each round.
    qputenv("HOME", oldHome);
}

} // namespace
