#include "platform/DeviceIo.h"

#include "fakes/FakeDeviceDriver.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

using TBytes = std::vector<Byte>;

// A name opens when a registered pattern matches it, letter case aside, with
// the first such backend; any other name gives the invalid handle.
TEST(DeviceIoTest, ANameOpensWithTheBackendOfItsPattern)
{
    EXPECT_EQ(OpenDeviceFile("\\\\.\\CompuLABusb_0"), InvalidDeviceHandle);
    TFakeDeviceDriver compulab("\\\\.\\CompuLABusb_*");
    TFakeDeviceDriver ezusb("\\\\.\\ezusb-?");
    TFakeDeviceDriver later("\\\\.\\ezusb-*");
    const struct {
        const char* Name;
        TFakeDeviceDriver* Backend;
    } cases[] = {
        {"\\\\.\\CompuLABusb_0", &compulab}, {"\\\\.\\compulabUSB_9", &compulab}, {"\\\\.\\CompuLABusb_", &compulab},
        {"\\\\.\\ezusb-0", &ezusb},          {"\\\\.\\ezusb-10", &later},          {"\\\\.\\CompuLABusb", nullptr},
        {"x\\\\.\\CompuLABusb_0", nullptr},  {"\\\\.\\ezusb", nullptr},            {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::size_t opened = c.Backend ? c.Backend->Opened.size() : 0;
        const TDeviceHandle handle = OpenDeviceFile(c.Name);
        EXPECT_EQ(handle != InvalidDeviceHandle, c.Backend != nullptr);
        if (c.Backend) {
            EXPECT_EQ(c.Backend->Opened.size(), opened + 1);
        }
        CloseDeviceFile(handle);
    }
    EXPECT_EQ(compulab.OpenDevices + ezusb.OpenDevices + later.OpenDevices, 0);
}

// A backend that refuses a device, or throws while opening it, gives the
// invalid handle; a later backend of a matching pattern is not asked.
TEST(DeviceIoTest, ARefusedOpenGivesTheInvalidHandle)
{
    const Integer throwing = AddDeviceDriver("\\\\.\\ezusb-0", [](std::string_view) -> std::unique_ptr<TDeviceDriver> {
        throw std::runtime_error("no device");
    });
    TFakeDeviceDriver refusing("\\\\.\\CompuLABusb_*");
    TFakeDeviceDriver later("*");
    refusing.RefuseOpen = true;
    EXPECT_EQ(OpenDeviceFile("\\\\.\\CompuLABusb_0"), InvalidDeviceHandle);
    EXPECT_EQ(OpenDeviceFile("\\\\.\\ezusb-0"), InvalidDeviceHandle);
    EXPECT_TRUE(later.Opened.empty());
    RemoveDeviceDriver(throwing);
}

// The request's code and input bytes reach the device together with the
// caller's output buffer (a download passes its image there); the answer and
// its count come back.
TEST(DeviceIoTest, ARequestReachesTheDeviceAndItsAnswerComesBack)
{
    TFakeDeviceDriver driver("\\\\.\\CompuLABusb_*");
    driver.Answer = [](const TFakeDeviceDriver::TRequest&, TBytes& data, Cardinal& returned) {
        data = {0x00, 0x5A, 0xFF, 0x80, 0x23, 0x00, 0x00, 0x00};
        returned = 8;
        return true;
    };
    const TDeviceHandle handle = OpenDeviceFile("\\\\.\\CompuLABusb_0");
    ASSERT_NE(handle, InvalidDeviceHandle);
    const std::array<Byte, 4> in{0x06, 0x81, 0x00, 0x00};
    std::array<Byte, 8> out{1, 2, 3, 4, 5, 6, 7, 8};
    Cardinal returned = 255;
    ASSERT_TRUE(DeviceIoControl(handle, 8, in, out, returned));
    EXPECT_EQ(TBytes(out.begin(), out.end()), (TBytes{0x00, 0x5A, 0xFF, 0x80, 0x23, 0x00, 0x00, 0x00}));
    EXPECT_EQ(returned, 8u);
    ASSERT_EQ(driver.Requests.size(), 1u);
    EXPECT_EQ(driver.Requests[0].Device, "\\\\.\\CompuLABusb_0");
    EXPECT_EQ(driver.Requests[0].Code, 8u);
    EXPECT_EQ(driver.Requests[0].In, (TBytes{0x06, 0x81, 0x00, 0x00}));
    EXPECT_EQ(driver.Requests[0].Out, (TBytes{1, 2, 3, 4, 5, 6, 7, 8}));
    CloseDeviceFile(handle);
    EXPECT_EQ(driver.OpenDevices, 0);
}

// Whatever the device answers, nothing lands past the caller's buffer and
// the reported count is clamped to its size.
struct TBoundRow {
    const char* Name;
    std::size_t OutSize;   // of an 8-byte array filled with 0xEE
    TBytes Answer;
    Cardinal Reported;
    TBytes Out;   // the whole array afterwards
    Cardinal Returned;
};

class DeviceIoBoundTest : public ::testing::TestWithParam<TBoundRow> {};

TEST_P(DeviceIoBoundTest, KeepsToTheCallersBuffer)
{
    const TBoundRow& row = GetParam();
    TFakeDeviceDriver driver("\\\\.\\ezusb-*");
    driver.Answer = [&](const TFakeDeviceDriver::TRequest&, TBytes& data, Cardinal& returned) {
        data = row.Answer;
        returned = row.Reported;
        return true;
    };
    const TDeviceHandle handle = OpenDeviceFile("\\\\.\\ezusb-0");
    std::array<Byte, 8> buffer;
    buffer.fill(0xEE);
    Cardinal returned = 0;
    ASSERT_TRUE(DeviceIoControl(handle, 0x222014, {}, std::span(buffer).first(row.OutSize), returned));
    EXPECT_EQ(TBytes(buffer.begin(), buffer.end()), row.Out);
    EXPECT_EQ(returned, row.Returned);
    CloseDeviceFile(handle);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceIoBoundTest,
    ::testing::Values(
        TBoundRow{"LongerAnswer", 4, {1, 2, 3, 4, 5, 6, 7, 8}, 8, {1, 2, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE}, 4},
        TBoundRow{"CountAboveTheBuffer", 8, {1, 2}, 255, {1, 2, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}, 8},
        TBoundRow{"NoOutputBuffer", 0, {1, 2, 3}, 3, TBytes(8, 0xEE), 0},
        TBoundRow{"ShorterCount", 8, {9}, 1, {9, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}, 1}),
    TRowName());

// A request the device fails or throws out of, and one on a handle that is
// not open, fail with the count 0 and the buffer as it was.
TEST(DeviceIoTest, FailedRequestsLeaveTheBuffer)
{
    TFakeDeviceDriver driver("\\\\.\\ezusb-*");
    const TDeviceHandle handle = OpenDeviceFile("\\\\.\\ezusb-0");
    const TDeviceHandle closed = OpenDeviceFile("\\\\.\\ezusb-1");
    CloseDeviceFile(closed);
    CloseDeviceFile(closed);
    const struct {
        const char* Name;
        TDeviceHandle Handle;
        bool Throws;
    } cases[] = {{"refused", handle, false}, {"throws", handle, true}, {"closed", closed, false},
                 {"invalid", InvalidDeviceHandle, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        driver.Answer = [&](const TFakeDeviceDriver::TRequest&, TBytes& data, Cardinal& returned) {
            data.assign(data.size(), 0);
            returned = Cardinal(data.size());
            if (c.Throws)
                throw std::runtime_error("device gone");
            return false;
        };
        std::array<Byte, 3> out{7, 8, 9};
        Cardinal returned = 255;
        EXPECT_FALSE(DeviceIoControl(c.Handle, 4, {}, out, returned));
        EXPECT_EQ(returned, 0u);
        EXPECT_EQ(out, (std::array<Byte, 3>{7, 8, 9}));
    }
    CloseDeviceFile(handle);
}

// Removing a backend closes the devices it opened: their handles fail from
// then on instead of reaching a backend that is gone.
TEST(DeviceIoTest, RemovingABackendClosesItsDevices)
{
    auto driver = std::make_unique<TFakeDeviceDriver>("\\\\.\\CompuLABusb_*");
    driver->Answer = [](const TFakeDeviceDriver::TRequest&, TBytes&, Cardinal&) { return true; };
    const TDeviceHandle first = OpenDeviceFile("\\\\.\\CompuLABusb_0");
    const TDeviceHandle second = OpenDeviceFile("\\\\.\\CompuLABusb_1");
    EXPECT_NE(first, second);
    EXPECT_EQ(driver->OpenDevices, 2);
    Cardinal returned = 0;
    EXPECT_TRUE(DeviceIoControl(second, 8, {}, {}, returned));
    driver.reset();
    EXPECT_FALSE(DeviceIoControl(second, 8, {}, {}, returned));
    EXPECT_EQ(OpenDeviceFile("\\\\.\\CompuLABusb_0"), InvalidDeviceHandle);
    CloseDeviceFile(first);
    CloseDeviceFile(second);
}
