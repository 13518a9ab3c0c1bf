// The weather sensor receiver: the records folded to 7 bits and their
// completion, the values of every sensor kind (the tenths of T(x, y), wind,
// rain, pressure, luminosity, the remote control), the channels of each
// address, two devices sharing one receiver, two receivers on two numbers
// that do not mix, the settings rows and the record.
#include "drivers/vendors/ModuleTestSupport.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

constexpr Integer SecondCom = 5;

// A row's editor on the open page by its caption; nullptr without one.
template <class Editor>
Editor* RowEditor(TDefault_Dlg& dlg, const AnsiString& caption)
{
    for (const auto& row : dlg.Props->Rows)
        if (row->Caption == caption)
            return dynamic_cast<Editor*>(row->Editor);
    return nullptr;
}

// The receiver sends records; it reads nothing. Address and data bytes go
// with their top bit set, so that none of them reads as STX or ETX.
class TReceiver : public TBoardModel {
public:
    using TBoardModel::TBoardModel;
    void Send(Byte address, std::initializer_list<int> data)
    {
        std::string record = Bytes({0x02, address | 0x80});
        for (const int d : data)
            record += static_cast<char>(d | 0x80);
        Answer(record + Bytes({0x03}));
    }

protected:
    void Take(unsigned char) override {}
};

TSensorRecord Received(std::initializer_list<int> bytes)
{
    TSensorReceiver receiver;
    for (const int b : bytes)
        receiver.Take(static_cast<Byte>(b));
    EXPECT_TRUE(receiver.Complete);
    return receiver.Record;
}

class WettersensorTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        folder_.Map({{ModuleCom, pty_.PortName()}, {SecondCom, second_.PortName()}});
    }
    static std::unique_ptr<TWettersensor> Sensor(Byte address, Integer com)
    {
        auto device = Make<TWettersensor>("TWettersensor");
        device->SetSensorAddress(address);
        device->BuildPinList();
        device->SetComPort(com);
        device->SimStart();
        return device;
    }
    TPtyPair second_;
};

TEST_F(WettersensorTest, TheRecordsGiveTheValuesOfEachSensorKind)
{
    // d2 E6h is folded to 66h: T = 102 / 10.
    EXPECT_EQ(SensorValues(3, Received({0x02, 0x03, 0x00, 0xE6, 0, 0, 0, 0x03}))[0], 10.2L);
    EXPECT_NEAR(double(*SensorValues(3, Received({0x02, 0x03, 0x7F, 0x7F, 0, 0, 0, 0x03}))[0]), -0.1, 1e-12);
    const auto wind = SensorValues(50, Received({0x02, 50, 0x00, 0x64, 0x82, 0x82, 0x0E, 0x03}));
    ASSERT_EQ(wind.size(), 3u);
    EXPECT_EQ(wind[0], 10.0L);
    EXPECT_EQ(wind[1], 270.0L);
    EXPECT_EQ(wind[2], 2.0L);
    // A bare 02h restarts the record: the receiver sends data with bit 7.
    EXPECT_EQ(SensorValues(90, Received({0x02, 90, 0x01, 0x00, 0x82, 0, 0, 0x03}))[0], 12800.0L);
    EXPECT_EQ(SensorValues(104, Received({0x02, 104, 0x01, 0x00, 0x83, 0, 0, 0x03}))[0], 128000.0L);
    EXPECT_EQ(SensorValues(40, Received({0x02, 40, 0x1F, 0x01, 0, 0, 0, 0x03}))[0], 15.0L * 128 + 1);
    const auto indoor = SensorValues(70, Received({0x02, 70, 0x00, 0xC8, 55, 0x40 | 0x3F, 0x7F, 0x03}));
    EXPECT_EQ(indoor[0], 7.2L);   // C8h folded to 48h
    EXPECT_EQ(indoor[1], 55.0L);
    EXPECT_EQ(indoor[2], -1.0L);
    const auto humid = SensorValues(20, Received({0x02, 20, 0x00, 0x10, 66, 0, 0, 0x03}));
    EXPECT_EQ(humid[1], 66.0L);
    const auto remote = SensorValues(127, Received({0x02, 127, 0x09, 0x0A, 0x0B, 0x0C, 0x0F, 0x03}));
    EXPECT_EQ(remote, (std::vector<std::optional<Extended>>{1.0L, 2.0L, 3.0L, 4.0L, 7.0L}));
    EXPECT_TRUE(SensorValues(85, Received({0x02, 85, 0, 0, 0, 0, 0, 0x03})).empty());
}

TEST_F(WettersensorTest, OnlyAnSTXSevenBytesAndAnETXMakeARecord)
{
    TSensorReceiver receiver;
    for (const int b : {0x02, 0x03, 0, 0x20, 0x03})   // too short: the ETX is byte 5
        receiver.Take(Byte(b));
    EXPECT_FALSE(receiver.Complete);
    for (const int b : {0x02, 0x03, 0, 0x20, 0, 0, 0, 0x03})
        receiver.Take(Byte(b));
    EXPECT_TRUE(receiver.Complete);
    receiver.Take(0x82);   // folded to 02h, but not an STX
    EXPECT_TRUE(receiver.Complete);
    receiver.Take(0x02);
    EXPECT_FALSE(receiver.Complete);
    // The last record stays for the devices until the next one completes.
    EXPECT_TRUE(receiver.HasLast);
    EXPECT_EQ(receiver.Last[3], 0x20);
}

TEST_F(WettersensorTest, EachAddressHasTheChannelsOfItsSensor)
{
    struct TCase {
        Byte Address;
        const char* PortName;
        std::vector<AnsiString> Shorts;
    } cases[] = {
        {127, "Fernbedienung", {"C", "T", "G", "A", "B"}},
        {3, "Aussensensor V1.1", {"T"}},
        {8, "Aussensensor V1.2", {"T"}},
        {17, "Aussensensor V1.1 mit Feuchte", {"T", "F"}},
        {45, "Regensensor V1.2", {"Z"}},
        {50, "Windsensor V1.1", {"V", "W", "D"}},
        {79, "Innensensor V1.2", {"T", "F", "P"}},
        {88, "Helligkeitssensor V1.2", {"H"}},
        {111, "Pyranometer V1.2", {"P"}},
        {84, nullptr, {}},
        {100, nullptr, {}},
    };
    for (const TCase& c : cases) {
        TWettersensorInPort port;
        port.SetSensorAddress(c.Address);
        std::vector<AnsiString> shorts;
        for (const auto& pin : port.Pins)
            shorts.push_back(pin->ShortName);
        EXPECT_EQ(shorts, c.Shorts) << int(c.Address);
        if (c.PortName) {
            EXPECT_EQ(port.PortName, c.PortName) << int(c.Address);
        }
    }
    LanguageIndex = 1;
    TWettersensorInPort port;
    port.SetSensorAddress(50);
    EXPECT_EQ(port.PortName, "Wind sensor V1.1");
    EXPECT_EQ(port.Pins[2]->ShortName, "R");
    EXPECT_EQ(port.Pins[2]->Description, "Variation");
}

TEST_F(WettersensorTest, DevicesOnOneNumberShareItsReceiverAndTwoNumbersDoNotMix)
{
    auto outdoor = Sensor(3, ModuleCom);
    auto wind = Sensor(50, ModuleCom);
    auto other = Sensor(3, SecondCom);
    TReceiver first(pty_.Device);
    TReceiver second(second_.Device);
    first.Send(3, {0x00, 0x66, 0, 0, 0});
    first.Send(50, {0x00, 0x64, 0x02, 0x02, 0x0E});
    second.Send(3, {0x7F, 0x7F, 0, 0, 0});
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000 &&
           (outdoor->getOutputValue(0) != 10.2L || wind->getOutputValue(1) != 270.0L ||
            other->getOutputValue(0) == 0.0L)) {
        // The devices of both numbers step in turn, each taking one byte.
        outdoor->MachEsJetzt();
        other->MachEsJetzt();
        wind->MachEsJetzt();
        QThread::usleep(200);
    }
    EXPECT_EQ(outdoor->getOutputValue(0), 10.2L);
    EXPECT_EQ(wind->getOutputValue(0), 10.0L);
    EXPECT_EQ(wind->getOutputValue(1), 270.0L);
    EXPECT_EQ(wind->getOutputValue(2), 2.0L);
    EXPECT_NEAR(double(other->getOutputValue(0)), -0.1, 1e-12);
    outdoor->SimStop();
    wind->SimStop();
    other->SimStop();
}

TEST_F(WettersensorTest, TheRowsChooseTypeAndAddressAndTheRecordKeepsThem)
{
    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(Make<TWettersensor>("TWettersensor").release()));
    auto& device = static_cast<TWettersensor&>(*hardware->Device());
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        auto* typeRow = RowEditor<TComboPropEditor>(dlg, "Sensor");
        auto* addressRow = RowEditor<TSpinPropEditor>(dlg, "Adresse");
        ASSERT_NE(typeRow, nullptr);
        ASSERT_NE(addressRow, nullptr);
        EXPECT_EQ(typeRow->Combo->count(), SensorTypeCount);
        EXPECT_EQ(typeRow->Combo->currentIndex(), 1);
        typeRow->Combo->setCurrentIndex(0);
        EXPECT_EQ(device.Port().SensorAddress, 127);
        EXPECT_FALSE(addressRow->Spin->isEnabled());
        typeRow->Combo->setCurrentIndex(8);   // wind V1.2, base 56
        addressRow->Spin->SetValue(2);
        if (addressRow->Spin->OnChange)
            addressRow->Spin->OnChange(nullptr);
        EXPECT_EQ(device.Port().SensorAddress, 58);
        EXPECT_EQ(device.Port().Pins.size(), 3u);
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    }});
    hardware->EditProperties();
    EXPECT_EQ(device.Port().SensorAddress, 58);
    EXPECT_EQ(hardware->OutputCount, 3);

    device.SetComPort(9);
    TMemoryStream stream;
    {
        TWriter writer(stream);
        device.writeToStream(stream, writer);
    }
    auto copy = Make<TWettersensor>("TWettersensor");
    stream.SetPosition(0);
    {
        TReader reader(stream);
        copy->readFromStream(stream, reader);
    }
    EXPECT_EQ(copy->Port().SensorAddress, 58);
    EXPECT_EQ(copy->ComNumber, 9);
    EXPECT_EQ(copy->getOutputShortName(1), "W");
}

} // namespace
