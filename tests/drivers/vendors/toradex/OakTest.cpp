// The Toradex Oak boxes on scripted HID devices that do not number their
// reports (as the boxes do): every sensor kind's pins out of one report, the
// reporting mode switched at start and stop, the relay box writing only on a
// change, two boxes of a kind told apart by ordinal, a box that stays silent
// or is unplugged mid-run, and a hostile box (short, long and garbage
// reports, duplicates, a flood).
#include "drivers/vendors/toradex/IO_Toradex_Oak_Sensors.h"

#include "dialogs/DLG_Default.h"
#include "drivers/vendors/VendorFamilies.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "fakes/FakeHid.h"
#include "hardware/framework/DLG_PinPort.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <cmath>

namespace {

// A report with its fields at the offsets the boxes' tables count (from the
// report number); hidraw gives it without the number.
THidReport OakReport(std::initializer_list<std::pair<Byte, Word>> fields, std::size_t size = OakReportSize)
{
    THidReport report(size, 0);
    for (const auto& [offset, value] : fields) {
        report.at(offset) = Byte(value);
        report.at(offset + 1) = Byte(value >> 8);
    }
    return THidReport(report.begin() + 1, report.end());
}

THidReport ReportMode(Byte mode)
{
    THidReport feature(33, 0);
    feature[3] = 1;
    feature[4] = 1;
    feature[6] = mode;
    return feature;
}

class OakTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }

    // A bench of the class with the first present box of its kind chosen.
    std::unique_ptr<TDriverBench> Bench(const char* name)
    {
        auto bench = std::make_unique<TDriverBench>(name);
        bench->Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set(Translate("Gerät"_ansi), 1); });
        return bench;
    }
    static Extended Pin(TDriverBench& bench, std::size_t i) { return bench.Device().Ports[0]->Pins.at(i)->GetValue(); }

    TFakeHidBackend hid;
};

TEST_F(OakTest, EachKindReadsItsFieldsFromOneReport)
{
    const struct {
        const char* Name;
        Word Product;
        Cardinal IntervalMs;
        THidReport Report;
        std::vector<Extended> Pins;
    } cases[] = {
        {"TOak_Feuchte", 1, 1000, OakReport({{3, 0x1388}, {5, 0x7530}}), {0.5, 300.0}},
        {"TOak_Pressure", 2, 1000, OakReport({{3, 10132}, {5, 2931}}), {101320.0, 293.1}},
        {"TOak_Lux", 3, 1000, OakReport({{3, 456}}), {456.0}},
        {"TOak_Distance", 5, 500, OakReport({{3, 12345}}), {1.2345}},
        {"TOak_Motion", 6, 500, OakReport({{3, 1}}), {1.0}},
        {"TOak_420mA", 9, 500, OakReport({{3, 12500}}), {12.5}},
        {"TOak_Tilt", 10, 100, OakReport({{3, 9810}, {5, 15708}, {7, 31416}}), {9.81, 1.5708, 3.1416}},
        {"TOak_Acc", 10, 100, OakReport({{3, 0xFC18}, {5, 1000}, {7, 0x8000}}), {-1.0, 1.0, -32.768}},
        {"TOak_MagR", 11, 500, OakReport({{3, 31416}, {5, 77}, {7, 3}}), {3.1416, 77.0, 3.0}},
        {"TOak_10V", 14, 0, OakReport({{3, 0xD8F0}, {5, 1}, {17, 9999}}), {-10.0, 0.001, 0, 0, 0, 0, 0, 9.999}},
        {"TOak_OptoIn", 15, 0, OakReport({{3, 0x81}}), {5, 0, 0, 0, 0, 0, 0, 5}},
        // A report that ends inside the second field sets the first only.
        {"TOak_Feuchte", 1, 1000, OakReport({{3, 0x1388}}, 6), {0.5, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeHidBackend boxes;
        TFakeHidDevice& box = boxes.Add("/dev/hidraw3", "Toradex", OakVendorId, c.Product, "Oak");
        auto bench = Bench(c.Name);
        bench->Start();
        EXPECT_EQ(box.FeaturesSet, std::vector<THidReport>{ReportMode(1)});
        // Nothing is read before the interval is up.
        box.Reports = {c.Report};
        if (c.IntervalMs > 1) {
            bench->Step();
            EXPECT_EQ(box.Reports.size(), 1u);
        }
        bench->Clock().Advance(Int64(c.IntervalMs) * 1'000'000);
        bench->Step();
        EXPECT_TRUE(box.Reports.empty());
        ASSERT_EQ(bench->Device().Ports[0]->Pins.size(), c.Pins.size());
        for (std::size_t i = 0; i < c.Pins.size(); ++i)
            EXPECT_NEAR(Pin(*bench, i), c.Pins[i], 1e-9) << i;
        bench->Stop();
        EXPECT_EQ(box.FeaturesSet.back(), ReportMode(0));
        EXPECT_EQ(box.OpenHandles, 0);
    }
}

// Each step takes one report at most, whatever waits; a field past a short
// report's end keeps its value, a long report is cut to the report size, a
// repeated input report writes nothing, and a silent opto box reads as all
// inputs low.
TEST_F(OakTest, AHostileBoxCostsOneReportAStepAndOnlyWhatItSent)
{
    std::vector<THidReport> flood;
    for (Word i = 0; i < 5000; ++i)
        flood.push_back(OakReport({{3, Word(i + 1)}}));
    const THidReport inputs = OakReport({{3, 0x0005}});
    const struct {
        std::string Name;
        const char* Kind;
        Word Product;
        std::vector<THidReport> Reports;
        int Steps;
        std::vector<Extended> Pins;   // the first port's, after the steps
        std::size_t Left;             // reports still waiting
    } cases[] = {
        {"Short", "TOak_10V", 14, {OakReport({{3, 1000}}, 6)}, 1, {1.0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"Garbage", "TOak_10V", 14, {{0x7F}, {0x7F, 0x7F}}, 2, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
        // Cut to 32 bytes with the number: channels 0 .. 7 end at byte 18.
        {"Long", "TOak_10V", 14, {THidReport(200, 0xFF)}, 1, std::vector<Extended>(8, -0.001), 0},
        {"Flood", "TOak_10V", 14, flood, 3, {0.003, 0, 0, 0, 0, 0, 0, 0}, 4997},
        {"Duplicates", "TOak_DIO", 16, {inputs, inputs}, 2, {5, 0, 5, 0, 0, 0, 0, 0}, 0},
        {"Silence", "TOak_OptoIn", 15, {OakReport({{3, 0x81}})}, 2, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeHidBackend boxes;
        TFakeHidDevice& box = boxes.Add("/dev/hidraw3", "Toradex", OakVendorId, c.Product, "Oak");
        auto bench = Bench(c.Kind);
        bench->Start();
        box.Reports.assign(c.Reports.begin(), c.Reports.end());
        bench->Step(c.Steps);
        EXPECT_EQ(box.Reports.size(), c.Left);
        const auto& pins = bench->Device().Ports[0]->Pins;
        ASSERT_EQ(pins.size(), c.Pins.size());
        for (std::size_t i = 0; i < pins.size(); ++i)
            EXPECT_NEAR(pins[i]->GetValue(), c.Pins[i], 1e-9) << i;
        EXPECT_TRUE(box.Written.empty());
        bench->Stop();
    }
}

TEST_F(OakTest, TheRelayBoxWritesEveryRelayOnlyOnAChange)
{
    TFakeHidDevice& box = hid.Add("/dev/hidraw3", "Toradex", OakVendorId, 13, "Oak");
    auto bench = Bench("TOak_Relais");
    EXPECT_EQ(bench->Device().PortName, "Toradex Oak\r4 " + Translate("Relais"));
    bench->Start();
    bench->Step(3);
    EXPECT_TRUE(box.Written.empty());
    bench->SetInput(1, true);
    bench->Step(3);
    bench->SetInput(3, true);
    bench->Step();
    bench->SetInput(1, false);
    bench->Step(2);
    EXPECT_EQ(box.Written, (std::vector<THidReport>{{0, 0, 1, 0, 0}, {0, 0, 1, 0, 1}, {0, 0, 0, 0, 1}}));
    bench->Stop();
}

// Per port its direction bits, then its output-mode bits (codes A 2 / 5,
// B 3 / 6, C 4 / 7).
THidReport DigitalFeature(Byte code, Byte bits)
{
    THidReport feature(33, 0);
    feature[3] = 1;
    feature[4] = code;
    feature[6] = bits;
    return feature;
}

TEST_F(OakTest, TheDigitalBoxReadsItsInputsAndWritesEveryOutputOnAChange)
{
    TFakeHidDevice& box = hid.Add("/dev/hidraw3", "Toradex", OakVendorId, 16, "Oak");
    auto bench = Bench("TOak_DIO");
    TIOInterface& dio = bench->Device();
    ASSERT_EQ(dio.Ports.size(), 3u);
    // Port A pin 1 in open-drain mode.
    dio.Ports[0]->Pins[1]->DriverInts[5] = 1;
    bench->Start();
    EXPECT_EQ(box.FeaturesSet, (std::vector<THidReport>{DigitalFeature(2, 0xF0), DigitalFeature(5, 0x02),
                                                        DigitalFeature(3, 0x00), DigitalFeature(6, 0x00),
                                                        DigitalFeature(4, 0xFF), DigitalFeature(7, 0x00),
                                                        ReportMode(1)}));
    // The outputs are the component's inputs: A4 .. A7, then C0 .. C7.
    const auto step = [&](THidReport report) {
        box.Reports = {std::move(report)};
        bench->Step();
        EXPECT_TRUE(box.Reports.empty());
    };
    // A: bits 0 and 2 (pins 0 .. 3 are its inputs); B: bit 7.
    step(OakReport({{3, 0x8005}}));
    EXPECT_TRUE(box.Written.empty());
    EXPECT_TRUE(dio.Ports[0]->Pins[0]->GetLogic());
    EXPECT_FALSE(dio.Ports[0]->Pins[1]->GetLogic());
    EXPECT_TRUE(dio.Ports[0]->Pins[2]->GetLogic());
    EXPECT_FALSE(dio.Ports[1]->Pins[0]->GetLogic());
    EXPECT_TRUE(dio.Ports[1]->Pins[7]->GetLogic());
    bench->SetInput(0, true);
    bench->SetInput(11, true);
    step(OakReport({}));
    step(OakReport({}));
    bench->SetInput(0, false);
    step(OakReport({}));
    EXPECT_EQ(box.Written, (std::vector<THidReport>{{0, 0x10, 0, 0, 0, 0x80, 0}, {0, 0, 0, 0, 0, 0x80, 0}}));
    EXPECT_FALSE(dio.Ports[1]->Pins[7]->GetLogic());
    bench->Stop();
}

TEST_F(OakTest, APinsDirectionAndOutputModeAreSetOnItsPageAndReachTheBox)
{
    TFakeHidDevice& box = hid.Add("/dev/hidraw3", "Toradex", OakVendorId, 16, "Oak");
    auto bench = Bench("TOak_DIO");
    TPin& b3 = *bench->Device().Ports[1]->Pins[3];
    bench->Settings(TDriverBench::Ok, [&](TSettingsPage&) {
        TPinEdit& editor = *PinPortDlg().PinEdit;
        editor.ShowPin(&b3);
        TFormHook hook({[&](TModalForm& form) {
            auto& dialog = static_cast<TDefault_Dlg&>(form);
            TSettingsPage page(dialog);
            page.Set(Translate("Richtung"), 1);
            page.Set("Output mode", 1);
            QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
        }});
        QTest::mouseClick(editor.KonfigBtn, Qt::LeftButton);
        EXPECT_EQ(hook.Shown(), std::vector<AnsiString>{"B3"});
    });
    EXPECT_EQ(b3.Direction, PinHardwareOutput);
    EXPECT_EQ(b3.DriverInts[5], 1);
    EXPECT_TRUE(bench->RecordReadsBack());
    bench->Start();
    ASSERT_GE(box.FeaturesSet.size(), 4u);
    EXPECT_EQ(box.FeaturesSet[2], DigitalFeature(3, 0x08));
    EXPECT_EQ(box.FeaturesSet[3], DigitalFeature(6, 0x08));
    bench->Stop();
}

TEST_F(OakTest, TheSecondBoxOfAKindIsChosenByItsOrdinal)
{
    hid.Add("/dev/hidraw1", "Toradex", OakVendorId, 2, "Oak");
    TFakeHidDevice& first = hid.Add("/dev/hidraw2", "Toradex", OakVendorId, 1, "Oak");
    TFakeHidDevice& second = hid.Add("/dev/hidraw3", "Toradex", OakVendorId, 1, "Oak");
    TDriverBench bench("TOak_Feuchte");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set(Translate("Gerät"_ansi), 2); });
    ASSERT_EQ(bench.LastRows.at(0).Items.size(), 3u);
    EXPECT_EQ(bench.Device().Address, 2);
    EXPECT_TRUE(bench.RecordReadsBack());
    const std::vector<Byte> record = bench.Record();
    EXPECT_EQ(std::vector<Byte>(record.end() - 4, record.end()), (std::vector<Byte>{0x67, 0x1B, 1, 0}));
    bench.Start();
    EXPECT_EQ(first.OpenHandles, 0);
    EXPECT_EQ(second.OpenHandles, 1);
    bench.Stop();
}

TEST_F(OakTest, ASilentOrUnpluggedBoxLeavesThePinsAndTheRunGoesOn)
{
    TFakeHidDevice& box = hid.Add("/dev/hidraw3", "Toradex", OakVendorId, 1, "Oak");
    auto bench = Bench("TOak_Feuchte");
    bench->Start();
    box.Reports = {OakReport({{3, 0x1388}, {5, 0x7530}})};
    bench->Clock().Advance(1'000'000'000);
    bench->Step();
    // Silent: the read gives up after its time-out.
    bench->Clock().Advance(1'000'000'000);
    bench->Step();
    EXPECT_NEAR(Pin(*bench, 0), 0.5, 1e-9);
    box.Plugged = false;
    bench->Clock().Advance(1'000'000'000);
    bench->Step(3);
    EXPECT_NEAR(Pin(*bench, 1), 300.0, 1e-9);
    bench->Stop();
    EXPECT_EQ(box.OpenHandles, 0);
}

} // namespace
