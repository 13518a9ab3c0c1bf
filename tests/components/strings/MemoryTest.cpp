// The text multiplexer, hold and buffer: selection and rebuilding, edges and
// their order within a step, clearing, and the retained texts surviving a
// stop and a start through the program's retained-state file.
#include "StringRig.h"

#include "platform/AnsiUtf8.h"
#include "project/RunStateFile.h"
#include "support/ByteSweep.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

// Checks components that remember text from one step to the next, so most tests run a chain of
// steps and read the outputs between them. A rig test sets all input texts, calls Step and then
// reads the results; an edge appears only when two successive steps carry different levels. The
// tests of rebuilding and of retained state use a board instead, where components can be wired,
// saved and loaded. Many texts hold a zero byte or 0xFF, so a result cut at a terminator fails the
// comparison.
class TextMemory : public StringTest {};

// Builds the inputs in pin order: enable, kind + 1 select bits with the lowest first, then 2 <<
// kind channel texts. Kind 1 with select 2 gives "5", "0", "5" and ch0 to ch3, seven inputs in
// all.
std::vector<std::optional<AnsiString>> MuxInputs(Integer kind, unsigned select, bool enabled)
{
    std::vector<std::optional<AnsiString>> inputs{enabled ? "5" : "0"};
    for (Integer s = 0; s <= kind; ++s)
        inputs.emplace_back((select >> s & 1) ? "5" : "0");
    // The s suffix keeps the zero byte and what follows it; a plain literal would end there when
    // made into a string.
    for (Integer c = 0; c < (2 << kind); ++c)
        inputs.emplace_back("ch" + std::to_string(c) + "\0\xFF"s);
    return inputs;
}

TEST_F(TextMemory, MultiplexerSelectsEachChannelOfEachKind)
{
    for (Integer kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        TStringRig rig("TBTStrMux", MuxInputs(kind, 0, true), TBTStrMux::KindInputs[kind]);
        auto* mux = static_cast<TBTStrMux*>(rig.C);
        EXPECT_EQ(mux->ChannelKind(), kind);
        EXPECT_EQ(mux->Inputs[0].Name, "EN");
        // The select pins fill indexes 1 to 1 + kind and the channels follow. For kind 2, S2 is at
        // 3, $0 at 4 and the last pin is $7.
        EXPECT_EQ(mux->Inputs[static_cast<std::size_t>(1 + kind)].Name, "S" + std::to_string(kind));
        EXPECT_EQ(mux->Inputs[static_cast<std::size_t>(2 + kind)].Name, "$0");
        EXPECT_EQ(mux->Inputs.back().Name, "$" + std::to_string((2 << kind) - 1));
        for (unsigned select = 0; select < (2u << kind); ++select) {
            rig.Set(MuxInputs(kind, select, true));
            rig.Step();
            EXPECT_EQ(rig.Text(0), "ch" + std::to_string(select) + "\0\xFF"s);
        }
        // Channel 1 holds a text, so an empty result can come only from the low enable.
        rig.Set(MuxInputs(kind, 1, false));
        rig.Step();
        EXPECT_EQ(rig.Text(0), "");
    }
}

TEST_F(TextMemory, MultiplexerWithOpenControlsTakesTheLastChannel)
{
    // An open enable counts as high and an open S0 as 1, which selects channel 1.
    TStringRig rig("TBTStrMux", {Open, Open, "a", "b"});
    rig.Step();
    EXPECT_EQ(rig.Text(0), "b");
    rig.C->ResetForStart();
    EXPECT_EQ(rig.Text(0), "");
}

TEST_F(TextMemory, MultiplexerRebuildKeepsOrDropsPins)
{
    TTestBoard t;
    auto* mux = PlaceAs<TBTStrMux>(t, "TBTStrMux", 1000, 100);
    mux->SetChannels(3);
    // One enable, four selects and sixteen channels make 21 pins.
    EXPECT_EQ(mux->InputCount, 21);
    EXPECT_EQ(mux->Inputs[4].Name, "S3");
    EXPECT_EQ(mux->Inputs[20].Name, "$15");
    auto* source = t.Place<TBTTestTextSource>(100, 100);
    // Index 5 is $0 while the kind is 3, after the enable and four selects.
    t.Connect(source, 0, mux, 5);
    mux->SetChannels(3);   // the same kind: nothing rebuilt
    EXPECT_EQ(mux->Inputs[5].Source, &source->Outputs[0]);
    mux->SetChannels(0);
    EXPECT_EQ(mux->InputCount, 4);
    EXPECT_EQ(mux->Inputs[1].Name, "S0");
    EXPECT_EQ(mux->Inputs[2].Name, "$0");
    EXPECT_EQ(mux->Inputs[3].Name, "$1");
    // The wire was on the former $0 at index 5; a change of kind drops it and does not carry it to
    // the new pin of the same name.
    EXPECT_EQ(mux->Inputs[2].Source, nullptr);
}

TEST_F(TextMemory, HoldFollowsWhileHighAndKeepsWhileLow)
{
    // An open control pin counts as high, so the text passes through.
    TStringRig rig("TBTStrHold", {"a\0"s, Open});
    rig.Step();
    EXPECT_EQ(rig.Text(0), "a\0"s);
    TStringRig held("TBTStrHold", {"one", "5"});
    held.Step();
    held.Set({"two", "0"});
    held.Step();
    EXPECT_EQ(held.Text(0), "one");
    held.Set({"three", "5"});
    held.Step();
    EXPECT_EQ(held.Text(0), "three");
    held.C->ResetForStart();
    EXPECT_EQ(held.Text(0), "");
    EXPECT_EQ(static_cast<TBTStrHold*>(held.C)->Held, "");
}

// Inputs: "$", "|W", "|R", "/CLR", "N".
class TBufferRig {
public:
    TBufferRig() : rig("TBTStrBuffer", {"", "5", "5", "5", "0"}) { rig.C->ResetForStart(); }
    // The flags w and r are plain levels, so an edge takes two calls, true and then false. The
    // clear flag is inverted because /CLR acts when low.
    void Step(const AnsiString& text, bool w, bool r, Integer n = 0, bool clear = false)
    {
        rig.Set({text, w ? "5" : "0", r ? "5" : "0", clear ? "0" : "5", std::to_string(n)});
        rig.Step();
    }
    const AnsiString& Buf() const { return rig.Text(0); }
    const AnsiString& Data() const { return rig.Text(1); }
    TStringRig rig;
};

TEST_F(TextMemory, BufferAppendsOnFallingWriteAndTakesOnFallingRead)
{
    TBufferRig b;
    // High from the start is no edge: the levels start low.
    b.Step("x", true, true, 0);
    EXPECT_EQ(b.Buf(), "");
    b.Step("ab\0"s, false, true, 0);   // falling W appends once
    EXPECT_EQ(b.Buf(), "ab\0"s);
    // W stays low, so there is no new edge and the same text is not appended again.
    b.Step("ab\0"s, false, true, 0);
    EXPECT_EQ(b.Buf(), "ab\0"s);
    b.Step("\xFF", true, true, 0);
    b.Step("\xFF", false, false, 0);   // N = 0: nothing taken
    EXPECT_EQ(b.Data(), "");
    EXPECT_EQ(b.Buf(), "ab\0\xFF"s);
    // R was left low by the step before and must go high first, or the next step would have no
    // falling edge.
    b.Step("", false, true, 2);
    b.Step("", false, false, 2);
    EXPECT_EQ(b.Data(), "ab");
    EXPECT_EQ(b.Buf(), "\0\xFF"s);
    b.Step("", false, true, 99);
    b.Step("", false, false, 99);   // more than there is: all of it
    EXPECT_EQ(b.Data(), "\0\xFF"s);
    EXPECT_EQ(b.Buf(), "");
}

TEST_F(TextMemory, BufferWritesBeforeItReadsInOneStep)
{
    TBufferRig b;
    b.Step("old", true, true, 0);
    b.Step("old", false, true, 0);
    b.Step("new", true, true, 0);
    // The write makes "oldnew", from which five characters are taken and "w" remains. Reading
    // first would give "old" and leave "new".
    b.Step("new", false, false, 5);   // both edges in one step
    EXPECT_EQ(b.Data(), "oldne");
    EXPECT_EQ(b.Buf(), "w");
}

TEST_F(TextMemory, BufferClearHoldsEverythingEmpty)
{
    TBufferRig b;
    b.Step("abc", true, true);
    b.Step("abc", false, true);
    for (int step = 0; step < 2; ++step) {
        // In the first pass R falls with N = 3 while the buffer holds "abc", yet Data stays empty:
        // the clear overrides the read.
        b.Step("abc", true, false, 3, true);
        EXPECT_EQ(b.Buf(), "");
        EXPECT_EQ(b.Data(), "");
    }
    // The levels were cleared to low: W high after the clear is no edge.
    b.Step("abc", true, true, 3);
    EXPECT_EQ(b.Buf(), "");
}

// Awkward texts and the texts of bytes from outside (the earlier forms of a
// kept letter among them) come back byte for byte.
TEST_F(TextMemory, RetainedTextsSurviveStopAndStart)
{
    QTemporaryDir dir;
    const AnsiString project = dir.path().toStdString() + "/p.prj";
    std::vector<AnsiString> texts = {"line 1\r\nline 2\0end \xE4\xFF "s};
    for (const std::string& bytes : DeviceByteRuns())
        texts.push_back(AnsiFromDeviceBytes(bytes));

    TTestBoard t;
    auto* hold = PlaceAs<TBTStrHold>(t, "TBTStrHold", 1000, 100);
    auto* buffer = PlaceAs<TBTStrBuffer>(t, "TBTStrBuffer", 1000, 600);
    t.Board().PrepareSimulation();   // numbers them and resets them
    for (const AnsiString& awkward : texts) {
        SCOPED_TRACE(QByteArray::fromStdString(awkward).toHex(' ').toStdString());
        // The fields are set directly, without a step, so the outputs checked after the load must
        // have been filled by the load.
        hold->Held = awkward;
        buffer->Buffer = awkward;
        buffer->Data = "\0"s;
        {
            // The inner scope ends this file object before another opens the same project, so the
            // load does not use the object that saved.
            TRunStateFile ini(project);
            t.Board().SaveComponentStates(ini);
            // This pins the section name and key under which the text is stored; the default "?"
            // tells a missing key from a stored text.
            EXPECT_EQ(ini.ReadString(t.Board().BoardName() + ".$HLD" + std::to_string(hold->Number), "Hold", "?"),
                      awkward);
        }
        // The next start resets, then restores.
        hold->ResetForStart();
        buffer->ResetForStart();
        TRunStateFile ini(project);
        t.Board().LoadComponentStates(ini, 0);
        EXPECT_EQ(hold->Held, awkward);
        EXPECT_EQ(buffer->Buffer, awkward);
        EXPECT_EQ(buffer->Data, "\0"s);
        // The buffer shows its texts at once.
        EXPECT_EQ(buffer->Outputs[0].Text, awkward);
        EXPECT_EQ(buffer->Outputs[1].Text, "\0"s);
    }
}

TEST_F(TextMemory, MissingStateKeysReadAsEmptyTexts)
{
    QTemporaryDir dir;
    TTestBoard t;
    auto* buffer = PlaceAs<TBTStrBuffer>(t, "TBTStrBuffer", 1000, 600);
    // Filled beforehand, so that an empty buffer afterwards shows that loading overwrites a text
    // whose key is missing.
    buffer->Buffer = "x";
    TRunStateFile ini(dir.path().toStdString() + "/none.prj");
    t.Board().LoadComponentStates(ini, 0);
    EXPECT_EQ(buffer->Buffer, "");
    EXPECT_EQ(buffer->Data, "");
}

} // namespace
