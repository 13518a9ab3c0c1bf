// The ME-4600 on the fake "ME4000.dll": channels edited live and undone by
// Cancel, the codes of each channel, outputs limited and written on change,
// the digital ports' directions, the pin editor's page of a channel, and the
// library or some of its entries missing.
#include "drivers/vendors/meilhaus/DLL_Meilhaus.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_ME4600.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "tests/drivers/vendors/meilhaus/MeilhausTestSupport.h"

#include <QLabel>
#include <QListWidget>

namespace {

class ME4600Test : public MeilhausTest {
protected:
    static TME4600& Card(TDriverBench& bench) { return bench.DeviceAs<TME4600>(); }
};

TEST_F(ME4600Test, ChannelCountLimitedAndNewChannelsStartAt25VUnipolarSingleEnded)
{
    TDriverBench bench("TME4600", "ME4000");
    TME4600& card = Card(bench);
    EXPECT_EQ(card.AnalogIn().Pins.size(), 4u);
    card.AnalogIn().Pins[3]->DriverInts[0] = 1;
    card.AnalogIn().Pins[3]->DriverByte2 = 1;
    const struct {
        Integer Asked;
        std::size_t Got;
    } cases[] = {{0, 1}, {-7, 1}, {33, 32}, {1000, 32}, {5, 5}};
    for (const auto& c : cases) {
        card.SetChannels(c.Asked);
        EXPECT_EQ(card.AnalogIn().Pins.size(), c.Got) << c.Asked;
    }
    // Channel 3 was removed and appended anew.
    for (const auto& channel : card.AnalogIn().Pins) {
        EXPECT_EQ(channel->DriverInts[0], 0);
        EXPECT_EQ(channel->DriverByte2, 0);
        EXPECT_EQ(channel->DriverByte1, 0);
        EXPECT_TRUE(channel->Configurable);
    }
    EXPECT_EQ(card.AnalogIn().Pins[4]->ShortName, "AD4");
    EXPECT_EQ(card.AnalogIn().Pins[4]->Description, "Kanal 4");
    EXPECT_EQ(card.getOutputShortName(4), "AD4");
    EXPECT_EQ(card.getOutputShortName(5), "A0");
}

TEST_F(ME4600Test, LiveRowsFollowedAtOnceAndUndoneByCancel)
{
    TDriverBench bench("TME4600", "ME4000");
    TME4600& card = Card(bench);
    card.AnalogIn().Pins[1]->DriverInts[0] = 1;
    card.BuildPinList();
    EXPECT_TRUE(bench.CancelRestores([&](TSettingsPage& page) {
        page.Set("Kanäle"_ansi, 9);
        page.Set("Port C", 1);
        EXPECT_EQ(card.AnalogIn().Pins.size(), 9u);
        EXPECT_EQ(card.DigitalPort(2).PortName, "Port C (Ausgang)");
        // The pin list shows the output port at once.
        const auto& ports = PinPortDlg().PinEdit->Portliste();
        ASSERT_EQ(ports.size(), 6u);
        EXPECT_EQ(ports[4]->PortName, "Port C (Ausgang)");
        EXPECT_EQ(ports[4]->Pins[0]->Direction, PinHardwareOutput);
        page.Set("Kanäle"_ansi, 1);
        EXPECT_EQ(card.AnalogIn().Pins.size(), 1u);
    }));
    // The editor keeps nothing of a device whose settings ended.
    EXPECT_FALSE(bool(PinPortDlg().PinEdit->OnChange));
    EXPECT_FALSE(bool(PinPortDlg().PinEdit->OnConfigure));
    EXPECT_EQ(card.AnalogIn().Pins.size(), 4u);
    EXPECT_EQ(card.AnalogIn().Pins[1]->DriverInts[0], 1);
    EXPECT_EQ(card.DigitalPort(2).Direction, 0);
    EXPECT_EQ(card.InputCount, 4);

    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        page.Set("Karte", 31);
        page.Set("Port C", 1);
    });
    EXPECT_EQ(bench.LastRows[0].Items.size(), 32u);
    EXPECT_EQ(bench.LastRows[0].Items[0], "Karte #1");
    EXPECT_EQ(bench.LastRows[0].Items[31], "Karte #32");
    EXPECT_FALSE(bool(PinPortDlg().PinEdit->OnChange));
    EXPECT_EQ(card.Address, 31);
    EXPECT_EQ(card.InputCount, 12);
    EXPECT_EQ(bench.Hardware().InputCount, 12);
    EXPECT_EQ(card.getInputShortName(4), "C0");
    EXPECT_TRUE(bench.RecordReadsBack());
}

TEST_F(ME4600Test, OddAndEvenChannelsRunWithTheirOwnCodes)
{
    TDriverBench bench("TME4600", "ME4000");
    TME4600& card = Card(bench);
    // Channel: mode, polarity, range; the range and mode codes it runs with.
    const struct {
        Byte Mode, Polarity;
        Integer Range;
        const char* Codes;
    } channels[] = {{0, 0, 0, "131588,131841"},
                    {1, 1, 1, "131585,131842"},
                    {0, 1, 0, "131586,131841"},
                    {1, 0, 1, "131587,131842"}};
    for (std::size_t k = 0; k < 4; ++k) {
        card.AnalogIn().Pins[k]->DriverByte1 = channels[k].Mode;
        card.AnalogIn().Pins[k]->DriverByte2 = channels[k].Polarity;
        card.AnalogIn().Pins[k]->DriverInts[0] = channels[k].Range;
    }
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Karte", 2); });
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TMe4000>();
    bench.Script<TMe4000>("me4000AISingle", {1500, 2500});
    bench.Step();
    TMeilhausCalls expected;
    for (std::size_t k = 0; k < 4; ++k)
        expected.push_back("me4000AISingle(2," + std::to_string(k) + "," + channels[k].Codes + ",132097,0,0)");
    EXPECT_EQ(fake.CallsOf("me4000AISingle"), expected);
    EXPECT_EQ(fake.CallsOf("me4000AIDigitToVolt")[1], "me4000AIDigitToVolt(2500,131585)");
    EXPECT_EQ(OutputOf(bench, "AD0"), 1.5L);
    EXPECT_EQ(OutputOf(bench, "AD1"), 2.5L);
    bench.Stop();
    // The codes are part of the channel records: what a run saves reads back
    // into the same bytes.
    EXPECT_TRUE(bench.RecordReadsBack());
}

TEST_F(ME4600Test, OutputsLimitedToTenVoltsAndWrittenOnChange)
{
    TDriverBench bench("TME4600", "ME4000");
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TMe4000>();
    bench.Step();
    // The first step writes all four.
    EXPECT_EQ(fake.CallsOf("me4000AOSingle"),
              (TMeilhausCalls{"me4000AOSingle(0,0,196865,0,0,0)", "me4000AOSingle(0,1,196865,0,0,0)",
                              "me4000AOSingle(0,2,196865,0,0,0)", "me4000AOSingle(0,3,196865,0,0,0)"}));
    fake.Calls.clear();
    bench.SetInputValue(0, 12.0L);
    bench.SetInputValue(1, 3.0L);
    bench.SetInputValue(2, -30.0L);
    bench.Step(2);
    // A value out of range goes out as its limit once, as a value within it does.
    EXPECT_EQ(fake.CallsOf("me4000AOVoltToDigit"),
              (TMeilhausCalls{"me4000AOVoltToDigit(10)", "me4000AOVoltToDigit(3)", "me4000AOVoltToDigit(-10)"}));
    EXPECT_EQ(fake.CallsOf("me4000AOSingle")[1], "me4000AOSingle(0,1,196865,0,0,300)");
    EXPECT_EQ(bench.Device().Ports[1]->Pins[0]->Value, 10.0L);
    bench.Stop();
}

TEST_F(ME4600Test, DigitalPortsConfiguredAtStartAndOutputsWrittenOnChange)
{
    TDriverBench bench("TME4600", "ME4000");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        page.Set("Karte", 1);
        page.Set("Port B", 1);
    });
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TMe4000>();
    EXPECT_EQ(fake.CallsOf("me4000DIOConfig"),
              (TMeilhausCalls{"me4000DIOConfig(1,0,262657)", "me4000DIOConfig(1,1,262658)",
                              "me4000DIOConfig(1,2,262657)", "me4000DIOConfig(1,3,262657)"}));
    bench.Script<TMe4000>("me4000DIOGetByte", {0x81});
    bench.Step();
    // All low equals the byte of a new device: nothing written.
    EXPECT_TRUE(fake.CallsOf("me4000DIOSetByte").empty());
    EXPECT_EQ(fake.CallsOf("me4000DIOGetByte"),
              (TMeilhausCalls{"me4000DIOGetByte(1,0)", "me4000DIOGetByte(1,2)", "me4000DIOGetByte(1,3)"}));
    EXPECT_EQ(OutputOf(bench, "A0"), 5.0L);
    EXPECT_EQ(OutputOf(bench, "A1"), 0.0L);
    EXPECT_EQ(OutputOf(bench, "A7"), 5.0L);
    bench.SetInput(4 + 3, true);
    bench.Step(2);
    EXPECT_EQ(fake.CallsOf("me4000DIOSetByte"), (TMeilhausCalls{"me4000DIOSetByte(1,1,8)"}));
    bench.Stop();
}

TEST_F(ME4600Test, PinEditorPageSetsAChannelAndTheEditorStaysLinked)
{
    TDriverBench bench("TME4600", "ME4000");
    TME4600& card = Card(bench);
    std::vector<TSettingsRow> rows;
    AnsiString shown;
    bench.Settings(TDriverBench::Ok, [&](TSettingsPage&) {
        rows = ConfigurePin(bench, 0, 1, [](TSettingsPage& page) {
            page.Set("Bereich", 1);
            page.Set("Polarität"_ansi, 1);
            page.Set("Modus", 1);
        });
        TPinEdit& editor = *PinPortDlg().PinEdit;
        // The page was freed; the editor still has the ports and the hooks.
        EXPECT_EQ(editor.Portliste().size(), 6u);
        EXPECT_TRUE(bool(editor.OnConfigure));
        shown = QStringToAnsi(editor.InfoLabel->text());
        // A second page on another channel, after the first was freed.
        ConfigurePin(bench, 0, 2, [](TSettingsPage& page) { page.Set("Modus", 1); });
    });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Items, (std::vector<AnsiString>{"2,5 V", "10 V"}));
    EXPECT_EQ(rows[1].Items, (std::vector<AnsiString>{"Unipolar", "Bipolar"}));
    EXPECT_EQ(rows[2].Items, (std::vector<AnsiString>{"Single-ended", "Differential"}));
    EXPECT_EQ(shown, "10 Volt, bipolar, differential");
    const TPin& one = *card.AnalogIn().Pins[1];
    EXPECT_EQ(one.DriverInts[0], 1);
    EXPECT_EQ(one.DriverByte2, 1);
    EXPECT_EQ(one.DriverByte1, 1);
    const TPin& two = *card.AnalogIn().Pins[2];
    EXPECT_EQ(two.DriverInts[0], 0);
    EXPECT_EQ(two.DriverByte1, 1);
    EXPECT_TRUE(bench.RecordReadsBack());
}

TEST_F(ME4600Test, MissingLibraryWarnsYetOpensTheSettingsAndTransfersNothing)
{
    TDriverBench bench("TME4600");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Port A", 1); });
    EXPECT_EQ(bench.DriverMissing("ME4600"), 1);
    EXPECT_EQ(Card(bench).InputCount, 12);
    bench.SetInputValue(0, 4.0L);
    bench.Start();
    EXPECT_EQ(bench.DriverMissing("ME4600"), 2);
    bench.Step(2);
    EXPECT_EQ(bench.Device().Ports[1]->Pins[0]->LastSentValue, -111.0L);
    bench.Stop();
    EXPECT_FALSE(TMe4000::Loaded());
}

// The library is taken with the entries it has: without the digital calls
// the ports stay as they are and the analogue channels run.
TEST_F(ME4600Test, LibraryWithoutDigitalCallsRunsTheAnalogueChannels)
{
    TDriverBench bench("TME4600", "ME4000WithoutDigitalIO");
    ASSERT_TRUE(TMe4000::Loaded());
    EXPECT_EQ(TMe4000::Entries().me4000DIOGetByte, nullptr);
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Port D", 1); });
    bench.Start();
    bench.SetInput(4, true);
    bench.Step(2);
    TFakeVendorState& fake = bench.Fake<TMe4000>();
    EXPECT_EQ(fake.CallsOf("me4000AISingle").size(), 8u);
    EXPECT_TRUE(fake.CallsOf("me4000DIOSetByte").empty());
    EXPECT_EQ(bench.DriverMissing("ME4600"), 0);
    bench.Stop();
}

} // namespace
