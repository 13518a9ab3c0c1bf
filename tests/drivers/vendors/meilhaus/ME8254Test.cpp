// The 8254 counters on the card libraries' fakes: loaded on a falling "|LD"
// only, the start value limited and rounded, the mode code of each family,
// the clock source of the ME-1400, a count read as signed, the pause after
// the read, and the family's library bound by itself.
#include "drivers/vendors/meilhaus/DLL_Meilhaus.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_8254_Counter.h"
#include "engine/AnsiLiteral.h"
#include "tests/drivers/vendors/meilhaus/MeilhausTestSupport.h"

#include <limits>

namespace {

class ME8254Test : public MeilhausTest {
protected:
    static constexpr Integer StartValue = 0;
    static constexpr Integer Load = 1;

    // The type, counter and mode rows and OK.
    static void Choose(TDriverBench& bench, Integer type, Integer counter, Integer mode, Integer source = 0)
    {
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.Set("Typ", type);
            page.Set("Karte", 1);
            page.Set("Zähler"_ansi, counter);
            page.Set("Modus", mode);
            page.Set("Source", source);
        });
    }
    // A falling edge of "|LD" with the start value, over two steps.
    static void LoadValue(TDriverBench& bench, Extended value)
    {
        bench.SetInputValue(StartValue, value);
        bench.SetInput(Load, true);
        bench.Step();
        bench.SetInput(Load, false);
        bench.Step();
    }
};

TEST_F(ME8254Test, LoadedOnAFallingEdgeOnlyWithTheValueLimitedAndRoundedHalfToEven)
{
    TDriverBench bench("TME8254", "ME1400");
    Choose(bench, 0, 7, 2);
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TMe1400Counter>();
    // Low from the first step on: never loaded.
    bench.Step(3);
    EXPECT_TRUE(fake.CallsOf("me1400CntWrite").empty());
    const struct {
        Extended Value;
        const char* Write;
    } cases[] = {{-5, "me1400CntWrite(1,7,2,0)"},     {70000, "me1400CntWrite(1,7,2,65535)"},
                 {2.5, "me1400CntWrite(1,7,2,2)"},     {3.5, "me1400CntWrite(1,7,2,4)"},
                 {1234.4, "me1400CntWrite(1,7,2,1234)"}, {std::numeric_limits<Extended>::quiet_NaN(), "me1400CntWrite(1,7,2,0)"}};
    for (const auto& c : cases) {
        fake.Calls.clear();
        LoadValue(bench, c.Value);
        EXPECT_EQ(fake.CallsOf("me1400CntWrite"), TMeilhausCalls{c.Write}) << double(c.Value);
        // Staying low loads nothing more.
        bench.Step(2);
        EXPECT_EQ(fake.CallsOf("me1400CntWrite").size(), 1u);
    }
    bench.Stop();
}

TEST_F(ME8254Test, FamiliesTakeTheirModeCodeAndOnlyTheME1400ItsSource)
{
    const struct {
        Integer Type;
        const char* Library;
        TMeilhausCalls Start;
        const char* Write;
    } cases[] = {
        {0, "ME1400", {"me1400CntInitSrc(1,4,2)"}, "me1400CntWrite(1,4,3,9)"},
        {1, "ME4000", {}, "me4000CntWrite(1,4,327940,9)"},
        {2, "ME8100", {}, "me8100CntWrite(1,4,3,9)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Library);
        TDriverBench bench("TME8254", c.Library);
        Choose(bench, c.Type, 4, 3, 2);
        bench.Start();
        EXPECT_EQ(bench.DriverMissing(bench.Device().PortName), 0);
        TFakeVendorState& fake = c.Type == 0   ? bench.Fake<TMe1400Counter>()
                                 : c.Type == 1 ? bench.Fake<TMe4000Counter>()
                                               : bench.Fake<TMe8100Counter>();
        EXPECT_EQ(fake.Calls, c.Start);
        fake.Calls.clear();
        LoadValue(bench, 9);
        // A read in each step, the write in the step of the edge before its read.
        ASSERT_EQ(fake.Calls.size(), 3u);
        EXPECT_EQ(fake.Calls[1], c.Write);
        bench.Stop();
    }
}

TEST_F(ME8254Test, CountReadAsSignedWithAPauseEveryStep)
{
    TDriverBench bench("TME8254", "ME8100");
    Choose(bench, 2, 29, 5);
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TMe8100Counter>();
    bench.Watched = &fake;
    bench.Script<TMe8100Counter>("me8100CntRead", {4294967295, 65535});
    bench.Step();
    EXPECT_EQ(OutputOf(bench, "Z"), -1.0L);
    bench.Step();
    EXPECT_EQ(OutputOf(bench, "Z"), 65535.0L);
    EXPECT_EQ(fake.Calls, (TMeilhausCalls{"me8100CntRead(1,29)", "me8100CntRead(1,29)"}));
    EXPECT_GE(bench.IdleSteps, 20);
    EXPECT_EQ(bench.Reentries, 0);
    bench.Stop();
    EXPECT_TRUE(bench.RecordReadsBack());
}

// The counter device binds the file by itself: the card's own binding and
// the counter's are loaded and released independently.
TEST_F(ME8254Test, TheCountersBindTheirFileOnTheirOwn)
{
    TDriverBench bench("TME8254", "ME4000");
    EXPECT_FALSE(TMe4000Counter::Loaded());
    EXPECT_EQ(bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Typ", 1); }), 1);
    EXPECT_FALSE(TMe4000Counter::Loaded());
    EXPECT_FALSE(TMe4000::Loaded());
    bench.Start();
    EXPECT_TRUE(TMe4000Counter::Loaded());
    EXPECT_FALSE(TMe4000::Loaded());
    bench.Stop();
    // A family whose file is missing warns at each start and does nothing.
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Typ", 0); });
    bench.Start();
    bench.SetInput(Load, true);
    bench.Step(2);
    EXPECT_EQ(bench.DriverMissing(bench.Device().PortName), 1);
    EXPECT_EQ(bench.IdleSteps, 0);
    bench.Stop();
}

} // namespace
