// The Kolter AD12LC on the card's model (an 8255 with the converter behind
// it): the control word at the start and on a change during a run, the
// converter cycle with its 12-bit result in either range, and the chip's
// port A under the card's own names.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/kolter/IO_AD12LC.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "fakes/FakePortCards.h"
#include "support/PortCardBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TAD12Card = TPortCardBench<TFakeAD12LC>;

// Puts back the global LanguageIndex after each test, since the loop over the languages ends with
// it at 2 and later tests in the same process would otherwise see that value.
class AD12LCTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }
    void TearDown() override { LanguageIndex = 0; }

    static TAD12LC& Card(TAD12Card& card) { return card.Bench.DeviceAs<TAD12LC>(); }
    // Keeps the order of port.Pins, so a comparison with AD12DigitalNames checks the order of the
    // pins as well as their names.
    static std::vector<std::string> ShortNames(const TIOPort& port)
    {
        std::vector<std::string> names;
        for (const auto& pin : port.Pins)
            names.push_back(pin->ShortName);
        return names;
    }
};

const std::vector<std::string> AD12DigitalNames = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"};

// Bit 4 of an 8255 control word makes port A an input. 0x98 has it set and 0x88 has it clear, and
// the two words differ in nothing else, so changing the direction must leave the rest of the
// chip's setup alone.
TEST_F(AD12LCTest, ANewCardReadsItsDigitalPortAndAChangeDuringARunReachesTheCardAtOnce)
{
    for (const Integer language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        LanguageIndex = language;
        TAD12Card card("TAD12LC", 0x300);
        TAD12LC& device = Card(card);
        EXPECT_EQ(device.ControlWord, 0x98);
        card.Bench.Settings(TDriverBench::Cancel);
        // Stops the test before rows 1 and 2 are indexed in a list that is too short.
        ASSERT_GE(card.Bench.LastRows.size(), 3u);
        EXPECT_EQ(card.Bench.LastRows[1].Value, 0);   // Unipolar
        EXPECT_EQ(card.Bench.LastRows[2].Value, 0);   // Eingang
        EXPECT_EQ(device.DigitalPort().PortName, "IO-Port");
        EXPECT_EQ(ShortNames(device.DigitalPort()), AD12DigitalNames);
        // Sets bits 0 and 7 only. They arrive as P1 and P8 on outputs 16 and 23 at 5 V, while P2
        // on output 17 stays at 0 V.
        card.Model.Lines[TFake8255::A] = 0x81;
        card.Bench.Start();
        EXPECT_EQ(card.Writes(0x303), (std::vector<Word>{0x98}));
        EXPECT_EQ(card.Model.ControlWord, 0x98);
        card.Bench.Step();
        EXPECT_EQ(device.getOutputValue(16), 5.0L);   // P1
        EXPECT_EQ(device.getOutputValue(17), 0.0L);
        EXPECT_EQ(device.getOutputValue(23), 5.0L);   // P8
        // "Ausgang" while running: the new control word goes out as the dialog closes.
        SimulationRunning = true;
        card.Bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set(Translate("Digital"), 1); });
        SimulationRunning = false;
        // The log has not been cleared since the start, so its first word is the one from the
        // start and just the second comes from the dialog.
        EXPECT_EQ(card.Writes(0x303), (std::vector<Word>{0x98, 0x88}));
        EXPECT_EQ(card.Model.ControlWord, 0x88);
        EXPECT_EQ(device.DigitalPort().PortName, "IO-Port");
        EXPECT_EQ(ShortNames(device.DigitalPort()), AD12DigitalNames);
        // With port A as an output, its eight pins are driven by the simulation and so count as
        // inputs of the device.
        EXPECT_EQ(card.Bench.Hardware().InputCount, 8);
        card.Bench.SetInput(0, true);
        card.Bench.SetInput(7, true);
        card.Bench.Step();
        EXPECT_EQ(card.Model.Pins(TFake8255::A), 0x81);
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
        EXPECT_TRUE(card.Bench.RecordReadsBack());
    }
}

TEST_F(AD12LCTest, TheConverterSelectsStartsAndReadsTwelveBitsInEitherRange)
{
    const struct {
        Integer Mode;   // 0 unipolar, 1 bipolar
        Word Count;
        // The range is divided into 4095 steps, so 0xABC (2748) gives about 3.3553 V unipolar. In
        // the bipolar range count 2048 gives about 0.0006 V, not exactly 0.
        Extended Volts;
    } cases[] = {
        {0, 0xABC, 5.0L / 4095 * 0xABC}, {0, 4095, 5.0L},  {0, 0, 0.0L},
        {1, 0, -2.5L},                   {1, 2048, -2.5L + 5.0L / 4095 * 2048}, {1, 4095, 2.5L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Count);
        TAD12Card card("TAD12LC", 0x300);
        card.Bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set(Translate("Analog"), c.Mode); });
        // The first channel converted is 1, so the count goes there and the result is read from
        // output 1.
        card.Model.Converter.Values[1] = c.Count;
        // One busy answer makes the third step end without a result, so the fourth has to ask for
        // the status again.
        card.Model.Converter.BusyPolls = 1;
        card.Bench.Start();
        // Drops what the start wrote, so that the log holds the four steps alone.
        card.Space().Log.clear();
        card.Bench.Step(4);   // select, start, busy, read
        using TAccess = TAD12Card::TAccess;
        std::vector<TAccess> converter;
        // Leaves out accesses to 0x300, the digital port, so that only the converter's own
        // accesses are compared.
        for (const TAccess& access : card.Space().Log)
            if (access.Port != 0x300)
                converter.push_back(access);
        const Byte busy = 0x80, ready = 0x00;
        // Each entry holds the write flag, port, width in bits and value. The status at 0x302 is
        // read before every action, and the conversion is started by a read of 0x304. The result
        // comes in two bytes, the upper eight bits first and then the lower four in the high half:
        // 0xABC is read as 0xAB and 0xC0.
        EXPECT_EQ(converter, (std::vector<TAccess>{{false, 0x302, 8, ready},
                                                   {true, 0x301, 8, 1},
                                                   {false, 0x302, 8, ready},
                                                   {false, 0x304, 8, 0xFF},
                                                   {false, 0x302, 8, busy},
                                                   {false, 0x302, 8, ready},
                                                   {false, 0x306, 8, Byte(c.Count >> 4)},
                                                   {false, 0x307, 8, Byte(c.Count << 4)}}));
        EXPECT_EQ(card.Model.Converter.Conversions, (std::vector<Integer>{1}));
        EXPECT_NEAR(double(card.Bench.Device().getOutputValue(1)), double(c.Volts), 1e-12);
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
}

} // namespace
