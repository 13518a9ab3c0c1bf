// The ELV UAD 8 on the fake D2XX layer: the converter chosen by its place
// among the FTDI devices, the replies of every channel read into its pin or
// dropped, a reply split over two reads, the converter unplugged, the
// library missing.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/elv/IO_UAD8.h"
#include "fakes/FakeD2xx.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <vector>

namespace {

const char* const Converter = "ELV USB-AD-Wandler";
const char* const Device = "Ger\xE4t";

TFakeBytes Request(char channel)
{
    return {0x02, std::uint8_t(channel), 0x03};
}

class UAD8Test : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }

    static TUAD8& Uad8(TDriverBench& bench) { return bench.DeviceAs<TUAD8>(); }
    static Extended Pin(TDriverBench& bench, const char* shortName)
    {
        for (const auto& pin : Uad8(bench).Port().Pins)
            if (pin->ShortName == shortName)
                return pin->Value;
        ADD_FAILURE() << "no pin " << shortName;
        return -1;
    }
    static void Choose(TDriverBench& bench, Integer entry)
    {
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set(Device, entry); });
    }

    TFakeD2xx ftdi;
};

TEST_F(UAD8Test, ListedByItsPlaceAmongAllFtdiDevicesAndOpenedAsTheFirstConverter)
{
    ftdi.Attach("USB <-> Serial", "A1");
    TFakeD2xxBoard& board = ftdi.Attach(Converter, "B2");
    TDriverBench bench("TUAD8");
    Choose(bench, 1);
    ASSERT_FALSE(bench.LastRows.empty());
    EXPECT_EQ(bench.LastRows[0].Caption, Device);
    EXPECT_EQ(bench.LastRows[0].Items, (std::vector<AnsiString>{"Kein", "ELV-UAD 8 #2"}));
    EXPECT_EQ(Uad8(bench).Address, 1);
    EXPECT_EQ(bench.Device().getOutputShortName(0), "AD0");
    bench.Start();
    EXPECT_EQ(ftdi.HandleLog, (std::vector<std::string>{"open 1 board 1"}));
    EXPECT_EQ(board.BaudRate, 38400u);
    EXPECT_EQ(board.Parity, FT_PARITY_EVEN);
    EXPECT_EQ(board.StopBits, FT_STOP_BITS_1);
    EXPECT_EQ(board.Written, (TFakeBytes{0x02, 'k', '/', 0x03}));
    bench.Stop();
    EXPECT_EQ(ftdi.HandleFault(), "");
    EXPECT_TRUE(bench.Boxes().empty());

    // A device number beyond the converters attached shows as none.
    Uad8(bench).Address = 5;
    bench.Settings(TDriverBench::Cancel);
    EXPECT_EQ(bench.LastRows[0].Value, 0);
}

// One reply per channel, in the converter's turn: four digits store the
// millivolts as volts, bytes after the ETX that begin no reply dropped;
// anything else leaves the pin, and the channel is asked once more after the
// bound (its own reply may still come), then the next one's turn comes.
TEST_F(UAD8Test, RepliesOfEveryChannel)
{
    const struct {
        char Channel;
        std::vector<std::uint8_t> Reply;
        const char* Pin;
        Extended Value;   // -1: dropped, asked twice
    } cases[] = {
        {'1', {0x02, '0', '0', '0', '0', 0x03}, "AD0", 0.0L},
        {'2', {0x02, '1', '2', 'a', '4', 0x03}, "AD1", -1},
        {'3', {0x02, '1', '2', '3', '4', 0x03}, "AD2", 1.234L},
        {'4', {0x02, '1', '2', '3', 0x03, 0x03}, "AD3", -1},
        {'5', {0x01, 0x02, '1', '2', '3', '4', 0x03}, "AD4", -1},
        {'6', {0x02, 0x00, '2', '5', '0', '0', 0x03}, "AD5", 2.5L},
        {'7', {0x02, '0', '0', '4', '2', 0x03, '9', '9'}, "AD6", 0.042L},
        {'8', {0x02, '9', '9', '9', '9', 0x03}, "AD7", 9.999L},
    };
    TFakeD2xxBoard& board = ftdi.Attach(Converter);
    TDriverBench bench("TUAD8");
    Choose(bench, 1);
    for (const auto& c : cases)
        board.Answer(Request(c.Channel), c.Reply);
    bench.Start();
    for (const auto& pin : Uad8(bench).Port().Pins)
        pin->Value = 7.0L;
    board.Written.clear();
    // A request and its reply per step each, a refused one's two bounds; the
    // last request is channel 1 again.
    TFakeBytes requests;
    for (const auto& c : cases) {
        const TFakeBytes request = Request(c.Channel);
        for (int times = c.Value < 0 ? 2 : 1; times > 0; --times)
            requests.insert(requests.end(), request.begin(), request.end());
    }
    requests.insert(requests.end(), {0x02, '1', 0x03});
    for (int step = 0; step < 5000 && board.Written.size() < requests.size(); ++step)
        bench.Step(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Channel);
        EXPECT_NEAR(double(Pin(bench, c.Pin)), double(c.Value < 0 ? 7.0L : c.Value), 1e-9);
    }
    EXPECT_EQ(board.Written, requests);
    EXPECT_EQ(bench.IdleSteps, 0);
    bench.Stop();
    EXPECT_EQ(ftdi.HandleFault(), "");
}

// A reply in two reads completes without asking again: the converter would
// answer a second request as well, and that answer would begin the next
// channel's reply. The bytes after its ETX are dropped and told.
TEST_F(UAD8Test, ReplySplitOverTwoReadsCompletesWithoutAskingAgain)
{
    TFakeD2xxBoard& board = ftdi.Attach(Converter);
    TDriverBench bench("TUAD8");
    Choose(bench, 1);
    QCoreApplication::processEvents();
    const std::size_t earlierBoxes = bench.Boxes().size();
    bench.Start();
    board.Written.clear();
    bench.Step();
    board.Reply({0x02, '1', '2'});
    bench.Step();
    bench.Step();
    EXPECT_EQ(board.Written, (TFakeBytes{0x02, '1', 0x03}));
    board.Reply({'3', '4', 0x03, '5', '6'});
    bench.Step();
    EXPECT_NEAR(double(Pin(bench, "AD0")), 1.234, 1e-9);
    EXPECT_TRUE(Uad8(bench).ReplyBytes.Empty());
    bench.Step();
    EXPECT_EQ(board.Written, (TFakeBytes{0x02, '1', 0x03, 0x02, '2', 0x03}));
    bench.Stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(bench.Boxes().size() - earlierBoxes, 1u);
}

TEST_F(UAD8Test, UnpluggedMidRunKeepsItsPinsAndReopensAtTheNextStart)
{
    TFakeD2xxBoard& board = ftdi.Attach(Converter);
    board.Answer(Request('1'), {0x02, '1', '2', '3', '4', 0x03});
    TDriverBench bench("TUAD8");
    Choose(bench, 1);
    bench.Start();
    bench.Step(2);
    EXPECT_NEAR(double(Pin(bench, "AD0")), 1.234, 1e-9);
    ftdi.Unplug(0);
    bench.Step(20);
    EXPECT_NEAR(double(Pin(bench, "AD0")), 1.234, 1e-9);
    bench.Stop();
    EXPECT_EQ(ftdi.HandleFault(), "");
    ftdi.Replug(0);
    bench.Start();
    EXPECT_EQ(ftdi.OpenHandles(), 1);
    bench.Step(2);
    bench.Stop();
    EXPECT_EQ(ftdi.HandleLog, (std::vector<std::string>{"open 1 board 0", "close 1", "open 2 board 0", "close 2"}));
    EXPECT_EQ(ftdi.HandleFault(), "");
    EXPECT_TRUE(bench.Boxes().empty());
}

TEST_F(UAD8Test, MissingLibraryWarnsAtTheSettingsAndEveryStartAndStop)
{
    ftdi.Missing = true;
    ftdi.Attach(Converter);
    TDriverBench bench("TUAD8");
    bench.Settings(TDriverBench::Cancel);
    EXPECT_EQ(bench.DriverMissing("ELV-UAD 8"), 1);
    EXPECT_EQ(bench.LastRows[0].Items, (std::vector<AnsiString>{"Kein"}));
    Uad8(bench).Address = 1;
    for (Integer run = 1; run <= 2; ++run) {
        bench.Start();
        bench.Step(3);
        bench.Stop();
        EXPECT_EQ(bench.DriverMissing("ELV-UAD 8"), 1 + 2 * run);
    }
    EXPECT_TRUE(ftdi.HandleLog.empty());
}

} // namespace
