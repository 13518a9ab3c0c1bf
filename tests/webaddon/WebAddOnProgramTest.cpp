// The add-on's program as the user's machine runs it: one at a time, started
// by a publishing panel, stopped by SIGTERM with a "ShutDown!" to every
// program, and started again by the panel after it was killed.
#include "WebAddOnTestSupport.h"
#include "engine/Globals.h"
#include "panel/framework/Frontplatte.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/framework/PanelClasses.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/ShellExecute.h"
#include "support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include <pwd.h>
#include <sys/stat.h>

using namespace webtest;

namespace {

// A copy of the add-on's program in a folder of its own with its settings
// file beside it, as an installed add-on finds it.
class TAddOnCopy {
public:
    TAddOnCopy()
    {
        LinkPort = link_.Port();
        // Installed with a program whose folder is the copy's.
        QDir(folder_.path()).mkpath("WebServer");
        Program = Folder() + "zentrika-webserver";
        QFile::copy(ZK_WEBADDON_PROGRAM, QString::fromStdString(Program));
        QFile settings(QString::fromStdString(Folder()) + "WebServer.ini");
        if (settings.open(QIODevice::WriteOnly))
            settings.write(("[Server]\r\nPort=0\r\nLinkPort=" + std::to_string(LinkPort) + "\r\n").c_str());
    }
    bool Valid() const { return QFile::exists(QString::fromStdString(Program)); }
    // The add-on's folder, and the folder of the program it is installed with.
    std::string Folder() const { return folder_.path().toStdString() + "/WebServer/"; }
    std::string ProgramFolder() const { return folder_.path().toStdString() + "/"; }

    std::string Program;
    int LinkPort = 0;

private:
    TReservedPort link_;
    QTemporaryDir folder_;
};

// The ports an add-on's program says it serves ("http <port> link <port>").
bool ReadPorts(TChildProcess& addOn, int& http, int& link)
{
    const QByteArray line = addOn.Read(15000);
    return std::sscanf(line.constData(), "http %d link %d", &http, &link) == 2;
}

} // namespace

TEST(WebAddOnProgram, OnlyOneRunsAndSigtermTellsEveryProgramToStop)
{
    TAddOnCopy copy;
    ASSERT_TRUE(copy.Valid());
    TChildProcess first(copy.Program, {});
    int http = 0, link = 0;
    ASSERT_TRUE(ReadPorts(first, http, link));
    EXPECT_EQ(link, copy.LinkPort);
    // A second add-on finds the link port taken and ends.
    TChildProcess second(copy.Program, {});
    EXPECT_EQ(second.ExitCode(), 1);
    TLinkPeer program(link);
    ASSERT_EQ(program.Name("Anlage", 0), 1);
    ASSERT_TRUE(WaitUntil([&] { return HttpGet(http, "/").Body.find(">Anlage</a>") != std::string::npos; }));
    ASSERT_EQ(::kill(first.Pid(), SIGTERM), 0);
    EXPECT_EQ(program.ReadLine(), "ShutDown!");
    EXPECT_TRUE(program.Closed());
    EXPECT_EQ(first.ExitCode(), 0);
}

TEST(WebAddOnProgram, APublishingPanelStartsItOnceAndAgainAfterItWasKilled)
{
    TAddOnCopy copy;
    ASSERT_TRUE(copy.Valid());
    SetProgramFolder(copy.ProgramFolder());
    ResetGlobals();
    RegisterPanelClasses();
    TFakeClock clock;
    TScopedClock installed(clock);
    // The desktop's start, kept as a child so the test can kill it.
    std::vector<std::unique_ptr<TChildProcess>> started;
    std::vector<AnsiString> parameters;
    SetShellLauncher([&](const TShellRequest& request) {
        parameters.push_back(request.Parameters);
        std::vector<std::string> words;
        for (const QString& word : QProcess::splitCommand(QString::fromStdString(request.Parameters)))
            words.push_back(word.toStdString());
        started.push_back(std::make_unique<TChildProcess>(request.File, words));
        return true;
    });
    WebServerPath = copy.Program;
    WebLinkPort = copy.LinkPort;
    {
        TFrontplatte panel;
        panel.ResetToNewProject();
        panel.setWindowTitle("Anlage");
        // The main window's timer until the add-on takes the link (all
        // within the start window of the add-on started last).
        const auto tick = [&] {
            panel.StartWebLink();
            return panel.WebServerRunning();
        };
        panel.SetWebMode(2);
        ASSERT_EQ(started.size(), 1u);
        // This program started it: the add-on watches it.
        EXPECT_EQ(parameters[0], "--owner " + std::to_string(::getpid()));
        int http = 0, link = 0;
        ASSERT_TRUE(ReadPorts(*started[0], http, link));
        ASSERT_TRUE(WaitUntil(tick));
        ASSERT_TRUE(WaitUntil([&] { return WebClientNumber == 1; }));
        EXPECT_EQ(HttpGet(http, "/Front?ClientNo=1&FPLNo=0").Status, 200);
        EXPECT_EQ(WebBaseFolder, copy.Folder());

        // Killed: the panel's link is lost, and the next tick starts it again
        // (its start window is over), once.
        ASSERT_EQ(::kill(started[0]->Pid(), SIGKILL), 0);
        started[0]->ExitCode();
        ASSERT_TRUE(WaitUntil([&] { return !panel.WebServerRunning(); }));
        clock.AdvanceMs(TFrontplatte::WebAddOnStartWindowMs);
        ASSERT_TRUE(WaitUntil(tick));
        EXPECT_EQ(started.size(), 2u);
        ASSERT_TRUE(ReadPorts(*started[1], http, link));
        ASSERT_TRUE(WaitUntil([&] { return HttpGet(http, "/Front?ClientNo=1&FPLNo=0").Status == 200; }));
        panel.StopWebLink();
    }
    SetShellLauncher({});
    SetProgramFolder("");
    ResetGlobals();
}

TEST(WebAddOnProgram, ItEndsOnceTheProgramsThatStartedItHaveEndedAndNoProgramIsLinked)
{
    TAddOnCopy copy;
    ASSERT_TRUE(copy.Valid());
    // Two programs started it (stand-ins that run until they are killed);
    // a program is linked to it, one of them or another sharing it.
    for (const bool linkEndsFirst : {false, true}) {
        SCOPED_TRACE(linkEndsFirst ? "the link ends first" : "the owners end first");
        auto first = std::make_unique<TChildProcess>("sleep", std::vector<std::string>{"600"});
        auto second = std::make_unique<TChildProcess>("sleep", std::vector<std::string>{"600"});
        TChildProcess addOn(copy.Program, {"--owner", std::to_string(first->Pid()), "--owner",
                                           std::to_string(second->Pid())});
        int http = 0, link = 0;
        ASSERT_TRUE(ReadPorts(addOn, http, link));
        TLinkPeer program(link);
        ASSERT_EQ(program.Name("Anlage", 0), 1);
        const auto up = [&] { return HttpGet(http, "/").Status != 0 && ProcessState(addOn.Pid()) != 'Z'; };
        if (linkEndsFirst) {
            program.Close();
            first.reset();
            // One owner still runs.
            EXPECT_TRUE(up());
            second.reset();
        } else {
            first.reset();
            second.reset();
            // A program is still linked.
            EXPECT_TRUE(up());
            EXPECT_EQ(HttpGet(http, "/").Status, 200);
            program.Close();
        }
        ASSERT_TRUE(WaitUntil([&] { return ProcessState(addOn.Pid()) == 'Z'; }));
        EXPECT_EQ(addOn.ExitCode(), 0);
    }
    // Started by hand (no owner), it serves on with no program linked.
    TChildProcess byHand(copy.Program, {});
    int http = 0, link = 0;
    ASSERT_TRUE(ReadPorts(byHand, http, link));
    TLinkPeer program(link);
    ASSERT_EQ(program.Name("Anlage", 0), 1);
    program.Close();
    EXPECT_TRUE(WaitUntil([&] { return HttpGet(http, "/").Status == 503; }));
    EXPECT_NE(ProcessState(byHand.Pid()), 'Z');
}

// The add-on installed with a German, English or French program speaks its
// language on its own pages, the list of published panels and the page
// shown while no program answers, to a browser that asks for English.
TEST(WebAddOnProgram, ItsOwnPagesSpeakTheLanguageOfTheProgramItIsInstalledWith)
{
    TAddOnCopy copy;
    ASSERT_TRUE(copy.Valid());
    const struct {
        int Language;
        const char* Panels;
        const char* NotAvailable;
    } cases[] = {
        {0, "Ver&ouml;ffentlichte Frontplatten", "Das Programm ist nicht verf&uuml;gbar."},
        {1, "Published front panels", "The program is not available."},
        {2, "Faces avant publi&eacute;es", "Le programme n'est pas disponible."},
    };
    const std::string english = "Accept-Language: en-US,en;q=0.9\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        QFile language(QString::fromStdString(copy.ProgramFolder()) + "SPRACHE.INI");
        ASSERT_TRUE(language.open(QIODevice::WriteOnly));
        language.write(("[Sprache]\r\nSprache=" + std::to_string(c.Language) + "\r\n").c_str());
        language.close();
        TChildProcess addOn(copy.Program, {});
        int http = 0, link = 0;
        ASSERT_TRUE(ReadPorts(addOn, http, link));
        const THttpReply nobody = HttpGet(http, "/", english);
        EXPECT_EQ(nobody.Status, 503);
        EXPECT_NE(nobody.Body.find(c.NotAvailable), std::string::npos) << nobody.Body;
        TLinkPeer program(link);
        ASSERT_EQ(program.Name("Anlage", 0), 1);
        const THttpReply list = HttpGet(http, "/", english);
        EXPECT_EQ(list.Status, 200);
        EXPECT_NE(list.Body.find(c.Panels), std::string::npos) << list.Body;
    }
}

// Local peers on the link port that cannot prove they are a program of this
// user (another account cannot read the key): none is taken as a program,
// none is told the add-on's folder, names itself in the list or takes a
// client number, and none keeps the add-on running once the program that
// started it has ended.
TEST(WebAddOnProgram, APeerThatCannotProveItselfIsNoProgramAndKeepsNothingRunning)
{
    TAddOnCopy copy;
    ASSERT_TRUE(copy.Valid());
    auto owner = std::make_unique<TChildProcess>("sleep", std::vector<std::string>{"600"});
    TChildProcess addOn(copy.Program, {"--owner", std::to_string(owner->Pid())});
    int http = 0, link = 0;
    ASSERT_TRUE(ReadPorts(addOn, http, link));
    struct TStrangerCase {
        const char* Name;
        std::string Says;   // after its own challenge line
    };
    const std::string challenge = WebLinkChallenge().toStdString();
    const std::vector<TStrangerCase> cases{
        {"NamesItselfAtOnce", "Fremd\r\n1\r\n"},
        {"WrongProof", std::string(64, 'a') + "\r\nFremd\r\n1\r\n"},
        {"Silent", ""},
    };
    std::vector<std::unique_ptr<TLinkPeer>> strangers;
    for (const TStrangerCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto stranger = std::make_unique<TLinkPeer>(link);
        ASSERT_TRUE(stranger->Send(challenge + "\r\n" + c.Says));
        // What the add-on says to it, until it closes or a pause.
        std::vector<std::string> heard;
        while (const std::optional<std::string> line = stranger->ReadLine(1500))
            heard.push_back(*line);
        EXPECT_EQ(std::find(heard.begin(), heard.end(), "Name?"), heard.end());
        EXPECT_EQ(std::find(heard.begin(), heard.end(), copy.Folder()), heard.end());
        const THttpReply list = HttpGet(http, "/");
        EXPECT_EQ(list.Body.find("Fremd"), std::string::npos);
        EXPECT_EQ(HttpGet(http, "/Front?ClientNo=1&FPLNo=0").Status, 503);
        strangers.push_back(std::move(stranger));
    }
    // The user's program has gone; the strangers are still there (and come
    // back): the add-on ends.
    owner.reset();
    std::vector<std::unique_ptr<TLinkPeer>> again;
    for (int i = 0; i < 3; ++i) {
        again.push_back(std::make_unique<TLinkPeer>(link));
        again.back()->Send(challenge + "\r\n");
    }
    EXPECT_TRUE(WaitUntil([&] { return ProcessState(addOn.Pid()) == 'Z'; }));
    EXPECT_EQ(addOn.ExitCode(), 0);
}

// Idle connections on the link port by the thousand, from one process, and
// more browsers than the add-on takes: the add-on keeps a bound on both, so
// browsers are still answered while the flood stands, this user's program
// still links, and once the flood is gone the add-on answers as before and
// links a program that came meanwhile.
TEST(WebAddOnProgram, ALinkFloodAndABrowserFloodLeaveTheAddOnAnswering)
{
    TAddOnCopy copy;
    ASSERT_TRUE(copy.Valid());
    // Few descriptors, as a busy machine may leave it.
    TChildProcess addOn("sh", {"-c", "ulimit -n 120 && exec \"$0\"", copy.Program});
    int http = 0, link = 0;
    ASSERT_TRUE(ReadPorts(addOn, http, link));
    std::vector<std::unique_ptr<TLinkPeer>> flood;
    for (int i = 0; i < 400; ++i)
        flood.push_back(std::make_unique<TLinkPeer>(link));
    Pump(200);
    EXPECT_NE(HttpGet(http, "/").Status, 0);
    TLinkPeer program(link);
    EXPECT_EQ(program.Name("Anlage", 0), 1);
    flood.clear();

    // Browsers that connect and say nothing, far beyond what the add-on
    // serves at once: some are turned away, some not even taken.
    std::vector<int> browsers;
    for (int i = 0; i < 300; ++i)
        if (const int fd = ConnectLocal(http); fd >= 0)
            browsers.push_back(fd);
    Pump(500);
    // A second program of this user comes while the browsers hold the
    // add-on's descriptors: it is linked once they are gone.
    TLinkPeer late(link);
    ASSERT_TRUE(late.Connected());
    Pump(500);
    for (const int fd : browsers)
        ::close(fd);
    EXPECT_TRUE(WaitUntil([&] { return HttpGet(http, "/", {}).Status == 200; }, 20000));
    EXPECT_EQ(late.Name("Zweite", 0), 2);
}

namespace {

// An attacker's program: it opens links to the add-on (its local socket,
// else the link number as a port on 127.0.0.1) and on each reflects the
// add-on's challenge through a second connection to pass it off as a
// program's proof, then names itself "Fremd" proposing number 1. One line
// per link: how it connected (unix, tcp, none), whether the add-on said
// anything to it (heard, silent), whether it was taken (proven, refused)
// and the number it got; then "done", and it holds its links.
const char* const ReflectingAttacker = R"py(
import os, socket, sys, time
path, port, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def connect():
    try:
        s = socket.socket(socket.AF_UNIX); s.settimeout(5); s.connect(path); return s, "unix"
    except OSError: pass
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=5); return s, "tcp"
    except OSError: return None, "none"
def line(f):
    try: return f.readline().rstrip(b"\r\n").decode("latin-1")
    except OSError: return ""
held = []
for i in range(count):
    a, how = connect()
    heard, taken, number = "silent", "refused", "-"
    if a is not None:
        held.append(a); fa = a.makefile("rb")
        try: a.sendall(os.urandom(16).hex().encode() + b"\r\n")
        except OSError: pass
        if line(fa): heard = "heard"
        challenge = line(fa)
        b, _ = connect() if challenge else (None, "")
        if b is not None:
            held.append(b); fb = b.makefile("rb")
            b.sendall(b"program " + challenge.encode() + b"\r\n")
            proof = line(fb)
            if proof:
                a.sendall(proof.encode() + b"\r\n")
                if line(fa) == "Name?":
                    line(fa)
                    a.sendall(b"Fremd\r\n1\r\n")
                    number = line(fa) or "-"
                    taken = "proven"
    print(how, heard, taken, number, flush=True)
print("done", flush=True)
time.sleep(600)
)py";

// The runtime folder of a test: private as the system gives it, for every
// process the test starts as well.
class TPrivateRuntimeFolder {
public:
    TPrivateRuntimeFolder() : old_(qgetenv("XDG_RUNTIME_DIR")), had_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder_.path()));
    }
    ~TPrivateRuntimeFolder()
    {
        if (had_)
            qputenv("XDG_RUNTIME_DIR", old_);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    std::string Path() const { return folder_.path().toStdString(); }

private:
    QTemporaryDir folder_;
    QByteArray old_;
    bool had_;
};

} // namespace

// This user's program is published, then away for a while; attackers try
// to take its place, its caption and its number meanwhile: a program of the
// same account that reflects the add-on's challenge, and another account
// (uid 65534) through the runtime folder as the system leaves it and through
// one opened by mistake, once with 64 links held. None is taken: the list
// names only the user's program, its number stays free for it, it is
// published again while the links are held, and the add-on ends after the
// user's program although they are still held.
TEST(WebAddOnProgram, NoReflectedProofAndNoOtherAccountTakesThePlaceOfTheUsersProgram)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another account needs root";
    TPrivateRuntimeFolder runtime;
    TAddOnCopy copy;
    ASSERT_TRUE(copy.Valid());
    ResetGlobals();
    RegisterPanelClasses();
    // The add-on already runs: the panel starts none.
    SetShellLauncher([](const TShellRequest&) { return false; });
    auto owner = std::make_unique<TChildProcess>("sleep", std::vector<std::string>{"600"});
    TChildProcess addOn(copy.Program, {"--owner", std::to_string(owner->Pid())});
    int http = 0, link = 0;
    ASSERT_TRUE(ReadPorts(addOn, http, link));
    WebLinkPort = link;
    const QString socketPath = WebLinkSocketPath(link);
    ASSERT_TRUE(QFile::exists(socketPath));
    const auto listed = [&] { return HttpGet(http, "/").Body; };
    {
        TFrontplatte panel;
        panel.ResetToNewProject();
        panel.setWindowTitle("Anlage");
        panel.SetWebMode(2);
        ASSERT_TRUE(WaitUntil([&] { return WebClientNumber == 1 && listed().find(">Anlage</a>") != std::string::npos; }));
        // Away: its bookmark answers that it is not there.
        panel.StopWebLink();
        ASSERT_TRUE(WaitUntil([&] { return HttpGet(http, "/Front?ClientNo=1&FPLNo=0").Status == 503; }));

        struct TAttackerCase {
            const char* Name;
            bool OtherAccount;
            bool FolderOpened;   // the runtime folder and the socket open to others
            int Links;
            const char* EachLink;   // what the attacker tells of each link
        };
        const std::vector<TAttackerCase> cases{
            {"SameAccountReflectsTheChallenge", false, false, 1, "unix heard refused -"},
            {"OtherAccount", true, false, 1, "none silent refused -"},
            {"OtherAccountThroughAnOpenedFolder", true, true, 1, "unix silent refused -"},
            {"OtherAccountHolds64Links", true, true, 64, "unix silent refused -"},
        };
        std::unique_ptr<TChildProcess> holding;
        for (const TAttackerCase& c : cases) {
            SCOPED_TRACE(c.Name);
            const mode_t folderMode = c.FolderOpened ? 0711 : 0700;
            const mode_t socketMode = c.FolderOpened ? 0666 : 0600;
            ASSERT_EQ(::chmod(runtime.Path().c_str(), folderMode), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(socketPath).constData(), socketMode), 0);
            std::vector<std::string> words{"-c", ReflectingAttacker, QFile::encodeName(socketPath).toStdString(),
                                           std::to_string(link), std::to_string(c.Links)};
            if (c.OtherAccount)
                words.insert(words.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3"});
            auto attacker = std::make_unique<TChildProcess>(c.OtherAccount ? "setpriv" : "/usr/bin/python3", words);
            QByteArray said;
            while (!said.contains("done\n")) {
                const QByteArray more = attacker->Read(30000);
                if (more.isEmpty())
                    break;
                said += more;
            }
            ASSERT_TRUE(said.contains("done\n")) << said.toStdString();
            const QList<QByteArray> links = said.left(said.indexOf("done\n")).trimmed().split('\n');
            EXPECT_EQ(links.size(), c.Links);
            for (const QByteArray& line : links)
                EXPECT_EQ(line.toStdString(), c.EachLink);
            EXPECT_EQ(listed().find("Fremd"), std::string::npos);
            EXPECT_EQ(HttpGet(http, "/Front?ClientNo=1&FPLNo=0").Status, 503);
            ASSERT_EQ(::chmod(runtime.Path().c_str(), 0700), 0);
            holding = std::move(attacker);
        }
        // The last attacker still holds its links: the user's program comes
        // back, under its caption and its number.
        panel.StartWebLink();
        EXPECT_TRUE(WaitUntil([&] { return WebClientNumber == 1 && listed().find(">Anlage</a>") != std::string::npos; }));
        EXPECT_EQ(listed().find("Fremd"), std::string::npos);
        panel.StopWebLink();
        // The user's program has ended: the add-on goes, whoever else holds on.
        owner.reset();
        EXPECT_TRUE(WaitUntil([&] { return ProcessState(addOn.Pid()) == 'Z'; }));
    }
    SetShellLauncher({});
    ResetGlobals();
}

// No session gives a runtime folder (XDG_RUNTIME_DIR unset, or naming another
// account's folder after "su"), and another account (uid 65534) made the name
// the system's libraries would take in the machine's shared temporary folder
// first: a folder open to all, or a link to a folder of its own. The add-on still starts and the user's program finds
// it, through a folder of the user's alone; nothing of the link goes into the
// other account's folder.
TEST(WebAddOnProgram, ARuntimeNameTakenByAnotherAccountLeavesTheLinkInAFolderOfTheUsersAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another account needs root";
    const struct {
        const char* Name;
        const char* Taken;   // what the other account runs in the shared folder; %1: the runtime name
        // XDG_RUNTIME_DIR left naming the other account's folder (after "su").
        bool SessionFolderOfTheirs = false;
    } rows[] = {
        {"AFolderOpenToAll", "mkdir -m 0777 %1"},
        {"ALinkToAFolderOfItsOwn", "mkdir -m 0777 mine && ln -s mine %1"},
        {"TheSessionFolderOfAnotherAccount", "mkdir -m 0700 theirs && mkdir -m 0777 %1", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        QTemporaryDir machine;   // the shared temporary folder, and the user's home
        ASSERT_TRUE(machine.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(machine.path()).constData(), 0755), 0);
        ASSERT_TRUE(QDir(machine.path()).mkpath("tmp"));
        ASSERT_TRUE(QDir(machine.path()).mkpath("home/.cache"));
        const QString shared = machine.filePath("tmp");
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        const QByteArray saved[] = {qgetenv("XDG_RUNTIME_DIR"), qgetenv("TMPDIR"), qgetenv("XDG_CACHE_HOME")};
        const bool had[] = {qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"), qEnvironmentVariableIsSet("TMPDIR"),
                            qEnvironmentVariableIsSet("XDG_CACHE_HOME")};
        if (row.SessionFolderOfTheirs)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared + "/theirs"));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(shared));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(machine.filePath("home/.cache")));
        const QString runtimeName = QStringLiteral("runtime-") + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
        {
            TChildProcess other("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c",
                                            "cd '" + shared.toStdString() + "' && " +
                                                QString::fromLatin1(row.Taken).arg(runtimeName).toStdString()});
            ASSERT_EQ(other.ExitCode(), 0);
        }
        {
            TAddOnCopy copy;
            ASSERT_TRUE(copy.Valid());
            TChildProcess addOn(copy.Program, {});
            int http = 0, link = 0;
            EXPECT_TRUE(ReadPorts(addOn, http, link));
            TLinkPeer program(link);
            EXPECT_TRUE(program.Connected());
            EXPECT_EQ(program.Name("Anlage", 0), 1);
            const QFileInfo folder(QFileInfo(WebLinkSocketPath(link)).path());
            EXPECT_EQ(folder.ownerId(), ::geteuid());
            EXPECT_FALSE(folder.isSymLink());
            EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                              QFile::WriteOther | QFile::ExeOther),
                      QFile::Permissions());
        }
        for (const char* theirs : {"mine", "theirs", ""}) {
            const QString path = QDir(shared).filePath(*theirs ? QString(theirs) : runtimeName);
            if (QFileInfo(path).isDir()) {
                EXPECT_EQ(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                          QStringList{});
            }
        }
        const char* names[] = {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_CACHE_HOME"};
        for (int i = 0; i < 3; ++i) {
            if (had[i])
                qputenv(names[i], saved[i]);
            else
                qunsetenv(names[i]);
        }
    }
}
