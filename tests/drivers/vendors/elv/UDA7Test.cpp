// The ELV UDA 7 on the fake D2XX layer: channel values framed as value bytes
// (limited, escaped), one channel a step and only on change, every channel
// once after the start, the converter unplugged, the library missing.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/elv/IO_UDA7.h"
#include "fakes/FakeD2xx.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const Converter = "ELV USB-DA-Wandler";

// A bench on the fake layer with the first converter chosen, its eight
// inputs at 0 V until set.
class UDA7Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDriverBench::RegisterRows(VendorDeviceRows());
        board = &ftdi.Attach("USB <-> Serial");
        board = &ftdi.Attach(Converter);
        bench = std::make_unique<TDriverBench>("TUDA7");
        bench->Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set("Ger\xE4t", 1); });
        for (Integer i = 0; i < 8; ++i)
            bench->SetInputValue(i, 0);
    }
    void TearDown() override { bench.reset(); }

    void Set(Integer channel, Extended value) { bench->SetInputValue(channel, value); }
    // The frames written since the last look.
    TFakeBytes Take()
    {
        TFakeBytes written;
        written.swap(board->Written);
        return written;
    }

    TFakeD2xx ftdi;
    TFakeD2xxBoard* board = nullptr;
    std::unique_ptr<TDriverBench> bench;
};

TEST_F(UDA7Test, ListsTheConverterByItsPlaceAndOpensItWithItsLine)
{
    EXPECT_EQ(bench->LastRows[0].Items, (std::vector<AnsiString>{"Kein", "ELV-UDA 7 #2"}));
    EXPECT_EQ(bench->Device().getInputShortName(0), "DA0");
    bench->Start();
    EXPECT_EQ(ftdi.HandleLog, (std::vector<std::string>{"open 1 board 1"}));
    EXPECT_EQ(board->BaudRate, 19200u);
    EXPECT_EQ(board->Parity, FT_PARITY_EVEN);
    bench->Stop();
    EXPECT_EQ(ftdi.HandleFault(), "");
}

TEST_F(UDA7Test, RightAfterTheStartEveryChannelGoesOutInEightSteps)
{
    for (Integer i = 0; i < 8; ++i)
        Set(i, 0.01L * (i + 10));
    bench->Start();
    bench->Step(8);
    EXPECT_EQ(Take(), (TFakeBytes{0x02, '2', 11, 0x03, 0x02, '3', 12, 0x03, 0x02, '4', 13, 0x03, 0x02, '5', 14, 0x03,
                                  0x02, '6', 15, 0x03, 0x02, '7', 16, 0x03, 0x02, '8', 17, 0x03, 0x02, '1', 10, 0x03}));
    // Unchanged values send nothing.
    bench->Step(16);
    EXPECT_TRUE(Take().empty());
    bench->Stop();
}

TEST_F(UDA7Test, ValuesAreLimitedAndEscaped)
{
    const struct {
        Integer Channel;
        Extended Volts;
        TFakeBytes Frame;
    } cases[] = {
        {0, 1.00L, {0x02, 0x31, 0x64, 0x03}},
        {0, 0.02L, {0x02, 0x31, 0x05, 0x12, 0x03}},
        {0, 0.03L, {0x02, 0x31, 0x05, 0x13, 0x03}},
        {0, 0.05L, {0x02, 0x31, 0x05, 0x15, 0x03}},
        {0, 3.0L, {0x02, 0x31, 0xFF, 0x03}},
        {0, -1.0L, {0x02, 0x31, 0x00, 0x03}},
        {7, 2.55L, {0x02, 0x38, 0xFF, 0x03}},
        {2, 0.014L, {0x02, 0x33, 0x01, 0x03}},
        // Halves go to the even count.
        {1, 0.125L, {0x02, 0x32, 0x0C, 0x03}},
        {1, 0.375L, {0x02, 0x32, 0x26, 0x03}},
    };
    bench->Start();
    bench->Step(8);
    Take();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Channel << ": " << double(c.Volts));
        Set(c.Channel, c.Volts);
        bench->Step(8);
        EXPECT_EQ(Take(), c.Frame);
        Set(c.Channel, 0);
        bench->Step(8);
        Take();
    }
    bench->Stop();
}

// A value that is no number goes out as 0 V, an infinite one as the nearer
// limit, once, as a value that stays does.
TEST_F(UDA7Test, ANonFiniteValueGoesOutAsALimitOnce)
{
    const struct {
        Extended Volts;
        TFakeBytes Frame;
    } cases[] = {
        {std::numeric_limits<Extended>::quiet_NaN(), {0x02, 0x31, 0x00, 0x03}},
        {std::numeric_limits<Extended>::infinity(), {0x02, 0x31, 0xFF, 0x03}},
        {-std::numeric_limits<Extended>::infinity(), {0x02, 0x31, 0x00, 0x03}},
    };
    bench->Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(double(c.Volts));
        Set(0, 1.0L);
        bench->Step(8);
        Take();
        Set(0, c.Volts);
        bench->Step(8);
        EXPECT_EQ(Take(), c.Frame);
        bench->Step(16);
        EXPECT_TRUE(Take().empty());
    }
    bench->Stop();
}

TEST_F(UDA7Test, UnpluggedMidRunReopensAtTheNextStart)
{
    bench->Start();
    bench->Step(8);
    ftdi.Unplug(1);
    Set(3, 1.0L);
    bench->Step(8);
    bench->Stop();
    EXPECT_EQ(ftdi.HandleFault(), "");
    ftdi.Replug(1);
    Take();
    bench->Start();
    bench->Step(8);
    // Every channel goes out again, the one changed meanwhile among them.
    const TFakeBytes written = Take();
    EXPECT_EQ(written.size(), 32u);
    const TFakeBytes changed = {0x02, '4', 100, 0x03};
    EXPECT_NE(std::search(written.begin(), written.end(), changed.begin(), changed.end()), written.end());
    bench->Stop();
    EXPECT_EQ(ftdi.HandleLog, (std::vector<std::string>{"open 1 board 1", "close 1", "open 2 board 1", "close 2"}));
    EXPECT_EQ(ftdi.HandleFault(), "");
}

TEST(UDA7MissingLibraryTest, WarnsAtTheSettingsAndAtStartAndSendsNothing)
{
    TDriverBench::RegisterRows(VendorDeviceRows());
    TFakeD2xx ftdi;
    ftdi.Missing = true;
    ftdi.Attach(Converter);
    TDriverBench bench("TUDA7");
    bench.Settings(TDriverBench::Cancel);
    EXPECT_EQ(bench.LastRows[0].Items, (std::vector<AnsiString>{"Kein"}));
    bench.DeviceAs<TUDA7>().Address = 1;
    bench.Start();
    bench.Step(8);
    bench.Stop();
    EXPECT_EQ(bench.DriverMissing("ELV-UDA 7"), 2);
    EXPECT_TRUE(ftdi.HandleLog.empty());
}

} // namespace
