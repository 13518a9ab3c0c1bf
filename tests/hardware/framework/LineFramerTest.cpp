#include "hardware/framework/LineFramer.h"

#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TAtLimit = TLineFramer::TAtLimit;

struct TFramerCase {
    const char* Name;
    TLineFramer Framer;
    std::vector<std::string> Reads;    // each fed, then every whole frame taken
    std::vector<std::string> Frames;
    std::string Held;                  // what waits after the last read
};

std::ostream& operator<<(std::ostream& out, const TFramerCase& c)
{
    return out << c.Name;
}

const TFramerCase FramerCases[] = {
    {"EmptyInput", {.Delimiter = "\r"}, {""}, {}, ""},
    {"DelimiterDropped", {.Delimiter = "\r\n"}, {"xy\r\nz"}, {"xy"}, "z"},
    {"EmptyFrames", {.Delimiter = "\r"}, {"\r\ra\r"}, {"", "", "a"}, ""},
    {"DelimiterSplitAcrossReads", {.Delimiter = "\r\n"}, {"xy\r", "\nab\r\n"}, {"xy", "ab"}, ""},
    {"FrameSplitAcrossReads", {.Delimiter = "\r"}, {"x", "y", "z\r"}, {"xyz"}, ""},
    {"DelimiterKept", {.Delimiter = "\n", .KeepDelimiter = true}, {"ab\ncd"}, {"ab\n"}, "cd"},
    {"ByteAfterDelimiterDropped", {.Delimiter = "\r", .DropAfter = 1}, {"8\r", "\n12\r\n"}, {"8", "\n12"}, ""},
    {"FixedLength", {.Length = 3}, {"abcd", "ef", "g"}, {"abc", "def"}, "g"},
    {"NoDelimiterNoLength", {}, {"abc", "def"}, {}, "abcdef"},
    {"CutAtLimit", {.Delimiter = "\r", .Limit = 4}, {"abcdefg\r"}, {"abcd", "efg"}, ""},
    {"CutWithoutDelimiter", {.Delimiter = "\r", .Limit = 4}, {"abcdefghi"}, {"abcd", "efgh"}, "i"},
    {"FrameOfTheLimitWaitsForItsDelimiter", {.Delimiter = "\r\n", .Limit = 4}, {"abcd\r", "\n"}, {"abcd"}, ""},
    {"KeepStart", {.Delimiter = "\r", .Limit = 4, .AtLimit = TAtLimit::KeepStart}, {"abcdefg", "hi\rxy"},
     {"abcd"}, "xy"},
    {"KeepStartHoldsTheLimit", {.Delimiter = "\r", .Limit = 4, .AtLimit = TAtLimit::KeepStart}, {"abcdefg"},
     {}, "abcd"},
    {"KeepStartFindsASplitDelimiter", {.Delimiter = "\r\n", .Limit = 3, .AtLimit = TAtLimit::KeepStart},
     {"abcdef\r", "\nz"}, {"abc"}, "z"},
    {"KeptDelimiterCountsInTheLimit",
     {.Delimiter = "\n", .Limit = 3, .AtLimit = TAtLimit::KeepStart, .KeepDelimiter = true}, {"ab\nabcdef\n"},
     {"ab\n", "abc"}, ""},
    {"KeepEnd", {.Delimiter = "\r", .Limit = 4, .AtLimit = TAtLimit::KeepEnd}, {"abcdefg\r"}, {"defg"}, ""},
    {"KeepEndSlides", {.Delimiter = "\r", .Limit = 4, .AtLimit = TAtLimit::KeepEnd}, {"abc", "defg"}, {},
     "defg"},
    {"KeepEndFixedLength", {.Length = 2, .Limit = 4, .AtLimit = TAtLimit::KeepEnd}, {"abcde"}, {"ab", "cd"},
     "e"},
    {"BacklogDropsOldestFrames", {.Delimiter = "\r", .Backlog = 6}, {"a\rbb\rccc\r"}, {"ccc"}, ""},
    {"BacklogKeepsAnOpenFrame", {.Delimiter = "\r", .Backlog = 3}, {"a\rbcdef"}, {}, "bcdef"},
};

class LineFramerTest : public ::testing::TestWithParam<TFramerCase> {};

TEST_P(LineFramerTest, FramesAndWhatWaits)
{
    const TFramerCase& c = GetParam();
    std::string held;
    std::vector<std::string> frames;
    for (const std::string& read : c.Reads) {
        c.Framer.Feed(held, read);
        while (std::optional<std::string> frame = c.Framer.Take(held))
            frames.push_back(std::move(*frame));
    }
    EXPECT_EQ(frames, c.Frames);
    EXPECT_EQ(held, c.Held);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineFramerTest, ::testing::ValuesIn(FramerCases), TRowName());

} // namespace
