// The counter reset inputs of the boxes whose descriptions read them as low
// only below 2.5 V, on a falling edge or while low: after a high level, a
// value that is not below 2.5 (the threshold itself, a value that is no
// number, plus infinity) keeps the counter; a value below it resets it.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/labjack/IO_LabJack_U12.h"
#include "drivers/vendors/meilhaus/DLL_UniLab.h"
#include "drivers/vendors/velleman/DLL_K8055D.h"
#include "support/DriverBench.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

struct TResetInput {
    std::string Name;
    const char* Class;
    const char* Library;
    const char* Pin;                                // the input's short name
    std::size_t (*Resets)(TDriverBench& bench);   // the box's resets so far
    Integer Steps;                                  // steps of 1 ms that bring a transfer
};

void PrintTo(const TResetInput& row, std::ostream* out)
{
    *out << row.Name;
}

std::size_t UniLabResets(TDriverBench& bench)
{
    return bench.Fake<TUniLab>().CallsOf("cbCLoad32").size();
}

std::size_t K8055Resets(TDriverBench& bench)
{
    return bench.Fake<TK8055D>().CallsOf("ResetCounter").size();
}

// The U12 sends its reset flag (the eighth argument) with every transfer.
std::size_t U12Resets(TDriverBench&)
{
    std::size_t resets = 0;
    for (const std::string& call : TDriverBench::Control(LabJackU12ClassId).CallsOf("Transfer")) {
        std::size_t at = 0;
        for (int comma = 0; comma < 7 && at != std::string::npos; ++comma)
            at = call.find(',', at + 1);
        resets += at != std::string::npos && call.compare(at + 1, 2, "1,") == 0;
    }
    return resets;
}

const TResetInput ResetInputs[] = {
    {"PMD1008", "TPMD1008", "cbw32", "/RES", &UniLabResets, 3},
    {"PMD1208LS", "TPMD1208LS", "cbw32", "/RES", &UniLabResets, 3},
    {"PMD1208FS", "TPMD1208FS", "cbw32", "/RES", &UniLabResets, 3},
    {"PMD1408FS", "TPMD1408FS", "cbw32", "/RES", &UniLabResets, 3},
    {"PMD1608", "TPMD1608", "cbw32", "/RES", &UniLabResets, 3},
    {"PMD1024", "TPMD1024", "cbw32", "/RES", &UniLabResets, 3},
    {"PMD31xx", "TPMD_31xx", "cbw32", "/RES", &UniLabResets, 3},
    {"K8055Counter1", "TK8055", "K8055D", "/RC1", &K8055Resets, 3},
    {"K8055Counter2", "TK8055", "K8055D", "/RC2", &K8055Resets, 3},
    {"LabJackU12", "TLabJack_U12", "LabJackU12Control", "/RES", &U12Resets, 250},   // a transfer each 100 ms
};

class ResetInputTest : public ::testing::TestWithParam<TResetInput> {
protected:
    void SetUp() override
    {
        TDriverBench::RegisterRows(VendorDeviceRows());
        TDriverBench::RegisterRows(DaqDeviceRows());
    }
};

TEST_P(ResetInputTest, AfterAHighLevelOnlyAValueBelowTheThresholdResets)
{
    const TResetInput& row = GetParam();
    const struct {
        const char* Name;
        Extended Value;
        bool Resets;
    } cases[] = {
        {"no number", std::numeric_limits<Extended>::quiet_NaN(), false},
        {"the threshold", 2.5L, false},
        {"plus infinity", std::numeric_limits<Extended>::infinity(), false},
        {"just below the threshold", 2.4999L, true},
        {"low", 0.0L, true},
        {"minus infinity", -std::numeric_limits<Extended>::infinity(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDriverBench bench(row.Class, row.Library);
        const Integer input = InputNamed(bench.Device(), row.Pin);
        bench.SetInput(input, true);
        bench.Start();
        bench.Step(row.Steps);
        const std::size_t before = row.Resets(bench);
        bench.SetInputValue(input, c.Value);
        bench.Step(row.Steps);
        EXPECT_EQ(row.Resets(bench) > before, c.Resets);
        bench.Stop();
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, ResetInputTest, ::testing::ValuesIn(ResetInputs), TRowName());

} // namespace
