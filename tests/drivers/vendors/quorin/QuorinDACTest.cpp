// The USB DAC on the fake "CH341DLL.dll": the line states it bit-bangs are
// read back by an SPI receiver, so the tests check the words the converter
// takes in, and when both channels go out.
#include "QuorinTestSupport.h"
#include "drivers/vendors/quorin/DLL_CH341A.h"
#include "drivers/vendors/quorin/IO_QUORIN_DAC.h"

#include <optional>

namespace {

// The converter's side of the bus: D0 selects (low), the data line D4 is
// taken on each rising edge of the clock D2; a frame ends when select goes
// high. Nothing is returned for a stream whose frames are not 24 bits.
std::optional<std::vector<Cardinal>> ReceiveSpi(const std::vector<Byte>& steps)
{
    std::vector<Cardinal> words;
    bool selected = false;
    bool clock = false;
    Cardinal word = 0;
    Integer bits = 0;
    for (const Byte step : steps) {
        const bool select = !(step & 0x01);
        const bool rising = !clock && (step & 0x04);
        clock = step & 0x04;
        if (select && !selected) {
            word = 0;
            bits = 0;
        } else if (!select && selected) {
            if (bits != 24)
                return std::nullopt;
            words.push_back(word);
        }
        selected = select;
        if (selected && rising) {
            word = (word << 1) | ((step & 0x10) ? 1 : 0);
            ++bits;
        }
    }
    if (selected)
        return std::nullopt;
    return words;
}

class QuorinDACTest : public QuorinTest {
protected:
    // The words of every bit stream sent so far, one list per call.
    static std::vector<std::vector<Cardinal>> Sent(TDriverBench& bench)
    {
        std::vector<std::vector<Cardinal>> sent;
        for (const std::string& call : bench.Fake<TCH341>().CallsOf("CH341BitStreamSPI")) {
            const std::vector<Byte> steps = LoggedBytes(LastArgument(call));
            EXPECT_EQ(call.rfind("CH341BitStreamSPI(0,100,", 0), 0u) << call;
            EXPECT_EQ(steps.size(), 100u);
            const auto words = ReceiveSpi(steps);
            EXPECT_TRUE(words) << call;
            sent.push_back(words.value_or(std::vector<Cardinal>{}));
        }
        return sent;
    }
};

TEST_F(QuorinDACTest, ChannelsArriveAsCommandAndDataWords)
{
    const struct {
        Extended A;
        Extended B;
        Cardinal WordA;
        Cardinal WordB;
    } cases[] = {
        {4.095L, 0.0L, 0x00FFF0, 0x210000},
        {0.0L, 4.095L, 0x000000, 0x21FFF0},
        {1.0L, 2.0L, 0x003E80, 0x217D00},      // raw 1000 and 2000
        {5.0L, -1.0L, 0x00FFF0, 0x210000},     // outside the range: clamped by the raw conversion
        {0.001L, 0.002L, 0x000010, 0x210020},  // the lowest bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << double(c.A) << " " << double(c.B));
        TDriverBench bench("TQUORIN_DAC", "CH341DLL");
        bench.SetInputValue(0, c.A);
        bench.SetInputValue(1, c.B);
        bench.Start();
        bench.Step();
        EXPECT_EQ(Sent(bench), (std::vector<std::vector<Cardinal>>{{c.WordA, c.WordB}}));
        bench.Stop();
    }
}

TEST_F(QuorinDACTest, BothChannelsGoOutOnAChangeOfEitherAndAfterEachStart)
{
    TDriverBench bench("TQUORIN_DAC", "CH341DLL");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set(DeviceIndexRow, 7); });
    bench.SetInputValue(0, 1.0L);
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TCH341>();
    EXPECT_EQ(fake.Calls, (TCalls{"CH341OpenDevice(7)", "CH341Set_D5_D0(7,63,1)"}));
    bench.Step(3);
    EXPECT_EQ(fake.CallsOf("CH341BitStreamSPI").size(), 1u);
    bench.SetInputValue(1, 4.095L);
    bench.Step(2);
    const auto calls = fake.CallsOf("CH341BitStreamSPI");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].rfind("CH341BitStreamSPI(7,100,", 0), 0u);
    EXPECT_EQ(ReceiveSpi(LoggedBytes(LastArgument(calls[1]))), (std::vector<Cardinal>{0x003E80, 0x21FFF0}));
    bench.Stop();
    EXPECT_EQ(fake.Calls.back(), "CH341CloseDevice(7)");
    // Unchanged values go out again with the first step of the next run.
    fake.Calls.clear();
    bench.Start();
    bench.Step(2);
    EXPECT_EQ(fake.CallsOf("CH341BitStreamSPI").size(), 1u);
    bench.Stop();
}

} // namespace
