// The USB ADC and its Pt100 use on the fake "CH341DLL.dll", whose converter
// model answers each read with the conversion of the command before it: the
// mode and polarity hysteresis, the pipelined reads, the scaling, disabled
// channels and the Pt100 temperatures.
#include "QuorinTestSupport.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "drivers/vendors/quorin/DLL_CH341A.h"
#include "drivers/vendors/quorin/IO_QUORIN_ADC.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"

#include <QPushButton>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

class QuorinADCTest : public QuorinTest {
protected:
    // The counts the converter gives for a command, in every later conversion.
    static void Convert(TDriverBench& bench, Byte command, std::int64_t counts)
    {
        const Byte bytes[] = {command};
        bench.Fake<TCH341>().Replies["converter." + FakeBytes(bytes, 1)] = {counts};
    }
    // The command bytes the converter was sent, in order.
    static std::vector<std::string> Commands(TDriverBench& bench)
    {
        std::vector<std::string> commands;
        for (const std::string& call : bench.Fake<TCH341>().CallsOf("CH341StreamI2C")) {
            EXPECT_EQ(call.rfind("CH341StreamI2C(0,2,10", 0), 0u) << call;
            commands.push_back(call.substr(std::string("CH341StreamI2C(0,2,10").size(), 2));
        }
        return commands;
    }
    static TPin& Channel(TDriverBench& bench, Integer c) { return *bench.Device().Ports[0]->Pins[c]; }
    // The pin editor's configure button on a channel: its page's captions,
    // the page filled, OK.
    static std::vector<AnsiString> Configure(TDriverBench& bench, Integer c,
                                             const std::function<void(TSettingsPage&)>& fill)
    {
        std::vector<AnsiString> captions;
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage&) {
            TPinEdit& editor = *PinPortDlg().PinEdit;
            editor.ShowPin(&Channel(bench, c));
            TFormHook hook({[&](TModalForm& form) {
                auto& dialog = static_cast<TDefault_Dlg&>(form);
                TSettingsPage page(dialog);
                captions = page.Captions();
                fill(page);
                QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
            }});
            QTest::mouseClick(editor.KonfigBtn, Qt::LeftButton);
            EXPECT_EQ(hook.Shown(), std::vector<AnsiString>{Channel(bench, c).Description});
        });
        return captions;
    }
    // Only the channels listed are read.
    static void Enable(TDriverBench& bench, std::initializer_list<Integer> channels)
    {
        for (const auto& pin : bench.Device().Ports[0]->Pins)
            pin->DriverInts[ADCDisabledInt] = 1;
        for (const Integer c : channels)
            Channel(bench, c).DriverInts[ADCDisabledInt] = 0;
    }
};

// A reading taken in a channel's mode: what is stored (Kept: the count
// before stays) and the mode and polarity after it.
TEST_F(QuorinADCTest, ReadingsSwitchModeAndPolarityWithHysteresis)
{
    constexpr Integer Kept = 12345;
    const struct {
        Integer Channel;
        Byte Mode;
        Byte Polarity;
        Integer Raw;
        Integer Stored;
        Byte ModeAfter;
        Byte PolarityAfter;
    } cases[] = {
        {0, 0x00, 0, 1500, 1500, 0x00, 0},     // not above 1500
        {0, 0x00, 0, 1501, 1501, 0x08, 0},     // above: the high mode
        {0, 0x08, 0, 600, 600, 0x08, 0},       // stays until below 500
        {0, 0x08, 0, 499, 499, 0x00, 0},
        {0, 0x08, 0, 0, Kept, 0x00, 0},        // 0 is not stored in the high mode
        {0, 0x00, 0, 0xFFF, 0, 0x00, 0},       // bit 11 counts down from 2047
        {0, 0x00, 0, 0x7FF, Kept, 0x08, 0},    // the converter's limit is not stored, yet switches
        {0, 0x00, 0, 0x800, -2047, 0x00, 0},
        {7, 0x00, 0, 0x800 + 2000, -47, 0x00, 0},
        {8, 0x00, 0, 0x9BF, -1600, 0x08, 0x40},   // -1600: high mode, negative polarity
        {8, 0x08, 0x40, 1600, -1600, 0x08, 0x40}, // later readings negated
        {8, 0x08, 0x40, 400, -400, 0x00, 0},      // below 500: back, positive again
        {9, 0x08, 0x00, 2000, 2000, 0x08, 0},
        {10, 0x08, 0x40, 0, Kept, 0x00, 0},
        {11, 0x00, 0, 1501, 1501, 0x08, 0},
        {11, 0x00, 0, 0x801, Kept, 0x08, 0x40},   // -2046 is not stored, yet switches
        {11, 0x00, 0, 0x7FF, Kept, 0x08, 0},
        {11, 0x00, 0, 0x800 + 546, -1501, 0x08, 0x40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Channel << " mode " << int(c.Mode) << " raw " << c.Raw);
        TQuorinADCScan scan;
        scan.Mode[c.Channel] = c.Mode;
        scan.Polarity[c.Channel] = c.Polarity;
        scan.Value[c.Channel] = Kept;
        EXPECT_EQ(scan.Take(c.Channel, c.Raw), c.ModeAfter != c.Mode);
        EXPECT_EQ(scan.Value[c.Channel], c.Stored);
        EXPECT_EQ(scan.Mode[c.Channel], c.ModeAfter);
        EXPECT_EQ(scan.Polarity[c.Channel], c.PolarityAfter);
    }
}

// CH0 and CH0-CH1 only: each answer belongs to the channel addressed before;
// the mode and polarity a reading switched to are in the next command of its
// channel; a pin shows its channel's count scaled by REFCMP.
TEST_F(QuorinADCTest, EachAnswerBelongsToTheChannelAddressedBefore)
{
    const struct {
        Integer RefCmp;
        Extended Volts;   // of 1000 counts
    } cases[] = {{4095, 1.0L}, {2000, 2000.0L / 4095}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.RefCmp);
        TDriverBench bench("TQUORIN_ADC", "CH341DLL");
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set("REFCMP [mV]", c.RefCmp); });
        Enable(bench, {0, 8});
        bench.Start();
        EXPECT_EQ(bench.Fake<TCH341>().Calls, (TCalls{"CH341OpenDevice(0)", "CH341SetStream(0,2)"}));
        Convert(bench, 0x80, 1000);
        Convert(bench, 0x00, 0x9BF);   // -1600
        Convert(bench, 0x48, 1200);    // the high mode, negative
        bench.Step(2);
        EXPECT_EQ(Channel(bench, 0).GetValue(), 0.0L);   // CH0's answer came with CH0-CH1's read
        bench.Step(2);   // a step past CH11 reads nothing
        EXPECT_NEAR(double(Channel(bench, 0).GetValue()), double(c.Volts), 1e-9);
        bench.Step();
        EXPECT_NEAR(double(Channel(bench, 8).GetValue()), double(-1.6L * c.Volts), 1e-9);
        bench.Step(4);
        EXPECT_NEAR(double(Channel(bench, 8).GetValue()), double(-1.2L * c.Volts), 1e-9);
        EXPECT_EQ(Commands(bench), (TCalls{"80", "00", "80", "48", "80", "48"}));
        bench.Stop();
        EXPECT_EQ(bench.Fake<TCH341>().Calls.back(), "CH341CloseDevice(0)");
    }
}

// A channel read alone that switches its mode is read once more at once, so
// the next answer is of the new mode.
TEST_F(QuorinADCTest, ChannelReadAloneIsReadAgainInItsNewMode)
{
    TDriverBench bench("TQUORIN_ADC", "CH341DLL");
    Enable(bench, {3});
    bench.Start();
    Convert(bench, 0xD0, 1600);
    Convert(bench, 0xD8, 700);
    // Every other step passes CH4..CH11 without a read.
    bench.Step(5);
    EXPECT_EQ(Commands(bench), (TCalls{"D0", "D0", "D8", "D8"}));
    EXPECT_NEAR(double(Channel(bench, 3).GetValue()), 0.7, 1e-9);
    bench.Stop();
}

TEST_F(QuorinADCTest, DisabledChannelsAreSkippedAndReadZero)
{
    TDriverBench bench("TQUORIN_ADC", "CH341DLL");
    Enable(bench, {1, 11});
    bench.Start();
    Convert(bench, 0xC0, 1000);
    Convert(bench, 0x30, 500);
    bench.Step(4);
    EXPECT_EQ(Commands(bench), (TCalls{"C0", "30", "C0", "30"}));
    for (Integer c = 0; c < 12; ++c)
        EXPECT_EQ(Channel(bench, c).GetValue(), c == 1 ? 1.0L : c == 11 ? 0.5L : 0.0L) << c;
    bench.Stop();
}

// A channel's configure page disables it; the Pt100's also sets its shunt.
TEST_F(QuorinADCTest, ConfigurePageDisablesAChannelAndSetsAShunt)
{
    const AnsiString disable = Translate("Kanal deaktivieren");
    {
        TDriverBench bench("TQUORIN_ADC", "CH341DLL");
        EXPECT_EQ(Configure(bench, 0, [&](TSettingsPage& page) { page.Set(disable, 1); }),
                  std::vector<AnsiString>{disable});
        EXPECT_EQ(Channel(bench, 0).DriverInts[ADCDisabledInt], 1);
        bench.Start();
        bench.Step();
        EXPECT_EQ(Commands(bench), (TCalls{"C0"}));
        bench.Stop();
        TDriverBench copy("TQUORIN_ADC");
        copy.ReadRecord(bench.Record());
        EXPECT_EQ(Channel(copy, 0).DriverInts[ADCDisabledInt], 1);
    }
    TDriverBench bench("TQUORIN_ADC_PT100", "CH341DLL");
    EXPECT_EQ(Configure(bench, 2, [&](TSettingsPage& page) { page.Set("R shunt [OHM]", 100); }),
              (std::vector<AnsiString>{disable, "R shunt [OHM]"}));
    EXPECT_EQ(Channel(bench, 2).DriverInts[ADCShuntInt], 100);
    EXPECT_EQ(Channel(bench, 1).DriverInts[ADCShuntInt], 220);
}

// The request delay paces the reads on the clock.
TEST_F(QuorinADCTest, RequestDelayPacesTheReads)
{
    TDriverBench bench("TQUORIN_ADC", "CH341DLL");
    bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set("Request Delay [ms]", 5); });
    bench.Start();
    bench.Step(20);   // 1 ms each
    EXPECT_EQ(Commands(bench).size(), 4u);
    bench.Stop();
}

// Each sensor from the counts across it and its shunt (CH0 and CH1 for T1).
TEST_F(QuorinADCTest, Pt100TemperatureFromTheCountsOfSensorAndShunt)
{
    const struct {
        Integer Shunt;
        Integer Sensor;
        Integer AcrossShunt;
        double Celsius;
    } cases[] = {{220, 2000, 1000, 322.50}, {100, 2385, 1000, 100.00}, {220, 2000, 0, 10000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Shunt << " " << c.Sensor << "/" << c.AcrossShunt);
        TDriverBench bench("TQUORIN_ADC_PT100", "CH341DLL");
        TPin& t1 = Channel(bench, 0);
        t1.DriverInts[ADCShuntInt] = c.Shunt;
        bench.Start();
        EXPECT_EQ(t1.HistoryDepth, 99);
        // Counts above 1500 take CH0 to the high mode, where the sensor's count is read.
        Convert(bench, 0x80, 1600);
        Convert(bench, 0x88, c.Sensor);
        Convert(bench, 0xC0, c.AcrossShunt);
        Convert(bench, 0xC8, c.AcrossShunt);
        bench.Step(40);
        EXPECT_NEAR(double(t1.GetValue()), c.Celsius, 0.005);
        // No counts on the other sensors' inputs: no temperature.
        EXPECT_EQ(Channel(bench, 3).GetValue(), 10000.0L);
        bench.Stop();
    }
    EXPECT_NEAR(double(Pt100Temperature(220)), 322.50, 0.005);
    EXPECT_NEAR(double(Pt100Temperature(138.5)), 100.00, 0.005);
    EXPECT_EQ(Pt100Temperature(1e9L), 10000.0L);
}

} // namespace
