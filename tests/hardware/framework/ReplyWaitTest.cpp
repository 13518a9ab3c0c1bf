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
        // A device that sent nothing at all did not answer.
        if (!c.RefusedByDevice && c.Dropped == 0)
            EXPECT_EQ(ReportText(wait), "1 requests got no answer and were asked again.");
        else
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

// The report's reason: no answer only while every reply given up had not
// begun and nothing was dropped; anything else is incomplete or surplus.
TEST_F(ReplyWaitTest, TheReportSaysNoAnswerOnlyWhenNoByteOfAReplyCame)
{
    using TReason = TRefusedReport::TReason;
    const struct {
        const char* Name;
        std::size_t Arrived;   // bytes of the reply before the time-out
        Integer Stray;         // bytes before the request
        bool RefusedByDevice;  // the device refused the reply by its content
        TReason Reason;
    } cases[] = {
        {"silent", 0, 0, false, TReason::NoAnswer},
        {"a reply cut short", 2, 0, false, TReason::Damaged},
        {"silent after stray bytes", 0, 3, false, TReason::Damaged},
        {"refused by its content", 0, 0, true, TReason::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TReplyWait wait;
        wait.Start();
        wait.Request(c.Stray);
        if (c.RefusedByDevice) {
            wait.Refuse();
        } else {
            EXPECT_FALSE(wait.Expired(c.Arrived));
            clock_.AdvanceMs(TReplyWait::DefaultTimeoutMs + 1);
            EXPECT_TRUE(wait.Expired(c.Arrived));
        }
        const std::optional<TRefusedReport> report = wait.RefusedReport();
        ASSERT_TRUE(report);
        EXPECT_EQ(report->Reason, c.Reason);
    }
}

// Without a time-out a reply is awaited however long it takes; a reply the
// device refuses lets the next request go at once.
TEST_F(ReplyWaitTest, AnEndlessWaitNeverGivesUpAndAfterARefusalAsksAtOnce)
{
    TReplyWait wait = TReplyWait::Endless();
    wait.Start();
    wait.Request(0);
    for (const Integer ms : {1100, 1500, 5000, 60000}) {
        clock_.AdvanceMs(ms);
        EXPECT_FALSE(wait.Expired(0));
        EXPECT_TRUE(wait.Awaiting());
    }
    wait.Refuse();
    EXPECT_TRUE(wait.Ready(0));
}

} // namespace
