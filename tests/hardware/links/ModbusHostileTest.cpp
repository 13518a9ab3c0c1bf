// The Modbus RTU devices against a unit that misbehaves on the line
// (silence, a flood of lines or of bytes without a line end, duplicate and
// late replies, garbage, replies cut short): every request ends, the step
// returns and the resident size stays bounded.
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

class HostileRtuUnit : public ::testing::TestWithParam<std::tuple<TRtuFamily, TPtyBehaviourRow>> {
protected:
    void SetUp() override { folder_.Map({{HostileCom, pty_.PortName()}}); }
    void TearDown() override { ResetGlobals(); }

    TComPortFolder folder_;
    TPtyPair pty_;
};

TEST_P(HostileRtuUnit, EveryRequestEndsAndMemoryStaysBounded)
{
    const auto& [family, behaviour] = GetParam();
    THostilePty unit(pty_.Device.Fd(), behaviour.Behaviour, UnitReply);
    std::unique_ptr<TModbusRTU> device;
    for (const TDeviceRow* row : ModbusDeviceRows())
        if (std::string_view(family.Class) == row->Class.Name)
            device.reset(static_cast<TModbusRTU*>(row->Class.Create(row->Class)));
    ASSERT_TRUE(device);
    device->SetComPort(HostileCom);
    device->DataPort().BuildChannels(device->Function.FunctionCode, 2);
    device->BuildPinList();
    device->ResponseTimeout = 30;
    device->ControlPort().Pins[TRTUOutPort::UID]->SetValue(1.0L);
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

} // namespace
