// The Voltcraft AD-USB 3 and AD-USB 4 boxes on the fake controls of the two
// models: one port per step in turn with 3 ms waits that never re-enter the
// box, opened at each start (and closed at the stop where the control can),
// the device number in the settings and the connection store, and opens or
// calls that fail or raise.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/voltcraft/IO_Voltcraft_AD_USB.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/ActiveXControl.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

namespace {

using TADUSBCalls = std::vector<std::string>;

struct TADUSBModel {
    const char* Class;
    const char* ClassId;
    const char* Fake;
    bool Closes;
};
const TADUSBModel ADUSBModels[] = {
    {"TVoltcraft_AD_USB3", AD_USB3ClassId, "ADUSB3Control", true},
    {"TVoltcraft_AD_USB4", AD_USB4ClassId, "ADUSB4Control", false},
};

const AnsiString ADUSBDeviceRow = "Gerät #"_ansi;

class VoltcraftADUSBTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }

    static TVoltcraft_AD_USB3& Box(TDriverBench& bench) { return bench.DeviceAs<TVoltcraft_AD_USB3>(); }
    static void Device(TDriverBench& bench, Integer number)
    {
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set(ADUSBDeviceRow, number); });
    }
    static Extended Pin(TDriverBench& bench, std::size_t port, std::size_t pin)
    {
        return Box(bench).Ports[port]->Pins[pin]->Value;
    }
};

TEST_F(VoltcraftADUSBTest, ModelsShowTheirPortsInThreeLanguages)
{
    const struct {
        const char* Class;
        const char* Name;
        const char* Praefix;
        const char* Bibo;
    } classes[] = {{"TVoltcraft_AD_USB3", "Voltcraft AD-USB 3", "AD-USB3-", "Voltcraft\rAD-USB 3"},
                   {"TVoltcraft_AD_USB4", "Voltcraft AD-USB 4", "AD-USB4-", "Voltcraft\rAD-USB 4"}};
    const struct {
        Integer Language;
        std::vector<AnsiString> Captions;
    } languages[] = {
        {0, {"Analog IN", "Analog OUT", "Digital IN", "Digital OUT"}},
        {1, {"Analogue IN", "Analogue OUT", "Digital IN", "Digital OUT"}},
        {2, {"Analogique IN", "Analogique OUT", "Digital IN", "Digital OUT"}},
    };
    const struct {
        std::size_t Pins;
        const char* Short;
        Extended Min, Max;
        bool Input;
    } ports[] = {{8, "AI", -10, 10, true}, {2, "AO", -10, 10, false}, {8, "DI", 0, 5, true}, {8, "DO", 0, 5, false}};
    for (std::size_t m = 0; m < std::size(classes); ++m) {
        for (const auto& l : languages) {
            SCOPED_TRACE(testing::Message() << classes[m].Class << " " << l.Language);
            LanguageIndex = l.Language;
            TDriverBench bench(classes[m].Class, ADUSBModels[m].Fake);
            TVoltcraft_AD_USB3& box = Box(bench);
            EXPECT_STREQ(box.ClassName(), classes[m].Class);
            EXPECT_EQ(box.PortName, classes[m].Name);
            EXPECT_EQ(box.Beschriftung(), classes[m].Name);
            EXPECT_EQ(box.Praefix(), classes[m].Praefix);
            EXPECT_EQ(box.BiboName(), classes[m].Bibo);
            EXPECT_EQ(box.ListAtEnd, 1);
            ASSERT_EQ(box.Ports.size(), 4u);
            for (std::size_t p = 0; p < 4; ++p) {
                const TIOPort& port = *box.Ports[p];
                EXPECT_EQ(port.PortName, l.Captions[p]) << p;
                EXPECT_EQ(port.IsInputPort, ports[p].Input) << p;
                ASSERT_EQ(port.Pins.size(), ports[p].Pins) << p;
                const std::string last = std::to_string(ports[p].Pins - 1);
                EXPECT_EQ(port.Pins[0]->Description, l.Captions[p] + "0") << p;
                EXPECT_EQ(port.Pins.back()->Description, l.Captions[p] + last) << p;
                EXPECT_EQ(port.Pins.back()->ShortName, ports[p].Short + last) << p;
                EXPECT_EQ(port.Pins[0]->Min, ports[p].Min) << p;
                EXPECT_EQ(port.Pins[0]->Max, ports[p].Max) << p;
            }
            EXPECT_TRUE(TDriverBench::Control(ADUSBModels[m].ClassId).Calls.empty());
        }
    }
}

// A round: one port per step, each call followed by a 3 ms wait in which the
// circuit steps but the box serves nothing; the outputs are written on every
// visit, changed or not.
TEST_F(VoltcraftADUSBTest, OnePortPerStepWithWaitsThatDoNotReenter)
{
    for (const TADUSBModel& model : ADUSBModels) {
        SCOPED_TRACE(model.Class);
        TDriverBench bench(model.Class, model.Fake);
        Device(bench, 5);
        TFakeControlState& control = TDriverBench::Control(model.ClassId);
        control.Calls.clear();
        bench.Watched = &control;
        bench.Start();
        EXPECT_EQ(control.Calls, (TADUSBCalls{"Open(5)"}));
        // The same answers in both rounds.
        for (Integer visit = 0; visit < 2; ++visit) {
            for (Integer n = 0; n < 8; ++n)
                control.Replies["AnalogIn"].push_back(double(n) - 3.5);
            control.Replies["DigitalIn"].push_back(OleInt16(SmallInt(0x3A5)));
        }
        bench.SetInputValue(0, 1.5L);
        bench.SetInputValue(1, -7.25L);
        bench.SetInputValue(2, 5.0L);    // DO0
        bench.SetInputValue(3, 2.5L);    // DO1: not above 2.5
        bench.SetInputValue(4, 2.51L);   // DO2
        const TADUSBCalls round[] = {
            {"AnalogIn[5,0]", "AnalogIn[5,1]", "AnalogIn[5,2]", "AnalogIn[5,3]", "AnalogIn[5,4]", "AnalogIn[5,5]",
             "AnalogIn[5,6]", "AnalogIn[5,7]"},
            {"AnalogOut[5,0]:=1.5", "AnalogOut[5,1]:=-7.25"},
            {"DigitalIn[5]"},
            {"DigitalOut[5]:=5"},
        };
        for (Integer visit = 0; visit < 2; ++visit) {
            for (const TADUSBCalls& calls : round) {
                control.Calls.clear();
                bench.IdleSteps = 0;
                bench.Step();
                EXPECT_EQ(control.Calls, calls) << visit;
                // 3 ms after every call, the board stepping 1 ms at a time.
                EXPECT_GE(bench.IdleSteps, Integer(3 * calls.size())) << visit;
            }
        }
        EXPECT_EQ(bench.Reentries, 0);
        for (std::size_t n = 0; n < 8; ++n) {
            EXPECT_EQ(Pin(bench, 0, n), Extended(n) - 3.5L) << n;
            // Only the low byte of 0x3A5 reaches the pins.
            EXPECT_EQ(Pin(bench, 2, n), (0xA5 >> n) & 1 ? 5.0L : 0.0L) << n;
        }
        control.Calls.clear();
        bench.Stop();
        EXPECT_EQ(control.Calls, model.Closes ? TADUSBCalls{"Close()"} : TADUSBCalls{});
        // The next run opens again and starts at the analogue inputs.
        bench.Start();
        bench.Step();
        EXPECT_EQ(control.CallsOf("Open"), (TADUSBCalls{"Open(5)"}));
        EXPECT_EQ(control.CallsOf("AnalogIn").size(), 8u);
        bench.Stop();
    }
}

// An open that answers false, fails or raises leaves the box stopped for the
// run: no transfer, and its stop does nothing.
TEST_F(VoltcraftADUSBTest, ABoxThatDoesNotOpenStaysStoppedAndItsStopDoesNothing)
{
    for (const TADUSBModel& model : ADUSBModels) {
        TDriverBench bench(model.Class, model.Fake);
        TFakeControlState& control = TDriverBench::Control(model.ClassId);
        const struct {
            const char* What;
            std::optional<TOleValue> Answer;
            bool Raises;
        } opens[] = {{"false", TOleValue(false), false}, {"failed", std::nullopt, false}, {"raising", {}, true}};
        for (const auto& o : opens) {
            SCOPED_TRACE(testing::Message() << model.Class << " " << o.What);
            control.Clear();
            if (o.Raises)
                control.Raising = {"Open"};
            else
                control.Replies["Open"] = {o.Answer};
            bench.Start();
            bench.Step(8);
            EXPECT_FALSE(Box(bench).Running);
            bench.Stop();
            EXPECT_EQ(control.Calls, (TADUSBCalls{"Open(0)"}));
            EXPECT_FALSE(Box(bench).Opened);
        }
        EXPECT_TRUE(bench.Boxes().empty());
    }
}

// A box unplugged during a run: every call raises. The pins keep their
// values, the round goes on, and the box answers again once it is back.
TEST_F(VoltcraftADUSBTest, RaisingCallsKeepThePinsAndTheRoundGoesOn)
{
    TDriverBench bench("TVoltcraft_AD_USB3", "ADUSB3Control");
    TFakeControlState& control = TDriverBench::Control(AD_USB3ClassId);
    bench.Start();
    control.Replies["AnalogIn"] = {2.0, 3.0};
    control.Replies["DigitalIn"] = {OleInt16(3)};
    bench.Step(4);
    control.Raising = {"AnalogIn", "AnalogOut", "DigitalIn", "DigitalOut"};
    bench.Step(4);
    control.Replies["AnalogIn"] = {std::nullopt, TOleValue(Integer(9))};   // failed, another type
    control.Replies["DigitalIn"] = {TOleValue(Integer(255))};
    control.Raising.clear();
    bench.Step(4);
    EXPECT_EQ(Pin(bench, 0, 0), 2.0L);
    EXPECT_EQ(Pin(bench, 0, 1), 3.0L);
    EXPECT_EQ(Pin(bench, 2, 0), 5.0L);
    EXPECT_EQ(Pin(bench, 2, 2), 0.0L);
    control.Calls.clear();
    bench.Step(4);
    EXPECT_EQ(control.Calls.size(), 8u + 2u + 1u + 1u);
    EXPECT_TRUE(Box(bench).Running);
    bench.Stop();
    EXPECT_TRUE(bench.Boxes().empty());
}

// The device number: 0 .. 126 in the settings, four hex digits under
// "Device" in the connection store; a stored number beyond 126 is taken as 126.
TEST_F(VoltcraftADUSBTest, DeviceNumberInTheSettingsAndTheConnectionStore)
{
    TDriverBench bench("TVoltcraft_AD_USB4", "ADUSB4Control");
    bench.Settings(TDriverBench::Cancel);
    ASSERT_EQ(bench.LastRows.size(), 2u);   // and the base's run-time row
    EXPECT_EQ(bench.LastRows[0].Caption, ADUSBDeviceRow);
    EXPECT_EQ(bench.LastRows[0].Kind, TSettingsRow::TKind::Spin);
    EXPECT_EQ(bench.LastRows[0].Min, 0);
    EXPECT_EQ(bench.LastRows[0].Max, 126);
    Device(bench, 126);
    EXPECT_EQ(Box(bench).Address, 126);
    for (const auto& port : Box(bench).Ports)
        EXPECT_EQ(port->Address, 126);
    EXPECT_TRUE(bench.RecordReadsBack());

    QTemporaryDir folder;
    TIniFile ini(QStringToAnsi(folder.filePath("links.ini")));
    bench.Device().writeConnection(ini, "1");
    EXPECT_EQ(ini.ReadString("1", "Name", ""), "Voltcraft AD-USB 4");
    EXPECT_EQ(ini.ReadString("1", "Device", ""), "007E");
    const struct {
        std::optional<const char*> Stored;
        Integer Number;
    } stored[] = {{"0011", 17}, {"FFFF", 126}, {"zz", 0}, {std::nullopt, 0}};
    for (const auto& s : stored) {
        ini.EraseSection("2");
        if (s.Stored)
            ini.WriteString("2", "Device", *s.Stored);
        bench.Device().readConnection(ini, "2");
        EXPECT_EQ(Box(bench).Address, s.Number) << s.Stored.value_or("none");
        EXPECT_EQ(Box(bench).Ports[3]->Address, s.Number);
    }
}

TEST_F(VoltcraftADUSBTest, WithoutItsControlTheBoxWarnsAtItsSettingsAndDoesNothing)
{
    for (const TADUSBModel& model : ADUSBModels) {
        SCOPED_TRACE(model.Class);
        TDriverBench bench(model.Class);
        EXPECT_EQ(Box(bench).Control(), nullptr);
        EXPECT_EQ(bench.Settings(TDriverBench::Ok), 2);
        EXPECT_TRUE(bench.LastRows.empty());
        EXPECT_EQ(bench.DriverMissing(Box(bench).PortName), 1);
        bench.Start();
        EXPECT_FALSE(Box(bench).Running);
        bench.Step(8);
        bench.Stop();
        EXPECT_TRUE(bench.RecordReadsBack());
    }
}

// Each model on its own control, so its settings page opens.
TEST_F(VoltcraftADUSBTest, SettingsAndSymbolsToLookAt)
{
    const std::vector<const TDeviceRow*> rows = VoltcraftADUSBRows();
    if (!LookAtRows({rows[0]}, "ADUSB3Control") || !LookAtRows({rows[1]}, "ADUSB4Control"))
        GTEST_SKIP() << "ZK_LOOK_DIR not set";
}

} // namespace
