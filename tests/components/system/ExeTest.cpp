// The program starters (verbs, window states, text inputs, old records, a
// real program started by the desktop's launcher) and the window-message
// component (sent on change only, within range, rounded half to even), also
// to a receiving process through the local-socket transport.
#include "SystemTestSupport.h"

#include "platform/ClassWindows.h"
#include "platform/ShellExecute.h"
#include "support/SharedMachine.h"

#include <QDir>
#include <QComboBox>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

#include <sys/stat.h>

namespace {

// Test double for the message transport: it delivers nothing, appends each call to Sent in call
// order, and returns true so that the sender takes the message as delivered. Tests read Sent
// afterwards to see what was sent and, just as much, what was held back.
class TRecordingTransport : public TWindowMessageTransport {
public:
    struct TSent {
        AnsiString WindowClass;
        UINT Msg;
        WPARAM WParam;
        LPARAM LParam;
        bool operator==(const TSent&) const = default;
    };
    bool Send(const AnsiString& windowClass, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        Sent.push_back({windowClass, msg, wParam, lParam});
        return true;
    }
    std::vector<TSent> Sent;
};

// Fixture that puts recorders in place of the program launcher and the message transport, so that
// driving a component leaves entries in Requests or transport.Sent instead of starting programs or
// reaching windows. Tests that need the real path take the recorder out again with an empty
// launcher or a null transport.
class ExeTest : public SystemTest {
protected:
    void SetUp() override
    {
        SystemTest::SetUp();
        // The lambda keeps a pointer to this fixture, so it must not stay installed past TearDown.
        // Returning true makes each start look successful to the component.
        SetShellLauncher([this](const TShellRequest& request) {
            Requests.push_back(request);
            return true;
        });
        SetWindowMessageTransport(&transport);
    }
    void TearDown() override
    {
        // Both hooks refer to members of this object and are taken out before it is destroyed; a
        // later call through them would reach freed memory.
        SetShellLauncher({});
        SetWindowMessageTransport(nullptr);
        SystemTest::TearDown();
    }
    // One complete pulse, high and then low. The starters act on the falling edge, so one call
    // yields at most one request, made during the second step.
    void Pulse(TIOBauteil& component, Integer input)
    {
        Step(component, {{input, 5.0L}});
        Step(component, {{input, 0.0L}});
    }
    std::vector<TShellRequest> Requests;
    TRecordingTransport transport;
};

TEST_F(ExeTest, ProgramStarterHandsTheFileOverOnEachFallingEdgeWithItsShowCommand)
{
    auto exe = Make<TBTEXE>("TBTEXE");
    exe->FileName = "doc.txt";
    exe->Parameters = "-x";
    exe->Action = "OPEN";
    exe->ResetForStart();
    // Neither the rising edge nor a level that stays high may start anything, hence two high steps
    // before the check for an empty list.
    Step(*exe, {{0, 5.0L}});
    Step(*exe, {{0, 5.0L}});
    EXPECT_TRUE(Requests.empty());
    Step(*exe, {{0, 0.0L}});
    // A second low step has no edge, so the count must still be 1.
    Step(*exe, {{0, 0.0L}});
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].Verb, "OPEN");
    EXPECT_EQ(Requests[0].File, "doc.txt");
    EXPECT_EQ(Requests[0].Parameters, "-x");
    EXPECT_EQ(Requests[0].Directory, "");
    EXPECT_EQ(Requests[0].ShowCommand, SW_SHOW);
    const struct {
        Integer Code;
        // Expected show command; -1 is this table's own mark for a state code that must produce no
        // request at all, as with code 7.
        Integer Show;
    } states[] = {{1, SW_MINIMIZE}, {2, SW_MAXIMIZE}, {7, -1}};
    for (const auto& state : states) {
        Requests.clear();
        exe->WindowState = state.Code;
        // With the action cleared, the request must carry an empty verb, not a default one and not
        // the "OPEN" from before.
        exe->Action.clear();
        Pulse(*exe, 0);
        if (state.Show < 0) {
            EXPECT_TRUE(Requests.empty()) << state.Code;
        } else {
            ASSERT_EQ(Requests.size(), 1u);
            EXPECT_EQ(Requests[0].ShowCommand, state.Show);
            EXPECT_EQ(Requests[0].Verb, "");
        }
    }
}

TEST_F(ExeTest, SheetListsTheWindowStatesMaximisedFirst)
{
    auto exe = Make<TBTEXE>("TBTEXE");
    Edit(*exe, true, [](TDefault_Dlg& dlg) {
        auto combos = dlg.Props->findChildren<QComboBox*>();
        // A fatal assertion inside the lambda leaves only the lambda; the test body goes on after
        // Edit. It still keeps the index accesses below from running on a list that is too short.
        ASSERT_GE(combos.size(), 2);
        EXPECT_EQ(combos[0]->currentIndex(), 1);   // code 0: "Normal"
        EXPECT_EQ(combos[0]->itemText(0), "Maximiert");
        combos[0]->setCurrentIndex(2);             // "Minimiert"
        combos[1]->setEditText("PRINT");
    });
    // List position and stored code differ: row 1 stands for code 0 and row 2 for code 1. Storing
    // the row index itself would give 2 here, which is the code for maximised.
    EXPECT_EQ(exe->WindowState, 1);
    EXPECT_EQ(exe->Action, "PRINT");
    EXPECT_EQ(RowCaptions.mid(0, 4), (QStringList{"Datei [*.*]", "Parameter", "Fenster", "Aktion"}));
    exe->ResetForStart();
    Pulse(*exe, 0);
    ASSERT_EQ(Requests.size(), 1u);
    // 6 is the value of SW_MINIMIZE, so the choice made in the sheet arrives at the launcher.
    EXPECT_EQ(Requests[0].ShowCommand, 6);
}

TEST_F(ExeTest, RecordsOfEveryVersionReadBack)
{
    auto exe = Make<TBTEXE>("TBTEXE");
    exe->FileName = "prog";
    exe->Parameters = "a b";
    exe->WindowState = 1;
    exe->Action = "EXPLORE";
    auto copy = ReadBack<TBTEXE>(Record(*exe), "TBTEXE");
    EXPECT_EQ(copy->Parameters, "a b");
    EXPECT_EQ(copy->WindowState, 1);
    EXPECT_EQ(copy->Action, "EXPLORE");
    EXPECT_EQ(copy->DataVersion, 6);
    // An old record holds one text: quoted file name, blank, parameters.
    const struct {
        const char* Entry;
        const char* File;
        const char* Parameters;
    } old[] = {{"\"C:\\Tools\\run.exe\" -v file", "C:\\Tools\\run.exe", "-v file"},
               {"plain.exe", "plain.exe", ""},
               {"\"", "", ""},
               {"\"quoted.exe\"", "quoted.exe", ""}};
    for (const auto& row : old) {
        auto source = Make<TBTEXE>("TBTEXE");
        source->DataVersion = 4;
        TMemoryStream stream;
        {
            TWriter writer(stream);
            // The qualified call bypasses the override and writes the base class's part only. The
            // single string written next then takes the place of the separate fields of a current
            // record.
            source->TExeBT::WriteData(stream, writer);
            writer.WriteString(row.Entry);
        }
        // The inner block has ended the writer's life by now, so the bytes are taken from a
        // finished stream.
        auto read = ReadBack<TBTEXE>(stream.Bytes(), "TBTEXE");
        // Only the names without their folders are compared, so this check says nothing about what
        // reading does to the folder part.
        EXPECT_EQ(ExtractFileName(read->FileName), ExtractFileName(row.File)) << row.Entry;
        EXPECT_EQ(read->Parameters, row.Parameters) << row.Entry;
        // The old text has no window state or action; reading fills in maximised and an empty
        // action, and the component then counts as version 6.
        EXPECT_EQ(read->WindowState, TBTEXE::WindowMaximized);
        EXPECT_EQ(read->Action, "");
        EXPECT_EQ(read->DataVersion, 6);
    }
}

TEST_F(ExeTest, StarterWithTextInputsTakesEverythingAtTheEdge)
{
    auto exec = Make<TBTEXEPARAM>("TBTEXEPARAM");
    EXPECT_EQ(exec->Inputs[5].Name, "|E");
    exec->ResetForStart();
    FeedText(*exec, 0, "editor");
    FeedText(*exec, 1, "x.txt");
    FeedText(*exec, 3, "open");
    Step(*exec, {{4, 3.0L}, {5, 5.0L}});
    // The show number changes in the same step as the falling edge. The expected 2 shows that the
    // value at the edge counts, not the 3 that was present while the input was high.
    Step(*exec, {{4, 2.5L}, {5, 0.0L}});
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].File, "editor");
    EXPECT_EQ(Requests[0].Parameters, "x.txt");
    EXPECT_EQ(Requests[0].Directory, "");
    EXPECT_EQ(Requests[0].Verb, "open");
    EXPECT_EQ(Requests[0].ShowCommand, 2);   // 2.5 rounds to the even 2
    Step(*exec, {{4, 3.0L}, {5, 5.0L}});
    Step(*exec, {{4, 3.0L}, {5, 0.0L}});
    // The list is not cleared between the pulses. Without a second request, back() would still be
    // the first one with 2, and the check would fail.
    EXPECT_EQ(Requests.back().ShowCommand, SW_MAXIMIZE);
}

TEST_F(ExeTest, DesktopLauncherStartsAProgramWithItsParametersInItsFolder)
{
    SetShellLauncher({});
    const QString script = Path("run.sh");
    // The script writes its working folder to the file named by its first argument and appends its
    // second argument, so one output file shows the folder, the splitting of the parameters and
    // the start itself.
    WriteFile("run.sh", "#!/bin/sh\npwd > \"$1\"\necho \"$2\" >> \"$1\"\n");
    // The script is run directly as a program, which needs the execute permission.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString out = Path("out.txt");
    ASSERT_TRUE(DesktopShellExecute({.Verb = "open",
                                     .File = script.toStdString(),
                                     .Parameters = "\"" + out.toStdString() + "\" \"two words\"",
                                     .Directory = Program() + "Data",
                                     .ShowCommand = SW_SHOW}));
    QElapsedTimer waited;
    waited.start();
    // The program runs on its own, so its output is polled for up to 20 seconds. Counting line
    // ends avoids comparing a half-written file.
    while (ReadFile("out.txt").count('\n') < 2 && waited.elapsed() < 20000)
        QTest::qWait(20);
    // The folder printed by pwd may have its symbolic links resolved, so the expected path is
    // resolved too.
    EXPECT_EQ(ReadFile("out.txt"), (QDir(Path("Data")).canonicalPath() + "\ntwo words\n").toUtf8());
    EXPECT_FALSE(DesktopShellExecute({.File = Program() + "missing.exe"}));
    EXPECT_FALSE(DesktopShellExecute({}));
}

TEST_F(ExeTest, MessageIsSentOnChangeWithinRangeRoundedHalfToEven)
{
    auto sv = Make<TBtSendMessage>("TBtSendMessage");
    EXPECT_EQ(sv->FunctionCode, 33);
    sv->FunctionCode = 40;
    sv->ResetForStart();
    // Twelve steps give seven messages. The repeated 2.0 is sent once, 70000 is out of range and
    // dropped, 2.5 becomes 2 and 3.5 becomes 4. The last value, -65534.6, rounds to -65535, which
    // equals the message before it, so change is judged on the rounded value.
    for (const Extended v : {0.0L, 1.0L, 2.0L, 2.0L, 2.0L, 70000.0L, 70000.0L, 100.0L, 2.5L, 3.5L, -65535.0L,
                             -65534.6L})
        Step(*sv, {{0, v}});
    std::vector<LPARAM> sent;
    for (const auto& message : transport.Sent) {
        EXPECT_EQ(message.WindowClass, "TSonvela");
        EXPECT_EQ(message.Msg, WM_USER);
        EXPECT_EQ(message.WParam, 40u);
        sent.push_back(message.LParam);
    }
    EXPECT_EQ(sent, (std::vector<LPARAM>{0, 1, 2, 100, 2, 4, -65535}));
    EXPECT_EQ(sv->GetHintText().substr(sv->GetHintText().rfind('\r') + 1), "MSG = 40");
    auto copy = ReadBack<TBtSendMessage>(Record(*sv), "TBtSendMessage");
    EXPECT_EQ(copy->FunctionCode, 40);
    // The record ends with the function code, low byte first: 40, then 0. Fields added behind it
    // would break this check.
    EXPECT_EQ(Record(*sv).back(), 0);
    EXPECT_EQ(Record(*sv)[Record(*sv).size() - 2], 40);
}

TEST_F(ExeTest, FunctionListHasFiftyFourEntriesInTheLanguage)
{
    const auto names = TBtSendMessage::FunctionNames();
    ASSERT_EQ(names.size(), 54u);
    EXPECT_EQ(names[0], "Freq. Links +");
    EXPECT_EQ(names[3], "Freq. Rechts -");
    EXPECT_EQ(names[7], "Freq. Rechts -1Hz");
    EXPECT_EQ(names[18], "Links  0dB");
    EXPECT_EQ(names[24], "Mute Links");
    EXPECT_EQ(names[31], "Mute Rechts");
    EXPECT_EQ(names[33], "Power On/Off");
    EXPECT_EQ(names[44], "Phase Links/Rechts");
    EXPECT_EQ(names[53], "Wave Rechts");
    // The names are looked up at each call, so the new index takes effect at once. It is set back
    // to 0 before the dialog is opened.
    LanguageIndex = 2;
    EXPECT_EQ(TBtSendMessage::FunctionNames()[8], "Freq. Gauche=Droite");
    LanguageIndex = 0;
    auto sv = Make<TBtSendMessage>("TBtSendMessage");
    Edit(*sv, false, [](TDefault_Dlg& dlg) {
        auto* combo = dlg.Props->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText(), "33 - Power On/Off");
        // Selects another entry, but the false passed to Edit ends the dialog without OK, so the
        // code must stay at 33.
        combo->setCurrentIndex(5);
    });
    EXPECT_EQ(sv->FunctionCode, 33);   // the row writes back on OK only
    EXPECT_EQ(RowCaptions.front(), "Funktion [wparam]");
    // The name edit of its options section is as wide as the list.
    Edit(*sv, false, [](TDefault_Dlg& dlg) {
        const auto edits = dlg.Props->findChildren<QLineEdit*>();
        ASSERT_FALSE(edits.isEmpty());
        EXPECT_EQ(edits.back()->width(), 160);
    });
    EXPECT_EQ(RowCaptions.value(2), "Name");
}

// The receiving window lives in another process: a helper that listens on
// the window class's socket and prints every record.
TEST_F(ExeTest, MessagesReachAWindowOfTheClassInAnotherProcess)
{
    // Takes the recorder out, so that messages leave the process through the local socket.
    SetWindowMessageTransport(nullptr);
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const QString socketPath = WindowClassSocketPath("TSonvela");
    // Checked before any folder is created, so that the test works inside its temporary folder and
    // not in the real session's.
    ASSERT_TRUE(socketPath.startsWith(runtime.path()));
    // Binding a socket does not create missing folders, so the parent must exist before the helper
    // starts.
    QDir().mkpath(QFileInfo(socketPath).path());
    QProcess helper;
    // The helper prints READY only once it listens. It reads each connection to its end and cuts
    // the data into 20-byte records: 4 bytes message, 8 bytes unsigned wParam, 8 bytes signed
    // lParam, little-endian without padding. An incomplete tail is ignored. Flushing matters
    // because Python buffers output to a pipe.
    helper.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral(R"(
import socket, struct, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(8)
print("READY", flush=True)
while True:
    c, _ = s.accept()
    d = b""
    while True:
        b = c.recv(64)
        if not b:
            break
        d += b
    for i in range(0, len(d) - 19, 20):
        m, w, l = struct.unpack("<IQq", d[i:i + 20])
        print(m, w, l, flush=True)
    c.close()
)"),
                  socketPath});
    // The whole line: under load the pipe may hand over "READY" before its line end.
    QElapsedTimer started;
    started.start();
    while (!helper.canReadLine() && started.elapsed() < 20000)
        helper.waitForReadyRead(100);
    ASSERT_EQ(helper.readLine(), "READY\n");
    auto sv = Make<TBtSendMessage>("TBtSendMessage");
    sv->FunctionCode = 2;
    sv->ResetForStart();
    for (const Extended v : {5.0L, 5.0L, -7.5L})
        Step(*sv, {{0, v}});
    QByteArray lines;
    QElapsedTimer waited;
    waited.start();
    // Output can arrive in pieces, so it is collected until both line ends are there or 20 seconds
    // have passed.
    while (lines.count('\n') < 2 && waited.elapsed() < 20000) {
        helper.waitForReadyRead(100);
        lines += helper.readAll();
    }
    // WM_USER is 1024. The second 5.0 is no change and is not sent; -7.5 lies halfway and goes to
    // the even -8.
    EXPECT_EQ(lines, "1024 2 5\n1024 2 -8\n");
    // The helper's accept loop has no end, so it has to be killed.
    helper.kill();
    helper.waitForFinished();
    qputenv("XDG_RUNTIME_DIR", previous);
    // No window of the class: the message goes nowhere, at once.
    EXPECT_FALSE(SendMessageToClass("TNobody", WM_USER, 0, 0));
}

// No usable runtime folder of the session (XDG_RUNTIME_DIR unset, or naming
// another account's folder after "su"), and another account (uid 65534)
// took Qt's fallback name in the shared temporary folder and listens there
// under the window class's name: the message goes to no window of that
// account's; a window of the user's class gets it.
TEST_F(ExeTest, AWindowClassTakenByAnotherAccountInTheSharedFolderGetsNoMessage)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account needs root";
    SetWindowMessageTransport(nullptr);
    for (const bool sessionFolderOfAnother : {false, true}) {
        SCOPED_TRACE(sessionFolderOfAnother ? "XDG_RUNTIME_DIR of another account" : "XDG_RUNTIME_DIR unset");
        TSharedMachine machine(sessionFolderOfAnother);
        ASSERT_TRUE(machine.Valid());
        const QString shared = machine.Shared();
        const QString runtimeName = machine.SharedRuntimeName();
        QProcess other;
        // The helper runs as uid 65534 and listens under all three folders passed to it. Its
        // sockets are opened to everyone, so a connection would succeed and print GOT. The short
        // sleep gives the listener threads time to bind before READY is printed.
        other.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c",
                                QStringLiteral(R"(
import os, socket, sys, threading
def serve(path):
    os.makedirs(os.path.dirname(path), mode=0o777, exist_ok=True)
    s = socket.socket(socket.AF_UNIX)
    s.bind(path)
    os.chmod(path, 0o777)
    s.listen(8)
    while True:
        c, _ = s.accept()
        print("GOT", len(c.recv(64)), flush=True)
        c.close()
os.makedirs(sys.argv[1], mode=0o700, exist_ok=True)
listeners = [threading.Thread(target=serve, args=(folder + "/zentrika-windows/TSonvela",), daemon=True)
             for folder in sys.argv[1:]]
for listener in listeners:
    listener.start()
import time; time.sleep(0.3)
print("READY", flush=True)
threading.Event().wait()
)"),
                                runtimeName, machine.TheirRuntime(), shared});
        QElapsedTimer started;
        started.start();
        while (!other.canReadLine() && started.elapsed() < 20000)
            other.waitForReadyRead(100);
        ASSERT_EQ(other.readLine(), "READY\n");

        EXPECT_FALSE(SendMessageToClass("TSonvela", 1024, 2, 5));
        // Leaves up to half a second for a GOT line to arrive; checking at once could miss a late
        // one.
        other.waitForReadyRead(500);
        EXPECT_EQ(other.readAll(), "");

        // The user's own window of the class, where the program looks.
        const QString socketPath = WindowClassSocketPath("TSonvela");
        ASSERT_FALSE(socketPath.isEmpty());
        // The slash at the end keeps a sibling folder whose name merely begins the same from
        // matching.
        EXPECT_TRUE(socketPath.startsWith(machine.Cache() + "/")) << socketPath.toStdString();
        QDir().mkpath(QFileInfo(socketPath).path());
        QLocalServer mine;
        ASSERT_TRUE(mine.listen(socketPath));
        // Sender and server share this thread. The system queues the connection on the listening
        // socket, so sending can succeed before waitForNewConnection picks it up.
        EXPECT_TRUE(SendMessageToClass("TSonvela", 1024, 2, 5));
        ASSERT_TRUE(mine.waitForNewConnection(2000));
        mine.close();
        other.kill();
        other.waitForFinished();
    }
}

} // namespace
