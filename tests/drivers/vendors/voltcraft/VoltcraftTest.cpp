// The IR-365 RF thermometer's nibble frames and the PSP power supply's
// command cycle on the bench against models on a pty: the frames decoded or
// dropped, the supply's commands with their 100 ms waits on the bench's
// clock, the values limited and scaled by the type the supply reports, the
// error after ten silent steps, and the supply freed at the stop.
#include "drivers/vendors/ModuleBenchSupport.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

class TNibbleSource : public TBoardModel {
public:
    using TBoardModel::TBoardModel;

protected:
    void Take(unsigned char) override {}
};

// Bytes of a frame: every nibble in a byte of its own, the last an end byte.
std::string IR365Bytes(std::initializer_list<int> nibbles)
{
    std::string bytes;
    for (const int n : nibbles)
        bytes += static_cast<char>(n);
    bytes.back() = static_cast<char>(0xE0 | (bytes.back() & 0x0F));
    return bytes;
}

class VoltcraftTest : public ModuleBenchTest {};

TEST_F(VoltcraftTest, IR365FramesOfFourteenNibblesGiveModeTemperatureAndUnit)
{
    auto bench = Bench("TIR365RF");
    auto& port = bench->DeviceAs<TIR365RF>().Data();
    TNibbleSource model(pty_.Device);
    bench->Start();
    const struct {
        std::string Bytes;
        Extended Temperature;
        bool Fahrenheit;
        Integer Mode;
    } cases[] = {
        {IR365Bytes({0, 3, 0, 0, 2, 5, 0, 0, 0, 1, 0, 0, 0, 14}), -3.7L, false, 3},
        {IR365Bytes({0, 1, 0, 0, 1, 2, 0, 3, 0, 4, 0, 0, 0, 1}), (3 * 256 + 0x12) / 10.0L, true, 1},
        // Two nibbles too many before the end byte: dropped, the values stay.
        {IR365Bytes({7, 7, 0, 5, 0, 0, 1, 2, 0, 3, 0, 4, 0, 0, 0, 1}), (3 * 256 + 0x12) / 10.0L, true, 1},
        // A frame's top nibble: 0x1000 steps.
        {IR365Bytes({0, 15, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}), (4096 + 1) / 10.0L, false, 15},
    };
    for (const auto& c : cases) {
        model.Answer(c.Bytes);
        QElapsedTimer waited;
        waited.start();
        while (port.Transport().Available() < Integer(c.Bytes.size()) && waited.elapsed() < 2000)
            QThread::usleep(200);
        bench->Step();
        EXPECT_NEAR(double(port.Pins[0]->GetValue()), double(c.Temperature), 1e-9) << Hex(c.Bytes);
        EXPECT_EQ(port.Pins[1]->GetLogic(), c.Fahrenheit) << Hex(c.Bytes);
        EXPECT_EQ(port.Pins[2]->GetValue(), c.Mode) << Hex(c.Bytes);
        EXPECT_TRUE(port.FrameText.Empty());
    }
    // The dropped nibbles are reported once in the run.
    QCoreApplication::processEvents();
    EXPECT_EQ(port.Refused.Count(), 16u);
    ASSERT_EQ(bench->Boxes().size(), 1u);
    EXPECT_EQ(bench->Boxes()[0].rfind("Das Ger\xE4t sendet unvollst\xE4" "ndige oder \xFC" "berz\xE4hlige Daten.", 0), 0u);
}

TEST_F(VoltcraftTest, IR365StreamWithoutEndByteKeepsAtMostItsLimit)
{
    TIR365RFPort port;
    for (std::size_t i = 0; i < TIR365RFPort::FrameLimit + 5000; ++i)
        port.TakeByte(0x05);
    EXPECT_EQ(port.FrameText.Size(), TIR365RFPort::FrameLimit);
    // The frame after the run reads whole.
    for (const char c : IR365Bytes({0, 3, 0, 0, 2, 5, 0, 0, 0, 1, 0, 0, 0, 14}))
        port.TakeByte(static_cast<Byte>(c));
    EXPECT_TRUE(port.FrameText.Empty());
    EXPECT_NEAR(double(port.Pins[0]->GetValue()), -3.7, 1e-9);
    EXPECT_EQ(port.Pins[2]->GetValue(), 3.0L);
}

// The supply: each 3-byte command logged; the type, voltage, current and
// temperature requests answered.
class TPSPModel : public TBoardModel {
public:
    using TBoardModel::TBoardModel;
    std::vector<std::string> Commands;
    int Type = 2;
    int Voltage = 0;
    int Current = 0;
    bool Hot = false;

    // The commands since the last call, as hex triples.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        for (; taken_ < Commands.size(); ++taken_)
            taken.push_back(Hex(Commands[taken_]));
        return taken;
    }

protected:
    void Take(unsigned char byte) override
    {
        frame_ += static_cast<char>(byte);
        if (frame_.size() < 3)
            return;
        Commands.push_back(std::exchange(frame_, {}));
        if (Silent)
            return;
        const auto command = static_cast<Byte>(Commands.back()[0]);
        if (command == 0xB2)
            Answer(Bytes({0xB2, Type, 0}));
        else if (command == 0xAE)
            Answer(Bytes({0xAE, Voltage >> 8, Voltage & 0xFF}));
        else if (command == 0xAF)
            Answer(Bytes({0xAF, Current >> 8, Current & 0xFF}));
        else if (command == 0xB1)
            Answer(Bytes({0xB1, Hot ? 1 : 0, 0}));
    }

private:
    std::string frame_;
    std::size_t taken_ = 0;
};

enum : Integer { UOut, UMax, IMax, Enable, Lock };
enum : Integer { ReadU, ReadI, ReadTP, ReadDev, ReadErr };

class PSPTest : public ModuleBenchTest {
protected:
    void SetUp() override
    {
        ModuleBenchTest::SetUp();
        bench_ = Bench("TPSVC");
        // The supply takes what came in the device's pauses (a line that
        // closes drops what its peer has not read).
        SetModuleSleep([this](Cardinal ms) {
            bench_->Clock().AdvanceMs(ms);
            model_.Serve(5);
        });
    }
    void Start()
    {
        bench_->Start();
        ServeWhileWaiting(*bench_, model_, Psp().Read());
    }
    TPSVC& Psp() const { return bench_->DeviceAs<TPSVC>(); }
    Extended Read(Integer pin) const { return Psp().Read().Pins[std::size_t(pin)]->GetValue(); }

    TPSPModel model_{pty_.Device};   // outlives the bench, whose end stops the device
    std::unique_ptr<TDriverBench> bench_;
};

TEST_F(PSPTest, ASupplyThatAnswersGetsTheWholeCycleScaledByItsType)
{
    bench_->SetInputValue(UOut, 12.34L);
    bench_->SetInputValue(UMax, 25);    // above type 2's 20 V
    bench_->SetInputValue(IMax, 1.5L);
    bench_->SetInput(Lock, true);
    model_.Voltage = 1234;
    model_.Current = 500;
    model_.Hot = true;
    Start();
    bench_->Step();
    // Until the supply has answered, only its type is asked for.
    EXPECT_EQ(model_.Take(), std::vector<std::string>{"B2 00 00"});
    EXPECT_EQ(bench_->IdleSteps, 100);
    EXPECT_EQ(Read(ReadDev), 2);
    bench_->Step();
    EXPECT_EQ(model_.Take(), (std::vector<std::string>{"B2 00 00", "B0 01 00", "AE 00 00", "AF 00 00", "B1 00 00",
                                                        "AD 01 90", "AC 00 4B", "AA 09 A4", "AB 00 00"}));
    // Nine commands of 100 ms each, the circuit stepping through all of them.
    EXPECT_EQ(bench_->IdleSteps, 1000);
    EXPECT_NEAR(double(Read(ReadU)), 1234 / 200.0, 1e-12);
    EXPECT_NEAR(double(Read(ReadI)), 1.0, 1e-12);
    EXPECT_TRUE(Psp().Read().Pins[ReadTP]->GetLogic());
    EXPECT_FALSE(Psp().Read().Pins[ReadErr]->GetLogic());
    // Output enable only on a change; the rest again every step.
    bench_->Step();
    EXPECT_EQ(model_.Take().size(), 8u);
    bench_->SetInput(Enable, true);
    bench_->Step();
    const std::vector<std::string> withEnable = model_.Take();
    ASSERT_EQ(withEnable.size(), 9u);
    EXPECT_EQ(withEnable.back(), "AB 01 00");
}

TEST_F(PSPTest, TheTypeTableLimitsAndScales)
{
    const struct {
        int Type;
        long double UOut, UMax, IMax;
        const char* Max;
        const char* Current;
        const char* Out;
    } cases[] = {
        {1, 12.34L, 50, 6, "AD 01 90", "AC 01 F4", "AA 04 D2"},
        {3, 90, -1, 2.5L, "AD 00 00", "AC 00 FA", "AA 1F 40"},
        {2, -4, 10, 20, "AD 00 C8", "AC 01 F4", "AA 00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        model_.Type = c.Type;
        bench_->SetInputValue(UOut, c.UOut);
        bench_->SetInputValue(UMax, c.UMax);
        bench_->SetInputValue(IMax, c.IMax);
        Start();
        bench_->Step(2);
        const std::vector<std::string> sent = model_.Take();
        ASSERT_EQ(sent.size(), 10u);
        EXPECT_EQ(sent[6], c.Max);
        EXPECT_EQ(sent[7], c.Current);
        EXPECT_EQ(sent[8], c.Out);
        bench_->Stop();
        model_.Serve(50);
        model_.Take();
    }
}

TEST_F(PSPTest, ATypeOutsideOneToThreeKeepsTheTypeButCountsAsAReply)
{
    Start();
    bench_->Step(2);
    model_.Type = 7;
    bench_->Step(2);
    EXPECT_EQ(Read(ReadDev), 2);
    EXPECT_EQ(Psp().Read().DeviceType, 2);
    EXPECT_EQ(Psp().Read().ReplyCountdown, TPSVCGetPort::Replies);
    EXPECT_FALSE(Psp().Read().Pins[ReadErr]->GetLogic());
}

TEST_F(PSPTest, ASilentSupplyGetsOnlyTypeRequestsAndShowsTheError)
{
    model_.Voltage = 1000;
    Start();
    bench_->Step(2);
    EXPECT_EQ(Read(ReadU), 5);
    model_.Silent = true;
    model_.Take();
    // Ten steps of the full cycle, then the error and only the type request.
    for (int i = 0; i < 9; ++i) {
        bench_->Step();
        EXPECT_FALSE(Psp().Read().Pins[ReadErr]->GetLogic()) << i;
    }
    bench_->Step();
    EXPECT_TRUE(Psp().Read().Pins[ReadErr]->GetLogic());
    model_.Take();
    bench_->Step(3);
    EXPECT_EQ(model_.Take(), (std::vector<std::string>{"B2 00 00", "B2 00 00", "B2 00 00"}));
    EXPECT_TRUE(Psp().Read().Pins[ReadErr]->GetLogic());
    EXPECT_EQ(Read(ReadU), 0);
    EXPECT_EQ(Read(ReadDev), 0);
}

TEST_F(PSPTest, ASupplySilentFromTheStartShowsTheError)
{
    model_.Silent = true;
    Start();
    bench_->Step(3);
    EXPECT_TRUE(Psp().Read().Pins[ReadErr]->GetLogic());
}

TEST_F(PSPTest, TheStopFreesTheKeysAndWithAutoOffSwitchesTheOutputOff)
{
    for (const bool autoOff : {false, true}) {
        SCOPED_TRACE(autoOff);
        Psp().AutoOff = autoOff;
        Start();
        bench_->Step(2);
        model_.Take();
        bench_->Stop();
        const std::vector<std::string> expected =
            autoOff ? std::vector<std::string>{"AB 00 00", "AB 00 00", "B0 00 00", "B0 00 00"}
                    : std::vector<std::string>{"B0 00 00", "B0 00 00"};
        QElapsedTimer waited;
        waited.start();
        std::vector<std::string> sent = model_.Take();
        while (sent.size() < expected.size() && waited.elapsed() < 2000) {
            model_.Serve(20);
            for (const std::string& more : model_.Take())
                sent.push_back(more);
        }
        EXPECT_EQ(sent, expected);
        EXPECT_TRUE(Psp().Write().ForceEnable);
    }
}

TEST_F(PSPTest, ASupplyCutOffDuringTheStopLeavesTheStopWhole)
{
    Psp().AutoOff = true;
    Start();
    bench_->Step(2);
    // The cable goes once the stop's own line is open: the master end of the
    // pty closes (its descriptor now /dev/null), so the line hangs up and
    // the stop's commands fail.
    int pauses = 0;
    SetModuleSleep([&](Cardinal ms) {
        bench_->Clock().AdvanceMs(ms);
        if (++pauses == 2) {
            const int nothing = ::open("/dev/null", O_RDWR);
            ASSERT_GE(nothing, 0);
            ::dup2(nothing, pty_.Device.Fd());
            ::close(nothing);
        }
    });
    EXPECT_NO_THROW(bench_->Stop());
    EXPECT_GE(pauses, 2);
    EXPECT_TRUE(Psp().Write().ForceEnable);
}

TEST_F(PSPTest, TheRecordKeepsTheComNumberAsAnIntegerAndAutoOff)
{
    bench_->Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Auto OFF", 1); });
    EXPECT_TRUE(Psp().AutoOff);
    EXPECT_TRUE(bench_->RecordReadsBack());
    const std::vector<Byte> record = bench_->Record();
    // ... COM as a typed 8-bit integer, then True.
    ASSERT_GE(record.size(), 3u);
    EXPECT_EQ(Hex(std::string(record.end() - 3, record.end())), "02 03 09");
    EXPECT_TRUE(bench_->CancelRestores([](TSettingsPage& page) { page.Set("Auto OFF", 0); }));
}

} // namespace
