// The HYGROSENS sensor systems and the Dostmann thermometer against models
// of their lines: sensors bound to channels through the descriptions (and
// kept there across a record), the hex values, the weather station's float
// pressure, one line per step, the channel count, and the thermometer's
// request every second with its reply taken one byte per step.
#include "drivers/vendors/ComDeviceTestSupport.h"

#include "platform/Stream.h"
#include "support/ByteSweep.h"

#include <QTest>

#include <cmath>

namespace {

// A sensor system only talks: the model just sends lines.
class TSensorLine : public TBoardModel {
public:
    using TBoardModel::TBoardModel;

protected:
    void Take(unsigned char) override {}
};

class SensorSystemsTest : public ComDeviceTest {
protected:
    // Sends the text and steps until it is all taken from the line, then
    // steps `extra` more times (the device parses one line per step).
    void Feed(TIOInterface& device, TSensorLine& line, const std::string& text, int extra = 4)
    {
        line.Answer(text);
        auto& port = static_cast<TSerialPort&>(*device.Ports[0]);
        QElapsedTimer timer;
        timer.start();
        while (port.Transport().Available() < Integer(text.size()) && timer.elapsed() < 2000)
            QThread::msleep(1);
        ASSERT_TRUE(StepUntil(device, line, [&] { return port.Transport().Available() == 0; }));
        for (int i = 0; i < extra; ++i)
            device.MachEsJetzt();
    }
};

TEST_F(SensorSystemsTest, SensorsFindTheirChannelsThroughTheDescriptions)
{
    auto device = Make<THT_Temp16>("THT_Temp16");
    ASSERT_EQ(device->GetOutputCount(), 20);
    EXPECT_EQ(device->getOutputShortName(19), "T20");
    TSensorLine line(pty_.Device);
    Start(*device);

    // A value before any sensor named itself is dropped.
    Feed(*device, line, "V0109C4\r");
    EXPECT_EQ(device->getOutputValue(0), 0.0L);

    // A new sensor takes the first free channel and keeps its id there.
    Feed(*device, line, "I01XXXX28AA00000001\rV01FF9C\r");
    EXPECT_EQ(device->Port().Pins[0]->Description, "#28AA00000001");
    EXPECT_EQ(device->getOutputValue(0), -1.0L);
    Feed(*device, line, "I01XXXX28AA00000002\rV0109C4\r");
    EXPECT_EQ(device->Port().Pins[1]->Description, "#28AA00000002");
    EXPECT_EQ(device->getOutputValue(1), 25.0L);

    // An id typed into a description ties that sensor to the channel.
    device->Port().Pins[6]->Description = "Kessel ?28AA00000009?";
    Feed(*device, line, "I01XXXX28AA00000009\rV010100\r");
    EXPECT_EQ(device->Port().Pins[6]->Description, "Kessel #28AA00000009#");
    EXPECT_EQ(device->getOutputValue(6), 2.56L);
    EXPECT_EQ(device->Port().Pins[2]->Description, "Sensor 3");

    // A known sensor comes back to its channel.
    Feed(*device, line, "I01XXXX28AA00000001\rV010064\r");
    EXPECT_EQ(device->getOutputValue(0), 1.0L);

    // The ties are in the channel records.
    TMemoryStream stream;
    {
        TWriter writer(stream);
        device->writeToStream(stream, writer);
    }
    auto copy = Make<THT_Temp16>("THT_Temp16");
    stream.SetPosition(0);
    {
        TReader reader(stream);
        copy->readFromStream(stream, reader);
    }
    EXPECT_EQ(copy->Port().Pins[6]->Description, "Kessel #28AA00000009#");
    EXPECT_EQ(copy->Port().Pins[1]->Description, "#28AA00000002");
}

TEST_F(SensorSystemsTest, SensorsBeyondTheChannelsAreIgnored)
{
    auto device = Make<THT_Temp16>("THT_Temp16");
    device->Port().SetChannelCount(1);
    device->BuildPinList();
    TSensorLine line(pty_.Device);
    Start(*device);
    Feed(*device, line, "I01XXXX28AA00000001\rI01XXXX28AA00000002\rV010064\r");
    EXPECT_EQ(device->Port().CurrentSensor, -1);
    EXPECT_EQ(device->getOutputValue(0), 0.0L);
    // A line without an id names no sensor either.
    Feed(*device, line, "I01XXXX\rV010064\r");
    EXPECT_EQ(device->getOutputValue(0), 0.0L);
}

// An id is the sensor's bytes: in the description each is a character of its
// own, which goes back out as that byte, whatever a run of them would spell.
TEST_F(SensorSystemsTest, AnIdKeepsEveryByteInTheDescription)
{
    auto device = Make<THT_Temp16>("THT_Temp16");
    TSensorLine line(pty_.Device);
    Start(*device);
    const std::string id = "28AA0" + HexBytes("81 C4 9B") + "0001";
    Feed(*device, line, "I01XXXX" + id + "\rV010064\r");
    EXPECT_EQ(TDeviceBytes::FromText(device->Port().Pins[0]->Description).View(), "#" + id);
    EXPECT_EQ(device->getOutputValue(0), 1.0L);
    // The same sensor finds its channel again.
    Feed(*device, line, "I01XXXX" + id + "\rV0100C8\r");
    EXPECT_EQ(device->getOutputValue(0), 2.0L);
    EXPECT_EQ(device->Port().Pins[1]->Description, "Sensor 2");
}

TEST_F(SensorSystemsTest, OneLineIsParsedPerStep)
{
    auto device = Make<THT_Feuchte>("THT_Feuchte");
    TSensorLine line(pty_.Device);
    Start(*device);
    Feed(*device, line, "V010AF0\rV024E20\r", 0);
    EXPECT_EQ(device->getOutputValue(0), 28.0L);
    EXPECT_EQ(device->getOutputValue(1), 0.0L);
    device->MachEsJetzt();
    EXPECT_EQ(device->getOutputValue(1), 100.0L);
}

TEST_F(SensorSystemsTest, HumidityLinesByTheirChannelDigits)
{
    auto device = Make<THT_Feuchte>("THT_Feuchte");
    EXPECT_EQ(device->getOutputShortName(1), "F");
    TSensorLine line(pty_.Device);
    Start(*device);
    // Leading blanks and control characters go; channel 03 is none of its.
    Feed(*device, line, " \n\tV010AF0\rV03FFFF\rV024E20\r");
    EXPECT_EQ(device->getOutputValue(0), 28.0L);
    EXPECT_EQ(device->getOutputValue(1), 100.0L);
    // Lines cut at 50 characters still give their value; the text after a
    // zero byte in one read is lost.
    Feed(*device, line, "V01FF9C" + std::string(60, 'x') + "\r");
    EXPECT_EQ(device->getOutputValue(0), -1.0L);
    Feed(*device, line, std::string("V01FFFF\0V020000\r", 16));
    EXPECT_EQ(device->getOutputValue(0), -1.0L);
    EXPECT_EQ(device->getOutputValue(1), 100.0L);
    Feed(*device, line, "\rV020064\r");
    EXPECT_EQ(device->getOutputValue(0), -0.01L);
    EXPECT_EQ(device->getOutputValue(1), 0.5L);
}

TEST_F(SensorSystemsTest, WeatherChannelsAndTheFloatPressure)
{
    auto device = Make<THT_Wetter>("THT_Wetter");
    ASSERT_EQ(device->GetOutputCount(), 9);
    EXPECT_EQ(device->getOutputLongName(8), "Air pressure [Pa]");
    TSensorLine line(pty_.Device);
    Start(*device);
    Feed(*device, line, "IXXXXXX\rV0947C35000\rV05FFFF\rV01FFFF\rV020190\rV040FA0\r", 8);
    EXPECT_EQ(device->getOutputValue(8), 100000.0L);
    EXPECT_EQ(device->getOutputValue(4), 65535.0L);
    EXPECT_EQ(device->getOutputValue(0), -0.01L);
    EXPECT_EQ(device->getOutputValue(1), 2.0L);
    EXPECT_EQ(device->getOutputValue(3), 40.0L);
    // A pressure line without its eight digits and channels 0 and 10 change
    // nothing.
    Feed(*device, line, "V0947C3\rV000100\rV0A0100\r", 6);
    EXPECT_EQ(device->getOutputValue(8), 100000.0L);
    // Halves round to even: 100000.5 is 47C35040.
    EXPECT_EQ(WeatherPressure(TDeviceBytes::FromText("V0947C35040")), 100000.0L);
    EXPECT_EQ(WeatherPressure(TDeviceBytes::FromText("V0947C350C0")), 100002.0L);
}

TEST_F(SensorSystemsTest, TheChannelCountKeepsTheFirstChannels)
{
    auto device = Make<THT_Temp16>("THT_Temp16");
    device->Port().Pins[2]->Description = "#28AA00000003";
    device->Port().SetChannelCount(5);
    device->BuildPinList();
    EXPECT_EQ(device->GetOutputCount(), 5);
    device->Port().SetChannelCount(64);
    device->BuildPinList();
    EXPECT_EQ(device->GetOutputCount(), 64);
    EXPECT_EQ(device->Port().Pins[2]->Description, "#28AA00000003");
    EXPECT_EQ(device->Port().Pins[5]->Description, "Sensor 6");
    EXPECT_EQ(device->getOutputShortName(63), "T64");
}

TEST_F(SensorSystemsTest, TheThermometerAsksEverySecondAndReadsAByteAStep)
{
    auto device = Make<TP500>("TP500");
    device->SetComPort(ModemCom);
    device->SimStart();
    EXPECT_TRUE(line_->Rts());
    EXPECT_FALSE(line_->Dtr());
    EXPECT_EQ(FakeReceived(), "");
    for (int second = 1; second <= 2; ++second) {
        clock_.AdvanceMs(1001);
        const std::string asked(std::size_t(second), 'A');
        for (int wait = 0; wait < 100 && FakeReceived() != asked; ++wait)
            QTest::qWait(10);
        EXPECT_EQ(FakeReceived(), asked);
    }
    line_->Send("23.4\r\n");
    QTest::qWait(20);
    for (int step = 1; step <= 5; ++step) {
        device->MachEsJetzt();
        EXPECT_EQ(device->getOutputValue(0), 0.0L) << step;
    }
    device->MachEsJetzt();
    EXPECT_NEAR(double(device->getOutputValue(0)), 23.4, 1e-12);
    // Bytes that spell another script's digits as UTF-8 are no number.
    line_->Send(HexBytes("81 D9 A1 81 D9 A2") + "\r\n");
    for (int step = 0; step < 400 && std::abs(double(device->getOutputValue(0)) - 23.4) < 1e-9; ++step) {
        device->MachEsJetzt();
        QTest::qWait(5);
    }
    EXPECT_EQ(device->getOutputValue(0), 0.0L);
    device->SimStop();
    clock_.AdvanceMs(3000);
    QTest::qWait(250);
    EXPECT_EQ(FakeReceived(), "AA");
}

} // namespace
