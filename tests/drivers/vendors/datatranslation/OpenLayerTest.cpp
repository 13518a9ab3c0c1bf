// The Open Layers subsystems on the fake "Oldaapi32.dll": the subsystem kinds
// as rows, the board chosen by the name the library reports, samples in two's
// complement, the channel count, outputs written only on change and the
// counter reprogrammed in the step that reads it; the library missing.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/datatranslation/DLL_DataTranslation.h"
#include "drivers/vendors/datatranslation/IO_DT_OpenLayer.h"
#include "engine/AnsiLiteral.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

using TOlCalls = std::vector<std::string>;

class OpenLayerTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }

    static TOpenLayerDevice& Device(TDriverBench& bench) { return bench.DeviceAs<TOpenLayerDevice>(); }
    // The board "OLBOARD<n - 1>" chosen; channels as given (0 keeps them).
    static void Choose(TDriverBench& bench, Integer board, Integer channels = 0)
    {
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.Set("Gerät"_ansi, board);
            // The counter/timer page has no channel row, so 0 must skip this setting rather than
            // write it.
            if (channels)
                page.Set("Kanäle"_ansi, channels);
        });
    }
    // The calls logged since the mark, every name.
    static TOlCalls Since(const TFakeVendorState& fake, std::size_t mark)
    {
        // The mark is an earlier size of the call log, so it can't lie past the end as long as the
        // log only grows. The result is a copy and stays as it is when further calls are logged.
        return TOlCalls(fake.Calls.begin() + std::ptrdiff_t(mark), fake.Calls.end());
    }
};

TEST_F(OpenLayerTest, SubsystemKindsAsRows)
{
    // The second argument of olDaGetDASS tells the kinds apart: 0, 1, 2, 3 and 5 in these rows.
    // The first, 256, is the device handle that the fake returns from olDaInitialize. Subsystem
    // handles in the later tests differ by kind as well: 512 for A/D, 528 for D/A, 560 for digital
    // out, 592 for the counter.
    const struct {
        const char* Class;
        const char* Praefix;
        Integer Inputs;    // the component's inputs: the hardware outputs
        Integer Outputs;
        const char* FirstPin;
        std::vector<AnsiString> Captions;
        const char* Dass;  // olDaGetDASS at start
    } cases[] = {
        {"TOpenLayer_AD", "DTAD-", 0, 8, "AI0", {"Gerät"_ansi, "A/D Subsystem", "Subsystem #", "Kanäle"_ansi, "Modus"},
         "olDaGetDASS(256,0,0)"},
        {"TOpenLayer_DA", "DTDA-", 2, 0, "AO0", {"Gerät"_ansi, "D/A Subsystem", "Subsystem #", "Kanäle"_ansi},
         "olDaGetDASS(256,1,0)"},
        {"TOpenLayer_DIN", "DTDI-", 0, 8, "DI0", {"Gerät"_ansi, "Digital IN Subsystem", "Subsystem #", "Port", "Kanäle"_ansi},
         "olDaGetDASS(256,2,0)"},
        {"TOpenLayer_DOUT", "DTDO-", 8, 0, "DO0",
         {"Gerät"_ansi, "Digital OUT Subsystem", "Subsystem #", "Port", "Kanäle"_ansi}, "olDaGetDASS(256,3,0)"},
        {"TOpenLayer_CT", "DTCT-", 2, 1, "FRQ",
         {"Gerät"_ansi, "Counter/Timer Subsystem", "Subsystem #", "Mode", "Clock Source", "Gate Type", "Cascade",
          "Pulse Type", "Edge-to-edge measurement", "Start Edge", "Stop Edge"},
         "olDaGetDASS(256,5,0)"},
    };
    // A new bench for each kind starts with an empty call log, so the counts below cover one run
    // only.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        TDriverBench bench(c.Class, "Oldaapi32");
        EXPECT_EQ(bench.Device().Praefix(), c.Praefix);
        EXPECT_EQ(bench.Hardware().InputCount, c.Inputs);
        EXPECT_EQ(bench.Hardware().OutputCount, c.Outputs);
        // A kind with inputs is checked by its first input, the others by their first output. The
        // counter has both, so its FRQ input is the one compared.
        EXPECT_EQ(c.Inputs ? bench.Device().getInputShortName(0) : bench.Device().getOutputShortName(0), c.FirstPin);
        Choose(bench, 2);
        std::vector<AnsiString> captions;
        // Only the leading rows are compared, so a page may have more rows after them. A page that
        // is too short ends the loop early and then fails the comparison instead of reading past
        // the end.
        for (std::size_t i = 0; i < c.Captions.size() && i < bench.LastRows.size(); ++i)
            captions.push_back(bench.LastRows[i].Caption);
        EXPECT_EQ(captions, c.Captions);
        // Entry 0 means no board, which shifts the boards by one: entry 2 is OLBOARD1.
        EXPECT_EQ(bench.LastRows[0].Items, (std::vector<AnsiString>{"Kein", "OLBOARD0", "OLBOARD1"}));
        EXPECT_EQ(Device(bench).BoardName, "OLBOARD1");
        bench.Start();
        TFakeVendorState& fake = bench.Fake<TOldaApi>();
        EXPECT_EQ(fake.CallsOf("olDaInitialize"), (TOlCalls{"olDaInitialize(OLBOARD1)"}));
        EXPECT_EQ(fake.CallsOf("olDaGetDASS"), TOlCalls{c.Dass});
        bench.Step(2);
        bench.Stop();
        // The handle given back is the one olDaInitialize returned, once for the run; the
        // subsystem is likewise released exactly once.
        EXPECT_EQ(fake.CallsOf("olDaTerminate"), (TOlCalls{"olDaTerminate(256)"}));
        EXPECT_EQ(fake.CallsOf("olDaReleaseDASS").size(), 1u);
        EXPECT_EQ(bench.Reentries, 0);
        EXPECT_TRUE(bench.RecordReadsBack());
    }
}

// The board index goes to the connection store under the shared key, as four
// hexadecimal digits, and comes back from it.
TEST_F(OpenLayerTest, BoardIndexInTheConnectionStore)
{
    TDriverBench bench("TOpenLayer_AD", "Oldaapi32");
    Choose(bench, 2);
    QTemporaryDir folder;
    TIniFile ini(QStringToAnsi(folder.filePath("links.ini")));
    bench.Device().writeConnection(ini, "1");
    // Address holds the entry of the board row, not a port address: entry 2 is stored as "0002".
    EXPECT_EQ(ini.ReadString("1", "Basisadresse", ""), "0002");
    // The default comes back, which shows that no "Device" key was written beside the shared one.
    EXPECT_EQ(ini.ReadString("1", "Device", "none"), "none");
    // A different section and a different value than those written above, so the 1 read back can't
    // be left over from the device's own Address of 2.
    ini.WriteString("2", "Basisadresse", "0001");
    bench.Device().readConnection(ini, "2");
    EXPECT_EQ(bench.Device().Address, 1);
}

// OK with the board row left as shown keeps the device's board, also one
// the library does not list now, and the start opens it by its name; a board
// chosen on the page is taken with the name the library reports for it.
TEST_F(OpenLayerTest, TheBoardRowLeftAsShownKeepsTheBoard)
{
    const struct {
        const char* Name;
        Integer Before;    // the board chosen first (0: a new device)
        Integer Listed;    // the boards the library reports when the page opens
        Integer Chosen;    // the entry chosen on the page; -1: left as shown
        Integer Address;
        const char* BoardName;
    } cases[] = {
        {"new device", 0, 2, -1, 0, ""},
        {"listed", 2, 2, -1, 2, "OLBOARD1"},
        {"unplugged", 2, 1, -1, 2, "OLBOARD1"},
        {"no board listed", 2, 0, -1, 2, "OLBOARD1"},
        {"another chosen", 2, 2, 1, 1, "OLBOARD0"},
        {"none chosen", 2, 2, 0, 0, "Kein"},
    };
    // The first choice is made while the fake still lists its two boards; only then is the list
    // changed and the page opened a second time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDriverBench bench("TOpenLayer_DOUT", "Oldaapi32");
        if (c.Before)
            Choose(bench, c.Before);
        // This must follow the first Choose, or the board to be kept could not have been selected.
        // With one board listed the row offers "Kein" and OLBOARD0, yet a device set to entry 2
        // must keep Address 2 and the name OLBOARD1.
        bench.Script<TOldaApi>("olDaEnumBoards.count", {c.Listed});
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            if (c.Chosen >= 0)
                page.Set("Gerät"_ansi, c.Chosen);
        });
        EXPECT_EQ(bench.Device().Address, c.Address);
        // Address 0 comes with two names: empty for a device whose row was never touched, "Kein"
        // once that entry has been chosen.
        EXPECT_EQ(Device(bench).BoardName, c.BoardName);
        EXPECT_TRUE(bench.RecordReadsBack());
        bench.Start();
        bench.Stop();
        // The start opens the board by its kept name, even when the library no longer lists it.
        // With Address 0 the library isn't asked to open anything.
        EXPECT_EQ(bench.Fake<TOldaApi>().CallsOf("olDaInitialize"),
                  c.Address ? TOlCalls{"olDaInitialize(" + std::string(c.BoardName) + ")"} : TOlCalls{});
    }
}

// Without a board or without a device handle nothing is configured and no
// step transfers.
TEST_F(OpenLayerTest, NoBoardOrNoDeviceHandleTransfersNothing)
{
    // The two cases stop at different points: without a board olDaInitialize isn't called at all,
    // with one it is called once and returns the handle 0.
    for (const bool withBoard : {false, true}) {
        SCOPED_TRACE(withBoard);
        TDriverBench bench("TOpenLayer_DIN", "Oldaapi32");
        if (withBoard)
            Choose(bench, 1);
        bench.Script<TOldaApi>("olDaInitialize.device", {0});
        bench.Start();
        bench.Step(3);
        bench.Stop();
        const TFakeVendorState& fake = bench.Fake<TOldaApi>();
        EXPECT_EQ(fake.CallsOf("olDaInitialize").size(), withBoard ? 1u : 0u);
        EXPECT_TRUE(fake.CallsOf("olDaGetDASS").empty());
        EXPECT_TRUE(fake.CallsOf("olDaGetSingleValue").empty());
        // No handle was obtained, so there is none to give back at stop.
        EXPECT_TRUE(fake.CallsOf("olDaTerminate").empty());
    }
}

TEST_F(OpenLayerTest, TwosComplementSamplesBecomeOffsetBinaryBeforeScaling)
{
    // With encoding 201 half the 12-bit range, 2048, is added: -2048 becomes 0, -1 becomes 2047, 0
    // becomes 2048 and 2047 becomes 4095. With encoding 200 the sample is taken as it is.
    const struct {
        Cardinal Encoding;
        Integer Sample;
        Integer Raw;
    } cases[] = {{201, 0, 2048}, {201, -1, 2047}, {201, 2047, 4095}, {201, -2048, 0}, {200, 1000, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Encoding << " " << c.Sample);
        TDriverBench bench("TOpenLayer_AD", "Oldaapi32");
        // A single channel, so the one scripted sample is the one that channel 0 reads.
        Choose(bench, 1, 1);
        bench.Script<TOldaApi>("olDaGetEncoding.encoding", {c.Encoding});
        bench.Start();
        bench.Script<TOldaApi>("olDaGetSingleValue.value", {c.Sample});
        bench.Step();
        const TPin& pin = *Device(bench).Port().Pins[0];
        EXPECT_EQ(pin.RawMax, 4095);
        // Raw 0 is -10 V and raw 4095 is +10 V. Zero volts falls between two codes: raw 2048 gives
        // about 0.0024 V.
        EXPECT_DOUBLE_EQ(double(bench.Hardware().Outputs[0].Value), double(-10.0L + 20.0L / 4095 * c.Raw));
        bench.Stop();
    }
}

// The gain goes to the library and divides the value read; a gain of 0
// leaves the value as read.
TEST_F(OpenLayerTest, GainDividesTheValueRead)
{
    for (const Extended gain : {2.0L, 0.0L}) {
        SCOPED_TRACE(double(gain));
        TDriverBench bench("TOpenLayer_AD", "Oldaapi32");
        Choose(bench, 1, 1);
        // Set before the start, so that the step already reads with this gain.
        Device(bench).Port().Pins[0]->Factor = gain;
        bench.Start();
        bench.Script<TOldaApi>("olDaGetSingleValue.value", {4095});
        bench.Step();
        // A gain of 0 is still handed to the library as 0; only the division is left out. The
        // arguments are subsystem handle, channel and gain.
        EXPECT_EQ(bench.Fake<TOldaApi>().CallsOf("olDaGetSingleValue"),
                  (TOlCalls{"olDaGetSingleValue(512,0," + std::string(gain == 0 ? "0" : "2") + ")"}));
        // Raw 4095 is 10 V at full scale; a gain of 2 makes it 5 V.
        EXPECT_DOUBLE_EQ(double(bench.Hardware().Outputs[0].Value), gain == 0 ? 10.0 : 5.0);
        bench.Stop();
    }
}

TEST_F(OpenLayerTest, ChannelsShrinkAndGrowFromTheModelPin)
{
    TDriverBench bench("TOpenLayer_AD", "Oldaapi32");
    // Board 0 is enough here, because the channel count belongs to the device's port and needs no
    // opened board. A new A/D device has eight channels, so 3 shrinks it and 5 grows it again.
    Choose(bench, 0, 3);
    EXPECT_EQ(bench.Hardware().OutputCount, 3);
    Choose(bench, 0, 5);
    const auto& pins = Device(bench).Port().Pins;
    ASSERT_EQ(pins.size(), 5u);
    // The old fifth pin went away with the shrinking, so this one is newly made and takes its
    // number from its position.
    EXPECT_EQ(pins[4]->Description, "Analog IN 4");
    EXPECT_EQ(pins[4]->ShortName, "AI4");
    EXPECT_TRUE(pins[4]->Configurable);
    EXPECT_EQ(pins[4]->Direction, PinHardwareInput);
    EXPECT_EQ(bench.Hardware().OutputCount, 5);
    // The stored port carries the count.
    TDriverBench copy("TOpenLayer_AD", "Oldaapi32");
    copy.ReadRecord(bench.Record());
    // A new device would have eight pins, so five can only come from the record.
    EXPECT_EQ(Device(copy).Port().Pins.size(), 5u);
}

// The digital subsystems' channels are digital (a flag of the stored channel
// record), from the model pin and on every channel added later.
TEST_F(OpenLayerTest, DigitalSubsystemsHaveDigitalChannels)
{
    const struct {
        const char* Class;
        Byte Digital;
    } cases[] = {{"TOpenLayer_DIN", 1}, {"TOpenLayer_DOUT", 1}, {"TOpenLayer_AD", 0}, {"TOpenLayer_DA", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        TDriverBench bench(c.Class, "Oldaapi32");
        // Twelve is more than the eight or two channels these kinds begin with, so each case also
        // covers added channels.
        Choose(bench, 0, 12);
        for (const auto& pin : Device(bench).Port().Pins)
            EXPECT_EQ(pin->ChannelMode, c.Digital) << pin->ShortName;
        TDriverBench copy(c.Class, "Oldaapi32");
        copy.ReadRecord(bench.Record());
        // The last channel is one of those added, read from the record into a device that began
        // with fewer.
        EXPECT_EQ(Device(copy).Port().Pins.back()->ChannelMode, c.Digital);
    }
}

TEST_F(OpenLayerTest, AnalogueOutputWrittenOnceAndNotAgainAfterRestart)
{
    TDriverBench bench("TOpenLayer_DA", "Oldaapi32");
    Choose(bench, 1);
    Device(bench).Port().Pins[1]->Factor = 0;   // counts as 1, no division by zero
    bench.SetInputValue(0, 5.0L);
    bench.SetInputValue(1, -10.0L);
    bench.Start();
    // Three steps but one write per channel, since later steps find the same codes. The arguments
    // are handle, code, channel and gain; the factor 0 of channel 1 shows up as gain 1.
    bench.Step(3);
    TFakeVendorState& fake = bench.Fake<TOldaApi>();
    // 0..4095 over -10..10 V: 5 V is 3071.25, rounded.
    EXPECT_EQ(fake.CallsOf("olDaPutSingleValue"),
              (TOlCalls{"olDaPutSingleValue(528,3071,0,1)", "olDaPutSingleValue(528,0,1,1)"}));
    bench.Stop();
    bench.Start();
    bench.Step(2);
    // The codes last written survive stop and start, so a restart with unchanged inputs adds
    // nothing to the two calls.
    EXPECT_EQ(fake.CallsOf("olDaPutSingleValue").size(), 2u);
    bench.SetInputValue(0, 0.0L);
    bench.Step();
    // 0 V is 2047.5 in codes and rounds to 2048. Channel 1 hasn't changed, so the last call in the
    // log is that of channel 0.
    EXPECT_EQ(fake.CallsOf("olDaPutSingleValue").back(), "olDaPutSingleValue(528,2048,0,1)");
    bench.Stop();
}

TEST_F(OpenLayerTest, DigitalPortsWriteOnChangeAndReadEveryStep)
{
    TDriverBench out("TOpenLayer_DOUT", "Oldaapi32");
    out.Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        page.Set("Gerät"_ansi, 1);
        // The port number takes the place that the channel has in the analogue calls, the third
        // argument.
        page.Set("Port", 2);
    });
    // Input 1 is bit 1 of the port, so the whole pattern is 2, written in one call.
    out.SetInput(1, true);
    out.Start();
    out.Step(3);
    // The first step writes even the pattern 0 would not have differed from.
    EXPECT_EQ(out.Fake<TOldaApi>().CallsOf("olDaPutSingleValue"), (TOlCalls{"olDaPutSingleValue(560,2,2,1)"}));
    out.Stop();

    TDriverBench in("TOpenLayer_DIN", "Oldaapi32");
    Choose(in, 1);
    in.Start();
    // 0x81 has bits 0 and 7 set, so DI0 and DI7 read 5 V and those between stay at 0. One read
    // serves all eight channels.
    in.Script<TOldaApi>("olDaGetSingleValue.value", {0x81});
    in.Step();
    EXPECT_EQ(in.Hardware().Outputs[0].Value, 5.0L);
    EXPECT_EQ(in.Hardware().Outputs[7].Value, 5.0L);
    EXPECT_EQ(in.Hardware().Outputs[1].Value, 0.0L);
    in.Stop();
}

TEST_F(OpenLayerTest, FrequencyChangeReprogramsTheCounterInTheStepThatReadsIt)
{
    TDriverBench bench("TOpenLayer_CT", "Oldaapi32");
    // The chosen entries turn up in the library's codes below: Mode 1 as 701, Clock Source 3 as
    // 403, Stop Edge 2 as 752.
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        page.Set("Gerät"_ansi, 1);
        page.Set("Mode", 1);
        page.Set("Clock Source", 3);
        page.Set("Stop Edge", 2);
    });
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TOldaApi>();
    EXPECT_EQ(fake.CallsOf("olDaSetCTMode"), (TOlCalls{"olDaSetCTMode(592,701)"}));
    EXPECT_EQ(fake.CallsOf("olDaSetClockSource"), (TOlCalls{"olDaSetClockSource(592,403)"}));
    EXPECT_EQ(fake.CallsOf("olDaSetMeasureStopEdge"), (TOlCalls{"olDaSetMeasureStopEdge(592,752)"}));
    EXPECT_EQ(fake.CallsOf("olDaStart").size(), 1u);
    // The count has all 32 bits set and must be taken as unsigned; as a signed number it would
    // come out as -1.
    bench.Script<TOldaApi>("olDaReadEvents.count", {0xFFFFFFFF});
    bench.Step();
    EXPECT_EQ(bench.Hardware().Outputs[0].Value, 4294967295.0L);
    bench.SetInputValue(0, 1000.0L);
    // Taken just before the step, so that the list compared below holds this step's calls and none
    // from the start.
    const std::size_t mark = fake.Calls.size();
    bench.Watched = &fake;
    bench.Step();
    // The order matters: the counter is stopped before its frequency changes, configured after
    // that and started again, and only then read. The read stays in the same step, so a frequency
    // change costs no reading.
    EXPECT_EQ(Since(fake, mark), (TOlCalls{"olDaStop(592)", "olDaSetClockFrequency(592,1000)", "olDaConfig(592)",
                                           "olDaStart(592)", "olDaReadEvents(592)"}));
    EXPECT_EQ(bench.Reentries, 0);
    bench.Stop();
    // Shutting down runs from the inside out: stop the counter, release the subsystem, then
    // terminate the device it belongs to.
    EXPECT_EQ(Since(fake, fake.Calls.size() - 3),
              (TOlCalls{"olDaStop(592)", "olDaReleaseDASS(592)", "olDaTerminate(256)"}));
}

TEST_F(OpenLayerTest, AnalogueRangesComeFromTheLibrary)
{
    TDriverBench bench("TOpenLayer_AD", "Oldaapi32");
    Choose(bench, 1, 2);
    // The subsystem's own range, -5 to 5 V. All the scripts here have to be set before Start,
    // because the pins take their limits then; no step is needed.
    bench.Script<TOldaApi>("olDaGetRange.max", {FakeRealReply(5.0)});
    bench.Script<TOldaApi>("olDaGetRange.min", {FakeRealReply(-5.0)});
    // Channel 1's own range fails: the subsystem's range stands in.
    bench.Script<TOldaApi>("olDaGetChannelRange", {0, 7});
    // This range goes with the first reply above, the 0 that reports success for channel 0; the 7
    // is the failure for channel 1.
    bench.Script<TOldaApi>("olDaGetChannelRange.max", {FakeRealReply(2.5)});
    bench.Script<TOldaApi>("olDaGetChannelRange.min", {FakeRealReply(0.0)});
    bench.Script<TOldaApi>("olDaGetResolution.bits", {16});
    bench.Start();
    const auto& pins = Device(bench).Port().Pins;
    EXPECT_EQ(pins[0]->Max, 2.5L);
    EXPECT_EQ(pins[0]->Min, 0.0L);
    // 16 bits give codes up to 2^16 - 1 = 65535, in place of the 4095 of the 12-bit default.
    EXPECT_EQ(pins[1]->RawMax, 65535);
    EXPECT_EQ(bench.Fake<TOldaApi>().CallsOf("olDaSetChannelType"), (TOlCalls{"olDaSetChannelType(512,100)"}));
    bench.Stop();
}

TEST_F(OpenLayerTest, DamagedRecordIsRefused)
{
    // Each row has one bad value and leaves the other field at 0, so the refusal can only come
    // from the field under test.
    const struct {
        Integer Subsystem;
        Integer Port;
    } cases[] = {{256, 0}, {-1, 0}, {0, 6}, {0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Subsystem << " " << c.Port);
        TDriverBench bench("TOpenLayer_DIN");
        // The fields are set directly, past the settings page, to get a record with values out of
        // range.
        Device(bench).SubsystemNumber = c.Subsystem;
        Device(bench).PortNumber = c.Port;
        // Writing takes the values as they are; it is the reading side that checks them and
        // throws.
        const std::vector<Byte> record = bench.Record();
        TDriverBench copy("TOpenLayer_DIN");
        EXPECT_THROW(copy.ReadRecord(record), EReadError);
    }
}

TEST_F(OpenLayerTest, MissingLibraryWarnsAndNothingStarts)
{
    // No library name is given here, unlike in the tests that work with the fake, so loading the
    // library fails.
    TDriverBench bench("TOpenLayer_AD");
    bench.Settings(TDriverBench::Cancel);
    EXPECT_GE(bench.DriverMissing("Data Translation"), 1);
    ASSERT_FALSE(bench.LastRows.empty());
    // Without the library there are no boards to list, but the page still opens and offers "Kein".
    EXPECT_EQ(bench.LastRows[0].Items, (std::vector<AnsiString>{"Kein"}));
    // Opening the page may have warned more than once, so the count is noted here and the start is
    // measured by its increase of exactly one.
    const Integer warnings = bench.DriverMissing("Data Translation");
    bench.Start();
    EXPECT_EQ(bench.DriverMissing("Data Translation"), warnings + 1);
    EXPECT_FALSE(bench.Device().Running);
    // Step and stop must also get through on a device that never started.
    bench.Step();
    bench.Stop();
}

} // namespace
