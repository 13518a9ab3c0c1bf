// The reply wait's turns on a pseudo-terminal behind a COM number, on the
// fake clock: when a reply counts as refused (no byte came for the time-out
// since the request, nor, once a reply began, for its pace since the last,
// however fast the reader takes them; bytes the reader passes over count
// for nothing), the device's own time to answer and a begun reply's pace,
// the quiet since the last byte after a given-up reply in which its late
// answer is dropped, the newest of several replies waiting, the quiet after
// an answer to a request asked twice, the late answers of every re-ask of a
// slow device, the turn that takes a reply and asks again at once, and the
// once-per-run report of refused replies and dropped bytes.
#include "hardware/framework/ReplyWait.h"

#include "engine/Language.h"
#include "fakes/ComPortFolder.h"
#include "fakes/PtyPair.h"
#include "platform/Clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using TTurn = TReplyWait::TTurn;

class ReplyWaitTest : public ::testing::Test {
protected:
    static constexpr TPort Com = 5;
    static constexpr int PeerWaitMs = 5000;

    void SetUp() override
    {
        folder_.Map({{Com, pty_.PortName()}});
        ASSERT_TRUE(line_.Open());
    }

    // The device sends bytes; they are on the line when it returns.
    void DeviceSends(const std::string& bytes)
    {
        const std::size_t before = line_.Arrived();
        pty_.Device.Write(bytes);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PeerWaitMs);
        while (line_.Arrived() < before + bytes.size() && std::chrono::steady_clock::now() < deadline)
            line_.Available(20);
        ASSERT_EQ(line_.Arrived(), before + bytes.size());
    }
    // A turn whose step asks (a request of one byte) when nothing is
    // awaited and otherwise does what awaited does.
    template <class Awaited>
    TTurn AskOr(TReplyWait& wait, Awaited&& awaited)
    {
        return wait.Turn(line_, [&] {
            if (wait.Awaiting()) {
                awaited();
                return;
            }
            line_.Write(TDeviceBytes::FromText("?"));
            wait.Await(replyBytes_);
            ++requests_;
        });
    }
    TTurn AskOrWait(TReplyWait& wait)
    {
        return AskOr(wait, [] {});
    }
    // A turn of a device whose reply is two bytes: taken into reply once both came.
    TTurn AskOrTakeTwo(TReplyWait& wait, std::string& reply)
    {
        return AskOr(wait, [&] {
            if (line_.Available() < 2)
                return;
            reply = line_.Read(2).View();
            wait.Taken();
        });
    }
    // The text of the report the wait gives now, empty when it gives none.
    static std::string ReportText(TReplyWait& wait)
    {
        const std::optional<TRefusedReport> report = wait.RefusedReport();
        return report ? report->Detail : std::string();
    }

    TFakeClock clock_;
    TScopedClock scope_{clock_};
    TPtyPair pty_;
    TComPortFolder folder_;
    TComTransport line_{Com};
    int requests_ = 0;
    std::size_t replyBytes_ = 0;   // the fixed length its replies have; 0: none
};

TEST_F(ReplyWaitTest, AReplyIsRefusedOnlyAfterTheTimeOutWithoutAnyByteOnTheLine)
{
    enum class TStep { Nothing, ReadAll, PassOver };
    struct TLook {
        Integer AdvanceMs;
        const char* Sent;   // by the device before the look
        TTurn Turn;
    };
    const struct {
        const char* Name;
        Cardinal OwnMs;
        TStep Step;   // what the awaiting step does with the bytes
        std::vector<TLook> Looks;
    } cases[] = {
        {"silent line", 0, TStep::Nothing, {{1000, "", TTurn::Waiting}, {1, "", TTurn::Refused}}},
        {"bytes arriving move the wait on", 0, TStep::Nothing,
         {{900, "abc", TTurn::Waiting}, {900, "de", TTurn::Waiting}, {1000, "", TTurn::Waiting}, {1, "", TTurn::Refused}}},
        // The reader takes each byte as it comes: the queue stays empty,
        // yet the reply moves.
        {"a reply read as fast as it comes", 0, TStep::ReadAll,
         {{900, "a", TTurn::Waiting}, {900, "b", TTurn::Waiting}, {900, "c", TTurn::Waiting}, {900, "d", TTurn::Waiting}}},
        {"the device's own time to answer", 2550, TStep::Nothing, {{3550, "", TTurn::Waiting}, {1, "", TTurn::Refused}}},
        // Another module's traffic, a byte every half time-out: kept as a
        // reply's start, it holds the wait no longer than the time-out after
        // the last; passed over, it holds nothing.
        {"stray bytes kept", 0, TStep::Nothing,
         {{500, "x", TTurn::Waiting}, {500, "x", TTurn::Waiting}, {1000, "", TTurn::Waiting}, {1, "", TTurn::Refused}}},
        {"stray bytes passed over", 0, TStep::PassOver,
         {{500, "x", TTurn::Waiting}, {500, "x", TTurn::Waiting}, {1, "", TTurn::Refused}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        line_.Purge();
        TReplyWait wait(c.OwnMs);
        wait.Start();
        ASSERT_EQ(AskOrWait(wait), TTurn::Waiting);
        for (const TLook& look : c.Looks) {
            clock_.AdvanceMs(look.AdvanceMs);
            DeviceSends(look.Sent);
            EXPECT_EQ(AskOr(wait,
                            [&] {
                                if (c.Step == TStep::ReadAll)
                                    line_.Read(100);
                                if (c.Step == TStep::PassOver)
                                    wait.Dropped(line_.Read(100).Size());
                            }),
                      look.Turn);
        }
    }
}

TEST_F(ReplyWaitTest, ATakenReplyEndsTheTurnWithoutATimeOutAndTheNextTurnAsksAgain)
{
    TReplyWait wait;
    wait.Start();
    AskOrWait(wait);
    DeviceSends("ok");
    clock_.AdvanceMs(500);
    EXPECT_EQ(AskOr(wait,
                    [&] {
                        EXPECT_EQ(line_.Read(10).View(), "ok");
                        wait.Taken();
                    }),
              TTurn::Over);
    clock_.AdvanceMs(5000);
    EXPECT_EQ(AskOrWait(wait), TTurn::Waiting);   // asked again
    EXPECT_EQ(requests_, 2);
    EXPECT_EQ(ReportText(wait), "");
}

TEST_F(ReplyWaitTest, AfterAGivenUpReplyTheNextRequestWaitsUntilTheLineStayedQuietSinceItsLastByte)
{
    struct TLook {
        Integer AdvanceMs;
        const char* Sent;   // by the device before the look
        bool Asked;         // the turn asked again
    };
    const struct {
        const char* Name;
        bool RefusedByDevice;
        const char* During;   // sent 100 ms into the wait, never read
        std::vector<TLook> Looks;
        std::size_t Dropped;
    } cases[] = {
        // Quiet since the request already: asked again at once.
        {"a silent device", false, "", {{0, "", true}}, 0},
        {"a reply's start the device never read", false, "a", {{0, "", true}}, 1},
        {"its late answer dropped, the quiet begun again", false, "", {{100, "ab", false}, {999, "", false}, {2, "", true}}, 2},
        {"an answer trickling in", false, "", {{600, "a", false}, {600, "b", false}, {600, "c", false}, {1001, "", true}}, 3},
        {"a reply the device refused", true, "", {{0, "xyz", false}, {1001, "", true}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        line_.Purge();
        requests_ = 0;
        TReplyWait wait;
        wait.Start();
        AskOrWait(wait);
        if (c.RefusedByDevice) {
            EXPECT_EQ(AskOr(wait, [&] { wait.Refuse(); }), TTurn::Refused);
        } else {
            if (*c.During) {
                clock_.AdvanceMs(100);
                DeviceSends(c.During);
                EXPECT_EQ(AskOrWait(wait), TTurn::Waiting);
            }
            clock_.AdvanceMs(TReplyWait::DefaultTimeoutMs + 1);
            ASSERT_EQ(AskOrWait(wait), TTurn::Refused);
        }
        EXPECT_FALSE(wait.Awaiting());
        for (const TLook& look : c.Looks) {
            clock_.AdvanceMs(look.AdvanceMs);
            DeviceSends(look.Sent);
            const int before = requests_;
            AskOrWait(wait);
            EXPECT_EQ(requests_ - before, look.Asked ? 1 : 0);
        }
        EXPECT_TRUE(wait.Awaiting());
        EXPECT_EQ(line_.Available(), 0);   // the late answer did not stay for the new request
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
    AskOrWait(wait);
    AskOr(wait, [&] { wait.Taken(); });
    EXPECT_EQ(ReportText(wait), "");   // a run without a fault says nothing
    DeviceSends("abc");                // three stray bytes before a request
    AskOrWait(wait);
    clock_.AdvanceMs(TReplyWait::DefaultTimeoutMs + 1);
    EXPECT_EQ(AskOrWait(wait), TTurn::Refused);
    clock_.AdvanceMs(TReplyWait::DefaultTimeoutMs + 1);
    AskOrWait(wait);
    EXPECT_EQ(AskOr(wait, [&] { wait.Refuse(); }), TTurn::Refused);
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
// The line carried replies earlier in the run: only this request's bytes count.
TEST_F(ReplyWaitTest, TheReportSaysNoAnswerOnlyWhenNoByteOfAReplyCame)
{
    using TReason = TRefusedReport::TReason;
    const struct {
        const char* Name;
        const char* Arrived;   // bytes of the reply before the time-out
        const char* Stray;     // bytes before the request
        bool RefusedByDevice;  // the device refused the reply by its content
        TReason Reason;
    } cases[] = {
        {"silent", "", "", false, TReason::NoAnswer},
        {"a reply cut short", "ab", "", false, TReason::Damaged},
        {"silent after stray bytes", "", "abc", false, TReason::Damaged},
        {"refused by its content", "", "", true, TReason::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TReplyWait wait;
        wait.Start();
        // An earlier exchange of the run, answered and read.
        AskOrWait(wait);
        DeviceSends("ok");
        AskOr(wait, [&] {
            line_.Read(2);
            wait.Taken();
        });
        ASSERT_EQ(ReportText(wait), "");
        DeviceSends(c.Stray);
        AskOrWait(wait);
        if (c.RefusedByDevice) {
            AskOr(wait, [&] { wait.Refuse(); });
        } else {
            DeviceSends(c.Arrived);
            EXPECT_EQ(AskOrWait(wait), TTurn::Waiting);
            clock_.AdvanceMs(TReplyWait::DefaultTimeoutMs + 1);
            EXPECT_EQ(AskOrWait(wait), TTurn::Refused);
        }
        const std::optional<TRefusedReport> report = wait.RefusedReport();
        ASSERT_TRUE(report);
        EXPECT_EQ(report->Reason, c.Reason);
        line_.Purge();
        clock_.AdvanceMs(TReplyWait::DefaultTimeoutMs + 1);
    }
}

// Several replies waiting for one request. Framed: a first asking's answer
// is the first whole one of the reply's shape, what follows it answers
// nothing; a re-ask may see the given-up asking's answer first (it came
// with the re-ask's): the newest whole one is read, or none while a newer
// one is on its way. The others are dropped
// and told. Replies without marks are refused, but for one reply sent
// again whole at once.
TEST_F(ReplyWaitTest, OfSeveralRepliesWaitingTheOneThatAnswersIsReadOrNone)
{
    const TLineFramer lines{.Delimiter = "\r", .Limit = 8};
    // A reply's shape: three letters.
    const TReplyWait::TFits fits = [](const TDeviceBytes& frame) { return frame.Size() == 3; };
    const struct {
        const char* Name;
        std::vector<const char*> Comes;   // before each look
        const char* Read;                 // at the last look; empty: none
        std::size_t Length;               // replies of a known length without marks; 0: framed
        bool Refused;
        std::size_t Dropped;              // bytes of the others
        bool Reasked = false;             // the request asks again after an unheard give-up
    } cases[] = {
        {"one framed", {"new\r"}, "new", 0, false, 0},
        {"two framed", {"new\rbad\r"}, "new", 0, false, 4},
        {"a copy still coming", {"new\rne"}, "new", 0, false, 2},
        {"noise before it", {"noisy\rnew\rbad\r"}, "new", 0, false, 10},
        {"two framed, asked again", {"old\rnew\r"}, "new", 0, false, 4, true},
        {"a newer one still coming, asked again", {"old\rne"}, "", 0, false, 4, true},
        {"a newer one come whole, asked again", {"old\rne", "w\r"}, "new", 0, false, 4, true},
        {"one of its length", {"new"}, "new", 3, false, 0},
        // Two unmarked replies cannot be told from noise of their length.
        {"two of its length", {"oldnew"}, "", 3, true, 0},
        {"neither a reply nor two", {"oldn"}, "", 3, true, 0},
        // One reply sent again at once answers its request each time.
        {"one of its length twice", {"newnew"}, "new", 3, false, 3},
        {"one of its length thrice", {"newnewnew"}, "new", 3, false, 6},
        // A burst of one byte over and over is a stuck line as likely.
        {"one byte over thrice", {"xxxxxxxxx"}, "", 3, true, 0},
        {"a shorter burst over thrice", {"abababababab"}, "", 4, true, 0},
        // A longer run of one burst is a line's noise as likely.
        {"one of its length four times", {"newnewnewnew"}, "", 3, true, 0},
        {"one of its length and a part", {"newnewne"}, "", 3, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        line_.Purge();
        TReplyWait wait;
        wait.Start();
        AskOrWait(wait);
        if (c.Reasked) {
            clock_.AdvanceMs(TReplyWait::DefaultTimeoutMs + 1);
            ASSERT_EQ(AskOrWait(wait), TTurn::Refused);
            clock_.AdvanceMs(TReplyWait::DefaultTimeoutMs + 1);
            AskOrWait(wait);
            ASSERT_TRUE(wait.Awaiting());
            line_.Purge();
        }
        TDeviceBytes held;
        std::optional<TDeviceBytes> read;
        for (const char* bytes : c.Comes) {
            DeviceSends(bytes);
            AskOr(wait, [&] {
                if (!c.Length)
                    read = wait.AnswerFrame(line_, lines, held, fits);
                else if (line_.Available() >= Integer(c.Length))
                    read = wait.ReadRest(line_, {}, c.Length, c.Length);
                if (read)
                    wait.Taken();
            });
        }
        EXPECT_EQ(read.value_or(TDeviceBytes()).View(), c.Read);
        EXPECT_EQ(wait.Awaiting(), !*c.Read && !c.Refused);
        LanguageIndex = 1;
        const std::string told = ReportText(wait);
        LanguageIndex = 0;
        if (c.Refused)
            EXPECT_THAT(told, ::testing::HasSubstr("1 replies were refused"));
        else if (c.Dropped > 0)
            EXPECT_THAT(told, ::testing::HasSubstr(std::to_string(c.Reasked ? 1 : 0) +
                                                   " replies were refused and asked again; " +
                                                   std::to_string(c.Dropped) + " bytes"));
        else
            EXPECT_EQ(told, "");
    }
}

// A device whose replies have a fixed length, its answer just too late:
// come whole after the give-up, nothing more of it is on its way and the
// re-ask goes at the next turn; a part of it holds the re-ask until the
// line stayed quiet, as a reply of no fixed length does.
TEST_F(ReplyWaitTest, AGivenUpAnswerComeWholeLetsTheReAskGoAtOnce)
{
    const struct {
        const char* Name;
        std::size_t Length;
        const char* Came;
        bool AtOnce;
    } cases[] = {
        {"whole", 3, "abc", true},
        {"a part", 3, "ab", false},
        {"no fixed length", 0, "abc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        line_.Purge();
        replyBytes_ = c.Length;
        requests_ = 0;
        TReplyWait wait;
        wait.Start();
        AskOrWait(wait);
        clock_.AdvanceMs(TReplyWait::DefaultTimeoutMs + 1);
        ASSERT_EQ(AskOrWait(wait), TTurn::Refused);
        DeviceSends(c.Came);
        clock_.AdvanceMs(20);
        AskOrWait(wait);
        EXPECT_EQ(requests_, c.AtOnce ? 2 : 1);
        clock_.AdvanceMs(TReplyWait::DefaultTimeoutMs + 1);
        AskOrWait(wait);
        EXPECT_EQ(requests_, 2) << "not asked again after the quiet";
        EXPECT_EQ(line_.Available(), 0);
    }
}

// A request asked again may be answered twice (the first asking's answer
// came late): after the one read, the other is dropped while the line stays
// quiet for as long as that answer took, and only then is the next asked.
TEST_F(ReplyWaitTest, AfterAnAnswerToARequestAskedAgainItsOtherAnswerIsDropped)
{
    TReplyWait wait;
    wait.Start();
    AskOrWait(wait);
    EXPECT_FALSE(wait.AskingAgain());
    clock_.AdvanceMs(TReplyWait::DefaultTimeoutMs + 1);
    ASSERT_EQ(AskOrWait(wait), TTurn::Refused);
    EXPECT_TRUE(wait.AskingAgain());
    AskOrWait(wait);
    EXPECT_EQ(requests_, 2);
    clock_.AdvanceMs(100);   // 1101 ms after the first asking
    DeviceSends("1");
    EXPECT_EQ(AskOr(wait,
                    [&] {
                        line_.Read(1);
                        wait.Taken();
                    }),
              TTurn::Over);
    clock_.AdvanceMs(500);
    DeviceSends("2");   // the re-ask's answer, as late
    AskOrWait(wait);
    clock_.AdvanceMs(1101);
    AskOrWait(wait);
    EXPECT_EQ(requests_, 2) << "the next request went before the other answer could come";
    clock_.AdvanceMs(1);
    AskOrWait(wait);
    EXPECT_EQ(requests_, 3);
    EXPECT_EQ(line_.Available(), 0);
}

// A prompt device that answers every asking, each as late, beyond its
// bound: asked three times before its first answer comes, the answers of
// the re-asks follow one by one and are dropped, never read as the next
// request's. Each request names itself (a re-ask the same), each answer
// the request it answers.
TEST_F(ReplyWaitTest, EveryReAsksLateAnswerIsDroppedAndOnlyEachRequestsOwnIsTaken)
{
    const struct {
        const char* Name;
        int LateMs;
    } cases[] = {
        // Asked at 0, 270 and 540 ms, each given up 260 ms after it.
        {"the first answer comes while the third asking is awaited", 700},
        {"the first answer comes in the quiet after the third asking", 805},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        line_.Purge();
        TReplyWait wait = TReplyWait::Answering(50);
        wait.Start();
        char request = '@';
        std::vector<std::pair<int, char>> answers;   // when, which request
        std::string taken;
        for (int ms = 0; ms <= 8000; ms += 10) {
            wait.Turn(line_, [&] {
                if (wait.Awaiting()) {
                    if (line_.Available() == 0)
                        return;
                    const std::string answer(line_.Read(1).View());
                    EXPECT_EQ(answer, std::string(1, request)) << "at " << ms << " ms";
                    taken += answer;
                    wait.Taken();
                    return;
                }
                if (!wait.AskingAgain())
                    ++request;
                line_.Write(TDeviceBytes::Of(static_cast<Byte>(request)));
                wait.Await();
                answers.emplace_back(ms + c.LateMs, request);
            });
            clock_.AdvanceMs(10);
            while (!answers.empty() && answers.front().first <= ms + 10) {
                DeviceSends(std::string(1, answers.front().second));
                answers.erase(answers.begin());
            }
        }
        // Read at its own pace once the first answers came.
        EXPECT_GE(taken.size(), 5u) << taken;
    }
}

// A line that carries a stray byte every half time-out (another module's
// traffic) holds a request back for three time-outs at most: after a
// give-up, and after the answer to a request asked again; also where the
// wait follows its device, whose strays would otherwise raise the time-out
// the quiet is measured by.
TEST_F(ReplyWaitTest, AQuietWaitEndsAfterThreeTimeOutsOnALineThatNeverGoesQuiet)
{
    struct TCase {
        const char* Name;
        TReplyWait Wait;
    };
    const TCase cases[] = {
        {"a fixed time-out", TReplyWait()},
        {"a prompt device's", TReplyWait::Answering(100)},
        {"the patient wait", TReplyWait::Patient()},
    };
    for (const TCase& c : cases) {
        for (const bool answered : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (answered ? ", after the answer to a re-ask" : ", after a give-up"));
            line_.Purge();
            requests_ = 0;
            TReplyWait wait = c.Wait;
            wait.Start();
            const int timeoutMs = int(wait.TimeoutMs());
            AskOrWait(wait);
            clock_.AdvanceMs(Cardinal(timeoutMs) + 1);
            ASSERT_EQ(AskOrWait(wait), TTurn::Refused);
            if (answered) {
                AskOrWait(wait);
                ASSERT_EQ(requests_, 2);
                DeviceSends("1");
                ASSERT_EQ(AskOr(wait,
                                [&] {
                                    line_.Read(1);
                                    wait.Taken();
                                }),
                          TTurn::Over);
            }
            // The time-out the quiet began with.
            const int quietTimeoutMs = int(wait.TimeoutMs());
            const int before = requests_;
            int ms = 0;
            for (; requests_ == before && ms <= 30000; ms += 10) {
                if (ms % (quietTimeoutMs / 2) == 0)
                    DeviceSends("\x33");
                AskOrWait(wait);
                clock_.AdvanceMs(10);
            }
            EXPECT_EQ(requests_, before + 1) << "no request in 30 s";
            EXPECT_LE(ms, 3 * quietTimeoutMs + 20);
        }
    }
}

// A device that was off for a while, every asking given up and none heard
// (30 s, 2 min), or whose every answer for a minute was refused by its
// content, then one stray byte on its line (a power-up glitch, another
// module's traffic) while a request is awaited or in the quiet after one was
// given up: it is asked again within three of its time-outs and a reply's
// pace, never held for as long as it was off, and its answers from then on
// are read.
TEST_F(ReplyWaitTest, ADeviceBackFromAnOutageIsAskedAgainSoonAfterAStrayByte)
{
    struct TCase {
        const char* Name;
        TReplyWait Wait;
    };
    const TCase waits[] = {
        {"a fixed time-out", TReplyWait()},
        {"a prompt device's", TReplyWait::Answering(50)},
        {"the patient wait", TReplyWait::Patient()},
    };
    const struct {
        const char* Name;
        int OffMs;
        bool Refused;
    } outages[] = {{"off 30 s", 30'000, false}, {"off 2 min", 120'000, false}, {"refused for 1 min", 60'000, true}};
    for (const TCase& c : waits)
        for (const auto& outage : outages)
            for (const bool inTheQuiet : {false, true}) {
                // Refused answers leave no request awaited for long.
                if (outage.Refused && !inTheQuiet)
                    continue;
                SCOPED_TRACE(std::string(c.Name) + ", " + outage.Name + (inTheQuiet ? ", in the quiet" : ", in the wait"));
                line_.Purge();
                requests_ = 0;
                TReplyWait wait = c.Wait;
                wait.Start();
                const int timeoutMs = int(wait.TimeoutMs());
                int askedAt = -1;
                int strayAt = -1;
                int askedAfterStray = -1;
                int taken = 0;
                int ms = 0;
                for (; ms <= outage.OffMs + 60'000 && (strayAt < 0 || ms <= strayAt + 5 * timeoutMs + 5000); ms += 10) {
                    const int before = requests_;
                    const TTurn turn = AskOr(wait, [&] {
                        if (line_.Available() == 0)
                            return;
                        line_.Read(16);
                        if (strayAt < 0) {
                            wait.Rejected();
                        } else {
                            ++taken;
                            wait.Taken();
                        }
                    });
                    if (requests_ != before) {
                        askedAt = ms;
                        if (strayAt >= 0 && askedAfterStray < 0)
                            askedAfterStray = ms - strayAt;
                        // Refused for the outage's time, then silent until the stray byte.
                        if (strayAt >= 0 || (outage.Refused && ms < outage.OffMs))
                            DeviceSends("A");
                    }
                    // One stray byte once the outage's time passed: half a
                    // time-out after a request, or after its give-up.
                    if (strayAt < 0 && ms >= outage.OffMs &&
                        (inTheQuiet ? turn == TTurn::Refused : ms == askedAt + timeoutMs / 2 / 10 * 10)) {
                        if (inTheQuiet)
                            clock_.AdvanceMs(Cardinal(timeoutMs / 2));
                        DeviceSends("\x33");
                        strayAt = ms;
                    }
                    clock_.AdvanceMs(10);
                }
                ASSERT_GE(strayAt, 0) << "no give-up after the outage";
                EXPECT_GE(askedAfterStray, 0) << "never asked again after the stray byte";
                EXPECT_LE(askedAfterStray, 4 * timeoutMs + 20);
                EXPECT_GT(taken, 0);
            }
}

// A prompt device answering later than its bound is slow, not lost: the
// answer to its re-ask raises the time-out to what that answer took since
// the first asking (the patient wait at most), so its next answer as late
// is read as its own; a prompt answer brings the bound back.
TEST_F(ReplyWaitTest, APromptDevicesTimeOutFollowsTheTimeItsAnswersTake)
{
    TReplyWait wait = TReplyWait::Answering(50);
    wait.Start();
    const Cardinal bound = 50 + TReplyWait::LatencyMs;
    ASSERT_EQ(wait.TimeoutMs(), bound);
    const auto take = [&] {
        line_.Read(1);
        wait.Taken();
    };
    // Answered 1 s after its first asking, once asked again.
    AskOrWait(wait);
    clock_.AdvanceMs(bound + 1);
    ASSERT_EQ(AskOrWait(wait), TTurn::Refused);
    AskOrWait(wait);
    ASSERT_EQ(requests_, 2);
    clock_.AdvanceMs(1000 - bound - 1);
    DeviceSends("1");
    ASSERT_EQ(AskOr(wait, take), TTurn::Over);
    EXPECT_EQ(wait.TimeoutMs(), 1000 + TReplyWait::LatencyMs);
    // The next request, once the quiet after that answer passed, answered
    // as late: read, nothing given up.
    for (int ms = 0; requests_ == 2 && ms < 5000; ms += 50) {
        clock_.AdvanceMs(50);
        AskOrWait(wait);
    }
    ASSERT_EQ(requests_, 3);
    clock_.AdvanceMs(1000);
    EXPECT_EQ(AskOrWait(wait), TTurn::Waiting);
    DeviceSends("2");
    EXPECT_EQ(AskOr(wait, take), TTurn::Over);
    // A prompt answer: the bound again.
    AskOrWait(wait);
    ASSERT_EQ(requests_, 4);
    clock_.AdvanceMs(10);
    DeviceSends("3");
    EXPECT_EQ(AskOr(wait, take), TTurn::Over);
    EXPECT_EQ(wait.TimeoutMs(), bound);
    // Answered 5 s after its first asking: beyond the patient wait, so it
    // answers a later asking (one within it); raised near the patient wait,
    // never beyond.
    AskOrWait(wait);
    for (int ms = 0; ms < 5000; ms += 50) {
        clock_.AdvanceMs(50);
        AskOrWait(wait);
    }
    while (!wait.Awaiting()) {
        clock_.AdvanceMs(1);
        AskOrWait(wait);
    }
    DeviceSends("4");
    EXPECT_EQ(AskOr(wait, take), TTurn::Over);
    EXPECT_GT(wait.TimeoutMs(), TReplyWait::PatientMs - 2 * bound);
    EXPECT_LE(wait.TimeoutMs(), TReplyWait::PatientMs);
    // A new run begins with the bound.
    wait.Start();
    EXPECT_EQ(wait.TimeoutMs(), bound);
}

// A device without a time-out of its own: a reply that starts 3 s after its
// request is still read as its own; one that never comes is given up within
// a few seconds more, told, and asked again once the line stayed quiet.
TEST_F(ReplyWaitTest, APatientWaitReadsAReplyThreeSecondsLateAndGivesUpALostOne)
{
    TReplyWait wait = TReplyWait::Patient();
    wait.Start();
    AskOrWait(wait);
    clock_.AdvanceMs(3000);
    EXPECT_EQ(AskOrWait(wait), TTurn::Waiting);
    DeviceSends("!");
    EXPECT_EQ(AskOr(wait,
                    [&] {
                        EXPECT_EQ(line_.Read(1).View(), "!");
                        wait.Taken();
                    }),
              TTurn::Over);
    EXPECT_FALSE(wait.RefusedReport());

    AskOrWait(wait);
    EXPECT_EQ(requests_, 2);
    int ms = 0;
    while (AskOrWait(wait) == TTurn::Waiting && ms < 10000) {
        clock_.AdvanceMs(50);
        ms += 50;
    }
    EXPECT_GT(ms, 3000);
    EXPECT_LT(ms, 5000) << "a lost reply stalled the wait";
    EXPECT_FALSE(wait.Awaiting());
    const std::optional<TRefusedReport> report = wait.RefusedReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Reason, TRefusedReport::TReason::NoAnswer);
    for (ms = 0; requests_ == 2 && ms < 10000; ms += 50) {
        clock_.AdvanceMs(50);
        AskOrWait(wait);
    }
    EXPECT_EQ(requests_, 3) << "never asked again";
}

// A patient wait covers the device's time before it answers; a reply that
// began comes at the line's pace, so a byte 1.5 s after its first (a stray
// in place of a lost one) ends the wait instead of completing the reply.
TEST_F(ReplyWaitTest, APatientWaitTakesABegunRepliesRestAtItsPace)
{
    TReplyWait wait = TReplyWait::Patient();
    wait.Start();
    std::string reply;
    const auto turn = [&] { return AskOrTakeTwo(wait, reply); };
    AskOrWait(wait);
    clock_.AdvanceMs(2000);
    DeviceSends("A");
    EXPECT_EQ(turn(), TTurn::Waiting) << "a reply 2 s late is the device's own";
    TTurn last = TTurn::Waiting;
    for (int ms = 0; ms < 1500 && last == TTurn::Waiting; ms += 50) {
        clock_.AdvanceMs(50);
        last = turn();
    }
    EXPECT_EQ(last, TTurn::Refused);
    DeviceSends("B");
    turn();
    EXPECT_EQ(reply, "");
}

// A begun reply's rest is waited for as its device frames its replies: a
// reply without a mark at the line's pace (a character and the adapter's
// latency), a marked one for the time-out since the last byte, one whose
// device gives a time without bytes for that time, one whose device times
// the whole reply since the request until then, however it pauses, one
// whose device takes it in one read for that read's time since its first
// byte.
TEST_F(ReplyWaitTest, ABegunRepliesRestIsWaitedForAsItsDeviceFramesIt)
{
    struct TPause {
        Integer AfterMs;   // since the reply's first byte came
        bool Read;         // its rest is read, else the reply was given up
    };
    const struct {
        const char* Name;
        TReplyWait Wait;
        Integer BeginsMs;   // the reply's first byte, since the request
        std::vector<TPause> Pauses;
    } cases[] = {
        // The line: 9600 baud, 2 ms a character, and the latency's 200.
        {"no mark: the line's pace", TReplyWait::Answering(400, TReplyPace::Line()), 100,
         {{100, true}, {200, true}, {220, false}, {300, false}, {1000, false}}},
        {"marked: the time-out since the last byte", TReplyWait::Answering(400), 100,
         {{100, true}, {300, true}, {600, true}, {620, false}, {1000, false}}},
        {"its own time without bytes", TReplyWait::Within(2000), 100,
         {{300, true}, {1000, true}, {2000, true}, {2020, false}}},
        {"the whole reply's time since the request", TReplyWait::ByRequest(5000), 100,
         {{300, true}, {1000, true}, {4880, true}, {4920, false}}},
        {"the patient wait: no mark", TReplyWait::Patient(), 3000, {{100, true}, {200, true}, {300, false}}},
        {"one read's time since the first byte", TReplyWait::Answering(150, TReplyPace::Read(150)), 300,
         {{100, true}, {140, true}, {160, false}, {300, false}}},
    };
    for (const auto& c : cases) {
        for (const TPause& pause : c.Pauses) {
            SCOPED_TRACE(std::string(c.Name) + ", paused " + std::to_string(pause.AfterMs) + " ms");
            line_.Purge();
            TReplyWait wait = c.Wait;
            wait.Start();
            std::string reply;
            const auto turn = [&] { return AskOrTakeTwo(wait, reply); };
            AskOrWait(wait);
            clock_.AdvanceMs(c.BeginsMs);
            DeviceSends("A");
            ASSERT_EQ(turn(), TTurn::Waiting);
            // The board steps every 20 ms meanwhile.
            TTurn last = TTurn::Waiting;
            for (Integer ms = 20; ms <= pause.AfterMs && last == TTurn::Waiting; ms += 20) {
                clock_.AdvanceMs(20);
                last = turn();
            }
            if (last == TTurn::Waiting) {
                DeviceSends("B");
                last = turn();
            }
            EXPECT_EQ(reply == "AB", pause.Read) << "the turn ended " << int(last);
            // Whatever it was, the next request finds the line anew.
            clock_.AdvanceMs(20000);
            line_.Purge();
            AskOrWait(wait);
        }
    }
}

// A wait whose whole time a link's Part gives: bytes that answer nothing do
// not hold the request beyond it.
TEST_F(ReplyWaitTest, AWholeWaitEndsAtItsTimeWhateverBytesCome)
{
    TReplyWait wait = TReplyWait::Whole(3000);
    wait.Start();
    AskOrWait(wait);
    for (const char* bytes : {"a", "b", "c"}) {
        clock_.AdvanceMs(1000);
        DeviceSends(bytes);
        EXPECT_EQ(AskOr(wait, [&] { wait.Dropped(line_.Read(10).Size()); }), TTurn::Waiting);
    }
    clock_.AdvanceMs(1);
    EXPECT_EQ(AskOrWait(wait), TTurn::Refused);
}

// The turn that reads its line every time and asks again in the turn its
// reply came: what comes while nothing is awaited is the take's to count,
// and a refused reply leaves the next request to the next turn.
TEST_F(ReplyWaitTest, ATakeAndAskTurnAsksInTheTurnItsReplyCame)
{
    TReplyWait wait;
    wait.Start();
    int asked = 0;
    std::string read;
    const auto turn = [&](bool refuse) {
        return wait.Turn(
            line_,
            [&] {
                read = line_.Read(10).View();
                if (!wait.Awaiting())
                    return;
                if (refuse && !read.empty())
                    wait.Refuse();
                else if (read == "ok")
                    wait.Taken();
            },
            [&] {
                line_.Write(TDeviceBytes::FromText("?"));
                wait.Await();
                ++asked;
            });
    };
    DeviceSends("OK");   // an answer of a set command, before any request
    EXPECT_EQ(turn(false), TTurn::Waiting);
    EXPECT_EQ(read, "OK");   // read by the take, not dropped by the wait
    EXPECT_EQ(asked, 1);
    DeviceSends("ok");
    EXPECT_EQ(turn(false), TTurn::Waiting);   // taken, and asked again at once
    EXPECT_EQ(asked, 2);
    DeviceSends("xx");
    EXPECT_EQ(turn(true), TTurn::Refused);
    EXPECT_EQ(asked, 2);
    clock_.AdvanceMs(TReplyWait::DefaultTimeoutMs + 1);
    turn(false);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(ReportText(wait).empty(), false);
}

} // namespace
