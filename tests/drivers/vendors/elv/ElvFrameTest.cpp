// The ELV frame codec's decisions on frames that are not whole: what a body
// reads as, and what collecting a reply byte by byte keeps.
#include "drivers/vendors/elv/ElvFrame.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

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
        EXPECT_EQ(ElvFrameBody(c.Frame), c.Body);
        if (c.Body) {
            EXPECT_EQ(ElvFrameBody(ElvFrame(*c.Body).View()), c.Body);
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
        std::string text;
        std::string last;
        for (const char byte : c.Bytes)
            if (ElvCollect(text, Byte(byte), Uio88ReplyMaxSize))
                last = text;
        EXPECT_EQ(last, c.Frame);
    }
}

} // namespace
