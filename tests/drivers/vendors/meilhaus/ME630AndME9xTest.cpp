// The ME-630 relay card and the ME-94/95/96 digital cards on their fake
// libraries: relays held to the card's read-back, the board number, the
// fixed ports of each model, outputs written on change and once per run,
// the interrupts off at the start, a missing library.
#include "drivers/vendors/meilhaus/DLL_Meilhaus.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_ME630.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_ME9x.h"
#include "tests/drivers/vendors/meilhaus/MeilhausTestSupport.h"

namespace {

using ME630AndME9xTest = MeilhausTest;

TEST_F(ME630AndME9xTest, RelaysFollowTheCardsOwnWordAndPause)
{
    TDriverBench bench("TME630", "ME630");
    EXPECT_EQ(bench.Device().InputCount, 16);
    EXPECT_EQ(bench.Hardware().OutputCount, 16);
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Board number", 31); });
    EXPECT_EQ(bench.LastRows[0].Kind, TSettingsRow::TKind::Spin);
    EXPECT_EQ(bench.LastRows[0].Min, 0);
    EXPECT_EQ(bench.LastRows[0].Max, 31);
    EXPECT_EQ(bench.Device().Address, 31);
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TMe630>();
    bench.Watched = &fake;
    bench.Script<TMe630>("_me630DIGetTTLByte", {0x81});
    bench.Script<TMe630>("_me630DIGetOptoByte", {0x02});
    // All relays off, as the card reads: nothing written.
    bench.Step();
    EXPECT_EQ(fake.Calls, (TMeilhausCalls{"_me630DIGetRelayWord(31)", "_me630DIGetTTLByte(31)",
                                          "_me630DIGetOptoByte(31)"}));
    EXPECT_EQ(OutputOf(bench, "A0"), 5.0L);
    EXPECT_EQ(OutputOf(bench, "A7"), 5.0L);
    EXPECT_EQ(OutputOf(bench, "B1"), 5.0L);
    EXPECT_EQ(OutputOf(bench, "B0"), 0.0L);
    // 50 + 1 + 1 ms of pauses, stepping the board without a second transfer.
    EXPECT_GE(bench.IdleSteps, 52);
    EXPECT_EQ(bench.Reentries, 0);
    bench.SetInput(3, true);
    bench.Step();
    EXPECT_EQ(fake.CallsOf("_me630DOSetRelayWord"), (TMeilhausCalls{"_me630DOSetRelayWord(31,8)"}));
    bench.Step();
    EXPECT_EQ(fake.CallsOf("_me630DOSetRelayWord").size(), 1u);
    // Another program switched relay 0 on: switched back in the next step.
    bench.Script<TMe630>("_me630DIGetRelayWord", {0x09});
    bench.Step();
    EXPECT_EQ(fake.CallsOf("_me630DOSetRelayWord"),
              (TMeilhausCalls{"_me630DOSetRelayWord(31,8)", "_me630DOSetRelayWord(31,8)"}));
    bench.Stop();
    EXPECT_TRUE(bench.RecordReadsBack());
}

TEST_F(ME630AndME9xTest, ModelsHaveTheirPortsAndWriteEachOutputInTheFirstStep)
{
    const struct {
        const char* Class;
        Integer Inputs;
        std::vector<std::vector<AnsiString>> Pins;
        TMeilhausCalls Start;
        TMeilhausCalls FirstStep;
        Integer Pause;
    } models[] = {
        {"TME94", 0,
         {{"A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7"}, {"B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7"}, {"C2", "C4"}},
         {"me94DisableInt(0)"},
         {"me94DIGetByte(0,0)", "me94DIGetByte(0,1)", "me94DIGetByte(0,2)"},
         6},
        {"TME95", 16,
         {{"A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7"}, {"B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7"}},
         {},
         {"me95DOSetByte(0,0,0)", "me95DOSetByte(0,1,0)"},
         4},
        {"TME96", 8,
         {{"A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7"}, {"B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7"}, {"C2", "C4"}},
         {"me96DisableInt(0)"},
         {"me96DOSetByte(0,0,0)", "me96DIGetByte(0,1)", "me96DIGetByte(0,2)"},
         6},
    };
    for (const auto& m : models) {
        SCOPED_TRACE(m.Class);
        TDriverBench bench(m.Class, "ME9x");
        ASSERT_EQ(bench.Device().Ports.size(), m.Pins.size());
        for (std::size_t p = 0; p < m.Pins.size(); ++p)
            EXPECT_EQ(Shorts(*bench.Device().Ports[p]), m.Pins[p]);
        EXPECT_EQ(bench.Device().InputCount, m.Inputs);
        EXPECT_EQ(bench.Device().GetOutputCount(), 18 - m.Inputs - (m.Pins.size() == 2 ? 2 : 0));
        bench.Start();
        TFakeVendorState& fake = bench.Fake<TMe9x>();
        EXPECT_EQ(fake.Calls, m.Start);
        fake.Calls.clear();
        bench.Step();
        EXPECT_EQ(fake.Calls, m.FirstStep);
        EXPECT_GE(bench.IdleSteps, m.Pause);
        // Unchanged outputs are not written again; a restart writes them once more.
        fake.Calls.clear();
        bench.Step();
        EXPECT_EQ(fake.CallsOf("me95DOSetByte").size() + fake.CallsOf("me96DOSetByte").size(), 0u);
        bench.Stop();
        fake.Calls.clear();
        bench.Start();
        bench.Step();
        EXPECT_EQ(fake.CallsOf("me95DOSetByte").size() + fake.CallsOf("me96DOSetByte").size(), size_t(m.Inputs / 8));
        bench.Stop();
    }
}

TEST_F(ME630AndME9xTest, PortCShowsBitsTwoAndFourOnly)
{
    TDriverBench bench("TME94", "ME9x");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Karte", 5); });
    EXPECT_EQ(bench.LastRows[0].Items[5], "Karte #6");
    bench.Start();
    bench.Script<TMe9x>("me94DIGetByte", {0x00, 0x00, 0xEB});
    bench.Step();
    // 0xEB: bit 2 clear, bit 4 clear; every other bit set.
    EXPECT_EQ(OutputOf(bench, "C2"), 0.0L);
    EXPECT_EQ(OutputOf(bench, "C4"), 0.0L);
    bench.Script<TMe9x>("me94DIGetByte", {0x00, 0x00, 0x14});
    bench.Step();
    EXPECT_EQ(OutputOf(bench, "C2"), 5.0L);
    EXPECT_EQ(OutputOf(bench, "C4"), 5.0L);
    EXPECT_EQ(bench.Fake<TMe9x>().CallsOf("me94DIGetByte")[5], "me94DIGetByte(5,2)");
    bench.Stop();
}

TEST_F(ME630AndME9xTest, MissingLibraryRefusesTheSettingsAndMakesNoCallOrPause)
{
    // The ME-630 warns with its short name, the ME-9x cards with the device's.
    const struct {
        const char* Class;
        const char* Warned;
    } cases[] = {{"TME630", "ME630"}, {"TME96", "Meilhaus ME-96"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        TDriverBench bench(c.Class);
        const AnsiString device = c.Warned;
        EXPECT_EQ(bench.Settings(TDriverBench::Ok), 2);
        EXPECT_TRUE(bench.LastRows.empty());
        EXPECT_EQ(bench.DriverMissing(device), 1);
        bench.Start();
        bench.Step(2);
        EXPECT_EQ(bench.DriverMissing(device), 2);
        EXPECT_EQ(bench.IdleSteps, 0);
        bench.Stop();
    }
}

} // namespace
