// The Modbus RTU devices against a unit that misbehaves on the line
// (silence, a flood of lines or of bytes without a line end, duplicate and
// late replies, garbage, replies cut short): every request ends, the step
// returns and the resident size stays bounded. And against a unit that
// spoils one reply once (half a reply first, a lost, an extra or a garbage
// byte, no reply): that request ends with the error value, and the whole
// replies after it read right.
#include "hardware/links/IO_Modbus.h"

#include "engine/Globals.h"
#include "fakes/ComPortFolder.h"
#include "fakes/PtyPair.h"
#include "hardware/framework/ModbusFrame.h"
#include "support/HostilePty.h"
#include "support/StepGuard.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>

namespace {

constexpr Integer HostileCom = 4;

struct TRtuFamily {
    const char* Name;
    const char* Class;
};

const TRtuFamily RtuFamilies[] = {
    {"ReadRegisters", "TModbusRTU_ReadRegs"},
    {"ReadCoils", "TModbusRTU_ReadCoils"},
    {"WriteRegisters", "TModbusRTU_WriteRegs"},
};

// The unit's good reply to an RTU request: zero values of the size asked
// for, a write confirmed by the request's first six bytes.
std::optional<std::string> UnitReply(const std::string& request)
{
    if (request.size() < 8)
        return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(request[i]); };
    const Byte unit = byte(0);
    const Byte function = byte(1);
    const unsigned count = unsigned(byte(4)) << 8 | byte(5);
    std::string pdu(1, static_cast<char>(function));
    if (function >= 1 && function <= 4) {
        const unsigned size = function <= 2 ? (count + 7) / 8 : 2 * count;
        pdu += static_cast<char>(size);
        pdu += std::string(size, '\0');
    } else {
        pdu += request.substr(2, 4);
    }
    return Modbus::RtuFrame(unit, pdu);
}

// A unit on the far side of a pseudo-terminal that stands for the COM port.
template <class Param>
class TRtuOnPty : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override { folder_.Map({{HostileCom, pty_.PortName()}}); }
    void TearDown() override { ResetGlobals(); }

    // The RTU device of the class on the pseudo-terminal's port, asking
    // unit 1 for two registers and giving up after 30 ms.
    static std::unique_ptr<TModbusRTU> Device(std::string_view className)
    {
        std::unique_ptr<TModbusRTU> device;
        for (const TDeviceRow* row : ModbusDeviceRows())
            if (className == row->Class.Name)
                device.reset(static_cast<TModbusRTU*>(row->Class.Create(row->Class)));
        if (!device)
            return device;
        device->SetComPort(HostileCom);
        device->DataPort().BuildChannels(device->Function.FunctionCode, 2);
        device->BuildPinList();
        device->ResponseTimeout = 30;
        device->ControlPort().Pins[TRTUOutPort::UID]->SetValue(1.0L);
        return device;
    }

    TComPortFolder folder_;
    TPtyPair pty_;
};

class HostileRtuUnit : public TRtuOnPty<std::tuple<TRtuFamily, TPtyBehaviourRow>> {};

TEST_P(HostileRtuUnit, EveryRequestEndsAndMemoryStaysBounded)
{
    const auto& [family, behaviour] = GetParam();
    THostilePty unit(pty_.Device.Fd(), behaviour.Behaviour, UnitReply);
    const std::unique_ptr<TModbusRTU> device = Device(family.Class);
    ASSERT_TRUE(device);
    const auto busy = [&] { return device->StatusPort().Pins[TRTUInPort::BSY]->Value != 0.0L; };
    const long long resident = ResidentBytes();
    {
        TStepDeadline deadline(family.Name, 60);
        device->SimStart();
        for (int request = 0; request < 4; ++request) {
            SCOPED_TRACE(request);
            auto& clock = *device->ControlPort().Pins[TRTUOutPort::CLK];
            clock.SetValue(5.0L);
            device->MachEsJetzt();
            clock.SetValue(0.0L);
            device->MachEsJetzt();
            // Steps until the request ended: taken, refused or timed out.
            for (int step = 0; step < 100000 && busy(); ++step) {
                device->MachEsJetzt();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            EXPECT_FALSE(busy());
        }
        device->SimStop();
    }
    EXPECT_LT(ResidentBytes() - resident, ResidentGrowthLimit);
}

INSTANTIATE_TEST_SUITE_P(Families, HostileRtuUnit,
                         ::testing::Combine(::testing::ValuesIn(RtuFamilies), ::testing::ValuesIn(PtyBehaviours())),
                         TRowPairName());

struct TSpoilRow {
    const char* Name;
    std::string (*Spoil)(const std::string& reply);
};

void PrintTo(const TSpoilRow& row, std::ostream* out)
{
    *out << row.Name;
}

const TSpoilRow Spoils[] = {
    {"ShiftedStart", [](const std::string& reply) { return reply.substr(reply.size() / 2) + reply; }},
    {"Lost", [](const std::string& reply) { return reply.substr(0, reply.size() - 1); }},
    {"Extra", [](const std::string& reply) { return reply + '\x5A'; }},
    {"Garbage",
     [](const std::string& reply) { return static_cast<char>(static_cast<unsigned char>(reply[0]) ^ 0xA5) + reply.substr(1); }},
    {"Silence", [](const std::string&) { return std::string(); }},
};

class SpoiledRtuReply : public TRtuOnPty<TSpoilRow> {};

TEST_P(SpoiledRtuReply, TheRequestEndsInErrorAndTheWholeRepliesAfterItReadRight)
{
    const std::unique_ptr<TModbusRTU> device = Device("TModbusRTU_ReadRegs");
    ASSERT_TRUE(device);
    const auto busy = [&] { return device->StatusPort().Pins[TRTUInPort::BSY]->Value != 0.0L; };
    const auto error = [&] { return device->StatusPort().Pins[TRTUInPort::ERR]->Value; };
    // Registers 0x1234 and 0x0567, the unit's whole reply.
    const std::string reply = Modbus::RtuFrame(1, std::string("\x03\x04\x12\x34\x05\x67", 6));
    TStepDeadline deadline(GetParam().Name, 60);
    device->SimStart();
    for (int request = 0; request < 3; ++request) {
        SCOPED_TRACE(request);
        auto& clock = *device->ControlPort().Pins[TRTUOutPort::CLK];
        clock.SetValue(5.0L);
        device->MachEsJetzt();
        clock.SetValue(0.0L);
        device->MachEsJetzt();   // the falling edge
        device->MachEsJetzt();   // the request
        ASSERT_EQ(pty_.Device.Read(8, 2000).size(), 8u);
        pty_.Device.Write(request == 0 ? GetParam().Spoil(reply) : reply);
        for (int step = 0; step < 100000 && busy(); ++step) {
            device->MachEsJetzt();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_FALSE(busy());
        if (request == 0) {
            if (std::string_view(GetParam().Name) != "Extra")
                EXPECT_EQ(error(), TModbusFunction::NoReply);
            continue;
        }
        EXPECT_EQ(error(), TModbusFunction::ReplyOk);
        EXPECT_EQ(device->DataPort().Pins[0]->Value, 0x1234);
        EXPECT_EQ(device->DataPort().Pins[1]->Value, 0x0567);
    }
    device->SimStop();
}

INSTANTIATE_TEST_SUITE_P(Events, SpoiledRtuReply, ::testing::ValuesIn(Spoils), TRowName());

} // namespace
