// The Modbus list device against a libmodbus server on 127.0.0.1: channels
// from the sequence, a run in sequence order on one worker at a time, write
// texts, AutoWrite, errors that do not stop a run, the empty sequence, a stop
// or a free while a worker waits (its result reaches nothing), the record
// with the channel values it carries, and units on one line: each result
// from its own unit, and a slow unit's late reply never shown for a later
// request.
#include "hardware/links/IO_ModbusList.h"

#include "ModbusPeer.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "fakes/ComPortFolder.h"
#include "fakes/PtyPair.h"
#include "fakes/PtyStallProbe.h"
#include "hardware/links/ModbusFrame.h"
#include "platform/Stream.h"
#include "support/DeviceRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

bool Eventually(const std::function<bool()>& condition, const std::function<void()>& step)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        step();
        if (condition())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

class ModbusListTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ResetGlobals();
        LanguageIndex = 0;
    }
    TModbusRequest& Add(TModbusList& device, const char* name, Byte function, Integer address)
    {
        device.Sequence.push_back(std::make_unique<TModbusRequest>());
        TModbusRequest& request = *device.Sequence.back();
        request.Name = name;
        request.FunctionIndex = function;
        request.RegisterAddress = address;
        request.ResponseTimeout = 500;
        request.Connection->Port = peer_.Port();
        return request;
    }
    static Extended Control(TModbusList& device, Integer i) { return device.ControlPort().Pins[std::size_t(i)]->Value; }
    // A falling clock, then steps until the run is over.
    static bool Run(TModbusList& device)
    {
        TPin& clock = *device.ControlPort().Pins[TMB_ControlPort::CLK];
        clock.SetValue(5.0L);
        device.MachEsJetzt();
        clock.SetValue(0.0L);
        device.MachEsJetzt();
        return Eventually([&] { return Control(device, TMB_ControlPort::BSY) == 0.0L; }, [&] { device.MachEsJetzt(); });
    }


    // A read of a register, a write of two and a read of a coil, against a
    // server holding 12 in the register and the coil set.
    void ThreeRequests(TModbusList& device)
    {
        peer_.WithMemory([](modbus_mapping_t& m) {
            m.tab_registers[0] = 12;
            m.tab_bits[4] = 1;
        });
        Add(device, "Temperature", 2, 1);
        Add(device, "Setpoint", 5, 11);
        Add(device, "Alarm", 0, 5);
        device.RebuildPorts();
    }

    TModbusPeer peer_;
};

TEST_F(ModbusListTest, ASequenceRunsInOrderWithItsChannels)
{
    TModbusList device;
    ThreeRequests(device);
    EXPECT_EQ(device.getOutputShortName(3), "$R1");
    EXPECT_EQ(device.getOutputShortName(4), "$R2");
    EXPECT_EQ(device.getInputShortName(1), "$W1");
    EXPECT_EQ(device.Sequence[1]->ChannelId, "$W1");
    device.SimStart();
    EXPECT_EQ(device.getStringInput(3), "Temperature");
    device.WritePort().Pins[0]->Text = "$2A";
    ASSERT_TRUE(Run(device));
    EXPECT_EQ(peer_.Functions(), (std::vector<int>{3, 6, 1}));
    EXPECT_EQ(device.ReadPort().Pins[0]->Text, "12");
    EXPECT_EQ(device.ReadPort().Pins[0]->Value, 12.0L);
    EXPECT_EQ(device.ReadPort().Pins[1]->Value, 1.0L);
    EXPECT_EQ(Control(device, TMB_ControlPort::ERR), 0.0L);
    EXPECT_EQ(device.ControlPort().Pins[TMB_ControlPort::ERRTEXT]->Text, "OK");
    peer_.WithMemory([](modbus_mapping_t& m) { EXPECT_EQ(m.tab_registers[10], 42); });
    device.SimStop();
}

TEST_F(ModbusListTest, AutoWriteRunsOnAChangedTextOnly)
{
    TModbusList device;
    Add(device, "Out", 5, 1);
    device.AutoWrite = true;
    device.RebuildPorts();
    device.SimStart();
    TPin& text = *device.WritePort().Pins[0];
    text.Text = "7";
    device.MachEsJetzt();
    EXPECT_EQ(Control(device, TMB_ControlPort::BSY), 5.0L);
    ASSERT_TRUE(Eventually([&] { return Control(device, TMB_ControlPort::BSY) == 0.0L; }, [&] { device.MachEsJetzt(); }));
    peer_.WithMemory([](modbus_mapping_t& m) { EXPECT_EQ(m.tab_registers[0], 7); });
    for (int i = 0; i < 20; ++i)
        device.MachEsJetzt();
    EXPECT_EQ(peer_.Functions().size(), 1u);
    device.SimStop();
}

TEST_F(ModbusListTest, AFailedRequestRaisesErrAndTheRunGoesOn)
{
    LanguageIndex = 1;
    TModbusList device;
    Add(device, "Bad", 2, 1);
    Add(device, "Good", 0, 1);
    device.RebuildPorts();
    device.SimStart();
    peer_.SetMode(TModbusPeer::TMode::Exception);
    ASSERT_TRUE(Run(device));
    EXPECT_EQ(Control(device, TMB_ControlPort::ERR), 5.0L);
    EXPECT_EQ(device.ControlPort().Pins[TMB_ControlPort::ERRTEXT]->Text, "Good: Modbus Error: Illegal Data Address");
    EXPECT_EQ(peer_.Functions().size(), 2u);
    // An empty sequence: BSY rises and falls again.
    device.SimStop();
    device.Sequence.clear();
    device.RebuildPorts();
    device.SimStart();
    ASSERT_TRUE(Run(device));
}

TEST_F(ModbusListTest, AResultAfterStopOrFreeReachesNothing)
{
    peer_.SetMode(TModbusPeer::TMode::Silent);
    auto device = std::make_unique<TModbusList>();
    Add(*device, "Slow", 2, 1).ResponseTimeout = 60000;
    device->RebuildPorts();
    device->SimStart();
    device->ControlPort().Pins[TMB_ControlPort::CLK]->SetValue(5.0L);
    device->MachEsJetzt();
    device->ControlPort().Pins[TMB_ControlPort::CLK]->SetValue(0.0L);
    device->MachEsJetzt();
    device->MachEsJetzt();
    ASSERT_TRUE(device->WorkerRunning());
    while (peer_.Functions().empty())
        std::this_thread::sleep_for(1ms);
    device->SimStop();
    EXPECT_FALSE(device->WorkerRunning());
    EXPECT_EQ(device->ReadPort().Pins[0]->Text, "Slow");
    device->SimStart();
    device->ControlPort().Pins[TMB_ControlPort::CLK]->SetValue(5.0L);
    device->MachEsJetzt();
    device->ControlPort().Pins[TMB_ControlPort::CLK]->SetValue(0.0L);
    device->MachEsJetzt();
    device->MachEsJetzt();
    ASSERT_TRUE(device->WorkerRunning());
    device.reset();
}

TEST_F(ModbusListTest, TheRecordReadsBack)
{
    TModbusList device;
    Add(device, "A", 2, 1);
    Add(device, "B", 7, 1);
    device.Devices.push_back(std::make_unique<TModbusConnectData>());
    device.Devices[0]->Name = "PLC";
    device.AutoWrite = true;
    device.RebuildPorts();
    TModbusList copy;
    ReadDeviceRecord(copy, DeviceRecord(device));
    EXPECT_TRUE(copy.AutoWrite);
    ASSERT_EQ(copy.Sequence.size(), 2u);
    EXPECT_EQ(copy.PortName, "PLC");
    EXPECT_EQ(copy.Beschriftung(), "PLC");
    EXPECT_EQ(copy.getInputShortName(1), "$W1");
    EXPECT_EQ(copy.getOutputShortName(3), "$R1");
}

// The channels are built anew from the read sequence; the values their
// records carry (a run's results, the clock level the board left) come back
// with them, so a reopened project saves the bytes it was read from.
TEST_F(ModbusListTest, TheChannelValuesOfTheRecordReadBack)
{
    TModbusList device;
    ThreeRequests(device);
    device.SimStart();
    ASSERT_TRUE(Run(device));
    device.SimStop();
    device.ControlPort().Pins[TMB_ControlPort::CLK]->SetValue(5.0L);
    device.PortName = device.BiboName();   // as every read names it
    const std::vector<Byte> saved = DeviceRecord(device);

    TModbusList copy;
    ReadDeviceRecord(copy, saved);
    EXPECT_EQ(copy.ReadPort().Pins[0]->Value, 12.0L);
    EXPECT_EQ(copy.ReadPort().Pins[1]->Value, 1.0L);
    EXPECT_EQ(Control(copy, TMB_ControlPort::CLK), 5.0L);
    EXPECT_EQ(DeviceRecord(copy), saved);
}

// A channel the user renamed keeps its name through a read, which builds
// the channels anew from the sequence.
TEST_F(ModbusListTest, RenamedChannelsReadBack)
{
    TModbusList device;
    ThreeRequests(device);
    device.ReadPort().Pins[0]->Description = "Temperatur";
    device.ControlPort().Pins[TMB_ControlPort::CLK]->Description = "Start";
    device.PortName = device.BiboName();   // as every read names it
    const std::vector<Byte> saved = DeviceRecord(device);

    TModbusList copy;
    ReadDeviceRecord(copy, saved);
    EXPECT_EQ(copy.ReadPort().Pins[0]->Description, "Temperatur");
    EXPECT_EQ(copy.ControlPort().Pins[TMB_ControlPort::CLK]->Description, "Start");
    EXPECT_EQ(DeviceRecord(copy), saved);
}

// A slow unit on a line (RTU or ASCII; libmodbus answers): it takes its
// registers when a request comes and answers late, one request after the
// other, or each on a timer of its own while it reads the next (a line that
// delays every frame), while the list gives up after 300 ms: late by every
// 100 ms from the time-out to 3 s (ten rounds), its first reply alone or
// every reply of the first four rounds. Each round reads two registers and
// writes the round's number into a third; the unit holds other registers in
// every round. After every step the result shows what it showed before the
// round or this round's registers; a round that ends without them raised
// ERR. Once the unit answers at once again and its late answers came, its
// own registers show in every round; no write reached it twice, and the
// last one reached it.
struct TLateRow {
    Byte Kind;
    int LateMs;
    int SlowRounds;     // the rounds whose requests the unit answers late
    bool Overlapping;   // each late answer on its own timer
};

std::vector<TLateRow> LateRows()
{
    std::vector<TLateRow> rows;
    for (const Byte kind : {TModbusConnectData::Rtu, TModbusConnectData::Ascii})
        for (int lateMs = 300; lateMs <= 3000; lateMs += 100)
            for (const int slowRounds : {1, 4})
                for (const bool overlapping : {false, true})
                    if (overlapping || InTurnLateness(lateMs))
                        rows.push_back({kind, lateMs, slowRounds, overlapping});
    return rows;
}

std::string LateRowName(const ::testing::TestParamInfo<TLateRow>& info)
{
    return std::string(info.param.Kind == TModbusConnectData::Rtu ? "Rtu" : "Ascii") + "Late" +
           std::to_string(info.param.LateMs) + "ms" + (info.param.SlowRounds == 1 ? "Once" : "FourRounds") +
           (info.param.Overlapping ? "Overlapping" : "InTurn");
}

class ModbusListLate : public ModbusListTest, public ::testing::WithParamInterface<TLateRow> {};

TEST_P(ModbusListLate, AReplyIsShownOnlyForTheRequestItAnswers)
{
    const TLateRow& row = GetParam();
    constexpr Integer Com = 6;
    TComPortFolder folder;
    TPtyPair line;
    TPtyStallProbe probe;
    folder.Map({{Com, line.PortName()}});
    TModbusPeer unit(line.Device.Fd(), 1,
                     row.Kind == TModbusConnectData::Rtu ? TModbusPeer::TLine::Rtu : TModbusPeer::TLine::Ascii);
    unit.LateMs = row.LateMs;
    unit.Overlapping = row.Overlapping;
    unit.SetMode(TModbusPeer::TMode::Late);
    TModbusList device;
    TModbusRequest& request = Add(device, "Slow", 2, 1);
    request.VarCount = 2;
    TModbusRequest& write = Add(device, "Round", 5, 11);
    for (TModbusRequest* r : {&request, &write}) {
        r->ResponseTimeout = 300;
        r->Connection->Kind = row.Kind;
        r->Connection->ComNumber = Com;
    }
    device.RebuildPorts();
    device.SimStart();
    const TPin& result = *device.ReadPort().Pins[0];
    // The unit's late answers all came this long after it answers at once
    // again; three rounds then show its own registers.
    const auto settled = std::chrono::milliseconds(row.LateMs + 1000);
    std::chrono::steady_clock::time_point prompt{};
    const auto deadline = std::chrono::steady_clock::now() + settled * 4 + 20s;
    int ownAfter = 0;
    int asked = 0;   // the rounds whose write went out
    for (int round = 1; ownAfter < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the unit's own registers never came back";
        if (round == row.SlowRounds + 1) {
            unit.SetMode(TModbusPeer::TMode::Normal);
            prompt = std::chrono::steady_clock::now();
        }
        unit.WithMemory([&](modbus_mapping_t& m) {
            m.tab_registers[0] = Word(round);
            m.tab_registers[1] = Word(100 + round);
        });
        device.WritePort().Pins[0]->Text = std::to_string(round);
        const AnsiString before = result.Text;
        const AnsiString own = std::to_string(round) + ";" + std::to_string(100 + round);
        const auto begun = std::chrono::steady_clock::now();
        const bool judged = round > row.SlowRounds && begun - prompt > settled;
        TPin& clock = *device.ControlPort().Pins[TMB_ControlPort::CLK];
        clock.SetValue(5.0L);
        device.MachEsJetzt();
        clock.SetValue(0.0L);
        device.MachEsJetzt();
        ASSERT_TRUE(Eventually([&] { return Control(device, TMB_ControlPort::BSY) == 0.0L; },
                               [&] {
                                   device.MachEsJetzt();
                                   EXPECT_TRUE(result.Text == before || result.Text == own) << "shows " << result.Text;
                               }));
        asked = round;
        // A round the machine's pseudo-terminals stalled in may end without
        // the registers, told; it is not judged.
        const bool stalled = probe.StalledBetween(begun, std::chrono::steady_clock::now());
        if (result.Text != own) {
            EXPECT_EQ(Control(device, TMB_ControlPort::ERR), 5.0L) << "shows " << result.Text << " untold";
            EXPECT_FALSE(judged && !stalled) << "a round after the late answers came went without the unit's registers";
        }
        if (judged && (result.Text == own || !stalled))
            ++ownAfter;
        if (HasFailure())
            break;
    }
    device.SimStop();
    // The last round's write reached the unit, and none went out twice.
    const auto written = [&] {
        Word last = 0;
        unit.WithMemory([&](modbus_mapping_t& m) { last = m.tab_registers[10]; });
        return last;
    };
    EXPECT_TRUE(Eventually([&] { return written() == asked; }, [] {}));
    std::this_thread::sleep_for(std::chrono::milliseconds(row.LateMs));
    const std::vector<int> functions = unit.Functions();
    EXPECT_LE(std::count(functions.begin(), functions.end(), 6), asked);
    EXPECT_EQ(written(), asked);
}

INSTANTIATE_TEST_SUITE_P(Sweep, ModbusListLate, ::testing::ValuesIn(LateRows()), LateRowName);

// A unit on a line (RTU, then ASCII) that let one request go unanswered,
// then answers as ever: the next request to it, a write of each function
// right after, a write 500 ms or 3 s later, from the same list or from
// another on the line, reaches the unit once and is written; a read 3 s
// later goes out once too (the unanswered one's answer had its time), and so
// does a read right after, once the unanswered one's answer can no longer
// come, and shows the unit's registers. The list gives up after 2 s: what is
// tested is a request the unit let go, and this machine's pseudo-terminals
// stall up to about 0.7 s under load, which would lose a request of a
// shorter time-out on the way (the list purges its port when it closes it).
constexpr Integer AfterLossTimeOutMs = 2000;
struct TAfterLossRow {
    const char* Name;
    Byte Lost;          // the function index of the unanswered request
    Byte Next;          // and of the next one
    Integer AfterMs;    // between the two
    bool OtherList;     // the next one from another list on the line
};

void PrintTo(const TAfterLossRow& row, std::ostream* out)
{
    *out << row.Name;
}

const TAfterLossRow AfterLossRows[] = {
    {"ReadThenWriteSingleCoil", 2, 4, 0, false},
    {"ReadThenWriteSingleRegister", 2, 5, 0, false},
    {"ReadThenWriteCoils", 2, 6, 0, false},
    {"ReadThenWriteRegisters", 2, 7, 0, false},
    {"WriteRegisterThenItAgain", 5, 5, 0, false},
    {"WriteCoilsThenThemAgain", 6, 6, 0, false},
    {"WriteRegistersThenThemAgain", 7, 7, 0, false},
    {"WriteRegisterThenItAgainHalfASecondLater", 5, 5, 500, false},
    {"WriteRegisterThenItAgainThreeSecondsLater", 5, 5, 3000, false},
    {"WriteRegisterThenItAgainFromAnotherList", 5, 5, 0, true},
    {"ReadThenWriteRegisterFromAnotherListHalfASecondLater", 2, 5, 500, true},
    {"ReadThenReadAtOnce", 2, 2, 0, false},
    {"ReadThenReadAtOnceFromAnotherList", 2, 2, 0, true},
    {"ReadThenReadThreeSecondsLater", 2, 2, 3000, false},
    {"ReadThenReadThreeSecondsLaterFromAnotherList", 2, 2, 3000, true},
};

class ModbusListAfterALoss : public ModbusListTest, public ::testing::WithParamInterface<TAfterLossRow> {};

TEST_P(ModbusListAfterALoss, TheNextRequestReachesTheUnitOnce)
{
    const TAfterLossRow& row = GetParam();
    constexpr Integer Com = 7;
    constexpr Byte Codes[8] = {1, 2, 3, 4, 5, 6, 15, 16};
    for (const Byte kind : {TModbusConnectData::Rtu, TModbusConnectData::Ascii}) {
        SCOPED_TRACE(kind == TModbusConnectData::Rtu ? "RTU" : "ASCII");
        ResetGlobals();
        TComPortFolder folder;
        TPtyPair line;
        folder.Map({{Com, line.PortName()}});
        TModbusPeer unit(line.Device.Fd(), 1,
                         kind == TModbusConnectData::Rtu ? TModbusPeer::TLine::Rtu : TModbusPeer::TLine::Ascii);
        unit.WithMemory([](modbus_mapping_t& m) { m.tab_registers[20] = 77; });
        const auto request = [&](TModbusList& list, const char* name, Byte function) -> TModbusRequest& {
            TModbusRequest& added = Add(list, name, function, 21);
            added.VarCount = 2;
            added.ResponseTimeout = AfterLossTimeOutMs;
            added.Connection->Kind = kind;
            added.Connection->ComNumber = Com;
            return added;
        };
        TModbusList first;
        TModbusList other;
        request(first, "Lost", row.Lost).PauseAfter = row.OtherList ? 0 : row.AfterMs;
        TModbusList& next = row.OtherList ? other : first;
        // A coil on, or 1234 in each register.
        request(next, "Next", row.Next).DefaultWriteValue = row.Next == 4 || row.Next == 6 ? "1" : "1234";
        first.RebuildPorts();
        other.RebuildPorts();
        first.SimStart();
        other.SimStart();
        // Silent for the first request alone.
        unit.SetMode(TModbusPeer::TMode::Silent);
        const auto answerAgain = [&] {
            if (!unit.Functions().empty())
                unit.SetMode(TModbusPeer::TMode::Normal);
        };
        TPin& clock = *first.ControlPort().Pins[TMB_ControlPort::CLK];
        clock.SetValue(5.0L);
        first.MachEsJetzt();
        clock.SetValue(0.0L);
        first.MachEsJetzt();
        ASSERT_TRUE(Eventually([&] { return Control(first, TMB_ControlPort::BSY) == 0.0L; }, [&] {
            answerAgain();
            first.MachEsJetzt();
        }));
        if (row.OtherList) {
            std::this_thread::sleep_for(std::chrono::milliseconds(row.AfterMs));
            ASSERT_TRUE(Run(other));
        }
        EXPECT_EQ(unit.Functions(), (std::vector<int>{Codes[row.Lost], Codes[row.Next]}))
            << "the list told: " << first.ControlPort().Pins[TMB_ControlPort::ERRTEXT]->Text << " / "
            << other.ControlPort().Pins[TMB_ControlPort::ERRTEXT]->Text;
        if (row.Next >= 4) {
            unit.WithMemory([&](modbus_mapping_t& m) {
                EXPECT_EQ(row.Next == 4 || row.Next == 6 ? int(m.tab_bits[20]) : int(m.tab_registers[20]),
                          row.Next == 4 || row.Next == 6 ? 1 : 1234);
            });
        } else {
            EXPECT_EQ(next.ReadPort().Pins[row.OtherList ? 0 : 1]->Text, "77;0");
        }
        first.SimStop();
        other.SimStop();
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, ModbusListAfterALoss, ::testing::ValuesIn(AfterLossRows),
                         [](const auto& info) { return std::string(info.param.Name); });

// A unit that never answers, asked by a list again and again on its line:
// each request costs about its time-out (3 s), not a time-out for the
// request and more for quiet waits around it.
TEST_F(ModbusListTest, AnUnansweredUnitCostsItsTimeOutPerRequest)
{
    constexpr Integer Com = 6;
    TComPortFolder folder;
    TPtyPair line;
    folder.Map({{Com, line.PortName()}});
    TModbusList device;
    TModbusRequest& request = Add(device, "Silent", 2, 1);
    request.Connection->Kind = TModbusConnectData::Rtu;
    request.Connection->ComNumber = Com;
    request.ResponseTimeout = 3000;
    device.RebuildPorts();
    device.SimStart();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const auto start = std::chrono::steady_clock::now();
        TPin& clock = *device.ControlPort().Pins[TMB_ControlPort::CLK];
        clock.SetValue(5.0L);
        device.MachEsJetzt();
        clock.SetValue(0.0L);
        device.MachEsJetzt();
        ASSERT_TRUE(Eventually([&] { return Control(device, TMB_ControlPort::BSY) == 0.0L; },
                               [&] { device.MachEsJetzt(); }));
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_EQ(Control(device, TMB_ControlPort::ERR), 5.0L);
        EXPECT_LT(took.count(), 4500) << "a request to a silent unit took " << took.count() << " ms";
    }
    device.SimStop();
}

// Two units on one line (RTU, then ASCII), asked in turn by one list: unit 1 holds the
// registers 4352 and 4608, unit 2 holds 2989 and 2989. The line's units
// misbehave once, in the first run, as the row says; every run after it is
// answered at once. After every step each result channel shows its start
// text or its own unit's values, never the other unit's, and once the units
// answer in time both show their own.
struct TTwoUnitsRow {
    const char* Name;
    enum TEvent { OtherUnitOnly, OtherUnitThenOwn, LateAfterTimeOut, Duplicate } Event;
};

void PrintTo(const TTwoUnitsRow& row, std::ostream* out)
{
    *out << row.Name;
}

const TTwoUnitsRow TwoUnitsRows[] = {
    {"OtherUnitsWholeFrameOnly", TTwoUnitsRow::OtherUnitOnly},
    {"OtherUnitsWholeFrameThenItsOwn", TTwoUnitsRow::OtherUnitThenOwn},
    {"LateAfterItsTimeOut", TTwoUnitsRow::LateAfterTimeOut},
    {"Duplicate", TTwoUnitsRow::Duplicate},
};


class ModbusListTwoUnits : public ModbusListTest, public ::testing::WithParamInterface<TTwoUnitsRow> {
protected:
    void TwoUnitsOnOneLine(const TTwoUnitsRow& row, Byte kind);
};

// Two holding registers of a unit, as the unit answers them in the framing.
std::string RegistersReply(Byte kind, Byte unit, Word first, Word second)
{
    const std::string pdu{'\x03', '\x04', char(first >> 8), char(first & 0xFF), char(second >> 8), char(second & 0xFF)};
    return kind == TModbusConnectData::Rtu ? Modbus::RtuFrame(unit, pdu) : Modbus::AsciiFrame(unit, pdu);
}

TEST_P(ModbusListTwoUnits, EachResultShowsItsOwnUnitsRegisters)
{
    for (const Byte kind : {TModbusConnectData::Rtu, TModbusConnectData::Ascii})
        TwoUnitsOnOneLine(GetParam(), kind);
}

void ModbusListTwoUnits::TwoUnitsOnOneLine(const TTwoUnitsRow& row, Byte kind)
{
    SCOPED_TRACE(kind == TModbusConnectData::Rtu ? "RTU" : "ASCII");
    constexpr Integer Com = 5;
    constexpr Integer TimeOutMs = 200;
    TComPortFolder folder;
    TPtyPair line;
    TPtyStallProbe probe;
    folder.Map({{Com, line.PortName()}});
    const std::string own[3] = {{}, RegistersReply(kind, 1, 4352, 4608), RegistersReply(kind, 2, 2989, 2989)};
    // The units' side of the line: each request is answered by the unit it
    // names, the first one of the first run as the row says.
    std::atomic<bool> stop{false};
    std::atomic<int> requests{0};
    std::thread units([&] {
        std::string request;
        while (!stop) {
            request += line.Device.Read(1, 50);
            const bool whole = kind == TModbusConnectData::Rtu ? request.size() == 8 : request.ends_with("\r\n");
            if (!whole)
                continue;
            const Byte unit = kind == TModbusConnectData::Rtu ? Byte(request[0]) : Byte(std::stoi(request.substr(1, 2), nullptr, 16));
            request.clear();
            const std::string& reply = own[unit == 2 ? 2 : 1];
            if (requests++ != 0) {
                line.Device.Write(reply);
                continue;
            }
            switch (row.Event) {
            case TTwoUnitsRow::OtherUnitOnly:
                line.Device.Write(own[2]);
                break;
            case TTwoUnitsRow::OtherUnitThenOwn:
                line.Device.Write(own[2] + reply);
                break;
            case TTwoUnitsRow::LateAfterTimeOut:
                // After the request's time-out, while the list goes on.
                std::this_thread::sleep_for(std::chrono::milliseconds(TimeOutMs * 3 / 2));
                line.Device.Write(reply);
                break;
            case TTwoUnitsRow::Duplicate:
                line.Device.Write(reply + reply);
                break;
            }
        }
    });
    TModbusList device;
    for (const Byte unit : {1, 2}) {
        TModbusRequest& request = Add(device, unit == 1 ? "R1" : "R2", 2, 1);
        request.VarCount = 2;
        request.UnitId = unit;
        request.ResponseTimeout = TimeOutMs;
        request.Connection->Kind = kind;
        request.Connection->ComNumber = Com;
    }
    device.RebuildPorts();
    device.SimStart();
    const auto& results = device.ReadPort().Pins;
    const AnsiString right[2] = {"4352;4608", "2989;2989"};
    const auto check = [&] {
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_TRUE(results[i]->Text == right[i] || results[i]->Text == (i == 0 ? "R1" : "R2"))
                << "R" << i + 1 << " shows " << results[i]->Text;
    };
    // Runs after the first until one that the machine's pseudo-terminals
    // did not stall in.
    for (int run = 0, judged = 0; !judged; ++run) {
        SCOPED_TRACE(run);
        if (run == 8) {
            ADD_FAILURE() << "every run met a stalled line";
            break;
        }
        const auto begun = std::chrono::steady_clock::now();
        TPin& clock = *device.ControlPort().Pins[TMB_ControlPort::CLK];
        clock.SetValue(5.0L);
        device.MachEsJetzt();
        clock.SetValue(0.0L);
        device.MachEsJetzt();
        EXPECT_TRUE(Eventually(
            [&] { return Control(device, TMB_ControlPort::BSY) == 0.0L; },
            [&] {
                device.MachEsJetzt();
                check();
            }));
        judged = run > 0 && !probe.StalledBetween(begun, std::chrono::steady_clock::now());
    }
    EXPECT_EQ(results[0]->Text, right[0]);
    EXPECT_EQ(results[1]->Text, right[1]);
    EXPECT_EQ(Control(device, TMB_ControlPort::ERR), 0.0L);
    EXPECT_EQ(device.ControlPort().Pins[TMB_ControlPort::ERRTEXT]->Text, "OK");
    device.SimStop();
    stop = true;
    units.join();
}

INSTANTIATE_TEST_SUITE_P(Events, ModbusListTwoUnits, ::testing::ValuesIn(TwoUnitsRows),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
