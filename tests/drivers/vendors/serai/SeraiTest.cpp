// The SERAI boxes on a UART in the simulated port space, each against the
// bit-level model of its chip: the driver clocks the chip through the MCR
// and LCR and reads what the chip drives on the MSR.
#include "drivers/vendors/VendorFamilies.h"
#include "engine/Globals.h"
#include "fakes/FakeLineChips.h"
#include "support/UartBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs three serial box drivers against chip models: a test loads the model's values, starts the
// device and steps it, then compares the pins, what the chip received and the port accesses. Two
// of the drivers make the chip's clock and data from single modem control writes, while TSerai610
// exchanges whole bytes and gets each answer one exchange late. These two registers are the line
// and modem control of a UART based at 0x3F8, where MCR bit 0 is DTR and bit 1 is RTS.
constexpr Word SeraiLcr = 0x3FB, SeraiMcr = 0x3FC;

class SeraiTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }
};

TEST_F(SeraiTest, Serai18SamplesOnRtsAndClocksEightBitsOnDtr)
{
    // 0x81 reads the same in either bit order, but 0x40 does not: taken backwards it would give 2
    // instead of 64.
    const struct {
        uint8_t Value;
        Integer Count;
    } cases[] = {{0x81, 129}, {0x00, 0}, {0xFF, 255}, {0x40, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        TUartBench<TSerai18Chip> box("TSerai18");
        box.Box.Value = c.Value;
        box.Start();
        // Bit 6 of the LCR is the break control, which holds the transmit line at a steady level.
        EXPECT_EQ(box.Writes(SeraiLcr), (std::vector<Word>{0x40}));   // the supply
        box.ClearLog();
        box.Bench.Step();
        // One RTS pulse takes the sample, then eight DTR pulses shift it out: 2 + 16 writes.
        std::vector<Word> mcr = {0x02, 0x00};
        for (Integer bit = 0; bit < 8; ++bit)
            mcr.insert(mcr.end(), {0x01, 0x00});
        EXPECT_EQ(box.Writes(SeraiMcr), mcr);
        EXPECT_EQ(box.Box.Conversions, 1);
        EXPECT_EQ(box.Raw(0), c.Count);
        // Count 255 stands for 5 V, so 129 gives about 2.529 V.
        EXPECT_NEAR(double(box.Value(0)), 5.0 * c.Count / 255, 1e-9);
        box.Bench.Stop();
        EXPECT_TRUE(box.Clean());
    }
}

TEST_F(SeraiTest, Serai610SetsUpTheUartAndAnswersOneExchangeLate)
{
    TUartBench<TSerai610Chip> box("TSerai610");
    for (Integer a = 0; a < 6; ++a)
        box.Box.Values[a] = uint16_t(100 * (a + 1));
    // Full scale on index 2, whose pin has twice the range of the others.
    box.Box.Values[2] = 1023;   // K4
    box.Bus.Drive(TBusLine::Dsr, true);
    box.Start();
    using TAccess = TFakePortSpace::TAccess;
    // 0x80 in the LCR opens the divisor latch for 12, which is 9600 baud on a PC's UART, and 0x03
    // closes it with eight data bits and no parity. Interrupts are off, and three reads empty the
    // receiver. The last write adds the break bit to the 0x03 it read back, so the frame format
    // survives.
    EXPECT_EQ(box.Space().Log, (std::vector<TAccess>{{true, 0x3FB, 8, 0x80},
                                                     {true, 0x3F8, 8, 12},
                                                     {true, 0x3F9, 8, 0},
                                                     {true, 0x3FB, 8, 0x03},
                                                     {true, 0x3F9, 8, 0},
                                                     {true, 0x3FC, 8, 0},
                                                     {false, 0x3F8, 8, 0},
                                                     {false, 0x3F8, 8, 0},
                                                     {false, 0x3F8, 8, 0},
                                                     {false, 0x3FC, 8, 0},
                                                     {true, 0x3FC, 8, 0},
                                                     {false, 0x3FC, 8, 0},
                                                     {true, 0x3FC, 8, 0},
                                                     {false, 0x3FB, 8, 0x03},
                                                     {true, 0x3FB, 8, 0x43}}));
    EXPECT_EQ(box.Model.Divisor, 12);
    // Seven exchanges, because six requests need a seventh to bring in the last answer.
    for (Integer i = 0; i < 7; ++i) {
        box.Bus.Clock().AdvanceMs(5);
        box.Bench.Step();
        // Less than 3 ms after an exchange: none.
        box.Bench.Step();
    }
    EXPECT_EQ(box.Box.Addresses, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 0}));
    // The first answer belonged to no request and went to K7; the seventh
    // answered channel 5's request, into K7 again.
    for (Integer k = 0; k < 6; ++k)
        EXPECT_EQ(box.Raw(k), k == 2 ? 1023 : 100 * (k + 1)) << "K" << k + 2;
    // Index 2 runs from -10 V to +10 V, the others from -5 V to +5 V: 100 counts on index 0 give
    // about -4.02 V.
    EXPECT_NEAR(double(box.Value(2)), 10.0, 1e-12);
    EXPECT_NEAR(double(box.Value(0)), -5.0 + 10.0 * 100 / 1023, 1e-9);
    box.Box.Values[3] = 0;   // K4 of the next round
    // Exchanges 8 to 10 ask for channels 1, 2 and 3, so the tenth brings a new answer for channel
    // 2, still at full scale.
    for (Integer i = 0; i < 3; ++i) {
        box.Bus.Clock().AdvanceMs(5);
        box.Bench.Step();
    }
    EXPECT_NEAR(double(box.Value(2)), 10.0, 1e-12);
    box.Box.Values[2] = 0;
    // Six is the least that works: the requests are 4, 5, 0, 1, 2, 3, and channel 2's answer
    // arrives with the last.
    for (Integer i = 0; i < 6; ++i) {
        box.Bus.Clock().AdvanceMs(5);
        box.Bench.Step();
    }
    EXPECT_NEAR(double(box.Value(2)), -10.0, 1e-12);
    box.Bench.Stop();
    EXPECT_TRUE(box.Clean());
}

TEST_F(SeraiTest, Serai610WithoutDsrLeavesItsPinsAndChannel)
{
    TUartBench<TSerai610Chip> box("TSerai610");
    // At 500 counts no pin would read exactly 0 V, so a conversion that took place would show.
    box.Box.Values.fill(500);
    box.Start();
    for (Integer i = 0; i < 4; ++i) {
        box.Bus.Clock().AdvanceMs(5);
        box.Bench.Step();
    }
    EXPECT_TRUE(box.Box.Addresses.empty());
    for (Integer k = 0; k < 6; ++k)
        EXPECT_EQ(box.Bench.Device().Ports[0]->Pins[k]->Value, 0.0L);
    box.Bench.Stop();
}

TEST_F(SeraiTest, Serai812SendsEachChannelsControlByteAndReadsTwelveBits)
{
    TUartBench<TSerai812Chip> box("TSerai812");
    // 0xABC has bits in all three hex digits, so losing any part of the twelve bits changes 2748.
    for (Integer c = 0; c < 8; ++c)
        box.Box.Values[c] = uint16_t(c == 0 ? 0xABC : 100 + c);
    box.Start();
    box.ClearLog();
    box.Bench.Step();
    // Three bytes of eight DTR pulses with the data on RTS, MCR 0 after each.
    EXPECT_EQ(box.Writes(SeraiMcr).size(), 3u * (8 * 3 + 1));
    // A step converts one channel; these seven complete the round begun above.
    box.Bench.Step(7);
    // The channel sits inverted in bits 4 to 6: bit 6 takes the number's lowest bit, bit 4 the
    // middle and bit 5 the highest. Channel 4 clears bit 5 alone, giving 0xDE.
    EXPECT_EQ(box.Box.Controls, (std::vector<uint8_t>{0xFE, 0xBE, 0xEE, 0xAE, 0xDE, 0x9E, 0xCE, 0x8E}));
    EXPECT_EQ(box.Raw(0), 2748);
    EXPECT_NEAR(double(box.Value(0)), 2.748, 1e-9);
    for (Integer c = 1; c < 8; ++c)
        EXPECT_EQ(box.Raw(c), 100 + c) << "CH" << c + 1;
    box.Bench.Stop();
    EXPECT_TRUE(box.Clean());
}

// The sheet opened during a run and closed with OK or Cancel leaves the
// record as it was and the conversions going on with the next channel.
TEST_F(SeraiTest, ASheetClosedDuringARunKeepsTheRecordAndTheChannelOrder)
{
    const auto sheet = [](TDriverBench& bench, TDriverBench::TButton button) {
        const std::vector<Byte> before = bench.Record();
        // The flag is global, so it is set only around the sheet and cleared before the run goes
        // on.
        SimulationRunning = true;
        bench.Settings(button);
        SimulationRunning = false;
        EXPECT_EQ(bench.Record(), before);
    };
    for (const TDriverBench::TButton button : {TDriverBench::Ok, TDriverBench::Cancel}) {
        SCOPED_TRACE(button == TDriverBench::Ok ? "OK" : "Cancel");
        {
            TUartBench<TSerai610Chip> box("TSerai610");
            for (Integer a = 0; a < 6; ++a)
                box.Box.Values[a] = uint16_t(100 * (a + 1));
            box.Bus.Drive(TBusLine::Dsr, true);
            box.Start();
            const auto exchanges = [&box](Integer n) {
                for (Integer i = 0; i < n; ++i) {
                    box.Bus.Clock().AdvanceMs(5);
                    box.Bench.Step();
                }
            };
            exchanges(3);
            // Three exchanges have asked for channels 0 to 2. A sheet that reset the device would
            // make the next request 0 instead of 3.
            sheet(box.Bench, button);
            exchanges(4);
            EXPECT_EQ(box.Box.Addresses, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 0}));
            for (Integer k = 0; k < 6; ++k)
                EXPECT_EQ(box.Raw(k), 100 * (k + 1)) << "K" << k + 2;
            box.Bench.Stop();
        }
        {
            TUartBench<TSerai812Chip> box("TSerai812");
            for (Integer c = 0; c < 8; ++c)
                box.Box.Values[c] = uint16_t(100 + c);
            box.Start();
            box.Bench.Step(3);
            sheet(box.Bench, button);
            // Three steps before the sheet and five after it make one round of eight, with no
            // channel repeated or left out.
            box.Bench.Step(5);
            EXPECT_EQ(box.Box.Controls, (std::vector<uint8_t>{0xFE, 0xBE, 0xEE, 0xAE, 0xDE, 0x9E, 0xCE, 0x8E}));
            for (Integer c = 0; c < 8; ++c)
                EXPECT_EQ(box.Raw(c), 100 + c) << "CH" << c + 1;
            box.Bench.Stop();
        }
    }
}

TEST_F(SeraiTest, TheAddressTextSelectsTheUartAndItsSevenPorts)
{
    for (const char* name : {"TSerai18", "TSerai610", "TSerai812"}) {
        SCOPED_TRACE(name);
        // One chip model serves all three drivers, since only addresses are compared and no step
        // is run.
        TUartBench<TSerai18Chip> box(name, 0x2F8);
        // Moves the device away from 0x2F8 first, so the text entry has a change to make.
        box.SetAddress(0x3F8);
        box.Bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.SetText("Adresse [COM]", "2F8"); });
        EXPECT_EQ(box.Bench.Device().Address, 0x2F8);
        EXPECT_EQ(box.Bench.Device().Ports[0]->Address, 0x2F8);
        box.Start();
        // The start asks once for the range 0x2F8 to 0x2FE, both ends included.
        EXPECT_EQ(box.Space().AccessCalls, (std::vector<TFakePortSpace::TRange>{{0x2F8, 0x2FE, true}}));
        box.Bench.Stop();
    }
}

} // namespace
