// The COM send, receive and request components through their hardware
// component on a board, on real pseudo-terminals ("ComPorts.ini" in a program
// folder of the test's own maps COM 3 to a pty whose device end a scripted
// peer thread serves) and, where bytes must arrive at a chosen moment or the
// modem lines matter, on the fake serial line (COM 4): framed sends on
// falling edges, receptions armed by the read clock and ended by delimiters,
// requests with their response length and break, the control lines, the
// records (also an older value sender's), the settings rows, and a peer that
// goes away during a run.
#include "drivers/vendors/common/ComInterface.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "fakes/ComPortFolder.h"
#include "fakes/FakeSerialLine.h"
#include "fakes/PtyPair.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/DLG_Byte.h"
#include "hardware/framework/EditGrid.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/Stream.h"
#include "platform/Utf8Literal.h"
#include "support/ByteSweep.h"
#include "support/HostilePty.h"
#include "support/StepGuard.h"
#include "support/TestBoard.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr Integer PtyCom = 3;
constexpr Integer FakeCom = 4;

// A device model on its own thread, joined before the test ends.
class TPeer {
public:
    ~TPeer() { Join(); }
    void Run(std::function<void()> script)
    {
        Join();
        thread_ = std::thread([script = std::move(script)] {
            try {
                script();
            } catch (const std::exception&) {
                // The program closed its end: the model has nothing more to do.
            }
        });
    }
    void Join()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

class ComInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterClass(TBTHardware::StaticClass());
        RegisterDeviceRows(ComRows);
        folder_.Map({{PtyCom, pty_.PortName()}, {FakeCom, FakePath()}});
        fake_ = lines_.Add(FakePath());
    }
    void TearDown() override
    {
        peer_.Join();
        if (running_)
            t.Board().StopSimulation();
        ResetGlobals();
        LanguageIndex = 0;
    }
    AnsiString FakePath() const { return folder_.File("fake-com"); }

    // The component of the row's class on the COM number, its inputs driven
    // by a source (numbers) and a text source placed before it.
    // A hardware component holding a new device of the class.
    static TBTHardware* Holding(const char* className)
    {
        return TBTHardware::CreateHolding(static_cast<TComInterface*>(CreateObjectByName(className)));
    }
    // The component of the row's class on the COM number, each wired input
    // driven by a source of its own (a text source for "$" inputs) placed
    // before it on the input's level, so that every wire is one straight
    // line of its own net. Unwired inputs read high.
    TBTHardware* Place(const char* className, Integer com, std::initializer_list<Integer> wired)
    {
        TBTHardware* hardware = Holding(className);
        Device(hardware).SetComPort(com);
        hardware->X = 1000;
        hardware->Y = 100 + placed_++ * 3000;
        hardware->LayoutPins();
        t.Board().InsertObject(hardware);
        for (Integer i : wired) {
            const TBauteilPin& input = hardware->Inputs[static_cast<std::size_t>(i)];
            TIOBauteil* source = nullptr;
            if (input.Name[0] == '$')
                source = texts_[{hardware, i}] = PlaceAligned<TBTTestTextSource>(input.Y);
            else
                source = values_[{hardware, i}] = PlaceAligned<TBTTestSource>(input.Y);
            t.Connect(source, 0, hardware, i);
        }
        // The step runs the objects in order: the sources first.
        t.Board().Objects.Detach(hardware);
        t.Board().Objects.Append(hardware);
        current_ = hardware;
        return hardware;
    }
    template <class Source>
    Source* PlaceAligned(Integer y)
    {
        std::unique_ptr<Source> probe(CreateBauteil<Source>());
        probe->LayoutPins();
        return t.Place<Source>(100, y - (probe->Outputs[0].Y - probe->Y));
    }
    static TComInterface& Device(TBTHardware* hardware) { return static_cast<TComInterface&>(*hardware->Device()); }
    void Set(TBTHardware* hardware, Integer i, Extended level) { values_.at({hardware, i})->Values[0] = level; }
    void Set(Integer i, Extended level) { Set(current_, i, level); }
    void SetText(Integer i, const AnsiString& text) { texts_.at({current_, i})->Texts[0] = text; }
    void Start()
    {
        t.Board().PrepareSimulation();
        running_ = true;
    }
    void Stop()
    {
        t.Board().StopSimulation();
        running_ = false;
    }
    // One step with input i at the level.
    void StepWith(Integer i, Extended level)
    {
        Set(i, level);
        t.Board().Step();
    }
    // A falling edge of input i over two steps.
    void Fall(Integer i)
    {
        StepWith(i, 5);
        StepWith(i, 0);
    }
    // Steps until done, with a generous deadline.
    bool StepUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 5000; ++i) {
            t.Board().Step();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Steps until the port has taken every waiting byte.
    bool StepUntilRead(TBTHardware* hardware)
    {
        return StepUntil([&] { return Device(hardware).GetComm().InQueue() == 0; });
    }

    TComPortFolder folder_;
    TPtyPair pty_;
    TFakeSerialLines lines_;
    std::shared_ptr<TFakeLineDevice> fake_;
    TPeer peer_;
    TTestBoard t;
    std::map<std::pair<TBTHardware*, Integer>, TBTTestSource*> values_;
    std::map<std::pair<TBTHardware*, Integer>, TBTTestTextSource*> texts_;
    TBTHardware* current_ = nullptr;
    bool running_ = false;
    Integer placed_ = 0;
};

// ---- Sending

struct TSendCase {
    const char* Class;
    std::vector<Extended> Inputs;   // the channels before the clock
    AnsiString Text;                // "$"
    std::function<void(TComInterface&)> Setup;
    std::string Payload;
};

const std::string LongText = std::string(700, 'x') + '\0' + "\xFF" + std::string(700, 'y');
const std::string EveryDeviceRun = [] {
    std::string all;
    for (const std::string& run : DeviceByteRuns())
        all += run;
    return all;
}();
// The ten scripts as typed, one after the other, and as single bytes.
const std::pair<AnsiString, std::string> EveryScript = [] {
    std::pair<AnsiString, std::string> all;
    for (const TSweepText& script : SweepTexts) {
        all.first += QStringToAnsi(QString::fromUtf8(script.Utf8)) + " ";
        all.second += std::string(script.Bytes) + " ";
    }
    return all;
}();

// A byte definition as the user types it.
AnsiString Typed(const char* utf8)
{
    return QStringToAnsi(QString::fromUtf8(utf8));
}

const TSendCase SendCases[] = {
    {"TComByteSenden", {5, 0, 0, 0, 0, 0, 0, 5}, {},
     [](TComInterface& d) {
         d.FramePrefix = "$02";
         d.FrameSuffix = "\"E\" 3";
     },
     "\x02\x81" "E\x03"},
    {"TComZahlSenden", {12.5L}, {}, [](TComInterface&) {}, TFormat().FormatNumber(12.5) + "\r\n"},
    {"TComBytefolgeSenden", {0, 0, 0, 0, 0, 0, 0, 0}, {},
     [](TComInterface& d) { static_cast<TComBytefolgeOutPort&>(d.Port()).Sequences[1] = "\"zero\""; }, "zero\r\n"},
    {"TComBytefolgeSenden", {5, 5, 5, 5, 5, 5, 5, 5}, {},
     [](TComInterface& d) { static_cast<TComBytefolgeOutPort&>(d.Port()).Sequences[256] = "$FF 1"; },
     "\xFF\x01\r\n"},
    // Typed letters in a definition go as a receiver of single bytes reads
    // them, U+0081 as the byte 0x81, other scripts' digits as their number.
    {"TComBytefolgeSenden", {0, 0, 0, 0, 0, 0, 0, 0}, {},
     [](TComInterface& d) { static_cast<TComBytefolgeOutPort&>(d.Port()).Sequences[1] = Typed("\"Měř\" ١٢٧"_utf8); },
     "M??\x7F\r\n"},
    {"TComStringSenden", {0}, "x",
     [](TComInterface& d) {
         d.FramePrefix = Typed("\"\xC2\x81\" ١٢"_utf8);
         d.FrameSuffix = Typed("\"Ω\" $٠D"_utf8);
     },
     "\x81\x0Cx?\r"},
    // Every script in a sequence and in a frame.
    {"TComBytefolgeSenden", {0, 0, 0, 0, 0, 0, 0, 0}, {},
     [](TComInterface& d) {
         static_cast<TComBytefolgeOutPort&>(d.Port()).Sequences[1] = "\"" + EveryScript.first + "\"";
     },
     EveryScript.second + "\r\n"},
    {"TComStringSenden", {0}, "x",
     [](TComInterface& d) {
         d.FramePrefix = "\"" + EveryScript.first + "\"";
         d.FrameSuffix = "\"" + EveryScript.first + "\"";
     },
     EveryScript.second + "x" + EveryScript.second},
    // A text longer than any fixed buffer goes out whole.
    {"TComStringSenden", {0}, LongText, [](TComInterface&) {}, LongText + "\r\n"},
    // Letters beyond single bytes go as one '?' each; received bytes as themselves.
    {"TComStringSenden", {0}, QStringToAnsi(QString::fromUtf8("Ω Привет 😀"_utf8)), [](TComInterface&) {},
     "? ?????? ?\r\n"},
    {"TComStringSenden", {0}, AnsiFromDeviceBytes(HexBytes("81 CE A9") + " \x81" "1234"), [](TComInterface&) {},
     HexBytes("81 CE A9") + " \x81" "1234\r\n"},
    // Every received run in one text, every script in another.
    {"TComStringSenden", {0}, AnsiFromDeviceBytes(EveryDeviceRun), [](TComInterface&) {}, EveryDeviceRun + "\r\n"},
    {"TComStringSenden", {0}, EveryScript.first, [](TComInterface&) {}, EveryScript.second + "\r\n"},
};

void PrintTo(const TSendCase& c, std::ostream* out)
{
    *out << c.Class << ", " << c.Payload.size() << " bytes";
}

class ComInterfaceSendTest : public ComInterfaceTest, public ::testing::WithParamInterface<TSendCase> {};

TEST_P(ComInterfaceSendTest, TheFramedPayloadGoesOutOnEachFallingEdgeOnly)
{
    const TSendCase& c = GetParam();
    std::unique_ptr<TBTHardware> probe(Holding(c.Class));
    const Integer clock = probe->InputCount - 1;
    const bool text = probe->Inputs[0].Name == "$";
    TBTHardware* hardware = clock == 8 ? Place(c.Class, PtyCom, {0, 1, 2, 3, 4, 5, 6, 7, 8}) : Place(c.Class, PtyCom, {0, 1});
    c.Setup(Device(hardware));
    if (text)
        SetText(0, c.Text);
    else
        for (std::size_t i = 0; i < c.Inputs.size(); ++i)
            Set(static_cast<Integer>(i), c.Inputs[i]);
    Start();
    // Falling, steady low, rising, steady high, falling: two payloads.
    for (Extended level : {5.0L, 0.0L, 0.0L, 5.0L, 5.0L, 0.0L})
        StepWith(clock, level);
    EXPECT_EQ(pty_.Device.Read(2 * c.Payload.size(), 5000), c.Payload + c.Payload);
    EXPECT_EQ(pty_.Device.Read(1, 0), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ComInterfaceSendTest, ::testing::ValuesIn(SendCases));

// ---- Receiving

TEST_F(ComInterfaceTest, ReceiveValueCompletesOnlyAtTheDelimiter)
{
    TBTHardware* hardware = Place("TComZahlEmpfangen", PtyCom, {0});
    ASSERT_EQ(hardware->InputCount, 1);
    EXPECT_EQ(hardware->Inputs[0].Name, "|CK");
    Start();
    // Output 0 is BSY, output 1 the value.
    EXPECT_EQ(hardware->Outputs[0].Value, 0.0L);
    Fall(0);
    EXPECT_EQ(hardware->Outputs[0].Value, 5.0L);
    peer_.Run([this] { pty_.Device.Write("12.5"); });
    peer_.Join();
    ASSERT_TRUE(StepUntilRead(hardware));
    t.Board().Step();
    EXPECT_EQ(hardware->Outputs[0].Value, 5.0L) << "no carriage return yet";
    peer_.Run([this] { pty_.Device.Write("\r"); });
    ASSERT_TRUE(StepUntil([&] { return hardware->Outputs[0].Value == 0.0L; }));
    EXPECT_EQ(hardware->Outputs[1].Value, 12.5L);
}

// A received value is read from the line's bytes: bytes beyond ASCII are
// bytes, never digits or signs of another script they would spell as UTF-8
// or in the program's own form ("81 D9 A1 81 D9 A2" is no 12), so each run
// reads as the same run with every such byte another one does.
TEST_F(ComInterfaceTest, AReceivedValueReadsBytesBeyondAsciiAsBytes)
{
    TBTHardware* hardware = Place("TComZahlEmpfangen", FakeCom, {0});
    Start();
    const auto received = [&](const std::string& bytes) {
        Fall(0);
        fake_->Send(bytes + "\r");
        EXPECT_TRUE(StepUntil([&] { return hardware->Outputs[0].Value == 0.0L; }));
        return hardware->Outputs[1].Value;
    };
    const auto otherBytes = [](std::string bytes) {
        for (char& byte : bytes)
            if (static_cast<unsigned char>(byte) >= 0x80)
                byte = '\xA4';
        return bytes;
    };
    for (const std::string& run : DeviceByteRuns())
        for (const std::string& line : {run, "5" + run, run + "5", "-" + run + "3"}) {
            SCOPED_TRACE(QByteArray::fromStdString(line).toHex(' ').toStdString());
            ASSERT_EQ(received("7"), 7.0L);
            const Extended asSent = received(line);
            ASSERT_EQ(received("7"), 7.0L);
            EXPECT_EQ(asSent, received(otherBytes(line)));
        }
}

TEST_F(ComInterfaceTest, TheStartDropsWhatWaitedOnAnOpenLine)
{
    TBTHardware* hardware = Place("TComZahlEmpfangen", PtyCom, {0});
    // The shared line is open before the run, and an old reading waits on it.
    TCate& line = Device(hardware).GetComm();
    line.SetPort(PtyCom);
    ASSERT_TRUE(line.IsOpen());
    peer_.Run([this] { pty_.Device.Write("99\r"); });
    peer_.Join();
    const auto waited = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (line.InQueue() < 3 && std::chrono::steady_clock::now() < waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(line.InQueue(), 3);
    Start();
    EXPECT_EQ(line.InQueue(), 0);
    Fall(0);
    peer_.Run([this] { pty_.Device.Write("12.5\r"); });
    ASSERT_TRUE(StepUntil([&] { return hardware->Outputs[0].Value == 0.0L; }));
    EXPECT_EQ(hardware->Outputs[1].Value, 12.5L);
}

TEST_F(ComInterfaceTest, DelimitersOfTheValueReception)
{
    const struct {
        AnsiString Sync;
        const char* Bytes;
        bool Completes;
        Extended Value;
    } cases[] = {
        {"13", "12.5\r", true, 12.5L},
        // Typed in other scripts: the bytes they spell for a single-byte line.
        {Typed("\"\xC2\x81\""_utf8), "12\x81", true, 12},
        {Typed("١٣"_utf8), "4\r", true, 4},
        {Typed("\"Ω\""_utf8), "6?", true, 6},
        {"", "12.5\r", false, 0},           // an empty delimiter never matches
        {"13 0 10", "7\r", true, 7},        // only the part before the zero byte counts
        {"\"OK\"", "3OK", true, 3},
        {"13", "abc\r", true, 0},           // no number: 0.0
    };
    TBTHardware* hardware = Place("TComZahlEmpfangen", FakeCom, {0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sync);
        static_cast<TComDelimitedInPort&>(Device(hardware).Port()).SetSyncString(c.Sync);
        Start();
        Fall(0);
        fake_->Send(c.Bytes);
        t.Board().Step();
        t.Board().Step();
        EXPECT_EQ(hardware->Outputs[0].Value, c.Completes ? 0.0L : 5.0L);
        EXPECT_EQ(hardware->Outputs[1].Value, c.Value);
        Stop();
    }
}

TEST_F(ComInterfaceTest, ReceiveStringCollectsABurstAndDropsOnlyTheLastDelimiter)
{
    TBTHardware* hardware = Place("TComStringEmpfangen", PtyCom, {0});
    Start();
    Fall(0);
    peer_.Run([this] { pty_.Device.Write("AB\rCD\r"); });
    ASSERT_TRUE(StepUntil([&] { return hardware->Outputs[0].Value == 0.0L; }));
    EXPECT_EQ(hardware->Outputs[1].Text, "AB\rCD");
    // A new edge, a new text.
    Fall(0);
    EXPECT_EQ(hardware->Outputs[0].Value, 5.0L);
    peer_.Run([this] { pty_.Device.Write("EF\r"); });
    ASSERT_TRUE(StepUntil([&] { return hardware->Outputs[0].Value == 0.0L; }));
    EXPECT_EQ(hardware->Outputs[1].Text, "EF");
}

// A text whose line falls quiet inside a piece: the burst ends with the
// pieces before it, and the cut piece, completed later, is the next text
// whole; never a cut, empty or merged one. The request's response in
// delimiter mode ends the same way. The fake line's bytes come only between
// steps, so every step's end of the line is a chosen moment.
struct TQuietLineKind {
    const char* Name;
    const char* Class;
    bool Request;
};

const TQuietLineKind QuietLineKinds[] = {
    {"ReceiveString", "TComStringEmpfangen", false},
    {"RequestResponse", "TComRequestResponse", true},
};

void PrintTo(const TQuietLineKind& kind, std::ostream* out)
{
    *out << kind.Class;
}

class ComInterfaceQuietLineTest : public ComInterfaceTest, public ::testing::WithParamInterface<TQuietLineKind> {};

TEST_P(ComInterfaceQuietLineTest, APieceCutByAQuietLineIsTheNextTextWhole)
{
    const struct {
        const char* Sync;
        const char* Bytes[2];   // what the line brings for each reception
        const char* Texts[2];
    } cases[] = {
        {"13", {"AB\rCD", "\r"}, {"AB", "CD"}},
        {"13", {"AB\rCDEFG", "HIJ\r"}, {"AB", "CDEFGHIJ"}},
        {"13", {"AB\r", "CD\r"}, {"AB", "CD"}},           // quiet just after a delimiter
        {"13 10", {"AB\r\nCD\r", "\n"}, {"AB", "CD"}},   // quiet inside the delimiter
    };
    const TQuietLineKind& kind = GetParam();
    // The clock is input 0 of both, the request's text input 3; output 0 is BSY.
    TBTHardware* hardware = kind.Request ? Place(kind.Class, FakeCom, {0, 3}) : Place(kind.Class, FakeCom, {0});
    if (kind.Request)
        SetText(3, "?");
    const std::size_t text = kind.Request ? 2 : 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes[0]);
        static_cast<TComDelimitedInPort&>(Device(hardware).Port()).SetSyncString(c.Sync);
        Start();
        for (std::size_t i = 0; i < 2; ++i) {
            Fall(0);
            fake_->Send(c.Bytes[i]);
            t.Board().Step();
            EXPECT_EQ(hardware->Outputs[0].Value, 0.0L) << "reception " << i;
            EXPECT_EQ(hardware->Outputs[text].Text, c.Texts[i]) << "reception " << i;
        }
        Stop();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ComInterfaceQuietLineTest, ::testing::ValuesIn(QuietLineKinds), TRowName());

// Bytes the device sends are one character each in the received text, and
// that text sent back goes out as the same bytes; a typed text goes out with
// one '?' for each letter beyond Windows-1252, never with a mark of the
// program's texts.
TEST_P(ComInterfaceQuietLineTest, EveryByteComesBackAsThatByte)
{
    const TQuietLineKind& kind = GetParam();
    TBTHardware* hardware = kind.Request ? Place(kind.Class, FakeCom, {0, 3}) : Place(kind.Class, FakeCom, {0});
    const std::size_t text = kind.Request ? 2 : 1;
    if (kind.Request)
        SetText(3, "?");
    Start();
    for (const std::string& bytes : DeviceByteRuns()) {
        SCOPED_TRACE(QByteArray::fromStdString(bytes).toHex(' ').toStdString());
        Fall(0);
        fake_->Send(bytes + "\r");
        t.Board().Step();
        const AnsiString& received = hardware->Outputs[text].Text;
        EXPECT_EQ(AnsiCharCount(received), bytes.size());
        EXPECT_EQ(AnsiToDeviceBytes(received), bytes);
        if (!kind.Request)
            continue;
        // The received text as the next request.
        const std::size_t sent = fake_->Received().size();
        SetText(3, received);
        Fall(0);
        EXPECT_EQ(fake_->Received().substr(sent), bytes);
        fake_->Send("\r");
        t.Board().Step();
    }
    if (!kind.Request)
        return;
    for (const TSweepText& script : SweepTexts) {
        const std::size_t sent = fake_->Received().size();
        SetText(3, QStringToAnsi(QString::fromUtf8(script.Utf8)));
        Fall(0);
        EXPECT_EQ(fake_->Received().substr(sent), script.Bytes) << script.Script;
        fake_->Send("\r");
        t.Board().Step();
    }
}

// A line that never pauses: a value receive without its delimiter reads a
// bounded amount per step and waits on; a text receive whose pieces keep
// coming ends with the pieces it has. The step returns either way.
TEST_F(ComInterfaceTest, ALineThatNeverPausesHoldsNoReceive)
{
    const struct {
        const char* Class;
        TPtyMisbehaviour Flood;
        bool Completes;
    } cases[] = {
        {"TComZahlEmpfangen", TPtyMisbehaviour::FloodBytes, false},
        {"TComStringEmpfangen", TPtyMisbehaviour::FloodLines, true},
    };
    // The flood overruns the receptions' windows: the bytes they drop are
    // told, at most once a run.
    const TModalHook boxes([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        const std::size_t earlierBoxes = boxes.Requests().size();
        THostilePty device(pty_.Device.Fd(), c.Flood, {});
        TBTHardware* hardware = Place(c.Class, PtyCom, {0});
        TStepDeadline deadline(c.Class, 60);
        Start();
        Fall(0);
        if (c.Completes) {
            EXPECT_TRUE(StepUntil([&] { return hardware->Outputs[0].Value == 0.0L; }));
            EXPECT_NE(hardware->Outputs[1].Text.find(".5\r"), AnsiString::npos);
        } else {
            for (int step = 0; step < 10; ++step) {
                t.Board().Step();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_EQ(hardware->Outputs[0].Value, 5.0L);
        }
        Stop();
        QCoreApplication::processEvents();
        EXPECT_LE(boxes.Requests().size() - earlierBoxes, 1u);
    }
}

TEST_F(ComInterfaceTest, ReceiveByteTakesOneBytePerFallingReadClock)
{
    TBTHardware* hardware = Place("TComByteEmpfangen", FakeCom, {0});
    Start();
    fake_->Send("\x81\x02");
    t.Board().Step();
    // Output 0 is BSY, output 8 DI0.
    EXPECT_EQ(hardware->Outputs[0].Value, 0.0L) << "nothing armed";
    Fall(0);
    EXPECT_EQ(hardware->Outputs[0].Value, 5.0L) << "the step of the edge is skipped";
    t.Board().Step();
    EXPECT_EQ(hardware->Outputs[0].Value, 0.0L);
    EXPECT_EQ(hardware->Outputs[8].Value, 5.0L);   // DI0
    EXPECT_EQ(hardware->Outputs[1].Value, 5.0L);   // DI7
    EXPECT_EQ(hardware->Outputs[7].Value, 0.0L);   // DI1
    EXPECT_EQ(Device(hardware).GetComm().InQueue(), 1);
    Fall(0);
    t.Board().Step();
    EXPECT_EQ(hardware->Outputs[7].Value, 5.0L);   // DI1 of 0x02
    EXPECT_EQ(hardware->Outputs[8].Value, 0.0L);
}

// ---- Request/response

class ComInterfaceRequestTest : public ComInterfaceTest {
protected:
    enum : Integer { CK, BRK, FLSH, REQ, RDL };
    enum : Integer { BSY, ERR, RES };   // the component's outputs
    TBTHardware* PlaceRequest(Integer com)
    {
        TBTHardware* hardware = Place("TComRequestResponse", com, {CK, BRK, REQ, RDL});
        Device(hardware).FramePrefix = "2";
        Device(hardware).FrameSuffix = "3";
        SetText(REQ, "REQ");
        return hardware;
    }
};

TEST_F(ComInterfaceRequestTest, TheReadLengthEndsTheResponse)
{
    const struct {
        Extended Rdl;
        Integer ReadLength;
        bool Completes;
    } cases[] = {{4, 4, true}, {0, 0, false}, {2000, 995, false}, {3.5L, 4, true}};
    TBTHardware* hardware = PlaceRequest(PtyCom);
    auto& port = static_cast<TComRequestResponsePort&>(Device(hardware).Port());
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.Rdl));
        Start();
        Set(RDL, c.Rdl);
        peer_.Run([this] {
            if (pty_.Device.Read(5, 5000) == "\x02REQ\x03")
                pty_.Device.Write("WXYZ");
        });
        Fall(CK);
        EXPECT_EQ(hardware->Outputs[BSY].Value, 5.0L);
        EXPECT_EQ(hardware->Outputs[ERR].Value, 0.0L);
        EXPECT_EQ(port.ReadLength, c.ReadLength);
        peer_.Join();
        if (c.Completes) {
            ASSERT_TRUE(StepUntil([&] { return hardware->Outputs[BSY].Value == 0.0L; }));
            EXPECT_EQ(hardware->Outputs[RES].Text, "WXYZ");
        } else {
            ASSERT_TRUE(StepUntilRead(hardware));
            t.Board().Step();
            EXPECT_EQ(hardware->Outputs[BSY].Value, 5.0L);
            // Only a falling break ends the wait.
            Fall(BRK);
            EXPECT_EQ(hardware->Outputs[BSY].Value, 0.0L);
        }
        Stop();
    }
}

TEST_F(ComInterfaceRequestTest, BreakEndsTheWaitAndTheNextRequestNeedsAnotherClockEdge)
{
    TBTHardware* hardware = PlaceRequest(PtyCom);
    Start();
    Set(RDL, 2);
    Fall(CK);
    EXPECT_EQ(pty_.Device.Read(5, 5000), "\x02REQ\x03");
    Fall(BRK);
    EXPECT_EQ(hardware->Outputs[BSY].Value, 0.0L);
    // The clock stays low: no second request.
    t.Board().Step();
    t.Board().Step();
    EXPECT_EQ(pty_.Device.Read(1, 0), "");
    SetText(REQ, "AGAIN");
    Fall(CK);
    EXPECT_EQ(pty_.Device.Read(7, 5000), "\x02" "AGAIN\x03");
    EXPECT_EQ(hardware->Outputs[BSY].Value, 5.0L);
}

TEST_F(ComInterfaceRequestTest, WithoutReadLengthTheDelimiterEndsTheResponse)
{
    TBTHardware* hardware = Place("TComRequestResponse", FakeCom, {CK, REQ});
    SetText(REQ, "?");
    Start();
    Fall(CK);
    EXPECT_EQ(fake_->Received(), "?");
    fake_->Send("A\rB\r");
    t.Board().Step();
    EXPECT_EQ(hardware->Outputs[BSY].Value, 0.0L);
    EXPECT_EQ(hardware->Outputs[RES].Text, "A\rB");
}

TEST_F(ComInterfaceRequestTest, AClosedPortRaisesTheErrorInEveryStep)
{
    // COM 9 names no device: the port stays closed and the run goes on.
    TBTHardware* hardware = PlaceRequest(9);
    Start();
    for (int i = 0; i < 3; ++i) {
        Fall(CK);
        EXPECT_EQ(hardware->Outputs[ERR].Value, 5.0L);
        EXPECT_EQ(hardware->Outputs[BSY].Value, 0.0L);
    }
}

// ---- Control lines

TEST_F(ComInterfaceTest, RtsAndDtrAreSetInEveryStep)
{
    TBTHardware* hardware = Place("TComControl", FakeCom, {0, 1});
    ASSERT_EQ(hardware->InputCount, 2);
    Set(0, 5);
    Set(1, 0);
    Start();
    const std::size_t before = fake_->Escapes().size();
    for (int i = 0; i < 3; ++i)
        t.Board().Step();
    const std::vector<Integer> escapes = fake_->Escapes();
    ASSERT_EQ(escapes.size(), before + 6);
    for (std::size_t i = before; i < escapes.size(); i += 2) {
        EXPECT_EQ(escapes[i], SETRTS);
        EXPECT_EQ(escapes[i + 1], CLRDTR);
    }
    EXPECT_TRUE(fake_->Rts());
    EXPECT_FALSE(fake_->Dtr());
}

TEST_F(ComInterfaceTest, OnlyTheLineDeviceLeavesASharedPortOpenWhenItTakesTheNumber)
{
    for (const char* className : {"TComControl", "TComByteSenden"}) {
        SCOPED_TRACE(className);
        std::unique_ptr<TComInterface> device(static_cast<TComInterface*>(CreateObjectByName(className)));
        device->SetComPort(PtyCom);
        TCate& comm = device->GetComm();
        comm.SetPort(PtyCom);
        ASSERT_TRUE(comm.IsOpen());
        device->setDefaultComParams();
        EXPECT_EQ(comm.IsOpen(), device->Kind == TComInterface::Lines);
        comm.SetPort(NoPort);
    }
}

// ---- A line that fails during the run

TEST_F(ComInterfaceTest, ALineControlErrorIsShownOnceOutsideTheStepAndTheRunGoesOn)
{
    TBTHardware* hardware = Place("TComControl", FakeCom, {0, 1});
    Start();
    fake_->SetFailing(true);
    TModalHook hook({TModalAnswer::Button(IDOK)});
    for (int i = 0; i < 5; ++i) {
        t.Board().Step();
        EXPECT_TRUE(hook.Requests().empty()) << "no box inside the step";
    }
    ProcessMessages();
    ASSERT_EQ(hook.Requests().size(), 1u);
    EXPECT_EQ(hook.Requests()[0].Caption, Device(hardware).PortName);
    EXPECT_NE(hook.Requests()[0].Details.find("EscapeCommFunction failure"), std::string::npos);
    // A new run shows it again.
    Stop();
    Start();
    t.Board().Step();
    ProcessMessages();
    EXPECT_EQ(hook.Requests().size(), 2u);
}

TEST_F(ComInterfaceTest, APeerThatGoesAwayMidRunLeavesTheComponentsRunning)
{
    // A sender, a receiver and a request on one line.
    TBTHardware* sender = Place("TComByteSenden", PtyCom, {8});
    TBTHardware* request = Place("TComRequestResponse", PtyCom, {0});
    TBTHardware* receiver = Place("TComStringEmpfangen", PtyCom, {0});
    Device(request).FrameSuffix = "13";
    TModalHook hook({TModalAnswer::Button(IDOK)});
    Start();
    Fall(0);   // the receiver waits
    Set(sender, 8, 5);
    t.Board().Step();
    Set(sender, 8, 0);
    t.Board().Step();
    // The unwired bit inputs read high.
    EXPECT_EQ(pty_.Device.Read(1, 5000), "\xFF");
    // The device end goes away: its descriptor now names /dev/null.
    const int null = open("/dev/null", O_RDWR);
    ASSERT_GE(null, 0);
    ASSERT_GE(dup2(null, pty_.Device.Fd()), 0);
    close(null);
    for (int i = 0; i < 20; ++i) {
        Set(sender, 8, i % 2 ? 0 : 5);
        Set(request, 0, i % 2 ? 0 : 5);
        t.Board().Step();
        ProcessMessages();
    }
    EXPECT_EQ(hook.Requests().size(), 1u) << "one notice per run";
    EXPECT_EQ(request->Outputs[1].Value, 5.0L) << "the request's own write error";
    EXPECT_EQ(receiver->Outputs[0].Value, 5.0L) << "the receiver still waits";
}

// ---- Records

TEST_F(ComInterfaceTest, EveryKindReadsBackThroughTheBoardAsItWasWritten)
{
    for (const TDeviceRow& row : ComRows) {
        SCOPED_TRACE(row.Class.Name);
        TTestBoard board;
        auto* device = static_cast<TComInterface*>(CreateObjectByName(row.Class.Name));
        device->SetComPort(PtyCom);
        device->FramePrefix = "\"<\"";
        device->FrameSuffix = "$3E 13";
        device->GetComm().SetBaudRate(12);
        device->GetComm().SetParity(TParity::Even);
        if (auto* sequences = dynamic_cast<TComBytefolgeOutPort*>(&device->Port()))
            sequences->Sequences[256] = "\"last\"";
        if (auto* value = dynamic_cast<TComZahlOutPort*>(&device->Port())) {
            value->Format.Digits = 7;
            value->Format.Suffix = " V";
        }
        if (auto* delimited = dynamic_cast<TComDelimitedInPort*>(&device->Port()))
            delimited->SetSyncString("\"END\"");
        TBTHardware* hardware = TBTHardware::CreateHolding(device);
        board.Board().InsertObject(hardware);
        TMemoryStream written;
        {
            TWriter writer(written);
            device->writeToStream(written, writer);
            writer.FlushBuffer();
        }
        std::vector<AnsiString> inputs, outputs;
        for (const auto& pin : hardware->Inputs)
            inputs.push_back(pin.Name);
        for (const auto& pin : hardware->Outputs)
            outputs.push_back(pin.Name);

        TTestBoard copy;
        copy.ReadFromMemory(board.WriteToMemory());
        auto* read = static_cast<TBTHardware*>(FindComponent(copy.Board(), "TBTHardware"));
        ASSERT_NE(read, nullptr);
        TComInterface& again = Device(read);
        EXPECT_STREQ(again.ClassName(), row.Class.Name);
        EXPECT_EQ(again.Kind, device->Kind);
        EXPECT_EQ(again.ComNumber, PtyCom);
        EXPECT_EQ(again.PrefixCount, 1);
        EXPECT_EQ(again.SuffixCount, 2);
        EXPECT_EQ(again.GetComm().BaudRate(), 12);
        EXPECT_EQ(again.GetComm().Parity(), TParity::Even);
        EXPECT_EQ(read->Designator, row.Praefix);
        std::vector<AnsiString> readInputs, readOutputs;
        for (const auto& pin : read->Inputs)
            readInputs.push_back(pin.Name);
        for (const auto& pin : read->Outputs)
            readOutputs.push_back(pin.Name);
        EXPECT_EQ(readInputs, inputs);
        EXPECT_EQ(readOutputs, outputs);
        TMemoryStream rewritten;
        {
            TWriter writer(rewritten);
            again.writeToStream(rewritten, writer);
            writer.FlushBuffer();
        }
        EXPECT_EQ(rewritten.Bytes(), written.Bytes());
        if (auto* delimited = dynamic_cast<TComDelimitedInPort*>(&again.Port())) {
            EXPECT_EQ(delimited->DelimiterCount, 3);
        }
    }
}

TEST_F(ComInterfaceTest, AnOlderValueSenderRecordBuildsTheFormatFromItsLegacyValues)
{
    const struct {
        Byte Flags;
        Integer Digits;
    } cases[] = {
        {1u << static_cast<int>(TFormatOption::Float), 6},   // floating point: digits A
        {1u << static_cast<int>(TFormatOption::Fixed), 9},   // otherwise digits B
    };
    for (const auto& c : cases) {
        TComInterface writerDevice(ComRows[TComInterface::SendValue]);
        TMemoryStream stream;
        {
            TWriter w(stream);
            w.WriteInteger(TComInterface::SendValue);
            writerDevice.WritePortRecord(w);
            writerDevice.Port().WritePortRecord(w);
            w.WriteInteger(0);
            w.Write(&c.Flags, 1);
            w.WriteInteger(6);
            w.WriteInteger(9);
            w.WriteInteger(3);   // no marker: the decimals
            w.WriteInteger(0);
            for (int i = 0; i < 4; ++i)
                w.WriteInteger(0);
            w.WriteString("");
            w.WriteString("13 10");
            w.FlushBuffer();
        }
        stream.SetPosition(0);
        TComInterface device(ComRows[TComInterface::SendValue]);
        TReader r(stream);
        device.readFromStream(stream, r);
        const TFormat& format = static_cast<TComZahlOutPort&>(device.Port()).Format;
        EXPECT_EQ(format.Options.ToByte(), c.Flags);
        EXPECT_EQ(format.Digits, c.Digits);
        EXPECT_EQ(format.Decimals, 3);
        EXPECT_EQ(stream.Position(), stream.Size());
    }
}

TEST_F(ComInterfaceTest, AKindOutsideTheFamilyIsAReadError)
{
    TMemoryStream stream;
    {
        TWriter w(stream);
        w.WriteInteger(9);
        w.FlushBuffer();
    }
    stream.SetPosition(0);
    TComInterface device(ComRows[0]);
    TReader r(stream);
    EXPECT_THROW(device.readFromStream(stream, r), EReadError);
    EXPECT_EQ(device.Kind, TComInterface::SendByte);
}

// ---- Settings

TEST_F(ComInterfaceTest, SettingsRowsFollowTheKind)
{
    const std::vector<AnsiString> line = {"Parameter", "Baud", "Data", "Parity", "Stop"};
    const auto with = [&line](std::vector<AnsiString> rest) {
        std::vector<AnsiString> rows = line;
        rows.insert(rows.end(), rest.begin(), rest.end());
        return rows;
    };
    const std::vector<AnsiString> expected[TComInterface::KindCount] = {
        with({"Optionen", "Rahmen"}),
        with({"Optionen", "Abfolgen", "Rahmen"}),
        with({"Optionen", "Format", "Rahmen"}),
        with({"Optionen"}),
        with({"Optionen", "Trennzeichen"}),
        {},
        with({"Optionen", "Rahmen"}),
        with({"Optionen", "Trennzeichen"}),
        with({"Request", "Rahmen", "Response", "Trennzeichen", "Optionen"}),
    };
    for (Byte kind = 0; kind < TComInterface::KindCount; ++kind) {
        SCOPED_TRACE(ComRows[kind].Class.Name);
        std::unique_ptr<TBTHardware> hardware(Holding(ComRows[kind].Class.Name));
        std::vector<AnsiString> captions;
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            bool afterCom = false;
            for (const auto& row : dlg.Props->Rows) {
                if (afterCom && row->Caption != "Zur Laufzeit einstellbar")
                    captions.push_back(row->Caption);
                afterCom = afterCom || row->Caption == "COM";
            }
            QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
        }});
        hardware->EditProperties();
        EXPECT_EQ(captions, expected[kind]);
    }
}

TEST_F(ComInterfaceTest, TheSequencesTakeTheGridUnlessItsDialogWasCancelled)
{
    for (const Integer dialogResult : {mrOk, mrCancel}) {
        std::unique_ptr<TBTHardware> hardware(Holding("TComBytefolgeSenden"));
        TComInterface& device = Device(hardware.get());
        auto& sequences = static_cast<TComBytefolgeOutPort&>(device.Port()).Sequences;
        sequences[6] = "\"old\"";
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            // The grid shows the sequences under their heading; what the byte dialog would leave.
            EXPECT_EQ(Byte_Dlg().Grid->horizontalHeaderItem(1)->text(), " Definition");
            EXPECT_EQ(Byte_Dlg().Grid->CellText(5), "\"old\"");
            Byte_Dlg().Grid->SetCellText(5, "\"new\"");
            device.SequenceDialogResult = dialogResult;
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        }});
        EXPECT_EQ(hardware->EditProperties(), mrOk);
        EXPECT_EQ(sequences[6], dialogResult == mrOk ? "\"new\"" : "\"old\"");
    }
}

} // namespace
