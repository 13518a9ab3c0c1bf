// The single-request Modbus devices against a libmodbus server: every
// function read and written against the server's memory over TCP on
// 127.0.0.1 and over RTU on a pseudo-terminal, the faults a server can make
// (exception, short reply, wrong function or byte count, late or no reply, a
// server that goes away and comes back), the transport-wide order of
// requests, the names, the settings and the record.
#include "hardware/links/IO_Modbus.h"

#include "ModbusPeer.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "platform/Dialogs.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "fakes/ComPortFolder.h"
#include "fakes/PtyPair.h"
#include "fakes/PtyStallProbe.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/links/LinkPools.h"
#include "platform/Clock.h"
#include "platform/Stream.h"
#include "support/AllocationCount.h"
#include "support/DeviceRecord.h"
#include "ui/controls/UCLSpinEdit.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// How long a device waits for the peer's reply: the peer answers from a thread
// of this process, which a loaded machine may hold for a few hundred ms.
constexpr Integer ReplyTimeoutMs = 1500;

bool Eventually(const std::function<bool()>& condition, const std::function<void()>& step = {})
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (step)
            step();
        if (condition())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

template <class Device>
std::unique_ptr<Device> Make(std::string_view name)
{
    for (const TDeviceRow* row : ModbusDeviceRows())
        if (name == row->Class.Name)
            return std::unique_ptr<Device>(static_cast<Device*>(row->Class.Create(row->Class)));
    return nullptr;
}

Extended Value(const TIOPort& port, Integer i)
{
    return port.Pins[static_cast<std::size_t>(i)]->Value;
}

void Set(TIOPort& port, Integer i, Extended value)
{
    port.Pins[static_cast<std::size_t>(i)]->SetValue(value);
}

// A falling clock, then steps until BSY is low again.
template <class Device>
bool Request(Device& device, TIOPort& control, Integer clock, TIOPort& status, Integer busy)
{
    Set(control, clock, 5.0L);
    device.MachEsJetzt();
    Set(control, clock, 0.0L);
    device.MachEsJetzt();
    device.MachEsJetzt();
    return Eventually([&] { return Value(status, busy) == 0.0L; }, [&] { device.MachEsJetzt(); });
}

class ModbusDeviceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        StopLinkPools();
        ResetGlobals();
        LanguageIndex = 0;
    }

    std::unique_ptr<TModbusTCP> Tcp(std::string_view name, Word port, Integer channels = 1)
    {
        auto device = Make<TModbusTCP>(name);
        device->PortNumber = port;
        device->Function.ChannelCount = channels;
        device->DataPort().BuildChannels(device->Function.FunctionCode, channels);
        device->BuildPinList();
        device->Timeout = ReplyTimeoutMs;
        return device;
    }
    static bool Send(TModbusTCP& device)
    {
        return Request(device, device.TransmitPort(), 0, device.ReceivePort(), TModbusTCP::BSY);
    }
    static Extended Err(TModbusTCP& device) { return Value(device.ReceivePort(), TModbusTCP::ERR); }
};

// ---- Names and channels

TEST_F(ModbusDeviceTest, NamesAndChannelsFollowTheFunction)
{
    auto device = Tcp("TModbus_WriteCoils", 502, 9);
    EXPECT_EQ(device->Beschriftung(), "Write Multiple Coils");
    EXPECT_EQ(device->PortName, "Modbus/TCP-Write Multiple Coils");
    EXPECT_EQ(device->Praefix(), "MBTCP-");
    EXPECT_EQ(device->BiboName(), "Funktion 15\rWrite Multiple Coils");
    LanguageIndex = 1;
    EXPECT_EQ(device->BiboName(), "Function 15\rWrite Multiple Coils");
    // Inputs |CLK, CL1..CL9; outputs ERR, CN, BSY.
    ASSERT_EQ(device->InputCount, 10);
    EXPECT_EQ(device->getInputShortName(0), "|CLK");
    EXPECT_EQ(device->getInputShortName(9), "CL9");
    EXPECT_EQ(device->getOutputShortName(0), "ERR");
    EXPECT_EQ(device->getOutputShortName(2), "BSY");

    auto rtu = Make<TModbusRTU>("TModbusRTU_ReadRegs");
    EXPECT_EQ(rtu->PortName, "Modbus/RTU-Read Holding Registers");
    EXPECT_EQ(rtu->getInputShortName(0), "UID");
    EXPECT_EQ(rtu->getInputShortName(1), "|CLK");
    EXPECT_EQ(rtu->getOutputShortName(3), "REG1");
    EXPECT_EQ(rtu->HelpContext, 36010);
    EXPECT_EQ(Make<TModbusTCP>("TModbusTCP")->Function.FunctionText(), "Unsupported function 0");
}

// ---- TCP against the server

TEST_F(ModbusDeviceTest, EveryFunctionReadsAndWritesTheServersMemory)
{
    TModbusPeer peer;
    peer.WithMemory([](modbus_mapping_t& m) {
        m.tab_bits[10] = m.tab_bits[12] = m.tab_bits[18] = 1;
        m.tab_input_bits[0] = 1;
        m.tab_registers[4] = 0x1234;
        m.tab_registers[5] = 0xFFFF;
        m.tab_input_registers[0] = 7;
    });
    struct TCase {
        const char* Class;
        Integer Start;
        std::vector<Extended> Written;   // the data channels before the request
        std::vector<Extended> Read;      // the data channels after it
    } cases[] = {
        {"TModbus_ReadCoils", 11, {}, {5, 0, 5, 0, 0, 0, 0, 0, 5}},
        {"TModbus_ReadDiscreteInputs", 1, {}, {5, 0}},
        {"TModbus_ReadRegs", 5, {}, {0x1234, 0xFFFF}},
        {"TModbus_ReadInputRegs", 1, {}, {7}},
        {"TModbus_WriteSingleCoil", 100, {5.0L}, {}},
        {"TModbus_WriteSingleReg", 101, {2.5L}, {}},
        {"TModbus_WriteCoils", 121, {5, 0, 0, 0, 0, 0, 0, 0, 5}, {}},
        {"TModbus_WriteRegs", 111, {-3.2L, 70000, 41.5L}, {}},
    };
    for (const TCase& c : cases) {
        const auto count = static_cast<Integer>(std::max(c.Written.size(), c.Read.size()));
        auto device = Tcp(c.Class, peer.Port(), count);
        device->Function.StartAddress = c.Start;
        for (std::size_t i = 0; i < c.Written.size(); ++i)
            Set(device->DataPort(), static_cast<Integer>(i), c.Written[i]);
        device->SimStart();
        ASSERT_TRUE(Send(*device)) << c.Class;
        EXPECT_EQ(Err(*device), 0.0L) << c.Class;
        EXPECT_EQ(Value(device->ReceivePort(), TModbusTCP::CN), 5.0L);
        for (std::size_t i = 0; i < c.Read.size(); ++i)
            EXPECT_EQ(Value(device->DataPort(), static_cast<Integer>(i)), c.Read[i]) << c.Class << " " << i;
        device->SimStop();
        StopLinkPools();
    }
    peer.WithMemory([](modbus_mapping_t& m) {
        EXPECT_EQ(m.tab_bits[99], 1);
        EXPECT_EQ(m.tab_registers[100], 2);   // 2.5 rounds half to even
        EXPECT_EQ(m.tab_bits[120], 1);
        EXPECT_EQ(m.tab_bits[121], 0);
        EXPECT_EQ(m.tab_bits[128], 1);
        EXPECT_EQ(m.tab_registers[110], 0);
        EXPECT_EQ(m.tab_registers[111], 65535);
        EXPECT_EQ(m.tab_registers[112], 42);
    });
}

// Request after request the device keeps what it builds a request in (the
// values, the PDU, the frame) and what it reads a reply into (the bytes, the
// PDU, the values): once the first requests sized them, a running device
// allocates nothing, on any thread (the server's in this process included),
// the writes of many values too.
TEST_F(ModbusDeviceTest, ARunningDeviceAllocatesNothingPerRequest)
{
    TModbusPeer peer;
    struct TCase {
        const char* Class;
        Integer Channels;
    } cases[] = {
        {"TModbus_ReadRegs", 10},      {"TModbus_ReadCoils", 10},       {"TModbus_ReadInputRegs", 64},
        {"TModbus_WriteSingleReg", 1}, {"TModbus_WriteSingleCoil", 1}, {"TModbus_WriteRegs", 10},
        {"TModbus_WriteCoils", 64},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Class);
        auto device = Tcp(c.Class, peer.Port(), c.Channels);
        device->SimStart();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(Send(*device));
        bool answered = true;
        const long allocations = AllocationsOnEveryThreadDuring([&] {
            for (int i = 0; i < 8; ++i)
                answered = Send(*device) && answered;
        });
        EXPECT_TRUE(answered);
        EXPECT_EQ(Err(*device), 0.0L);
        EXPECT_EQ(allocations, 0);
        device->SimStop();
        StopLinkPools();
    }
}

TEST_F(ModbusDeviceTest, AFaultyReplyIsAnErrorAndNeverAValue)
{
    TModbusPeer peer;
    peer.WithMemory([](modbus_mapping_t& m) { m.tab_registers[0] = 99; });
    struct TCase {
        TModbusPeer::TMode Mode;
        Extended Err;
    } cases[] = {
        {TModbusPeer::TMode::Exception, 258},
        {TModbusPeer::TMode::Short, 512},
        {TModbusPeer::TMode::WrongFunction, 512},
        {TModbusPeer::TMode::WrongCount, 512},
        {TModbusPeer::TMode::Silent, 5.0L},
        {TModbusPeer::TMode::Normal, 0},
    };
    auto device = Tcp("TModbus_ReadRegs", peer.Port());
    device->SimStart();
    for (const TCase& c : cases) {
        Set(device->DataPort(), 0, 1234);
        peer.SetMode(c.Mode);
        ASSERT_TRUE(Send(*device));
        EXPECT_EQ(Err(*device), c.Err) << int(c.Mode);
        EXPECT_EQ(Value(device->DataPort(), 0), c.Mode == TModbusPeer::TMode::Normal ? 99 : 1234) << int(c.Mode);
        EXPECT_EQ(PendingModbusTcpDevice(), nullptr);
    }
    // A late reply is abandoned; when it comes, the next request does not take it.
    peer.LateMs = ReplyTimeoutMs + 500;
    peer.SetMode(TModbusPeer::TMode::Late);
    ASSERT_TRUE(Send(*device));
    EXPECT_EQ(Err(*device), 5.0L);
    peer.SetMode(TModbusPeer::TMode::Normal);
    peer.WithMemory([](modbus_mapping_t& m) { m.tab_registers[0] = 100; });
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(Send(*device));
    EXPECT_EQ(Err(*device), 0.0L);
    EXPECT_EQ(Value(device->DataPort(), 0), 100);
    device->SimStop();
}

TEST_F(ModbusDeviceTest, AReplyToAnotherTransactionChangesNothing)
{
    TModbusPeer peer;
    peer.WithMemory([](modbus_mapping_t& m) { m.tab_registers[0] = 99; });
    auto device = Tcp("TModbus_ReadRegs", peer.Port());
    device->Timeout = 5000;
    device->SimStart();
    peer.SetMode(TModbusPeer::TMode::Exception);
    ASSERT_TRUE(Send(*device));
    ASSERT_EQ(Err(*device), 258);
    Set(device->DataPort(), 0, 1234);
    peer.SetMode(TModbusPeer::TMode::OtherTransaction);
    const int replies = peer.Replies;
    Set(device->TransmitPort(), 0, 5.0L);
    device->MachEsJetzt();
    Set(device->TransmitPort(), 0, 0.0L);
    device->MachEsJetzt();
    device->MachEsJetzt();   // sends
    ASSERT_TRUE(Eventually([&] { return peer.Replies > replies; }));
    // The step that finds the other transaction's reply leaves everything.
    device->MachEsJetzt();
    EXPECT_EQ(Err(*device), 258);
    EXPECT_EQ(Value(device->ReceivePort(), TModbusTCP::BSY), 5.0L);
    EXPECT_EQ(Value(device->DataPort(), 0), 1234);
    EXPECT_EQ(PendingModbusTcpDevice(), device.get());
    // A step that finds nothing is one without a reply.
    device->MachEsJetzt();
    EXPECT_EQ(Err(*device), 512);
    device->SimStop();
}

// A raw TCP device on the Modbus server's host and port, waiting for a frame,
// steps between the Modbus request and its reply: it takes none of the
// reply's bytes and the Modbus device gets its value.
TEST_F(ModbusDeviceTest, ARawTcpDeviceOnTheSameServerTakesNoneOfItsReply)
{
    TModbusPeer peer;
    peer.WithMemory([](modbus_mapping_t& m) { m.tab_registers[4] = 0x1234; });
    auto device = Tcp("TModbus_ReadRegs", peer.Port());
    device->Function.StartAddress = 5;
    TPureTCP raw;
    raw.PortNumber = peer.Port();
    raw.FramingMode = TFraming::FixedLength;
    raw.FixedLength = 1;
    raw.SimStart();
    device->SimStart();
    for (const Extended level : {5.0L, 0.0L}) {
        raw.setPinValue(TPureTCPOutPort::REC, level);
        raw.MachEsJetzt();
    }
    ASSERT_EQ(Value(raw.ReceivePort(), TPureTCPInPort::BSY), 5.0L);
    Set(device->TransmitPort(), 0, 5.0L);
    device->MachEsJetzt();
    Set(device->TransmitPort(), 0, 0.0L);
    device->MachEsJetzt();
    device->MachEsJetzt();   // sends
    ASSERT_TRUE(Eventually([&] { return peer.Replies > 0; }));
    raw.MachEsJetzt();
    EXPECT_TRUE(Eventually([&] { return Value(device->ReceivePort(), TModbusTCP::BSY) == 0.0L; },
                           [&] { device->MachEsJetzt(); }));
    EXPECT_EQ(Err(*device), 0.0L);
    EXPECT_EQ(Value(device->DataPort(), 0), 0x1234);
    raw.MachEsJetzt();
    EXPECT_EQ(Value(raw.ReceivePort(), TPureTCPInPort::BSY), 5.0L);
    EXPECT_EQ(raw.getStringInput(TPureTCPInPort::RX), "");
    raw.SimStop();
    device->SimStop();
}

TEST_F(ModbusDeviceTest, TwoDevicesClockedInOneStepSendOneAfterTheOther)
{
    TModbusPeer peer;
    auto coils = Tcp("TModbus_ReadCoils", peer.Port());
    auto registers = Tcp("TModbus_ReadInputRegs", peer.Port());
    coils->SimStart();
    registers->SimStart();
    const auto step = [&] {
        coils->MachEsJetzt();
        registers->MachEsJetzt();
    };
    for (Extended level : {5.0L, 0.0L}) {
        Set(coils->TransmitPort(), 0, level);
        Set(registers->TransmitPort(), 0, level);
        step();
    }
    const Integer before = ModbusTcpTransactionCounter().Current();
    step();
    EXPECT_EQ(PendingModbusTcpDevice(), coils.get());
    EXPECT_EQ(Value(registers->ReceivePort(), TModbusTCP::BSY), 0.0L);
    ASSERT_TRUE(Eventually([&] { return peer.Functions().size() == 2 && !PendingModbusTcpDevice(); }, step));
    EXPECT_EQ(peer.Functions(), (std::vector<int>{1, 4}));
    EXPECT_EQ(ModbusTcpTransactionCounter().Current(), before + 2);
    EXPECT_EQ(Err(*coils), 0.0L);
    EXPECT_EQ(Err(*registers), 0.0L);
    coils->SimStop();
    registers->SimStop();
}

// The record holds the raw device's role; the Modbus device is a client
// whatever it says: it connects at the start, listens on no port, and its
// stop closes its connection.
TEST_F(ModbusDeviceTest, AStoredServerRoleStillStartsAClient)
{
    TModbusPeer peer;
    peer.WithMemory([](modbus_mapping_t& m) { m.tab_registers[0] = 7; });
    auto device = Tcp("TModbus_ReadRegs", peer.Port());
    device->Role = TPureTCP::ServerRole;
    device->SimStart();
    EXPECT_EQ(PureServers().Count(), 0u);
    ASSERT_TRUE(Send(*device));
    EXPECT_EQ(Err(*device), 0.0L);
    EXPECT_EQ(Value(device->DataPort(), 0), 7);
    const std::shared_ptr<TPureClient> client = device->Connection;
    device->SimStop();
    ASSERT_TRUE(client);
    EXPECT_FALSE(client->Client.Connected());
}

TEST_F(ModbusDeviceTest, AKilledServerGivesErrorsAndTheDeviceReconnectsInSecondZeroOrThirty)
{
    auto peer = std::make_unique<TModbusPeer>();
    const Word port = peer->Port();
    auto device = Tcp("TModbus_ReadRegs", port);
    device->SimStart();
    ASSERT_TRUE(Send(*device));
    EXPECT_EQ(Err(*device), 0.0L);
    peer.reset();
    ASSERT_TRUE(Eventually([&] { return Err(*device) == 768; }, [&] { device->MachEsJetzt(); }));
    EXPECT_EQ(Value(device->ReceivePort(), TModbusTCP::CN), 0.0L);

    peer = std::make_unique<TModbusPeer>(port);
    peer->WithMemory([](modbus_mapping_t& m) { m.tab_registers[0] = 5; });
    TFakeClock clock(0, 45000.0 + 10.0 / 86400.0);   // second 10: no attempt
    TScopedClock scope(clock);
    for (int i = 0; i < 50; ++i)
        device->MachEsJetzt();
    EXPECT_EQ(Value(device->ReceivePort(), TModbusTCP::CN), 0.0L);
    clock.SetNow(45000.0 + 30.0 / 86400.0);
    ASSERT_TRUE(Eventually([&] { return Value(device->ReceivePort(), TModbusTCP::CN) == 5.0L; },
                           [&] { device->MachEsJetzt(); }));
    ASSERT_TRUE(Send(*device));
    EXPECT_EQ(Err(*device), 0.0L);
    EXPECT_EQ(Value(device->DataPort(), 0), 5);
    device->SimStop();
}

TEST_F(ModbusDeviceTest, APortTextThatIsNoNumberIsRefusedAndTheOldPortKept)
{
    auto made = Tcp("TModbus_ReadRegs", 1502);
    TModbusTCP& device = *made;
    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(made.release()));
    // The port typed and the channels set on the sheet; whether OK refused it.
    const auto edit = [&](const char* port) {
        bool refused = false;
        TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            for (const auto& row : dlg.Props->Rows) {
                if (row->Caption == "Port [TCP]")
                    row->Editor->findChild<QLineEdit*>()->setText(port);
                else if (auto* spin = dynamic_cast<TSpinPropEditor*>(row->Editor); spin && row->Caption == "Kanäle"_ansi)
                    spin->Spin->SetValue(4);
            }
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
            // Refused: the sheet stays open to correct it, then is cancelled.
            refused = dlg.isVisible();
        }});
        hardware->EditProperties();
        EXPECT_EQ(person.Requests().size(), refused ? 1u : 0u);
        return refused;
    };
    EXPECT_TRUE(edit("50x"));
    EXPECT_EQ(device.PortNumber, 1502);
    EXPECT_EQ(device.DataPort().Pins.size(), 1u);
    EXPECT_FALSE(edit("1503"));
    EXPECT_EQ(device.PortNumber, 1503);
    EXPECT_EQ(device.DataPort().Pins.size(), 4u);
}

// ---- The settings sheet

// The sheet confirmed without a change, while the device runs and after the
// run: the record, the values the server gave the data channels and the
// framing a run put in stay, and the next request is answered as before.
TEST_F(ModbusDeviceTest, TheSheetConfirmedUnchangedKeepsTheRecordAndTheValues)
{
    TModbusPeer peer;
    peer.WithMemory([](modbus_mapping_t& m) {
        m.tab_registers[4] = 0x1234;
        m.tab_registers[5] = 7;
        m.tab_bits[10] = 1;
    });
    const auto confirmUnchanged = [](TBTHardware& hardware) {
        TFormHook hook({[](TModalForm& form) {
            QTest::mouseClick(dynamic_cast<TDefault_Dlg&>(form).OKBtn, Qt::LeftButton);
        }});
        EXPECT_EQ(hardware.EditProperties(), mrOk);
    };
    struct TCase {
        const char* Class;
        Integer Start;
        std::vector<Extended> Read;   // the data channels after a request
    } cases[] = {
        {"TModbus_ReadRegs", 5, {0x1234, 7}},
        {"TModbus_ReadCoils", 11, {5, 0, 0}},
        {"TModbus_WriteSingleReg", 5, {}},
        {"TModbusTCP", 1, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Class);
        auto made = Tcp(c.Class, peer.Port(), std::max<Integer>(1, static_cast<Integer>(c.Read.size())));
        made->Function.StartAddress = c.Start;
        TModbusTCP& device = *made;
        std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(made.release()));
        const auto values = [&device] {
            std::vector<Extended> v;
            for (const auto& pin : device.DataPort().Pins)
                v.push_back(pin->Value);
            return v;
        };
        device.SimStart();
        SimulationRunning = true;
        if (Modbus::IsKnownFunction(static_cast<Byte>(device.Function.FunctionCode))) {
            ASSERT_TRUE(Send(device));
            EXPECT_EQ(Err(device), 0.0L);
        }
        if (!c.Read.empty()) {
            EXPECT_EQ(values(), c.Read);
        }
        const std::vector<Byte> running = DeviceRecord(device);
        const std::vector<Extended> read = values();
        confirmUnchanged(*hardware);
        EXPECT_EQ(DeviceRecord(device), running);
        EXPECT_EQ(values(), read);
        if (Modbus::IsKnownFunction(static_cast<Byte>(device.Function.FunctionCode))) {
            ASSERT_TRUE(Send(device));
            EXPECT_EQ(Err(device), 0.0L);
        }
        SimulationRunning = false;
        device.SimStop();
        const std::vector<Byte> stopped = DeviceRecord(device);
        confirmUnchanged(*hardware);
        EXPECT_EQ(DeviceRecord(device), stopped);
        EXPECT_EQ(values(), read);
        StopLinkPools();
    }
}

// ---- RTU on a pseudo-terminal

class ModbusRtuTest : public ModbusDeviceTest {
protected:
    void SetUp() override { folder_.Map({{4, pty_.PortName()}}); }

    std::unique_ptr<TModbusRTU> Rtu(std::string_view name, Integer channels, Extended unit)
    {
        auto device = Make<TModbusRTU>(name);
        device->SetComPort(4);
        device->DataPort().BuildChannels(device->Function.FunctionCode, channels);
        device->BuildPinList();
        device->ResponseTimeout = ReplyTimeoutMs;
        Set(device->ControlPort(), TRTUOutPort::UID, unit);
        return device;
    }
    static bool Send(TModbusRTU& device)
    {
        return Request(device, device.ControlPort(), TRTUOutPort::CLK, device.StatusPort(), TRTUInPort::BSY);
    }
    static Extended Err(TModbusRTU& device) { return Value(device.StatusPort(), TRTUInPort::ERR); }

    TComPortFolder folder_;
    TPtyPair pty_;
};

TEST_F(ModbusRtuTest, RequestsAndRepliesTravelOverTheSerialLine)
{
    TModbusPeer peer(pty_.Device.Fd(), 1);
    peer.WithMemory([](modbus_mapping_t& m) {
        m.tab_registers[0] = 300;
        m.tab_registers[1] = 0xABCD;
    });
    auto read = Rtu("TModbusRTU_ReadRegs", 2, 1.0L);
    read->SimStart();
    ASSERT_TRUE(read->GetComm().IsOpen());
    ASSERT_TRUE(Send(*read));
    EXPECT_EQ(Err(*read), 0.0L);
    EXPECT_EQ(Value(read->DataPort(), 0), 300);
    EXPECT_EQ(Value(read->DataPort(), 1), 0xABCD);
    EXPECT_EQ(Value(read->StatusPort(), TRTUInPort::CN), 5.0L);

    // Write replies (8 bytes) and exception replies (5 bytes) leave no byte behind.
    read->Function.StartAddress = 300;
    peer.SetMode(TModbusPeer::TMode::Exception);
    ASSERT_TRUE(Send(*read));
    EXPECT_EQ(Err(*read), 258.0L);
    EXPECT_EQ(Value(read->DataPort(), 0), 300);
    EXPECT_EQ(read->GetComm().InQueue(), 0);
    read->SimStop();

    peer.SetMode(TModbusPeer::TMode::Normal);
    auto write = Rtu("TModbusRTU_WriteRegs", 2, 1.4L);
    Set(write->DataPort(), 0, 11);
    Set(write->DataPort(), 1, 12);
    write->SimStart();
    ASSERT_TRUE(Send(*write));
    EXPECT_EQ(Err(*write), 0.0L);
    EXPECT_EQ(write->GetComm().InQueue(), 0);
    peer.WithMemory([](modbus_mapping_t& m) { EXPECT_EQ(m.tab_registers[1], 12); });

    // No reply within the time-out, and a short one: 512. After a request
    // given up, the next goes out only once the line stayed quiet for the
    // time-out: the steps go on until it is out (busy) and then ended.
    const auto busy = [&] { return Value(write->StatusPort(), TRTUInPort::BSY) != 0.0L; };
    for (const auto mode : {TModbusPeer::TMode::Silent, TModbusPeer::TMode::Short}) {
        SCOPED_TRACE(int(mode));
        peer.SetMode(mode);
        Set(write->ControlPort(), TRTUOutPort::CLK, 5.0L);
        write->MachEsJetzt();
        Set(write->ControlPort(), TRTUOutPort::CLK, 0.0L);
        ASSERT_TRUE(Eventually(busy, [&] { write->MachEsJetzt(); }));
        ASSERT_TRUE(Eventually([&] { return !busy(); }, [&] { write->MachEsJetzt(); }));
        EXPECT_EQ(Err(*write), 512.0L);
        EXPECT_EQ(PendingModbusRtuDevice(), nullptr);
    }
    EXPECT_EQ(Value(write->StatusPort(), TRTUInPort::CN), 5.0L);
    write->SimStop();
}

TEST_F(ModbusRtuTest, UnitZeroIsABroadcastWithoutReplyAndUnitsAreClamped)
{
    TModbusPeer peer(pty_.Device.Fd(), 7);
    auto device = Rtu("TModbusRTU_WriteSingleCoil", 1, 0.0L);
    Set(device->DataPort(), 0, 5.0L);
    device->SimStart();
    Set(device->StatusPort(), TRTUInPort::ERR, 512);
    ASSERT_TRUE(Send(*device));
    EXPECT_EQ(Err(*device), 0.0L);
    EXPECT_EQ(Value(device->StatusPort(), TRTUInPort::BSY), 0.0L);
    EXPECT_EQ(PendingModbusRtuDevice(), nullptr);
    // No reply tells when the peer has written the coil: wait for the coil
    // itself (the peer logs the function before it writes).
    const auto coil = [&] {
        Byte bit = 0;
        peer.WithMemory([&](modbus_mapping_t& m) { bit = m.tab_bits[0]; });
        return bit;
    };
    ASSERT_TRUE(Eventually([&] { return coil() == 1; }));
    EXPECT_EQ(peer.Functions().size(), 1u);

    // 6.6 rounds to the peer's unit 7.
    Set(device->ControlPort(), TRTUOutPort::UID, 6.6L);
    Set(device->DataPort(), 0, 0.0L);
    ASSERT_TRUE(Send(*device));
    EXPECT_EQ(Err(*device), 0.0L);
    peer.WithMemory([](modbus_mapping_t& m) { EXPECT_EQ(m.tab_bits[0], 0); });
    // 300 goes out as unit 255, which no one here serves (the peer then takes
    // the next frame on the line for that unit's reply: this test's last).
    Set(device->ControlPort(), TRTUOutPort::UID, 300);
    ASSERT_TRUE(Send(*device));
    EXPECT_EQ(device->UnitAddress, 255);
    EXPECT_EQ(Err(*device), 512.0L);
    device->SimStop();
}

// A slow unit on the line: it takes its registers when a request comes and
// answers late, one request after the other or each on a timer of its own
// (a line that delays every frame), while the devices give up after 300 ms
// a phase: late by every 100 ms from the time-out to 3 s, its first reply
// alone or every reply of the first four rounds. Each round a read device
// asks two registers and a write device writes the round's number. The unit
// holds other registers in every round. After every step the registers show
// what they showed before the round or this round's; a read that ends
// without them sets ERR 512. Once the unit answers at once again and its
// late answers came, every read shows its own registers; no write reached
// the unit twice, and the last one reached it.
struct TRtuLateRow {
    int LateMs;
    int SlowRounds;
    bool Overlapping;
};

std::vector<TRtuLateRow> RtuLateRows()
{
    std::vector<TRtuLateRow> rows;
    for (int lateMs = 300; lateMs <= 3000; lateMs += 100)
        for (const int slowRounds : {1, 4})
            for (const bool overlapping : {false, true})
                if (overlapping || InTurnLateness(lateMs))
                    rows.push_back({lateMs, slowRounds, overlapping});
    return rows;
}

class ModbusRtuLate : public ModbusRtuTest, public ::testing::WithParamInterface<TRtuLateRow> {};

TEST_P(ModbusRtuLate, AReplyIsShownOnlyForTheRequestItAnswers)
{
    const TRtuLateRow& row = GetParam();
    TPtyStallProbe probe;
    TModbusPeer peer(pty_.Device.Fd(), 1);
    peer.LateMs = row.LateMs;
    peer.Overlapping = row.Overlapping;
    peer.SetMode(TModbusPeer::TMode::Late);
    auto device = Rtu("TModbusRTU_ReadRegs", 2, 1.0L);
    auto write = Rtu("TModbusRTU_WriteSingleReg", 1, 1.0L);
    write->Function.StartAddress = 11;
    for (TModbusRTU* d : {device.get(), write.get()}) {
        d->ResponseTimeout = 300;
        d->SimStart();
    }
    const auto shows = [&](Extended first, Extended second) {
        return Value(device->DataPort(), 0) == first && Value(device->DataPort(), 1) == second;
    };
    const auto settled = std::chrono::milliseconds(row.LateMs + 1000);
    std::chrono::steady_clock::time_point prompt{};
    const auto deadline = std::chrono::steady_clock::now() + settled * 4 + 20s;
    int ownAfter = 0;
    int asked = 0;   // the rounds whose write went out
    for (int round = 1; ownAfter < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the unit's own registers never came back";
        if (round == row.SlowRounds + 1) {
            peer.SetMode(TModbusPeer::TMode::Normal);
            prompt = std::chrono::steady_clock::now();
        }
        peer.WithMemory([&](modbus_mapping_t& m) {
            m.tab_registers[0] = Word(round);
            m.tab_registers[1] = Word(100 + round);
        });
        const Extended before[2] = {Value(device->DataPort(), 0), Value(device->DataPort(), 1)};
        const auto begun = std::chrono::steady_clock::now();
        const bool judged = round > row.SlowRounds && begun - prompt > settled;
        const auto look = [&] {
            device->MachEsJetzt();
            write->MachEsJetzt();
            EXPECT_TRUE(shows(before[0], before[1]) || shows(round, 100 + round))
                << "shows " << double(Value(device->DataPort(), 0)) << ";" << double(Value(device->DataPort(), 1));
        };
        // Each device's request goes out (once the line owes no answer that
        // could be taken for its reply), then ends.
        Set(write->DataPort(), 0, round);
        for (TModbusRTU* d : {device.get(), write.get()}) {
            const auto busy = [d] { return Value(d->StatusPort(), TRTUInPort::BSY) != 0.0L; };
            Set(d->ControlPort(), TRTUOutPort::CLK, 5.0L);
            look();
            Set(d->ControlPort(), TRTUOutPort::CLK, 0.0L);
            ASSERT_TRUE(Eventually(busy, look));
            ASSERT_TRUE(Eventually([&] { return !busy(); }, look));
        }
        asked = round;
        // A round the machine's pseudo-terminals stalled in may end without
        // the registers, told; it is not judged.
        const bool stalled = probe.StalledBetween(begun, std::chrono::steady_clock::now());
        if (!shows(round, 100 + round)) {
            EXPECT_EQ(Err(*device), 512.0L);
            EXPECT_FALSE(judged && !stalled) << "a request after the late answers came went without the unit's registers";
        }
        if (judged && (shows(round, 100 + round) || !stalled))
            ++ownAfter;
        if (HasFailure())
            break;
    }
    device->SimStop();
    write->SimStop();
    // The last round's write reached the unit, and none went out twice.
    const auto written = [&] {
        Word last = 0;
        peer.WithMemory([&](modbus_mapping_t& m) { last = m.tab_registers[10]; });
        return last;
    };
    EXPECT_TRUE(Eventually([&] { return written() == asked; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(row.LateMs));
    const std::vector<int> functions = peer.Functions();
    EXPECT_LE(std::count(functions.begin(), functions.end(), 6), asked);
    EXPECT_EQ(written(), asked);
}

INSTANTIATE_TEST_SUITE_P(Sweep, ModbusRtuLate, ::testing::ValuesIn(RtuLateRows()), [](const auto& info) {
    return "Late" + std::to_string(info.param.LateMs) + "ms" + (info.param.SlowRounds == 1 ? "Once" : "FourRounds") +
           (info.param.Overlapping ? "Overlapping" : "InTurn");
});

// ---- Records

TEST_F(ModbusDeviceTest, RecordsReadBackAndADamagedOneIsRefused)
{
    auto tcp = Tcp("TModbus_WriteRegs", 1502, 5);
    tcp->UnitId = 17;
    tcp->Function.StartAddress = 65536;
    auto copy = Make<TModbusTCP>("TModbus_WriteRegs");
    ReadDeviceRecord(*copy, DeviceRecord(*tcp));
    EXPECT_EQ(copy->UnitId, 17);
    EXPECT_EQ(copy->Function.StartAddress, 65536);
    EXPECT_EQ(copy->PortNumber, 1502);
    EXPECT_EQ(copy->DataPort().Pins.size(), 5u);
    EXPECT_EQ(DeviceRecord(*copy), DeviceRecord(*tcp));
    // A run puts framing 2 into the device (it only travels to the shared
    // client): a record saved after a run reads back.
    tcp->SimStart();
    tcp->SimStop();
    EXPECT_EQ(tcp->FramingMode, 2);
    auto afterRun = Make<TModbusTCP>("TModbus_WriteRegs");
    ReadDeviceRecord(*afterRun, DeviceRecord(*tcp));
    EXPECT_EQ(afterRun->FramingMode, 2);
    // A single-coil device's record with five data channels does not fit it.
    auto single = Make<TModbusTCP>("TModbus_WriteSingleCoil");
    EXPECT_THROW(ReadDeviceRecord(*single, DeviceRecord(*tcp)), EReadError);

    TComPortFolder folder;
    auto rtu = Make<TModbusRTU>("TModbusRTU_ReadCoils");
    rtu->SetComPort(6);
    rtu->ResponseTimeout = 750;
    rtu->GetComm().SetBaudRate(12);
    auto rtuCopy = Make<TModbusRTU>("TModbusRTU_ReadCoils");
    ReadDeviceRecord(*rtuCopy, DeviceRecord(*rtu));
    EXPECT_EQ(rtuCopy->ComNumber, 6);
    EXPECT_EQ(rtuCopy->ResponseTimeout, 750);
    EXPECT_EQ(rtuCopy->GetComm().BaudRate(), 12);
    std::vector<Byte> damaged = DeviceRecord(*rtu);
    damaged[damaged.size() - 7] = 99;   // the baud-rate index: the value after its tag, 8 bytes from the end
    auto refused = Make<TModbusRTU>("TModbusRTU_ReadCoils");
    EXPECT_THROW(ReadDeviceRecord(*refused, damaged), EReadError);
}

} // namespace
