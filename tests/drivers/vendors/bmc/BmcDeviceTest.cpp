// The BMC USB-AD16f on the fake LIBADX control: the automatic range of its
// analogue inputs, one channel per transfer and every port at most once per
// 50 ms, outputs written on change, the start only with an open device.
#include "dialogs/DLG_Default.h"
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/bmc/IO_BMC_Device.h"
#include "drivers/vendors/bmc/LIBADX.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using TCalls = std::vector<std::string>;

class BmcDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }

    static TFakeControlState& Fake() { return TDriverBench::Control(TLIBADX::ClassId); }
    static void Script(const std::string& name, const std::vector<std::optional<TOleValue>>& replies)
    {
        auto& queue = Fake().Replies[name];
        queue.insert(queue.end(), replies.begin(), replies.end());
    }
    static TAD16f& Box(TDriverBench& bench) { return bench.DeviceAs<TAD16f>(); }
    // The component output of analogue input channel c, wired so the circuit uses it.
    static void Wire(TDriverBench& bench, Integer channel)
    {
        bench.Hardware().Outputs[bench.Hardware().OutputCount - 1 - channel].Connected = true;
    }
    // The next transfer of every port: 51 ms on the clock, then a step.
    static void NextTransfer(TDriverBench& bench)
    {
        bench.Clock().AdvanceMs(50);
        bench.Step();
    }
};

// The range is stepped down from the channel's last value before the read and
// up from the new value after it, reading again at each step up.
TEST_F(BmcDeviceTest, AutoRangeFromTheLastValueAndTheNewOne)
{
    const struct {
        const char* Case;
        Integer Range;
        Extended Last;
        std::vector<std::optional<TOleValue>> Replies;
        TCalls Calls;
        Integer RangeAfter;
        Extended Value;
    } cases[] = {
        {"0.5 V at range 3: read at range 0", 3, 0.5L, {TOleValue(0.5f)}, {"AnalogIn[1,0]"}, 0, 0.5L},
        {"over 5 at every range: read four times", 0, 0.0L, {TOleValue(6.0f), TOleValue(6.0f), TOleValue(6.0f), TOleValue(6.0f)},
         {"AnalogIn[1,0]", "AnalogIn[1,1]", "AnalogIn[1,2]", "AnalogIn[1,3]"}, 3, 6.0L},
        {"8 V keeps its range whatever comes", 3, 8.0L, {TOleValue(0.1f)}, {"AnalogIn[1,3]"}, 3, 0.1L},
        {"8 V at range 2: read, then up", 2, -8.0L, {TOleValue(-8.0f), TOleValue(-8.5f)}, {"AnalogIn[1,2]", "AnalogIn[1,3]"}, 3, -8.5L},
        {"3 V at range 3: one step down", 3, 3.0L, {TOleValue(3.0f)}, {"AnalogIn[1,2]"}, 2, 3.0L},
        {"1.5 V at range 0: up to 1 only", 0, 0.2L, {TOleValue(1.5f), TOleValue(1.5f)}, {"AnalogIn[1,0]", "AnalogIn[1,1]"}, 1, 1.5L},
        {"a failed read keeps value and range", 1, 1.5L, {std::nullopt}, {"AnalogIn[1,1]"}, 1, 1.5L},
        {"no number is no reading", 1, 1.5L, {TOleValue(NAN)}, {"AnalogIn[1,1]"}, 1, 1.5L},
        {"a failed read after a step up ends the call", 0, 0.0L, {TOleValue(9.0f), std::nullopt}, {"AnalogIn[1,0]", "AnalogIn[1,1]"}, 1, 9.0L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TDriverBench bench("TAD16f", "Libadx");
        Wire(bench, 0);
        bench.Start();
        TAD16f_AinPort& ain = Box(bench).AinPort();
        ain.Ranges[0] = c.Range;
        ain.Pins[0]->SetValue(c.Last);
        Fake().Clear();
        Script("AnalogIn", c.Replies);
        NextTransfer(bench);
        EXPECT_EQ(Fake().CallsOf("AnalogIn"), c.Calls);
        EXPECT_EQ(ain.Ranges[0], c.RangeAfter);
        EXPECT_FLOAT_EQ(float(ain.Pins[0]->GetValue()), float(c.Value));
        bench.Stop();
    }
}

// One channel per transfer, the unused ones skipped without a transfer, and
// no port transfers twice within 50 ms.
TEST_F(BmcDeviceTest, OneUsedChannelPerTransferAtMostEvery50ms)
{
    TDriverBench bench("TAD16f", "Libadx");
    Wire(bench, 2);
    Wire(bench, 15);
    bench.SetInput(0, true);   // AO0
    bench.SetInput(2, true);   // DO0
    bench.Start();
    bench.Step(50);
    EXPECT_TRUE(Fake().CallsOf("AnalogIn").empty());
    bench.Step();   // 51 ms
    // A channel at 0.0 is read at the narrowest range.
    EXPECT_EQ(Fake().CallsOf("AnalogIn"), TCalls{"AnalogIn[3,0]"});
    EXPECT_EQ(Fake().CallsOf("AnalogOut"), TCalls{"AnalogOut[1,0]:=5"});
    EXPECT_EQ(Fake().CallsOf("DigitalOutLine"), TCalls{"DigitalOutLine[2,0]:=-1"});
    EXPECT_EQ(Fake().CallsOf("DigitalInLine"),
              (TCalls{"DigitalInLine[1,0]", "DigitalInLine[1,1]", "DigitalInLine[1,2]", "DigitalInLine[1,3]"}));
    bench.Step(50);
    EXPECT_EQ(Fake().CallsOf("AnalogIn").size(), 1u);
    bench.Step(51 * 3);
    // Channels 3 and 16 in turn; the unchanged outputs were written once.
    EXPECT_EQ(Fake().CallsOf("AnalogIn"), (TCalls{"AnalogIn[3,0]", "AnalogIn[16,0]", "AnalogIn[3,0]", "AnalogIn[16,0]"}));
    EXPECT_EQ(Fake().CallsOf("AnalogOut").size(), 1u);
    EXPECT_EQ(Fake().CallsOf("DigitalOutLine").size(), 1u);
    EXPECT_EQ(Fake().CallsOf("DigitalInLine").size(), 16u);
    bench.SetInput(0, false);
    NextTransfer(bench);
    EXPECT_EQ(Fake().CallsOf("AnalogOut"), (TCalls{"AnalogOut[1,0]:=5", "AnalogOut[1,0]:=0"}));
    bench.Stop();
    EXPECT_EQ(Fake().CallsOf("Close"), TCalls{"Close()"});
}

TEST_F(BmcDeviceTest, DigitalInputsReadFromPortOne)
{
    TDriverBench bench("TAD16f", "Libadx");
    bench.Start();
    Script("DigitalInLine", {TOleValue(true), TOleValue(false), std::nullopt, TOleValue(true)});
    NextTransfer(bench);
    // The component's outputs end with the digital inputs: DI0 .. DI3 before AI15.
    const TBTHardware& hardware = bench.Hardware();
    const Integer di0 = hardware.OutputCount - 1 - 16;
    EXPECT_EQ(hardware.Outputs[di0].Value, 5.0L);
    EXPECT_EQ(hardware.Outputs[di0 - 1].Value, 0.0L);
    EXPECT_EQ(hardware.Outputs[di0 - 2].Value, 0.0L);
    EXPECT_EQ(hardware.Outputs[di0 - 3].Value, 5.0L);
    bench.Stop();
}

// A device whose open says no does not start and transfers nothing; it gives
// its hold on the control back at its stop all the same.
TEST_F(BmcDeviceTest, DeviceThatDoesNotOpenDoesNotStart)
{
    TDriverBench bench("TAD16f", "Libadx");
    Wire(bench, 0);
    bench.SetInput(0, true);
    bench.Start();
    EXPECT_TRUE(bench.Device().Running);
    bench.Stop();
    Fake().Clear();
    Script("Open", {TOleValue(true), TOleValue(false)});
    bench.Start();
    EXPECT_FALSE(bench.Device().Running);
    bench.Step(200);
    EXPECT_EQ(Fake().Calls, (TCalls{"Open(usbbase)", "Open(usbbase)"}));
    bench.Stop();
    EXPECT_EQ(Fake().CallsOf("Close"), TCalls{"Close()"});
    EXPECT_EQ(Fake().Alive, 0);
    EXPECT_TRUE(bench.Boxes().empty());
}

TEST_F(BmcDeviceTest, NamesSettingsAndRecord)
{
    TDriverBench bench("TAD16f", "Libadx");
    TIOInterface& device = bench.Device();
    EXPECT_EQ(device.PortName, "USB-AD16f");
    EXPECT_EQ(device.Praefix(), "AD16f-");
    EXPECT_EQ(device.BiboName(), "BMC\rUSB-AD16f");
    EXPECT_EQ(device.ListAtEnd, 1);
    EXPECT_EQ(bench.Hardware().InputCount, 6);
    EXPECT_EQ(bench.Hardware().OutputCount, 20);
    EXPECT_EQ(device.getInputShortName(0), "AO0");
    EXPECT_EQ(device.getInputShortName(5), "DO3");
    EXPECT_EQ(device.getOutputShortName(0), "AI0");
    EXPECT_EQ(device.getOutputLongName(19), "DIn3");
    EXPECT_EQ(device.Ports[0]->PortName, "Analog IN (AutoRange)");
    EXPECT_EQ(device.Ports[0]->Pins[0]->Min, -10.0L);
    bool pinButton = true;
    bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
        pinButton = !page.Dialog().PinBtn->isHidden();
        page.SetText("Open", "usb7");
    });
    EXPECT_FALSE(pinButton);
    ASSERT_FALSE(bench.LastRows.empty());
    EXPECT_EQ(bench.LastRows[0].Caption, "Open");
    EXPECT_EQ(Box(bench).DeviceName, "usb7");
    EXPECT_TRUE(bench.RecordReadsBack());
    // A new box has the name "usbbase"; an empty one (a record or a
    // connection entry without a name) is offered as "usbbase", which OK
    // takes and Cancel leaves empty.
    TDriverBench fresh("TAD16f", "Libadx");
    EXPECT_EQ(Box(fresh).DeviceName, "usbbase");
    EXPECT_TRUE(fresh.CancelRestores([](TSettingsPage& page) { page.SetText("Open", "x"); }));
    Box(fresh).DeviceName.clear();
    EXPECT_TRUE(fresh.CancelRestores({}));
    fresh.Settings(TDriverBench::Ok);
    EXPECT_EQ(Box(fresh).DeviceName, "usbbase");
}

TEST_F(BmcDeviceTest, ConnectionEntryIsNameAndDeviceName)
{
    QTemporaryDir folder;
    TIniFile ini(QStringToAnsi(folder.filePath("links.ini")));
    TDriverBench bench("TAD16f");
    Box(bench).DeviceName = "usb3";
    bench.Device().writeConnection(ini, "1");
    EXPECT_EQ(ini.ReadString("1", "Name", ""), "USB-AD16f");
    EXPECT_EQ(ini.ReadString("1", "ADDRESS", ""), "usb3");
    bench.Device().readConnection(ini, "2");
    EXPECT_EQ(Box(bench).DeviceName, "");
    bench.Device().readConnection(ini, "1");
    EXPECT_EQ(Box(bench).DeviceName, "usb3");
}

// A record with fewer channels than the box has: nothing is read past them.
TEST_F(BmcDeviceTest, RecordWithFewerChannelsReadsOnlyThose)
{
    TDriverBench bench("TAD16f", "Libadx");
    Box(bench).AinPort().Pins.resize(2);
    const std::vector<Byte> record = bench.Record();
    TDriverBench copy("TAD16f", "Libadx");
    copy.ReadRecord(record);
    ASSERT_EQ(Box(copy).AinPort().Pins.size(), 2u);
    copy.Start();
    for (TPin* pin : Box(copy).AinPort().Pins)
        pin->Used = true;
    for (Integer i = 0; i < 4; ++i)
        NextTransfer(copy);
    EXPECT_EQ(Fake().CallsOf("AnalogIn"), (TCalls{"AnalogIn[1,0]", "AnalogIn[2,0]", "AnalogIn[1,0]", "AnalogIn[2,0]"}));
    copy.Stop();
}

TEST(BmcRowsTest, RecordsReadBackAndAreFuzzSeeds)
{
    TDriverBench::RegisterRows(VendorDeviceRows());
    for (const TDeviceRow* row : VendorDeviceRows()) {
        SCOPED_TRACE(row->Class.Name);
        TDriverBench bench(row->Class.Name);
        EXPECT_STREQ(bench.Device().ClassName(), row->Class.Name);
        EXPECT_TRUE(bench.RecordReadsBack());
    }
    CheckDeviceRecordSeeds(VendorDeviceRows());
}

} // namespace
