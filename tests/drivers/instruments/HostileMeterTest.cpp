// Every meter protocol of the COM line against a meter that misbehaves on
// the line (silence, a flood of lines or of bytes without a line end,
// duplicate and late replies, garbage, replies cut short): the step and the
// events it posts return, and the resident size stays bounded. A request is
// answered with a display line of the usual size.
#include "drivers/instruments/IO_DMM.h"
#include "drivers/instruments/MM_DecoderRows.h"

#include "MeterTestSupport.h"
#include "engine/Globals.h"
#include "support/HostilePty.h"
#include "support/StepGuard.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

struct TMeterFamily {
    std::string Name;
    Byte TypeCode;
};

// One type code of each protocol: codes of the same decoder, format and
// line row are the same on the line.
std::vector<TMeterFamily> MeterFamilies()
{
    std::vector<TMeterFamily> families;
    std::set<std::tuple<const void*, const void*, const void*>> protocols;
    for (const auto& row : MeterDecoders.Serial)
        if (protocols.insert({reinterpret_cast<const void*>(row.Make), row.Format, row.Line}).second)
            families.push_back({"Type" + std::to_string(row.TypeCode), row.TypeCode});
    return families;
}

class HostileMeter : public ::testing::TestWithParam<std::tuple<TMeterFamily, TPtyBehaviourRow>> {
protected:
    void TearDown() override { ResetGlobals(); }

    TPtyMeter meter_;
};

TEST_P(HostileMeter, StepReturnsAndMemoryStaysBounded)
{
    const auto& [family, behaviour] = GetParam();
    THostilePty line(meter_.pty.Device.Fd(), behaviour.Behaviour,
                     [](const std::string&) { return std::optional<std::string>("DC  01.234  V\r\n"); });
    auto device = std::make_unique<TDMMInterface>();
    device->SetType(family.TypeCode);
    device->SetComPort(MeterCom);
    const long long resident = ResidentBytes();
    {
        TStepDeadline deadline(family.Name.c_str(), 60);
        device->SimStart();
        QElapsedTimer running;
        running.start();
        while (running.elapsed() < 20) {
            device->MachEsJetzt();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        device->SimStop();
        QCoreApplication::processEvents();
    }
    EXPECT_LT(ResidentBytes() - resident, ResidentGrowthLimit);
}

INSTANTIATE_TEST_SUITE_P(Families, HostileMeter,
                         ::testing::Combine(::testing::ValuesIn(MeterFamilies()), ::testing::ValuesIn(PtyBehaviours())),
                         TRowPairName());

} // namespace
