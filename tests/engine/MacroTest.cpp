// Macros: pins that follow the macro pin components inside, names, the macro
// record with its three layouts, nesting, clipboard copies and removal.
#include "support/StreamBytes.h"
#include "support/TestBoard.h"

#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Segment.h"
#include "engine/ShellHooks.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

namespace {

// Runs macros through a test board: a test builds or places a TMakro, changes its inner board,
// names or settings, and compares the outer pins, panel design or written record that results.
// Outer pin names come from the labels of the TBTPin components inside, numbered in the order of
// the inner board's objects. Tests that set labels directly call TTestHost::UpdateMacroPins before
// comparing, while others rely on the edit and reorder paths to do it. The record tests feed
// hand-built bytes to a second board or compare the bytes two boards write.
class MacroTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Some tests install a lambda that captures their locals by reference. The hook outlives
        // the test, so it is cleared before another test could call into a dead stack frame.
        ShellHooks.TextRowDialog = nullptr;
        ResetGlobals();
    }
    // Must stay declared before board, which is initialised from it; members are initialised in
    // declaration order.
    TTestBoard t;
    TPlatine& board = t.Board();
};

TEST_F(MacroTest, PinCountIsRoundedUpToEven)
{
    // Never inserted into a board, so the test owns it. It has no inner board either, which leaves
    // just the pin count arithmetic to check.
    std::unique_ptr<TMakro> macro(CreateBauteil<TMakro>());
    struct TCase {
        Integer Asked, Count, Inputs;
    };
    // Half of the rounded count goes to each side: 3 becomes 4, so 2 inputs and 2 outputs.
    // Negative counts end as 0. One macro takes all cases in turn, so shrinking from 4 to 2 to 0
    // is covered as well.
    for (const TCase& c : {TCase{3, 4, 2}, TCase{4, 4, 2}, TCase{1, 2, 1}, TCase{0, 0, 0}, TCase{-3, 0, 0}}) {
        macro->SetPinCount(c.Asked);
        EXPECT_EQ(macro->PinCount, c.Count);
        EXPECT_EQ(macro->InputCount, c.Inputs);
        EXPECT_EQ(macro->OutputCount, c.Inputs);
    }
}

TEST_F(MacroTest, ThreeMacroPinsGiveFourPins)
{
    TMakro* macro = t.PlaceMacro(100, 100, 3);
    TPlatine* inner = macro->InnerBoard();
    // Labels the pins "a", "b" and "c" by number, so each expected name below shows which inner
    // pin it came from.
    for (Integer k = 1; k <= 3; ++k)
        inner->Objects.FindMacroPin(k)->Label = std::string(1, char('a' + k - 1));
    // The labels were assigned directly, so the outer pins are brought up to date by this call
    // before they are compared.
    TTestHost::UpdateMacroPins(*macro);
    EXPECT_EQ(macro->PinCount, 4);
    // Numbers run through the inputs first and then the outputs: with two of each, pins 1 and 2
    // are inputs and pin 3 is the first output.
    EXPECT_EQ(macro->Inputs[0].Name, "a");
    EXPECT_EQ(macro->Inputs[1].Name, "b");
    EXPECT_EQ(macro->Outputs[0].Name, "c");
    // The fourth outer pin exists through rounding alone; no component inside stands for it, so it
    // has no name.
    EXPECT_EQ(macro->Outputs[1].Name, "");
    EXPECT_EQ(inner->Objects.FindMacroPin(4), nullptr);
    // MacroPin counts from 1, so 3 less the two inputs is Outputs[0]. Numbers outside 1 to 4 give
    // null instead of an index out of range.
    EXPECT_EQ(macro->MacroPin(3), &macro->Outputs[0]);
    EXPECT_EQ(macro->MacroPin(5), nullptr);
    EXPECT_EQ(macro->MacroPin(0), nullptr);
    macro->SetPinName(9, "x");   // no such pin: nothing happens
}

TEST_F(MacroTest, EditedLabelRenamesTheMacroPin)
{
    TMakro* macro = t.PlaceMacro(100, 100, 2);
    TBTPin* pin = macro->InnerBoard()->Objects.FindMacroPin(1);
    // Assignment itself cuts the label to five characters, so "CLOCK1" is stored as "CLOCK"
    // whichever way it arrives.
    pin->Label = "CLOCK1";
    EXPECT_EQ(pin->Label, "CLOCK");
    // An assertion that ends the test, because the next line calls the handler.
    ASSERT_TRUE(pin->OnEdited);
    pin->OnEdited(pin);
    EXPECT_EQ(macro->Inputs[0].Name, "CLOCK");
    EXPECT_EQ(pin->GetHintText(), "Pin 1\rPin (Makros)\rCLOCK");
}

TEST_F(MacroTest, SettingsSheetEditsTheNameAndTheLabelCutToTheirLength)
{
    TMakro* macro = t.PlaceMacro(100, 100, 2);
    TBTPin* pin = macro->InnerBoard()->Objects.FindMacroPin(1);
    struct TShown {
        AnsiString Title;
        Integer HelpContext = 0;
        AnsiString Caption;
        AnsiString Text;
        Integer MaxLength = 0;
    } shown;
    Integer answer = 1;
    AnsiString typed;
    // Stands in for the dialog. It captures by reference, so changing answer or typed between two
    // calls decides what the next one does.
    ShellHooks.TextRowDialog = [&](const AnsiString& title, Integer help, const AnsiString& caption, AnsiString& text,
                        Integer maxLength, Integer) {
        // Recorded before the text is replaced, so shown.Text holds what the caller offered and
        // not what was typed.
        shown = {title, help, caption, text, maxLength};
        if (answer == 1)
            text = typed;
        return answer;
    };
    int macroEdits = 0;
    macro->OnEdited = [&](TMakro*) { ++macroEdits; };

    macro->Name = "Filter";
    // Fifteen characters. The hook hands them all back regardless of maxLength, so the cut to the
    // ten of "Tiefpass-F" has to happen outside the dialog.
    typed = "Tiefpass-Filter";
    EXPECT_EQ(macro->EditProperties(), 1);
    EXPECT_EQ(shown.Title, "Filter");
    EXPECT_EQ(shown.HelpContext, 13010);
    EXPECT_EQ(shown.Caption, "Bezeichnung");
    EXPECT_EQ(shown.Text, "Filter");
    EXPECT_EQ(shown.MaxLength, 10);
    EXPECT_EQ(macro->Name, "Tiefpass-F");
    EXPECT_EQ(macroEdits, 1);

    // The label renames the macro's pin through the pin's own announcement.
    typed = "CLOCK1";
    EXPECT_EQ(pin->EditProperties(), 1);
    EXPECT_EQ(shown.Title, "Pin (Makros)");
    EXPECT_EQ(shown.MaxLength, 5);
    EXPECT_EQ(pin->Label, "CLOCK");
    EXPECT_EQ(macro->Inputs[0].Name, "CLOCK");

    // Cancel keeps the name.
    answer = 2;
    // With answer 2 the hook leaves its text argument alone, and EditProperties passes the 2 on to
    // its caller.
    typed = "Other";
    EXPECT_EQ(macro->EditProperties(), 2);
    EXPECT_EQ(macro->Name, "Tiefpass-F");

    // Without the sheet nothing is shown.
    ShellHooks.TextRowDialog = nullptr;
    // A missing hook gives 0, which differs from both the confirmed 1 and the cancelled 2.
    EXPECT_EQ(macro->EditProperties(), 0);
    EXPECT_EQ(macro->Name, "Tiefpass-F");
}

TEST_F(MacroTest, ObjectOrderInsideDecidesThePinNumbers)
{
    TMakro* macro = t.PlaceMacro(100, 100, 2);
    TPlatine* inner = macro->InnerBoard();
    TBTPin* first = inner->Objects.FindMacroPin(1);
    TBTPin* second = inner->Objects.FindMacroPin(2);
    first->Label = "X";
    second->Label = "Y";
    // SendToBack acts on the selection. Moving the second pin to the back puts it ahead of the
    // first in the object order, and so it becomes number 1.
    inner->Objects.Select(second, true);
    inner->SendToBack();
    // Numbered again at once, and the outer pins named after that.
    EXPECT_EQ(second->Number, 1);
    EXPECT_EQ(first->Number, 2);
    // With two pins there is one input and one output, so swapping the numbers swaps the names
    // between the two sides. No UpdateMacroPins call is needed here.
    EXPECT_EQ(macro->Inputs[0].Name, "Y");
    EXPECT_EQ(macro->Outputs[0].Name, "X");
    inner->Objects.SelectAll(false);
    inner->Objects.Select(second, true);
    inner->BringToFront();
    EXPECT_EQ(macro->Inputs[0].Name, "X");
    EXPECT_EQ(macro->Outputs[0].Name, "Y");
}

// Settings taken over by every selected macro pin component rename the
// outer pins they stand for, as the edited one's dialog does.
TEST_F(MacroTest, ALabelTakenOverByTheSelectedMacroPinsNamesTheirOuterPins)
{
    TMakro* macro = t.PlaceMacro(100, 100, 2);
    TPlatine* inner = macro->InnerBoard();
    ShellHooks.TextRowDialog = [](const AnsiString&, Integer, const AnsiString&, AnsiString& text, Integer,
                                  Integer) {
        text = "CLK";
        return 1;
    };
    inner->Objects.SelectAll(false);
    inner->Objects.Select(inner->Objects.FindMacroPin(1), true);
    inner->Objects.Select(inner->Objects.FindMacroPin(2), true);
    // Answers the question EditSelection asks with Yes. It is a named variable so that it lives
    // until the end of the test; a temporary would be gone before the call.
    TModalHook yes({TModalAnswer::Button(IDYES)});
    inner->EditSelection();
    // Both pins are checked, because the dialog edits one of them and the other takes the label
    // over.
    EXPECT_EQ(inner->Objects.FindMacroPin(2)->Label, "CLK");
    EXPECT_EQ(macro->Inputs[0].Name, "CLK");
    EXPECT_EQ(macro->Outputs[0].Name, "CLK");
}

TEST_F(MacroTest, NamesAndTypeNames)
{
    TMakro* macro = t.PlaceMacro(100, 100, 2);
    EXPECT_EQ(macro->GetTypeName(), "Makro");
    // The language changes the built-in type name only. Once the macro has a name of its own, that
    // name takes the type name's place.
    LanguageIndex = 2;
    EXPECT_EQ(macro->GetTypeName(), "Macro");
    macro->Name = "Filter";
    EXPECT_EQ(macro->GetTypeName(), "Filter");
    // The type name with the number comes first, then the name; as the name also serves as type
    // name here, "Filter" shows up twice.
    EXPECT_EQ(macro->GetHintText(), "Filter 1\rFilter");
    board.Objects.RenumberClass(TMakro::StaticClass());
    EXPECT_EQ(macro->SubDesign->ElementName(), "Filter 1: Filter");
    macro->Name = "LongerThanTen";
    // Thirteen characters are cut to ten on assignment, the same limit the settings sheet is
    // given.
    EXPECT_EQ(macro->Name, "LongerThan");
}

// Macro records with no pins, an empty inner board and an empty design
// block; each layout writes its macro's panel values after the name.
template <class... F>
TBytes MacroRecord(F... layouts)
{
    TStreamBytes b;
    // The number of objects leads the stream. One record per layout follows, in argument order,
    // since a fold over the comma operator runs from left to right.
    b.Int(static_cast<Integer>(sizeof...(layouts)));
    const auto record = [&b](auto layout) {
        // "M" is read back as the caption and "N" as the name, so swapping the two strings would
        // show in RecordLayouts.
        b.Str("TMakro").Int(0).Int(100).Int(100).Int(0).Int(0).Bool(false).Bool(false).Str("M").Str("N");
        layout(b);
        b.Int(0);
        b.Int(0).Int(0).Int(1).Int(0).Int(0).Int(5).Int(5).Bool(true).Bool(true).Int(0).Bool(false).Bool(false);
        b.Int(0).Int(0);
        b.Bool(false);
    };
    (record(layouts), ...);
    return b.Bytes;
}

TEST_F(MacroTest, RecordLayouts)
{
    struct TCase {
        const char* Name;
        TBytes Bytes;
        Integer ZOrder;
        bool Transparent;
    };
    // The first number tells the layouts apart. After -2 or -1 come the stacking place, the
    // transparency and the four panel bounds, and -2 adds the page at the end. The oldest layout
    // starts with the bounds at once, so its stacking place stays 0 and it is not transparent.
    const std::vector<TCase> cases = {
        {"WithPage", MacroRecord([](TStreamBytes& b) { b.Int(-2).Int(3).Bool(true).Int(10).Int(20).Int(30).Int(40).Int(2); }),
         3, true},
        {"WithoutPage", MacroRecord([](TStreamBytes& b) { b.Int(-1).Int(3).Bool(true).Int(10).Int(20).Int(30).Int(40); }),
         3, true},
        {"Oldest", MacroRecord([](TStreamBytes& b) { b.Int(10).Int(20).Int(30).Int(40); }), 0, false},
    };
    for (const TCase& c : cases) {
        // A fresh board for each case, so that the object count and the panel design belong to one
        // record alone.
        TTestBoard copy;
        copy.ReadFromMemory(c.Bytes);
        ASSERT_EQ(copy.Board().Objects.size(), 1u) << c.Name;
        auto* macro = dynamic_cast<TMakro*>(copy.Board().Objects[0]);
        ASSERT_NE(macro, nullptr);
        EXPECT_EQ(macro->Name, "N");
        EXPECT_EQ(macro->GetCaption(), "M");
        const auto* design = static_cast<const TFakeDesign*>(macro->SubDesign);
        EXPECT_EQ(design->ZOrder(), c.ZOrder) << c.Name;
        EXPECT_EQ(design->GetBisteTransparent(), c.Transparent) << c.Name;
        // Both sides are built the same way, so one comparison covers all four bounds, with width
        // and height in the last two places.
        EXPECT_EQ(Rect(design->Left(), design->Top(), design->Width(), design->Height()), Rect(10, 20, 30, 40))
            << c.Name;
        EXPECT_EQ(design->FrontplattenNR(), 0) << c.Name;   // pages only from files
        EXPECT_EQ(design->BackgroundColour, 5);
        EXPECT_EQ(design->TransparencyRefreshes, 1);
    }
}

// Macros read in one go lie in their panel in the stacking order stored,
// not in the order read.
TEST_F(MacroTest, MacrosReadTogetherTakeTheirStoredStackingPlaces)
{
    TTestBoard copy;
    copy.ReadFromMemory(
        MacroRecord([](TStreamBytes& b) { b.Int(-1).Int(7).Bool(false).Int(10).Int(20).Int(30).Int(40); },
                    [](TStreamBytes& b) { b.Int(-1).Int(3).Bool(false).Int(50).Int(20).Int(30).Int(40); },
                    [](TStreamBytes& b) { b.Int(-1).Int(5).Bool(false).Int(90).Int(20).Int(30).Int(40); }));
    ASSERT_EQ(copy.Board().Objects.size(), 3u);
    // The objects keep the order they were read in, so designs[0] belongs to the record stored
    // with stacking place 7.
    std::vector<IDesign*> designs;
    for (TBauteil* object : copy.Board().Objects)
        designs.push_back(dynamic_cast<TMakro&>(*object).SubDesign);
    const TFakeDesign& parent = copy.Host().RootDesign;
    ASSERT_EQ(parent.ElementCount(), 3);
    // The stored places 7, 3 and 5 sort to 3, 5, 7, which are the second, third and first record.
    EXPECT_EQ(parent.Element(0), designs[1]);
    EXPECT_EQ(parent.Element(1), designs[2]);
    EXPECT_EQ(parent.Element(2), designs[0]);
}

TEST_F(MacroTest, ClipboardCopyBringsInnerBoardPanelAndPinNames)
{
    TMakro* macro = t.PlaceMacro(100, 100, 2);
    macro->Name = "Filter";
    TPlatine* inner = macro->InnerBoard();
    auto* source = CreateBauteil<TBTTestSource>();
    source->X = 600;
    source->LayoutPins();
    inner->InsertObject(source);
    inner->Objects.FindMacroPin(1)->Label = "IN";
    TTestHost::UpdateMacroPins(*macro);
    // Gives the original a page other than 0, so that the 0 expected of the copy proves the page
    // was left behind.
    macro->SubDesign->SetFrontplattenNR(3);

    board.Objects.Select(macro, true);
    board.CopySelection();
    board.PasteFromStream(t.Clipboard(), 46);
    ASSERT_EQ(CountOf<TMakro>(board), 2);
    // The pasted macro is third from the end, not last, so this index depends on what pasting adds
    // after it. The check against the original below guards against picking the wrong one.
    auto* copy = dynamic_cast<TMakro*>(board.Objects[board.Objects.size() - 3]);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, macro);
    EXPECT_EQ(copy->Number, 2);
    EXPECT_EQ(copy->Name, "Filter");
    EXPECT_EQ(copy->Inputs[0].Name, "IN");
    EXPECT_EQ(CountOf<TBTTestSource>(*copy->InnerBoard()), 1);
    // An inner board's name is its parent's name with _MCR and the macro's number, so copy number
    // 2 on MAIN gives MAIN_MCR2.
    EXPECT_EQ(copy->InnerBoard()->BoardName(), "MAIN_MCR2");
    EXPECT_EQ(copy->ParentDesign, &t.Host().RootDesign);
    EXPECT_EQ(copy->SubDesign->FrontplattenNR(), 0);   // the page is not taken from the clipboard
    EXPECT_TRUE(t.Host().RootDesign.IsSelected(copy->SubDesign));
}

TEST_F(MacroTest, NestedMacrosTravelInsideTheOuterRecord)
{
    TMakro* outer = t.PlaceMacro(100, 100, 2);
    TPlatine* inner = outer->InnerBoard();
    auto* nested = CreateBauteil<TMakro>();
    // The nested macro is put together by hand. Its panel must be a child of the outer macro's
    // panel, and writing a macro without one throws, as AMacroWithoutPanelIsNotWritten shows.
    nested->SubDesign = static_cast<TFakeDesign*>(outer->SubDesign)->AddDesign();
    nested->ParentDesign = outer->SubDesign;
    TPlatine* deepest = inner->CreateInnerBoard(nested);
    t.Host().Attach(*deepest);
    inner->InsertObject(nested);
    auto* pin = CreateBauteil<TBTPin>();
    pin->Label = "deep";
    deepest->InsertObject(pin);
    TTestHost::UpdateMacroPins(*nested);
    EXPECT_EQ(deepest->BoardName(), "MAIN_MCR1_MCR1");

    const auto bytes = t.WriteToMemory();
    TTestBoard copy;
    copy.ReadFromMemory(bytes);
    // Equal bytes cover everything the record holds at each depth; the checks after it cover what
    // is rebuilt from it, such as board names and pin names.
    EXPECT_EQ(copy.WriteToMemory(), bytes);
    auto* readOuter = dynamic_cast<TMakro*>(copy.Board().Objects[0]);
    ASSERT_NE(readOuter, nullptr);
    TMakro* readNested = nullptr;
    // The nested macro shares the inner board with the outer macro's own pin components, so it is
    // searched for by type and not by index.
    for (TBauteil* o : readOuter->InnerBoard()->Objects)
        if (auto* m = dynamic_cast<TMakro*>(o))
            readNested = m;
    ASSERT_NE(readNested, nullptr);
    EXPECT_EQ(readNested->InnerBoard()->BoardName(), "MAIN_MCR1_MCR1");
    EXPECT_EQ(readNested->Inputs[0].Name, "deep");
    EXPECT_EQ(readNested->ParentDesign, readOuter->SubDesign);
}

TEST_F(MacroTest, LibraryMacrosCarryNoElementFlagsInside)
{
    TMakro* macro = t.PlaceMacro(100, 100, 2);
    board.WritingLibrary = true;
    const auto bytes = t.WriteToMemory();
    // Writing the outer board in library form must not leave the flag set on the inner one.
    EXPECT_FALSE(macro->InnerBoard()->WritingLibrary);
    TTestBoard copy;
    // The reader has to be told that the bytes are in library form. The flag is global, so it is
    // taken back right after the read.
    LibraryLoading = true;
    copy.ReadFromMemory(bytes);
    LibraryLoading = false;
    ASSERT_EQ(CountOf<TMakro>(copy.Board()), 1);
    // The copy has to write in library form too, or its bytes could not match the first ones.
    copy.Board().WritingLibrary = true;
    EXPECT_EQ(copy.WriteToMemory(), bytes);
}

TEST_F(MacroTest, AMacroWithoutPanelIsNotWritten)
{
    auto* macro = CreateBauteil<TMakro>();
    // The macro gets an inner board, so that the panel is what it lacks when writing throws.
    board.CreateInnerBoard(macro);
    board.InsertObject(macro);
    EXPECT_THROW(t.WriteToMemory(), EFilerError);
}

TEST_F(MacroTest, RemovingAMacroTakesItsCircuitAndLinksWithIt)
{
    TMakro* macro = t.PlaceMacro(100, 100, 2);
    auto* innerSource = CreateBauteil<TBTTestSource>();
    macro->InnerBoard()->InsertObject(innerSource);
    auto* probe = t.Place<TBTTestProbe>(600, 100);
    // Links the outside probe straight to an output inside the macro. Removal has to clear this
    // link, or the probe would keep pointing at a pin of a removed component.
    probe->Inputs[0].Source = innerSource->Outputs[0].MarkReferenced();
    macro->InputDrivers = {&probe->Inputs[0]};
    t.Host().Removed.clear();
    // From here on macro serves as an address to compare and is not dereferenced.
    board.RemoveObject(macro);
    EXPECT_EQ(probe->Inputs[0].Source, nullptr);
    // Two macro pins and the source make three inner components, and the macro itself is the
    // fourth and last.
    ASSERT_EQ(t.Host().Removed.size(), 4u);   // the inner components, then the macro
    EXPECT_EQ(t.Host().Removed[3], static_cast<TIOBauteil*>(macro));
    EXPECT_EQ(t.Host().RootDesign.ElementCount(), 0);
    EXPECT_EQ(CountOf<TSegment>(board), 1);   // the probe's stub
}

} // namespace
