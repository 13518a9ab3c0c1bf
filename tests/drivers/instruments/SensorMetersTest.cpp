// The sensor, gauge and balance decoders (their golden frames are in
// golden/SensorGauge.cpp): lines,
// channel names and timers by type code; the balance asking for its reading
// on a pty and the HYGROSENS device reading a thermometer there; the
// four-channel thermometer starting a new line at a port change.
#include "drivers/instruments/MM_SensorMeters.h"

#include "MeterTestSupport.h"
#include "drivers/instruments/IO_DMM.h"
#include "engine/Globals.h"
#include "engine/Language.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SensorMetersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        for (const TDeviceRow* row : DMMRows())
            RegisterClass(row->Class);
    }
    void TearDown() override
    {
        ResetGlobals();
        LanguageIndex = 0;
    }
};

struct TLineCase {
    Byte Type;
    Cardinal Baud;
    TDataBits Bits;
    TParity Parity;
    Integer Channels;
    Cardinal Watchdog;
    Cardinal Window;
};

TEST_F(SensorMetersTest, EachTypeHasItsLineChannelsAndTimers)
{
    const TLineCase cases[] = {
        {9, 2400, TDataBits::_8, TParity::None, 2, 3000, 200},  {10, 1200, TDataBits::_7, TParity::None, 2, 3000, 300},
        {16, 2400, TDataBits::_8, TParity::None, 1, 2000, 200}, {18, 2400, TDataBits::_8, TParity::None, 2, 2000, 200},
        {17, 2400, TDataBits::_8, TParity::None, 1, 2000, 200}, {12, 1200, TDataBits::_7, TParity::Odd, 2, 2000, 200},
        {34, 9600, TDataBits::_8, TParity::None, 2, 2000, 200}, {35, 9600, TDataBits::_8, TParity::None, 4, 2000, 200},
        {22, 9600, TDataBits::_8, TParity::None, 4, 2000, 200},
    };
    for (const TLineCase& c : cases) {
        SCOPED_TRACE(c.Type);
        const TDecoderPtr decoder = CreateDecoder(c.Type);
        EXPECT_EQ(BaudRateTable[decoder->Comm().BaudRate()], c.Baud);
        EXPECT_EQ(decoder->Comm().Databits(), c.Bits);
        EXPECT_EQ(decoder->Comm().Parity(), c.Parity);
        EXPECT_EQ(decoder->Comm().Stopbits(), TStopBits::_1);
        EXPECT_EQ(decoder->Comm().Port(), NoPort);
        EXPECT_EQ(decoder->KanalAnz(), c.Channels);
        EXPECT_EQ(decoder->WatchdogTimer.Interval(), c.Watchdog);
        EXPECT_EQ(decoder->FrameWindowTimer.Interval(), c.Window);
    }
    EXPECT_EQ(CreateDecoder(22)->Comm().ReadBufferSize(), 2048);
    // The light meter's line stays in the multimeter mode, without the GDM's RTS.
    EXPECT_FALSE(CreateDecoder(22)->Comm().BisteGDM());
}

TEST_F(SensorMetersTest, TheBalanceAndTheLightMeterNameTheirChannels)
{
    const char* value[] = {"Wert", "Value", "Valeur"};
    for (Byte language : {0, 1, 2}) {
        LanguageIndex = language;
        const TDecoderPtr balance = CreateDecoder(12);
        EXPECT_EQ(balance->LongNames, (std::vector<AnsiString>{value[language], "Ready"}));
        EXPECT_EQ(balance->ShortNames, (std::vector<AnsiString>{"Z", "RDY"}));
        const TDecoderPtr light = CreateDecoder(22);
        EXPECT_EQ(light->ShortNames[0], language == 0 ? "K1" : "CH1");
        EXPECT_EQ(light->LongNames[1], "Overrange");
        EXPECT_EQ(light->ShortNames, (std::vector<AnsiString>{light->ShortNames[0], "O", "U", "Lux"}));
        EXPECT_EQ(light->LongNames[3], "Lux/Fc");
    }
}

TEST_F(SensorMetersTest, TheBalanceAsksTwiceAtTheStartAndAfterEveryReading)
{
    TPtyMeter meter;
    auto device = std::unique_ptr<TDMMInterface>(static_cast<TDMMInterface*>(CreateObjectByName("TSartoriusInterface")));
    ASSERT_TRUE(device);
    device->SetComPort(MeterCom);
    device->SimStart();
    EXPECT_EQ(meter.pty.Device.Read(8, 2000), "\x1BP\r\n\x1BP\r\n");
    meter.pty.Device.Write("-    12.34 g\r\n");
    ASSERT_TRUE(WaitFor([&] { return static_cast<double>(device->getOutputValue(0)) == -12.34; }));
    EXPECT_EQ(device->getOutputValue(1), 5.0L);
    EXPECT_EQ(device->getOutputValue(2), 0.0L);   // ERR
    EXPECT_EQ(meter.pty.Device.Read(4, 2000), "\x1BP\r\n");
    device->SimStop();
}

TEST_F(SensorMetersTest, TheHygrosensDeviceReadsAThermometerOnAPty)
{
    TPtyMeter meter;
    auto device = std::unique_ptr<TDMMInterface>(static_cast<TDMMInterface*>(CreateObjectByName("THygrotecInterface")));
    ASSERT_TRUE(device);
    device->PortName = "Thermometer 8856";
    device->SetType(device->ModelToType(device->PortName));
    ASSERT_EQ(device->Decoder().KanalAnz(), 2);
    device->SetComPort(MeterCom);
    device->SimStart();
    meter.pty.Device.Write("  21.5 C      -3.2 C   \r");
    ASSERT_TRUE(WaitFor([&] { return static_cast<double>(device->getOutputValue(1)) == -3.2; }));
    EXPECT_EQ(static_cast<double>(device->getOutputValue(0)), 21.5);
    // Nothing is asked of a HYGROSENS instrument.
    EXPECT_EQ(meter.pty.Device.Read(1, 300), "");
    device->SimStop();
}

TEST_F(SensorMetersTest, APortChangeStartsANewLineOfTheFourChannelThermometer)
{
    const TDecoderPtr meter = CreateDecoder(35);
    meter->StopTimers();
    const auto& decoder = dynamic_cast<const TPCE_T390&>(meter->Decoder());
    meter->FrameText = TDeviceBytes(std::string_view("\x02" "41010100000235\r" "\x02" "42010100000100\r" "\x02" "4301"));
    meter->Decode();
    EXPECT_FALSE(decoder.DisplayAccumulator.empty());
    EXPECT_FALSE(decoder.RecordBuffer.Empty());
    meter->SetPort(NoPort);
    EXPECT_TRUE(decoder.DisplayAccumulator.empty());
    // The rest of a line after the change shows what came of it.
    meter->FrameText = TDeviceBytes(std::string_view("\x02" "43010100000300\r" "\x02" "44010100000400\r"));
    meter->Decode();
    EXPECT_EQ(meter->DisplayText(), "30.000;40.000;\xB0" "C");
    EXPECT_DOUBLE_EQ(double(meter->GetValue(4)), 40.0);
    meter->FrameText = TDeviceBytes(std::string_view("\x02" "41010100000100\r" "\x02" "42010100000200\r" "\x02" "43010100000300\r" "\x02" "44010100000400\r"));
    meter->Decode();
    EXPECT_EQ(meter->DisplayText(), "10.000;20.000;30.000;40.000;\xB0" "C");
}

// Channel 4's record ends the line, which shows every record that came of
// it: a record dropped leaves it out; channel 1 begins a new line.
TEST_F(SensorMetersTest, TheFourChannelLineShowsTheRecordsThatCame)
{
    TPCE_T390 decoder;
    TMultimeter meter;
    decoder.SetChannels(meter);
    TDeviceBytes frame(std::string_view("\x02" "41010100000100\r" "\x02" "42010100000200\r" "\x02" "44010100000400\r"));
    decoder.Decode(frame, meter);
    EXPECT_EQ(meter.DisplayText(), "10.000;20.000;40.000;\xB0" "C");
    frame = TDeviceBytes(std::string_view("\x02" "42010100000200\r" "\x02" "43010100000300\r" "\x02" "44010100000500\r"));
    decoder.Decode(frame, meter);
    EXPECT_EQ(meter.DisplayText(), "20.000;30.000;50.000;\xB0" "C");
}

TEST_F(SensorMetersTest, AFourChannelLineThatNeverEndsStaysBounded)
{
    // An instrument that sends no record of channels 1 and 4: its line is
    // dropped before it grows without bound, and the next whole line shows.
    TPCE_T390 decoder;
    TMultimeter meter;
    decoder.SetChannels(meter);
    for (int i = 0; i < 100; ++i) {
        TDeviceBytes frame(std::string_view("\x02" "42010100000235\r" "\x02" "43010100000100\r"));
        decoder.Decode(frame, meter);
        ASSERT_LE(decoder.DisplayAccumulator.size(), 254u);
    }
    EXPECT_EQ(meter.DisplayText(), "");
    TDeviceBytes frame(std::string_view("\x02" "41010100000100\r" "\x02" "42010100000200\r" "\x02" "43010100000300\r" "\x02" "44010100000400\r"));
    decoder.Decode(frame, meter);
    EXPECT_EQ(meter.DisplayText(), "10.000;20.000;30.000;40.000;\xB0" "C");
}

} // namespace
