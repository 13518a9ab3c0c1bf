// The board's object list: stubs, numbering, names, removal, selection
// queries, editing a selection, mirroring, order and the clipboard.
#include "support/TestBoard.h"

#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Segment.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Collects the component's stubs in list order. The numbering test relies on that order, with the
// input stubs before the output stubs.
std::vector<TSegment*> StubsOf(const TPlatine& board, const TIOBauteil* owner)
{
    std::vector<TSegment*> stubs;
    for (TBauteil* o : board.Objects)
        if (auto* s = dynamic_cast<TSegment*>(o); s && s->Owner == owner)
            stubs.push_back(s);
    return stubs;
}

class BoardTest : public ::testing::Test {
protected:
    void TearDown() override { ResetGlobals(); }
    // Has to stand before the reference below, since members are initialized in the order of their
    // declaration. TearDown runs while this board still exists.
    TTestBoard t;
    TPlatine& board = t.Board();
};

TEST_F(BoardTest, ComponentsGetStubsAndNumbersPerClass)
{
    auto* g1 = t.Place<TBTTestGate>(100, 100);
    auto* probe = t.Place<TBTTestProbe>(400, 100);
    auto* g2 = t.Place<TBTTestGate>(100, 400);
    EXPECT_EQ(g1->Number, 1);
    EXPECT_EQ(g2->Number, 2);
    EXPECT_EQ(probe->Number, 1);

    const auto stubs = StubsOf(board, g1);
    ASSERT_EQ(stubs.size(), 3u);
    for (std::size_t i = 0; i < stubs.size(); ++i) {
        // A gate has two inputs and one output: stubs 0 and 1 belong to inputs 0 and 1, and stub 2
        // belongs to output 0.
        const bool input = i < 2;
        const Integer index = input ? Integer(i) : 0;
        const TBauteilPin& pin = input ? g1->Inputs[index] : g1->Outputs[index];
        EXPECT_EQ(stubs[i]->IsInputStub, input);
        EXPECT_EQ(stubs[i]->PinIndex, index);
        EXPECT_EQ(pin.Stub, stubs[i]);
        // A new stub has no length; both of its ends lie on the pin.
        EXPECT_EQ(stubs[i]->StartPoint, Point(pin.X, pin.Y));
        EXPECT_EQ(stubs[i]->EndPoint, Point(pin.X, pin.Y));
    }

    // Takes the gate's three stubs along and moves g2 up to number 1. The host is told about the
    // component once and not about its stubs.
    board.RemoveObject(g1);
    EXPECT_EQ(g2->Number, 1);
    EXPECT_EQ(CountOf<TSegment>(board), 4);   // the stubs of the probe and of g2
    EXPECT_EQ(t.Host().Removed, std::vector<TIOBauteil*>{g1});
}

// File > New empties the board in one pass, with the removal events of
// removing one object after the other from the end.
TEST_F(BoardTest, EmptyingTheBoardRemovesAsFromTheEnd)
{
    // Fills both boards alike, so that the two ways of emptying can be compared. Objects on
    // different boards have different addresses, which is why the removals are compared by their
    // position in the list as it was before.
    auto fill = [](TTestBoard& b) {
        b.Place<TBTTestGate>(100, 100);
        b.PlaceMacro(600, 100, 2)->InnerBoard()->InsertObject(CreateBauteil<TBTTestGate>());
        b.Place<TBTTestProbe>(100, 600);
        b.Board().AddWire({50, 50}, {50, 300});
        b.Place<TBTTestDdeServer>(600, 600);
        b.Place<TBTTestGate>(100, 900);
        b.Board().SendToBack();
    };
    TTestBoard oneByOne;
    fill(oneByOne);
    const std::vector<TBauteil*> before = oneByOne.Board().Objects.List();
    // The last object is looked up again in each round, because removing a component also takes
    // its stubs out of the list and an index kept from before would no longer fit.
    while (!oneByOne.Board().Objects.empty())
        oneByOne.Board().RemoveObject(oneByOne.Board().Objects.back());
    std::vector<std::ptrdiff_t> expected;
    // Components of the macro's inner board are not in the outer list. For them the search ends at
    // end(), and their position is the size of the list. Only addresses are compared; the removed
    // objects are not read.
    for (TIOBauteil* removed : oneByOne.Host().Removed)
        expected.push_back(std::find(before.begin(), before.end(), removed) - before.begin());

    fill(t);
    const std::vector<TBauteil*> all = board.Objects.List();
    board.RemoveAllObjects();
    std::vector<std::ptrdiff_t> positions;
    for (TIOBauteil* removed : t.Host().Removed)
        positions.push_back(std::find(all.begin(), all.end(), removed) - all.begin());
    EXPECT_EQ(positions, expected);
    EXPECT_GE(positions.size(), 5u);   // the macro's inner components too
    // The object list, the jump list and the last wire all refer to objects of the board, so each
    // of them has to be cleared.
    EXPECT_TRUE(board.Objects.empty());
    EXPECT_TRUE(board.JumpList().empty());
    EXPECT_EQ(board.LastWire(), nullptr);

    // The emptied board takes new objects as a new one does.
    auto* gate = t.Place<TBTTestGate>(100, 100);
    EXPECT_EQ(gate->Number, 1);
    EXPECT_EQ(StubsOf(board, gate).size(), 3u);
}

// Removing a stub by itself has to reset the pointer in its pin, or the pin would go on pointing
// to a removed object. The gate's other two stubs stay.
TEST_F(BoardTest, RemovingAStubClearsItsPin)
{
    auto* gate = t.Place<TBTTestGate>(100, 100);
    TSegment* stub = gate->Outputs[0].Stub;
    board.RemoveObject(stub);
    EXPECT_EQ(gate->Outputs[0].Stub, nullptr);
    EXPECT_EQ(CountOf<TSegment>(board), 2);
}

TEST_F(BoardTest, PinRebuildReplacesTheStubs)
{
    auto* gate = t.Place<TBTTestGate>(100, 100);
    gate->SetInputCount(4);
    // Four inputs and one output make 5. Stubs left over from the three old pins would raise the
    // count.
    EXPECT_EQ(StubsOf(board, gate).size(), 5u);
    for (const TBauteilPin& pin : gate->Inputs)
        ASSERT_NE(pin.Stub, nullptr);
    EXPECT_EQ(gate->Inputs[3].Stub->StartPoint, Point(gate->Inputs[3].X, gate->Inputs[3].Y));
}

TEST_F(BoardTest, BoardNamesReachNestedMacrosAndDdeServers)
{
    auto* outer = t.PlaceMacro(100, 100, 2);
    auto* second = t.PlaceMacro(600, 100, 2);
    auto* server = t.Place<TBTTestDdeServer>(100, 600);
    TPlatine* inner = outer->InnerBoard();
    auto* nested = CreateBauteil<TMakro>();
    // A macro made by CreateBauteil gets its inner board through this call, which has to come
    // before InnerBoard() is used to insert the server.
    inner->CreateInnerBoard(nested);
    inner->InsertObject(nested);
    auto* innerServer = CreateBauteil<TBTTestDdeServer>();
    nested->InnerBoard()->InsertObject(innerServer);

    // Naming the main board passes the name down through every level. An inner board is called
    // after its parent, with _MCR and the number of its macro. Numbers start again on each board,
    // so the macro nested in the first one gives MAIN_MCR1_MCR1. A server takes the name of the
    // board it stands on.
    board.SetBoardName("MAIN");
    EXPECT_EQ(inner->BoardName(), "MAIN_MCR1");
    EXPECT_EQ(second->InnerBoard()->BoardName(), "MAIN_MCR2");
    EXPECT_EQ(nested->InnerBoard()->BoardName(), "MAIN_MCR1_MCR1");
    EXPECT_EQ(server->BoardPath, "MAIN");
    EXPECT_EQ(innerServer->BoardPath, "MAIN_MCR1_MCR1");
    EXPECT_EQ(server->Items, 0);   // naming clears the items

    // One call on the main board also reaches the server two levels down.
    board.Objects.CreateDdeServerItems();
    EXPECT_EQ(server->Items, 2);
    EXPECT_EQ(innerServer->Items, 2);

    // An inner board not yet named by its parent creates no items.
    TPlatine lonely;
    TMakro* owner = CreateBauteil<TMakro>();
    lonely.CreateInnerBoard(owner);
    auto* orphan = CreateBauteil<TBTTestDdeServer>();
    owner->InnerBoard()->InsertObject(orphan);
    EXPECT_EQ(orphan->Creations, 0);
    // The macro was never inserted into the lonely board, so the test has to delete it itself.
    delete owner;
}

TEST_F(BoardTest, SelectionQueries)
{
    auto* g1 = t.Place<TBTTestGate>(100, 100);
    auto* g2 = t.Place<TBTTestGate>(100, 400);
    auto* probe = t.Place<TBTTestProbe>(400, 100);
    auto* macro = t.PlaceMacro(400, 400, 2);
    TSegment* wire = board.AddWire(Point(0, 0), Point(0, 100));
    // The count covers components and leaves out wires: a wire alone counts as a selection, yet
    // gives 0. Editing works for several components of the same class but not for a gate together
    // with a probe. The probe cannot be edited on its own either, so the class matters as well as
    // the number.
    struct TCase {
        std::vector<TBauteil*> Selected;
        bool Any, OneComponent, Macro, CanEdit;
        Integer Count;
    };
    const std::vector<TCase> cases = {
        {{}, false, false, false, false, 0},
        {{wire}, true, false, false, false, 0},
        {{g1, wire}, true, true, false, true, 1},
        {{g1, g2}, true, false, false, true, 2},
        {{g1, probe}, true, false, false, false, 2},
        {{probe}, true, true, false, false, 1},
        {{macro}, true, true, true, true, 1},
    };
    for (const TCase& c : cases) {
        // Clears what the previous case selected, since all cases share one board.
        board.Objects.SelectAll(false);
        for (TBauteil* o : c.Selected)
            board.Objects.Select(o, true);
        EXPECT_EQ(board.Objects.AnySelected(), c.Any);
        EXPECT_EQ(board.Objects.OneComponentSelected(), c.OneComponent);
        EXPECT_EQ(board.Objects.SelectedIsMacro(), c.Macro);
        EXPECT_EQ(board.Objects.CanEditSelection(), c.CanEdit);
        EXPECT_EQ(board.Objects.SelectedCount(), c.Count);
    }
}

// The panel of a macro is an element on the root design, and its selection has to follow that of
// the macro in both directions.
TEST_F(BoardTest, SelectingFollowsPanelElementsAndMacroPanels)
{
    auto* macro = t.PlaceMacro(400, 400, 2);
    board.Objects.Select(macro, true);
    EXPECT_TRUE(t.Host().RootDesign.IsSelected(macro->SubDesign));
    board.Objects.SelectAll(false);
    EXPECT_FALSE(t.Host().RootDesign.IsSelected(macro->SubDesign));
}

// Three selected gates at Y 100, 400 and 700, each with threshold 7 and two inputs to begin with.
// A script takes the place of the settings dialog and changes the gate it is called for.
class EditSelectionTest : public BoardTest {
protected:
    void SetUp() override
    {
        for (Integer i = 0; i < 3; ++i)
            gates.push_back(t.Place<TBTTestGate>(100, 100 + 300 * i));
        for (TBTTestGate* g : gates)
            board.Objects.Select(g, true);
        TBTTestGate::EditScript = [](TBTTestGate* g) {
            g->Threshold = 9;
            g->Outputs[0].Inverted = true;
            g->SetInputCount(3);
            // The result 1 means that the dialog was accepted; CancelAsksNothing returns 2 for a
            // cancelled one.
            return 1;
        };
    }
    void TearDown() override
    {
        // The script is static and would stay in force for the tests that follow.
        TBTTestGate::EditScript = nullptr;
        BoardTest::TearDown();
    }
    std::vector<TBTTestGate*> gates;
};

TEST_F(EditSelectionTest, YesCopiesEverySettingAndKeepsPositions)
{
    TModalHook hook({TModalAnswer::Button(IDYES)});
    board.EditSelection();
    // There is one question for the whole selection, not one for each further gate.
    ASSERT_EQ(hook.Requests().size(), 1u);
    EXPECT_EQ(hook.Requests()[0].Caption, Translate("Eigenschaften"));
    EXPECT_EQ(hook.Requests()[0].Flags, MB_YESNO | MB_ICONQUESTION);
    for (Integer i = 0; i < 3; ++i) {
        EXPECT_EQ(gates[i]->Threshold, 9);
        EXPECT_TRUE(gates[i]->Outputs[0].Inverted);
        EXPECT_EQ(gates[i]->InputCount, 3);
        // The position must not be copied with the settings, or the gates would end up on top of
        // each other.
        EXPECT_EQ(gates[i]->Y, 100 + 300 * i);
        // Three inputs and one output. The gates that receive the settings have to rebuild their
        // pins and stubs too, not just take over the number of inputs.
        EXPECT_EQ(StubsOf(board, gates[i]).size(), 4u);
        EXPECT_EQ(gates[i]->Inputs[2].Stub->StartPoint, Point(gates[i]->Inputs[2].X, gates[i]->Inputs[2].Y));
    }
    EXPECT_TRUE(ProjectModified);
}

// The first gate has already been changed by its dialog when the question comes, and it keeps the
// change. The answer decides about the others, which stay at threshold 7 and two inputs.
TEST_F(EditSelectionTest, NoChangesOnlyTheFirst)
{
    TModalHook hook({TModalAnswer::Button(IDNO)});
    board.EditSelection();
    EXPECT_EQ(gates[0]->Threshold, 9);
    EXPECT_EQ(gates[1]->Threshold, 7);
    EXPECT_EQ(gates[2]->InputCount, 2);
}

TEST_F(EditSelectionTest, CancelAsksNothing)
{
    TBTTestGate::EditScript = [](TBTTestGate*) { return 2; };
    TModalHook hook(std::vector<TModalAnswer>{});
    board.EditSelection();
    EXPECT_TRUE(hook.Requests().empty());
}

TEST_F(BoardTest, EditSelectionRenewsHardwareDrivers)
{
    auto* a = t.Place<TBTTestHardware>(100, 100);
    auto* b = t.Place<TBTTestHardware>(100, 400);
    a->SetCaption("Copied");
    board.Objects.Select(a, true);
    board.Objects.Select(b, true);
    // The counters are static and other devices may exist, so the test compares with the values
    // from before the edit.
    const Integer alive = TFakeDevice::Alive;
    const Integer created = TFakeDevice::Created;
    TModalHook hook({TModalAnswer::Button(IDYES)});
    board.EditSelection();
    EXPECT_EQ(b->GetCaption(), "Copied");
    EXPECT_EQ(TFakeDevice::Created, created + 1);   // b's record made a new device
    EXPECT_NE(b->Driver(), nullptr);
    // One device was made and the number alive is unchanged, so the one that b had before must
    // have been destroyed.
    EXPECT_EQ(TFakeDevice::Alive, alive);
}

// A macro whose settings dialog names it (the real one needs the property sheet).
class TNamedMacro : public TMakro {
public:
    Integer EditProperties() override
    {
        Name = "Filter";
        return 1;
    }
};

// The macros have 2 and 4 pins, so copying more than the name would show in the inner objects or
// in the pin count. The second macro still has to report the edit, exactly once.
TEST_F(BoardTest, MacrosTakeOverOnlyTheName)
{
    auto* m1 = t.PlaceMacro<TNamedMacro>(100, 100, 2);
    auto* m2 = t.PlaceMacro<TNamedMacro>(600, 100, 4);
    const std::size_t innerObjects = m2->InnerBoard()->Objects.size();
    int edited = 0;
    m2->OnEdited = [&](TMakro*) { ++edited; };
    board.Objects.Select(m1, true);
    board.Objects.Select(m2, true);
    ASSERT_TRUE(board.Objects.CanEditSelection());
    TModalHook hook({TModalAnswer::Button(IDYES)});
    board.EditSelection();
    EXPECT_EQ(m2->Name, "Filter");
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(m2->InnerBoard()->Objects.size(), innerObjects);
    EXPECT_EQ(m2->PinCount, 4);
}

TEST_F(BoardTest, MirroringTheFirstSelectedComponent)
{
    auto* source = t.Place<TBTTestSource>(100, 100);
    auto* gate = t.Place<TBTTestGate>(400, 100);
    t.Connect(source, 0, gate, 0);
    EXPECT_TRUE(gate->Inputs[0].Connected);
    board.Objects.Select(gate, true);
    // The inputs change to the right side of the body and their stubs go with them, while the wire
    // stays where it is. Whether a pin is connected depends on where its end lies, so the
    // connection is lost until the second call brings the pin back.
    board.MirrorSelected();
    EXPECT_TRUE(gate->Mirrored);
    EXPECT_FALSE(gate->Inputs[0].Connected);   // its end moved away from the wire
    EXPECT_EQ(gate->Inputs[0].Stub->StartPoint, Point(gate->Inputs[0].X, gate->Inputs[0].Y));
    EXPECT_EQ(gate->Inputs[0].X, gate->BodyRect.Right + 40);
    // Mirroring must not leave the old stubs behind; the number is still 3.
    EXPECT_EQ(StubsOf(board, gate).size(), 3u);
    board.MirrorSelected();
    EXPECT_FALSE(gate->Mirrored);
    EXPECT_TRUE(gate->Inputs[0].Connected);   // back on the wire's end
}

TEST_F(BoardTest, SendToBackPutsTheSelectionFirstReversed)
{
    std::vector<TBauteil*> objects;
    for (Integer i = 0; i < 7; ++i)
        objects.push_back(board.AddWire(Point(100 * i, 0), Point(100 * i, 40)));
    board.Objects.Select(objects[2], true);
    board.Objects.Select(objects[5], true);
    board.SendToBack();
    // The result is as if object 2 had been moved to the front first and object 5 then put before
    // it. The others keep their order.
    const std::vector<TBauteil*> expected = {objects[5], objects[2], objects[0], objects[1],
                                             objects[3], objects[4], objects[6]};
    EXPECT_EQ(board.Objects.List(), expected);
}

// ---- Clipboard

TEST_F(BoardTest, CopyWritesOnlyTheSelectionAndNoStubs)
{
    auto* source = t.Place<TBTTestSource>(100, 100);
    auto* gate = t.Place<TBTTestGate>(400, 100);
    t.Connect(source, 0, gate, 0);
    // The wire that Connect has just drawn.
    TSegment* wire = board.LastWire();
    ASSERT_NE(wire, nullptr);
    board.Objects.Select(gate, true);
    board.Objects.Select(wire, true);
    int tools = 0;
    board.OnAktTools = [&] { ++tools; };
    board.CopySelection();
    EXPECT_EQ(tools, 1);
    // The copy leaves the stream at its start, so that a paste or a reader can begin at once.
    EXPECT_EQ(t.Clipboard().Position(), 0);
    TReader reader(t.Clipboard());
    // The gate and the wire. The gate's three stubs do not count, and the source was not selected.
    EXPECT_EQ(reader.ReadInteger(), 2);
    EXPECT_EQ(reader.ReadString(), "TBTTestGate");
}

// Select all and its undoing take the components' elements with them and
// leave an element of no component on the panel as the user selected it.
TEST_F(BoardTest, DeselectingAllLeavesOtherElementsSelected)
{
    TFakeDesign& design = t.Host().RootDesign;
    IFP_Element* loose = design.AddElement(nullptr);
    std::vector<IFP_Element*> elements;
    for (Integer i = 0; i < 3; ++i) {
        auto* lamp = t.Place<TBTTestLamp>(100, 100 + 300 * i);
        elements.push_back(design.AddElement(lamp));
        lamp->SetPanelElement(elements.back());
        // Gates without an element stand between the lamps, so selecting has to cope with both
        // kinds of component.
        t.Place<TBTTestGate>(400, 100 + 300 * i);
    }
    board.Objects.SelectAll(false);
    // Selected directly on the panel, with no component behind it. Neither of the two SelectAll
    // calls below may take that away.
    design.SelectElement(design.IndexOfElement(loose));
    board.Objects.SelectAll(true);
    for (IFP_Element* element : elements)
        EXPECT_TRUE(design.IsSelected(element));
    board.Objects.SelectAll(false);
    for (IFP_Element* element : elements)
        EXPECT_FALSE(design.IsSelected(element));
    EXPECT_TRUE(design.IsSelected(loose));
    EXPECT_FALSE(board.Objects.AnySelected());
}

// Numbers follow the list order: a z-order change numbers its classes again
// at once, a paste numbers the pasted after the others; the read event
// already sees the pasted component's own number.
TEST_F(BoardTest, PasteNumbersTheClassInListOrder)
{
    auto* first = t.Place<TBTTestGate>(100, 100);
    auto* second = t.Place<TBTTestGate>(100, 400);
    auto* probe = t.Place<TBTTestProbe>(400, 100);
    board.Objects.SelectAll(false);
    board.Objects.Select(second, true);
    // The second gate moves to the front of the list and becomes number 1, which makes the first
    // one number 2.
    board.SendToBack();
    EXPECT_EQ(second->Number, 1);
    EXPECT_EQ(first->Number, 2);
    board.Objects.SelectAll(false);
    board.Objects.Select(first, true);
    board.CopySelection();
    std::vector<Integer> seen;
    board.OnNeuesBauteil = [&](TPlatine*, TIOBauteil* component, TStream&, TReader& reader, Byte) {
        seen.push_back(component->Number);
        // A component record ends with the flag for a panel element. The handler has to read it,
        // as otherwise the reader would stand one byte short of the next record.
        reader.ReadBoolean();
    };
    board.PasteFromStream(t.Clipboard(), 46);
    // Two gates are there already. The event has to see 3, so the number is given before the
    // handler is called.
    EXPECT_EQ(seen, std::vector<Integer>{3});
    EXPECT_EQ(second->Number, 1);
    EXPECT_EQ(first->Number, 2);
    EXPECT_EQ(probe->Number, 1);
}

// Deleting a selection removes each component with its stubs, announces the
// removals in list order and numbers the classes left once.
TEST_F(BoardTest, DeletingASelectionRenumbersWhatIsLeft)
{
    std::vector<TBTTestGate*> gates;
    for (Integer i = 0; i < 5; ++i)
        gates.push_back(t.Place<TBTTestGate>(100, 100 + 400 * i));
    auto* probe = t.Place<TBTTestProbe>(400, 100);
    t.Connect(gates[0], 0, probe, 0);
    // Done before the deletion, so that the check of the probe's source further down is made on a
    // board prepared for simulation.
    board.PrepareSimulation();
    board.Objects.SelectAll(false);
    // Leaves gates 1 and 4, which lie apart in the list and become numbers 1 and 2.
    for (Integer i : {0, 2, 3})
        board.Objects.Select(gates[static_cast<std::size_t>(i)], true);
    board.DeleteSelected();
    EXPECT_EQ(t.Host().Removed, (std::vector<TIOBauteil*>{gates[0], gates[2], gates[3]}));
    EXPECT_EQ(gates[1]->Number, 1);
    EXPECT_EQ(gates[4]->Number, 2);
    EXPECT_EQ(CountOf<TBTTestGate>(board), 2);
    EXPECT_EQ(std::count_if(board.Objects.begin(), board.Objects.end(),
                            [](const TBauteil* o) {
                                const auto* w = dynamic_cast<const TSegment*>(o);
                                return w && w->IsStub();
                            }),
              3 + 3 + 1);   // stubs of the two gates and the probe
    // Gate 0 drove the probe. The pointer to it has to be cleared when the gate is removed.
    EXPECT_EQ(probe->Inputs[0].Source, nullptr);      // its driver is gone
    EXPECT_EQ(std::count_if(board.Objects.begin(), board.Objects.end(),
                            [](const TBauteil* o) { return dynamic_cast<const TSegment*>(o) && o->IsSelected(); }),
              0);
}

TEST_F(BoardTest, PasteTwiceNumbersAfterTheExisting)
{
    auto* gate = t.Place<TBTTestGate>(100, 100);
    gate->SetCaption("Original");
    t.Place<TBTTestGate>(100, 400);
    board.Objects.Select(gate, true);
    board.CopySelection();
    for (Integer copy = 1; copy <= 2; ++copy) {
        // Each paste ends in placing mode, and a paste does nothing in that mode, so the second
        // round has to start from Select again.
        board.Mode = TBoardMode::Select;
        board.PasteFromStream(t.Clipboard(), 46);
        EXPECT_EQ(board.Mode, TBoardMode::Placing);
        EXPECT_EQ(board.PreviousMode, TBoardMode::Select);
        EXPECT_TRUE(board.Tracking);
        EXPECT_EQ(t.Clipboard().Position(), 0);
        std::vector<TBTTestGate*> gates;
        for (TBauteil* o : board.Objects)
            if (auto* g = dynamic_cast<TBTTestGate*>(o))
                gates.push_back(g);
        // The first round gives three gates with the pasted one as number 3, the second four gates
        // and number 4. The pasted gate is the last in the list. Pasting twice works because the
        // stream is back at its start each time.
        ASSERT_EQ(gates.size(), std::size_t(2 + copy));
        EXPECT_EQ(gates.back()->Number, 2 + copy);
        EXPECT_EQ(gates.back()->GetCaption(), "Original");
        EXPECT_TRUE(gates.back()->Selected);
        EXPECT_FALSE(gates.front()->Selected);
        EXPECT_EQ(StubsOf(board, gates.back()).size(), 3u);
    }
}

TEST_F(BoardTest, PasteDoesNothingWhilePlacingOrFromATinyStream)
{
    t.Place<TBTTestGate>(100, 100);
    const std::size_t before = board.Objects.size();
    // A count of one and nothing else. ReadFromMemory raises an error for the same bytes, while a
    // paste ignores them and leaves the mode as it was.
    TMemoryStream tiny(std::vector<Byte>{0x02, 0x01});
    board.PasteFromStream(tiny, 46);
    EXPECT_EQ(board.Mode, TBoardMode::Select);
    board.Objects.SelectAll(true);
    board.CopySelection();
    board.Mode = TBoardMode::Placing;
    board.PasteFromStream(t.Clipboard(), 46);
    // Holds for both attempts, the tiny stream and the good clipboard in placing mode.
    EXPECT_EQ(board.Objects.size(), before);
}

TEST_F(BoardTest, FailedPasteLeavesPlacingMode)
{
    // One object of a class nobody registered.
    TMemoryStream damaged(std::vector<Byte>{0x02, 0x01, 0x06, 0x04, 'T', 'B', 'u', 'h'});
    EXPECT_THROW(board.PasteFromStream(damaged, 46), EClassNotFound);
    // The exception reaches the caller, but the mode, the tracking and the position of the stream
    // are put back first. Otherwise the board would remain in placing mode with nothing to place.
    EXPECT_EQ(board.Mode, TBoardMode::Select);
    EXPECT_FALSE(board.Tracking);
    EXPECT_EQ(damaged.Position(), 0);
}

} // namespace
