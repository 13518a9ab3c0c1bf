// The reply wait on the fake clock: when a reply counts as refused (no byte
// came or went for the time-out, counted from the request or the last
// change), and the once-per-run report of refused replies and dropped bytes.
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
        Integer Queued;
        bool Expired;
    };
    const struct {
        const char* Name;
        std::vector<TLook> Looks;
    } cases[] = {
        {"silent line", {{1000, 0, false}, {1, 0, true}}},
        {"bytes arriving restart the wait", {{900, 3, false}, {900, 5, false}, {1000, 5, false}, {1, 5, true}}},
        {"bytes read away restart it too", {{900, 4, false}, {900, 3, false}, {1001, 3, true}}},
        {"nothing after the refusal", {{1001, 0, true}, {5000, 0, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TReplyWait wait;
        wait.Start();
        wait.Request(0);
        for (const TLook& look : c.Looks) {
            clock_.AdvanceMs(look.AdvanceMs);
            EXPECT_EQ(wait.Expired(look.Queued), look.Expired);
        }
    }
    TReplyWait taken;
    taken.Request(0);
    taken.Taken();
    clock_.AdvanceMs(5000);
    EXPECT_FALSE(taken.Expired(0));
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
