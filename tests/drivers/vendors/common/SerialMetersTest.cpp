// The LCR meter, the anemometer and the analogue module against models on
// a pty: the LCR reply's readings, points, factors and flags, its request
// again after 2 s of silence; the anemometer's records, and its stream
// shifted, damaged, split and slowed; the analogue module's 10-bit channels.
#include "drivers/vendors/ModuleTestSupport.h"

#include "support/DriverBench.h"

#include "engine/AnsiLiteral.h"
#include "hardware/framework/Transport.h"
#include "platform/Clock.h"

#include <QCoreApplication>

#include <cstdio>
#include <string_view>
#include <type_traits>

namespace {

// The replies are read as their bytes: a string or a literal handed to a
// decoder does not compile.
static_assert(std::is_invocable_v<decltype(&DecodeLCRReply), const TDeviceBytes&> &&
              !std::is_invocable_v<decltype(&DecodeLCRReply), const std::string&> &&
              !std::is_invocable_v<decltype(&DecodeAN80Record), std::string_view> &&
              !std::is_invocable_v<decltype(&DecodeHTronicReply), const char*>);

// Answers each complete request with its reply.
class TPolledMeter : public TBoardModel {
public:
    TPolledMeter(const TPtyEnd& end, std::string request, std::string reply)
        : TBoardModel(end), Reply(std::move(reply)), request_(std::move(request))
    {
    }
    std::string Reply;
    Integer Requests = 0;

protected:
    void Take(unsigned char byte) override
    {
        pending_ += static_cast<char>(byte);
        if (pending_.size() < request_.size())
            return;
        if (pending_ == request_) {
            ++Requests;
            if (!Silent)
                Answer(Reply);
        }
        pending_.clear();
    }

private:
    std::string request_;
    std::string pending_;
};

// Resistance at 1 kHz, range 4, digits 01234; sub reading .1234 with code 9
// (overload), D 56.78 (code 2), Q 4.2 (code 1).
std::string LcrReply()
{
    return "RQAPA"
           "01234"
           "4"
           "1234"
           "9"
           " "
           "5678"
           "2"
           "0042"
           "1"
           "SFHXYLZBAB\r\n";
}

class SerialMetersTest : public ModuleTest {};

TEST_F(SerialMetersTest, TheLcrMeterIsAskedAndItsReplyGivesEveryChannel)
{
    ASSERT_EQ(LcrReply().size(), 39u);
    auto device = Make<TSerialMeterInterface>("TLCR4080");
    ASSERT_EQ(device->InputCount, 0);
    ASSERT_EQ(device->getPinCount(), 27);
    EXPECT_EQ(device->getOutputLongName(20), "VALUE TYPE");
    TPolledMeter meter(pty_.Device, "N\r\n", LcrReply());
    Start(*device);
    EXPECT_EQ(device->GetComm().Databits(), TDataBits::_7);
    EXPECT_EQ(device->GetComm().Parity(), TParity::Even);
    ASSERT_TRUE(StepUntil(*device, meter, [&] { return device->getOutputValue(4) == 5.0L; }));
    const Extended expected[27] = {12340, 0, 0, 0, 5, 0.1234L, 5, 5, 0, 0, 4.2L, 0, 56.78L, 0,
                                   5, 5, 5, 5, 5, 5, 'X', 'Y', 5, 'Z', 5, 5, 5};
    for (Integer i = 0; i < 27; ++i)
        EXPECT_NEAR(double(device->getOutputValue(i)), double(expected[i]), 1e-9) << i;
}

TEST_F(SerialMetersTest, TheLcrPointAndFactorFollowFrequencyFunctionAndRange)
{
    struct TCase {
        char Frequency, Function, Range;
        double Main;
    } cases[] = {
        {'A', 'C', '0', 123.4 * 1E-12},    // p 5: "0123.4"
        {'A', 'L', '1', 1.234 * 1E-3},     // p 3: "01.234"
        {'B', 'L', '6', 1234},             // p 6: no point
        {'B', 'C', '6', 1.234 * 1E-3},     // p 3
        {'A', 'R', '6', 1.234 * 1E6},      // p 3
        {'A', 'R', '7', 0.01234},          // range 7: p 1, factor 1
        {'C', 'R', '0', 0.01234},          // another frequency
    };
    for (const TCase& c : cases) {
        std::string reply = LcrReply();
        reply[0] = c.Function;
        reply[2] = c.Frequency;
        reply[10] = c.Range;
        EXPECT_NEAR(double(DecodeLCRReply(TDeviceBytes(reply))[0]), c.Main, std::abs(c.Main) * 1e-12)
            << c.Frequency << c.Function << c.Range;
    }
    // A secondary resistance with code 3 to 5 is in kilo-ohms.
    std::string reply = LcrReply();
    reply[1] = 'R';
    reply[15] = '3';
    EXPECT_NEAR(double(DecodeLCRReply(TDeviceBytes(reply))[5]), 1.234 * 1000, 1e-9);   // p 2
    // The main overload mark is a 9 in the low nibble of byte 5.
    reply[5] = 0x39;
    EXPECT_EQ(DecodeLCRReply(TDeviceBytes(reply))[1], 5.0L);
    EXPECT_EQ(DecodeLCRReply(TDeviceBytes())[0], 0.0L);
}

TEST_F(SerialMetersTest, ASilentLcrMeterIsAskedAgainAfterTwoSecondsWithoutAByte)
{
    TFakeClock clock;
    TScopedClock scoped(clock);
    auto device = Make<TSerialMeterInterface>("TLCR4080");
    TPolledMeter meter(pty_.Device, "N\r\n", LcrReply());
    meter.Silent = true;
    Start(*device);
    // The given-up reply is told once, after the step that gave it up.
    const auto steps = [&] { Steps(*device, meter, 3); };
    Steps(*device, meter, 20);
    meter.Serve(50);
    EXPECT_EQ(meter.Requests, 1);
    clock.AdvanceMs(1999);
    steps();
    meter.Serve(50);
    EXPECT_EQ(meter.Requests, 1);   // a reply could still come
    // The line quiet since the request: sent again at once.
    clock.AdvanceMs(2);
    steps();
    meter.Serve(200);
    EXPECT_EQ(meter.Requests, 2);
}

TEST_F(SerialMetersTest, TheAnemometerTakesWholeRecordsAndDropsOthers)
{
    auto device = Make<TSerialMeterInterface>("TAN80");
    EXPECT_EQ(device->getOutputShortName(3), "°C/F"_ansi);
    TPolledMeter sender(pty_.Device, "-", "");
    Start(*device);
    const auto send = [&](const std::string& record) {
        sender.Answer(record);
        // The whole record is queued before the device looks.
        QElapsedTimer timer;
        timer.start();
        while (device->Port().Transport().Available() < Integer(record.size()) && timer.elapsed() < 2000)
            QThread::msleep(1);
        return StepUntil(*device, sender, [&] { return device->Port().Transport().Available() == 0; });
    };
    ASSERT_TRUE(send("ABC08" "1" "2" "00001234" "X"));
    EXPECT_NEAR(double(device->getOutputValue(0)), -12.34, 1e-12);
    EXPECT_EQ(device->getOutputValue(2), 0.0L);
    ASSERT_TRUE(send("ABC01" "0" "1" "00000235" "X"));
    EXPECT_NEAR(double(device->getOutputValue(1)), 23.5, 1e-12);
    EXPECT_EQ(device->getOutputValue(3), 5.0L);
    ASSERT_TRUE(send("ABC12" "0" "0" "00000007" "X"));
    EXPECT_EQ(device->getOutputValue(0), 7.0L);
    EXPECT_EQ(device->getOutputValue(2), 1.0L);
    // Not a number, an unknown code: nothing changes.
    ASSERT_TRUE(send("ABC08" "0" "0" "0000 099" "X"));
    ASSERT_TRUE(send("ABC77" "0" "0" "00000099" "X"));
    EXPECT_EQ(device->getOutputValue(0), 7.0L);
    EXPECT_EQ(DecodeAN80Record(TDeviceBytes::FromText("ABC08" "0" "0" "-0000099" "X"))->Value, -99.0L);
    // Character 6 other than "1" is no minus, character 7 other than "1".."4"
    // no decimals: whatever they are, the record reads.
    ASSERT_TRUE(send("ABC08" "X" "9" "00000042" "X"));
    EXPECT_EQ(device->getOutputValue(0), 42.0L);
    ASSERT_TRUE(send("ABC09" "-" "." "00000043" "X"));
    EXPECT_EQ(device->getOutputValue(0), 43.0L);
    EXPECT_EQ(device->getOutputValue(2), 3.0L);
}

// The anemometer's stream as it comes, stepped as the hardware component
// steps the device: each case's bytes arrive in pieces, each read by a step
// after the piece's pause on the clock (a slow step, a step that splits a
// record, silence). Whole records follow and must read right at once; the
// run tells at most one report, one when bytes made no record.
TEST(AnemometerStreamTest, RecordsAreFoundByTheirFieldsWhateverTheStreamAndTheSteps)
{
    const auto record = [](int speed) {
        char value[9];
        std::snprintf(value, sizeof value, "%08d", speed);
        return std::string("ABC08" "0" "0") + value + "X";
    };
    const std::string r41 = record(41);
    const std::string r42 = record(42);
    enum class TTold { No, Yes, Either };
    struct TPiece {
        Cardinal PauseMs;
        std::string Bytes;
    };
    const struct {
        const char* Name;
        std::vector<TPiece> Pieces;
        TTold Told;
    } cases[] = {
        {"BackToBack", {{0, r41 + r42}}, TTold::No},
        {"ShiftedStart", {{0, r41.substr(7) + r42}}, TTold::Yes},
        {"LostByte", {{0, r41.substr(0, 10) + r41.substr(11) + r42}}, TTold::Yes},
        {"ExtraByte", {{0, r41.substr(0, 11) + r41.substr(10) + r42}}, TTold::Yes},
        {"GarbledEnd", {{0, r41.substr(0, 15) + "\xFF" + r42}}, TTold::Either},
        {"Garbage", {{0, "\xFF\xFE" + r42}}, TTold::Yes},
        {"SplitOverA300msStep", {{0, r42.substr(0, 9)}, {300, r42.substr(9)}}, TTold::No},
        {"SplitOverA3sStep", {{0, r42.substr(0, 3)}, {3000, r42.substr(3)}}, TTold::No},
        {"RecordsThatCameDuringA3sStep", {{0, record(40)}, {3000, r41 + r42}}, TTold::No},
        {"Silence", {{5000, ""}, {0, r42}}, TTold::No},
    };
    TDriverBench::RegisterRows(SerialMeterRows());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPtyPair pty;
        TDriverBench bench("TAN80");
        TComPortFolder folder;
        folder.Map({{3, pty.PortName()}});
        auto& device = bench.DeviceAs<TSerialMeterInterface>();
        device.SetComPort(3);
        QCoreApplication::processEvents();
        const std::size_t earlierBoxes = bench.Boxes().size();
        bench.Start();
        const auto deliver = [&](Cardinal pauseMs, const std::string& bytes) {
            const Integer before = device.Port().Transport().Available();
            pty.Device.Write(bytes);
            QElapsedTimer waited;
            waited.start();
            while (device.Port().Transport().Available() < before + Integer(bytes.size()) && waited.elapsed() < 2000)
                QThread::usleep(200);
            bench.Clock().AdvanceMs(pauseMs);
            bench.Step();
        };
        for (const TPiece& piece : c.Pieces)
            deliver(piece.PauseMs, piece.Bytes);
        EXPECT_EQ(device.getOutputValue(0), 42.0L);
        for (const int speed : {43, 44, 45}) {
            deliver(1000, record(speed));
            EXPECT_EQ(device.getOutputValue(0), Extended(speed));
        }
        bench.Stop();
        QCoreApplication::processEvents();
        const std::size_t told = bench.Boxes().size() - earlierBoxes;
        if (c.Told == TTold::Either)
            EXPECT_LE(told, 1u);
        else
            EXPECT_EQ(told, c.Told == TTold::Yes ? 1u : 0u);
    }
}

TEST_F(SerialMetersTest, TheAnalogueModuleReadsItsEightTenBitChannels)
{
    auto device = Make<TSerialMeterInterface>("THTronic_USB_Modul");
    EXPECT_EQ(device->getOutputShortName(7), "IN7");
    EXPECT_EQ(device->getOutputLongName(7), "Kanal 7");
    std::string reply = Bytes({0x03, 0xFF, 0x00, 0x00, 0x01, 0x00, 0xFE, 0x80});
    reply += Bytes({0, 0, 0, 0, 0, 0, 0, 1, 0x0D});
    TPolledMeter module(pty_.Device, "s9", reply);
    Start(*device);
    ASSERT_TRUE(StepUntil(*device, module, [&] { return device->getOutputValue(0) != 0.0L; }));
    EXPECT_NEAR(double(device->getOutputValue(0)), 2.047, 1e-12);
    EXPECT_NEAR(double(device->getOutputValue(2)), 256 * 2.047 / 1023, 1e-12);
    EXPECT_NEAR(double(device->getOutputValue(3)), (2 * 256 + 0x80) * 2.047 / 1023, 1e-12);
    EXPECT_NEAR(double(device->getOutputValue(7)), 2.047 / 1023, 1e-12);
    // Asked again only after the whole reply.
    ASSERT_TRUE(StepUntil(*device, module, [&] { return module.Requests >= 3; }));
}

} // namespace
