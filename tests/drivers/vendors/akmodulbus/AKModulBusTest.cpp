// The AK-Modul-Bus modules on the bench against models on a pty: the AD210's
// command cycle paced by its delay and its PWM byte, the output frames of the
// WR64 and the relay interface sent once per change, the RD30's state at
// start and its change bytes, and the records with the COM number as one raw
// byte.
#include "drivers/vendors/ModuleBenchSupport.h"

#include "drivers/vendors/akmodulbus/IO_AKModulBus.h"
#include "engine/AnsiLiteral.h"
#include "platform/Stream.h"

#include <limits>

namespace {

// The AD210: '@' and the PWM byte, ':' and ';' answered with the ADC's count.
class TAD210Model : public TBoardModel {
public:
    using TBoardModel::TBoardModel;
    std::vector<std::string> Commands;
    std::array<int, 2> Counts{};

protected:
    void Take(unsigned char byte) override
    {
        if (pwmFollows_) {
            Commands.back() += static_cast<char>(byte);
            pwmFollows_ = false;
            return;
        }
        Commands.push_back(std::string(1, static_cast<char>(byte)));
        if (byte == '@')
            pwmFollows_ = true;
        else if (byte == ':' || byte == ';') {
            const int count = Counts[byte == ':' ? 0 : 1];
            Answer(Bytes({count >> 8, count & 0xFF}));
        }
    }

private:
    bool pwmFollows_ = false;
};

// The output modules and the RD30 only listen to their commands here.
class TListener : public TBoardModel {
public:
    using TBoardModel::TBoardModel;

protected:
    void Take(unsigned char) override {}
};

class AKModulBusTest : public ModuleBenchTest {};

TEST_F(AKModulBusTest, TheAD210CyclesThroughItsThreeCommandsAndReadsBothInputs)
{
    auto bench = Bench("TAD210");
    auto& device = bench->DeviceAs<TAD210>();
    TAD210Model model(pty_.Device);
    model.Counts = {1023, 512};
    bench->SetInputValue(0, 127.4L);
    bench->Start();
    ASSERT_TRUE(StepUntil(*bench, model, [&] { return model.Commands.size() >= 4; }));
    EXPECT_EQ(Hex(model.Commands[0]), "40 7F");
    EXPECT_EQ(model.Commands[1], ":");
    EXPECT_EQ(model.Commands[2], ";");
    EXPECT_EQ(model.Commands[3].substr(0, 1), "@");
    EXPECT_NEAR(double(device.AIn().Pins[0]->GetValue()), 1023 * 0.03, 1e-9);
    EXPECT_NEAR(double(device.AIn().Pins[1]->GetValue()), 512 * 0.03, 1e-9);
}

TEST_F(AKModulBusTest, ThePwmByteIsLimitedAndRounded)
{
    const struct {
        long double Pwm;
        const char* Sent;
    } cases[] = {{-3, "40 00"},
                 {300, "40 FF"},
                 {127.4L, "40 7F"},
                 {2.5L, "40 02"},
                 {std::numeric_limits<long double>::quiet_NaN(), "40 00"},
                 {std::numeric_limits<long double>::infinity(), "40 FF"},
                 {-1e4000L, "40 00"}};
    for (const auto& c : cases) {
        auto bench = Bench("TAD210");
        TAD210Model model(pty_.Device);
        bench->SetInputValue(0, c.Pwm);
        bench->Start();
        ASSERT_TRUE(StepUntil(*bench, model, [&] { return !model.Commands.empty() && model.Commands[0].size() == 2; }));
        EXPECT_EQ(Hex(model.Commands[0]), c.Sent) << double(c.Pwm);
    }
}

TEST_F(AKModulBusTest, TheRequestDelayPacesOneCommandPerPeriod)
{
    auto bench = Bench("TAD210");
    auto& device = bench->DeviceAs<TAD210>();
    device.RequestDelay = 1000;
    TAD210Model model(pty_.Device);
    bench->Start();
    // The first command goes a period after the start, the next ones a period apart.
    const auto commandsAfter = [&](int steps) {
        for (int i = 0; i < steps; ++i)
            StepServed(*bench, model, device.AIn(), 0);
        model.ServeAndDeliver(100, device.AIn());
        return model.Commands.size();
    };
    EXPECT_EQ(commandsAfter(999), 0u);
    EXPECT_EQ(commandsAfter(2), 1u);
    EXPECT_EQ(commandsAfter(990), 1u);
    // The second command's reply comes in over the following steps, one byte a step.
    EXPECT_EQ(commandsAfter(20), 2u);
    EXPECT_EQ(commandsAfter(1000), 3u);
}

TEST_F(AKModulBusTest, OutputModulesSendTheirFrameOncePerChange)
{
    const struct {
        const char* Class;
        Integer Address;
        Integer Group;
        const char* First;    // D0 (REL1) and D7 (REL8) high
        const char* Second;   // then only D7 (REL8)
    } cases[] = {
        {"TWR64", 3, 2, "03 02 81", "03 02 80"},
        {"TRelInt", 5, 1, "1B 05 40 81 00", "1B 05 40 80 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        auto bench = Bench(c.Class);
        auto& device = bench->DeviceAs<TAKOutputs>();
        device.DeviceAddress = c.Address;
        device.Group = c.Group;
        TListener model(pty_.Device);
        bench->SetInput(0, true);
        bench->SetInput(7, true);
        bench->Start();
        for (int i = 0; i < 5; ++i)
            StepServed(*bench, model, device.Out(), 20);
        EXPECT_EQ(Hex(model.Received), c.First);
        model.Received.clear();
        bench->SetInput(0, false);
        for (int i = 0; i < 5; ++i)
            StepServed(*bench, model, device.Out(), 20);
        EXPECT_EQ(Hex(model.Received), c.Second);
        model.Received.clear();
    }
}

TEST_F(AKModulBusTest, TheRD30TakesItsStateAtStartThenEveryChangeByte)
{
    auto bench = Bench("TRD30");
    auto& device = bench->DeviceAs<TRD30>();
    TListener model(pty_.Device);
    // The module answers the four queries with its state: inputs 1, 9, 17 and 30.
    SetModuleSleep([&](Cardinal ms) {
        bench->Clock().AdvanceMs(ms);
        model.Serve(20);
        if (model.Received.size() == 4 && model.Answered == 0)
            model.Answer(Bytes({0x01, 0x01, 0x01, 0xE0}));
        QElapsedTimer waited;
        waited.start();
        while (model.Answered && device.In().Transport().Available() < 4 && waited.elapsed() < 2000)
            QThread::usleep(200);
    });
    bench->Start();
    EXPECT_EQ(Hex(model.Received), "20 21 22 23");
    const auto high = [&] {
        std::string pins;
        for (std::size_t i = 0; i < device.In().Pins.size(); ++i)
            if (device.In().Pins[i]->GetLogic())
                pins += "D" + std::to_string(i + 1) + " ";
        return pins;
    };
    EXPECT_EQ(high(), "D1 D9 D17 D30 ");   // the top two bits of the fourth byte name no input

    const struct {
        std::initializer_list<int> Changes;
        const char* High;
    } cases[] = {
        {{0x85}, "D1 D5 D9 D17 D30 "},
        {{0x45, 0x41}, "D9 D17 D30 "},
        {{0x9F, 0x80, 0x20, 0x3F, 0xC9}, "D9 D17 D30 "},   // no input 31 or 0; neither bit; bit 7 first
        {{0xC2}, "D2 D9 D17 D30 "},
    };
    for (const auto& c : cases) {
        model.Answer(Bytes(c.Changes));
        const auto expected = static_cast<Integer>(c.Changes.size());
        QElapsedTimer waited;
        waited.start();
        while (device.In().Transport().Available() < expected && waited.elapsed() < 2000)
            QThread::usleep(200);
        bench->Step();
        EXPECT_EQ(high(), c.High);
    }
}

TEST_F(AKModulBusTest, RecordsKeepTheComNumberAsOneRawByteAndTheirSettings)
{
    const struct {
        const char* Class;
        std::vector<AnsiString> Rows;
        std::size_t Tail;   // bytes after the device record: COM byte and the integers
    } cases[] = {
        {"TAD210", {"COM", "Optionen", "Request Delay [ms] "}, 1 + 2},
        {"TWR64", {"COM", "Adresse", "Gerät"_ansi, "Gruppe"}, 1 + 2 + 2},
        {"TRD30", {"COM"}, 1},
        {"TRelInt", {"COM", "Adresse", "Gerät"_ansi}, 1 + 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        auto bench = Bench(c.Class);
        bench->Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            std::vector<AnsiString> captions = page.Captions();
            ASSERT_GE(captions.size(), c.Rows.size());
            EXPECT_EQ(std::vector<AnsiString>(captions.begin(), captions.begin() + std::ptrdiff_t(c.Rows.size())),
                      c.Rows);
            if (c.Rows.size() > 2)
                page.Set(c.Rows.back(), 2);
        });
        EXPECT_TRUE(bench->RecordReadsBack());
        const std::vector<Byte> record = bench->Record();
        ASSERT_GE(record.size(), c.Tail);
        EXPECT_EQ(record[record.size() - c.Tail], ModuleCom);
        auto copy = std::make_unique<TDriverBench>(c.Class);
        copy->ReadRecord(record);
        EXPECT_EQ(dynamic_cast<TSerialInterface&>(copy->Device()).ComNumber, ModuleCom);
        EXPECT_EQ(copy->Record(), record);
    }
}

} // namespace
