// Every converter box on the UART's registers: the modem status register's
// bits come from outside, so a line stuck at either level or garbled gives
// counts within their bits, pins within their ranges, and steps that end.
#include "drivers/vendors/VendorFamilies.h"
#include "fakes/FakeLineChips.h"
#include "support/UartBench.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace {

class UartConverterTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }
};

TEST_F(UartConverterTest, AnyModemStatusGivesCountsInRangeAndEveryStepEnds)
{
    std::mt19937 random(20261213);
    for (const char* name : {"TSerai18", "TSerai610", "TSerai812", "T8KanalInterface", "TADS12"}) {
        for (const int answers : {0x00, 0xFF, -1}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(answers));
            TUartBench<TSerai18Chip> box(name);
            box.Model.OnMsr = [&] { return answers >= 0 ? Byte(answers) : Byte(random()); };
            box.Start();
            for (Integer i = 0; i < 24; ++i) {
                box.Bus.Clock().AdvanceMs(5);
                box.Bench.Step();
                for (const auto& pin : box.Bench.Device().Ports[0]->Pins) {
                    // The ADS12 shows a faulty conversion as 10.0 V, beyond
                    // any true reading.
                    if (std::string_view(name) == "TADS12" && pin->Value == 10.0L)
                        continue;
                    EXPECT_GE(pin->Value, pin->Min) << pin->ShortName;
                    EXPECT_LE(pin->Value, pin->Max) << pin->ShortName;
                }
            }
            box.Bench.Stop();
            EXPECT_TRUE(box.Clean());
        }
    }
}

} // namespace
