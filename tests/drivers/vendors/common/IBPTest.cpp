// The IBP module on the bench against a model on a pty: switched on and
// off, polled, its lines split into the channels, each line followed by the
// 500 ms wait (lines that came together each with its own), and the module
// restarted after five seconds without a line, never from inside that wait;
// its channel count taken from the settings, also during a run.
#include "drivers/vendors/ModuleBenchSupport.h"

#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"

namespace {

// Answers every poll with the next of Lines (none left: silent).
class TIBPModel : public TBoardModel {
public:
    using TBoardModel::TBoardModel;
    std::vector<std::string> Commands;
    std::vector<std::string> Lines;

protected:
    void Take(unsigned char byte) override
    {
        command_ += static_cast<char>(byte);
        if (byte != '\r')
            return;
        Commands.push_back(std::exchange(command_, {}));
        if (Commands.back() == "hdm\r" && !Lines.empty() && !Silent) {
            Answer(Lines.front());
            Lines.erase(Lines.begin());
        }
    }

private:
    std::string command_;
};

class IBPTest : public ModuleBenchTest {
protected:
    void SetUp() override
    {
        ModuleBenchTest::SetUp();
        bench_ = Bench("TIBP");
        SetModuleSleep([this](Cardinal ms) {
            bench_->Clock().AdvanceMs(ms);
            model_.Serve(5);
        });
    }
    void Start()
    {
        bench_->Start();
        ServeWhileWaiting(*bench_, model_, Ibp().In());
    }
    // A step, the poll answered and the answer through before the next.
    void Step() { StepServed(*bench_, model_, Ibp().In(), 20); }
    TIBP& Ibp() const { return bench_->DeviceAs<TIBP>(); }
    std::string Channels() const
    {
        std::string text;
        for (const auto& pin : Ibp().In().Pins)
            text += std::to_string(double(pin->GetValue())).substr(0, 5) + " ";
        return text;
    }

    TIBPModel model_{pty_.Device};
    std::unique_ptr<TDriverBench> bench_;
};

TEST_F(IBPTest, SwitchedOnPolledSplitAndSwitchedOff)
{
    bench_->Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Kanäle"_ansi, 3); });
    ASSERT_EQ(Ibp().ChannelCount(), 3);
    model_.Lines = {"1.5 / 2,25/ -3\r\n"};
    Start();
    model_.Serve(20);
    EXPECT_EQ(model_.Commands, std::vector<std::string>{"HDMCMO\r"});
    Step();
    Step();
    EXPECT_EQ(Channels(), "1.500 2.250 -3.00 ");
    EXPECT_EQ(bench_->IdleSteps, 500);
    bench_->Stop();
    model_.Serve(50);
    EXPECT_EQ(model_.Commands, (std::vector<std::string>{"HDMCMO\r", "hdm\r", "HDMCMF\r"}));
}

TEST_F(IBPTest, ChannelsWithoutAPartGetZero)
{
    Ibp().SetChannelCount(4);
    model_.Lines = {"1/2/3/4\n", "7/8\n"};
    Start();
    for (int i = 0; i < 4; ++i)
        Step();
    EXPECT_EQ(Channels(), "7.000 8.000 0.000 0.000 ");
    EXPECT_EQ(model_.Commands.size(), 3u);
}

TEST_F(IBPTest, TheChannelCountIsSetAlsoWhileRunning)
{
    model_.Lines = {"1/2/3\n", "7/8/9\n"};
    Start();
    Step();
    Step();
    EXPECT_EQ(Channels(), "1.000 2.000 ");
    SimulationRunning = true;
    bench_->Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Kanäle"_ansi, 3); });
    SimulationRunning = false;
    EXPECT_EQ(Ibp().ChannelCount(), 3);
    EXPECT_EQ(bench_->Hardware().OutputCount, 3);
    Step();
    Step();
    EXPECT_EQ(Channels(), "7.000 8.000 9.000 ");
}

TEST_F(IBPTest, LinesArrivingTogetherAreEachFollowedByTheWait)
{
    model_.Lines = {"1/2\n3/4\n5/6\n"};
    Start();
    Step();
    Step();
    EXPECT_EQ(Channels(), "5.000 6.000 ");
    EXPECT_EQ(bench_->IdleSteps, 1500);
    // One poll: the waits step the circuit, not the device.
    EXPECT_EQ(model_.Commands, (std::vector<std::string>{"HDMCMO\r", "hdm\r"}));
}

TEST_F(IBPTest, FiveSilentSecondsRestartTheModule)
{
    model_.Silent = true;
    Start();
    // The watchdog's seconds count from before the module's 500 ms at start.
    for (int ms = 0; ms < 4400; ++ms)
        bench_->Step();
    model_.Serve(20);
    EXPECT_EQ(model_.Commands, (std::vector<std::string>{"HDMCMO\r", "hdm\r"}));
    for (int ms = 0; ms < 200; ++ms)
        bench_->Step();
    model_.Serve(20);
    EXPECT_EQ(model_.Commands,
              (std::vector<std::string>{"HDMCMO\r", "hdm\r", "HDMCMF\r", "HDMCMO\r", "hdm\r"}));
}

TEST_F(IBPTest, AModuleThatAnswersIsNeverRestartedNotEvenInsideItsWait)
{
    for (int i = 0; i < 30; ++i)
        model_.Lines.push_back(std::to_string(i) + "/1\n");
    Start();
    // Inside the port's own wait nothing may be sent to the module.
    for (const auto& port : bench_->Device().Ports) {
        const auto idle = port->OnIdle;
        port->OnIdle = [idle, this] {
            const std::size_t before = model_.Received.size();
            idle();
            model_.Serve(0);
            EXPECT_EQ(model_.Received.size(), before);
        };
    }
    for (int i = 0; i < 60; ++i)
        Step();
    EXPECT_EQ(std::count(model_.Commands.begin(), model_.Commands.end(), "HDMCMF\r"), 0);
    EXPECT_GE(bench_->IdleSteps, 10000);   // ten seconds and more on the clock
    EXPECT_EQ(Ibp().In().Pins[1]->GetValue(), 1);
}

// What waits or began a line when the next poll goes out answers no poll:
// it is dropped, counted and told once, and never joins the next answer.
TEST_F(IBPTest, BytesLeftWhenThePollGoesOutAreDroppedCountedAndTold)
{
    const struct {
        const char* Name;
        std::vector<std::string> Answers;   // to the polls in turn
        const char* Channels;               // after the last
        std::size_t Refused;
    } rows[] = {
        {"the line twice", {"1/2\n1/2\n", "5/6\n"}, "5.000 6.000 ", 0},
        {"a line and the start of another", {"1/2\n3/", "5/6\n"}, "5.000 6.000 ", 2},
        {"garbage after the line", {"1/2\n\x01\xFF\x7F", "5/6\n"}, "5.000 6.000 ", 3},
    };
    LanguageIndex = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        model_.Lines = row.Answers;
        const std::size_t boxes = bench_->Boxes().size();
        Start();
        for (int i = 0; i < 6; ++i)
            Step();
        EXPECT_EQ(Channels(), row.Channels);
        EXPECT_EQ(Ibp().In().Refused.Count(), row.Refused);
        // Told by the hardware component after the step, once per run.
        const std::vector<AnsiString> shown = bench_->Boxes();
        if (row.Refused == 0) {
            EXPECT_EQ(shown.size(), boxes);
        } else {
            ASSERT_EQ(shown.size(), boxes + 1);
            EXPECT_EQ(shown.back().rfind("The device sends incomplete or surplus data.", 0), 0u) << shown.back();
        }
        bench_->Stop();
        model_.Serve(50);
    }
}

} // namespace
