// The H-TRONIC Bluetooth modules and the ELV SLA1 on the bench against
// models on a pty: the polled inputs, outputs sent once per change and
// acknowledged before anything else goes out, a silent module asked again
// within its bound and its link restarted once an answer is 5 s overdue or
// its peer went away, the HB628's watchdog, and
// the SLA1's framed values with their DLE escapes.
#include "drivers/vendors/ModuleBenchSupport.h"

#include "engine/AnsiLiteral.h"

namespace {

// The module: "c09" answered with the 17-byte reply of Counts, an output or
// watchdog command with the 6-byte acknowledgement (unless HoldAcks).
class THTronicModel : public TBoardModel {
public:
    using TBoardModel::TBoardModel;
    std::array<int, 8> Counts{};
    std::vector<std::string> Commands;
    bool HoldAcks = false;
    int HeldAcks = 0;

    void ReleaseAcks()
    {
        for (; HeldAcks > 0; --HeldAcks)
            Answer(std::string_view("OK\r\n\0\0", 6));
    }

protected:
    void Take(unsigned char byte) override
    {
        command_ += static_cast<char>(byte);
        const std::size_t length = command_.rfind("c09", 0) == 0   ? 3
                                   : command_.rfind("c19", 0) == 0 ? 5
                                   : command_.rfind("c10", 0) == 0 ? 4
                                                                   : 3;
        if (command_.size() < length)
            return;
        Commands.push_back(std::exchange(command_, {}));
        if (Silent)
            return;
        if (Commands.back() == "c09") {
            std::string reply;
            for (const int count : Counts) {
                // The high nibble of the first byte is noise the driver masks.
                reply += static_cast<char>(0x10 | (count >> 8));
                reply += static_cast<char>(count & 0xFF);
            }
            Answer(reply + '\x55');
        } else if (HoldAcks) {
            ++HeldAcks;
        } else {
            Answer(std::string("OK\r\n\0\0", 6));
        }
    }

private:
    std::string command_;
};

class HTronicTest : public ModuleBenchTest {
protected:
    void SetUp() override
    {
        ModuleBenchTest::SetUp();
        CountPauses();
    }
    // A bench's end resets the module pause: each bench counts its own.
    void CountPauses()
    {
        SetModuleSleep([this](Cardinal ms) {
            ++pauses_;
            if (bench_)
                bench_->Clock().AdvanceMs(ms);
        });
    }
    void Make(const char* deviceClass)
    {
        bench_ = Bench(deviceClass);
        device_ = &bench_->DeviceAs<THTronic_BT_Modul>();
        CountPauses();
    }
    // Steps, the model answering in time, until done (5 s of real time at most).
    bool StepUntil(THTronicModel& model, const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > 5000)
                return false;
            StepServed(*bench_, model, device_->AIn(), 5);
        }
        return true;
    }

    int pauses_ = 0;
    std::unique_ptr<TDriverBench> bench_;
    THTronic_BT_Modul* device_ = nullptr;
};

TEST_F(HTronicTest, EightTwelveBitInputsArePolled)
{
    THTronicModel model(pty_.Device);
    model.Counts = {4095, 0, 1000, 2048, 1, 4094, 3000, 7};
    Make("THTronic_BT_Modul");
    bench_->Start();
    ASSERT_TRUE(StepUntil(model, [&] { return device_->AIn().Pins[0]->GetValue() > 0; }));
    // The outputs' first mask goes first, then the polls.
    EXPECT_EQ(Hex(model.Commands.at(0)), "63 31 39 00 FF");
    EXPECT_EQ(model.Commands.at(1), "c09");
    const std::array<long double, 8> volts = {4.095L, 0, 1.0L, 2.048L, 0.001L, 4.094L, 3.0L, 0.007L};
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(double(device_->AIn().Pins[i]->GetValue()), double(volts[i]), 1e-12) << i;
}

TEST_F(HTronicTest, OutputsGoOncePerChangeAndHoldThePollsUntilAcknowledged)
{
    THTronicModel model(pty_.Device);
    model.HoldAcks = true;
    Make("THTronic_BT_Modul");
    const Integer firstOutput = 0;   // the outputs are the component's inputs
    bench_->SetInput(firstOutput + 0, true);
    bench_->SetInput(firstOutput + 3, true);
    bench_->Start();
    for (int i = 0; i < 20; ++i)
        StepServed(*bench_, model, device_->AIn(), 5);
    ASSERT_EQ(model.Commands.size(), 1u);
    EXPECT_EQ(Hex(model.Commands[0]), "63 31 39 09 F6");
    model.ReleaseAcks();
    ASSERT_TRUE(StepUntil(model, [&] { return model.Commands.size() >= 3; }));
    EXPECT_EQ(model.Commands[1], "c09");
    EXPECT_EQ(model.Commands[2], "c09");
    bench_->SetInput(firstOutput + 3, false);
    ASSERT_TRUE(StepUntil(model, [&] { return model.Commands.back().size() == 5; }));
    EXPECT_EQ(Hex(model.Commands.back()), "63 31 39 01 FE");
}

TEST_F(HTronicTest, ASilentModulesPollIsAwaitedFiveSecondsThenItsLinkRestartsAndAsksAgain)
{
    THTronicModel model(pty_.Device);
    model.Silent = true;
    Make("THTronic_HB627");
    EXPECT_EQ(device_->DOut(), nullptr);
    bench_->Start();
    StepServed(*bench_, model, device_->AIn(), 20);
    ASSERT_EQ(model.Commands, std::vector<std::string>{"c09"});
    // Up to 5 s after the asking its answer is awaited, on the same link.
    for (int i = 0; i < 49; ++i) {
        bench_->Clock().AdvanceMs(100);
        StepServed(*bench_, model, device_->AIn(), 5);
    }
    EXPECT_EQ(model.Commands.size(), 1u);
    EXPECT_EQ(pauses_, 0);
    // Just past it, the link restarts and the poll goes again.
    for (int i = 0; i < 3; ++i) {
        bench_->Clock().AdvanceMs(100);
        StepServed(*bench_, model, device_->AIn(), 5);
    }
    EXPECT_EQ(pauses_, 1);
    EXPECT_EQ(model.Commands.size(), 2u);
    for (const std::string& command : model.Commands)
        EXPECT_EQ(command, "c09");
}

// A poll answered late, or paused in the middle, within the module's 5 s is
// read as it comes, once asked.
TEST_F(HTronicTest, APollAnsweredLateOrPausedWithinFiveSecondsIsReadWhenItComes)
{
    const struct {
        const char* Name;
        Integer FirstMs;   // since the poll: its first 8 bytes
        Integer RestMs;    // since the poll: the other 9
    } cases[] = {
        {"at once", 0, 0},
        {"3 s late", 3000, 3000},
        {"4.9 s late", 4900, 4900},
        {"paused 400 ms after its 8th byte", 0, 400},
        {"paused 4.8 s after its 8th byte", 0, 4800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        THTronicModel model(pty_.Device);
        model.Silent = true;
        model.Counts = {4095, 0, 1000, 2048, 1, 4094, 3000, 7};
        Make("THTronic_HB627");
        bench_->Start();
        StepServed(*bench_, model, device_->AIn(), 20);
        ASSERT_EQ(model.Commands.size(), 1u);
        std::string reply;
        for (const int count : model.Counts) {
            reply += static_cast<char>(count >> 8);
            reply += static_cast<char>(count & 0xFF);
        }
        reply += '\x55';
        // Bytes onto the line, there before the next step looks.
        const auto send = [&](std::string_view bytes) {
            const Integer before = device_->AIn().Transport().Available();
            model.Answer(bytes);
            QElapsedTimer waited;
            waited.start();
            while (device_->AIn().Transport().Available() < before + Integer(bytes.size()) && waited.elapsed() < 2000)
                QThread::usleep(200);
        };
        for (Integer ms = 0; ms <= c.RestMs; ms += 100) {
            ASSERT_EQ(model.Commands.size(), 1u) << "asked again " << ms << " ms after the poll, its answer on its way";
            if (ms == c.FirstMs)
                send(std::string_view(reply).substr(0, 8));
            if (ms == c.RestMs)
                send(std::string_view(reply).substr(8));
            StepServed(*bench_, model, device_->AIn(), 5);
            // Never a value from another channel's bytes.
            for (std::size_t i = 0; i < 8; ++i) {
                const Integer raw = device_->AIn().Pins[i]->GetRawValue();
                ASSERT_TRUE(raw == 0 || raw == model.Counts[i]) << "channel " << i << " shows " << raw;
            }
            bench_->Clock().AdvanceMs(100);
        }
        StepServed(*bench_, model, device_->AIn(), 5);
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(device_->AIn().Pins[i]->GetRawValue(), model.Counts[i]) << "channel " << i;
        EXPECT_EQ(pauses_, 0);
        bench_.reset();
    }
}

// An acknowledgement that does not come: awaited for 5 s, then the link
// restarts and the command goes again on it (an output command with the
// outputs as they are by then); the polls wait until one is acknowledged.
TEST_F(HTronicTest, AnUnacknowledgedCommandGoesAgainOnceItsFiveSecondsPassed)
{
    const struct {
        const char* Class;
        const char* First;
        const char* Again;
    } cases[] = {
        {"THTronic_BT_Modul", "63 31 39 01 FE", "63 31 39 09 F6"},
        {"THTronic_HB628", "63 31 30 31", "63 31 30 31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        THTronicModel model(pty_.Device);
        model.HoldAcks = true;
        pauses_ = 0;
        Make(c.Class);
        device_->Watchdog = true;
        bench_->SetInput(0, true);
        bench_->Start();
        StepServed(*bench_, model, device_->AIn(), 20);
        ASSERT_EQ(model.Commands.size(), 1u);
        EXPECT_EQ(Hex(model.Commands[0]), c.First);
        bench_->SetInput(3, true);
        for (int i = 0; i < 49; ++i) {
            bench_->Clock().AdvanceMs(100);
            StepServed(*bench_, model, device_->AIn(), 5);
        }
        EXPECT_EQ(model.Commands.size(), 1u) << "asked again within the acknowledgement's 5 s";
        EXPECT_EQ(pauses_, 0);
        // Acknowledged from now on. Just past the 5 s the link restarts, and
        // on the new one the command goes again.
        model.HoldAcks = false;
        for (int i = 0; i < 3; ++i) {
            bench_->Clock().AdvanceMs(100);
            StepServed(*bench_, model, device_->AIn(), 5);
        }
        EXPECT_EQ(pauses_, 1) << "an acknowledgement 5 s overdue restarts the link";
        ASSERT_GE(model.Commands.size(), 2u);
        EXPECT_EQ(Hex(model.Commands[1]), c.Again);
        // Its acknowledgement came: the polls go at once.
        for (int i = 0; i < 3 && model.Commands.back() != "c09"; ++i) {
            bench_->Clock().AdvanceMs(100);
            StepServed(*bench_, model, device_->AIn(), 5);
        }
        EXPECT_EQ(model.Commands.back(), "c09");
        EXPECT_EQ(pauses_, 1);
        bench_.reset();
    }
}

TEST_F(HTronicTest, ALinkWhosePeerWentAwayComesBackOnItsNewPeer)
{
    auto first = std::make_unique<TPtyPair>();
    folder_.Map({{ModuleCom, first->PortName()}});
    Make("THTronic_HB627");
    {
        THTronicModel model(first->Device);
        model.Counts[0] = 100;
        bench_->Start();
        ASSERT_TRUE(StepUntil(model, [&] { return device_->AIn().Pins[0]->GetValue() > 0; }));
    }
    // The link drops; the module is reached again on another line.
    first.reset();
    folder_.Map({{ModuleCom, pty_.PortName()}});
    THTronicModel model(pty_.Device);
    model.Counts[0] = 200;
    QElapsedTimer timer;
    timer.start();
    Integer elapsedMs = 0;
    while (device_->AIn().Pins[0]->GetValue() < 0.15L && timer.elapsed() < 5000) {
        bench_->Clock().AdvanceMs(99);
        elapsedMs += 100;
        StepServed(*bench_, model, device_->AIn(), 5);
    }
    EXPECT_NEAR(double(device_->AIn().Pins[0]->GetValue()), 0.2, 1e-12);
    EXPECT_LE(elapsedMs, 5200 + 500);
    EXPECT_GE(pauses_, 1);
}

TEST_F(HTronicTest, TheHB628SwitchesItsWatchdogAtStartAndKeepsItInTheRecord)
{
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        THTronicModel model(pty_.Device);
        Make("THTronic_HB628");
        device_->Watchdog = on;
        model.HoldAcks = true;
        bench_->Start();
        for (int i = 0; i < 10; ++i)
            StepServed(*bench_, model, device_->AIn(), 5);
        ASSERT_EQ(model.Commands.size(), 1u);
        EXPECT_EQ(model.Commands[0], on ? "c101" : "c100");
        model.ReleaseAcks();
        ASSERT_TRUE(StepUntil(model, [&] { return model.Commands.size() >= 2; }));
        EXPECT_EQ(model.Commands[1], "c09");   // the acknowledgement lets the polls go
        bench_->Stop();
        EXPECT_TRUE(bench_->RecordReadsBack());
        const std::vector<Byte> record = bench_->Record();
        EXPECT_EQ(Hex(std::string(record.end() - 2, record.end())), on ? "03 09" : "03 08");
        bench_.reset();
    }
}

TEST_F(HTronicTest, SettingsRows)
{
    Make("THTronic_HB628");
    bench_->Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        EXPECT_EQ(page.Captions().at(1), "Watchdog [3s]");
        page.Set("Watchdog [3s]", 1);
    });
    EXPECT_TRUE(device_->Watchdog);
    bench_.reset();   // one bench at a time: each holds the clock
    bench_ = Bench("TELV_SLA1");
    bench_->Settings(TDriverBench::Cancel, [](TSettingsPage& page) {
        EXPECT_EQ(page.Captions().at(0), "BAUDRATE => 9600");
        EXPECT_EQ(page.Captions().at(1), "COM");
    });
}

// ---- ELV SLA1

class TSla1Source : public TBoardModel {
public:
    using TBoardModel::TBoardModel;

protected:
    void Take(unsigned char) override {}
};

TEST_F(HTronicTest, SLA1FramesSetTheirChannelAndBadFramesAreDropped)
{
    auto bench = Bench("TELV_SLA1");
    auto& port = bench->DeviceAs<TELV_SLA1>().In();
    TSla1Source module(pty_.Device);
    bench->Start();
    const auto pins = [&] {
        std::string text;
        for (const auto& pin : port.Pins)
            text += std::to_string(double(pin->GetValue())).substr(0, 6) + " ";
        return text;
    };
    const struct {
        std::initializer_list<int> Bytes;
        const char* Pins;
    } cases[] = {
        {{0x02, 0x01, 0x00, 0x00, 0xD2, 0x04, 0x00, 0x00, 0x03}, "0.0000 12.340 0.0000 0.0000 "},
        // 03h and 10h inside the frame, each after a DLE.
        {{0x02, 0x00, 0x00, 0x00, 0x10, 0x03, 0x00, 0x00, 0x00, 0x03}, "0.0300 12.340 0.0000 0.0000 "},
        {{0x02, 0x10, 0x03, 0x00, 0x00, 0x10, 0x10, 0x00, 0x00, 0x00, 0x03}, "0.0300 12.340 0.0000 0.1600 "},
        {{0x02, 0x02, 0x00, 0x00, 0x9C, 0xFF, 0xFF, 0xFF, 0x03}, "0.0300 12.340 -1.000 0.1600 "},
        // Dropped: a channel above 3, a frame too short, one without STX.
        {{0x02, 0x04, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03}, "0.0300 12.340 -1.000 0.1600 "},
        {{0x02, 0x01, 0x00, 0x05, 0x03}, "0.0300 12.340 -1.000 0.1600 "},
        {{0x7F, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03}, "0.0300 12.340 -1.000 0.1600 "},
        // A frame after garbage still counts.
        {{0x55, 0x03, 0x02, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x03}, "1.0000 12.340 -1.000 0.1600 "},
    };
    for (const auto& c : cases) {
        const std::string bytes = Bytes(c.Bytes);
        module.Answer(bytes);
        AwaitAvailable(port, Integer(bytes.size()));
        bench->Step();
        EXPECT_EQ(pins(), c.Pins) << Hex(bytes);
    }
}

TEST_F(HTronicTest, SLA1StreamWithoutEtxKeepsAtMostItsLimit)
{
    TELV_SLA1DInPort port;
    for (std::size_t i = 0; i < TELV_SLA1DInPort::FrameLimit + 100; ++i)
        port.TakeByte(0x55);
    EXPECT_EQ(port.FrameText.Size(), TELV_SLA1DInPort::FrameLimit);
    port.TakeByte(0x03);
    EXPECT_TRUE(port.FrameText.Empty());
}

} // namespace
