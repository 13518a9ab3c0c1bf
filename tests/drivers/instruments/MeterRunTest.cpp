// A run of the instrument device per decoder family against a scripted
// meter: on a pty for the COM decoders (the requests they send, the frames
// in bursts, the values on the device's pins), on a scripted HID device for
// the USB twins (the cable's reports through the poll into the same decode).
#include "drivers/instruments/IO_DMM.h"
#include "drivers/instruments/IO_HID_DMM.h"

#include "MeterTestSupport.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "fakes/FakeHid.h"
#include "platform/AnsiText.h"
#include "support/ByteSweep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace {

class MeterRunTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (device_) {
            device_->SimStop();
            EXPECT_FALSE(device_->Decoder().Comm().IsOpen());
        }
        ResetGlobals();
    }
    // The device with the model on COM 3, running; with row, that device row's.
    TDMMInterface& Start(const char* model, const TDeviceRow* row = nullptr)
    {
        if (device_)
            device_->SimStop();
        device_ = row ? std::make_unique<TDMMInterface>(*row) : std::make_unique<TDMMInterface>();
        device_->PortName = model;
        device_->SetType(device_->ModelToType(model));
        device_->SetComPort(MeterCom);
        device_->SimStart();
        EXPECT_TRUE(device_->Decoder().Comm().IsOpen());
        return *device_;
    }
    void Send(const std::string& bytes) { meter_.pty.Device.Write(bytes); }
    std::string Requests(std::size_t count, int timeoutMs = 2000) { return meter_.pty.Device.Read(count, timeoutMs); }
    // Channels hold 8-byte values.
    bool ValueReaches(Integer pin, double value)
    {
        return WaitFor([&] { return static_cast<double>(device_->getOutputValue(pin)) == value; });
    }

    TPtyMeter meter_;
    std::unique_ptr<TDMMInterface> device_;
};

// ---- Digit and range

TEST_F(MeterRunTest, AVC920SendsUnaskedAndReadsAsKiloOhm)
{
    TDMMInterface& device = Start("VC 920");
    ASSERT_EQ(device.Port().Pins.size(), 2u);
    EXPECT_EQ(Requests(1, 200), "");
    Send("12340");
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    Send("24000\r\n");
    ASSERT_TRUE(ValueReaches(0, 1234.0L));
    EXPECT_EQ(device.Decoder().DisplayText(), " 1.234 kOhm");
    ASSERT_TRUE(WaitFor([&] { return device.getOutputValue(1) == 0.0L; }));
}

TEST_F(MeterRunTest, AUT61EStreamIsReadInBlocksWhateverItsBursts)
{
    TDMMInterface& device = Start("UT61E");
    ASSERT_EQ(device.Port().Pins.size(), 3u);
    EXPECT_EQ(device.Port().Pins[1]->ShortName, "OL");
    const std::string block = std::string("3") + "12345" + "3" + "0000" + "0\r\n";
    // One block and a half, then the rest: the half waits in the frame.
    Send(block + block.substr(0, 7));
    ASSERT_TRUE(ValueReaches(0, 123450.0L));
    ASSERT_TRUE(WaitFor([&] { return !device.Decoder().WindowOpen(); }));
    EXPECT_EQ(device.Decoder().FrameText.View(), block.substr(0, 7));
    const std::string overload = std::string("3") + "12345" + "3" + "1000" + "0\r\n";
    Send(block.substr(7) + overload);
    ASSERT_TRUE(ValueReaches(1, 5.0L));
    EXPECT_EQ(device.Decoder().DisplayText(), " O.L kOhm");
    // The display's "O.L" raises the error pin.
    EXPECT_EQ(device.getOutputValue(2), 5.0L);
}

// ---- Segment and status bits

TEST_F(MeterRunTest, AVC820SendsItsSegmentsAndAVC850ItsStatusBits)
{
    TDMMInterface& device = Start("VC 820");
    // "-1.234" with the m, V and DC bits; the high nibbles count the bytes.
    const std::string segments = {'\x14', '\x28', '\x35', '\x4D', '\x5B', '\x61', '\x7F',
                                  '\x82', '\x97', '\xA0', '\xB8', '\xC0', '\xD4', '\xE8'};
    Send(segments);
    ASSERT_TRUE(WaitFor([&] { return device.getOutputValue(0) != 0.0L; }));
    EXPECT_DOUBLE_EQ(double(device.getOutputValue(0)), -0.001234);
    EXPECT_EQ(device.Decoder().DisplayText(), "DC -1.234 mV");
    device.SimStop();

    meter_.pty.Device.Read(64, 0);
    device.PortName = "VC 850";
    device.SetType(device.ModelToType("VC 850"));
    device.SimStart();
    ASSERT_EQ(device.Decoder().KanalAnz(), 2);
    Send(std::string("+0123 2") + "1" + "0" + "0" + "\x10" + "0\r\n");
    ASSERT_TRUE(ValueReaches(0, 1.23));
    EXPECT_EQ(device.Decoder().DisplayText(), " 01.23 V");
    Send(std::string("+?000 1") + "0" + "0" + "\x10" + "\x20" + "0\r\n");
    ASSERT_TRUE(ValueReaches(1, 5.0L));
    EXPECT_EQ(device.Decoder().DisplayText(), " O.L MOhm");
}

// ---- Fixed records

TEST_F(MeterRunTest, AMetexIsAskedAndAnswersWithItsRecord)
{
    TDMMInterface& device = Start("M 3610 D");
    EXPECT_EQ(Requests(2), "DD");
    Send("DC -1.2");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Send("34   V\r");
    ASSERT_TRUE(ValueReaches(0, -1.234));
    EXPECT_EQ(device.getOutputValue(1), 0.0L);
    EXPECT_EQ(device.getOutputValue(2), 0.0L);
    // The window's end asks for the next reading.
    EXPECT_EQ(Requests(1), "D");
    Send("DC    O.L  mV\r");
    ASSERT_TRUE(ValueReaches(1, 5.0L));
    EXPECT_DOUBLE_EQ(double(device.getOutputValue(0)), -1.234);
    EXPECT_EQ(device.getOutputValue(2), 5.0L);
}

TEST_F(MeterRunTest, AnME32IsAskedAPauseAfterEachAnswer)
{
    TDMMInterface& device = Start("ME-32");
    EXPECT_EQ(Requests(1), "D");
    EXPECT_EQ(Requests(1, 100), "");
    Send("AC  230.1  mV\r");
    ASSERT_TRUE(WaitFor([&] { return device.getOutputValue(0) != 0.0L; }));
    EXPECT_DOUBLE_EQ(double(device.getOutputValue(0)), 0.2301);
    // The next request waits 400 ms after the frame's 400 ms window.
    EXPECT_EQ(Requests(1, 250), "");
    EXPECT_EQ(Requests(1), "D");
}

// ---- Text lines

TEST_F(MeterRunTest, AVC350IsAskedWithItsTwoBytes)
{
    TDMMInterface& device = Start("VC 350 (neu)");
    EXPECT_EQ(Requests(2), "\xE0\x0D");
    Send(" 1.234  kHz\r");
    ASSERT_TRUE(ValueReaches(0, 1234.0L));
    EXPECT_EQ(device.Decoder().DisplayText(), " 1.234  kHz");
    EXPECT_EQ(Requests(2), "\xE0\x0D");
}

// The meters whose display is their record or line as sent, or carries its
// unit as sent: the display pin shows each byte the meter sent as one
// character, a 0x81 and the bytes after it too, never a letter they would
// spell in the program's own form, and the reading is the number shown
// (a field with bytes no reading has leaves the reading as it was).
TEST_F(MeterRunTest, TheDisplayPinShowsEachByteOfTheRecordAsItself)
{
    const TDeviceRow* textRow = nullptr;
    for (const TDeviceRow* row : DMMRows())
        if (std::string_view(row->Class.Name) == "TDMMStringInterface")
            textRow = row;
    ASSERT_NE(textRow, nullptr);
    const std::string record = "DC -1.234" + HexBytes("81 C4 9B") + " \r";
    const char* const recordShown = "DC -1.234\u0081\u00C4\u203A \r";
    const std::string otherRecord = "DC  0.000 V  \r";
    // A GDM frame: number and unit of the first reading, two blanks, the second.
    const std::string gdm = "DC 1.234" + HexBytes("81 C4 9B") + "   " + "  0.50" + "V   ";
    const double keeps = -99.0;   // the reading the meter had before (or 0 after a silence)
    const struct {
        const char* Model;
        bool Asked;
        std::string Sent;
        const char* Shown;   // UTF-8
        double Value;        // channel 1
    } cases[] = {
        {"M 3610 D", true, record, recordShown, -1.234},
        {"M 3610 D", true, "DC -1.234" + HexBytes("FF FE FD") + " \r", "DC -1.234\u00FF\u00FE\u00FD \r", -1.234},
        {"M 4660", true, record + otherRecord + otherRecord + otherRecord, recordShown, -1.234},
        {"ME-22", true, record, recordShown, -1.234},
        {"ME-42", true, record, recordShown, -1.234},
        {"VC 630", true, record, recordShown, -1.234},
        {"VC 350 (neu)", true, " 1.2" + HexBytes("81 C4 9B") + " kHz\r", " 1.2\u0081\u00C4\u203A kHz", keeps},
        {"VC 350 (alt)", true, " 1.2" + HexBytes("FF FE F8") + " kHz\r", " 1.2\u00FF\u00FE\u00B0 kHz", keeps},
        {"Protek 506", true, "DC -0.123 " + HexBytes("81 C4 9B") + "\r", "-0.123 \u0081\u00C4\u203A\r", -0.123},
        {"VC 635", false, "DC -1.234 " + HexBytes("81 C4 9B") + "\r\n", "DC -1.234 \u0081\u00C4\u203A", -1.234},
        {"GDM 705", false, "\x02" + gdm + "\x02", "1.234 \u0081\u00C4\u203A", 1.234},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Model + (" " + c.Sent));
        TDMMInterface& device = Start(c.Model, textRow);
        device.Decoder().SetValue(1, keeps);
        const auto& pins = device.Port().Pins;
        ASSERT_EQ(pins.back()->ShortName, "$D");
        const Integer display = Integer(pins.size() - 1);
        if (c.Asked) {
            ASSERT_FALSE(Requests(1, 10000).empty());
        }
        Send(c.Sent);
        const QString shown = QString::fromUtf8(c.Shown);
        EXPECT_TRUE(WaitFor([&] {
            // Asked again (an answer late on a loaded machine, or two in one
            // window), the meter answers again.
            if (c.Asked && !meter_.pty.Device.Read(64, 0).empty())
                Send(c.Sent);
            return AnsiToQString(device.getStringInput(display)) == shown;
        })) << AnsiToQString(device.getStringInput(display)).toStdString();
        const double reading = double(device.getOutputValue(0));
        if (c.Value == keeps)
            EXPECT_TRUE(reading == keeps || reading == 0.0) << reading << " (0: cleared by a silence before)";
        else
            EXPECT_DOUBLE_EQ(reading, c.Value);
        device.SimStop();
        meter_.pty.Device.Read(64, 0);
    }
}

TEST_F(MeterRunTest, AGDMStreamIsPolledWithoutAsking)
{
    TDMMInterface& device = Start("GDM 705");
    const std::string frame = std::string("\x02") + "DC" + "-0.500" + "   V" + "  " + " 1.000" + " kHz";
    Send(frame + frame + "\x02");
    ASSERT_TRUE(ValueReaches(1, 1000.0L));
    EXPECT_DOUBLE_EQ(double(device.getOutputValue(0)), -0.5);
    EXPECT_EQ(device.getOutputValue(2), 0.0L);
    EXPECT_EQ(Requests(1, 100), "");
}

// ---- The USB twins

class UsbTwinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device_ = &hid_.Add("/dev/hidraw5", "Cable", 0x1A86, 0xE008, "USB adapter");
        ASSERT_TRUE(transport_.Open());
    }
    void TearDown() override
    {
        transport_.Close();
        ResetGlobals();
    }
    THidMeterPtr Twin(Byte type)
    {
        auto decoder = CreateHidMeter(type);
        decoder->PollTimer.SetEnabled(false);
        decoder->Transport = &transport_;
        return decoder;
    }
    // The line in 8-byte reports of the cables (hidraw leaves out the
    // report number): a count byte, then the payload.
    void Queue(const std::string& line, Byte mark, std::size_t perReport)
    {
        for (std::size_t i = 0; i < line.size(); i += perReport) {
            const std::size_t n = std::min(perReport, line.size() - i);
            THidReport report{static_cast<Byte>(mark | n)};
            report.insert(report.end(), line.begin() + long(i), line.begin() + long(i + n));
            report.resize(8, 0);
            device_->Reports.push_back(report);
        }
    }

    TFakeHidBackend hid_;
    TFakeHidDevice* device_ = nullptr;
    THidTransport transport_{"/dev/hidraw5", HidMeterReportSize};
};

TEST_F(UsbTwinTest, TheCablesLinesDecodeAsTheirSerialTwins)
{
    // VC 920 behind its cable: the lead byte 8Ah, the frame, CR.
    auto vc9x0 = Twin(1);
    Queue(std::string("\x8A") + "12340" + "24000\r", 0xF0, 6);
    device_->Reports.push_back(THidReport(8, 0xF0));
    vc9x0->PollTick();
    EXPECT_DOUBLE_EQ(double(vc9x0->GetValue(1)), 1234.0);
    EXPECT_EQ(vc9x0->DisplayText(), " 1.234 kOhm");

    // VC 850 with the prefix µ and the unit A.
    auto vc850 = Twin(6);
    Queue(std::string("+1234 1") + "0" + "0" + "\x80" + "\x40" + "0\r\n", 0xF0, 2);
    vc850->PollTick();
    EXPECT_NEAR(double(vc850->GetValue(1)), 1.234E-6, 1E-18);
    EXPECT_EQ(vc850->DisplayText(), " 1.234 \xB5" "A");
    // The next poll sees the frame's count.
    vc850->PollTick();
    EXPECT_TRUE(vc850->HasData());

    // UT803: the cable sets the top bits, which its mask takes away.
    auto ut803 = Twin(4);
    std::string line = std::string("0") + "1234" + "1" + "0" + "00" + "\r\n";
    for (char& c : line)
        c = static_cast<char>(c | 0xC0);
    Queue(line, 0xF0, 3);
    ut803->PollTick();
    EXPECT_DOUBLE_EQ(double(ut803->GetValue(1)), 1.234);
    EXPECT_EQ(ut803->DisplayText(), " 1.234 V");

    // VC 820: a segment frame ends at its E8h.
    auto vc8x0 = Twin(2);
    Queue({'\x14', '\x28', '\x35', '\x4D', '\x5B', '\x61', '\x7F', '\x82', '\x97', '\xA0', '\xB8', '\xC0', '\xD4',
           '\xE8'},
          0xF0, 7);
    device_->Reports.push_back(THidReport(8, 0xF0));
    vc8x0->PollTick();
    EXPECT_DOUBLE_EQ(double(vc8x0->GetValue(1)), -0.001234);
}

} // namespace
