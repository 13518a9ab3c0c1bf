/*
 * Checks how TLineFramer cuts a stream of device bytes into frames, with one table row per
 * behaviour. A row gives a framer, the reads as they arrive, the frames expected, the bytes left
 * waiting and the number refused. A single test body feeds each read into a buffer it owns and
 * takes out all whole frames before the next read. The places where a row splits its input are
 * therefore part of what it checks.
 */
#include "hardware/framework/LineFramer.h"

#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <cctype>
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
    // Rows that leave this out still check it: they expect that no byte was refused.
    std::size_t Refused = 0;           // the bytes the framer dropped
};

// Lets googletest print a case by its name in failure messages instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const TFramerCase& c)
{
    return out << c.Name;
}

// The length counts the delimiter: "abc\r\n" is three bytes of content and two of ending, and the
// frame is returned with both.
const TLineFramer Ended{.Delimiter = "\r\n", .Length = 5, .KeepDelimiter = true};
// Records of four bytes: "#", two digits and a byte nobody reads.
const TLineFramer ByContent{.Length = 4,
                            .Fits = [](std::string_view r) { return r[0] == '#' && std::isdigit(r[1]) && std::isdigit(r[2]); },
                            .Loose = 1};

// Refused counts lost content, not delimiters taken off. KeepStart with limit 4 keeps "abcd" of
// "abcdefg" and "hi" and refuses the other 5 bytes, while the plain limit cuts "abcdefg" into
// "abcd" and "efg" and refuses none. A backlog of 6 given "a\rbb\rccc\r", 9 bytes, drops "a\r",
// leaving 7, then "bb\r", leaving 4, so 5 are refused. In the records by content the loose fourth
// byte is neither part of the frame nor refused, and one at the very end stays held.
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
     {"abcd"}, "xy", 5},
    {"KeepStartHoldsTheLimit", {.Delimiter = "\r", .Limit = 4, .AtLimit = TAtLimit::KeepStart}, {"abcdefg"},
     {}, "abcd", 3},
    {"KeepStartFindsASplitDelimiter", {.Delimiter = "\r\n", .Limit = 3, .AtLimit = TAtLimit::KeepStart},
     {"abcdef\r", "\nz"}, {"abc"}, "z", 3},
    {"KeptDelimiterCountsInTheLimit",
     {.Delimiter = "\n", .Limit = 3, .AtLimit = TAtLimit::KeepStart, .KeepDelimiter = true}, {"ab\nabcdef\n"},
     {"ab\n", "abc"}, "", 4},
    {"KeepEnd", {.Delimiter = "\r", .Limit = 4, .AtLimit = TAtLimit::KeepEnd}, {"abcdefg\r"}, {"defg"}, "", 3},
    {"KeepEndSlides", {.Delimiter = "\r", .Limit = 4, .AtLimit = TAtLimit::KeepEnd}, {"abc", "defg"}, {},
     "defg", 3},
    {"KeepEndFixedLength", {.Length = 2, .Limit = 4, .AtLimit = TAtLimit::KeepEnd}, {"abcde"}, {"ab", "cd"},
     "e"},
    {"BacklogDropsOldestFrames", {.Delimiter = "\r", .Backlog = 6}, {"a\rbb\rccc\r"}, {"ccc"}, "", 5},
    {"BacklogKeepsAnOpenFrame", {.Delimiter = "\r", .Backlog = 3}, {"a\rbcdef"}, {}, "bcdef", 2},
    // Frames of a length that end in a delimiter: a run of another length is
    // refused, and a frame whose delimiter lost a part of it costs itself only.
    {"EndedFrames", Ended, {"ab", "c\r\nxyz\r\n"}, {"abc\r\n", "xyz\r\n"}, ""},
    {"EndedFrameShiftedStart", Ended, {"c\r\nxyz\r\n"}, {"xyz\r\n"}, "", 3},
    {"EndedFrameLostByte", Ended, {"ab\r\nxyz\r\n"}, {"xyz\r\n"}, "", 4},
    {"EndedFrameExtraByte", Ended, {"abcd\r\nxyz\r\n"}, {"xyz\r\n"}, "", 6},
    {"EndedFrameGarbledEnd", Ended, {"abc\r\xFFxyz\r\nuvw\r\n"}, {"xyz\r\n", "uvw\r\n"}, "", 5},
    {"EndedFrameGarbledEndReadAlone", Ended, {"abc\r\xFF", "xyz\r\n"}, {"xyz\r\n"}, "", 5},
    {"EndedFrameLostItsLastEndByte", Ended, {"abc\rxyz\r\n"}, {"xyz\r\n"}, "", 4},
    {"EndedFrameLostItsFirstEndByte", Ended, {"abc\nxyz\r\n"}, {"xyz\r\n"}, "", 4},
    {"EndedFrameLostItsEndByteBeforeASplitFrame", Ended, {"abc\rxy", "z\r\n"}, {"xyz\r\n"}, "", 4},
    {"EndedFrameLostItsWholeEnd", Ended, {"abcxyz\r\n"}, {"xyz\r\n"}, "", 3},
    {"EndedFrameAfterGarbageWithoutDelimiter", Ended, {"qqqqqqq", "xyz\r\n"}, {"xyz\r\n"}, "", 7},
    {"EndedFrameAfterLongGarbage", Ended, {"qqqqqqqqqqqq", "xyz\r\n"}, {"xyz\r\n"}, "", 12},
    {"EndedFrameAfterOneCutShort", Ended, {"ab", "abc\r\n"}, {"abc\r\n"}, "", 2},
    {"EndedFrameAfterOneCutShortReadByteByByte", Ended, {"a", "b", "x", "y", "z", "\r", "\n"}, {"xyz\r\n"}, "", 2},
    {"EndedFrameExtraByteReadByteByByte", Ended, {"a", "b", "c", "c", "\r", "\n", "x", "y", "z", "\r", "\n"},
     {"xyz\r\n"}, "", 6},
    {"EndedFrameWithoutItsDelimiter", {.Delimiter = "\n", .Length = 4}, {"ab\nabc\n"}, {"abc"}, "", 3},
    {"EndedFrameLostItsOnlyEndByte", {.Delimiter = "\n", .Length = 4}, {"abcxyz\n"}, {"xyz"}, "", 3},
    // Records found by their own fields, their loose last byte present or lost.
    {"RecordsByContent", ByContent, {"#12x#34y"}, {"#12", "#34"}, "y"},
    {"RecordThatLostItsLooseEnd", ByContent, {"#12#34y"}, {"#12", "#34"}, "y"},
    {"RecordSplitAcrossReads", ByContent, {"#1", "2x#", "34"}, {"#12", "#34"}, ""},
    {"RecordAfterAShiftedStart", ByContent, {"2x#34y"}, {"#34"}, "y", 1},
    {"RecordAfterGarbage", ByContent, {"#12xab#34y"}, {"#12", "#34"}, "y", 2},
    {"NoRecordInGarbage", ByContent, {"ab#cd"}, {}, "cd", 2},
};

class LineFramerTest : public ::testing::TestWithParam<TFramerCase> {};

TEST_P(LineFramerTest, FramesAndWhatWaits)
{
    const TFramerCase& c = GetParam();
    TDeviceBytes held;
    std::vector<std::string> frames;
    TRefusedBytes refused;
    for (const std::string& read : c.Reads) {
        // The bytes between reads live in the held buffer, passed to both calls, and both add to
        // the same refused count.
        c.Framer.Feed(held, TDeviceBytes(read), &refused);
        // Emptied after every read, as a driver polling its port would see it; feeding everything
        // first would hide the cases with split delimiters. The loop tests the optional and not
        // the frame's length, because an empty frame is valid: "\r\ra\r" gives two of them before
        // "a".
        while (std::optional<TDeviceBytes> frame = c.Framer.Take(held, &refused))
            frames.emplace_back(frame->View());
    }
    EXPECT_EQ(frames, c.Frames);
    EXPECT_EQ(held.View(), c.Held);
    EXPECT_EQ(refused.Count(), c.Refused);
}

// Each row becomes a test of its own, so one failing row does not stop the others. Googletest
// needs the generated names to be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, LineFramerTest, ::testing::ValuesIn(FramerCases), TRowName());

} // namespace
