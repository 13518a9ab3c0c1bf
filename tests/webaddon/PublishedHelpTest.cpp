// A stranger's project, opened with web publishing on, names as its help
// file each file of the program's folder (the user's last run among them)
// and the dot files of its own folder (an archive unpacked flat into the
// home folder). Another account on the machine (uid 65534) asks the real
// add-on on 127.0.0.1 for each under /TempFiles/: none is there. The
// project's own help document is, until the project closes.
#include "webaddon/WebServer.h"
#include "WebAddOnTestSupport.h"
#include "engine/Globals.h"
#include "panel/framework/Frontplatte.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/framework/PanelClasses.h"
#include "panel/framework/PanelGlobals.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

using namespace webtest;

namespace {

class PublishedHelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "another account needs root";
        ASSERT_TRUE(base_.isValid() && program_.isValid() && home_.isValid());
        SetProgramFolder(program_.path().toStdString() + "/");
        ResetGlobals();
        RegisterPanelClasses();
        Server = std::make_unique<TWebServer>(
            TWebServerSettings{.Address = "127.0.0.1", .Port = 0, .LinkPort = 0, .Folder = base_.path().toStdString()});
        std::string error;
        ASSERT_TRUE(Server->Listen(error)) << error;
        WebLinkPort = Server->LinkPort();
        Panel = std::make_unique<TFrontplatte>();
        Panel->ResetToNewProject();
    }
    void TearDown() override
    {
        Panel.reset();
        Server.reset();
        SetProgramFolder("");
        ResetGlobals();
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // The project names the help file and links anew: the add-on's name
    // exchange is when the copy is made.
    void Publish(const AnsiString& helpFile)
    {
        Panel->StopWebLink();
        ASSERT_TRUE(WaitUntil([&] { return Server->Programs().empty(); }));
        Panel->ShowHelpBtn = true;
        Panel->HelpFile = helpFile;
        Panel->SetWebMode(2);
        ASSERT_TRUE(WaitUntil([&] { return Server->Programs().size() == 1 && Panel->WebServerRunning(); }));
        // A page asked after the exchange: the copy, if any, is there by then.
        ASSERT_EQ(HttpGet(Server->HttpPort(), "/").Status, 200);
    }
    // What uid 65534 gets for the address: the status and the body.
    std::pair<int, QByteArray> FetchAsAnotherAccount(const std::string& target)
    {
        QProcess curl;
        curl.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "curl", "-s", "-g", "-o", "-",
                               "-w", "\n%{http_code}",
                               QString::fromStdString("http://127.0.0.1:" + std::to_string(Server->HttpPort()) + target)});
        EXPECT_TRUE(WaitUntil([&] { return curl.state() == QProcess::NotRunning; }, 30000));
        const QByteArray out = curl.readAllStandardOutput();
        const qsizetype end = out.lastIndexOf('\n');
        return {out.mid(end + 1).toInt(), out.left(end)};
    }

    QTemporaryDir base_, program_, home_;
    std::unique_ptr<TWebServer> Server;
    std::unique_ptr<TFrontplatte> Panel;
};

TEST_F(PublishedHelpTest, NoFileOfTheProgramsFolderNorADotFileIsPublishedButTheProjectsHelpUntilItCloses)
{
    // The program's folder as a user's is after a run; the user's last run
    // project among its files.
    const QByteArray backup(509, 'B');
    Write(program_.filePath("Backup.prj"), backup);
    Write(program_.filePath("comp.mod"), "package");
    Write(program_.filePath("Settings/EXPKIT.INI"), "[DIRECTORIES]\nPROJECTS=/root/geheim\n");
    Write(program_.filePath("SPRACHE.INI"), "[Sprache]\n");
    Write(program_.filePath("Liesmich.txt"), "the program's own text");
    Write(program_.filePath("help/de/5000.html"), "<p>help</p>");
    // The stranger's project unpacked flat into the home folder.
    Write(home_.filePath(".git-credentials"), "https://user:token@example.org\n");
    Write(home_.filePath(".netrc"), "machine example.org password geheim\n");
    Write(home_.filePath(".Hilfe.txt"), "hidden");
    Write(home_.filePath("Anlage.prj"), "project");
    Write(home_.filePath("Anleitung.pdf"), "%PDF-1.4 the project's help");
    ProjectFolder = home_.path().toStdString();

    const AnsiString programFolder = ProgramFolder();
    const AnsiString home = ProjectFolder + "/";
    const std::vector<std::pair<AnsiString, std::string>> named{
        {"Backup.prj", "/TempFiles/Backup.prj"},
        {"C:\\Zentrika\\Backup.prj", "/TempFiles/Backup.prj"},
        {programFolder + "Backup.prj", "/TempFiles/Backup.prj"},
        {programFolder + "comp.mod", "/TempFiles/comp.mod"},
        {programFolder + "Settings/EXPKIT.INI", "/TempFiles/EXPKIT.INI"},
        {"EXPKIT.INI", "/TempFiles/EXPKIT.INI"},
        {"SPRACHE.INI", "/TempFiles/SPRACHE.INI"},
        {"Liesmich.txt", "/TempFiles/Liesmich.txt"},
        {programFolder + "Liesmich.txt", "/TempFiles/Liesmich.txt"},
        {programFolder + "help/de/5000.html", "/TempFiles/5000.html"},
        {".git-credentials", "/TempFiles/.git-credentials"},
        {home + ".git-credentials", "/TempFiles/.git-credentials"},
        {home + ".netrc", "/TempFiles/.netrc"},
        {home + ".Hilfe.txt", "/TempFiles/.Hilfe.txt"},
        {home + "Anlage.prj", "/TempFiles/Anlage.prj"},
    };
    for (const auto& [helpFile, address] : named) {
        SCOPED_TRACE(helpFile);
        Publish(helpFile);
        const auto [status, body] = FetchAsAnotherAccount(address);
        EXPECT_EQ(status, 404) << body.toStdString();
        EXPECT_FALSE(body.contains("BBBB") || body.contains("token") || body.contains("geheim")) << body.toStdString();
    }
    EXPECT_EQ(QDir(base_.filePath("TempFiles")).entryList({"*.prj", "*.mod", "*.INI", "*.txt", "*.html", ".*"},
                                                          QDir::Files | QDir::Hidden),
              QStringList());

    // The project's own help document is published, named by the project
    // as a path or by its name alone, ...
    for (const AnsiString& helpFile : {home + "Anleitung.pdf", AnsiString("Anleitung.pdf")}) {
        SCOPED_TRACE(helpFile);
        Publish(helpFile);
        const auto [status, body] = FetchAsAnotherAccount("/TempFiles/Anleitung.pdf");
        EXPECT_EQ(status, 200);
        EXPECT_EQ(body, "%PDF-1.4 the project's help");
    }
    // ... and leaves the add-on's folder with the project.
    Panel->ResetToNewProject();
    EXPECT_EQ(FetchAsAnotherAccount("/TempFiles/Anleitung.pdf").first, 404);
    EXPECT_FALSE(QFile::exists(base_.filePath("TempFiles/Anleitung.pdf")));
    EXPECT_TRUE(QFile::exists(home_.filePath("Anleitung.pdf")));
}

// What a stranger's archive may hold in the project's folder under a help
// document's name: a link to a file of the user's elsewhere, a named pipe,
// a name leading out of the folder. None is published, and a pipe keeps no
// one waiting. A help document named in capitals (as the settings' filter
// offers it) is. A copy of a help file the project named before and the
// copy of another program's project stay no longer, resp. as they were.
TEST_F(PublishedHelpTest, LinksPipesAndNamesOutOfTheFolderAreNotPublishedCapitalsAre)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    Write(elsewhere.filePath("geheim.pdf"), "%PDF-1.4 geheim");
    Write(elsewhere.filePath("Oben.pdf"), "%PDF-1.4 geheim oben");
    const QString project = home_.filePath("Projekt");
    ProjectFolder = project.toStdString();
    Write(project + "/Anlage.prj", "project");
    ASSERT_TRUE(QFile::link(elsewhere.filePath("geheim.pdf"), project + "/Verweis.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(project + "/Rohr.txt").constData(), 0644), 0);
    Write(home_.filePath("Oben.pdf"), "%PDF-1.4 geheim oben");
    const AnsiString folder = ProjectFolder + "/";
    const std::vector<std::pair<AnsiString, std::string>> named{
        {"Verweis.pdf", "/TempFiles/Verweis.pdf"},
        {folder + "Verweis.pdf", "/TempFiles/Verweis.pdf"},
        {"Rohr.txt", "/TempFiles/Rohr.txt"},
        {"../Oben.pdf", "/TempFiles/Oben.pdf"},
        {"..\\Oben.pdf", "/TempFiles/Oben.pdf"},
        {folder + "../Oben.pdf", "/TempFiles/Oben.pdf"},
        {QFile::encodeName(elsewhere.filePath("Oben.pdf")).toStdString(), "/TempFiles/Oben.pdf"},
    };
    for (const auto& [helpFile, address] : named) {
        SCOPED_TRACE(helpFile);
        Publish(helpFile);
        const auto [status, body] = FetchAsAnotherAccount(address);
        EXPECT_EQ(status, 404) << body.toStdString();
        EXPECT_FALSE(body.contains("geheim")) << body.toStdString();
    }

    // Help documents as the settings' filter names them, in capitals.
    Write(project + "/HANDBUCH.PDF", "%PDF-1.4 Handbuch");
    Write(project + "/Hinweise.Htm", "<p>Hinweise</p>");
    for (const auto& [name, bytes] : std::vector<std::pair<AnsiString, QByteArray>>{
             {"HANDBUCH.PDF", "%PDF-1.4 Handbuch"}, {"Hinweise.Htm", "<p>Hinweise</p>"}}) {
        SCOPED_TRACE(name);
        Publish(name);
        const auto [status, body] = FetchAsAnotherAccount("/TempFiles/" + name);
        EXPECT_EQ(status, 200);
        EXPECT_EQ(body, bytes);
    }
    // The help file named before this one leaves with the project too.
    Panel->ResetToNewProject();
    EXPECT_EQ(FetchAsAnotherAccount("/TempFiles/HANDBUCH.PDF").first, 404);
    EXPECT_EQ(FetchAsAnotherAccount("/TempFiles/Hinweise.Htm").first, 404);
}

// The user opens the project again while it is published (File > Open, or
// from the history): the new panel links before the old one goes, and the
// help stays published for the project still open.
TEST_F(PublishedHelpTest, TheHelpStaysPublishedWhenTheOpenProjectIsOpenedAgain)
{
    Write(home_.filePath("Anleitung.pdf"), "%PDF-1.4 the project's help");
    ProjectFolder = home_.path().toStdString();
    Publish("Anleitung.pdf");
    ASSERT_EQ(FetchAsAnotherAccount("/TempFiles/Anleitung.pdf").first, 200);

    auto reopened = std::make_unique<TFrontplatte>();
    reopened->ResetToNewProject();
    reopened->ShowHelpBtn = true;
    reopened->HelpFile = "Anleitung.pdf";
    reopened->SetWebMode(2);
    ASSERT_TRUE(WaitUntil([&] { return Server->Programs().size() == 2 && reopened->WebServerRunning(); }));
    ASSERT_EQ(HttpGet(Server->HttpPort(), "/").Status, 200);
    Panel = std::move(reopened);
    ASSERT_TRUE(WaitUntil([&] { return Server->Programs().size() == 1; }));

    const auto [status, body] = FetchAsAnotherAccount("/TempFiles/Anleitung.pdf");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, "%PDF-1.4 the project's help");
    // Until this one closes too.
    Panel.reset();
    EXPECT_FALSE(QFile::exists(base_.filePath("TempFiles/Anleitung.pdf")));
}

} // namespace
