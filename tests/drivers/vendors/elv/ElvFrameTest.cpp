// The ELV frame codec's decisions on frames that are not whole: what a body
// reads as, and what collecting a reply byte by byte keeps.
#include "drivers/vendors/elv/ELV_CSI8Frame.h"
#include "drivers/vendors/elv/ElvFrame.h"
#include "drivers/vendors/elv/IO_ELVInterface.h"
#include "drivers/vendors/elv/IO_ELV_BAT.h"
#include "drivers/vendors/elv/IO_IO88.h"
#include "drivers/vendors/elv/IO_M232.h"
#include "drivers/vendors/elv/IO_UIO88.h"
#include "support/ReadsBytes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

// The modules' replies and frames are read as their bytes, and a reply
// begun is held as bytes.
static_assert(ReadsOnlyBytes<decltype(&Uad8Millivolts)> && ReadsOnlyBytes<decltype(&Uad8Overlong)> &&
              ReadsOnlyBytes<decltype(&Uio88Inputs)> && ReadsOnlyBytes<decltype(&ElvFrameBody)> &&
              ReadsOnlyBytes<decltype(&IO88Inputs)> && ReadsOnlyBytes<decltype(&ElvFrame)> &&
              ReadsOnlyBytes<decltype(&Csi8Inputs)> && ReadsOnlyBytes<decltype(&Csi8Unescaped)> &&
              ReadsOnlyBytes<decltype(&M232DigitalValue)> && ReadsOnlyBytes<decltype(&M232AnalogValue)>);
static_assert(std::is_invocable_v<decltype(&TakeElvBatInput), const TDeviceBytes&, TElvBatInput&> &&
              !std::is_invocable_v<decltype(&TakeElvBatInput), std::string_view, TElvBatInput&>);
static_assert(std::is_invocable_v<decltype(&FramedInputs), const TFramedProtocol&, const TDeviceBytes&> &&
              !std::is_invocable_v<decltype(&FramedInputs), const TFramedProtocol&, const std::string&> &&
              !std::is_invocable_v<decltype(&FramedOverlong), const TFramedProtocol&, std::string_view>);
static_assert(std::is_invocable_v<decltype(&ElvCollect), TDeviceBytes&, Byte, std::size_t> &&
              !std::is_invocable_v<decltype(&ElvCollect), std::string&, Byte, std::size_t>);
static_assert(std::is_same_v<decltype(TUIO88DInPort::ReplyBytes), TDeviceBytes> &&
              std::is_same_v<decltype(TIO88DInPort::ReplyBytes), TDeviceBytes>);

TEST(ElvFrameTest, BodiesOfFrames)
{
    const struct {
        std::string Frame;
        std::optional<std::string> Body;
    } cases[] = {
        {"\x02" "I\x41\x03", "I\x41"},
        {std::string("\x02\x05\x12\x05\x13\x05\x15\x03"), std::string("\x02\x03\x05")},
        // An unknown escape code reads as 0.
        {std::string("\x02\x05\x20\x03"), std::string(1, '\0')},
        {std::string("\x02\x03"), std::string()},
        // Cut short within an escape, a bare framing byte inside, no ends.
        {std::string("\x02I\x05\x03"), std::nullopt},
        {std::string("\x02I\x02\x03"), std::nullopt},
        {std::string("\x02I\x03\x03"), std::nullopt},
        {std::string("I\x41\x03"), std::nullopt},
        {std::string("\x02I\x41"), std::nullopt},
        {std::string("\x02"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Frame));
        const std::optional<TDeviceBytes> body = ElvFrameBody(TDeviceBytes(c.Frame));
        EXPECT_EQ(body.has_value(), c.Body.has_value());
        if (c.Body) {
            ASSERT_TRUE(body);
            EXPECT_EQ(body->View(), *c.Body);
            EXPECT_EQ(ElvFrameBody(ElvFrame(*body)), body);
        }
    }
}

TEST(ElvFrameTest, CollectedReplies)
{
    const struct {
        std::string Bytes;
        std::string Frame;   // the last frame completed; empty: none
    } cases[] = {
        {"\x02I\x41\x03", "\x02I\x41\x03"},
        // Bytes ahead of a frame and a frame started anew.
        {"xy\x02I\x02I\x05\x15\x03", "\x02I\x05\x15\x03"},
        // Longer than any reply without its end: dropped, and so is its end.
        {"\x02I\x41\x42\x43\x03", ""},
        {"\x03", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Bytes));
        TDeviceBytes held;
        TDeviceBytes last;
        for (const char byte : c.Bytes)
            if (ElvCollect(held, Byte(byte), Uio88ReplyMaxSize))
                last = held;
        EXPECT_EQ(last.View(), c.Frame);
    }
}

} // namespace
