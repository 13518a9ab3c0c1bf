// The MIDI devices against the fake platform ports: the bytes each send port
// builds from its inputs, the receive ports' queue and clock pulse, filters,
// messages arriving on another thread while the circuit steps, the shared
// platform devices, thru, records, connection keys and the settings rows;
// the byte parser of the input; and, where the ALSA sequencer exists, a
// loopback through a port of the test.
#include "hardware/links/IO_MIDI.h"

#include "fakes/FakeMidi.h"
#include "support/DeviceRecord.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/DeviceChoices.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

// Drives the MIDI devices against a fake platform layer and checks the exact messages that cross
// it. A test makes a device by class name, gives it an Address, starts it with SimStart, sets
// inputs by short name and advances it with MachEsJetzt. Sent messages are read back from the
// fake; received ones are injected there, wait in the port's queue and reach the outputs over
// several steps. Address counts from 1, with 0 for no device, while the fake counts from 0. A
// message is one number with the status in its lowest byte, so 0x643C92 stands for the bytes 92 3C
// 64.
class MidiTest : public ::testing::Test {
protected:
    // CreateObjectByName finds a class by its registered name, so the rows have to be registered
    // before a test body calls Make.
    void SetUp() override
    {
        for (const TDeviceRow* row : MidiRows())
            RegisterClass(row->Class);
    }
    // The settings test switches LanguageIndex and the devices work with program-wide state; both
    // are put back here so that the order of the tests does not matter.
    void TearDown() override
    {
        ResetGlobals();
        LanguageIndex = 0;
    }

    // The cast is unchecked, so className has to name a class derived from TMIDIInterface. The
    // message type picks the port and with it the channels, which is why it is set before a test
    // looks up any pin.
    static std::unique_ptr<TMIDIInterface> Make(const char* className, Byte type = 0)
    {
        std::unique_ptr<TMIDIInterface> device(static_cast<TMIDIInterface*>(CreateObjectByName(className)));
        device->SetMessageType(type);
        return device;
    }
    // The copy starts as a receiver of type 0, so another type, its port and its channels found
    // afterwards can have come from the record alone.
    static std::unique_ptr<TMIDIInterface> ReadBack(const std::vector<Byte>& bytes)
    {
        auto copy = Make("TMIDIReceiveInterface");
        ReadDeviceRecord(*copy, bytes);
        return copy;
    }
    // As a member of the fixture the fake is built before SetUp and destroyed after TearDown, so
    // it outlives the devices a test body holds.
    TFakeMidi midi;
};

// The device's channel by short name: a component input (hardware output)
// or a component output.
Integer InputIndex(TIOInterface& device, const char* name)
{
    for (Integer i = 0; i < device.InputCount; ++i)
        if (device.getInputShortName(i) == name)
            return i;
    // ADD_FAILURE is used because the ASSERT macros need a function returning void. It marks the
    // test as failed without ending it, and -1 goes back to the caller.
    ADD_FAILURE() << "no input " << name;
    return -1;
}

// Outputs are numbered apart from inputs. A filter channel of a receiver moves between the two
// lists, so the index is looked up at each call and not kept.
Integer OutputIndex(TIOInterface& device, const char* name)
{
    for (Integer i = 0; i < device.GetOutputCount(); ++i)
        if (device.getOutputShortName(i) == name)
            return i;
    ADD_FAILURE() << "no output " << name;
    return -1;
}

// This only places the value on the pin; the tests call MachEsJetzt afterwards to let the device
// act on it.
void Set(TIOInterface& device, const char* name, Extended value)
{
    device.setPinValue(InputIndex(device, name), value);
}

Extended Out(TIOInterface& device, const char* name)
{
    return device.getOutputValue(OutputIndex(device, name));
}

} // namespace

TEST(MidiValueTest, ValuesAreRoundedHalfToEvenAndClamped)
{
    // Below the range the result is the lower end: -1 becomes channel 0.
    EXPECT_EQ(ClampMidiChannel(-1), 0);
    // The two halves show the rounding: 2.5 goes down to the even 2, 3.5 goes up to the even 4.
    EXPECT_EQ(ClampMidiChannel(2.5L), 2);
    EXPECT_EQ(ClampMidiChannel(3.5L), 4);
    EXPECT_EQ(ClampMidiChannel(99), 15);
    EXPECT_EQ(ClampMidiData(127.4L), 127);
    // The value is far beyond any integer type, so limiting has to come before the conversion to
    // an integer, which would otherwise be undefined. The NaN below needs its own answer for the
    // same reason, and that is 0.
    EXPECT_EQ(ClampMidiData(1e30L), 127);
    EXPECT_EQ(ClampMidiData(std::numeric_limits<Extended>::quiet_NaN()), 0);
    EXPECT_EQ(MidiValue14(8192), 8192);
    // Fourteen bits end at 16383, which is two data bytes of 7 bits each, 127 * 128 + 127.
    EXPECT_EQ(MidiValue14(20000), 16383);
    EXPECT_EQ(MakeMidiShortMessage(0x92, 0x3C, 0x64), 0x643C92u);
}

TEST(MidiParserTest, BytesBecomeShortMessages)
{
    // Bytes is the raw input stream, Messages what the parser must report in that order. In the
    // second case F8 arrives between the two data bytes of a note, so it is reported first, and
    // the note is still completed with 40. In the third, C5 takes one data byte, so 07 and 08 make
    // two messages under one status.
    struct TCase {
        std::vector<Byte> Bytes;
        std::vector<Cardinal> Messages;
    } cases[] = {
        {{0x92, 0x3C, 0x64}, {0x643C92}},
        // Running status, and a real-time byte inside a message.
        {{0x90, 0x3C, 0xF8, 0x40, 0x3E, 0x00}, {0xF8, 0x403C90, 0x003E90}},
        {{0xC5, 0x07, 0x08}, {0x07C5, 0x08C5}},
        {{0xE0, 0x00, 0x40}, {0x400000 | 0xE0}},
        // A system-exclusive block and stray data bytes are skipped.
        {{0xF0, 0x7E, 0x01, 0xF7, 0x01, 0xB1, 0x07, 0x7F}, {0x7F07B1}},
        {{0xF2, 0x10, 0x20, 0x30}, {0x2010F2}},
        {{0xF6, 0xFA, 0xFC}, {0xF6, 0xFA, 0xFC}},
        // A message cut short by a new status is dropped.
        {{0x90, 0x3C, 0x80, 0x3C, 0x40}, {0x403C80}},
    };
    for (const TCase& c : cases) {
        // The parser keeps the running status and a half-read message between bytes, so a fresh
        // one per case stops one case from leaking into the next.
        TMidiByteParser parser;
        std::vector<Cardinal> got;
        parser.Feed(c.Bytes.data(), c.Bytes.size(), [&](Cardinal m) { got.push_back(m); });
        EXPECT_EQ(got, c.Messages);
    }
    // The way back from number to bytes: the status decides the length, three bytes for 92, two
    // for C5 and one for FA. 0x12 has no status bit, so nothing comes out.
    EXPECT_EQ(MidiMessageBytes(0x643C92), (std::vector<Byte>{0x92, 0x3C, 0x64}));
    EXPECT_EQ(MidiMessageBytes(0x07C5), (std::vector<Byte>{0xC5, 0x07}));
    EXPECT_EQ(MidiMessageBytes(0xFA), (std::vector<Byte>{0xFA}));
    EXPECT_TRUE(MidiMessageBytes(0x12).empty());
}

TEST_F(MidiTest, NewDevicesStartWithTheNotePortAndThruWithNone)
{
    const auto out = Make("TMIDIInterface");
    EXPECT_EQ(out->PortName, "MIDI OUT message");
    // Type 0 is the note port. Its five inputs are the four note values CHN, NOTE, VEL and ON, and
    // the clock.
    EXPECT_EQ(out->MessageType, 0);
    EXPECT_EQ(out->InputCount, 5);
    EXPECT_EQ(out->GetOutputCount(), 0);
    EXPECT_EQ(out->Port()->PortName, "Send Note ON/OFF");
    const auto in = Make("TMIDIReceiveInterface");
    EXPECT_EQ(in->Port()->PortName, "Receive Note ON/OFF");
    // The filter channels are inputs until the settings or a record say otherwise.
    EXPECT_EQ(in->InputCount, 2);
    EXPECT_EQ(in->getInputShortName(0), "CHN");
    EXPECT_EQ(in->getInputShortName(1), "NOTE");
    // A filter channel counts as an input and not as an output: of the five channels of the note
    // port CHN and NOTE are inputs here, which leaves ON, VEL and the clock.
    EXPECT_EQ(in->GetOutputCount(), 3);
    const auto thru = Make("TMIDIThruInterface");
    EXPECT_TRUE(thru->Ports.empty());
    EXPECT_EQ(thru->getPinCount(), 0);
    EXPECT_EQ(thru->HelpContext, 35991);
    EXPECT_EQ(thru->Praefix(), "MIDI-");
    const auto others = Make("TMIDIInterface", 14);
    EXPECT_EQ(others->Port()->PortName, "Send Song Position");
    EXPECT_EQ(others->getInputShortName(0), "POS");
    const auto clock = Make("TMIDIReceiveInterface", 7);
    EXPECT_EQ(clock->Port()->PortName, "Receive Timing Clock");
    // The timing clock carries no data bytes, so one output is all the port has.
    EXPECT_EQ(clock->GetOutputCount(), 1);
}

// Each send port: the message of a change, nothing while nothing changes, the
// message again on a falling clock.
TEST_F(MidiTest, SendPortsSendOnAChangeAndOnAFallingClock)
{
    // Inputs are set up beforehand, Changed is the one input whose change must send, and Message
    // is the result. A Message of 0 marks a port that stays silent on a change. Worked values: PRG
    // 12.6 rounds to 13, which is 0D; PTCH 8192 splits into the low seven bits 00 and the high
    // seven bits 40, giving 0x4000E0.
    struct TCase {
        Byte Type;
        std::vector<std::pair<const char*, Extended>> Inputs;
        const char* Changed;
        Extended Value;
        Cardinal Message;
    } cases[] = {
        {0, {{"CHN", 2}, {"NOTE", 60}, {"VEL", 100}}, "ON", 5, 0x643C92},
        {1, {{"CHN", 1}, {"NOTE", 61}}, "PAT", 33, 0x213DA1},
        {2, {{"CHN", 0}, {"CTL", 7}}, "VAL", 5, 0x0507B0},
        {3, {{"CHN", 15}}, "PRG", 12.6L, 0x000DCF},
        {4, {{"CHN", 3}}, "CAT", 90, 0x005AD3},
        {5, {{"CHN", 0}}, "PTCH", 8192, 0x4000E0},
        {13, {}, "SONG", 4, 0},   // system messages go only on the clock
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Type));
        const auto device = Make("TMIDIInterface", c.Type);
        device->Address = 1;
        device->SimStart();
        for (const auto& [name, value] : c.Inputs)
            Set(*device, name, value);
        // The clock is brought high and stepped once, so that the later 0 is a real fall. Whatever
        // this first step sends is thrown away by ClearSent.
        Set(*device, "|CLK", 5);
        device->MachEsJetzt();
        midi.ClearSent();
        Set(*device, c.Changed, c.Value);
        device->MachEsJetzt();
        // The second step has unchanged inputs and must add nothing; a port that sent on its level
        // rather than on a change would show up as two messages.
        device->MachEsJetzt();
        const std::vector<Cardinal> once = c.Message ? std::vector<Cardinal>{c.Message} : std::vector<Cardinal>{};
        EXPECT_EQ(midi.SentTo(0), once);
        Set(*device, "|CLK", 0);
        device->MachEsJetzt();
        device->MachEsJetzt();
        // For the song select the clock is the sole trigger: SONG 4 gives the status F3 and the
        // data byte 04.
        const Cardinal again = c.Message ? c.Message : 0x04F3;
        EXPECT_EQ(midi.SentTo(0).back(), again);
        // One message more than before, although two steps ran with the clock low: the fall
        // counts, not the low level.
        EXPECT_EQ(midi.SentTo(0).size(), once.size() + 1);
        device->SimStop();
        // The fake outlives the device of this case, so its list is emptied before the next one.
        midi.ClearSent();
    }
}

TEST_F(MidiTest, NoteOffFollowsTheFallOfOnAndNoteOrControlAloneSendNothing)
{
    const auto note = Make("TMIDIInterface");
    note->Address = 2;   // the second output
    note->SimStart();
    Set(*note, "|CLK", 5);   // as an unconnected input reads
    Set(*note, "CHN", 2);
    Set(*note, "NOTE", 60);
    Set(*note, "VEL", 100);
    Set(*note, "ON", 5);
    note->MachEsJetzt();
    Set(*note, "NOTE", 61);   // no new message: ON did not change
    note->MachEsJetzt();
    Set(*note, "ON", 0);
    note->MachEsJetzt();
    // The Note Off is built from the inputs as they are when ON falls: status 82, the new note 61
    // as 3D, and still velocity 100 as 64.
    EXPECT_EQ(midi.SentTo(1), (std::vector<Cardinal>{0x643C92, 0x643D82}));
    note->SimStop();

    const auto control = Make("TMIDIInterface", 2);
    control->Address = 1;
    control->SimStart();
    Set(*control, "|CLK", 5);
    midi.ClearSent();
    Set(*control, "CTL", 9);
    control->MachEsJetzt();
    EXPECT_TRUE(midi.SentTo(0).empty());
    control->SimStop();

    // "Kein": no output opened, nothing sent anywhere.
    const auto none = Make("TMIDIInterface");
    // Address was left at its initial 0, so the start must work without a platform port.
    none->SimStart();
    Set(*none, "ON", 5);
    none->MachEsJetzt();
    EXPECT_EQ(midi.OpenOutputs(), 0u);
    none->SimStop();
}

// Ten messages queued at once come out one per 12 steps: the clock first goes
// high for 6 steps, then each message falls with its values for 6 steps and
// rises for 6.
TEST_F(MidiTest, QueuedMessagesComeOutOnePerTwelveSteps)
{
    const auto device = Make("TMIDIReceiveInterface", 2);
    // With both filters off CHN and CTL are outputs, which is what lets the loop below read them.
    device->Port()->SetChannelFilter(false);
    device->Port()->SetDataFilter(false);
    // The filters decide which channels are inputs, so the pin lists are rebuilt after they change
    // and before anything looks up a pin.
    device->BuildPinList();
    device->Address = 1;
    device->SimStart();
    // All ten arrive before the first step, so the queue has to hold them and keep their order.
    for (Byte v = 1; v <= 10; ++v)
        midi.Receive(0, MakeMidiShortMessage(0xB3, 7, v));
    std::vector<int> falls;
    std::vector<Extended> values;
    bool high = false;
    // The last fall is due at step 7 + 9 * 12 = 115; running on to 130 also shows that no further
    // fall follows once the queue is empty.
    for (int step = 1; step <= 130; ++step) {
        device->MachEsJetzt();
        const bool now = Out(*device, "|CLK") > 2.5L;
        // The values are read in the very step in which the clock falls, because that is the edge
        // a circuit behind the outputs takes them on.
        if (high && !now) {
            falls.push_back(step);
            values.push_back(Out(*device, "VAL"));
            EXPECT_EQ(Out(*device, "CHN"), 3);
            EXPECT_EQ(Out(*device, "CTL"), 7);
        }
        high = now;
    }
    EXPECT_EQ(falls, (std::vector<int>{7, 19, 31, 43, 55, 67, 79, 91, 103, 115}));
    EXPECT_EQ(values, (std::vector<Extended>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    device->SimStop();
}

TEST_F(MidiTest, FiltersPassOnlyTheirChannelAndData)
{
    const auto device = Make("TMIDIReceiveInterface");
    device->Address = 1;
    device->Port()->SetChannelFilter(true);
    device->Port()->SetDataFilter(false);
    device->BuildPinList();
    // The data filter is off, so NOTE is an output now. This is an ASSERT because the lines below
    // depend on that layout.
    ASSERT_EQ(device->InputCount, 1);   // CHN only
    Set(*device, "CHN", 3);
    device->SimStart();
    device->MachEsJetzt();
    midi.Receive(0, 0x403C92);   // channel 2: filtered out
    midi.Receive(0, 0x403E93);
    // The count is taken before another step runs, so the filter has worked on arrival: the
    // message on channel 2 does not enter the queue.
    EXPECT_EQ(device->Port()->QueuedCount(), 1u);
    // Seven steps cover the six with the clock high and the one in which it falls with the values.
    for (int i = 0; i < 7; ++i)
        device->MachEsJetzt();
    EXPECT_EQ(Out(*device, "NOTE"), 0x3E);
    EXPECT_EQ(Out(*device, "ON"), 5.0L);
    device->SimStop();

    // The data filter of the program change: only program 5 passes.
    const auto program = Make("TMIDIReceiveInterface", 3);
    program->Address = 1;
    program->Port()->SetChannelFilter(false);
    program->Port()->SetDataFilter(true);
    program->BuildPinList();
    Set(*program, "PRG", 5);
    program->SimStart();
    midi.Receive(0, 0x04C0);
    midi.Receive(0, 0x05C7);
    midi.Receive(0, 0x643C90);   // another kind
    // Program 4 fails the filter and the Note On belongs to another port type, so 0x05C7 alone is
    // queued. CHN reading 7 below confirms which one it was.
    EXPECT_EQ(program->Port()->QueuedCount(), 1u);
    for (int i = 0; i < 7; ++i)
        program->MachEsJetzt();
    EXPECT_EQ(Out(*program, "CHN"), 7);
    program->SimStop();
}

TEST_F(MidiTest, ReceivedValuesOfEveryKind)
{
    // Outputs lists the channels to compare. A Note On with velocity 0 has to read as ON 0, like a
    // Note Off. For the song position the two data bytes 01 and 02 combine as 1 + 2 * 128 = 257.
    struct TCase {
        Byte Type;
        Cardinal Message;
        std::vector<std::pair<const char*, Extended>> Outputs;
    } cases[] = {
        {0, 0x403C80, {{"ON", 0}, {"VEL", 64}, {"CHN", 0}, {"NOTE", 60}}},   // Note Off, release velocity 64
        {0, 0x003C91, {{"ON", 0}, {"VEL", 0}, {"CHN", 1}}},                  // Note On with velocity 0
        {0, 0x7F3C91, {{"ON", 5}, {"VEL", 127}}},
        {1, 0x113CA4, {{"CHN", 4}, {"NOTE", 60}, {"PAT", 17}}},
        {4, 0x0022D5, {{"CHN", 5}, {"CAT", 34}}},
        {5, 0x4000E6, {{"CHN", 6}, {"PTCH", 8192}}},
        {14, 0x0201F2, {{"POS", 257}}},
        {13, 0x0009F3, {{"SONG", 9}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        const auto device = Make("TMIDIReceiveInterface", c.Type);
        if (TMidiPort* port = device->Port()) {
            port->SetChannelFilter(false);
            port->SetDataFilter(false);
        }
        device->BuildPinList();
        device->Address = 2;
        device->SimStart();
        // Address 2 is the fake's input 1.
        midi.Receive(1, c.Message);
        for (int i = 0; i < 7; ++i)
            device->MachEsJetzt();
        // After seven steps from the start the clock is in its low phase, when the outputs hold
        // the values of the message.
        EXPECT_EQ(Out(*device, "|CLK"), 0.0L);
        for (const auto& [name, value] : c.Outputs)
            EXPECT_EQ(Out(*device, name), value) << name;
        device->SimStop();
    }
}

// The platform's thread delivers while the circuit steps: every message
// arrives, in order, and nothing after the stop.
TEST_F(MidiTest, MessagesFromTheInputThreadReachTheStepInOrder)
{
    const auto device = Make("TMIDIReceiveInterface", 2);
    device->Port()->SetChannelFilter(false);
    device->Port()->SetDataFilter(false);
    device->BuildPinList();
    device->Address = 1;
    device->SimStart();
    // The count doubles as a data byte and so has to stay below 128. At twelve steps a message, 40
    // of them need about 480 steps.
    constexpr int Count = 40;
    std::thread sender([this] {
        for (int v = 0; v < Count; ++v) {
            midi.Receive(0, MakeMidiShortMessage(0xB0, 1, Byte(v)));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::vector<Extended> values;
    bool high = false;
    // The time limit ends the loop if a message gets lost, so the test then fails on the count
    // instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (values.size() < Count && std::chrono::steady_clock::now() < deadline) {
        device->MachEsJetzt();
        const bool now = Out(*device, "|CLK") > 2.5L;
        if (high && !now)
            values.push_back(Out(*device, "VAL"));
        high = now;
    }
    // Joining comes before the ASSERT below, which may leave the function: destroying a thread
    // that is still joinable would terminate the whole program.
    sender.join();
    ASSERT_EQ(values.size(), std::size_t(Count));
    for (int v = 0; v < Count; ++v)
        EXPECT_EQ(values[std::size_t(v)], v);
    device->SimStop();
    EXPECT_EQ(midi.OpenInputs(), 0u);
    // The input is closed by now, so a late message must find no way into the port's queue.
    midi.Receive(0, 0x01B0);
    EXPECT_EQ(device->Port()->QueuedCount(), 0u);
}

TEST_F(MidiTest, DevicesOnOnePlatformPortShareItAndThruConnectsIt)
{
    const auto a = Make("TMIDIReceiveInterface", 2);
    const auto b = Make("TMIDIReceiveInterface", 3);
    for (TMIDIInterface* device : {a.get(), b.get()}) {
        device->Address = 1;
        device->SimStart();
    }
    // Both devices name the same platform input, which is opened once and shared through one
    // handle.
    EXPECT_EQ(midi.OpenInputs(), 1u);
    EXPECT_EQ(a->InHandle, b->InHandle);
    // Each port takes the messages of its own kind.
    midi.Receive(0, 0x0107B0);
    midi.Receive(0, 0x0009C0);
    EXPECT_EQ(a->Port()->QueuedCount(), 1u);
    EXPECT_EQ(b->Port()->QueuedCount(), 1u);
    // The first stop must leave the input open for the other device; the last user's stop closes
    // it.
    a->SimStop();
    EXPECT_EQ(midi.OpenInputs(), 1u);
    b->SimStop();
    EXPECT_EQ(midi.OpenInputs(), 0u);

    const auto thru = Make("TMIDIThruInterface");
    thru->Address = 2;
    thru->ThruOutput = 1;
    thru->SimStart();
    // The pair is input and output counted from 0: Address 2 becomes 1 and ThruOutput 1 becomes 0.
    EXPECT_EQ(midi.Connections, (std::set<std::pair<Integer, Integer>>{{1, 0}}));
    thru->SimStop();
    EXPECT_TRUE(midi.Connections.empty());
    EXPECT_EQ(midi.OpenInputs(), 0u);
    EXPECT_EQ(midi.OpenOutputs(), 0u);
    // The administrator is reached through a global function, so a client left behind here could
    // reach into later tests.
    EXPECT_EQ(MidiAdministrator().InClientCount(), 0u);
}

TEST_F(MidiTest, TheRecordReadsBackAndADamagedOneIsRefused)
{
    const auto device = Make("TMIDIReceiveInterface", 2);
    device->Address = 2;
    device->PortName = "Pads";
    device->Port()->SetChannelFilter(true);
    device->Port()->SetDataFilter(false);
    // Address, name and both filters were moved away from a new device's values or set explicitly
    // before writing, so the comparisons below test what the record carries.
    const std::vector<Byte> bytes = DeviceRecord(*device);
    const auto copy = ReadBack(bytes);
    EXPECT_EQ(copy->MessageType, 2);
    EXPECT_EQ(copy->Address, 2);
    EXPECT_EQ(copy->PortName, "Pads");
    EXPECT_TRUE(copy->Port()->ChannelFilter);
    EXPECT_FALSE(copy->Port()->DataFilter);
    EXPECT_EQ(copy->InputCount, 1);
    EXPECT_EQ(copy->getInputShortName(0), "CHN");
    EXPECT_EQ(copy->GetOutputCount(), 3);

    // Cut anywhere, the record ends with the stream error.
    for (std::size_t cut = 0; cut + 1 < bytes.size(); cut += 3) {
        const auto damaged = Make("TMIDIReceiveInterface");
        EXPECT_THROW(ReadDeviceRecord(*damaged, std::vector<Byte>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut))),
                     EReadError)
            << cut;
    }
}

// The names the record gives the channels are the user's: they come back on
// a port of another type than a new device's, whose channels the filters
// still find by their place.
TEST_F(MidiTest, RenamedChannelsReadBackAndStillWork)
{
    const auto device = Make("TMIDIReceiveInterface", 2);
    device->Port()->SetChannelFilter(true);
    device->Port()->SetDataFilter(false);
    // Renaming takes away the short names that Set and Out search for, so this test reaches the
    // channels by their place in the port.
    for (std::size_t i = 0; i < device->Port()->Pins.size(); ++i) {
        device->Port()->ChannelAt(i).Description = "Mein Kanal " + std::to_string(i);
        device->Port()->ChannelAt(i).ShortName = "K" + std::to_string(i);
    }
    device->BuildPinList();
    const std::vector<Byte> bytes = DeviceRecord(*device);
    const auto copy = ReadBack(bytes);
    ASSERT_EQ(copy->MessageType, 2);
    // The four are CHN, CTL, VAL and the clock. A wrong count ends the test before the loop
    // indexes past the end.
    ASSERT_EQ(copy->Port()->Pins.size(), 4u);
    for (std::size_t i = 0; i < copy->Port()->Pins.size(); ++i) {
        EXPECT_EQ(copy->Port()->ChannelAt(i).Description, "Mein Kanal " + std::to_string(i));
        EXPECT_EQ(copy->Port()->ChannelAt(i).ShortName, "K" + std::to_string(i));
    }
    // Writing the copy again and comparing all bytes also covers fields that have no check of
    // their own here.
    EXPECT_EQ(DeviceRecord(*copy), bytes);

    // CHN (the first channel) filters channel 3; CTL and VAL take the message.
    copy->Address = 1;
    copy->Port()->ChannelAt(0).SetValue(3);
    copy->SimStart();
    copy->MachEsJetzt();
    midi.Receive(0, 0x0A07B2);
    midi.Receive(0, 0x0A07B3);
    // B2 is channel 2 and B3 channel 3, so one of the two otherwise equal messages passes the
    // filter.
    EXPECT_EQ(copy->Port()->QueuedCount(), 1u);
    for (int i = 0; i < 7; ++i)
        copy->MachEsJetzt();
    EXPECT_EQ(copy->Port()->ChannelAt(1).GetValue(), 7);
    EXPECT_EQ(copy->Port()->ChannelAt(2).GetValue(), 10);
    copy->SimStop();
}

TEST_F(MidiTest, ConnectionKeysFollowTheDevice)
{
    // The folder is declared before the ini object and so is removed after it, while the file is
    // no longer in use.
    QTemporaryDir folder;
    TIniFile ini(QStringToAnsi(folder.filePath("HardwareLinks.ini")));
    const auto thru = Make("TMIDIThruInterface");
    thru->Address = 2;
    thru->ThruOutput = 1;
    // The thru device stores both ends, Address as MIDIIN and ThruOutput as MIDIOUT.
    thru->writeConnection(ini, "HW1");
    EXPECT_EQ(ini.ReadInteger("HW1", "MIDIIN", -1), 2);
    EXPECT_EQ(ini.ReadInteger("HW1", "MIDIOUT", -1), 1);
    EXPECT_EQ(ini.ReadString("HW1", "Name", ""), "MIDI THRU");
    const auto out = Make("TMIDIInterface");
    out->readConnection(ini, "HW1");
    // A send device takes its Address from MIDIOUT, so it gets 1 here and not the 2 stored under
    // MIDIIN.
    EXPECT_EQ(out->Address, 1);
    const auto in = Make("TMIDIReceiveInterface");
    // Nothing was written under HW2; a missing key leaves the device at 0, without a platform
    // port.
    in->readConnection(ini, "HW2");
    EXPECT_EQ(in->Address, 0);
}

// The settings: the device lists, the MSG row and the filter rows that follow
// it, and what OK applies. ZK_LOOK_DIR set: the sheets as pictures there.
TEST_F(MidiTest, TheSettingsRowsFollowTheMessageType)
{
    RegisterClass(TBTHardware::StaticClass());
    const QString look = qEnvironmentVariable("ZK_LOOK_DIR");
    for (Byte language : {0, 1, 2}) {
        LanguageIndex = language;
        for (const char* name : {"TMIDIInterface", "TMIDIReceiveInterface", "TMIDIThruInterface"}) {
            std::unique_ptr<TBTHardware> hardware(
                TBTHardware::CreateHolding(static_cast<TIOInterface*>(CreateObjectByName(name))));
            const bool receive = std::string(name) == "TMIDIReceiveInterface";
            std::vector<AnsiString> captions;
            // The hook works on the dialog while EditProperties is still running, and captions is
            // filled by reference for the checks after it returns.
            TFormHook hook({[&](TModalForm& form) {
                auto& dlg = static_cast<TDefault_Dlg&>(form);
                // Captions are collected before any selection changes, which is why the list
                // expected below still says Note although that row is relabelled Program.
                for (const auto& row : dlg.Props->Rows)
                    captions.push_back(row->Caption);
                TComboPropEditor* device = nullptr;
                TComboPropEditor* msg = nullptr;
                for (const auto& row : dlg.Props->Rows) {
                    // The device row is searched by its translated caption, since the language
                    // changes with the outer loop; MSG reads the same in all three.
                    if (row->Caption == Translate("Eingang") || row->Caption == Translate("Ausgang"))
                        device = static_cast<TComboPropEditor*>(row->Editor);
                    if (row->Caption == "MSG")
                        msg = static_cast<TComboPropEditor*>(row->Editor);
                }
                ASSERT_NE(device, nullptr);
                EXPECT_EQ(device->Combo->count(), 3);   // "Kein" and the two devices
                // The position in the list equals the Address: entry 0 is no device, so entry 2
                // must arrive as Address 2 after OK.
                device->Combo->setCurrentIndex(2);
                if (msg) {
                    msg->Combo->setCurrentIndex(3);   // Program Change
                    if (receive) {
                        // Name, MIDI, Eingang, MSG, Filter, Channel, Note (now Program), run-time flag.
                        const auto& rows = dlg.Props->Rows;
                        ASSERT_EQ(rows.size(), 8u);
                        EXPECT_EQ(rows[6]->Editor->NameLabel->text(), "Program");
                        EXPECT_FALSE(rows[6]->Editor->isHidden());
                        // Ticking the channel filter is what should make CHN the one input of the
                        // finished device.
                        rows[5]->Editor->findChild<QCheckBox*>()->setChecked(true);
                    }
                }
                if (!look.isEmpty()) {
                    // Pending layout and paint events are handled first, so that the picture shows
                    // the rows as they stand after the selection.
                    QCoreApplication::processEvents();
                    dlg.grab().save(look + "/" + name + "-" + QString::number(language) + ".png");
                }
                if (msg && receive) {
                    msg->Combo->setCurrentIndex(9);   // Continue: no filters
                    EXPECT_TRUE(dlg.Props->Rows[4]->Editor->isHidden());
                    EXPECT_TRUE(dlg.Props->Rows[5]->Editor->isHidden());
                    // Back to Program Change, so that OK applies a type that has filters and the
                    // checks below can find the channel filter set.
                    msg->Combo->setCurrentIndex(3);
                }
                // The click closes the dialog and lets EditProperties return with mrOk.
                QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
            }});
            EXPECT_EQ(hardware->EditProperties(), mrOk);
            auto* device = static_cast<TMIDIInterface*>(hardware->Device());
            EXPECT_EQ(device->Address, 2);
            if (language == 0 && receive) {
                EXPECT_EQ(captions, (std::vector<AnsiString>{"Name", "MIDI", "Eingang", "MSG", "Filter", "Channel",
                                                             "Note", "Zur Laufzeit einstellbar"}));
                EXPECT_EQ(device->MessageType, 3);
                EXPECT_TRUE(device->Port()->ChannelFilter);
                EXPECT_EQ(hardware->InputCount, 1);   // CHN
            }
            if (language == 0 && std::string(name) == "TMIDIThruInterface") {
                EXPECT_EQ(captions, (std::vector<AnsiString>{"MIDI", "Eingang", "Thru to", "Zur Laufzeit einstellbar"}));
            }
        }
    }
    EXPECT_EQ(MidiInputNames, midi.Inputs);
}

// Through the real sequencer where this machine has one: a port of the
// test's own client is the device; the program's output reaches it and what
// it sends reaches the program's input.
TEST(MidiAlsaTest, ALoopbackThroughAPortOfTheTest)
{
    // Read and write access are both needed, because the loopback runs in both directions.
    if (::access("/dev/snd/seq", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq): the loopback needs one";
    snd_seq_t* seq = nullptr;
    ASSERT_GE(snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0), 0);
    snd_seq_set_client_name(seq, "ZentrikaLoopTest");
    // The port has to allow reading and writing as well as subscriptions for both, since the
    // program subscribes to it once as its input and once as its output.
    const int port = snd_seq_create_simple_port(seq, "loop",
                                                SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ |
                                                    SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                                SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    ASSERT_GE(port, 0);
    TMidiBackend& backend = MidiBackend();
    // Gives the place of the port in the backend's list, which is the index for opening it, or -1
    // if the backend does not list it.
    const auto find = [](const std::vector<AnsiString>& names) {
        const auto it = std::find(names.begin(), names.end(), "loop");
        return it == names.end() ? -1 : Integer(it - names.begin());
    };
    const Integer out = find(backend.OutputNames());
    const Integer in = find(backend.InputNames());
    ASSERT_GE(out, 0);
    ASSERT_GE(in, 0);
    // The callback may run on another thread than the loop that waits for it, hence the atomic.
    // The 0 means that nothing has arrived, which works because the expected message is not 0.
    std::atomic<Cardinal> received{0};
    const Integer input = backend.OpenInput(in, [&](Cardinal m) { received.store(m); });
    const Integer output = backend.OpenOutput(out);
    ASSERT_GT(input, 0);
    ASSERT_GT(output, 0);
    backend.SendShort(output, 0x643C92);
    snd_seq_event_t* event = nullptr;
    // The sequencer was opened in blocking mode, so this waits until the event arrives.
    ASSERT_GE(snd_seq_event_input(seq, &event), 0);
    EXPECT_EQ(event->type, SND_SEQ_EVENT_NOTEON);
    EXPECT_EQ(event->data.note.channel, 2);
    EXPECT_EQ(event->data.note.note, 60);
    snd_seq_event_t send;
    snd_seq_ev_clear(&send);
    // Channel 1, controller 7 and value 5 must come back as the bytes B1 07 05, that is 0x0507B1.
    snd_seq_ev_set_controller(&send, 1, 7, 5);
    snd_seq_ev_set_source(&send, port);
    // The event is addressed to the port's subscribers, so it reaches the program through the
    // subscription made by OpenInput. Direct means that it bypasses the timing queues, and the
    // output call below needs no separate drain.
    snd_seq_ev_set_subs(&send);
    snd_seq_ev_set_direct(&send);
    snd_seq_event_output_direct(seq, &send);
    // Delivery takes an unknown short time; polling with a limit returns as soon as the message is
    // there and fails after ten seconds if it does not come.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (received.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(received.load(), 0x0507B1u);
    backend.CloseInput(input);
    backend.CloseOutput(output);
    snd_seq_close(seq);
}
