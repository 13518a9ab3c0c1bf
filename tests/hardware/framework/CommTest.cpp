#include "hardware/framework/Comm.h"

#include "fakes/ComPortFolder.h"
#include "fakes/FakeSerialLine.h"
#include "fakes/PtyPair.h"
#include "platform/AnsiText.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <asm/termbits.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Runs the main thread's events until the condition holds, with a generous
// deadline; false when it never did.
bool ProcessUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Delivers what was posted to the main thread by now.
void ProcessPosted()
{
    QCoreApplication::processEvents();
}

bool OnMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

int ThreadCount()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

std::string AllByteValues()
{
    std::string bytes(256, '\0');
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<char>(i);
    return bytes;
}

// A program folder whose "ComPorts.ini" maps COM 5 to a pseudo-terminal and
// COM 7 to a fake line with modem lines.
class CommTest : public ::testing::Test {
protected:
    static constexpr TPort PtyCom = 5;
    static constexpr TPort FakeCom = 7;

    void SetUp() override
    {
        MapCom({{PtyCom, pty_.PortName()}, {FakeCom, "/fake/com7"}});
    }
    void MapCom(std::initializer_list<std::pair<Integer, AnsiString>> entries) { folder_.Map(entries); }

    termios2 PtyTermios() const
    {
        termios2 t{};
        ioctl(pty_.Port.Fd(), TCGETS2, &t);
        return t;
    }

    // Reads until count bytes came or the deadline passed.
    static std::string ReadAll(TCustomComm& comm, std::size_t count)
    {
        std::string bytes;
        ProcessUntil([&] {
            char buffer[512];
            const Integer n = comm.Read(buffer, sizeof buffer);
            bytes.append(buffer, static_cast<std::size_t>(n));
            return bytes.size() >= count;
        });
        return bytes;
    }

    // Pulls the plug: the device end of the pty goes away (its number stays
    // taken by /dev/null, so the pair's own close stays harmless).
    void Unplug()
    {
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        ASSERT_GE(null, 0);
        ASSERT_GE(dup2(null, pty_.Device.Fd()), 0);
        close(null);
    }

    TComPortFolder folder_;
    TPtyPair pty_;
    TFakeSerialLines fakes_;
    std::shared_ptr<TFakeLineDevice> device_ = fakes_.Add("/fake/com7");
};

TEST(CommNames, ComLineNumberAndTheRateTable)
{
    struct Case {
        TPort Port;
        Integer Number;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{9, 9}, Case{10, 10}, Case{12, 12}, Case{127, 127},
                         Case{128 + 3, 3}, Case{128 + 39, 39}})
        EXPECT_EQ(ComLineNumber(c.Port), c.Number) << c.Port;
    EXPECT_EQ(BaudRateTable[6], 9600u);
    EXPECT_EQ(BaudRateTable[14], 256000u);
    EXPECT_EQ(BaudRateTable[15], 230400u);
    const ECommError error("Write error", 5);
    EXPECT_STREQ(error.what(), "Write error (Error: 5) ");
    EXPECT_EQ(error.ErrorCode, 5);
}

TEST_F(CommTest, OpensTheMappedLineAndClosesIt)
{
    MapCom({{PtyCom, pty_.PortName()}, {12, pty_.PortName()}});
    TCate comm;
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_EQ(comm.InQueue(), -1);
    EXPECT_EQ(comm.OutQueue(), -1);
    comm.SetPort(PtyCom);
    EXPECT_TRUE(comm.IsOpen());
    EXPECT_EQ(comm.Port(), PtyCom);
    EXPECT_EQ(comm.InQueue(), 0);
    // A number from 10 on goes by the long device name.
    comm.SetPort(12);
    EXPECT_TRUE(comm.IsOpen());
    comm.SetPort(NoPort);
    EXPECT_FALSE(comm.IsOpen());
    char byte = 'x';
    EXPECT_EQ(comm.Write(&byte, 1), 0);
    EXPECT_EQ(comm.Read(&byte, 1), 0);
    EXPECT_EQ(comm.InQueue(), -1);
    comm.PurgeIn();
    comm.PurgeOut();
    Cardinal bits = 0;
    EXPECT_FALSE(comm.ModemStatus(bits));
}

TEST_F(CommTest, StaysClosedForAMissingOrBusyLine)
{
    MapCom({{PtyCom, pty_.PortName()}, {6, folder_.File("missing")}});
    TCate missing;
    EXPECT_NO_THROW(missing.SetPort(6));
    EXPECT_FALSE(missing.IsOpen());

    TCate first, second;
    first.SetPort(PtyCom);
    ASSERT_TRUE(first.IsOpen());
    EXPECT_NO_THROW(second.SetPort(PtyCom));
    EXPECT_FALSE(second.IsOpen());
    // The line stays the first one's.
    EXPECT_EQ(first.Write("ok", 2), 2);
    EXPECT_EQ(pty_.Device.Read(2, 5000), "ok");
    first.Close();
    second.Open();
    EXPECT_TRUE(second.IsOpen());
}

TEST_F(CommTest, CarriesEveryByteValueBothWays)
{
    TCate comm;
    comm.SetPort(PtyCom);
    ASSERT_TRUE(comm.IsOpen());
    const std::string bytes = AllByteValues();
    EXPECT_EQ(comm.Write(bytes.data(), 256), 256);
    EXPECT_EQ(pty_.Device.Read(256, 5000), bytes);
    pty_.Device.Write(bytes);
    EXPECT_EQ(ReadAll(comm, 256), bytes);
}

TEST_F(CommTest, ReadOfAnEmptyQueueReturnsAtOnce)
{
    TCate comm;
    comm.ReadTimeout = 3600 * 1000;
    comm.SetPort(PtyCom);
    char buffer[16];
    EXPECT_EQ(comm.Read(buffer, sizeof buffer), 0);
    EXPECT_EQ(comm.Read(buffer, 0), 0);
}

// Nobody reads the device end: the write runs out of time.
TEST_F(CommTest, WriteGivesMinusOneWhenItsTimeRunsOut)
{
    TCate comm;
    comm.WriteTimeout = 20;
    comm.SetPort(PtyCom);
    const std::string bytes(1 << 20, 'x');
    EXPECT_EQ(comm.Write(bytes.data(), static_cast<Integer>(bytes.size())), -1);
}

TEST_F(CommTest, QueueCountsAndPurge)
{
    TCate comm;
    comm.SetPort(PtyCom);
    pty_.Device.Write("0123456789");
    EXPECT_TRUE(ProcessUntil([&] { return comm.InQueue() == 10; }));
    EXPECT_GE(comm.OutQueue(), 0);
    comm.PurgeIn();
    EXPECT_EQ(comm.InQueue(), 0);
    char buffer[16];
    EXPECT_EQ(comm.Read(buffer, sizeof buffer), 0);
    // What comes after the purge is kept.
    pty_.Device.Write("abc");
    EXPECT_EQ(ReadAll(comm, 3), "abc");
}

TEST_F(CommTest, EveryBaudRateReachesTheLine)
{
    TCate comm;
    comm.SetPort(PtyCom);
    for (TBaudRate index = 0; index < BaudRateCount; ++index) {
        comm.SetBaudRate(index);
        EXPECT_EQ(comm.BaudRate(), index);
        EXPECT_EQ(PtyTermios().c_ospeed, BaudRateTable[index]) << index;
    }
    comm.SetBaudRate(14);
    EXPECT_EQ(PtyTermios().c_ospeed, 256000u);
    // An index outside the table is ignored.
    for (const TBaudRate index : {-1, BaudRateCount}) {
        comm.SetBaudRate(index);
        EXPECT_EQ(comm.BaudRate(), 14);
    }
    EXPECT_EQ(PtyTermios().c_ospeed, 256000u);
}

TEST_F(CommTest, ParityDataAndStopBitsReachTheLine)
{
    TCate comm;
    comm.SetPort(FakeCom);
    ASSERT_TRUE(comm.IsOpen());
    comm.SetParity(TParity::Mark);
    comm.SetDatabits(TDataBits::_7);
    comm.SetStopbits(TStopBits::_2);
    comm.SetBaudRate(12);
    TLineSettings s = device_->Settings();
    EXPECT_EQ(s.Parity, 3);
    EXPECT_EQ(s.DataBits, 7);
    EXPECT_EQ(s.StopBits, 2);
    EXPECT_EQ(s.BaudRate, 115200u);
    comm.SetParity(TParity::Space);
    comm.SetDatabits(TDataBits::_5);
    comm.SetStopbits(TStopBits::_1_5);
    s = device_->Settings();
    EXPECT_EQ(s.Parity, 4);
    EXPECT_EQ(s.DataBits, 5);
    EXPECT_EQ(s.StopBits, 1);
}

// The flow control and the parity check are the tty's flags; the event
// characters' XON and XOFF are its start and stop characters.
TEST_F(CommTest, FlowControlAndParityCheckReachTheLine)
{
    struct Case {
        TFlowControl Flow;
        TCommOptions Options;
        bool RtsCts, Xon, ParityCheck;
    };
    TCate comm;
    comm.SetPort(PtyCom);
    ASSERT_TRUE(comm.IsOpen());
    for (const Case c : {Case{TFlowControl::fcCTS, 0, true, false, false},
                         Case{TFlowControl::fcSoftware, coParityCheck, false, true, true},
                         Case{TFlowControl::fcNone, coParityCheck | coNullStrip, false, false, true},
                         Case{TFlowControl::fcDTR, 0, false, false, false},
                         Case{TFlowControl::fcCTS, coDsrSensitivity | coIgnoreXOff | coErrorChar, true, false, false},
                         Case{TFlowControl::fcDefault, 0, false, false, false}}) {
        comm.SetFlowControl(c.Flow);
        comm.SetOptions(c.Options);
        const termios2 t = PtyTermios();
        const int flow = static_cast<int>(c.Flow);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.RtsCts) << flow;
        EXPECT_EQ((t.c_iflag & IXON) != 0, c.Xon) << flow;
        EXPECT_EQ((t.c_iflag & IXOFF) != 0, c.Xon) << flow;
        EXPECT_EQ((t.c_iflag & INPCK) != 0, c.ParityCheck) << flow;
        // The rest of the line stays as it was set.
        EXPECT_EQ(t.c_ospeed, 9600u) << flow;
        EXPECT_EQ(t.c_iflag & (IXANY | ICRNL | ISTRIP), 0u) << flow;
    }
    comm.SetFlowControl(TFlowControl::fcSoftware);
    comm.SetEventChars({.XonChar = 'Q', .XoffChar = 'S'});
    EXPECT_EQ(PtyTermios().c_cc[VSTART], 'Q');
    EXPECT_EQ(PtyTermios().c_cc[VSTOP], 'S');
    // Set while closed, they apply at the next open.
    comm.Close();
    comm.SetFlowControl(TFlowControl::fcCTS);
    comm.Open();
    EXPECT_NE(PtyTermios().c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(PtyTermios().c_iflag & (IXON | IXOFF), 0u);
}

// What the tty cannot carry is refused with the system's error, and the
// object keeps the setting the line has.
TEST_F(CommTest, ARefusedSettingRaisesAndIsTakenBack)
{
    TCate comm;
    comm.SetPort(PtyCom);
    const std::function<void()> refused[] = {[&] { comm.SetDatabits(TDataBits::_4); },
                                             [&] { comm.SetStopbits(TStopBits::_1_5); }};
    for (const auto& change : refused) {
        try {
            change();
            ADD_FAILURE() << "no error";
        } catch (const ECommError& error) {
            EXPECT_STREQ(error.what(), "Error updating DataControlBlock (Error: 22) ");
            EXPECT_EQ(error.ErrorCode, EINVAL);
        }
    }
    EXPECT_EQ(comm.Databits(), TDataBits::_8);
    EXPECT_EQ(comm.Stopbits(), TStopBits::_1);
    EXPECT_TRUE(comm.IsOpen());
}

// Settings made while closed apply at the open; one the line refuses lets
// the open fail and leaves the port closed.
TEST_F(CommTest, SettingsMadeWhileClosedApplyAtTheOpen)
{
    TCate comm;
    comm.SetBaudRate(15);
    comm.SetPort(PtyCom);
    EXPECT_EQ(PtyTermios().c_ospeed, 230400u);
    comm.Close();
    comm.SetDatabits(TDataBits::_4);
    EXPECT_THROW(comm.Open(), ECommError);
    EXPECT_FALSE(comm.IsOpen());
    comm.SetDatabits(TDataBits::_8);
    comm.Open();
    EXPECT_TRUE(comm.IsOpen());
}

TEST_F(CommTest, BufferSizesAndEventsChangeOnlyWhileClosed)
{
    TCate comm;
    comm.SetPort(PtyCom);
    const std::function<void()> sameValue[] = {[&] { comm.SetReadBufferSize(comm.ReadBufferSize()); },
                                               [&] { comm.SetWriteBufferSize(comm.WriteBufferSize()); },
                                               [&] { comm.SetEvents(comm.Events()); }};
    for (const auto& change : sameValue)
        EXPECT_NO_THROW(change());
    const std::function<void()> otherValue[] = {[&] { comm.SetReadBufferSize(16000); },
                                                [&] { comm.SetWriteBufferSize(16000); },
                                                [&] { comm.SetEvents(evRxChar); }};
    for (const auto& change : otherValue) {
        try {
            change();
            ADD_FAILURE() << "no error";
        } catch (const ECommError& error) {
            EXPECT_STREQ(error.what(), "Port already assigned (open) (Error: -1) ");
            EXPECT_EQ(error.ErrorCode, -1);
        }
    }
    EXPECT_EQ(comm.ReadBufferSize(), 4096);
    EXPECT_EQ(comm.WriteBufferSize(), 2048);
    EXPECT_EQ(comm.Events(), AllCommEvents);
    comm.Close();
    for (const auto& change : otherValue)
        change();
    EXPECT_EQ(comm.ReadBufferSize(), 16000);
    EXPECT_EQ(comm.WriteBufferSize(), 16000);
    EXPECT_EQ(comm.Events(), TCommEvents(evRxChar));
}

// The line modes set the control flags; without either the line keeps the
// flags it has.
TEST_F(CommTest, LineModesSetDtrAndRts)
{
    struct Case {
        bool Multimeter, BisteGDM, Dtr, Rts;
    };
    for (const Case c : {Case{true, false, true, false}, Case{false, true, false, true}, Case{true, true, false, true}}) {
        TCate comm;
        comm.SetMultimeter(c.Multimeter);
        comm.SetBisteGDM(c.BisteGDM);
        comm.SetPort(FakeCom);
        ASSERT_TRUE(comm.IsOpen());
        EXPECT_EQ(device_->Dtr(), c.Dtr) << c.Multimeter << c.BisteGDM;
        EXPECT_EQ(device_->Rts(), c.Rts) << c.Multimeter << c.BisteGDM;
        const TLineSettings before = device_->Settings();
        comm.SetMultimeter(false);
        comm.SetBisteGDM(false);
        EXPECT_EQ(device_->Settings().DtrControl, before.DtrControl);
        EXPECT_EQ(device_->Settings().RtsControl, before.RtsControl);
    }
}

TEST_F(CommTest, ControlLinesAndModemStatus)
{
    TCate comm;
    EXPECT_NO_THROW(comm.SetDTR(true));
    try {
        comm.Escape(SETDTR);
        ADD_FAILURE() << "no error";
    } catch (const ECommError& error) {
        EXPECT_STREQ(error.what(), "Port not open, unable to complete operation (Error: -1) ");
    }
    comm.SetPort(FakeCom);
    comm.SetDTR(false);
    comm.SetRTS(true);
    EXPECT_FALSE(device_->Dtr());
    EXPECT_TRUE(device_->Rts());
    device_->Send("xy");
    EXPECT_TRUE(ProcessUntil([&] { return comm.InQueue() == 2; }));
    comm.SetBreak(true);
    EXPECT_TRUE(device_->Break());
    EXPECT_EQ(comm.InQueue(), 0);
    comm.SetBreak(false);
    EXPECT_FALSE(device_->Break());

    device_->SetModem(MS_CTS_ON | MS_RLSD_ON);
    EXPECT_TRUE(GetModemLine(comm, 1));
    EXPECT_FALSE(GetModemLine(comm, 2));
    EXPECT_FALSE(GetModemLine(comm, 3));
    EXPECT_TRUE(GetModemLine(comm, 4));
    EXPECT_FALSE(GetModemLine(comm, 0));
    EXPECT_FALSE(GetModemLine(comm, 5));

    device_->SetFailing(true);
    EXPECT_FALSE(GetModemLine(comm, 1));
    try {
        comm.SetDTR(true);
        ADD_FAILURE() << "no error";
    } catch (const ECommError& error) {
        EXPECT_EQ(error.ErrorCode, EIO);
        EXPECT_STREQ(error.what(), "EscapeCommFunction failure (Error: 5) ");
    }
    device_->SetFailing(false);
    comm.Close();
    EXPECT_FALSE(GetModemLine(comm, 1));
}

// Handlers that record the events they get and check they run on the main
// thread.
struct TEventLog {
    explicit TEventLog(TCustomComm& comm)
    {
        const auto note = [this](const char* name) {
            return [this, name](TCustomComm&) { Add(name); };
        };
        comm.OnBreak = note("Break");
        comm.OnCts = note("Cts");
        comm.OnDsr = note("Dsr");
        comm.OnRing = note("Ring");
        comm.OnRlsd = note("Rlsd");
        comm.OnReceive = note("Receive");
        comm.OnRxFlag = note("RxFlag");
        comm.OnTxEmpty = note("TxEmpty");
        comm.OnErr = [this](TCustomComm&, Cardinal errors) { Add("Err" + std::to_string(errors)); };
        comm.OnRxChar = [this](TCustomComm&, Integer count) { Add("RxChar" + std::to_string(count)); };
    }
    void Add(const std::string& name)
    {
        Names.push_back(name);
        AllOnMainThread = AllOnMainThread && OnMainThread();
    }
    bool Has(const std::string& name) const { return std::find(Names.begin(), Names.end(), name) != Names.end(); }

    std::vector<std::string> Names;
    bool AllOnMainThread = true;
};

TEST_F(CommTest, EventsReachTheMainThreadInTheirOrder)
{
    TCate comm;
    TEventLog log(comm);
    // Waiting at the open, so the event thread takes them as one set.
    device_->Send("ab");
    device_->Raise(AllCommEvents & ~Cardinal(EV_RXCHAR), CE_FRAME);
    comm.SetPort(FakeCom);
    ASSERT_TRUE(ProcessUntil([&] { return log.Has("TxEmpty"); }));
    EXPECT_EQ(log.Names, (std::vector<std::string>{"Break", "Cts", "Dsr", "Err8", "Ring", "Rlsd", "RxChar2",
                                                   "Receive", "RxFlag", "TxEmpty"}));
    EXPECT_TRUE(log.AllOnMainThread);
}

TEST_F(CommTest, RxCharOnlyWhileBytesWait)
{
    TCate comm;
    TEventLog log(comm);
    device_->Raise(EV_RXCHAR | EV_TXEMPTY);
    comm.SetPort(FakeCom);
    ASSERT_TRUE(ProcessUntil([&] { return log.Has("TxEmpty"); }));
    EXPECT_EQ(log.Names, std::vector<std::string>{"TxEmpty"});
}

// A receive event posted again from another thread comes on the main thread
// while bytes wait, as the line's own; after Close nothing comes.
TEST_F(CommTest, APostedRxCharComesLikeTheLinesOwn)
{
    TCate comm;
    TEventLog log(comm);
    comm.SetPort(FakeCom);
    device_->Send("ab");
    ASSERT_TRUE(ProcessUntil([&] { return log.Has("RxChar2"); }));
    std::thread([&] { comm.PostRxChar(); }).join();
    ASSERT_TRUE(ProcessUntil([&] { return log.Names.size() == 2; }));
    EXPECT_EQ(log.Names, (std::vector<std::string>{"RxChar2", "RxChar2"}));
    EXPECT_TRUE(log.AllOnMainThread);
    char buffer[2];
    ASSERT_EQ(comm.Read(buffer, 2), 2);
    // Nothing waits: the event is passed over.
    comm.PostRxChar();
    ProcessPosted();
    device_->Send("c");
    comm.Close();
    comm.PostRxChar();
    ProcessPosted();
    EXPECT_EQ(log.Names.size(), 2u);
}

// Only the events the port waits for arrive.
TEST_F(CommTest, EventsOutsideTheSetStayAway)
{
    TCate comm;
    TEventLog log(comm);
    comm.SetEvents(evCts | evTxEmpty);
    device_->Raise(EV_DSR | EV_RING | EV_CTS);
    comm.SetPort(FakeCom);
    ASSERT_TRUE(ProcessUntil([&] { return log.Has("Cts"); }));
    device_->Raise(EV_TXEMPTY);
    ASSERT_TRUE(ProcessUntil([&] { return log.Has("TxEmpty"); }));
    EXPECT_EQ(log.Names, (std::vector<std::string>{"Cts", "TxEmpty"}));
}

TEST_F(CommTest, ReceivedBytesRaiseRxCharAndTheEventCharacterRxFlag)
{
    TCate comm;
    TEventLog log(comm);
    std::string received;
    comm.OnRxChar = [&](TCustomComm& sender, Integer count) {
        log.Add("RxChar");
        std::string chunk(static_cast<std::size_t>(count), '\0');
        chunk.resize(static_cast<std::size_t>(sender.Read(chunk.data(), count)));
        received += chunk;
    };
    TCommEventChars chars;
    chars.EvtChar = '\n';
    comm.SetEventChars(chars);
    comm.SetPort(PtyCom);
    pty_.Device.Write("line\n");
    ASSERT_TRUE(ProcessUntil([&] { return log.Has("RxFlag"); }));
    EXPECT_TRUE(ProcessUntil([&] { return received == "line\n"; }));
    const auto receive = std::find(log.Names.begin(), log.Names.end(), "Receive");
    ASSERT_NE(receive, log.Names.end());
    EXPECT_EQ(*(receive + 1), "RxFlag");
    EXPECT_TRUE(log.AllOnMainThread);

    // A new event character counts at once, also while the port is open.
    chars.EvtChar = ';';
    comm.SetEventChars(chars);
    log.Names.clear();
    pty_.Device.Write("a;");
    ASSERT_TRUE(ProcessUntil([&] { return log.Has("RxFlag"); }));
    EXPECT_TRUE(ProcessUntil([&] { return received == "line\na;"; }));
}

// Calls that arrive after Close, after a re-open or after the object ended
// are dropped; so are the handlers after one that closed the port.
// A line opened first on a thread of its own (a worker that asks a device
// on its own line, and reads it itself) leaves the event hand-off on the
// main thread: Qt has nothing to warn about, and a line opened on the main
// thread afterwards still gets its receive events there.
TEST_F(CommTest, ALineOpenedOffTheMainThreadFirstLeavesEventsOnTheMainThread)
{
    static std::atomic<int> complaints{0};
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString&) { complaints += type != QtDebugMsg && type != QtInfoMsg; });
    TPtyPair workerLine;
    MapCom({{PtyCom, pty_.PortName()}, {FakeCom, "/fake/com7"}, {6, workerLine.PortName()}});
    std::thread worker([] {
        TCate comm;
        comm.SetPort(6);
        EXPECT_TRUE(comm.IsOpen());
    });
    worker.join();
    TCate comm;
    TEventLog log(comm);
    comm.OnRxChar = [&](TCustomComm&, Integer) { log.Add("RxChar"); };
    comm.SetPort(PtyCom);
    pty_.Device.Write("x");
    EXPECT_TRUE(ProcessUntil([&] { return log.Has("RxChar"); }));
    EXPECT_TRUE(log.AllOnMainThread);
    qInstallMessageHandler(previous);
    EXPECT_EQ(complaints, 0);
}

class CommDropTest : public CommTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CommDropTest, EventsOfAnEndedThreadAreDropped)
{
    const std::string how = GetParam();
    auto comm = std::make_unique<TCate>();
    TEventLog log(*comm);
    comm->OnCts = [&](TCustomComm& sender) {
        log.Add("Cts");
        // Another set on its way while this one runs.
        device_->Raise(EV_DSR);
        std::this_thread::sleep_for(100ms);
        if (how == "Close") {
            sender.Close();
        } else if (how == "Reopen") {
            sender.Close();
            sender.Open();
        } else {
            comm.reset();
        }
    };
    device_->Raise(EV_CTS | EV_RING);
    comm->SetPort(FakeCom);
    ASSERT_TRUE(ProcessUntil([&] { return log.Has("Cts"); }));
    ProcessPosted();
    EXPECT_FALSE(log.Has("Dsr"));
    // The handler after the one that closed is not called.
    EXPECT_FALSE(log.Has("Ring"));
    if (how == "Reopen") {
        // The new thread's events do arrive.
        device_->Raise(EV_RLSD);
        EXPECT_TRUE(ProcessUntil([&] { return log.Has("Rlsd"); }));
        EXPECT_FALSE(log.Has("Dsr"));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, CommDropTest, ::testing::Values("Close", "Reopen", "Destroy"),
                         [](const auto& info) { return std::string(info.param); });

// Close ends the event thread before it returns; the thread's last purge
// still finds the line open.
TEST_F(CommTest, CloseJoinsTheEventThread)
{
    TCate comm;
    comm.SetPort(FakeCom);
    const int open = ThreadCount();
    const int before = open - 1;
    device_->Send("left over");
    EXPECT_TRUE(ProcessUntil([&] { return comm.InQueue() == 9; }));
    comm.Close();
    EXPECT_EQ(ThreadCount(), before);
    EXPECT_FALSE(device_->IsOpen());
    comm.Open();
    EXPECT_EQ(comm.InQueue(), 0);
    comm.Close();
    comm.Close();
    EXPECT_EQ(ThreadCount(), before);
}

Int64 CpuMicroseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * Int64(1000000) + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

// The device end goes away mid-use: errors or no data, one error event, no
// spinning thread, and Close still returns.
TEST_F(CommTest, UnpluggedLineGivesErrorsAndNoSpin)
{
    TCate comm;
    TEventLog log(comm);
    comm.SetPort(PtyCom);
    pty_.Device.Write("ab");
    EXPECT_EQ(ReadAll(comm, 2), "ab");
    Unplug();
    ASSERT_TRUE(ProcessUntil([&] { return log.Has("Err0"); }));
    char buffer[8];
    try {
        EXPECT_EQ(comm.Read(buffer, sizeof buffer), 0);
    } catch (const ECommError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Read error", 0), 0u) << error.what();
    }
    try {
        EXPECT_EQ(comm.Write("x", 1), -1);
    } catch (const ECommError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Write error", 0), 0u) << error.what();
    }
    // An idle second with the event thread waiting: it must not burn it.
    const Int64 cpuBefore = CpuMicroseconds();
    std::this_thread::sleep_for(1s);
    EXPECT_LT(CpuMicroseconds() - cpuBefore, 500000);
    ProcessPosted();
    EXPECT_EQ(std::count(log.Names.begin(), log.Names.end(), "Err0"), 1);
    comm.Close();
    EXPECT_FALSE(comm.IsOpen());
}

} // namespace
