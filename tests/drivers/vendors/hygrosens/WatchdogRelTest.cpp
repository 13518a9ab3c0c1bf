// The HYGROSENS relay card with watchdog on a parallel port in the simulated
// port space: the relay byte and its strobe again whenever more than 5 ms
// passed, the mains inputs from the status register, the names.
#include "drivers/vendors/VendorFamilies.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "fakes/FakePcPorts.h"
#include "support/PortCardBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class WatchdogRelTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }
};

TEST_F(WatchdogRelTest, TheStatusRegisterGivesTheFourInputs)
{
    const struct {
        Byte Status;
        std::vector<Extended> Inputs;   // E1 .. E4
    } cases[] = {
        {0x20, {5, 0, 5, 0}},   // bit 5 set, bit 7 clear
        {0x98, {0, 5, 0, 5}},   // bits 4 and 3 set, bit 7 set
        {0x80, {0, 0, 0, 0}},
        {0x38, {5, 5, 5, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        TPortCardBench<TFakeParallelPort> card("TWatchdogRel", 0x378);
        card.Model.StatusLines = c.Status;
        card.Bench.Start();
        card.Bench.Step();
        EXPECT_EQ(card.Reads(0x379), 1);
        for (Integer k = 0; k < 4; ++k)
            EXPECT_EQ(card.Bench.Device().getOutputValue(k), c.Inputs[std::size_t(k)]) << "E" << k + 1;
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
}

// The card's watchdog wants strobes while the run lasts: the byte and the
// strobe go again in every step more than 5 ms after the last one, even
// when nothing changed.
TEST_F(WatchdogRelTest, TheRelayByteIsStrobedAgainEveryFiveMilliseconds)
{
    TPortCardBench<TFakeWatchdogRelayCard> card("TWatchdogRel", 0x378);
    card.Bench.SetInput(0, true);   // R1
    card.Bench.SetInput(7, true);   // R8
    card.Bench.Start();
    card.Bench.Step(5);
    EXPECT_TRUE(card.Writes(0x378).empty());   // not yet 5 ms after the start
    card.Bench.Step(20);
    const std::vector<Word> data = card.Writes(0x378);
    ASSERT_GE(data.size(), 2u);
    EXPECT_EQ(data, std::vector<Word>(data.size(), 0x81));
    EXPECT_EQ(card.Model.Relays, 0x81);
    EXPECT_EQ(card.Model.Strobes, Integer(data.size()));
    // Each write: data, strobe on, the 2 ms wait with the board stepping on,
    // strobe off; then more than 5 ms to the next.
    std::vector<Int64> dataAt, onAt, offAt;
    for (const auto& access : card.Space().Log) {
        if (!access.Write)
            continue;
        if (access.Port == 0x378)
            dataAt.push_back(access.Ns);
        else if (access.Port == 0x37A)
            (access.Value == 1 ? onAt : offAt).push_back(access.Ns);
    }
    ASSERT_EQ(onAt.size(), data.size());
    ASSERT_EQ(offAt.size(), data.size());
    for (std::size_t k = 0; k < data.size(); ++k) {
        EXPECT_LE(dataAt[k], onAt[k]);
        EXPECT_GE(offAt[k] - onAt[k], 2'000'000);
        if (k > 0) {
            EXPECT_GT(dataAt[k] - dataAt[k - 1], 5'000'000);
        }
    }
    EXPECT_GT(card.Bench.IdleSteps, 0);
    card.Bench.SetInput(0, false);
    card.Bench.Step(8);
    EXPECT_EQ(card.Model.Relays, 0x80);
    card.Bench.Stop();
    // Stopped: no more strobes, so the watchdog drops the relays.
    const Integer strobes = card.Model.Strobes;
    card.Bench.Step(10);
    EXPECT_EQ(card.Model.Strobes, strobes);
    EXPECT_TRUE(card.Clean());
}

TEST_F(WatchdogRelTest, TheAddressTextAndTheClaim)
{
    TPortCardBench<TFakeWatchdogRelayCard> card("TWatchdogRel", 0);
    card.Bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.SetText("Adresse [LPT]", "278"); });
    EXPECT_EQ(card.Bench.Device().Address, 0x278);
    for (const auto& port : card.Bench.Device().Ports)
        EXPECT_EQ(port->Address, 0x278);
    ASSERT_FALSE(card.Bench.LastRows.empty());
    EXPECT_EQ(card.Bench.LastRows.front().Caption, "LPT1=0378 LPT2=0278 LPT3=03BC");
    card.Bench.Start();
    for (Integer port = 0x277; port <= 0x27C; ++port)
        EXPECT_EQ(card.Space().IsOpen(Word(port)), port >= 0x278 && port <= 0x27B) << port;
    card.Bench.Stop();
}

TEST_F(WatchdogRelTest, PortsAndPinsInThreeLanguages)
{
    const struct {
        Integer Language;
        AnsiString Inputs, Input, Short;
    } cases[] = {{0, "Eingänge (220V!)"_ansi, "Eingang 1", "E"},
                 {1, "Inputs (220V!)", "Input 1", "I"},
                 {2, "Entrées (220V!)"_ansi, "Entrée 1"_ansi, "I"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        LanguageIndex = c.Language;
        TDriverBench bench("TWatchdogRel");
        const TIOPort& inputs = *bench.Device().Ports.at(1);
        EXPECT_EQ(inputs.PortName, c.Inputs);
        EXPECT_EQ(inputs.Pins[0]->Description, c.Input);
        for (Integer k = 0; k < 4; ++k)
            EXPECT_EQ(bench.Device().getOutputShortName(k), c.Short + AnsiString(1, char('1' + k)));
        EXPECT_EQ(bench.Device().getInputShortName(7), "R8");
    }
    LanguageIndex = 0;
}

} // namespace
