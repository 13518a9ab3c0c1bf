// The CompuLAB USB interface on a fake kernel driver: the device file of the
// device number, the requests and replies as the device lays them out, the
// converter's group cycle over the steps, the output threshold, a failed
// exchange keeping the inputs.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/compulab/IO_Compulab_USB.h"
#include "engine/AnsiLiteral.h"
#include "fakes/FakeDeviceDriver.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<Byte>;

class CompulabUSBTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDriverBench::RegisterRows(VendorDeviceRows());
        // The reply script: each exchange takes the next reply (zeros when
        // none is left); a selection answers nothing.
        driver.Answer = [this](const TFakeDeviceDriver::TRequest& request, std::vector<Byte>& data, Cardinal& returned) {
            if (request.Code != 8) {
                returned = 0;
                return true;
            }
            if (!replies.empty() && replies.front().empty()) {
                replies.pop_front();
                return false;
            }
            data = replies.empty() ? TBytes(8, 0) : replies.front();
            if (!replies.empty())
                replies.pop_front();
            returned = Cardinal(data.size());
            return true;
        };
    }
    static TCompulab_USB& Device(TDriverBench& bench) { return bench.DeviceAs<TCompulab_USB>(); }
    static void Choose(TDriverBench& bench, Integer device, Integer low, Integer high)
    {
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.Set("Gerät"_ansi, device);
            page.Set("DI0 .. DI3", low);
            page.Set("DI4 .. DI7", high);
        });
    }
    // The selections sent, by group byte, in order.
    std::vector<int> Selections() const
    {
        std::vector<int> groups;
        for (const auto& request : driver.Requests)
            if (request.Code == 4)
                groups.push_back(request.In.size() > 2 ? request.In[2] : -1);
        return groups;
    }
    static Extended Analog(TDriverBench& bench, Integer i) { return Device(bench).Ports[2]->Pins[std::size_t(i)]->Value; }
    static Extended Digital(TDriverBench& bench, Integer i) { return Device(bench).Ports[1]->Pins[std::size_t(i)]->Value; }

    TFakeDeviceDriver driver{"\\\\.\\CompuLABusb_*"};
    std::deque<TBytes> replies;
};

TEST_F(CompulabUSBTest, DeviceOneOpensItsFileAndDecodesTheReply)
{
    TDriverBench bench("TCompulab_USB");
    Choose(bench, 1, 0, 0);
    bench.Start();
    EXPECT_EQ(driver.Opened, (std::vector<AnsiString>{"\\\\.\\CompuLABusb_0"}));
    ASSERT_EQ(driver.Requests.size(), 1u);
    EXPECT_EQ(driver.Requests[0].In, (TBytes{0x17, 0x34, 0x80, 0x00}));
    replies = {{0, 0xA5, 0xFF, 0x80, 0x23, 0, 0, 0}};
    bench.SetInputValue(0, 2.5L);   // exactly 2.5 V is clear
    bench.SetInputValue(1, 2.51L);
    bench.SetInputValue(7, 5.0L);
    bench.Step();
    const auto& exchange = driver.Requests.back();
    EXPECT_EQ(exchange.Code, 8u);
    EXPECT_EQ(exchange.In, (TBytes{0x06, 0x82, 0x00, 0x00}));
    EXPECT_EQ(exchange.Out.size(), 8u);
    // c0 = 0xFF * 4 + 3 = 1023, c1 = 0x80 * 4 + 2 = 514.
    EXPECT_EQ(Analog(bench, 0), 5.0L);
    EXPECT_EQ(Analog(bench, 1), 514.0L / 1023 * 5.0L);
    EXPECT_EQ(Digital(bench, 0), 5.0L);
    EXPECT_EQ(Digital(bench, 1), 0.0L);
    EXPECT_EQ(Digital(bench, 7), 5.0L);
    // Both groups digital: A, B, C every step, no selection after the first.
    bench.Step(2);
    EXPECT_EQ(Selections(), (std::vector<int>{0x80}));
    EXPECT_EQ(bench.Reentries, 0);
    bench.Stop();
    EXPECT_EQ(driver.OpenDevices, 0);
}

TEST_F(CompulabUSBTest, GroupCycleOverTheSteps)
{
    const struct {
        Integer Low, High;
        std::vector<int> Selections;   // after the start's 0x80, three steps
    } cases[] = {
        {1, 1, {0x80, 0x00, 0x40, 0x80}},
        {0, 1, {0x80, 0x40, 0x80, 0x40}},
        {1, 0, {0x80, 0x00, 0x80, 0x00}},
        {0, 0, {0x80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Low << c.High);
        driver.Requests.clear();
        TDriverBench bench("TCompulab_USB");
        Choose(bench, 1, c.Low, c.High);
        bench.Start();
        bench.Step(3);
        EXPECT_EQ(Selections(), c.Selections);
        bench.Stop();
    }
}

// DI4..DI7 in analogue use take volts every second step and ignore the
// digital bits.
TEST_F(CompulabUSBTest, AnalogueHighGroupTakesVoltsNotBits)
{
    TDriverBench bench("TCompulab_USB");
    Choose(bench, 1, 0, 1);
    bench.Start();
    replies = {{0, 0xFF, 0, 0, 0, 0, 0, 0}, {0, 0xFF, 0x80, 0, 0x02, 0, 0, 0}, {0, 0x00, 0, 0, 0, 0, 0, 0}};
    bench.Step();   // A/B/C; bits set DI0..DI3 only
    EXPECT_EQ(Digital(bench, 0), 5.0L);
    EXPECT_EQ(Digital(bench, 4), 0.0L);
    bench.Step();   // DI4..DI7 as volts
    EXPECT_EQ(Digital(bench, 4), 514.0L / 1023 * 5.0L);
    bench.Step();   // A/B/C again: DI4 keeps its volts
    EXPECT_EQ(Digital(bench, 4), 514.0L / 1023 * 5.0L);
    EXPECT_EQ(Digital(bench, 0), 0.0L);
    bench.Stop();
}

TEST_F(CompulabUSBTest, FailedOrShortExchangeKeepsTheInputs)
{
    TDriverBench bench("TCompulab_USB");
    Choose(bench, 1, 0, 0);
    bench.Start();
    replies = {{0, 0x01, 0xFF, 0, 0x03, 0, 0, 0}, {}, {0, 0x00, 0x00, 0x00}};
    bench.Step();
    bench.Step(2);
    EXPECT_EQ(Digital(bench, 0), 5.0L);
    EXPECT_EQ(Analog(bench, 0), 5.0L);
    bench.Stop();
}

TEST_F(CompulabUSBTest, NoDeviceNumberOpensNothing)
{
    TDriverBench bench("TCompulab_USB");
    bench.Start();
    bench.Step(2);
    bench.Stop();
    EXPECT_TRUE(driver.Opened.empty());
    EXPECT_TRUE(driver.Requests.empty());
}

} // namespace
