// The driver-system device on the fake "meIDSmain.dll" with boards described
// by each test: the device and subdevice lists, pins by the subdevice's type,
// the direction rows by its capabilities, ranges and the differential
// inputs, the transfer lists (more than 32 channels in several), the bus
// that wants a pause per channel, the counter's edges, the record, and what
// the library reports out of bounds.
#include "dialogs/Props.h"
#include "drivers/vendors/meilhaus/DLL_meIDS.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_IDS.h"
#include "fakes/FakeVendorLibrary.h"
#include "platform/Stream.h"
#include "tests/drivers/vendors/meilhaus/MeilhausTestSupport.h"

#include <QToolButton>

#include <algorithm>

namespace {

// Helpers for driving the driver-system device against a fake library that answers from a table of
// keyed replies and logs its calls. A test builds the bench, describes a board with Board and, for
// volts, Range, picks it with Choose, then starts and steps. The description has to be in place
// before Choose, because the lists, rows and pins are built from what the library reports then.
class IDSTest : public MeilhausTest {
protected:
    static TIDSInterface& Ids(TDriverBench& bench) { return bench.DeviceAs<TIDSInterface>(); }
    static TFakeVendorState& Fake(TDriverBench& bench) { return bench.Fake<TMeIds>(); }
    // What the library reports of a key, until changed.
    static void Report(TDriverBench& bench, const std::string& key, std::int64_t value)
    {
        // The assignment replaces the whole list of replies under the key, so a later Report wins
        // over an earlier one. ReportedCountsOutOfBoundsStayBounded relies on this when it lets
        // Board fill in plain values and then overwrites four of them.
        Fake(bench).Replies[key] = {value};
    }
    // Device 0 on bus with one subdevice 0 of the type.
    static void Board(TDriverBench& bench, Integer type, Integer channels, Integer caps = 0,
                      Integer bus = MeBusList, Integer subtype = 0)
    {
        // Keys end in the device number, then the subdevice number, both counted from 0.
        // "type.0.0" is thus the first subdevice of the first device, while "bus.0" belongs to the
        // device as a whole.
        Report(bench, "devices", 1);
        Report(bench, "subdevices.0", 1);
        Report(bench, "type.0.0", type);
        Report(bench, "subtype.0.0", subtype);
        Report(bench, "channels.0.0", channels);
        Report(bench, "caps.0.0", caps);
        Report(bench, "bus.0", bus);
    }
    // A range r of subdevice 0 and the ranges before it listed: volts from
    // min to max over maxData.
    static void Range(TDriverBench& bench, Integer r, double min, double max, Integer maxData)
    {
        // The range number is the third part of the key: range 2 gives ".0.0.2", so its lower
        // limit is stored under "min.0.0.2".
        const std::string at = ".0.0." + std::to_string(r);
        Report(bench, "unit" + at, MeUnitVolt);
        Report(bench, "min" + at, FakeRealReply(min));
        Report(bench, "max" + at, FakeRealReply(max));
        Report(bench, "maxdata" + at, maxData);
        // The count is set to r + 1 on each call, so ranges must be added in rising order from 0.
        // Calling with r = 3 and then r = 1 would leave only two ranges reported.
        Report(bench, "ranges.0.0", r + 1);
    }
    // Device 1 and subdevice 0 chosen; more rows set by more, then OK.
    static void Choose(TDriverBench& bench, const std::function<void(TSettingsPage&)>& more = {})
    {
        // Entry 0 of the device list is "NONE", so index 1 picks the library's device 0. The
        // subdevice list has no such entry and counts straight from 0. The extra rows come last
        // because which of them are shown depends on the subdevice chosen.
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.Set("Device", 1);
            page.Set("Subdevice", 0);
            if (more)
                more(page);
        });
    }
    // The fake logs each element of a transfer list as its own "entry" call, next to the one
    // meIOSingle call that carried the list. Counting both shows how the channels were split over
    // lists.
    static TMeilhausCalls Entries(TDriverBench& bench) { return Fake(bench).CallsOf("entry"); }
    // The shown rows' captions of the open page.
    static std::vector<AnsiString> ShownRows(TSettingsPage& page)
    {
        std::vector<AnsiString> shown;
        // The page holds rows for other kinds of subdevice too and hides those that do not apply.
        // isHidden looks at the editor's own state, so a row is not dropped just because a parent
        // widget is not visible.
        for (const auto& row : page.Dialog().Props->Rows)
            if (!row->Editor->isHidden())
                shown.push_back(row->Caption);
        return shown;
    }
};

TEST_F(IDSTest, DeviceAndSubdeviceListsFromTheLibrary)
{
    // Building the device already opens the library, which is the single meOpen call expected
    // next. The board is described only afterwards and still appears in the lists, so these are
    // read when the settings open and not at construction.
    TDriverBench bench("TIDSInterface", "meIDSmain");
    EXPECT_EQ(Fake(bench).Calls, (TMeilhausCalls{"meOpen(0)"}));
    Report(bench, "devices", 2);
    // The reported name is longer than the driver takes: of 300 characters 64 remain, both in the
    // list entry and in the dialog's caption.
    Report(bench, "namelength.1", 300);
    Report(bench, "subdevices.1", 8);
    // The last type is one the driver does not know and has to be listed as UNKNOWN. The channel
    // counts below include zeros for subdevices 4 and 6, whose entries must then leave out the
    // CHANNELS part.
    const Integer types[] = {MeTypeAO, MeTypeAI, MeTypeDIO, MeTypeDO, MeTypeDI, MeTypeCounter, MeTypeExtIrq, 0x123};
    const Integer channels[] = {4, 8, 16, 8, 0, 1, 0, 2};
    for (Integer s = 0; s < 8; ++s) {
        Report(bench, "type.1." + std::to_string(s), types[s]);
        Report(bench, "channels.1." + std::to_string(s), channels[s]);
    }
    std::vector<TSettingsRow> rows;
    // Starts as true so that the check after the dialog fails if the callback never ran. Inside,
    // it is read before a device is chosen, when there are no pins to configure.
    bool pinButton = true;
    bench.Settings(TDriverBench::Cancel, [&](TSettingsPage& page) {
        EXPECT_EQ(page.Dialog().Caption(), "Meilhaus IDS");
        pinButton = page.Dialog().PinBtn->isEnabled();
        EXPECT_EQ(ShownRows(page), (std::vector<AnsiString>{"Device", "Subdevice", "Zur Laufzeit einstellbar"}));
        page.Set("Device", 2);
        // The rows are copied after the device is set, because choosing it refills the subdevice
        // list. They must be copied inside the callback, as the page is there only while the
        // dialog is open.
        rows = page.Rows();
        EXPECT_EQ(page.Dialog().Caption(), "IDS DEVICE 1: " + std::string(64, 'X'));
    });
    EXPECT_FALSE(pinButton);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].Items, (std::vector<AnsiString>{"NONE", "DEVICE 0: Board 0", "DEVICE 1: " + std::string(64, 'X')}));
    EXPECT_EQ(rows[1].Items, (std::vector<AnsiString>{
                                 "SUBDEVICE 0: DAC OUT; CHANNELS: 4", "SUBDEVICE 1: ADC IN; CHANNELS: 8",
                                 "SUBDEVICE 2: DIGITAL I/O; CHANNELS: 16", "SUBDEVICE 3: DIGITAL OUT; CHANNELS: 8",
                                 "SUBDEVICE 4: DIGITAL IN", "SUBDEVICE 5: COUNTER; CHANNELS: 1",
                                 "SUBDEVICE 6; IRQ", "SUBDEVICE 7; UNKNOWN; CHANNELS: 2"}));
    // Cancel left the device as it was.
    EXPECT_EQ(Ids(bench).Device, 0);
    EXPECT_EQ(Ids(bench).Port().PortName, "Not defined");
}

TEST_F(IDSTest, PinsFollowTheSubdevicesType)
{
    // Inputs are counted from the component's side, so a hardware output is an input here. Digital
    // I/O counts none because its direction starts as input. A counter gets the same four pins
    // whatever its channel count, 7 here, and three of them are inputs: CW, |LD and |RST, while CR
    // delivers the reading. An unsupported type still gets one pin per channel, but no inputs.
    const struct {
        Integer Type;
        Integer Channels;
        const char* PortName;
        std::vector<AnsiString> Shorts;
        const char* FirstDescription;
        Integer Inputs;   // the component's inputs: the hardware outputs
        bool Configurable;
    } cases[] = {
        {MeTypeAO, 2, "SUBDEVICE 0: DAC OUT", {"AO0", "AO1"}, "ANALOG OUT 0", 2, true},
        {MeTypeAI, 3, "SUBDEVICE 0: ADC IN", {"AI0", "AI1", "AI2"}, "ANALOG IN 0", 0, true},
        {MeTypeDIO, 2, "SUBDEVICE 0: DIGITAL I/O", {"D0", "D1"}, "DIO 0", 0, false},
        {MeTypeDO, 2, "SUBDEVICE 0: DIGITAL OUT", {"DO0", "DO1"}, "DIGITAL OUT 0", 2, false},
        {MeTypeDI, 2, "SUBDEVICE 0: DIGITAL IN", {"DI0", "DI1"}, "DIGITAL IN 0", 0, false},
        {MeTypeCounter, 7, "SUBDEVICE 0: COUNTER", {"CW", "CR", "|LD", "|RST"}, "COUNT (write)", 3, false},
        {0x777, 2, "SUBDEVICE 0; NOT SUPPORTED", {"nc0", "nc1"}, "NOT SUPPORTED0", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.PortName);
        TDriverBench bench("TIDSInterface", "meIDSmain");
        Board(bench, c.Type, c.Channels);
        Choose(bench);
        const TIDSPort& port = Ids(bench).Port();
        EXPECT_EQ(port.PortName, c.PortName);
        EXPECT_EQ(Shorts(port), c.Shorts);
        EXPECT_EQ(port.Pins[0]->Description, c.FirstDescription);
        EXPECT_EQ(port.Pins[0]->Configurable, c.Configurable);
        EXPECT_EQ(Ids(bench).InputCount, c.Inputs);
        // The device number is kept as the list index, so 0 means none chosen and 1 stands for the
        // library's device 0.
        EXPECT_EQ(Ids(bench).Device, 1);
        // Reading a record configures the channels, which sets the trigger
        // fields of an analogue subdevice as a start does.
        bench.Start();
        bench.Stop();
        EXPECT_TRUE(bench.RecordReadsBack());
    }
}

TEST_F(IDSTest, DirectionRowsByTheGroupWidth)
{
    // A group that is only partly filled still gets its row: 20 byte-wide channels give three
    // rows, and "DIR 16..23" set to output turns only pins 16 to 19. With capabilities 0x0C both
    // the 0x04 and the 0x08 bit are set and the lower one wins, giving two rows of 16 instead of
    // one of 32.
    const struct {
        Integer Caps;
        Integer Channels;
        std::vector<AnsiString> Rows;
        std::vector<Integer> Dirs;   // Dir0 .. Dir3 chosen
        std::vector<std::pair<Integer, Integer>> Outputs;   // the pins from .. to that become outputs
    } cases[] = {
        // Byte-wide with 16 pins: two rows; pins 8..15 follow the second.
        {0x02, 16, {"DIR  0..7", "DIR  8..15"}, {0, 1}, {{8, 15}}},
        {0x02, 20, {"DIR  0..7", "DIR  8..15", "DIR 16..23"}, {1, 0, 1}, {{0, 7}, {16, 19}}},
        // Word-wide: 0..15 follow Dir0, 16..31 Dir1 (the lowest bit decides).
        {0x0C, 32, {"DIR  0..15", "DIR 16..31"}, {0, 1}, {{16, 31}}},
        {0x08, 32, {"DIR 0..31"}, {1}, {{0, 31}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caps);
        TDriverBench bench("TIDSInterface", "meIDSmain");
        Board(bench, MeTypeDIO, c.Channels, c.Caps);
        std::vector<AnsiString> shown;
        Choose(bench, [&](TSettingsPage& page) {
            shown = ShownRows(page);
            // Rows are found by caption, so the padding blanks in "DIR  0..7" are part of the key.
            for (std::size_t i = 0; i < c.Dirs.size(); ++i)
                page.Set(c.Rows[i], c.Dirs[i]);
        });
        std::vector<AnsiString> expected = {"Device", "Subdevice"};
        expected.insert(expected.end(), c.Rows.begin(), c.Rows.end());
        expected.push_back("Zur Laufzeit einstellbar");
        EXPECT_EQ(shown, expected);
        std::vector<Integer> outputs;
        std::vector<Integer> expectedOutputs;
        const auto& pins = Ids(bench).Port().Pins;
        // The outputs are collected by walking the pins and not by asking for the expected ones,
        // so a pin wrongly turned to output also fails the comparison. Their number must equal
        // InputCount, since each hardware output is an input of the component.
        for (std::size_t i = 0; i < pins.size(); ++i)
            if (pins[i]->Direction == PinHardwareOutput)
                outputs.push_back(Integer(i));
        for (const auto& [from, to] : c.Outputs)
            for (Integer i = from; i <= to; ++i)
                expectedOutputs.push_back(i);
        EXPECT_EQ(outputs, expectedOutputs);
        EXPECT_EQ(Ids(bench).InputCount, Integer(expectedOutputs.size()));
    }
}

TEST_F(IDSTest, DifferentialInputsRunWithTheEvenRangeAndOnlyTheFirstHalfOffersTheMode)
{
    TDriverBench bench("TIDSInterface", "meIDSmain");
    Board(bench, MeTypeAI, 4);
    // The four ranges are +/- 10 V divided by 1, 2, 3 and 4. Range 2 therefore ends at 3.33 V and
    // range 3 at 2.5 V, which tells the two apart in the checks on pin 1.
    for (Integer r = 0; r < 4; ++r)
        Range(bench, r, -10.0 / (r + 1), 10.0 / (r + 1), 4095);
    std::vector<TSettingsRow> first;
    std::vector<TSettingsRow> second;
    Choose(bench, [&](TSettingsPage&) {
        // Both pin pages are opened while the settings dialog is still open. Pin 1 lies in the
        // first half of the four channels and shows range and mode; pin 2 lies in the second half
        // and shows the range alone.
        first = ConfigurePin(bench, 0, 1, [](TSettingsPage& page) {
            page.Set("Bereich", 3);
            page.Set("Modus", 1);
        });
        second = ConfigurePin(bench, 0, 2, [](TSettingsPage& page) { page.Set("Bereich", 1); });
    });
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].Items, (std::vector<AnsiString>{"-10.00V ... 10.00V", "-5.00V ... 5.00V",
                                                       "-3.33V ... 3.33V", "-2.50V ... 2.50V"}));
    EXPECT_EQ(first[1].Items, (std::vector<AnsiString>{"SINGLE ENDED (all devices)",
                                                       "DIFFERENTIAL (if supported by device)"}));
    ASSERT_EQ(second.size(), 1u);
    const TIDSPort& port = Ids(bench).Port();
    // Until the start the pin keeps the range as chosen, index 3 with 2.5 V at the top. The start
    // lowers the odd index to the even one below, 2, and writes that index and its limits back to
    // the pin, as the checks after the start show.
    EXPECT_EQ(port.Pins[1]->DriverInts[TIDSInterface::RangeIndex], 3);
    EXPECT_EQ(port.Pins[1]->Max, 2.5L);
    bench.Start();
    // The fourth argument is the range index: channel 1 is configured with 2 although 3 was
    // chosen, channel 2 keeps its odd 1 because it is single ended. The fifth argument differs for
    // channel 1 alone, the one differential input.
    EXPECT_EQ(Fake(bench).CallsOf("meIOSingleConfig"),
              (TMeilhausCalls{"meIOSingleConfig(0,0,0,0,327681,458753,524289,0,0)",
                              "meIOSingleConfig(0,0,1,2,327682,458753,524289,0,0)",
                              "meIOSingleConfig(0,0,2,1,327681,458753,524289,0,0)",
                              "meIOSingleConfig(0,0,3,0,327681,458753,524289,0,0)"}));
    EXPECT_EQ(port.Pins[1]->DriverInts[TIDSInterface::RangeIndex], 2);
    EXPECT_NEAR(double(port.Pins[1]->Max), 10.0 / 3, 1e-9);
    bench.Stop();
}

TEST_F(IDSTest, TransferListsOfAtMost32EntriesInPortOrder)
{
    TDriverBench bench("TIDSInterface", "meIDSmain");
    Board(bench, MeTypeDIO, 40, 0x08);
    Choose(bench, [](TSettingsPage& page) { page.Set("DIR 0..31", 0); });
    bench.Start();
    TFakeVendorState& fake = Fake(bench);
    // Drops the configuration calls of the start, so that the log holds this one step only.
    fake.Calls.clear();
    fake.Replies["value.0.0.0"] = {1};
    fake.Replies["value.0.0.39"] = {3};
    bench.Step();
    // 40 channels make one list of 32 and one of 8. Entry 39 is the last of the second list, which
    // shows that the channel numbers run on across lists.
    EXPECT_EQ(fake.CallsOf("meIOSingle"), (TMeilhausCalls{"meIOSingle(32,0)", "meIOSingle(8,0)"}));
    const TMeilhausCalls entries = Entries(bench);
    ASSERT_EQ(entries.size(), 40u);
    EXPECT_EQ(entries[0], "entry(0,0,0,983041,1,0,1)");
    EXPECT_EQ(entries[39], "entry(0,0,39,983041,3,0,1)");
    EXPECT_EQ(OutputOf(bench, "D0"), 5.0L);
    EXPECT_EQ(OutputOf(bench, "D1"), 0.0L);
    // The reading 3 gives the same 5 V as the reading 1: a digital pin shows a level and not the
    // number read.
    EXPECT_EQ(OutputOf(bench, "D39"), 5.0L);
    bench.Stop();
}

TEST_F(IDSTest, AnalogueValuesThroughTheLibrarysConversionOnAChannelByChannelBus)
{
    TDriverBench bench("TIDSInterface", "meIDSmain");
    Board(bench, MeTypeAO, 2, 0, MeBusSingle);
    Range(bench, 0, 0.0, 10.0, 1000);
    Choose(bench);
    bench.Start();
    TFakeVendorState& fake = Fake(bench);
    // Lets the bench watch the fake's calls, which the counts of idle steps and re-entries below
    // depend on.
    bench.Watched = &fake;
    fake.Calls.clear();
    bench.SetInputValue(0, 2.5L);
    bench.SetInputValue(1, 7.5L);
    bench.Step();
    EXPECT_EQ(fake.CallsOf("meIOSingle"), (TMeilhausCalls{"meIOSingle(1,0)", "meIOSingle(1,0)"}));
    // With 0 to 10 V spread over 1000, 2.5 V becomes 250 and 7.5 V becomes 750. Each value travels
    // in a transfer of its own, unlike on the list bus, where one call takes up to 32.
    EXPECT_EQ(Entries(bench), (TMeilhausCalls{"entry(0,0,0,983042,250,0,0)", "entry(0,0,1,983042,750,0,0)"}));
    // A pause after each channel; the step is not entered again meanwhile.
    EXPECT_GE(bench.IdleSteps, 2);
    EXPECT_EQ(bench.Reentries, 0);
    bench.Stop();
}

TEST_F(IDSTest, CounterEdgesResetOrLoadAndThenNoCountIsRead)
{
    // These number the component's inputs and not the port's pins: CR lies between CW and |LD in
    // the port but is an output, so it is not counted.
    constexpr Integer Write = 0, Load = 1, Reset = 2;
    TDriverBench bench("TIDSInterface", "meIDSmain");
    Board(bench, MeTypeCounter, 1, 0x0A, MeBusList, MeSubtypeCounter8254);
    Choose(bench, [](TSettingsPage& page) {
        EXPECT_EQ(ShownRows(page), (std::vector<AnsiString>{"Device", "Subdevice", "Mode", "Clock source",
                                                            "Zur Laufzeit einstellbar"}));
        page.Set("Clock source", 1);
    });
    EXPECT_EQ(Ids(bench).ClockReference, MeClock1MHz);
    EXPECT_EQ(Ids(bench).ClockIndex, 1);
    bench.Start();
    TFakeVendorState& fake = Fake(bench);
    EXPECT_EQ(fake.CallsOf("meIOSingleConfig"), (TMeilhausCalls{"meIOSingleConfig(0,0,0,917505,262146,458753,0,0,0)"}));
    // A reading is used up only by a step that reads. The two steps that write leave the queue
    // alone, so 79 is still there for the step in which the load pin rises.
    fake.Replies["value.0.0.0"] = {77, 78, 79};
    // The falling edge acts: a rise, or a pin that is low from the start, still ends in a normal
    // read. The fall of |RST resets the subdevice and then writes 65535; the fall of |LD writes
    // the value at CW. That value, 65540.5, loses its fraction and wraps at 65536, leaving 4. Pin
    // -1 means that no input changes in that step.
    const struct {
        Integer Pin;
        bool High;
        TMeilhausCalls Calls;
    } steps[] = {
        {-1, false, {"meIOSingle(1,0)", "entry(0,0,0,983041,77,0,0)"}},
        {Reset, true, {"meIOSingle(1,0)", "entry(0,0,0,983041,78,0,0)"}},
        {Reset, false, {"meIOResetSubdevice(0,0,0)", "meIOSingle(1,0)", "entry(0,0,0,983042,65535,0,0)"}},
        {Load, true, {"meIOSingle(1,0)", "entry(0,0,0,983041,79,0,0)"}},
        {Load, false, {"meIOSingle(1,0)", "entry(0,0,0,983042,4,0,0)"}},
    };
    bench.SetInputValue(Write, 65540.5L);
    for (const auto& s : steps) {
        fake.Calls.clear();
        if (s.Pin >= 0)
            bench.SetInput(s.Pin, s.High);
        if (s.Pin == Write)
            bench.SetInputValue(Write, 65540.5L);
        bench.Step();
        EXPECT_EQ(fake.Calls, s.Calls);
    }
    // The last step wrote and did not read, so the output still shows the reading of the step
    // before it.
    EXPECT_EQ(OutputOf(bench, "CR"), 79.0L);
    bench.Stop();
}

TEST_F(IDSTest, RecordIsSixteenIntegersThenTheDevice)
{
    TDriverBench bench("TIDSInterface", "meIDSmain");
    Board(bench, MeTypeDO, 3, 0x10);
    Choose(bench, [](TSettingsPage& page) { page.Set("Mode", 2); });
    const std::vector<Byte> record = bench.Record();
    {
        TMemoryStream stream(record);
        TReader reader(stream);
        const Integer expected[] = {1, 0, 0, 0, 0, 0, 2, 0, MeClockExternal, 0, 0, 0, 0, 0, 0, 0};
        for (const Integer value : expected)
            EXPECT_EQ(reader.ReadInteger(), value);
        EXPECT_EQ(reader.ReadString(), "IDS^1");
    }
    TDriverBench copy("TIDSInterface", "meIDSmain");
    Board(copy, MeTypeDO, 3, 0x10);
    // Both benches work on the same fake state, so the log still holds the first device's calls.
    // Clearing it makes the three configuration calls below countable as those of ReadRecord
    // alone, one for each pin.
    Fake(copy).Calls.clear();
    copy.ReadRecord(record);
    // The configuration follows the read: the drive mode per pin.
    EXPECT_EQ(Fake(copy).CallsOf("meIOSingleConfig").size(), 3u);
    EXPECT_EQ(Fake(copy).CallsOf("meIOSingleConfig")[0], "meIOSingleConfig(0,0,0,851971,0,0,0,0,0)");
    EXPECT_EQ(Shorts(Ids(copy).Port()), (std::vector<AnsiString>{"DO0", "DO1", "DO2"}));
    EXPECT_TRUE(bench.RecordReadsBack());
}

// What the library reports is outside data: lists and pins stay bounded.
TEST_F(IDSTest, ReportedCountsOutOfBoundsStayBounded)
{
    // Items include the "NONE" entry, so 65 means 64 devices at most. Subdevices stop at 64, pins
    // at 256 and ranges at 32; negative counts are taken as none. Where no subdevice can be
    // chosen, one pin remains from the undefined port, whereas a subdevice reporting -40 channels
    // has no pins at all.
    const struct {
        std::int64_t Devices, Subdevices, Channels, Ranges;
        std::size_t DeviceItems, SubdeviceItems, Pins, RangeItems;
    } cases[] = {
        {-5, 3, 4, 1, 1, 0, 1, 0},
        {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 65, 64, 256, 32},
        {1, -1, 4, 1, 2, 0, 1, 0},
        {1, 1, -40, -3, 2, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Devices << " " << c.Subdevices << " " << c.Channels);
        TDriverBench bench("TIDSInterface", "meIDSmain");
        Board(bench, MeTypeAI, 0);
        Report(bench, "devices", c.Devices);
        Report(bench, "subdevices.0", c.Subdevices);
        Report(bench, "channels.0.0", c.Channels);
        Report(bench, "ranges.0.0", c.Ranges);
        std::vector<TSettingsRow> rows;
        std::vector<TSettingsRow> pinPage;
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            if (c.DeviceItems > 1)
                page.Set("Device", 1);
            rows = page.Rows();
            // A pin page needs both a pin and a chosen subdevice. Only the second case has them,
            // so it is the one that checks the number of ranges.
            if (!Ids(bench).Port().Pins.empty() && c.SubdeviceItems)
                pinPage = ConfigurePin(bench, 0, 0, {});
        });
        EXPECT_EQ(rows[0].Items.size(), c.DeviceItems);
        EXPECT_EQ(rows[1].Items.size(), c.SubdeviceItems);
        EXPECT_EQ(Ids(bench).Port().Pins.size(), c.Pins);
        if (!pinPage.empty()) {
            EXPECT_EQ(pinPage[0].Items.size(), c.RangeItems);
        }
        // No value is checked here: the run only has to get through with the bounded pins,
        // including the case that has none.
        bench.Start();
        bench.Step();
        bench.Stop();
    }
}

TEST_F(IDSTest, MissingLibraryOrTransferEntriesLeaveTheDeviceInactive)
{
    {
        TDriverBench bench("TIDSInterface");
        // 2 is the cancel result: without the library the settings end before any page is shown,
        // which is why no rows were recorded. The warning is counted once here and once more at
        // the start, while the step and the stop add none.
        EXPECT_EQ(bench.Settings(TDriverBench::Ok), 2);
        EXPECT_TRUE(bench.LastRows.empty());
        EXPECT_EQ(bench.DriverMissing("Meilhaus IDS (meIDSmain.dll)"), 1);
        bench.Start();
        bench.Step();
        bench.Stop();
        EXPECT_EQ(bench.DriverMissing("Meilhaus IDS (meIDSmain.dll)"), 2);
    }
    // This library loads, so the lists and pins work and no missing driver is reported, but it
    // lacks the entries for transfers. The steps then leave the input at its start value.
    TDriverBench bench("TIDSInterface", "meIDSmainWithoutTransfer");
    Board(bench, MeTypeAI, 2);
    Choose(bench);
    bench.Start();
    bench.Step(2);
    EXPECT_EQ(OutputOf(bench, "AI0"), 0.0L);
    bench.Stop();
    EXPECT_EQ(bench.DriverMissing("Meilhaus IDS (meIDSmain.dll)"), 0);
}

// Two devices on one library bind it once; the end releases it once.
TEST_F(IDSTest, TwoDevicesShareOneBinding)
{
    TDriverBench bench("TIDSInterface", "meIDSmain");
    TDriverBench other("TIDSInterface", "meIDSmain");
    // Building the second device finds the library already bound and does not open it again. The
    // shared state also means that replies set through one bench are seen by the other.
    EXPECT_EQ(Fake(bench).CallsOf("meOpen").size(), 1u);
    EXPECT_EQ(&Fake(bench), &Fake(other));
}

} // namespace
