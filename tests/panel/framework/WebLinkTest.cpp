// The front-panel window's link to the web-server add-on, against a peer of
// ours that speaks the add-on's side on 127.0.0.1: the web modes, the name
// exchange, pages, actions, the add-on's shut-down, lost connections, and
// whatever bad input an add-on could send.
#include "panel/framework/Frontplatte.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/framework/PanelClasses.h"
#include "panel/framework/PanelGlobals.h"
#include "panel/framework/WebThread.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileHeader.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "platform/Stream.h"
#include "platform/Registry.h"
#include "platform/Utf8Literal.h"
#include "platform/WebLinkKey.h"
#include "support/AsOrdinaryUser.h"
#include "support/ChildProcess.h"
#include "support/SmallTmpfs.h"
#include "support/TestNames.h"
#include "support/WebAddOnPeer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace {

// An element that records the actions and values that reach it.
class TWebLinkElement : public TFP_Element {
    ZK_CLASS(TWebLinkElement, TFP_Element)
public:
    std::vector<int> Actions;
    std::vector<AnsiString> Values;
    void WebAction(Byte code) override { Actions.push_back(code); }
    void WebSetValue(const AnsiString& value) override { Values.push_back(value); }
    void WriteHtmlBody(THtmlLines& lines) override { lines.push_back("body " + ElementName()); }
};

class WebLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program_.isValid() && base_.isValid());
        SetProgramFolder(program_.path().toStdString() + "/");
        ResetGlobals();
        RegisterPanelClasses();
        RegisterClass(TWebLinkElement::StaticClass());
        WebLinkPort = Peer.Port();
        ASSERT_GT(WebLinkPort, 0);
        Panel = std::make_unique<TFrontplatte>();
        Panel->ResetToNewProject();
        Panel->setWindowTitle("Anlage");
    }
    void TearDown() override
    {
        Panel.reset();
        SetProgramFolder("");
        ResetGlobals();
    }
    TWebLinkElement* Add(const char* name, Integer page = 0)
    {
        auto* element = static_cast<TWebLinkElement*>(Panel->Root->AddElement("TWebLinkElement"));
        element->SetElementName(name);
        element->SetFrontplattenNR(page);
        element->WebTitle = false;
        return element;
    }
    // The link running and the peer connected.
    void Connect()
    {
        Panel->SetWebMode(2);
        ASSERT_TRUE(Peer.Accept());
    }
    // A name exchange that gives the add-on's folder (ours without one) and
    // a client number.
    void Name(const AnsiString& number = "7", const AnsiString& base = {})
    {
        ASSERT_TRUE(Peer.SendLine("Name?"));
        ASSERT_TRUE(Peer.SendLine(base.empty() ? Base() : base));
        EXPECT_EQ(Peer.ReadLine(), AnsiString("Anlage"));
        Peer.ReadLine();
        ASSERT_TRUE(Peer.SendLine(number));
    }
    AnsiString Base() const { return base_.path().toStdString() + "/"; }
    bool Serving() const { return Panel->WebServerRunning(); }

    QTemporaryDir program_;
    QTemporaryDir base_;
    TWebAddOnPeer Peer;
    std::unique_ptr<TFrontplatte> Panel;
};

std::vector<AnsiString> Head(const char* refresh)
{
    std::vector<AnsiString> lines{"<head>"};
    if (*refresh)
        lines.emplace_back(refresh);
    for (const char* line : {"<meta http-equiv=\"cache-control\" content=\"no-cache\">", "<script type=\"text/JavaScript\">",
                             "function detectScrollbar()",
                             "{if (navigator.appName == \"Microsoft Internet Explorer\") {window.name=document.body.scrollTop;}",
                             "else {window.name=window.pageYOffset;}}", "function doScroll()",
                             "{if (window.name) window.scrollTo(0, window.name);}</script></head>",
                             "<body onload=\"doScroll()\" onunload=\"detectScrollbar()\">"})
        lines.emplace_back(line);
    return lines;
}

std::vector<AnsiString> Join(std::vector<AnsiString> a, const std::vector<AnsiString>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST_F(WebLinkTest, TheWebModeSaysWhenTheLinkRuns)
{
    Panel->SetWebMode(0);
    EXPECT_FALSE(Peer.Accept(300));
    // Only while running: not in edit mode, asked or not, then with run mode.
    Panel->SetWebMode(1);
    EXPECT_FALSE(Peer.Accept(300));
    Panel->StartWebLink();
    EXPECT_FALSE(Peer.Accept(300));
    Panel->SetRunMode(true);
    Panel->SetWebMode(1);
    ASSERT_TRUE(Peer.Accept());
    EXPECT_TRUE(Serving());
    // Starting again while connected keeps the connection.
    Panel->StartWebLink();
    EXPECT_FALSE(Peer.ClosedByProgram(200));
    Panel->SetRunMode(false);
    Panel->SetWebMode(1);
    EXPECT_TRUE(Peer.ClosedByProgram());
    EXPECT_FALSE(Serving());
    // Always: in edit mode too; 0 stops it.
    Panel->SetWebMode(2);
    ASSERT_TRUE(Peer.Accept());
    Panel->SetWebMode(0);
    EXPECT_TRUE(Peer.ClosedByProgram());
    // With nothing listening the window just goes on.
    WebLinkPort = 1;
    Panel->SetWebMode(2);
    EXPECT_FALSE(Serving());
}

// A project whose web mode lies outside the list (damaged, edited by hand or
// newer) keeps it as stored and publishes nothing: not at once in edit mode,
// not in run mode; a link the project before had running ends.
TEST_F(WebLinkTest, AStoredWebModeOutsideTheListIsKeptAndPublishesNothing)
{
    for (const Integer mode : {3, 7, 100, -1}) {
        SCOPED_TRACE(mode);
        TMemoryStream stored;
        {
            TFrontplatte panel;
            panel.ResetToNewProject();
            panel.SetWebMode(mode);
            TWriter writer(stored);
            panel.WriteToStream(stored, writer);
            writer.FlushBuffer();
        }
        Connect();
        TMemoryStream stream(stored.Bytes());
        TReader reader(stream);
        Panel->ReadFromStream(stream, reader, fvEncryption);
        EXPECT_EQ(Panel->WebMode(), mode);
        EXPECT_TRUE(Peer.ClosedByProgram());
        EXPECT_FALSE(Serving());
        Panel->SetRunMode(true);
        Panel->StartWebLink();
        EXPECT_FALSE(Peer.Accept(300));
        Panel->SetRunMode(false);
    }
}

TEST_F(WebLinkTest, TheNameExchangeGivesFolderCaptionAndClientNumberAndWritesIconAndHelp)
{
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    ProjectFolder = project.path().toStdString();
    const AnsiString help = ProjectFolder + "/Hilfe.txt";
    QFile file(QString::fromStdString(help));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("help");
    file.close();
    Panel->ShowHelpBtn = true;
    Panel->HelpFile = help;
    WebClientNumber = 3;
    Connect();
    ASSERT_TRUE(Peer.SendLine("Name?"));
    ASSERT_TRUE(Peer.SendLine(Base()));
    EXPECT_EQ(Peer.ReadLine(), AnsiString("Anlage"));
    EXPECT_EQ(Peer.ReadLine(), AnsiString("3"));
    ASSERT_TRUE(Peer.SendLine(""));   // empty lines before the number are skipped
    ASSERT_TRUE(Peer.SendLine("42"));
    const AnsiString icon = Base() + "TempFiles/42.JPG";
    ASSERT_TRUE(TWebAddOnPeer::WaitFor([&] { return FileExists(icon); }));
    EXPECT_FALSE(QImage(QString::fromStdString(icon)).isNull());
    EXPECT_EQ(WebClientNumber, 42);
    EXPECT_EQ(WebBaseFolder, Base());
    ASSERT_TRUE(TWebAddOnPeer::WaitFor([&] { return FileExists(Base() + "TempFiles/Hilfe.txt"); }));
    EXPECT_EQ(Panel->HelpFile, help);

    // An existing copy is kept; a number that is no number keeps the old one.
    QFile copy(QString::fromStdString(Base() + "TempFiles/Hilfe.txt"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write("mine");
    copy.close();
    Name("zwölf"_utf8);
    const auto page = Peer.RequestPage("0");   // answered after the exchange
    ASSERT_TRUE(page);
    EXPECT_EQ(WebClientNumber, 42);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "mine");
}

// The help file's copy for the add-on as the user meets it when the add-on
// connects, the help file named with Czech and Greek letters.
enum class THelpCopy {
    Copied,           // the copy keeps the name's letters and every byte
    FullDisk,         // the add-on's disk fills during the copy (the icon fits)
    ReadOnlyFolder,   // the add-on's TempFiles folder may not be written; an older copy there
    UnreadableHelp,   // the help file may not be read
};

struct THelpCopyRow {
    const char* Name;
    THelpCopy Case;
    Integer Language;
};

class WebHelpCopy : public WebLinkTest, public ::testing::WithParamInterface<THelpCopyRow> {};

TEST_P(WebHelpCopy, ARefusalIsToldOnceWithTheFileAndTheReasonAndNothingIsLost)
{
    const THelpCopyRow& row = GetParam();
    LanguageIndex = row.Language;
    const QString name = QStringLiteral("M\u011B\u0159en\u00ED \u03A9mega.txt");
    // Larger than the add-on's small disk holds.
    const QByteArray help(256 * 1024, 'h');
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    ProjectFolder = project.path().toStdString();
    const QString helpPath = project.filePath(name);
    {
        QFile file(helpPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(help), help.size());
    }
    ::chmod(QFile::encodeName(project.path()).constData(), 0777);
    ::chmod(QFile::encodeName(base_.path()).constData(), 0777);
    std::optional<TSmallTmpfs> disk;
    QString base = base_.path();
    const QByteArray older("older");
    int error = 0;
    switch (row.Case) {
    case THelpCopy::Copied: break;
    case THelpCopy::FullDisk:
        if (!disk.emplace().Mounted())
            GTEST_SKIP() << "no tmpfs (not root)";
        base = disk->Path();
        error = ENOSPC;
        break;
    case THelpCopy::ReadOnlyFolder: {
        ASSERT_TRUE(QDir(base).mkdir("TempFiles"));
        QFile copy(base + "/TempFiles/" + name);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        ASSERT_EQ(copy.write(older), older.size());
        copy.close();
        ::chmod(QFile::encodeName(base + "/TempFiles").constData(), 0555);
        error = EACCES;
        break;
    }
    case THelpCopy::UnreadableHelp:
        ASSERT_TRUE(QFile::setPermissions(helpPath, {}));
        error = EACCES;
        break;
    }
    if (error == EACCES && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as an ordinary user";
    const QString copies = base + "/TempFiles";
    Panel->ShowHelpBtn = true;
    Panel->HelpFile = QStringToAnsi(name);   // in the project's folder
    std::vector<QString> told;
    TModalHook hook([&](const TModalRequest& request) {
        told.push_back(AnsiToQString(request.Text) + '\n' + AnsiToQString(request.Details));
        return TModalAnswer::Button(IDOK);
    });
    Connect();
    // The add-on has proved itself with this user's key before the user changes.
    ASSERT_TRUE(Peer.RequestPage("0"));
    {
        std::optional<TAsOrdinaryUser> user;
        if (error == EACCES)
            user.emplace();
        // Twice: a refusal is told once.
        for (const char* number : {"7", "8"}) {
            Name(number, QStringToAnsi(base) + "/");
            ASSERT_TRUE(Peer.RequestPage("0"));   // answered after the exchange
        }
    }
    LanguageIndex = 0;
    QFile source(helpPath);
    source.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(source.readAll(), help);
    QStringList found = QDir(copies).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    found.sort();
    const std::string left = found.join(" | ").toStdString();
    QFile copy(copies + "/" + name);
    switch (row.Case) {
    case THelpCopy::Copied:
        EXPECT_TRUE(told.empty()) << told.front().toStdString();
        EXPECT_EQ(left, QStringList({"7.JPG", "8.JPG", name}).join(" | ").toStdString());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), help);
        return;
    case THelpCopy::FullDisk:
    case THelpCopy::UnreadableHelp:
        // The icons fit; the copy is not there, not even in part.
        EXPECT_EQ(left, "7.JPG | 8.JPG");
        break;
    case THelpCopy::ReadOnlyFolder:
        // The folder's first refused file, the icon, is the one told.
        EXPECT_EQ(left, name.toStdString());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), older);
        break;
    }
    ASSERT_EQ(told.size(), 1u);
    LanguageIndex = row.Language;
    EXPECT_TRUE(told[0].contains(row.Case == THelpCopy::ReadOnlyFolder ? copies : name)) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(SystemReason(error))) << told[0].toStdString();
    LanguageIndex = 0;
}

const THelpCopyRow HelpCopyRows[] = {
    {"Copied", THelpCopy::Copied, 0},
    {"FullDisk", THelpCopy::FullDisk, 1},
    {"ReadOnlyFolder", THelpCopy::ReadOnlyFolder, 2},
    {"UnreadableHelp", THelpCopy::UnreadableHelp, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, WebHelpCopy, ::testing::ValuesIn(HelpCopyRows), TRowName());

TEST_F(WebLinkTest, PagesCarryHeadHeaderAndTheElementsOfTheirPage)
{
    Add("A", 0);
    Add("B", 1);
    Panel->TabControl1->setTabText(0, "Eins");
    Panel->TabControl1->addTab("Zwei");
    Panel->ShowHelpBtn = true;
    Panel->HelpFile = "/x/Hilfe.chm";
    PanelDefaultColor = 0x112233;
    Connect();
    Name();

    const std::vector<AnsiString> header{
        "<BASEFONT SIZE=\"2\">",
        "<BODY BGCOLOR=#332211>",
        "<TITLE>Anlage - Zwei</TITLE>",
        "<FONT Size=\"5\">Anlage</FONT></BR></BR>",
        " | ",
        "<span style=\"font-weight:normal\">",
        "<A HREF=\"/Front?ClientNo=7&FPLNo=0\">Eins</A>",
        "</span> | ",
        "<span style=\"font-weight:bold\">",
        "<A HREF=\"/Front?ClientNo=7&FPLNo=1\">Zwei</A>",
        "</span> | ",
        "<a href=\"/TempFiles/Hilfe.chm\">Help</a>",
        "</BR>",
    };
    const auto page = Peer.RequestPage("1");
    ASSERT_TRUE(page);
    EXPECT_EQ(*page, Join(Join(Head("<head><meta http-equiv=\"refresh\" content=\"5\">"), header), {"body B"}));

    // A detail page has no head; after an action the next head refreshes in
    // 5 seconds, the one after it as configured (0: no refresh line).
    WebRefreshSeconds = 0;
    const auto detail = Peer.RequestPage("1", "MainModul.B");
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->size(), header.size() + 5);
    EXPECT_EQ((*detail)[header.size() + 4],
              "<meta http-equiv=\"refresh\" content=\"3\"><img src=\"/TempFiles/7.MainModul.B.jpg\" Alt=\"\"> ");
    ASSERT_TRUE(Peer.SendLine("Action!") && Peer.SendLine("MainModul.Q") && Peer.SendLine("1"));
    EXPECT_EQ(Peer.RequestPage("1", "MainModul.B")->size(), detail->size());
    EXPECT_EQ(Peer.RequestPage("0")->size(), Head("x").size() + header.size() + 1);
    EXPECT_EQ(Peer.RequestPage("0")->front(), "<head>");
    EXPECT_EQ(Peer.RequestPage("0")->size(), Head("").size() + header.size() + 1);
}

// A stranger's project names its window, its tabs and its help file with
// markup: the page header shows each as text, and the help link's address
// stays one address.
TEST_F(WebLinkTest, AProjectsNamesAreTextInThePageHeader)
{
    Add("A", 0);
    Panel->TabControl1->setTabText(0, "<b>Eins</b>");
    Panel->TabControl1->addTab("Z\"><script>");
    Panel->ShowHelpBtn = true;
    Panel->HelpFile = "/x/H\"><script>#.chm";
    Connect();
    Name();
    Panel->setWindowTitle("K<script src=//127.0.0.1:9999/p.js></script>");
    const auto page = Peer.RequestPage("1", "MainModul.A");
    ASSERT_TRUE(page);
    ASSERT_GE(page->size(), 13u);
    const std::vector<AnsiString> header(page->begin(), page->begin() + 13);
    EXPECT_EQ(header, (std::vector<AnsiString>{
                          "<BASEFONT SIZE=\"2\">",
                          header[1],
                          "<TITLE>K&lt;script src=//127.0.0.1:9999/p.js&gt;&lt;/script&gt; - Z&quot;&gt;&lt;script&gt;</TITLE>",
                          "<FONT Size=\"5\">K&lt;script src=//127.0.0.1:9999/p.js&gt;&lt;/script&gt;</FONT></BR></BR>",
                          " | ",
                          "<span style=\"font-weight:normal\">",
                          "<A HREF=\"/Front?ClientNo=7&FPLNo=0\">&lt;b&gt;Eins&lt;/b&gt;</A>",
                          "</span> | ",
                          "<span style=\"font-weight:bold\">",
                          "<A HREF=\"/Front?ClientNo=7&FPLNo=1\">Z&quot;&gt;&lt;script&gt;</A>",
                          "</span> | ",
                          "<a href=\"/TempFiles/H%22%3E%3Cscript%3E%23.chm\">Help</a>",
                          "</BR>",
                      }));
}

TEST_F(WebLinkTest, ActionsAreDecodedAndReachTheirElements)
{
    TWebLinkElement* pump = Add("Pump 1");
    TWebLinkElement* a = Add("A");
    Connect();
    struct TCase {
        const char* Text;
        const char* Code;
        std::vector<int> Pump, A;
        std::vector<AnsiString> Values;
    } cases[] = {
        {"ClientNo=7&FPLNo=0&Control=MainModul.Pump+1&Action=2", "2", {2}, {}, {}},
        {"Control=MainModul.%41&x", "5", {}, {5}, {}},
        {"Client7.FPL0.MainModul.Pump%201=50%25", "12", {}, {}, {"50%"}},
        // Codes that are no byte, no number, or unknown names: nothing.
        {"MainModul.A", "256", {}, {}, {}},
        {"MainModul.A", "-1", {}, {}, {}},
        {"MainModul.A", "zwei", {}, {}, {}},
        {"MainModul.Z%zz%4", "1", {}, {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        pump->Actions.clear(), a->Actions.clear(), pump->Values.clear();
        ASSERT_TRUE(Peer.SendLine("Action!") && Peer.SendLine(c.Text) && Peer.SendLine(c.Code));
        ASSERT_TRUE(Peer.RequestPage("0"));   // the action is done before the page
        EXPECT_EQ(pump->Actions, c.Pump);
        EXPECT_EQ(a->Actions, c.A);
        EXPECT_EQ(pump->Values, c.Values);
    }
}

TEST_F(WebLinkTest, ShutDownAndLostConnectionsEndTheLinkUntilTheNextStart)
{
    Connect();
    ASSERT_TRUE(Peer.SendLine("ShutDown!"));
    EXPECT_TRUE(Peer.ClosedByProgram());
    EXPECT_TRUE(TWebAddOnPeer::WaitFor([&] { return !Serving(); }));
    EXPECT_EQ(Panel->WebThread, nullptr);

    // The main window's retry connects again; a peer that goes mid-line
    // ends the link until the next retry.
    Panel->StartWebLink();
    ASSERT_TRUE(Peer.Accept());
    ASSERT_TRUE(Peer.Send("FPL="));
    Peer.Disconnect();
    EXPECT_TRUE(TWebAddOnPeer::WaitFor([&] { return !Serving(); }));
    Panel->StartWebLink();
    ASSERT_TRUE(Peer.Accept());
    EXPECT_TRUE(Peer.RequestPage("0"));
}

TEST_F(WebLinkTest, BadInputIsSurvivedAndTheLinkKeepsServing)
{
    TWebLinkElement* a = Add("A");
    WebReadTimeoutMs = 300;
    Connect();
    // Long lines are split, any bytes are lines, unknown commands ignored.
    ASSERT_TRUE(Peer.Send(AnsiString(250000, 'x') + "\n"));
    ASSERT_TRUE(Peer.Send(AnsiString("\0\xff\x80\r\r\n", 6) + "FPL\n" + "name?\r\n" + "Action!!\n"));
    // Page numbers that are no numbers answer an empty page.
    for (const char* page : {"abc", "99999999999999999999", "", " 1", "1 "})
        EXPECT_EQ(Peer.RequestPage(page), std::vector<AnsiString>{}) << page;
    // An action whose text never comes: the read times out into an empty text,
    // and the code that follows is the action's code. The wait is the time-out
    // many times over: a link thread that took the command late on a loaded
    // machine must still have given the text up when the code comes.
    ASSERT_TRUE(Peer.SendLine("Action!"));
    QThread::msleep(static_cast<unsigned long>(WebReadTimeoutMs) * 10);
    ASSERT_TRUE(Peer.SendLine("1"));
    // A detail id that never comes: the whole page.
    ASSERT_TRUE(Peer.SendLine("FPL=0"));
    const auto count = Peer.ReadLine();
    ASSERT_TRUE(count);
    EXPECT_GT(std::stoi(*count), 10);
    for (int i = std::stoi(*count); i > 0; --i)
        Peer.ReadLine();
    Peer.SendLine("OK");
    EXPECT_TRUE(a->Actions.empty());
    ASSERT_TRUE(Peer.SendLine("Action!") && Peer.SendLine("MainModul.A") && Peer.SendLine("1"));
    ASSERT_TRUE(Peer.RequestPage("0"));
    EXPECT_EQ(a->Actions, std::vector<int>{1});
}

TEST_F(WebLinkTest, StoppingNeverWaitsForAWorkerThatWaitsForTheMainThread)
{
    Add("A");
    Connect();
    // The worker asks for a page and waits for the main thread, which stops
    // the link instead of answering.
    ASSERT_TRUE(Peer.SendLine("FPL=0") && Peer.SendLine(""));
    QThread::msleep(200);
    Panel->StopWebLink();
    EXPECT_FALSE(Serving());
    EXPECT_TRUE(Peer.ClosedByProgram());
    // A stall in the middle of a line, and a window closed while connected.
    Panel->StartWebLink();
    ASSERT_TRUE(Peer.Accept());
    ASSERT_TRUE(Peer.Send("FPL=0"));
    Panel.reset();
    EXPECT_TRUE(Peer.ClosedByProgram());
}

// ---- Starting the add-on

namespace {

// A port on 127.0.0.1 that nothing listens on.
Integer ClosedPort()
{
    TWebAddOnPeer listener;
    return listener.Port();
}

// The lines of a text file (none when it is missing).
std::vector<AnsiString> FileLines(const AnsiString& path)
{
    std::vector<AnsiString> lines;
    QFile file(QtFileName(path));
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                lines.push_back(line.toStdString());
    return lines;
}

// An add-on program that notes its start (its process) in a file and then
// takes longer than any test to take connections.
void WriteAddOn(const AnsiString& path, const AnsiString& starts)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(QtFileName(path)).absolutePath()));
    QFile file(QtFileName(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("#!/bin/sh\necho $$ >> '" + starts + "'\nexec sleep 30\n").c_str());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Ends the add-ons a test started.
struct TEndAddOns {
    AnsiString Starts;
    ~TEndAddOns()
    {
        for (const AnsiString& pid : FileLines(Starts))
            kill(std::stoi(pid), SIGTERM);
    }
};

// The rows of the web settings in the panel's property dialog that show
// and take nothing, as "name: text" lines.
std::vector<AnsiString> WebShownRows(TFrontplatte& panel)
{
    std::vector<AnsiString> rows;
    TFormHook hook({[&](TModalForm& form) {
        for (TEditPropEditor* row : form.findChildren<TEditPropEditor*>())
            if (row->Edit->isReadOnly())
                rows.push_back(QStringToAnsi(row->NameLabel->text() + ": " + row->Edit->text()));
    }});
    panel.SetupBtnClick();
    return rows;
}

// The names of those rows whose button hands their text to the desktop.
std::vector<QString> WebRowsThatOpen(TFrontplatte& panel)
{
    std::vector<QString> names;
    TFormHook hook({[&](TModalForm& form) {
        for (TEditPropEditor* row : form.findChildren<TEditPropEditor*>())
            if (row->Edit->isReadOnly() && row->ChangeBtn->isVisibleTo(&form))
                names.push_back(row->NameLabel->text());
    }});
    panel.SetupBtnClick();
    return names;
}

// The status row of the web settings, or "" when it has none (the address
// row comes first, always).
AnsiString WebStatusRow(TFrontplatte& panel)
{
    const std::vector<AnsiString> rows = WebShownRows(panel);
    return rows.size() > 1 ? rows[1] : AnsiString();
}

} // namespace

TEST_F(WebLinkTest, AnAddOnThatComesUpSlowlyIsStartedOncePerStartWindow)
{
    TFakeClock clock;
    TScopedClock installed(clock);
    // The installed add-on notes every start and then takes longer than
    // the test to take connections.
    const AnsiString starts = Base() + "starts";
    const AnsiString script = DefaultWebServerPath();
    WriteAddOn(script, starts);
    TEndAddOns endAddOns{starts};
    WebServerPath = script;
    WebLinkPort = ClosedPort();

    Panel->SetWebMode(2);
    ASSERT_TRUE(TWebAddOnPeer::WaitFor([&] { return FileLines(starts).size() == 1; }));
    // The main window's retries while it comes up only try to connect.
    for (Cardinal waited = 10000; waited < TFrontplatte::WebAddOnStartWindowMs; waited += 10000) {
        clock.AdvanceMs(10000);
        Panel->StartWebLink();
    }
    EXPECT_EQ(Panel->WebAddOnState(), TFrontplatte::TWebAddOnState::Fine);
    EXPECT_EQ(WebStatusRow(*Panel), "");
    // Its window over and still no answer: started once more, and the web
    // settings say so.
    clock.AdvanceMs(10000);
    Panel->StartWebLink();
    Panel->StartWebLink();
    ASSERT_TRUE(TWebAddOnPeer::WaitFor([&] { return FileLines(starts).size() >= 2; }));
    QThread::msleep(300);
    EXPECT_EQ(FileLines(starts).size(), 2u);
    EXPECT_EQ(Panel->WebAddOnState(), TFrontplatte::TWebAddOnState::NotAnswering);
    EXPECT_EQ(WebStatusRow(*Panel), "Status: Add-on antwortet nicht");
    // Once it answers, the link runs and there is nothing to tell.
    WebLinkPort = Peer.Port();
    Panel->StartWebLink();
    ASSERT_TRUE(Peer.Accept());
    EXPECT_EQ(Panel->WebAddOnState(), TFrontplatte::TWebAddOnState::Fine);
    EXPECT_EQ(WebStatusRow(*Panel), "");
    EXPECT_EQ(FileLines(starts).size(), 2u);
}

// A stranger's project names a program of its own as the add-on. Read with
// web mode "always" (the window block sets the path, then the mode) and at
// every retry the installed add-on is started, never that program; the
// project keeps the path it stored. The panel's dialog names the path (with
// no button that opens it) and the address of the add-on that runs, and once
// the user confirms it there it is started, and stays confirmed for this user
// on this machine.
TEST_F(WebLinkTest, AnAddOnPathOfAProjectIsStartedOnlyOnceTheUserConfirmedIt)
{
    TFakeClock clock;
    TScopedClock installed(clock);
    QTemporaryDir registry;
    ASSERT_TRUE(registry.isValid());
    SetRegistryFolder(registry.path().toStdString() + "/");
    struct TRestoreRegistry {
        ~TRestoreRegistry() { SetRegistryFolder(""); }
    } restoreRegistry;
    const AnsiString named = Base() + "Fremd/server.sh";
    const AnsiString namedStarts = Base() + "named-starts";
    const AnsiString ourStarts = Base() + "installed-starts";
    WriteAddOn(named, namedStarts);
    WriteAddOn(DefaultWebServerPath(), ourStarts);
    // Each add-on's settings beside it: the address shown is the one of the add-on started.
    const auto listenOn = [](const AnsiString& addOn, const char* port) {
        QFile settings(AnsiToQString(ExtractFilePath(addOn) + WebAddOnSettingsName));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QByteArray("[Server]\r\nPort=") + port + "\r\n");
    };
    listenOn(named, "9999");
    listenOn(DefaultWebServerPath(), "8181");
    TEndAddOns endNamed{namedStarts};
    TEndAddOns endOurs{ourStarts};
    WebLinkPort = ClosedPort();

    WebServerPath = named;
    Panel->SetWebMode(2);
    ASSERT_TRUE(TWebAddOnPeer::WaitFor([&] { return FileLines(ourStarts).size() == 1; }));
    clock.AdvanceMs(TFrontplatte::WebAddOnStartWindowMs + 10000);
    Panel->StartWebLink();
    ASSERT_TRUE(TWebAddOnPeer::WaitFor([&] { return FileLines(ourStarts).size() == 2; }));
    EXPECT_TRUE(FileLines(namedStarts).empty());
    EXPECT_EQ(WebServerPath, named);
    const std::vector<AnsiString> rows = WebShownRows(*Panel);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Add-on: " + named), rows.end());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "Adresse: http://127.0.0.1:8181/");
    // The address opens in the browser; the named program is not handed to the desktop.
    EXPECT_EQ(WebRowsThatOpen(*Panel), std::vector<QString>{"Adresse"});

    // Confirmed in the dialog.
    bool offered = false;
    TFormHook hook({[&](TModalForm& form) {
        for (TCheckPropEditor* row : form.findChildren<TCheckPropEditor*>())
            if (row->NameLabel->text() == QStringLiteral("Dieses Add-on starten")) {
                row->Check->setChecked(true);
                offered = true;
            }
        dynamic_cast<TDefault_Dlg&>(form).OKBtn->click();
    }});
    Panel->SetupBtnClick();
    ASSERT_TRUE(offered);
    clock.AdvanceMs(TFrontplatte::WebAddOnStartWindowMs + 10000);
    Panel->StartWebLink();
    ASSERT_TRUE(TWebAddOnPeer::WaitFor([&] { return FileLines(namedStarts).size() == 1; }));
    EXPECT_EQ(FileLines(ourStarts).size(), 2u);
    EXPECT_EQ(WebShownRows(*Panel).at(0), "Adresse: http://127.0.0.1:9999/");
    // Another window (the next session) starts it without asking.
    Panel = std::make_unique<TFrontplatte>();
    Panel->ResetToNewProject();
    for (const AnsiString& row : WebShownRows(*Panel))
        EXPECT_TRUE(row.find(named) == AnsiString::npos) << row;
    Panel->SetWebMode(2);
    ASSERT_TRUE(TWebAddOnPeer::WaitFor([&] { return FileLines(namedStarts).size() == 2; }));
    QFile store(registry.path() + "/HKEY_CURRENT_USER.ini");
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_TRUE(store.readAll().contains(QByteArray::fromStdString(named)));
}

// Every browser may read the help file's copy: only a help file in the
// project's folder is published, the copy no more readable than the file,
// and the panel's dialog names it. One elsewhere that the project names, one
// of the program's folder, or a link in the project's folder to one, is not.
TEST_F(WebLinkTest, OnlyAHelpFileOfTheProjectsFolderIsPublished)
{
    QTemporaryDir project;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(project.isValid() && elsewhere.isValid());
    ProjectFolder = project.path().toStdString();
    const auto write = [](const QString& path, QFileDevice::Permissions permissions) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("help");
        file.close();
        ASSERT_TRUE(file.setPermissions(permissions));
    };
    const QFileDevice::Permissions ownerAndGroup =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    write(elsewhere.filePath("Privat.txt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    write(project.filePath("Hilfe.txt"), ownerAndGroup);
    write(program_.filePath("Programm.txt"), ownerAndGroup);
    ASSERT_TRUE(QFile::link(elsewhere.filePath("Privat.txt"), project.filePath("Verweis.txt")));
    struct THelpCase {
        QString File;
        bool Published;
    };
    const THelpCase cases[] = {
        {elsewhere.filePath("Privat.txt"), false},
        {project.filePath("Verweis.txt"), false},
        {project.filePath("Hilfe.txt"), true},
        {program_.filePath("Programm.txt"), false},
    };
    Panel->ShowHelpBtn = true;
    Connect();
    int number = 1;
    for (const THelpCase& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        Panel->HelpFile = c.File.toStdString();
        Name(std::to_string(number++));
        ASSERT_TRUE(Peer.RequestPage("0"));   // answered after the exchange
        const QString copy = QString::fromStdString(Base()) + "TempFiles/" + QFileInfo(c.File).fileName();
        EXPECT_EQ(QFile::exists(copy), c.Published);
        const std::vector<AnsiString> rows = WebShownRows(*Panel);
        const bool named = std::find(rows.begin(), rows.end(), "Ver\xF6" "ffentlicht: " + Panel->HelpFile) != rows.end();
        EXPECT_EQ(named, c.Published);
        struct stat status {};
        if (c.Published && ::stat(QFile::encodeName(copy).constData(), &status) == 0) {
            EXPECT_EQ(status.st_mode & 0777 & ~0640, 0u);
        }
    }
}

// Whoever holds the link port first is taken for the add-on only once it
// proves to be this user's: a stand-in that speaks at once, stays silent,
// answers the challenge wrongly or with the proof of another challenge (one
// it saw before), or asks the program to sign what is no plain challenge, is
// cut off, and nothing it names is written or taken; this
// user's add-on is served as before.
TEST_F(WebLinkTest, AStandInHoldingTheLinkPortIsRefusedAndOurAddOnIsServed)
{
    WebReadTimeoutMs = 300;
    const AnsiString folder = Base();
    struct TStandInCase {
        const char* Name;
        std::function<void(TWebAddOnPeer& standIn)> Speak;
    };
    const auto nameFolder = [&](TWebAddOnPeer& standIn) {
        standIn.SendLine("Name?");
        standIn.SendLine(folder);
        standIn.SendLine("FPL=0");
        standIn.SendLine("");
    };
    const std::vector<TStandInCase> cases{
        {"SpeaksAtOnce", nameFolder},
        {"Silent", [](TWebAddOnPeer&) {}},
        {"WrongProof",
         [&](TWebAddOnPeer& standIn) {
             standIn.ReadLine();
             standIn.SendLine(AnsiString(64, 'a'));
             nameFolder(standIn);
         }},
        {"ProofOfAnotherChallenge",
         [&](TWebAddOnPeer& standIn) {
             // The key an add-on of this user left for the port.
             const QByteArray key = WriteWebLinkKey(standIn.Port());
             standIn.ReadLine();
             standIn.SendLine(WebLinkProof(key, "00112233445566778899aabbccddeeff").toStdString());
             nameFolder(standIn);
         }},
        {"ChallengesWithTheProgramsOwnText",
         [&](TWebAddOnPeer& standIn) {
             // It proves itself, then asks the program to sign a text of the
             // program's own kind, a proof the program would give elsewhere.
             const QByteArray key = WriteWebLinkKey(standIn.Port());
             const QByteArray challenge = QByteArray::fromStdString(standIn.ReadLine().value_or(""));
             standIn.SendLine(WebLinkProof(key, challenge).toStdString());
             standIn.SendLine("program " + WebLinkChallenge().toStdString());
             nameFolder(standIn);
         }},
    };
    for (const TStandInCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWebAddOnPeer standIn(TWebAddOnPeer::StandIn);
        WebLinkPort = standIn.Port();
        Panel->SetWebMode(2);
        ASSERT_TRUE(standIn.Accept());
        c.Speak(standIn);
        EXPECT_TRUE(standIn.ClosedByProgram());
        EXPECT_TRUE(TWebAddOnPeer::WaitFor([&] { return !Serving(); }));
        EXPECT_EQ(WebBaseFolder, "");
        EXPECT_FALSE(QDir(QString::fromStdString(folder + "TempFiles")).exists());
        // The user is told that the add-on does not answer.
        EXPECT_EQ(WebStatusRow(*Panel), "Status: Add-on antwortet nicht");
        QFile::remove(WebLinkKeyPath(standIn.Port()));
    }
    WebLinkPort = Peer.Port();
    Panel->StartWebLink();
    ASSERT_TRUE(Peer.Accept());
    Name();
    EXPECT_EQ(WebBaseFolder, folder);
    EXPECT_TRUE(Peer.RequestPage("0"));
    EXPECT_TRUE(Serving());
    EXPECT_EQ(WebStatusRow(*Panel), "");
}

// A listener of another account (uid 65534) at the link's socket: the
// program says nothing to it, not even its challenge, and takes nothing
// from it.
TEST_F(WebLinkTest, AListenerOfAnotherAccountIsNeverSpokenTo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another account needs root";
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(scratch.path()).constData(), 0777), 0);
    const char* const listener = R"py(
import socket, sys
local = socket.socket(socket.AF_UNIX); local.bind(sys.argv[1]); local.listen(4)
print("ready", flush=True)
while True:
    try:
        peer = local.accept()[0]; peer.settimeout(5); said = peer.recv(100); peer.close()
    except OSError:
        said = b""
    print("heard" if said else "silent", flush=True)
)py";
    const std::string bound = scratch.path().toStdString() + "/s";
    TChildProcess stranger("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c",
                                       listener, bound});
    ASSERT_EQ(stranger.ReadLine(15000).toStdString(), "ready");
    // Its socket where this user's add-on's would be, under a number of this
    // test's own.
    WebLinkPort = 60000 + ::getpid() % 5000;
    const QByteArray linkSocket = QFile::encodeName(WebLinkSocketPath(WebLinkPort));
    ASSERT_EQ(::rename(bound.c_str(), linkSocket.constData()), 0);
    Panel->SetWebMode(2);
    EXPECT_EQ(stranger.ReadLine(15000).toStdString(), "silent");
    EXPECT_FALSE(Serving());
    EXPECT_EQ(WebBaseFolder, "");
    ::unlink(linkSocket.constData());
}

// A program on the link port that stays silent: the settings say that the
// add-on does not answer from the start of the wait for its proof, through
// every retry, and no more once our add-on is back.
TEST_F(WebLinkTest, WhileAProofIsAwaitedTheSettingsSayTheAddOnDoesNotAnswer)
{
    WebReadTimeoutMs = 60000;
    TWebAddOnPeer standIn(TWebAddOnPeer::StandIn);
    WebLinkPort = standIn.Port();
    Panel->SetWebMode(2);
    ASSERT_TRUE(standIn.Accept());
    EXPECT_EQ(WebStatusRow(*Panel), "Status: Add-on antwortet nicht");
    // The retry of the main window's timer, while the stand-in holds on.
    Panel->StopWebLink();
    Panel->StartWebLink();
    ASSERT_TRUE(standIn.Accept());
    EXPECT_EQ(WebStatusRow(*Panel), "Status: Add-on antwortet nicht");
    Panel->StopWebLink();
    WebLinkPort = Peer.Port();
    Panel->StartWebLink();
    ASSERT_TRUE(Peer.Accept());
    Name();
    EXPECT_EQ(WebStatusRow(*Panel), "");
}

TEST_F(WebLinkTest, WithoutAnAddOnTheWebSettingsSaySoOnce)
{
    WebLinkPort = ClosedPort();
    for (const AnsiString& path : {AnsiString(), Base() + "missing"}) {
        WebServerPath = path;
        Panel->SetWebMode(2);
        Panel->StartWebLink();
        Panel->StartWebLink();
        EXPECT_EQ(Panel->WebAddOnState(), TFrontplatte::TWebAddOnState::NotFound) << path;
        EXPECT_EQ(WebStatusRow(*Panel), "Status: Add-on nicht gefunden") << path;
        // Not published, nothing to tell.
        Panel->SetWebMode(0);
        EXPECT_EQ(WebStatusRow(*Panel), "") << path;
    }
    LanguageIndex = 2;
    Panel->SetWebMode(2);
    EXPECT_EQ(WebStatusRow(*Panel), "\xC9tat: Module introuvable");
    LanguageIndex = 1;
    EXPECT_EQ(WebStatusRow(*Panel), "Status: Add-on not found");
}

TEST_F(WebLinkTest, TheWebSettingsShowTheAddressToOpenInTheBrowser)
{
    struct TAddressCase {
        const char* Settings;   // the add-on's settings file; none when null
        const char* Address;
    };
    const AnsiString settings = ProgramFolder() + WebAddOnFolder + WebAddOnSettingsName;
    ASSERT_TRUE(QDir().mkpath(QtFileName(ProgramFolder() + WebAddOnFolder)));
    for (const TAddressCase& c : {
             TAddressCase{nullptr, "http://127.0.0.1:8080/"},
             {"[Server]\r\nPort=9090\r\n", "http://127.0.0.1:9090/"},
             {"[Server]\r\nAddress=0.0.0.0\r\nPort=80\r\n", "http://127.0.0.1:80/"},
             {"[Server]\r\nAddress=192.168.1.5\r\n", "http://192.168.1.5:8080/"},
             {"[Server]\r\nAddress=::1\r\n", "http://[::1]:8080/"},
         }) {
        QFile::remove(QtFileName(settings));
        if (c.Settings) {
            QFile file(QtFileName(settings));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.Settings);
        }
        const std::vector<AnsiString> rows = WebShownRows(*Panel);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0], AnsiString("Adresse: ") + c.Address) << c.Address;
    }
    // In each language; with ZK_LOOK_DIR set, the dialog's picture is
    // written there to be looked at.
    const char* const names[] = {"Adresse", "Address", "Adresse"};
    WebLinkPort = ClosedPort();
    Panel->SetWebMode(2);
    for (const Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        EXPECT_EQ(WebShownRows(*Panel).front(), AnsiString(names[language]) + ": http://[::1]:8080/");
        if (const QString look = qEnvironmentVariable("ZK_LOOK_DIR"); !look.isEmpty()) {
            TFormHook hook({[&](TModalForm& form) {
                // The web server's rows are the last ones.
                for (QScrollArea* area : form.findChildren<QScrollArea*>())
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                form.grab().save(look + "/WebSettings-" + QString("def")[static_cast<int>(language)] + ".png");
            }});
            Panel->SetupBtnClick();
        }
    }
}

TEST(WebLineBufferTest, LinesEndAtLineFeedsAndLongOnesAreSplit)
{
    TWebLineBuffer buffer;
    buffer.Append("ab\r\ncd\n\r\n\re", 11);
    EXPECT_EQ(buffer.TakeLine(), AnsiString("ab"));
    EXPECT_EQ(buffer.TakeLine(), AnsiString("cd"));
    EXPECT_EQ(buffer.TakeLine(), AnsiString(""));
    EXPECT_EQ(buffer.TakeLine(), std::nullopt);
    buffer.Append("f\n", 2);
    EXPECT_EQ(buffer.TakeLine(), AnsiString("\ref"));
    const AnsiString big(TWebLineBuffer::MaxLine * 2 + 5, 'z');
    buffer.Append(big.data(), big.size());
    EXPECT_EQ(buffer.TakeLine()->size(), TWebLineBuffer::MaxLine);
    EXPECT_EQ(buffer.TakeLine()->size(), TWebLineBuffer::MaxLine);
    EXPECT_EQ(buffer.TakeLine(), std::nullopt);
    buffer.Append("\n", 1);
    EXPECT_EQ(buffer.TakeLine(), AnsiString(5, 'z'));

    EXPECT_EQ(DecodeWebAction("a+b%41%4a%zz%4%"), "a bAJ%zz%4%");
    EXPECT_EQ(DecodeWebAction("%2B+%00"), AnsiString("+ \0", 3));
    EXPECT_EQ(WebNumber("-12"), -12);
    EXPECT_EQ(WebNumber("+7"), 7);
    EXPECT_EQ(WebNumber("2147483648"), std::nullopt);
    EXPECT_EQ(WebNumber("1e3"), std::nullopt);
    EXPECT_EQ(WebNumber(""), std::nullopt);
}
