// The BK 1856D counter on the bench against a pty: the control commands
// with their 100 ms waits on the bench's clock, sent only while remote and
// again when remote comes on, and the measured lines scaled by their unit.
#include "drivers/vendors/ModuleBenchSupport.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiUtf8.h"
#include "support/ByteSweep.h"

#include <limits>

namespace {

// Collects the commands the counter gets, each up to its CR.
class TCounterModel : public TBoardModel {
public:
    using TBoardModel::TBoardModel;
    std::vector<std::string> Commands;

    std::vector<std::string> Take()
    {
        return std::exchange(Commands, {});
    }

protected:
    void Take(unsigned char byte) override
    {
        command_ += static_cast<char>(byte);
        if (byte == '\r')
            Commands.push_back(std::exchange(command_, {}));
    }

private:
    std::string command_;
};

enum : Integer { Gate, Mode, Hold, Remote };
constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();
using TCommands = std::vector<std::string>;

class BK1856DTest : public ModuleBenchTest {
protected:
    void SetUp() override
    {
        ModuleBenchTest::SetUp();
        bench_ = Bench("TBK1856D");
        bench_->Start();
    }
    // One step; the commands it sent, which end with "D0" (waited for: the
    // pty hands them on late on a loaded machine).
    TCommands Step()
    {
        bench_->Step();
        QElapsedTimer waited;
        waited.start();
        do
            model_.Serve(20);
        while ((model_.Commands.empty() || model_.Commands.back() != "D0\r") && waited.elapsed() < 2000);
        return model_.Take();
    }
    TBK1856D& Counter() const { return bench_->DeviceAs<TBK1856D>(); }

    TCounterModel model_{pty_.Device};
    std::unique_ptr<TDriverBench> bench_;
};

TEST_F(BK1856DTest, RemoteOnSendsFunctionAndGateEachWithItsWait)
{
    bench_->SetInputValue(Mode, 1);
    bench_->SetInputValue(Gate, 2);
    bench_->SetInput(Remote, true);
    EXPECT_EQ(Step(), (TCommands{"R1\r", "F2\r", "G2\r", "D0\r"}));
    EXPECT_EQ(bench_->IdleSteps, 400);
    EXPECT_EQ(Step(), TCommands{"D0\r"});
    EXPECT_EQ(bench_->IdleSteps, 500);
}

TEST_F(BK1856DTest, FunctionsAndGatesAreRoundedAndLimited)
{
    bench_->SetInput(Remote, true);
    Step();
    const struct {
        long double Mode;
        long double Gate;
        TCommands Sent;
    } cases[] = {
        {7.3L, 0, {"F5\r", "D0\r"}}, {-1, 0, {"F0\r", "D0\r"}},  {2.5L, 0, {"F3\r", "D0\r"}},
        {3, 0, {"F4\r", "D0\r"}},    {3, 9, {"G3\r", "D0\r"}},   {3, 0.4L, {"G0\r", "D0\r"}},
        // A value held, or one that comes to the setting sent, goes out once.
        {7.3L, 0, {"F5\r", "D0\r"}}, {7.3L, 0, {"D0\r"}},          {4.4L, 0, {"D0\r"}},
        {4, 9, {"G3\r", "D0\r"}},    {4, 9, {"D0\r"}},             {4, 3.2L, {"D0\r"}},
        {NaN, NaN, {"F0\r", "G0\r", "D0\r"}}, {NaN, NaN, {"D0\r"}}, {0, 0, {"D0\r"}},
    };
    for (const auto& c : cases) {
        bench_->SetInputValue(Mode, c.Mode);
        bench_->SetInputValue(Gate, c.Gate);
        EXPECT_EQ(Step(), c.Sent) << double(c.Mode) << " " << double(c.Gate);
    }
}

TEST_F(BK1856DTest, SettingsWaitForRemoteAndHoldGoesOnlyWhenItDiffersFromWhatWasSent)
{
    bench_->SetInput(Hold, true);
    bench_->SetInputValue(Mode, 2);
    EXPECT_EQ(Step(), TCommands{"D0\r"});
    bench_->SetInput(Remote, true);
    EXPECT_EQ(Step(), (TCommands{"R1\r", "F3\r", "G0\r", "H0\r", "D0\r"}));
    bench_->SetInput(Remote, false);
    EXPECT_EQ(Step(), (TCommands{"R0\r", "D0\r"}));
    bench_->SetInputValue(Gate, 1);
    EXPECT_EQ(Step(), TCommands{"D0\r"});
    // Hold unchanged since it was sent: not again.
    bench_->SetInput(Remote, true);
    EXPECT_EQ(Step(), (TCommands{"R1\r", "F3\r", "G1\r", "D0\r"}));
    bench_->SetInput(Hold, false);
    EXPECT_EQ(Step(), (TCommands{"H1\r", "D0\r"}));
}

TEST_F(BK1856DTest, LinesGiveTextUnitAndTheValueScaledByTheUnit)
{
    auto& data = Counter().Data();
    const struct {
        const char* Line;
        const char* Data;
        const char* Unit;
        long double Value;
    } cases[] = {
        {"  12.34567 kHz\r", "  12.34567", " kHz", 12345.67L},
        {"     1.500 MHz\r", "     1.500", " MHz", 1.5e6L},
        {"    250.00 mV \r", "    250.00", " mV ", 0.25L},
        {"      3,25 GHz\r", "      3,25", " GHz", 3.25e9L},
        {"   12.5000 us \r", "   12.5000", " us ", 12.5e-6L},
        {"     -2.00 Hz \r", "     -2.00", " Hz ", -2},
        {"ERR\r", "ERR", "", 0},
        {"no number at all\r", "no number ", "at a", 0},
    };
    for (const auto& c : cases) {
        model_.Answer(c.Line);
        QElapsedTimer waited;
        waited.start();
        while (data.Transport().Available() < Integer(std::strlen(c.Line)) && waited.elapsed() < 2000)
            QThread::usleep(200);
        Step();
        EXPECT_EQ(data.Pins[1]->Text, c.Data) << c.Line;
        EXPECT_EQ(data.Pins[2]->Text, c.Unit) << c.Line;
        EXPECT_NEAR(double(data.Pins[0]->GetValue()), double(c.Value), std::abs(double(c.Value)) * 1e-12) << c.Line;
    }
}

// Every byte the counter may send is one character of "$DATA" and "$UNIT",
// and bytes that spell no ASCII digit are no number, whatever script's
// digits they would spell as UTF-8.
TEST_F(BK1856DTest, EveryByteOfALineIsKeptAsThatByte)
{
    auto& data = Counter().Data();
    for (const std::string& bytes : DeviceByteRuns()) {
        SCOPED_TRACE(QByteArray::fromStdString(bytes).toHex(' ').toStdString());
        model_.Answer(bytes + "\r");
        QElapsedTimer waited;
        waited.start();
        while (data.Transport().Available() < Integer(bytes.size() + 1) && waited.elapsed() < 2000)
            QThread::usleep(200);
        Step();
        const std::string value = bytes.substr(0, 10);
        EXPECT_EQ(AnsiCharCount(data.Pins[1]->Text), value.size());
        EXPECT_EQ(AnsiToDeviceBytes(data.Pins[1]->Text), value);
        EXPECT_EQ(AnsiToDeviceBytes(data.Pins[2]->Text), bytes.substr(std::min<std::size_t>(10, bytes.size()), 4));
        if (value.find_first_of("0123456789") == std::string::npos) {
            EXPECT_EQ(data.Pins[0]->GetValue(), 0.0L);
        }
    }
}

TEST(BK1856DLineTest, AStreamWithoutCRKeepsAtMostItsLimit)
{
    TBK1856DDataPort port;
    for (std::size_t i = 0; i < TBK1856DDataPort::LineLimit + 10; ++i)
        port.TakeByte('7');
    EXPECT_EQ(port.LineBuffer.Size(), TBK1856DDataPort::LineLimit);
    port.TakeByte('\r');
    EXPECT_TRUE(port.LineBuffer.Empty());
    EXPECT_EQ(port.Pins[1]->Text, "7777777777");
}

} // namespace
