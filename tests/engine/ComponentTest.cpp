// Components as board objects: pin layout and bounds, hit tests, rebuilding
// pins, captions, the hint text and the two base stream records with their
// version gates.
#include "support/TestComponents.h"

#include "engine/Globals.h"
#include "engine/Platine.h"
#include "engine/Segment.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A component with nothing but its pins, so the layout tests below can ask for whatever numbers of
// inputs and outputs they need.
class TPins : public TGrundBT {
public:
    TPins(Integer inputs, Integer outputs)
    {
        SetInputCount(inputs);
        SetOutputCount(outputs);
    }
};

// AfterConstruction is called by hand because make_unique runs only the constructor. Mirroring
// comes last, on a component whose pins already exist.
std::unique_ptr<TPins> Make(Integer inputs, Integer outputs, bool mirrored = false)
{
    auto c = std::make_unique<TPins>(inputs, outputs);
    c->AfterConstruction();
    c->SetMirrored(mirrored);
    return c;
}

// The body is 100 wide and 40 * (2 + 1) = 120 high. Pin ends lie 40 outside it, at x = 300 - 40 =
// 260 and 400 + 40 = 440. The two inputs stand 40 apart, and the single output sits at half
// height, 300 + 60.
TEST(PinLayout, TwoInputsOneOutput)
{
    auto c = Make(2, 1);
    EXPECT_EQ(c->BodyRect, Rect(300, 300, 400, 420));
    EXPECT_EQ(Point(c->Inputs[0].X, c->Inputs[0].Y), Point(260, 340));
    EXPECT_EQ(Point(c->Inputs[1].X, c->Inputs[1].Y), Point(260, 380));
    EXPECT_EQ(Point(c->Outputs[0].X, c->Outputs[0].Y), Point(440, 360));
    // Mirroring is a half turn about the body's centre (350, 360), not just a change of sides:
    // input 0 goes from (260, 340) to (440, 380), so the inputs now count from the bottom.
    c->SetMirrored(true);
    EXPECT_EQ(Point(c->Inputs[0].X, c->Inputs[0].Y), Point(440, 380));
    EXPECT_EQ(Point(c->Inputs[1].X, c->Inputs[1].Y), Point(440, 340));
    EXPECT_EQ(Point(c->Outputs[0].X, c->Outputs[0].Y), Point(260, 360));
    EXPECT_EQ(c->Inputs[0].StubLength, 40);
}

// N inputs face M outputs, with M the larger side. The expected offsets are the body height 40 *
// (M + 1) divided by N + 1, rounded to steps of 20. For 3 of 4 that is 200 / 4 = 50, or 2.5 steps,
// which gives 2 steps = 40; for 3 of 6 it is 70, or 3.5 steps, which gives 4 steps = 80. Rounding
// halves up would break the rows 3 of 4 and 3 of 8.
TEST(PinLayout, FirstPinOffsetRoundsHalfToEven)
{
    struct TCase {
        Integer N, M, Offset;
    };
    for (const TCase& t : {TCase{1, 1, 40}, TCase{2, 2, 40}, TCase{1, 2, 60}, TCase{2, 3, 60},
                           TCase{3, 4, 40}, TCase{3, 6, 80}, TCase{3, 8, 80}}) {
        auto c = Make(t.N, t.M);
        EXPECT_EQ(c->Inputs[0].Y - c->Y, t.Offset) << t.N << " of " << t.M;
        // Only the first pin's offset is rounded; the following pins keep a distance of 40
        // whatever the body height.
        EXPECT_EQ(c->Inputs[t.N - 1].Y - c->Inputs[0].Y, 40 * (t.N - 1));
    }
}

// Y grows downwards. Unmirrored outputs count from the bottom up, opposite to the inputs, and
// mirroring turns this round.
TEST(PinLayout, LastOutputOnTop)
{
    auto c = Make(0, 3);
    EXPECT_LT(c->Outputs[2].Y, c->Outputs[0].Y);
    auto m = Make(0, 3, true);
    EXPECT_GT(m->Outputs[2].Y, m->Outputs[0].Y);
}

// The height is 40 * (larger count + 1), so 5 outputs give 240. Without pins it is 80, as for one
// pin. The width grows in steps: 100 at 4 pins, 140 at 5 and 8, 160 at 9.
TEST(PinLayout, BodyWidthAndHeightFollowTheLargerSide)
{
    struct TCase {
        Integer In, Out, Width, Height;
    };
    for (const TCase& t : {TCase{0, 0, 100, 80}, TCase{4, 1, 100, 200}, TCase{2, 5, 140, 240},
                           TCase{8, 8, 140, 360}, TCase{9, 0, 160, 400}}) {
        auto c = Make(t.In, t.Out);
        EXPECT_EQ(c->BodyRect.Width(), t.Width);
        EXPECT_EQ(c->BodyRect.Height(), t.Height);
    }
}

// The bounds lie 8 outside the body, but 68 outside on a side with pins: 300 - 68 = 232 and 400 +
// 68 = 468. A component without pins gets the wide margin on the left, mirrored or not.
TEST(Bounds, GrowTowardsThePinSides)
{
    struct TCase {
        Integer In, Out;
        bool Mirrored;
        TRect Bounds;
    };
    // Body 300,300 .. 400,y
    for (const TCase& t : {TCase{2, 1, false, Rect(232, 292, 468, 428)}, TCase{2, 1, true, Rect(232, 292, 468, 428)},
                           TCase{1, 0, false, Rect(232, 292, 408, 388)}, TCase{1, 0, true, Rect(292, 292, 468, 388)},
                           TCase{0, 1, false, Rect(292, 292, 468, 388)}, TCase{0, 0, false, Rect(232, 292, 408, 388)},
                           TCase{0, 0, true, Rect(232, 292, 408, 388)}}) {
        auto c = Make(t.In, t.Out, t.Mirrored);
        EXPECT_EQ(c->GetBounds(), t.Bounds) << t.In << "/" << t.Out << " mirrored " << t.Mirrored;
    }
}

TEST(Bounds, HitTestMapsBoundsToDevice)
{
    auto c = Make(1, 1);
    TCanvas canvas;   // 254 units are 127 pixels: half a pixel per unit
    canvas.SetMapMode(TMapMode::MM_ANISOTROPIC);
    canvas.SetWindowExt(254, 254);
    canvas.SetViewportExt(127, 127);
    // The origin shifts the picture 10 pixels to the left, so the left bound 232 lands at 232 / 2
    // - 10 = 106.
    canvas.SetViewportOrg(-10, 0);
    // Bounds 232,292 .. 468,388 -> pixels 106,146 .. 224,194
    EXPECT_TRUE(c->HitTest(Point(106, 146), canvas));
    // The right and bottom edges are exclusive: pixel 223 is the last one inside, and 224, where
    // the bound itself falls, is outside.
    EXPECT_TRUE(c->HitTest(Point(223, 193), canvas));
    EXPECT_FALSE(c->HitTest(Point(224, 150), canvas));
    EXPECT_FALSE(c->HitTest(Point(105, 150), canvas));
}

TEST(Pins, RebuildOnlyWhenTheCountChanges)
{
    auto c = Make(2, 2);
    int before = 0, changed = 0;
    c->OnBeforePinsChange = [&](TIOBauteil*) { ++before; };
    c->OnPinsChanged = [&](TIOBauteil*) { ++changed; };
    // The flag serves as a marker: it survives as long as the pins are kept and is lost when they
    // are rebuilt.
    c->Inputs[1].Inverted = true;
    c->SetInputCount(2);
    c->SetOutputCount(2);
    // Nothing to rebuild: the board is not told to detach the wires.
    EXPECT_EQ(before, 0);
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(c->Inputs[1].Inverted);

    c->SetInputCount(3);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(c->Inputs[1].Inverted);
    // Names are numbered from 0, so the third input is E2.
    EXPECT_EQ(c->Inputs[2].Name, "E2");
    c->SetOutputCount(1);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(c->Outputs[0].Name, "A0");
    EXPECT_TRUE(c->Outputs[0].WiredGroup.empty());
    // Three inputs are now the larger side: 40 * (3 + 1) = 160.
    EXPECT_EQ(c->BodyRect.Height(), 160);   // laid out again
}

TEST(Pins, RebuiltOutputsLeaveNoLinksBehind)
{
    // A probe reading a source on the same board loses its source when the
    // source's outputs are rebuilt or the source is removed.
    TPlatine board;
    auto* source = CreateBauteil<TBTTestSource>();
    auto* other = CreateBauteil<TBTTestSource>();
    auto* probe = CreateBauteil<TBTTestProbe>();
    // The casts give the braced list one element type; three different pointer types would not
    // compile.
    for (TBauteil* o : {static_cast<TBauteil*>(source), static_cast<TBauteil*>(other), static_cast<TBauteil*>(probe)})
        board.InsertObject(o);
    // The links are set directly, without wires, so clearing them cannot be a by-product of
    // detaching a wire.
    probe->Inputs[0].Source = source->Outputs[0].MarkReferenced();
    // Each output's group lists all members, itself included. An output left alone therefore keeps
    // a group of one, not an empty one.
    for (TBauteilPin* pin : {&source->Outputs[0], &other->Outputs[0]})
        pin->WiredGroup = {&source->Outputs[0], &other->Outputs[0]};
    source->SetOutputCount(2);
    EXPECT_EQ(probe->Inputs[0].Source, nullptr);
    EXPECT_EQ(other->Outputs[0].WiredGroup, std::vector<TBauteilPin*>{&other->Outputs[0]});

    // The second way to lose a source: the whole component goes. From the removal on, only the
    // probe is looked at.
    probe->Inputs[0].Source = other->Outputs[0].MarkReferenced();
    board.RemoveObject(other);
    EXPECT_EQ(probe->Inputs[0].Source, nullptr);
}

// A gate whose type name has two lines, as some components' have.
class TTwoLineGate : public TBTTestGate {
public:
    AnsiString GetTypeName() const override { return "Test\rUND"; }
};

// CR LF, a lone CR and a lone LF each become one blank. Only a text identical to the type name
// keeps its break: "Test\rUND" stays, while "Test\r\nUND" differs by one character and becomes
// "Test UND".
TEST(Caption, DefaultsToTheTypeNameAndTakesLineBreaksAsBlanks)
{
    std::unique_ptr<TBTTestGate> gate(CreateBauteil<TBTTestGate>());
    EXPECT_EQ(gate->GetCaption(), "TESTUND");
    std::unique_ptr<TTwoLineGate> twoLines(CreateBauteil<TTwoLineGate>());
    EXPECT_EQ(twoLines->GetCaption(), "Test\rUND");
    const struct {
        const char* Text;
        const char* Caption;
    } cases[] = {
        {"Al\r\narm\rnow\nhere", "Al arm now here"},
        // The type name stands as the default caption does.
        {"Test\rUND", "Test\rUND"},
        {"Test\r\nUND", "Test UND"},
        {"Test\nUND", "Test UND"},
    };
    for (const auto& c : cases) {
        twoLines->SetCaption(c.Text);
        EXPECT_EQ(twoLines->GetCaption(), c.Caption) << c.Text;
    }
}

// The parts are joined by CR. A caption equal to the type name is left out so the name does not
// appear twice, and an empty designator takes the number with it.
TEST(Hint, DesignatorNumberCaptionAndTypeName)
{
    std::unique_ptr<TBTTestGate> gate(CreateBauteil<TBTTestGate>());
    gate->SetNumber(3);
    EXPECT_EQ(gate->GetHintText(), "TAND 3\rTESTUND");
    gate->SetCaption("Alarm");
    EXPECT_EQ(gate->GetHintText(), "TAND 3\rAlarm\rTESTUND");
    gate->Designator = "";
    EXPECT_EQ(gate->GetHintText(), "Alarm\rTESTUND");
}

TEST(Selection, StubsFollowTheComponent)
{
    TPlatine board;
    auto* gate = CreateBauteil<TBTTestGate>();
    board.InsertObject(gate);
    gate->SetSelected(true);
    // Stubs are segments with a selection flag of their own, so the component has to pass its
    // state on to them.
    for (const TBauteilPin* pin : {&gate->Inputs[0], &gate->Inputs[1], &gate->Outputs[0]})
        EXPECT_TRUE(pin->Stub->Selected);
    gate->SetSelected(false);
    EXPECT_FALSE(gate->Outputs[0].Stub->Selected);
}

// ---- Base records

std::vector<Byte> Record(TBauteil& object)
{
    TMemoryStream stream;
    {
        // The inner block ends the writer's life before the bytes are taken, so that output it may
        // still hold back is in the stream by then.
        TWriter writer(stream);
        object.WriteData(stream, writer);
    }
    return stream.Bytes();
}

// The version is that of the surrounding file and decides which fields are expected; it is
// separate from the DataVersion that opens the record. Stream errors pass through to the caller.
void ReadRecord(TBauteil& object, const std::vector<Byte>& bytes, Byte version)
{
    TMemoryStream stream(bytes);
    TReader reader(stream);
    object.ReadData(stream, reader, version);
}

// The settings differ from a new gate's, so a field that is not written, or not reset on reading,
// shows up in the comparisons.
std::unique_ptr<TBTTestGate> ConfiguredGate()
{
    std::unique_ptr<TBTTestGate> gate(CreateBauteil<TBTTestGate>());
    gate->Inputs[0].Inverted = true;
    gate->RuntimeAdjustable = true;
    gate->SetCaption("Alarm");
    return gate;
}

// Each value starts with a type byte: 02, 03 and 04 are integers of one, two and four bytes, low
// byte first (2C 01 is 0x012C = 300), 08 is false, 09 true, and 06 a string with a length byte.
// The damaged records below patch this one by position: X at 2, the input count at 8, the output
// count at 10.
const std::vector<Byte> GateRecord = {
    0x02, 0x02,                               // DataVersion 2
    0x03, 0x2C, 0x01, 0x03, 0x2C, 0x01,       // X, Y = 300
    0x02, 0x02, 0x02, 0x01,                   // 2 inputs, 1 output
    0x08,                                     // not mirrored
    0x09, 0x08, 0x08,                         // inversion: E0, E1, A0
    0x09,                                     // adjustable at run time
    0x06, 0x05, 'A', 'l', 'a', 'r', 'm',      // caption
    0x02, 0x07,                               // the gate's own field
};

TEST(BaseRecord, WrittenFieldByField)
{
    EXPECT_EQ(Record(*ConfiguredGate()), GateRecord);
}

// A component saved with its default caption reads back unchanged, a line
// break in its type name included.
TEST(BaseRecord, ADefaultCaptionOfTwoLinesReadsBackAsWritten)
{
    std::unique_ptr<TTwoLineGate> saved(CreateBauteil<TTwoLineGate>());
    const std::vector<Byte> record = Record(*saved);
    for (Byte version : {Byte{46}, InMemoryVersion}) {
        std::unique_ptr<TTwoLineGate> gate(CreateBauteil<TTwoLineGate>());
        // Another caption first, so the default one can only come from the record.
        gate->SetCaption("Alarm");
        ReadRecord(*gate, record, version);
        EXPECT_EQ(gate->GetCaption(), "Test\rUND");
        EXPECT_EQ(Record(*gate), record);
    }
}

TEST(BaseRecord, ReadBackInMemoryAndFromFiles)
{
    for (Byte version : {Byte{46}, InMemoryVersion}) {
        std::unique_ptr<TBTTestGate> gate(CreateBauteil<TBTTestGate>());
        // Cleared so that the 7 at the record's end has to be read to pass.
        gate->Threshold = 0;
        ReadRecord(*gate, GateRecord, version);
        EXPECT_EQ(Record(*gate), GateRecord) << int(version);
        EXPECT_EQ(gate->Inputs[0].X, 260);   // laid out at the stored place
    }
}

// A field missing from an older record must fall back to its default, not keep what the object
// held before. Hence each read starts from a configured gate.
TEST(BaseRecord, VersionGates)
{
    // Version 2: no inversion flags, no run-time flag, no caption.
    const std::vector<Byte> v2 = {0x02, 0x02, 0x02, 0x14, 0x02, 0x28, 0x02, 0x02, 0x02, 0x01, 0x09};
    std::unique_ptr<TBTTestGate> gate = ConfiguredGate();
    // ConfiguredGate inverts only input 0; this makes the reset of an output visible too.
    gate->Outputs[0].Inverted = true;
    ReadRecord(*gate, v2, 2);
    EXPECT_EQ(Point(gate->X, gate->Y), Point(20, 40));
    EXPECT_TRUE(gate->Mirrored);
    EXPECT_FALSE(gate->Inputs[0].Inverted);
    EXPECT_FALSE(gate->Outputs[0].Inverted);
    EXPECT_FALSE(gate->RuntimeAdjustable);
    EXPECT_EQ(gate->GetCaption(), "TESTUND");
    EXPECT_EQ(gate->Threshold, 7);   // the gate's own field is newer still

    // Version 39: inversion flags, still no caption.
    const std::vector<Byte> v39 = {0x02, 0x02, 0x02, 0x14, 0x02, 0x28, 0x02, 0x02, 0x02, 0x01, 0x08, 0x08, 0x09, 0x09};
    // A fresh gate, as the first read has already cleared the settings. Its inverted E0 has to be
    // overwritten by the record's 08, and the flags 08 09 09 stand for E0, E1 and A0.
    gate = ConfiguredGate();
    ReadRecord(*gate, v39, 39);
    EXPECT_FALSE(gate->Inputs[0].Inverted);
    EXPECT_TRUE(gate->Inputs[1].Inverted);
    EXPECT_TRUE(gate->Outputs[0].Inverted);
    EXPECT_EQ(gate->GetCaption(), "TESTUND");
}

// While LibraryLoading is set, the stored caption "Alarm" is read but not taken over; the run-time
// flag in front of it still is.
TEST(BaseRecord, LibraryEntriesKeepTheirTypeNames)
{
    std::unique_ptr<TBTTestGate> gate(CreateBauteil<TBTTestGate>());
    LibraryLoading = true;
    ReadRecord(*gate, GateRecord, 46);
    // The flag is global, so it is put back before other tests read records.
    LibraryLoading = false;
    EXPECT_EQ(gate->GetCaption(), "TESTUND");
    EXPECT_TRUE(gate->RuntimeAdjustable);
}

TEST(BaseRecord, DamagedRecordsRaiseTheStreamError)
{
    // Puts the replacement in place of two bytes at the given position. That covers the counts at
    // 8 and 10 completely; X at 2 has three bytes, and its last one stays behind the inserted
    // string.
    auto patched = [](std::size_t at, std::vector<Byte> replacement) {
        std::vector<Byte> bytes(GateRecord.begin(), GateRecord.begin() + at);
        bytes.insert(bytes.end(), replacement.begin(), replacement.end());
        bytes.insert(bytes.end(), GateRecord.begin() + at + 2, GateRecord.end());
        return bytes;
    };
    // The counts are well-formed integers with impossible values: 02 FF is a signed byte, -1, and
    // 03 01 10 is 0x1001 = 4097. The cut after 20 bytes falls inside the caption, which announces
    // five letters and has only the "A".
    const std::vector<std::vector<Byte>> damaged = {
        patched(8, {0x04, 0x00, 0x00, 0x00, 0x10}),   // 2^28 inputs
        patched(8, {0x02, 0xFF}),                     // -1 inputs
        patched(10, {0x03, 0x01, 0x10}),              // 4097 outputs
        patched(2, {0x06, 0x00}),                     // a string where X belongs
        std::vector<Byte>(GateRecord.begin(), GateRecord.begin() + 20),   // cut short
    };
    for (const auto& bytes : damaged) {
        // A new gate for each record, since a read that fails midway may leave some fields already
        // changed.
        std::unique_ptr<TBTTestGate> gate(CreateBauteil<TBTTestGate>());
        EXPECT_THROW(ReadRecord(*gate, bytes, 46), EReadError);
    }
}

} // namespace
