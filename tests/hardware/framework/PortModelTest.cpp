// Channels, ports and devices: values, median, raw scaling, the flattened
// channel groups and their routing, the stream records, the settings
// snapshot, the connection entry, the waits and the driver helpers.
#include "hardware/framework/IO_Interface.h"

#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Drives ports and devices without real hardware: values go in through a channel, a port or a
// device and are read back at another of these levels, so the routing between them is tested along
// with the arithmetic. Stream tests pass through Record and ReadRecord, timing tests mostly
// through an installed fake clock that moves only when told to. Several tests set process-wide
// globals such as LanguageIndex, which the fixture resets afterwards. NaN serves as an input here;
// since it compares unequal even to itself, results are checked against a substitute number or
// with isnan, not with EXPECT_EQ against NaN.
constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();

// A device as drivers build one: ports in the order that fixes the channels.
class TTwoPortDevice : public TIOInterface {
public:
    // The tests rely on this order: Ports[0] holds the eight outputs, Ports[1] the eight inputs.
    // BuildPinList comes last because it forms the channel groups from the ports present at that
    // moment.
    TTwoPortDevice()
    {
        PortName = "Zweiport";
        Ports.push_back(std::make_unique<TDOutPort>());
        Ports.push_back(std::make_unique<TDInPort>());
        BuildPinList();
    }
};

// Counts the transfers that reach the port, so a test can tell whether the device passed its own
// MachEsJetzt down or held it back.
class TCountingPort : public TIOPort {
public:
    int Transfers = 0;
    void MachEsJetzt() override { ++Transfers; }
};

// Not free of side effects: writing replaces a "^" in the port's texts by a space, in the port
// itself and not just in the bytes. A test that compares names after this call sees the changed
// text.
std::vector<Byte> Record(TIOPort& port)
{
    TMemoryStream stream;
    {
        // The writer buffers, so it lives in an inner scope: it has to be destroyed before Bytes()
        // is taken, or the tail of the record could still be in its buffer.
        TWriter writer(stream, FilerBufferSize);
        port.writeToStream(stream, writer);
    }
    return stream.Bytes();
}

// Reads into a port that already has a state, and that state matters: a plain port keeps the
// PortName it had, and while a library loads, the channels already there can keep their texts. A
// damaged record leaves through EReadError.
void ReadRecord(TIOPort& port, const std::vector<Byte>& bytes)
{
    TMemoryStream stream(bytes);
    TReader reader(stream, FilerBufferSize);
    port.readFromStream(stream, reader);
}

class PortModel : public ::testing::Test {
protected:
    // GoogleTest runs this even after a failed ASSERT has left the test early, so a language,
    // LibraryLoading or SimSpeedFast set by one test does not leak into the next.
    void TearDown() override { ResetGlobals(); }
};

} // namespace

// ---- Channel values

TEST_F(PortModel, TheMedianOfTheHistoryFollowsItsDepth)
{
    struct TCase {
        Integer Depth;
        std::vector<Extended> Values;
        Extended Expected;
    };
    // The median is the element at index depth / 2 of the sorted history: for depth 4, index 2 of
    // {1, 2, 3, 4} is 3. In the last case the history has kept {9, 2, 8}, sorted {2, 8, 9}, which
    // gives 8. Depth 0 keeps no history and returns the latest value.
    const TCase cases[] = {
        {3, {1, 9, 2}, 2},
        {4, {1, 2, 3, 4}, 3},        // even count: the upper middle value
        {2, {7, 1}, 1},              // two values: no filter
        {0, {1, 9, 2}, 2},
        {3, {5, 1, 9, 2, 8}, 8},     // only the last three count
    };
    for (const TCase& c : cases) {
        TPin pin;
        pin.HistoryDepth = c.Depth;
        for (const Extended value : c.Values)
            pin.SetValue(value);
        EXPECT_EQ(pin.GetValue(), c.Expected) << "depth " << c.Depth;
        EXPECT_EQ(pin.History.size(), static_cast<std::size_t>(c.Depth));
        // front() on an empty vector is undefined, and the case of depth 0 leaves the history
        // empty.
        if (c.Depth > 0) {
            EXPECT_EQ(pin.History.front(), c.Values.back()) << "newest first";
        }
    }
}

TEST_F(PortModel, RaisingTheDepthFillsTheHistoryWithTheNextValueAndLoweringDropsTheNewest)
{
    TPin pin;
    pin.SetValue(1);
    // The 1 was set at depth 0 and is in no history. The first value after the raise fills all
    // three places, so the median starts at 4 and is not pulled towards zeros.
    pin.HistoryDepth = 3;
    pin.SetValue(4);
    EXPECT_EQ(pin.History, (std::vector<Extended>{4, 4, 4}));
    // The history is now {6, 4, 4}. At depth 2 the next value first drops the 6, leaving {4, 4},
    // then the oldest place moves to the front and takes the 9.
    pin.SetValue(6);
    pin.HistoryDepth = 2;
    pin.SetValue(9);
    // The newest entry is dropped before the oldest moves to the front.
    EXPECT_EQ(pin.History, (std::vector<Extended>{9, 4}));
}

TEST_F(PortModel, AHistoryWithNaNStillGivesAValue)
{
    TPin pin;
    // Sorted, the history is {1, 2, 3, NaN, NaN}, and index 2 gives 3. A plain "<" is no valid
    // sort order once NaN takes part, so the sort needs a rule that puts NaN last.
    pin.HistoryDepth = 5;
    for (const Extended value : {NaN, 3.0L, NaN, 1.0L, 2.0L})
        pin.SetValue(value);
    EXPECT_EQ(pin.GetValue(), 3);   // NaN sorts last
}

TEST_F(PortModel, ChangedIsSetByADifferentValueAndTakenOnce)
{
    TPin pin;
    // A new channel already holds 0, so writing 0 is no change.
    pin.SetValue(0);
    EXPECT_FALSE(pin.TakeChanged());
    pin.SetValue(2);
    EXPECT_TRUE(pin.TakeChanged());
    EXPECT_FALSE(pin.TakeChanged());
    // Every ordered comparison with NaN is false, both when NaN arrives and when a number replaces
    // it. The step from 2 by way of NaN to 1 is therefore never reported as a change.
    pin.SetValue(NaN);
    EXPECT_FALSE(pin.TakeChanged()) << "an unordered value is no difference";
    pin.SetValue(1);
    EXPECT_FALSE(pin.TakeChanged()) << "nor is the way back from NaN";
    // A raw write raises the flag just as SetValue does; writes by mask do not, as the mask test
    // checks.
    pin.SetRawValue(10);
    EXPECT_TRUE(pin.TakeChanged());
}

TEST_F(PortModel, RawValuesClampAndRoundHalfToEven)
{
    struct TCase {
        Extended Value;
        Integer Raw;
    };
    // The value is scaled from 0..5 to 0..255: 2.5 gives 127.5, which rounds to the even 128.
    // Values beyond the limits stop at 0 or 255, and NaN gives the lower end.
    const TCase cases[] = {{2.5L, 128}, {7.0L, 255}, {-1.0L, 0}, {0.0L, 0}, {5.0L, 255}, {NaN, 0}};
    for (const TCase& c : cases) {
        TPin pin;
        pin.Max = 5;
        pin.SetValue(c.Value);
        EXPECT_EQ(pin.GetRawValue(), c.Raw) << static_cast<double>(c.Value);
    }
    TPin offset;
    // With both lower limits away from zero: raw 2000 lies halfway between 1000 and 3000, so the
    // value is -10 + 0.5 * 20 = 0.
    offset.Min = -10;
    offset.Max = 10;
    offset.RawMin = 1000;
    offset.RawMax = 3000;
    offset.SetRawValue(2000);
    EXPECT_EQ(offset.Value, 0);
    offset.SetRawValue(3000);
    EXPECT_EQ(offset.Value, 10);
}

TEST_F(PortModel, RawWritesBypassTheFilter)
{
    TPin pin;
    pin.Max = 5;
    pin.HistoryDepth = 3;
    for (const Extended value : {1.0L, 2.0L, 3.0L})
        pin.SetValue(value);
    // Only Value takes the raw write; the history stays {3, 2, 1}. After it Value and GetValue
    // differ, 5 against 2, until new values come in through SetValue.
    pin.SetRawValue(255);
    EXPECT_EQ(pin.Value, 5);
    EXPECT_EQ(pin.GetValue(), 2) << "the median of the older values";
}

TEST_F(PortModel, GetIntegerRoundsHalfToEvenAndStaysInRange)
{
    TPin pin;
    // 2.5 and 3.5 both end on an even number, 2 and 4. 1e20 does not fit an Integer, and
    // converting it directly would be undefined, so it stops at the largest one; NaN becomes 0.
    for (const auto& [value, expected] : std::vector<std::pair<Extended, Integer>>{
             {2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {1e20L, std::numeric_limits<Integer>::max()}, {NaN, 0}}) {
        pin.SetValue(value);
        EXPECT_EQ(pin.GetInteger(), expected);
    }
}

TEST_F(PortModel, AssignCopiesTheDescriptionButNotTheState)
{
    TPin source;
    source.Description = "Kanal";
    source.ShortName = "K";
    source.Min = -1;
    source.Max = 1;
    source.Configurable = true;
    source.RawMin = 3;
    source.RawMax = 4000;
    source.Factor = 2;
    source.Offset = 0.5L;
    source.Direction = 2;
    source.DriverByte1 = 7;
    source.DriverByte2 = 8;
    source.ChannelMode = 1;
    // The eleventh entry, so a copy that stopped earlier in the array would be noticed.
    source.DriverInts[10] = 42;
    source.PortIndex = 3;
    source.PinIndex = 4;
    source.HistoryDepth = 3;
    source.SetValue(1.5L);
    source.Text = "x";
    source.Used = true;

    TPin copy;
    // What describes the channel is copied; what it gathered while in use (value, text, history,
    // use flag, time stamp) stays blank. HistoryDepth counts as state too, so the copy is
    // unfiltered until its own depth is set.
    copy.Assign(source);
    EXPECT_EQ(copy.Description, "Kanal");
    EXPECT_EQ(copy.ShortName, "K");
    EXPECT_EQ(copy.Max, 1);
    EXPECT_EQ(copy.RawMax, 4000);
    EXPECT_EQ(copy.Offset, 0.5L);
    EXPECT_EQ(copy.Direction, 2);
    EXPECT_EQ(copy.DriverByte2, 8);
    EXPECT_EQ(copy.ChannelMode, 1);
    EXPECT_EQ(copy.DriverInts[10], 42);
    EXPECT_EQ(copy.PortIndex, 3);
    EXPECT_EQ(copy.PinIndex, 4);
    EXPECT_EQ(copy.Value, 0);
    EXPECT_TRUE(copy.Text.empty());
    EXPECT_TRUE(copy.History.empty());
    EXPECT_EQ(copy.HistoryDepth, 0);
    EXPECT_FALSE(copy.Used);
    EXPECT_EQ(copy.TimeStamp, 0);
}

// ---- Ports

TEST_F(PortModel, StandardPortsNameTheirPortAndChannelsByLanguage)
{
    // The accented letters are single bytes of the ANSI code page. "Entr\xE9" is split from "es"
    // because a hex escape takes in every hex digit after it, and the "e" would become part of the
    // number.
    const char* names[3][4] = {
        {"Digitalausg\xE4nge", "Digitaleing\xE4nge", "Analogausg\xE4nge", "Analogeing\xE4nge"},
        {"Digital outputs", "Digital inputs", "Analogue outputs", "Analogue inputs"},
        {"Sorties digitales", "Entr\xE9"
                              "es digitales",
         "Sorties analogiques", "Entr\xE9"
                                "es analogiques"},
    };
    for (Integer language = 0; language < 3; ++language) {
        // Set before the ports are made, since their constructors pick the texts; a port made
        // earlier would keep the earlier language.
        LanguageIndex = language;
        TDOutPort out;
        TDInPort in;
        TAOutPort analogOut;
        TAInPort analogIn;
        EXPECT_EQ(out.PortName, names[language][0]);
        EXPECT_EQ(in.PortName, names[language][1]);
        EXPECT_EQ(analogOut.PortName, names[language][2]);
        EXPECT_EQ(analogIn.PortName, names[language][3]);
        ASSERT_EQ(out.getPinCount(), 8);
        EXPECT_EQ(out.Pins[7]->Description, "Bit 7");
        EXPECT_EQ(out.Pins[7]->ShortName, "DO7");
        EXPECT_EQ(in.Pins[0]->ShortName, "DI0");
        EXPECT_EQ(out.Pins[0]->Direction, PinHardwareOutput);
        EXPECT_EQ(in.Pins[0]->Direction, PinHardwareInput);
        EXPECT_FALSE(out.IsInputPort);
        EXPECT_TRUE(in.IsInputPort);
        EXPECT_TRUE(analogIn.IsInputPort);
        // The digital ports come with eight channels, the analogue input port with none.
        EXPECT_EQ(analogIn.getPinCount(), 0);
    }
}

TEST_F(PortModel, APortReadsZeroAndWritesNothingOutsideItsChannels)
{
    TDInPort port;
    // Eight channels have the indexes 0 to 7, so 8 is the first one outside. These calls must
    // neither fail nor leave anything behind for the reads below.
    port.setPinValue(8, 5);
    port.setPinValue(-1, 5);
    port.setStringValue(99, "x");
    port.setInputUsed(8, true);
    port.setOutputUsed(-3, true);
    EXPECT_EQ(port.getPinValue(8), 0);
    EXPECT_EQ(port.getOutputValue(-1), 0);
    EXPECT_EQ(port.getStringInput(8), "");
    EXPECT_EQ(port.getTimeStamp(8), 0);
}

TEST_F(PortModel, MasksSetAndReadEightToThirtyTwoChannels)
{
    TFakeClock clock(1000);
    TScopedClock installed(clock);
    TIOPort port;
    // Twenty channels are more than a 16-bit mask covers and fewer than a 32-bit one does, so the
    // wide mask has to stop at the end of the list.
    for (int i = 0; i < 20; ++i)
        port.AddPin("c", "c", 0, 5, false);
    // Takes any flag left from setting up, so that the checks below see only what the masks and
    // SetValue do.
    for (const auto& pin : port.Pins)
        pin->TakeChanged();
    // 0x8005 has bits 0, 2 and 15 set. A set bit gives the channel its Max, here 5, and a clear
    // one its Min, here 0.
    port.SetPinsFromMask16(0x8005);
    EXPECT_EQ(port.Pins[0]->Value, 5);
    EXPECT_EQ(port.Pins[1]->Value, 0);
    EXPECT_EQ(port.Pins[15]->Value, 5);
    EXPECT_EQ(port.Pins[16]->Value, 0);
    EXPECT_FALSE(port.Pins[0]->Changed) << "mask writes set no Changed flag";
    EXPECT_EQ(port.GetPinsAsMask16(), 0x8005);
    // Bits 16 to 19 are the last four channels. The lower sixteen are cleared by the same call,
    // which is why the 16-bit mask then reads 0.
    port.SetPinsFromMask32(0x000F0000u);
    EXPECT_EQ(port.GetPinsAsMask32(), 0x000F0000u);
    EXPECT_EQ(port.GetPinsAsMask16(), 0);

    port.Pins[3]->SetValue(4);
    port.Pins[17]->SetValue(4);
    // Channel 17 changed as well but lies beyond the 16 bits. Reading the mask takes the flags, so
    // the second call finds nothing.
    EXPECT_EQ(port.GetPortChangedMask16(), 1u << 3);
    EXPECT_EQ(port.GetPortChangedMask16(), 0);
}

TEST_F(PortModel, StartCountsUsedChannelsAndClearsUnusedInputs)
{
    TIOPort port;
    // One used channel, one unused input and one unused output: the three cases the start treats
    // differently.
    port.AddPin("a", "a", 0, 5, false).Used = true;
    port.AddPin("b", "b", 0, 5, false);
    port.AddPin("c", "c", 0, 5, false).Direction = PinHardwareOutput;
    for (const auto& pin : port.Pins)
        pin->SetValue(3);
    port.SimStart();
    EXPECT_EQ(port.UsedCount, 1);
    EXPECT_EQ(port.Pins[0]->Value, 3);
    EXPECT_EQ(port.Pins[1]->Value, 0);
    EXPECT_EQ(port.Pins[2]->Value, 3) << "a hardware output keeps its value";
    // The count is taken once at SimStart, and CountUsedPins returns that one during the run, even
    // though two channels are marked now.
    port.Pins[1]->Used = true;
    EXPECT_EQ(port.CountUsedPins(), 1) << "the count of the start holds while running";
}

TEST_F(PortModel, ResourcesNameTheAddressFromTheFirstPortAbove254)
{
    TIOPort port;
    port.PortName = "LPT";
    // 254 is the last address reported as none; 0x378 below is above it and is shown as four hex
    // digits. The list is made anew each time, so the second call leaves one entry, not two.
    port.Address = 254;
    port.getResources();
    EXPECT_EQ(port.Resources, std::vector<AnsiString>{"LPT: keine"});
    port.Address = 0x378;
    port.applyKonfigData();
    EXPECT_EQ(port.Resources, std::vector<AnsiString>{"LPT: 0378"});

    TTwoPortDevice device;
    device.Address = 0x300;
    // Hands the device's address on to its ports. It has to come before getResources, because the
    // entries are the ports' own, one for each.
    device.updatePorts();
    device.getResources();
    EXPECT_EQ(device.Resources.size(), 2u);
    EXPECT_EQ(device.Ports[1]->Address, 0x300);
}

// ---- Timing

TEST_F(PortModel, IntervalElapsedMeasuresFromTheMark)
{
    TFakeClock clock(5'000'000'000);
    TScopedClock installed(clock);
    TIOPort port;
    // The start sets the mark to the current time. An interval counts as over only when strictly
    // more time has passed, so even 0 ms needs one nanosecond.
    port.SimStart();
    EXPECT_FALSE(port.IntervalElapsed(0)) << "no time passed";
    clock.Advance(1);
    EXPECT_TRUE(port.IntervalElapsed(0));
    // The call that returned true moved the mark to its own time, so these 10 ms count from there
    // and not from the start.
    clock.AdvanceMs(10);
    EXPECT_FALSE(port.IntervalElapsed(10)) << "exactly 10 ms is not more";
    clock.Advance(1);
    EXPECT_TRUE(port.IntervalElapsed(10));
    EXPECT_FALSE(port.IntervalElapsed(10));
    // With the mark ahead of the clock the elapsed time is negative. The call answers false but
    // moves the mark to now; otherwise the interval would stay silent for the whole second.
    port.IntervalMark = clock.Nanoseconds() + 1'000'000'000;   // a mark in the future
    clock.AdvanceMs(3);
    EXPECT_FALSE(port.IntervalElapsed(2));
    EXPECT_EQ(port.IntervalMark, clock.Nanoseconds());
}

TEST_F(PortModel, APositiveWaitKeepsTheCircuitSteppingAndBlocksTheDevicesTransfer)
{
    TFakeClock clock;
    TScopedClock installed(clock);
    SimSpeedFast = true;
    TIOInterface device;
    device.Ports.push_back(std::make_unique<TCountingPort>());
    auto& port = static_cast<TCountingPort&>(*device.Ports[0]);
    // Without a running port WaitMs returns at once and OnIdle would never be called.
    port.Running = true;
    int steps = 0;
    // Time passes only in here, 1 ms a call, so a wait of 5 ms makes exactly five steps.
    port.OnIdle = [&] {
        ++steps;
        EXPECT_TRUE(port.Waiting);
        EXPECT_TRUE(device.IsWaiting());
        // Enters the device again while its port is waiting. The device sees that through
        // IsWaiting and passes nothing to its ports, which keeps Transfers at 0 until the wait is
        // over.
        device.MachEsJetzt();   // the board's step reaches the device again
        clock.AdvanceMs(1);
    };
    port.WaitMs(5);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(port.Transfers, 0) << "no transfer inside the waiting one";
    EXPECT_FALSE(port.Waiting);
    device.MachEsJetzt();
    EXPECT_EQ(port.Transfers, 1);
}

TEST_F(PortModel, AWaitEndsWhenTheRunStopsOrAtOnceWhenNotRunning)
{
    TFakeClock clock;
    TScopedClock installed(clock);
    SimSpeedFast = true;
    TIOPort port;
    int steps = 0;
    port.OnIdle = [&] { ++steps; };
    port.WaitMs(5);
    EXPECT_EQ(steps, 0);

    port.Running = true;
    // The clock never moves in this test, so only the SimStop in the second step can end the wait
    // of 1000 ms.
    port.OnIdle = [&] {
        if (++steps == 2)
            port.SimStop();
    };
    port.WaitMs(1000);
    EXPECT_EQ(steps, 2);
}

TEST_F(PortModel, ANegativeWaitBusyWaitsWithoutStepping)
{
    TIOPort port;
    port.Running = true;
    int steps = 0;
    port.OnIdle = [&] { ++steps; };
    // Runs on the real clock, as no fake one is installed. The counter ticks in nanoseconds here,
    // so 2'000'000 are the 2 ms asked for; only a lower bound is checked because the scheduler may
    // make it longer.
    const Int64 start = QueryPerformanceCounter();
    port.WaitMs(-2);
    EXPECT_GE(QueryPerformanceCounter() - start, 2'000'000);
    EXPECT_EQ(steps, 0);
}

// A clock that stands still (a test's) cannot hold a device's busy wait.
TEST_F(PortModel, ABusyWaitEndsOnAClockThatStandsStill)
{
    TFakeClock clock;
    TScopedClock installed(clock);
    TIOPort port;
    port.Running = true;
    // The main check is that this call returns at all. The negative sign selects the busy wait,
    // and fractions of a millisecond are accepted.
    port.WaitMs(-0.3);
    EXPECT_FALSE(port.Waiting);
}

// A record may bring any channel count: an index outside the list reads 0
// and keeps nothing written to it.
TEST_F(PortModel, ChannelsOutsideTheListReadZeroAndKeepNothing)
{
    TIOPort port;
    port.AddPin("a", "A", 0.0L, 5.0L, false);
    port.ChannelAt(0).SetValue(3.0L);
    // With one channel, 1 is the first index past the end. ChannelAt still hands out something
    // writable, but what is written there must be gone at the next fetch, or one absent channel
    // would show another's values.
    for (const Integer i : {-1, 1, 1000}) {
        port.ChannelAt(i).SetValue(4.0L);
        port.ChannelAt(i).DriverInts[0] = 7;
        EXPECT_EQ(port.ChannelAt(i).GetValue(), 0.0L) << i;
        EXPECT_EQ(port.ChannelAt(i).DriverInts[0], 0) << i;
        // PinAt reports the absence itself with a null pointer, for callers that must tell a
        // missing channel from one that reads 0.
        EXPECT_EQ(port.PinAt(i), nullptr) << i;
    }
    EXPECT_EQ(port.ChannelAt(0).GetValue(), 3.0L);
    EXPECT_EQ(&port.LastChannel(), port.Pins[0]);
    port.Pins.clear();
    EXPECT_EQ(port.LastChannel().GetValue(), 0.0L);
}

// The list itself is guarded too, whatever reaches it (the port, an alias of
// the list, a walk over it): an index outside reads a blank channel, and no
// element reference or index arithmetic on an iterator is offered.
template <class List>
concept RandomAccessWalk = requires(List list) { list.begin() + 1; list.begin()[1]; };
// Satisfied when an element offers get() and reset(), as a unique_ptr does. Through such an
// element a caller could free or replace a channel behind the list's back.
template <class List>
concept OwnerReference = requires(List list) { list[0].get(); list[0].reset(); };
static_assert(!RandomAccessWalk<const TChannelList&> && !OwnerReference<TChannelList&>);

TEST_F(PortModel, TheChannelListIsGuardedWhateverReachesIt)
{
    TIOPort port;
    port.AddPin("a", "A", 0.0L, 5.0L, false);
    port.AddPin("b", "B", 0.0L, 5.0L, false);
    const TChannelList& channels = port.Pins;
    // 1 << 40 is there for its width: cut down to 32 bits it would be 0 and reach the first
    // channel, so the index must be checked before it is narrowed.
    for (const long long i : {-1LL, 2LL, 1LL << 40}) {
        channels[i]->SetValue(4.0L);
        EXPECT_EQ(channels[i]->GetValue(), 0.0L) << i;
        EXPECT_EQ(channels.at(i)->GetValue(), 0.0L) << i;
    }
    channels[std::size_t{1}]->SetValue(2.0L);
    // Serves as index and as result. Each channel met in list order adds 1 and a wrong one adds
    // 100, so only a walk over both channels in order ends at 2.
    Integer walked = 0;
    for (TPin* pin : channels)
        walked += pin == channels[walked] ? 1 : 100;
    EXPECT_EQ(walked, 2);
    EXPECT_EQ(channels.back()->GetValue(), 2.0L);
    port.Pins.pop_back();
    port.Pins.pop_back();
    // The third removal meets an empty list and must do nothing; on a plain vector it would be
    // undefined.
    port.Pins.pop_back();
    EXPECT_TRUE(channels.empty());
    EXPECT_EQ(channels.front()->GetValue(), 0.0L);
    EXPECT_EQ(channels.back()->GetValue(), 0.0L);
}

TEST_F(PortModel, AWaitLeftByAnExceptionIsNoLongerWaiting)
{
    TFakeClock clock;
    TScopedClock installed(clock);
    TIOPort port;
    port.Running = true;
    // The flag has to be cleared while the exception unwinds. A port left waiting would keep its
    // device from transferring from then on.
    port.OnIdle = [] { throw std::runtime_error("step failed"); };
    EXPECT_THROW(port.WaitMs(5), std::runtime_error);
    EXPECT_FALSE(port.Waiting);
}

// ---- Devices: the two channel groups

TEST_F(PortModel, FirstGroupIsTheHardwareOutputsAndSecondTheInputs)
{
    TTwoPortDevice device;
    // The names take the component's side: the "Input" methods and InputCount address the hardware
    // outputs, which the component feeds, and the "Output" methods address the hardware inputs.
    EXPECT_EQ(device.InputCount, 8);
    EXPECT_EQ(device.GetOutputCount(), 8);
    EXPECT_EQ(device.getPinCount(), 16);
    EXPECT_EQ(device.getInputShortName(0), "DO0");
    EXPECT_EQ(device.getOutputShortName(7), "DI7");
    EXPECT_EQ(device.getOutputLongName(7), "Bit 7");
    EXPECT_EQ(device.getInputShortName(8), "!!!");
    EXPECT_EQ(device.getOutputShortName(8), "!!!");
    EXPECT_EQ(device.getOutputShortName(-1), "!!!");
    EXPECT_EQ(device.getInputLongName(-1), "Pin nicht vorhanden!");
    EXPECT_EQ(device.getOutputLongName(8), "Pin nicht vorhanden!");

    device.setPinValue(2, 5);
    EXPECT_EQ(device.Ports[0]->Pins[2]->Value, 5);
    device.Ports[1]->Pins[3]->SetValue(4);
    EXPECT_EQ(device.getOutputValue(3), 4);
    device.setOutputUsed(3, true);
    EXPECT_TRUE(device.Ports[1]->Pins[3]->Used);
    device.setInputUsed(1, true);
    EXPECT_TRUE(device.Ports[0]->Pins[1]->Used);
    // Texts cross over in the same way: setStringValue writes to the first group, while
    // getStringInput reads from the second.
    device.setStringValue(0, "abc");
    EXPECT_EQ(device.Ports[0]->Pins[0]->Text, "abc");
    device.Ports[1]->Pins[0]->Text = "in";
    EXPECT_EQ(device.getStringInput(0), "in");
}

TEST_F(PortModel, ChannelsOfAnyOtherDirectionAreInNeitherGroup)
{
    TIOInterface device;
    device.Ports.push_back(std::make_unique<TDInPort>());
    // Direction 2 is neither hardware input nor output. Once the groups are rebuilt the channel
    // drops out and later ones move up, so index 4 then means DI5 and seven are left.
    device.Ports[0]->Pins[4]->Direction = 2;
    device.BuildPinList();
    EXPECT_EQ(device.InputCount, 0) << "only input ports: only component outputs";
    EXPECT_EQ(device.GetOutputCount(), 7);
    EXPECT_EQ(device.getOutputShortName(4), "DI5");
}

TEST_F(PortModel, RoutedIndexesOutsideTheListGiveNothing)
{
    TTwoPortDevice device;
    // A channel removed during a run: the component still has its pin.
    device.Ports[1]->clearPins();
    // The groups were not rebuilt after clearPins, so index 7 still routes to a channel that is
    // gone. That is a different case from 40 or 99 below, which no group ever had.
    EXPECT_EQ(device.getOutputValue(7), 0);
    EXPECT_EQ(device.getStringInput(7), "");
    EXPECT_EQ(device.getTimeStamp(7), 0);
    device.setOutputUsed(7, true);
    device.setPinValue(40, 1);
    device.setPinValue(-1, 1);
    device.setInputUsed(99, true);
    device.setStringValue(99, "x");
    EXPECT_EQ(device.getPinValue(99), 0);
    EXPECT_EQ(device.getOutputValue(99), 0);
}

// ---- Records

TEST_F(PortModel, APortRecordRoundTripsItsChannels)
{
    TIOPort port;
    // "^" separates a name from the version mark in the record, so one inside a name would be read
    // as that mark. Writing turns it into a space.
    port.PortName = "Ana^log";
    port.Address = 0x2F8;
    TPin& pin = port.AddPin("Ka^nal", "K0", -10, 10, true);
    pin.RawMin = 100;
    pin.RawMax = 4000;
    pin.Factor = 3;
    pin.Offset = -1;
    pin.DriverByte1 = 9;
    pin.ChannelMode = 1;
    pin.DriverInts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    pin.SetValue(2.25L);
    port.SetInputPort(true);
    const std::vector<Byte> record = Record(port);
    EXPECT_EQ(port.PortName, "Ana log") << "the version mark stays the only one";
    EXPECT_EQ(port.Pins[0]->Description, "Ka nal");

    TIOPort read;
    ReadRecord(read, record);
    EXPECT_EQ(read.LoadedVersion, 1);
    EXPECT_EQ(read.PortName, "") << "a port keeps the name of its constructor";
    EXPECT_EQ(read.Address, 0x2F8);
    EXPECT_TRUE(read.IsInputPort);
    ASSERT_EQ(read.getPinCount(), 1);
    const TPin& back = *read.Pins[0];
    EXPECT_EQ(back.Description, "Ka nal");
    EXPECT_EQ(back.ShortName, "K0");
    EXPECT_EQ(back.Min, -10);
    EXPECT_TRUE(back.Configurable);
    EXPECT_EQ(back.Value, 2.25L);
    EXPECT_EQ(back.RawMin, 100);
    EXPECT_EQ(back.RawMax, 4000);
    EXPECT_EQ(back.Factor, 3);
    EXPECT_EQ(back.Offset, -1);
    EXPECT_EQ(back.Direction, PinHardwareInput);
    EXPECT_EQ(back.DriverByte1, 9);
    EXPECT_EQ(back.ChannelMode, 1);
    EXPECT_EQ(back.DriverInts[10], 11);
    // The reader left the name empty, so it is set by hand; after that both records must match
    // byte for byte, which also covers the fields not checked one by one.
    read.PortName = "Ana log";
    EXPECT_EQ(Record(read), record);
}

TEST_F(PortModel, AFilteredChannelStoresItsMedian)
{
    TIOPort port;
    TPin& pin = port.AddPin("a", "a", 0, 5, false);
    pin.HistoryDepth = 3;
    for (const Extended value : {1.0L, 9.0L, 2.0L})
        pin.SetValue(value);
    TIOPort read;
    ReadRecord(read, Record(port));
    EXPECT_EQ(read.Pins[0]->Value, 2);
}

TEST_F(PortModel, ARecordWithoutVersionMarksTakesDirectionsFromThePortKind)
{
    // Written by hand as an old version wrote it: no "^", channel records
    // without the scaling and driver fields.
    TMemoryStream stream;
    {
        TWriter writer(stream, FilerBufferSize);
        // No "^" in the name marks the old format. The fields carry no tags and are taken by
        // position, so the order of these writes is the format itself.
        writer.WriteString("Alt");
        writer.WriteInteger(0x378);
        // Not an input port. The old channel records hold no direction, so the reader derives
        // PinHardwareOutput from this flag.
        writer.WriteBoolean(false);
        writer.WriteInteger(2);
        for (int i = 0; i < 2; ++i) {
            writer.WriteString("Bit " + std::to_string(i));
            writer.WriteString("D" + std::to_string(i));
            writer.WriteInteger(0);
            writer.WriteInteger(i);
            writer.WriteFloat(0);
            writer.WriteFloat(5);
            writer.WriteBoolean(false);
            writer.WriteFloat(5);
            writer.WriteInteger(0);
            writer.WriteInteger(1);
        }
    }
    TIOPort port;
    ReadRecord(port, stream.Bytes());
    EXPECT_EQ(port.LoadedVersion, 0);
    ASSERT_EQ(port.getPinCount(), 2);
    EXPECT_EQ(port.Pins[1]->ShortName, "D1");
    EXPECT_EQ(port.Pins[1]->Direction, PinHardwareOutput);
    EXPECT_EQ(port.Pins[1]->RawMax, 1);
    EXPECT_EQ(port.Pins[1]->Factor, 1);
    // The value 5 is the top of 0..5 and the raw range is 0..1, so the raw value is 1.
    EXPECT_EQ(port.Pins[1]->GetRawValue(), 1);
}

TEST_F(PortModel, ALibraryFileKeepsTheNamesOfTheCurrentLanguage)
{
    LanguageIndex = 0;
    TDInPort german;
    const std::vector<Byte> record = Record(german);
    LanguageIndex = 1;
    struct TCase {
        bool Library;
        Integer Channels;      // of the port read into
        const char* Description;
    };
    // The texts already in the port survive only while a library loads and when the channel counts
    // agree. With 3 channels against the 8 stored they cannot be matched up, so the stored texts
    // are used.
    const TCase cases[] = {{true, 8, "Bit 0 (en)"}, {false, 8, "Bit 0"}, {true, 3, "Bit 0"}};
    for (const TCase& c : cases) {
        LibraryLoading = c.Library;
        TIOPort port;
        for (Integer i = 0; i < c.Channels; ++i)
            port.AddPin("Bit 0 (en)", "DE", 0, 5, false);
        ReadRecord(port, record);
        ASSERT_EQ(port.getPinCount(), 8);
        EXPECT_EQ(port.Pins[0]->Description, c.Description) << c.Library << " " << c.Channels;
        EXPECT_EQ(port.Pins[5]->PinIndex, 5);
    }
}

TEST_F(PortModel, DamagedCountsAreRefusedBeforeAnythingIsMade)
{
    // The count has to be checked as soon as it is read: a negative one makes no sense, and a huge
    // one would otherwise ask for that many channels before the stream ran out.
    for (const Integer count : {-1, 1 << 30, std::numeric_limits<Integer>::max()}) {
        TMemoryStream stream;
        {
            TWriter writer(stream, FilerBufferSize);
            writer.WriteString("P^1");
            writer.WriteInteger(0);
            writer.WriteBoolean(false);
            writer.WriteInteger(count);
        }
        TDOutPort port;
        EXPECT_THROW(ReadRecord(port, stream.Bytes()), EReadError) << count;
    }
    TDOutPort port;
    std::vector<Byte> record = Record(port);
    // Half a record has a valid count but ends too early, so the error must come from the missing
    // bytes.
    record.resize(record.size() / 2);
    EXPECT_THROW(ReadRecord(port, record), EReadError);
}

TEST_F(PortModel, ADeviceRecordHoldsItsOwnListAndEveryPort)
{
    TTwoPortDevice device;
    device.Address = 0x240;
    device.Ports[0]->Pins[1]->Description = "Motor";
    device.Ports[1]->Pins[2]->SetValue(5);
    // Called after the changes and before the record is written, because the record carries the
    // device's own list as well as the ports.
    device.BuildPinList();
    const std::vector<Byte> record = Record(device);

    TTwoPortDevice read;
    ReadRecord(read, record);
    EXPECT_EQ(read.Address, 0x240);
    EXPECT_EQ(read.getInputLongName(1), "Motor");
    EXPECT_EQ(read.getOutputValue(2), 5);
    EXPECT_EQ(read.InputCount, 8);
    EXPECT_EQ(Record(read), record);
}

TEST_F(PortModel, UserNamedDevicesKeepTheStoredName)
{
    class TDMMInterface : public TIOInterface {
    public:
        // The class name decides whether the stored name is taken. The plain device below reads
        // the very same record and keeps "Karte".
        const TClassInfo& ClassType() const override
        {
            static const TClassInfo info{"TDMMInterface", &TIOInterface::StaticClass(), nullptr};
            return info;
        }
    };
    TDMMInterface meter;
    meter.PortName = "Bench meter";
    const std::vector<Byte> record = Record(meter);
    TDMMInterface read;
    read.PortName = "DMM";
    ReadRecord(read, record);
    EXPECT_EQ(read.PortName, "Bench meter");
    TIOInterface plain;
    plain.PortName = "Karte";
    ReadRecord(plain, record);
    EXPECT_EQ(plain.PortName, "Karte");
}

// ---- Settings snapshot and connection entry

TEST_F(PortModel, RestoringTheSnapshotUndoesEveryChange)
{
    TTwoPortDevice device;
    device.Address = 0x378;
    // Takes the snapshot and also fills the fields for editing, AddressText and KonfigAddress,
    // from the current address.
    device.getKonfigData();
    EXPECT_TRUE(KonfigSnapshotExists());
    EXPECT_EQ(device.AddressText, "0378");
    EXPECT_EQ(device.KonfigAddress, 0x378);
    // A second, untouched device with the same address supplies the expected bytes, so the
    // comparison does not depend on the snapshot under test.
    const std::vector<Byte> before = [&] {
        TTwoPortDevice copy;
        copy.Address = 0x378;
        return Record(copy);
    }();

    // The changes touch the address, a text, a limit, the number of channels and a direction, so a
    // snapshot that left out one of these would show in the record.
    device.Address = 0x100;
    device.Ports[0]->Pins[0]->Description = "umbenannt";
    device.Ports[0]->Pins[1]->Max = 10;
    device.Ports[1]->AddPin("neu", "N", 0, 1, true);
    device.Ports[0]->Pins[2]->Direction = PinHardwareInput;
    device.BuildPinList();
    device.restoreKonfigData();
    EXPECT_FALSE(KonfigSnapshotExists());
    EXPECT_EQ(Record(device), before);
    EXPECT_EQ(device.InputCount, 8);
    EXPECT_EQ(device.GetOutputCount(), 8);

    device.getKonfigData();
    device.Address = 0x100;
    // Applying keeps the new settings and discards the snapshot, so the restore that follows
    // changes nothing.
    device.applyKonfigData();
    EXPECT_FALSE(KonfigSnapshotExists());
    device.restoreKonfigData();
    EXPECT_EQ(device.Address, 0x100) << "no snapshot: nothing to restore";
}

TEST_F(PortModel, TheConnectionEntryIsNameAndHexAddress)
{
    // Declared before the ini file so that it is destroyed after it; the folder is deleted with
    // this object.
    QTemporaryDir folder;
    TIniFile ini(QStringToAnsi(folder.filePath("TEMP.INI")));
    TTwoPortDevice device;
    device.Address = 888;
    device.writeConnection(ini, "1.HW1");
    EXPECT_EQ(ini.ReadString("1.HW1", "Name", ""), "Zweiport");
    EXPECT_EQ(ini.ReadString("1.HW1", "Basisadresse", ""), "0378");

    // Lower case and without the leading zero: the text is read as hex and the result also reaches
    // the ports.
    ini.WriteString("1.HW1", "Basisadresse", "2f8");
    device.readConnection(ini, "1.HW1");
    EXPECT_EQ(device.Address, 0x2F8);
    EXPECT_EQ(device.Ports[1]->Address, 0x2F8);
    // A missing section gives an empty address text, which reads as 0 and replaces the earlier
    // address instead of keeping it.
    device.readConnection(ini, "missing");
    EXPECT_EQ(device.Address, 0);
}

TEST_F(PortModel, ADeviceRowGivesNamesHelpAndPlace)
{
    static const TDeviceRow row{
        .Class = DeviceRowClass<TIOInterface>("TRowKarte"),
        .PortName = {"Karte", "Card"},
        .Praefix = "RK",
        .BiboName = {"Reihe\rKarte", "Row\rcard", "Carte"},
        .Beschriftung = {"RK"},
        .HelpContext = 36000,
        .ListAtEnd = 1,
    };
    const char* biboNames[] = {"Reihe\rKarte", "Row\rcard", "Carte"};
    for (Integer language = 0; language < 3; ++language) {
        LanguageIndex = language;
        std::unique_ptr<TPersistent> object(row.Class.Create(row.Class));
        auto* device = dynamic_cast<TIOInterface*>(object.get());
        ASSERT_NE(device, nullptr);
        EXPECT_STREQ(device->ClassName(), "TRowKarte");
        // The row names the port in two languages only, so the third falls back to the first,
        // "Karte". BiboName has all three.
        EXPECT_EQ(device->PortName, language == 1 ? "Card" : "Karte");
        EXPECT_EQ(device->BiboName(), biboNames[language]);
        EXPECT_EQ(device->Beschriftung(), "RK");
        EXPECT_EQ(device->Praefix(), "RK");
        EXPECT_EQ(device->HelpContext, 36000);
        EXPECT_TRUE(device->IsListedAtEnd());
    }
    TIOInterface plain;
    EXPECT_EQ(plain.Praefix(), "HW");
    EXPECT_EQ(plain.BiboName(), "Hardware");
    EXPECT_EQ(plain.Beschriftung(), "Interface");
    EXPECT_EQ(plain.HelpContext, 35500);
    // Without any ports this 8 is the value a device starts with; it is BuildPinList that replaces
    // it by a real count.
    EXPECT_EQ(plain.InputCount, 8);
}

// ---- Helpers

TEST_F(PortModel, HexToWordReadsTheLastFourDigits)
{
    // Digits shift into a 16-bit word, so "12345" loses its leading 1. Characters that are no hex
    // digits add nothing, which makes "G1" and "-1" both 1.
    const std::pair<const char*, Word> cases[] = {
        {"378", 0x0378}, {"12345", 0x2345}, {"G1", 1}, {"", 0}, {"ffff", 0xFFFF}, {"0x1F", 0x001F}, {"-1", 1}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(HexToWord(text), value) << text;
}

TEST_F(PortModel, RoundToSignificantKeepsNDigits)
{
    const Extended inf = std::numeric_limits<Extended>::infinity();
    struct TCase {
        Integer Digits;
        Extended X;
        Extended Expected;
    };
    // One digit of -25 means rounding -2.5, which goes to the even -2 and gives -20. Digit counts
    // of 0 and 12 return the value as it is, and 0 has no leading digit to count from.
    const TCase cases[] = {
        {3, 123456.0L, 123000.0L}, {2, 0.012345L, 0.012L}, {1, -25.0L, -20.0L},   // half to even
        {0, 1.23456L, 1.23456L},   {12, 1.5L, 1.5L},        {3, 0.0L, 0.0L},
    };
    // The tolerance is relative to the expected value, so for an expected 0 it is 0 and the result
    // must be exact.
    for (const TCase& c : cases)
        EXPECT_NEAR(static_cast<double>(RoundToSignificant(c.Digits, c.X)), static_cast<double>(c.Expected),
                    std::fabs(static_cast<double>(c.Expected)) * 1e-12)
            << c.Digits << " " << static_cast<double>(c.X);
    EXPECT_EQ(RoundToSignificant(3, inf), inf);
    EXPECT_TRUE(std::isnan(RoundToSignificant(3, NaN)));
}

TEST_F(PortModel, ClampValueAndTheModbusCrc)
{
    EXPECT_EQ(ClampValue(7, 0, 5), 5);
    EXPECT_EQ(ClampValue(-7, 0, 5), 0);
    EXPECT_EQ(ClampValue(3, 0, 5), 3);
    // Anything not at least the lower limit gives it, NaN too; a box that
    // takes finite values as they are gets a limit for one that is none.
    const Extended inf = std::numeric_limits<Extended>::infinity();
    const struct {
        Extended X, Clamped, Finite;
    } cases[] = {{NaN, -5, -5}, {-inf, -5, -5}, {inf, 5, 5}, {7, 5, 7}, {-7, -5, -7}, {1.5L, 1.5L, 1.5L}};
    for (const auto& c : cases) {
        EXPECT_EQ(ClampValue(c.X, -5, 5), c.Clamped) << double(c.X);
        EXPECT_EQ(FiniteValue(c.X, -5, 5), c.Finite) << double(c.X);
    }
    // The start value of this CRC. Each step takes the previous result, and 0x4B37 is the usual
    // check value for the digits 1 to 9.
    Word crc = 0xFFFF;
    for (const char c : std::string("123456789"))
        crc = Crc16ModbusStep(static_cast<Byte>(c), crc);
    EXPECT_EQ(crc, 0x4B37);
    // A Modbus request: 01 03 00 00 00 0A -> C5 CD (low byte first).
    crc = 0xFFFF;
    for (const Byte b : {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A})
        crc = Crc16ModbusStep(b, crc);
    EXPECT_EQ(crc, 0xCDC5);
}

TEST_F(PortModel, TheDriverMissingWarningFollowsTheLanguage)
{
    const char* starts[] = {"F\xFCr dieses Ger\xE4t", "This device needs", "Installez le logiciel"};
    for (Integer language = 0; language < 3; ++language) {
        LanguageIndex = language;
        // Answers the dialog with OK so that the test does not stop at it. A new hook for each
        // language lets the count of requests start at zero again.
        TModalHook hook({TModalAnswer::Button(IDOK)});
        ShowDriverMissing("Relaiskarte");
        ASSERT_EQ(hook.Requests().size(), 1u);
        EXPECT_EQ(hook.Requests()[0].Caption, "Relaiskarte");
        // rfind with position 0 looks only at the start of the text, so this checks how it begins
        // and not whether it occurs somewhere.
        EXPECT_EQ(hook.Requests()[0].Text.rfind(starts[language], 0), 0u);
        EXPECT_EQ(hook.Requests()[0].Flags, MB_OK | MB_ICONWARNING);
    }
}
