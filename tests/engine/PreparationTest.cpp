// The simulation start: net numbering over wires and macro pins, input
// links to the first driving output, wired-output groups, run lists, the
// idle hook of devices, DDE client conversations, and what a failing
// component leaves behind.
#include "SimulationBoard.h"

#include "engine/DdeInterfaces.h"
#include "engine/Globals.h"
#include "engine/Makro.h"
#include "engine/ShellHooks.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Places components and wires on a small board, calls PrepareSimulation and then reads the results
// straight from the pins, wires and run lists, with a Step where a value has to travel as well.
// Placing comes first in each test because nets, drivers and lists are worked out at the start,
// and object order decides numbering and which output leads. Later tests stop and start again, or
// make a device throw, to check that no state survives from the earlier run. The fixture owns the
// board, while progress hooks and the conversation factory are global and are put back after each
// test.
class PreparationTest : public ::testing::Test {
protected:
    // Runs while the board still exists, since the fixture's members are destroyed only
    // afterwards. The hooks have to go here because a test may have filled them with lambdas that
    // refer to its own local variables, which are gone by now.
    void TearDown() override
    {
        ResetGlobals();
        ShellHooks.Progress = {};
        CreateDdeConversation = nullptr;
    }
    // Declared before the reference below, which is bound to this object's board during
    // construction.
    TTestBoard t;
    TPlatine& board = t.Board();
};

TEST_F(PreparationTest, CrossingWiresStaySeparateAndATJoins)
{
    // A cross: no end point on the other wire.
    board.AddWireAndNormalise({100, 500}, {500, 500});
    // Meets the first wire at (300, 500), which is inside both wires and an end of neither.
    board.AddWireAndNormalise({300, 300}, {300, 700});
    // A T: the stem ends in the middle of the bar, which is split there.
    board.AddWireAndNormalise({100, 1000}, {500, 1000});
    // Starts at (300, 1000), inside the bar from x = 100 to x = 500, so the bar becomes 100..300
    // and 300..500. Four wires added thus give five segments.
    board.AddWireAndNormalise({300, 1000}, {300, 1200});
    board.PrepareSimulation();

    const std::vector<TSegment*> wires = FreeWires(board);
    // Stops the test on a wrong count, because the checks below index up to wires[4].
    ASSERT_EQ(wires.size(), 5u);   // the bar of the T is now two pieces
    EXPECT_NE(wires[0]->Net, wires[1]->Net);
    EXPECT_EQ(wires[2]->Net, wires[3]->Net);
    EXPECT_EQ(wires[2]->Net, wires[4]->Net);
    EXPECT_NE(wires[2]->Net, wires[0]->Net);
    EXPECT_NE(wires[2]->Net, wires[1]->Net);
}

// Numbers are handed out per net, not per pin: the wired probe shares net 1 with the source, so
// the macro's unwired outer pins are next with 2 and 3.
TEST_F(PreparationTest, NetsAreNumberedInOrderOfFirstAppearance)
{
    auto* source = t.Place<TBTTestSource>(100, 100);
    auto* probe = t.Place<TBTTestProbe>(500, 100);
    TMakro* macro = t.PlaceMacro(100, 600, 2);
    auto* inner = PlaceOn<TBTTestSource>(*macro->InnerBoard(), 600, 100);
    Wire(board, source, 0, probe, 0);
    board.PrepareSimulation();

    // The first object's stub opens net 1; everything on the root board is
    // numbered before the inner board, and numbers have no gaps.
    EXPECT_EQ(source->Outputs[0].Stub->Net, 1);
    EXPECT_EQ(probe->Inputs[0].Stub->Net, 1);
    EXPECT_EQ(macro->Inputs[0].Stub->Net, 2);
    EXPECT_EQ(macro->Outputs[0].Stub->Net, 3);
    // The macro's two pin components share nets 2 and 3 with its outer pins, so this source is the
    // first object inside that needs a new number.
    EXPECT_EQ(inner->Outputs[0].Stub->Net, 4);
    for (TSegment* wire : FreeWires(board))
        EXPECT_EQ(wire->Net, 1);
}

TEST_F(PreparationTest, EveryInputOfANetReadsItsOutput)
{
    auto* source = t.Place<TBTTestSource>(100, 100);
    auto* a = t.Place<TBTTestProbe>(500, 100);
    auto* b = t.Place<TBTTestProbe>(500, 400);
    Wire(board, source, 0, a, 0);
    Wire(board, source, 0, b, 0);
    board.PrepareSimulation();

    EXPECT_EQ(a->Inputs[0].Source, &source->Outputs[0]);
    EXPECT_EQ(b->Inputs[0].Source, &source->Outputs[0]);
    for (TSegment* wire : FreeWires(board))
        EXPECT_EQ(wire->Driver, &source->Outputs[0]);
    // A single driver still has a group, holding just itself. The pins of a macro differ: their
    // group stays empty.
    EXPECT_EQ(source->Outputs[0].WiredGroup, std::vector<TBauteilPin*>{&source->Outputs[0]});
}

// A net without an output gets no driver, so both the inputs and the wire between them keep null
// pointers.
TEST_F(PreparationTest, ANetOfInputsOnlyStaysUnconnected)
{
    auto* a = t.Place<TBTTestProbe>(100, 100);
    auto* b = t.Place<TBTTestProbe>(500, 400);
    DrawWire(board, PinEnd(a->Inputs[0]), PinEnd(b->Inputs[0]));
    board.PrepareSimulation();

    EXPECT_EQ(a->Inputs[0].Source, nullptr);
    EXPECT_EQ(b->Inputs[0].Source, nullptr);
    for (TSegment* wire : FreeWires(board))
        EXPECT_EQ(wire->Driver, nullptr);
    board.Step();
    // An input without a source reads as logic high, and stepping with null links has to work.
    EXPECT_TRUE(a->Readings[0].Logic);
}

// The leader is the output that the inputs read. Each member carries the same group list in the
// same order, leader first, so either output can reach the others.
TEST_F(PreparationTest, OutputsOnOneNetFormAWiredGroupLedByTheFirst)
{
    auto* s1 = t.Place<TBTTestSource>(100, 100);
    auto* s2 = t.Place<TBTTestSource>(100, 400);
    auto* probe = t.Place<TBTTestProbe>(600, 250);
    Wire(board, s1, 0, probe, 0);
    Wire(board, s2, 0, probe, 0);

    board.PrepareSimulation();
    TBauteilPin* q1 = &s1->Outputs[0];
    TBauteilPin* q2 = &s2->Outputs[0];
    EXPECT_EQ(probe->Inputs[0].Source, q1);
    EXPECT_EQ(q1->WiredGroup, (std::vector<TBauteilPin*>{q1, q2}));
    EXPECT_EQ(q2->WiredGroup, (std::vector<TBauteilPin*>{q1, q2}));

    // The object order decides: s2 sent to the back leads after the next start.
    s2->SetSelected(true);
    // Moves the selected s2 ahead of s1 in object order. The links change only with the
    // PrepareSimulation that follows.
    board.SendToBack();
    board.PrepareSimulation();
    EXPECT_EQ(probe->Inputs[0].Source, q2);
    EXPECT_EQ(q1->WiredGroup, (std::vector<TBauteilPin*>{q2, q1}));

    // Both write through the group: a wired OR.
    s1->Values = {5.0L};
    // The probe reads through q2, whose own source supplies 0.0, so a reading of 5.0 can only have
    // come from s1 by way of the group.
    s2->Values = {0.0L};
    board.Step();
    EXPECT_EQ(probe->Readings[0].Value, 5.0L);
}

TEST_F(PreparationTest, MacrosAreExpandedInPlaceWhenTheDriverIsChosen)
{
    // The macro comes first in object order, so the source inside it drives
    // the net before the source that lies after it on the root board.
    TMakro* macro = t.PlaceMacro(100, 100, 2);
    auto* inside = PlaceOn<TBTTestSource>(*macro->InnerBoard(), 0, 600);
    // With two pins, component 1 stands for input 0 and component 2 for output 0, so this wire
    // leads the inner source out to the macro's output.
    Wire(*macro->InnerBoard(), inside, 0, MacroPin(macro, 2), 0);
    auto* outside = t.Place<TBTTestSource>(100, 600);
    auto* probe = t.Place<TBTTestProbe>(700, 300);
    Wire(board, macro, 0, probe, 0);
    Wire(board, outside, 0, probe, 0);
    board.PrepareSimulation();

    EXPECT_EQ(probe->Inputs[0].Source, &inside->Outputs[0]);
    EXPECT_EQ(outside->Outputs[0].WiredGroup, (std::vector<TBauteilPin*>{&inside->Outputs[0], &outside->Outputs[0]}));
    // Holds the real output behind the macro's output pin, not the macro pin itself.
    EXPECT_EQ(macro->OutputDrivers, std::vector<TBauteilPin*>{&inside->Outputs[0]});
    // A macro's own pins have no source and no group.
    EXPECT_EQ(macro->Inputs[0].Source, nullptr);
    EXPECT_TRUE(macro->Outputs[0].WiredGroup.empty());
}

// The link skips the macro: the inner gate reads the outer source's output directly, because the
// outer pin and its pin component carry one net number.
TEST_F(PreparationTest, AMacroPinJoinsTheOuterAndTheInnerNet)
{
    auto* source = t.Place<TBTTestSource>(100, 100);
    TMakro* macro = t.PlaceMacro(500, 100, 2);
    auto* gate = PlaceOn<TBTTestGate>(*macro->InnerBoard(), 600, 300);
    Wire(board, source, 0, macro, 0);
    DrawWire(*macro->InnerBoard(), PinEnd(MacroPin(macro, 1)->Inputs[0]), PinEnd(gate->Inputs[0]));
    board.PrepareSimulation();

    EXPECT_EQ(gate->Inputs[0].Source, &source->Outputs[0]);
    EXPECT_EQ(gate->Inputs[0].Stub->Net, source->Outputs[0].Stub->Net);
    EXPECT_EQ(MacroPin(macro, 1)->Inputs[0].Stub->Net, macro->Inputs[0].Stub->Net);
    EXPECT_EQ(macro->InputDrivers, std::vector<TBauteilPin*>{&source->Outputs[0]});
    // The gate's second input is not wired and must not pick up the driver of its neighbour.
    EXPECT_EQ(gate->Inputs[1].Source, nullptr);
}

// Joining pin components 1 and 2 inside makes input 0 and output 0 one net. The probe therefore
// finds the source although no component lies between them.
TEST_F(PreparationTest, TwoMacroPinsWiredInsideJoinTheOuterNets)
{
    auto* source = t.Place<TBTTestSource>(100, 100);
    TMakro* macro = t.PlaceMacro(500, 100, 2);
    auto* probe = t.Place<TBTTestProbe>(1000, 100);
    Wire(board, source, 0, macro, 0);
    Wire(board, macro, 0, probe, 0);
    DrawWire(*macro->InnerBoard(), PinEnd(MacroPin(macro, 1)->Inputs[0]), PinEnd(MacroPin(macro, 2)->Inputs[0]));
    board.PrepareSimulation();

    EXPECT_EQ(probe->Inputs[0].Source, &source->Outputs[0]);
    EXPECT_EQ(macro->Inputs[0].Stub->Net, macro->Outputs[0].Stub->Net);
}

// One net runs over three boards: from the source to the outer macro's input, on to the inner
// macro's input and from there to the probe.
TEST_F(PreparationTest, NetsPassThroughNestedMacros)
{
    auto* source = t.Place<TBTTestSource>(100, 100);
    TMakro* outer = t.PlaceMacro(500, 100, 2);
    TMakro* inner = PlaceMacroOn(t, *outer->InnerBoard(), 600, 100, 2);
    auto* probe = PlaceOn<TBTTestProbe>(*inner->InnerBoard(), 700, 100);
    Wire(board, source, 0, outer, 0);
    DrawWire(*outer->InnerBoard(), PinEnd(MacroPin(outer, 1)->Inputs[0]), PinEnd(inner->Inputs[0]));
    DrawWire(*inner->InnerBoard(), PinEnd(MacroPin(inner, 1)->Inputs[0]), PinEnd(probe->Inputs[0]));
    board.PrepareSimulation();

    EXPECT_EQ(probe->Inputs[0].Source, &source->Outputs[0]);
    EXPECT_EQ(probe->Inputs[0].Stub->Net, source->Outputs[0].Stub->Net);
    EXPECT_EQ(inner->InputDrivers, std::vector<TBauteilPin*>{&source->Outputs[0]});

    // Both levels are on the run lists and step after their outer board.
    EXPECT_EQ(board.MacroList(), std::vector<TMakro*>{outer});
    // Each board lists only the macros lying directly on it, so the inner macro appears here and
    // not on the root board's list.
    EXPECT_EQ(outer->InnerBoard()->MacroList(), std::vector<TMakro*>{inner});
    source->Values = {3.0L};
    board.Step();
    // One step is enough for two levels: the probe is linked to the source's output itself, and
    // its board steps after the root board has computed the 3.0.
    EXPECT_EQ(probe->Readings[0].Value, 3.0L);
}

// With pin count 4, components 1 and 2 stand for the inputs, 3 for output 0 and 4 for output 1.
// Component 4 does not exist, and renumbering 3 to 7 takes away the partner of output 0 too.
TEST_F(PreparationTest, AMacroPinComponentWithoutItsPinJoinsNothing)
{
    // Three pin components: pin count 4, so output 1 has none inside, and a
    // pin component renumbered beyond the pins stands for nothing.
    TMakro* macro = t.PlaceMacro(500, 100, 3);
    ASSERT_EQ(macro->OutputCount, 2);
    auto* probe = t.Place<TBTTestProbe>(1000, 100);
    Wire(board, macro, 1, probe, 0);
    MacroPin(macro, 3)->SetNumber(7);
    board.PrepareSimulation();
    EXPECT_EQ(probe->Inputs[0].Source, nullptr);
    EXPECT_NE(macro->Outputs[0].Stub->Net, MacroPin(macro, 7)->Inputs[0].Stub->Net);
}

// Net numbers, sources and groups left from the first run must not influence the second, so the
// complete list of nets is compared and not just single pins.
TEST_F(PreparationTest, StartingAgainGivesTheSameNetsAndLinks)
{
    auto* source = t.Place<TBTTestSource>(100, 100);
    TMakro* macro = t.PlaceMacro(500, 100, 2);
    auto* gate = PlaceOn<TBTTestGate>(*macro->InnerBoard(), 600, 300);
    auto* probe = t.Place<TBTTestProbe>(1000, 100);
    Wire(board, source, 0, macro, 0);
    Wire(board, macro, 0, probe, 0);
    DrawWire(*macro->InnerBoard(), PinEnd(MacroPin(macro, 1)->Inputs[0]), PinEnd(gate->Inputs[0]));
    Wire(*macro->InnerBoard(), gate, 0, MacroPin(macro, 2), 0);

    board.PrepareSimulation();
    std::vector<Integer> first;
    CollectNets(board, first);
    board.StopSimulation();
    board.PrepareSimulation();
    std::vector<Integer> second;
    CollectNets(board, second);

    EXPECT_EQ(first, second);
    EXPECT_EQ(gate->Inputs[0].Source, &source->Outputs[0]);
    EXPECT_EQ(probe->Inputs[0].Source, &gate->Outputs[0]);
}

TEST_F(PreparationTest, RunListsFollowTheObjectOrder)
{
    struct TTicking : TBTTestProbe {
        // Set in the constructor so that it already holds when PrepareSimulation builds the tick
        // list.
        TTicking() { NeedsTimerTick = true; }
    };
    auto* a = t.Place<TBTTestSource>(100, 100);
    TMakro* macro = t.PlaceMacro(500, 100, 2);
    auto* b = t.Place<TTicking>(900, 100);
    board.PrepareSimulation();

    const std::vector<TIOBauteil*> components{a, macro, b};
    // The macro stands in the calculation list between its neighbours, as an ordinary component,
    // and is on the macro list as well.
    EXPECT_EQ(board.CalcList(), components);
    EXPECT_EQ(board.TickList(), std::vector<TBauteil*>{b});
    EXPECT_EQ(board.MacroList(), std::vector<TMakro*>{macro});
    EXPECT_EQ(board.WireList().size(), static_cast<std::size_t>(CountOf<TSegment>(board)));
    // The macro pin components are on their board's list, computing nothing.
    EXPECT_EQ(macro->InnerBoard()->CalcList().size(), 2u);
}

// ---- Devices, DDE clients and failures

// Counts the device openings and lets a test fail the reset.
class TCountingHardware : public TBTTestHardware {
public:
    Integer Resets = 0;
    Integer Stops = 0;
    bool FailReset = false;
    bool FailStop = false;
    // Counts before it throws, so a failed call is counted too.
    void ResetForStart() override
    {
        ++Resets;
        if (FailReset)
            throw std::runtime_error("reset failed");
    }
    // Like the reset, counts the call first and fails afterwards.
    void SimulationStopped() override
    {
        ++Stops;
        if (FailStop)
            throw std::runtime_error("stop failed");
    }
};

// The device's wait calls OnIdle once per millisecond, and each call steps the board: WaitMs(3)
// gives a step counter of 3.
TEST_F(PreparationTest, DevicesStepTheRootBoardWhileTheyWait)
{
    TMakro* macro = t.PlaceMacro(500, 100, 0);
    auto* device = PlaceOn<TCountingHardware>(*macro->InnerBoard(), 100, 100);
    board.PrepareSimulation();
    ASSERT_TRUE(device->Driver()->OnIdle);
    device->Driver()->WaitMs(3);
    EXPECT_EQ(board.StepCounter(), 3);   // the root board, not the inner one

    board.StopSimulation();
    // Without its hook, a device that waits after the stop no longer steps the board.
    EXPECT_FALSE(device->Driver()->OnIdle);
    EXPECT_EQ(device->Stops, 1);
}

// A device that waits while it opens, so that it steps the board then.
class TOpeningDevice : public TFakeDevice {
public:
    // Calls the idle hook from within PrepareSimulation, at a time when the run lists may not be
    // finished.
    void openDevice() override { WaitMs(1); }
};

class TOpeningHardware : public TGrundBT, public IHardwareComponent {
public:
    // Hands out a pointer to a member from a const method, which is why the device is mutable. The
    // component owns it by value, so FreeDriver has nothing to delete.
    IDevice* Driver() const override { return &device_; }
    void FreeDriver() override {}

private:
    mutable TOpeningDevice device_;
};

// The first start puts the probe on the inner board's run list. If that list outlived the stop,
// the step made while the device opens would call an object that has since been removed.
TEST_F(PreparationTest, ADeviceOpeningAtTheStartStepsNoObjectDeletedSinceTheLastStart)
{
    TMakro* macro = t.PlaceMacro(500, 100, 0);
    TBTTestProbe* inside = PlaceOn<TBTTestProbe>(*macro->InnerBoard(), 100, 100);
    t.Place<TOpeningHardware>(100, 100);
    board.PrepareSimulation();
    board.StopSimulation();
    macro->InnerBoard()->RemoveObject(inside);

    board.PrepareSimulation();   // the opening step must not reach the removed probe
    // The macro was placed without pins, so with the probe gone its board has no component left.
    EXPECT_EQ(macro->InnerBoard()->CalcList().size(), 0u);
    board.Step();
}

class TFakeConversation : public IDdeConversation {
public:
    // Raised by the constructor and lowered by the destructor, so it shows whether conversations
    // are really destroyed and not merely dropped from the list.
    static inline Integer Alive = 0;
    // Static, so entries would carry over from earlier use; the test clears it before it starts.
    static inline std::vector<bool> LinkingSeen;
    bool Answer = true;
    TFakeConversation() { ++Alive; }
    ~TFakeConversation() override { --Alive; }
    // Records the global linking flag as it stands during the call. The service SILENT plays a
    // partner that does not answer.
    bool SetLink(const AnsiString& service, const AnsiString&) override
    {
        LinkingSeen.push_back(DdeLinking);
        return service != "SILENT";
    }
};

class TTestDdeClient : public TGrundBT, public IDdeClient {
public:
    AnsiString ServiceName = "EXCEL";
    AnsiString TopicName = "Sheet1";
    IDdeConversation* Attached = nullptr;
    AnsiString DdeService() const override { return ServiceName; }
    AnsiString DdeTopic() const override { return TopicName; }
    void AttachItem(IDdeConversation* conversation) override { Attached = conversation; }
};

// Three clients ask for EXCEL and Sheet1, the fourth for SILENT and Sheet1. That makes two
// different pairs and so two conversations, with the client inside the macro sharing the one of
// the root board.
TEST_F(PreparationTest, DdeClientsShareOneConversationPerServiceAndTopic)
{
    CreateDdeConversation = [] { return std::make_unique<TFakeConversation>(); };
    TFakeConversation::LinkingSeen.clear();
    auto* a = t.Place<TTestDdeClient>(100, 100);
    auto* b = t.Place<TTestDdeClient>(100, 400);
    TMakro* macro = t.PlaceMacro(500, 100, 0);
    auto* inner = PlaceOn<TTestDdeClient>(*macro->InnerBoard(), 100, 100);
    auto* silent = t.Place<TTestDdeClient>(100, 700);
    silent->ServiceName = "SILENT";

    board.PrepareSimulation();
    EXPECT_EQ(TFakeConversation::Alive, 2);
    EXPECT_EQ(DdeConversationList.size(), 2u);
    EXPECT_EQ(a->Conversation, b->Conversation);
    EXPECT_EQ(a->Conversation, inner->Conversation);
    EXPECT_EQ(inner->Attached, inner->Conversation);
    // A client whose partner does not answer still gets a conversation of its own; only its Linked
    // flag stays false.
    EXPECT_NE(silent->Conversation, a->Conversation);
    EXPECT_TRUE(a->Linked && b->Linked && inner->Linked);
    EXPECT_FALSE(silent->Linked);
    // Four entries for two conversations: the link is set up once per client, each time with the
    // flag raised. It is down again after the start.
    EXPECT_EQ(TFakeConversation::LinkingSeen, std::vector<bool>(4, true));
    EXPECT_FALSE(DdeLinking);

    // The partner closes: every client of that conversation, on any board,
    // loses its link.
    a->Conversation->OnClose(a->Conversation);
    EXPECT_FALSE(a->Linked || b->Linked || inner->Linked);

    board.StopSimulation();
    EXPECT_EQ(TFakeConversation::Alive, 0);
    EXPECT_TRUE(DdeConversationList.empty());
    EXPECT_EQ(a->Conversation, nullptr);
}

// The failing device lies on an inner board, so the clean-up has to reach boards below the root as
// well as the global flag and the progress display.
TEST_F(PreparationTest, AFailingResetLeavesNothingHalfPrepared)
{
    std::vector<AnsiString> progress;
    ShellHooks.Progress.Start = [&](const AnsiString& title, bool) { progress.push_back("start " + title); };
    ShellHooks.Progress.Close = [&] { progress.push_back("close"); };
    auto* source = t.Place<TBTTestSource>(100, 100);
    TMakro* macro = t.PlaceMacro(500, 100, 0);
    auto* device = PlaceOn<TCountingHardware>(*macro->InnerBoard(), 100, 100);
    device->FailReset = true;

    EXPECT_THROW(board.PrepareSimulation(), std::runtime_error);
    // The display is closed although the start ended in an exception.
    EXPECT_EQ(progress, (std::vector<AnsiString>{"start Start...", "close"}));
    EXPECT_FALSE(device->Driver()->OnIdle);
    EXPECT_FALSE(DdeLinking);
    EXPECT_TRUE(board.CalcList().empty());
    EXPECT_TRUE(macro->InnerBoard()->CalcList().empty());
    source->Values = {5.0L};
    board.Step();   // steps nothing
    // The source was given 5.0 but is on no run list, so its output keeps 0.0.
    EXPECT_EQ(source->Outputs[0].Value, 0.0L);

    // The same board must start normally once the cause is gone, without being rebuilt.
    device->FailReset = false;
    board.PrepareSimulation();
    board.Step();
    EXPECT_EQ(source->Outputs[0].Value, 5.0L);
}

// The first device in object order throws, yet the second is still stopped and both lose their
// idle hook. The exception reaches the caller all the same.
TEST_F(PreparationTest, AFailingStopStillStopsEverythingElse)
{
    auto* first = t.Place<TCountingHardware>(100, 100);
    auto* second = t.Place<TCountingHardware>(100, 400);
    first->FailStop = true;
    board.PrepareSimulation();

    EXPECT_THROW(board.StopSimulation(), std::runtime_error);
    EXPECT_EQ(second->Stops, 1);
    EXPECT_FALSE(first->Driver()->OnIdle);
    EXPECT_FALSE(second->Driver()->OnIdle);
}

} // namespace
