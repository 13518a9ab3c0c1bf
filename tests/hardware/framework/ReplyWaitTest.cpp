// The reply wait on the fake clock: when a reply counts as refused (no byte
// came for the time-out, counted from the request or the last byte, however
// fast the reader takes them), the device's own time to answer, the quiet
// after a given-up reply in which its late answer is dropped, and the
// once-per-run report of refused replies and dropped bytes.
#include "hardware/framework/ReplyWait.h"

#include "engine/Language.h"
#include "platform/Clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ReplyWaitTest : public ::testing::Test {
protected:
    TFakeClock clock_;
    TScopedClock scope_{clock_};
};

// The text of the report the wait gives now, empty when it gives none.
std::string ReportText(TReplyWait& wait)
{
    const std::optional<TRefusedReport> report = wait.RefusedReport();
    return report ? report->Detail : std::string();
}

TEST_F(ReplyWaitTest, AReplyIsRefusedOnlyAfterTheTimeOutWithoutAnyChangeOnTheLine)
{
    struct TLook {
        Integer AdvanceMs;
        std::size_t Arrived;   // every byte that reached the program so far
        bool Expired;
    };
    const struct {
        const char* Name;
        Cardinal OwnMs;
        std::vector<TLook> Looks;
    } cases[] = {
        {"silent line", 0, {{1000, 0, false}, {1, 0, true}}},
        {"bytes arriving restart the wait", 0, {{900, 3, false}, {900, 5, false}, {1000, 5, false}, {1, 5, true}}},
        // The reader takes each byte as it comes: the queue stays empty,
        // yet the reply moves.
        {"a reply read as fast as it comes", 0, {{900, 1, false}, {900, 2, false}, {900, 3, false}, {900, 4, false}}},
        {"bytes purged restart it too", 0, {{900, 4, false}, {900, 3, false}, {1001, 3, true}}},
        {"nothing after the refusal", 0, {{1001, 0, true}, {5000, 0, false}}},
        {"the device's own time to answer", 2550, {{3550, 0, false}, {1, 0, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TReplyWait wait(c.OwnMs);
        wait.Start();
        wait.Request(0);
        for (const TLook& look : c.Looks) {
            clock_.AdvanceMs(look.AdvanceMs);
            EXPECT_EQ(wait.Expired(look.Arrived), look.Expired);
        }
    }
    TReplyWait taken;
    taken.Request(0);
    taken.Taken();
    clock_.AdvanceMs(5000);
    EXPECT_FALSE(taken.Expired(0));
}

TEST_F(ReplyWaitTest, AfterAGivenUpReplyTheNextRequestWaitsForAsLongAQuietAndItsLateAnswerIsDropped)
{
    struct TLook {
        Integer AdvanceMs;
        Integer Waiting;   // bytes on the line at the look
        bool Ready;
    };
    const struct {
        const char* Name;
        bool RefusedByDevice;
        std::vector<TLook> Looks;
        std::size_t Dropped;
    } cases[] = {
        {"a silent device", false, {{0, 0, false}, {1000, 0, false}, {1, 0, true}}, 0},
        {"its late answer dropped, the quiet begun again", false,
         {{100, 2, false}, {999, 0, false}, {2, 0, true}}, 2},
        {"an answer trickling in", false, {{600, 1, false}, {600, 1, false}, {600, 1, false}, {1001, 0, true}}, 3},
        {"a reply the device refused", true, {{0, 3, false}, {1001, 0, true}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TReplyWait wait;
        wait.Start();
        EXPECT_TRUE(wait.Ready(0));
        wait.Request(0);
        EXPECT_FALSE(wait.Ready(0));   // awaited
        if (c.RefusedByDevice) {
            wait.Refuse();
        } else {
            clock_.AdvanceMs(TReplyWait::DefaultTimeoutMs + 1);
            ASSERT_TRUE(wait.Expired(0));
        }
        EXPECT_FALSE(wait.Awaiting());
        for (const TLook& look : c.Looks) {
            clock_.AdvanceMs(look.AdvanceMs);
            EXPECT_EQ(wait.Ready(look.Waiting), look.Ready);
        }
        // A ready wait stays ready until the next request.
        EXPECT_TRUE(wait.Ready(5));
        LanguageIndex = 1;
        EXPECT_THAT(ReportText(wait), ::testing::HasSubstr("1 replies were refused and asked again; " +
                                                           std::to_string(c.Dropped) + " bytes"));
        LanguageIndex = 0;
    }
}

TEST_F(ReplyWaitTest, RefusedRepliesAndDroppedBytesAreToldOncePerRun)
{
    LanguageIndex = 1;
    TReplyWait wait;
    wait.Start();
    wait.Request(0);
    wait.Taken();
    EXPECT_EQ(ReportText(wait), "");   // a run without a fault says nothing
    wait.Request(3);                   // three stray bytes before a request
    clock_.AdvanceMs(TReplyWait::DefaultTimeoutMs + 1);
    EXPECT_TRUE(wait.Expired(0));
    wait.Refuse();
    EXPECT_THAT(ReportText(wait),
                ::testing::StartsWith("2 replies were refused and asked again; 3 bytes answered no request and were dropped."));
    wait.Dropped(1);
    EXPECT_EQ(ReportText(wait), "");   // once per run
    wait.Start();
    EXPECT_EQ(ReportText(wait), "");
    wait.Dropped(2);
    EXPECT_THAT(ReportText(wait),
                ::testing::StartsWith("0 replies were refused and asked again; 2 bytes answered no request and were dropped."));
    LanguageIndex = 0;
}

} // namespace
