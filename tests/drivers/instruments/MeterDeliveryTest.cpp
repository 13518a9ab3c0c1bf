// Every meter line of the table in a run on a pty, stepped as the hardware
// component steps it, its stream as the meter sends it and out of step: a
// reception that starts inside a frame, a byte lost, added or garbled, a
// record cut short, two records back to back. Each case comes in whole
// deliveries and as a slow line, one byte per read. After every delivery no
// channel, display or text pin shows a reading that is neither the last
// good frame's nor the next good frame's; the good frame after the
// disturbance reads at once, and the next frames stay right. Lengths the
// meter may send read, others change nothing. Time moves on the fake clock
// where the meter's line has it (its watchdog and polls); a frame window
// ends on its own timer, which the run waits for.
#include "drivers/instruments/IO_DMM.h"

#include "MeterLineTable.h"
#include "MeterTestSupport.h"
#include "engine/Globals.h"
#include "hardware/framework/BT_Hardware.h"
#include "platform/Clock.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// What disturbs the next frame after the good ones.
struct TLineDisturbance {
    const char* Name;
    // The bytes in place of the next frame; none: the first frames are
    // missed too (a reception that starts inside the next frame).
    std::string (*Disturb)(const std::string& next);
    bool StartsInside = false;
};

const TLineDisturbance LineDisturbances[] = {
    {"AsSent", [](const std::string& f) { return f; }},
    {"StartInside", [](const std::string& f) { return f.substr(f.size() / 2); }, true},
    {"LostByte", [](const std::string& f) { return f.substr(0, f.size() / 2) + f.substr(f.size() / 2 + 1); }},
    {"AddedByte", [](const std::string& f) { return f.substr(0, f.size() / 2 + 1) + f.substr(f.size() / 2); }},
    {"GarbledEnd", [](const std::string& f) { return f.substr(0, f.size() - 1) + "\x7F"; }},
    {"CutShort", [](const std::string& f) { return f.substr(0, f.size() / 2); }},
    {"BackToBack", [](const std::string& f) { return f + f; }},
};

struct TDeliveryCase {
    std::string Name;
    const TTableLine* Line;
    const TLineDisturbance* Disturbance;
    bool ByteByByte;
};

void PrintTo(const TDeliveryCase& c, std::ostream* out)
{
    *out << c.Name;
}

std::vector<TDeliveryCase> DeliveryCases()
{
    std::vector<TDeliveryCase> cases;
    for (const TTableLine& line : MeterLines())
        for (const TLineDisturbance& d : LineDisturbances)
            for (const bool slow : {false, true})
                cases.push_back({std::string(line.Name) + "_" + d.Name + (slow ? "_OneBytePerRead" : ""), &line, &d, slow});
    return cases;
}

class MeterDelivery : public ::testing::TestWithParam<TDeliveryCase> {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        RegisterClass(TBTHardware::StaticClass());
        for (const TDeviceRow* row : DMMRows())
            RegisterClass(row->Class);
    }
    void TearDown() override
    {
        if (hardware_)
            hardware_->SimulationStopped();
        hardware_.reset();
        ResetGlobals();
    }

    // The text device with the meter on COM 3, started as a run starts it.
    void Start(Byte type)
    {
        auto device = std::unique_ptr<TDMMInterface>(static_cast<TDMMInterface*>(CreateObjectByName("TDMMStringInterface")));
        device->SetType(type);
        device->SetComPort(MeterCom);
        device_ = device.get();
        hardware_.reset(TBTHardware::CreateHolding(device.release()));
        hardware_->ResetForStart();
        ASSERT_TRUE(decoder().Comm().IsOpen());
    }
    TSerialMultimeter& decoder() const { return device_->Decoder(); }

    // The bytes onto the line as one burst (a frame window's first chunk
    // and the rest it waits for, or one read of a meter that reads as
    // bytes come), then the run reads them all: the window has ended, the
    // receive event has read them or the polls have.
    bool Deliver(const std::string& bytes)
    {
        written_ += bytes.size();
        meter_.pty.Device.Write(bytes);
        const bool polled = decoder().Row().Framing == TSerialFraming::Polled;
        // The polls' time moves only once the line holds the bytes: a meter
        // sends them within a poll, and a loaded machine's slow hand-over
        // through the pseudo-terminal would otherwise count as the meter's
        // silence (a half frame forgotten after 1 s of polls).
        if (polled && !WaitFor([&] { return decoder().Comm().BytesRead() + LineHolds() >= written_; }))
            return false;
        return WaitFor([&] {
            if (polled)
                clock_.AdvanceMs(decoder().WatchdogTimer.Interval());
            return decoder().Comm().BytesRead() >= written_ && !decoder().WindowOpen();
        });
    }

    std::size_t LineHolds()
    {
        return static_cast<std::size_t>(std::max<Integer>(decoder().Comm().InQueue(), 0));
    }

    // A slow line: the frame's first byte opens a window and the rest come
    // while it is open; a meter that reads as bytes come reads each alone,
    // and every byte's reading is checked.
    bool DeliverSlowly(const std::string& bytes, const std::function<void()>& check)
    {
        const TSerialFraming framing = decoder().Row().Framing;
        if (framing == TSerialFraming::Window || framing == TSerialFraming::Whole) {
            const auto first = std::chrono::steady_clock::now();
            written_ += 1;
            meter_.pty.Device.Write(bytes.substr(0, 1));
            if (!WaitFor([&] { return decoder().WindowOpen() || decoder().Comm().BytesRead() >= written_; }))
                return false;
            for (const char c : bytes.substr(1))
                meter_.pty.Device.Write(std::string(1, c));
            written_ += bytes.size() - 1;
            // A meter's bytes reach the line within its frame time whatever
            // the machine does; this writer is a thread that a loaded machine
            // may hold up past the window, and a pseudo-terminal hands bytes
            // over through the kernel's work queue, which under load has
            // taken 0.4 s. Once the port holds them all within half the
            // window, the frame came as the row says; later, the line was no
            // meter's.
            WaitFor([&] { return decoder().Comm().BytesRead() + LineHolds() >= written_; });
            missedWindow_ = std::chrono::steady_clock::now() - first >=
                            std::chrono::milliseconds(decoder().Row().WindowMs / 2);
            const bool read = WaitFor([&] { return decoder().Comm().BytesRead() >= written_ && !decoder().WindowOpen(); });
            if (!missedWindow_)
                check();
            return read;
        }
        for (const char c : bytes) {
            if (!Deliver(std::string(1, c)))
                return false;
            check();
        }
        return true;
    }

    std::vector<double> Values()
    {
        hardware_->Calculate();
        std::vector<double> values;
        for (Integer k = 0; k < decoder().KanalAnz(); ++k)
            values.push_back(static_cast<double>(device_->getOutputValue(k)));
        return values;
    }
    AnsiString TextPin()
    {
        hardware_->Calculate();
        for (const TBauteilPin& pin : hardware_->Outputs)
            if (pin.Name == "$D")
                return pin.GetText();
        ADD_FAILURE() << "no text pin";
        return {};
    }

    // The last slow delivery's bytes took the writer longer than a meter
    // takes for a frame: what the run read of them is not the row's case.
    bool missedWindow_ = false;
    TFakeClock clock_{1'000'000'000};
    TScopedClock installed_{clock_};
    TPtyMeter meter_;
    TDMMInterface* device_ = nullptr;
    std::unique_ptr<TBTHardware> hardware_;
    std::size_t written_ = 0;
};

bool Same(double a, double b)
{
    return std::abs(a - b) <= std::abs(b) * 1e-12;
}

TEST_P(MeterDelivery, NoReadingOnTheWayIsNeitherTheLastGoodNorTheNextAndTheNextReadsAtOnce)
{
    const TDeliveryCase& c = GetParam();
    const TTableLine& line = *c.Line;
    Start(line.Type);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(decoder().KanalAnz(), static_cast<Integer>(line.FirstReading.Values.size()));

    // The readings a pin may show: before any frame nothing, then the
    // first frame's, then the next one's; "Error" on the text pin whenever
    // the error pin is up. Nothing is no reading once a reading came.
    bool firstSent = false;
    bool read = false;
    const std::string disturbance = c.Disturbance->Name;
    const bool garbledEnd = disturbance == "GarbledEnd";
    // Where a byte lost or added among the data cannot be told, the bytes
    // are read where they fall: only what follows is looked at.
    const bool unseen = (line.ReadsShifted && (disturbance == "LostByte" || disturbance == "AddedByte")) ||
                        (line.ReadsCut && (disturbance == "CutShort" || disturbance == "StartInside"));
    const auto check = [&] {
        if (unseen)
            return;
        const std::vector<double> values = Values();
        // A meter whose frames stopped long enough has no reading: its values
        // fall to 0 and the error pin says so.
        const bool cleared = device_->getOutputValue(decoder().KanalAnz()) == 5.0L &&
                             std::all_of(values.begin(), values.end(), [](double v) { return v == 0.0; });
        for (std::size_t k = 0; k < values.size(); ++k) {
            const bool allowed = cleared || Same(values[k], line.NextReading.Values[k]) ||
                                 (firstSent && Same(values[k], line.FirstReading.Values[k])) ||
                                 (!read && values[k] == 0.0);
            EXPECT_TRUE(allowed) << "channel " << k + 1 << " reads " << values[k];
        }
        const AnsiString text = TextPin();
        // A record shows its last byte as it came.
        AnsiString garbled = line.NextReading.Display;
        garbled.back() = '\x7F';
        const bool allowed = text == "Error" || text == line.NextReading.Display ||
                             (firstSent && text == line.FirstReading.Display) || (!read && text.empty()) ||
                             (line.EndShown && garbledEnd && text == garbled) ||
                             (disturbance == "BackToBack" && !line.MergedDisplay.empty() && text == line.MergedDisplay);
        EXPECT_TRUE(allowed) << "the text pin shows \"" << text << "\"";
        read = read || (text != "Error" && !text.empty());
    };
    const auto deliver = [&](const std::string& bytes) {
        if (c.ByteByByte)
            return DeliverSlowly(bytes, check);
        const bool read = Deliver(bytes);
        check();
        return read;
    };
    const auto expectReading = [&](const TMeterReading& reading) {
        const std::vector<double> values = Values();
        for (std::size_t k = 0; k < values.size(); ++k)
            EXPECT_TRUE(Same(values[k], reading.Values[k])) << "channel " << k + 1 << " reads " << values[k];
        EXPECT_EQ(TextPin(), reading.Display);
    };

    // Good frames: where the writer missed a frame's window, the meter's
    // next frame is the one that comes as the row says (a few tries).
    const auto deliverGood = [&](const std::string& frame) {
        for (int tries = 0;; ++tries) {
            for (int k = 0; k < line.Repeat; ++k)
                if (!deliver(frame))
                    return false;
            if (!missedWindow_ || tries == 3)
                return true;
        }
    };
    if (!c.Disturbance->StartsInside) {
        firstSent = true;
        ASSERT_TRUE(deliverGood(line.First));
        expectReading(line.FirstReading);
    }
    ASSERT_TRUE(deliver(c.Disturbance->Disturb(line.Next)));
    if (NextFrameLost(line.Type, disturbance)) {
        ASSERT_TRUE(deliver(line.Next));
    }
    ASSERT_TRUE(deliverGood(line.Next));
    {
        SCOPED_TRACE("the next good frame after the disturbance");
        expectReading(line.NextReading);
    }
    for (int k = 0; k < 2; ++k)
        ASSERT_TRUE(deliverGood(line.Next));
    expectReading(line.NextReading);
}

INSTANTIATE_TEST_SUITE_P(Meters, MeterDelivery, ::testing::ValuesIn(DeliveryCases()), TRowName());

// Each length the meter may send reads as the frame it holds; a frame cut
// or lengthened past what the meter sends changes nothing.
class MeterLengths : public MeterDelivery {};

TEST_P(MeterLengths, EveryLengthTheMeterMaySendReadsAndNoOther)
{
    const TDeliveryCase& c = GetParam();
    const TTableLine& line = *c.Line;
    Start(line.Type);
    ASSERT_FALSE(HasFatalFailure());
    const auto reading = [&] { return std::make_pair(Values(), TextPin()); };
    for (int k = 0; k < line.Repeat; ++k)
        ASSERT_TRUE(Deliver(line.First));
    const auto first = reading();
    for (const std::string& frame : line.NoReading) {
        SCOPED_TRACE("no reading from " + std::to_string(frame.size()) + " bytes");
        for (int k = 0; k < line.Repeat; ++k)
            ASSERT_TRUE(Deliver(frame));
        EXPECT_EQ(Values(), first.first);
    }
    for (const std::string& frame : line.LongerReads) {
        SCOPED_TRACE("a reading from " + std::to_string(frame.size()) + " bytes");
        for (int k = 0; k < line.Repeat; ++k)
            ASSERT_TRUE(Deliver(frame));
        const std::vector<double> values = Values();
        for (std::size_t k = 0; k < values.size(); ++k)
            EXPECT_TRUE(Same(values[k], line.NextReading.Values[k])) << "channel " << k + 1 << " reads " << values[k];
    }
}

// A damaged delivery (a window that began inside one record and ended
// inside the next, a garbled or zero byte among the digits) puts on no
// channel and on the text pin a reading that is neither the last good
// frame's nor the next one's (of which it may hold whole records); the next
// good frame reads.
class MeterDamage : public MeterDelivery {
protected:
    // The writes of one delivery: a frame window's first chunk and what
    // comes while it is open, or one read or poll each for a meter that
    // reads as bytes come; `check` after each read.
    bool DeliverPieces(const std::vector<std::string>& pieces, const std::function<void()>& check)
    {
        const TSerialFraming framing = decoder().Row().Framing;
        if (framing != TSerialFraming::Window && framing != TSerialFraming::Whole) {
            for (const std::string& piece : pieces) {
                if (!Deliver(piece))
                    return false;
                check();
            }
            return true;
        }
        written_ += pieces.front().size();
        meter_.pty.Device.Write(pieces.front());
        if (!WaitFor([&] { return decoder().WindowOpen() || decoder().Comm().BytesRead() >= written_; }))
            return false;
        for (std::size_t k = 1; k < pieces.size(); ++k) {
            meter_.pty.Device.Write(pieces[k]);
            written_ += pieces[k].size();
        }
        const bool read = WaitFor([&] { return decoder().Comm().BytesRead() >= written_ && !decoder().WindowOpen(); });
        check();
        return read;
    }
};

TEST_P(MeterDamage, ADamagedDeliveryShowsOnlyTheLastOrTheNextGoodReading)
{
    const TTableLine& line = *GetParam().Line;
    Start(line.Type);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < line.Repeat; ++k)
        ASSERT_TRUE(Deliver(line.First));
    ASSERT_EQ(TextPin(), line.FirstReading.Display);
    for (std::size_t d = 0; d < line.Damaged.size(); ++d) {
        SCOPED_TRACE("damaged delivery " + std::to_string(d + 1));
        ASSERT_TRUE(DeliverPieces(line.Damaged[d], [&] {
            const std::vector<double> values = Values();
            for (std::size_t k = 0; k < values.size(); ++k)
                EXPECT_TRUE(Same(values[k], line.FirstReading.Values[k]) || Same(values[k], line.NextReading.Values[k]))
                    << "channel " << k + 1 << " reads " << values[k];
            const AnsiString text = TextPin();
            EXPECT_TRUE(text == line.FirstReading.Display || text == line.NextReading.Display || text == "Error") << text;
        }));
    }
    for (int k = 0; k < line.Repeat; ++k)
        ASSERT_TRUE(Deliver(line.Next));
    const std::vector<double> values = Values();
    for (std::size_t k = 0; k < values.size(); ++k)
        EXPECT_TRUE(Same(values[k], line.NextReading.Values[k])) << "channel " << k + 1 << " reads " << values[k];
    EXPECT_EQ(TextPin(), line.NextReading.Display);
}

std::vector<TDeliveryCase> DamageCases()
{
    std::vector<TDeliveryCase> cases;
    for (const TTableLine& line : MeterLines())
        if (!line.Damaged.empty())
            cases.push_back({line.Name, &line, &LineDisturbances[0], false});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Meters, MeterDamage, ::testing::ValuesIn(DamageCases()), TRowName());

std::vector<TDeliveryCase> LengthCases()
{
    std::vector<TDeliveryCase> cases;
    for (const TTableLine& line : MeterLines())
        if (!line.LongerReads.empty() || !line.NoReading.empty())
            cases.push_back({line.Name, &line, &LineDisturbances[0], false});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Meters, MeterLengths, ::testing::ValuesIn(LengthCases()), TRowName());

} // namespace
