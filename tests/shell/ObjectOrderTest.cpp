// Numbers and the names that follow them come from the object order: after
// a delete, a cut and paste, a duplicate and a z-order change of the first,
// a middle and the last of its kind, done through the main window's
// commands, what the board shows (numbers, element names, links and pages,
// macro panels, inner board names, macro pins and the outer pins' names) is
// what the same project shows after it is saved and opened again.
#include "shell/ShellFixture.h"

#include "components/digital/BT_FlipFlop.h"
#include "engine/Makro.h"
#include "engine/PanelInterfaces.h"
#include "panel/framework/Design.h"
#include "panel/framework/Frontplatte.h"
#include "platform/Dialogs.h"
#include "project/RunStateFile.h"
#include "shell/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <string>
#include <vector>

namespace {

// Every component of a board and of the macros on it, one line each in list
// order: its number and whatever is named after a number or a position.
void Describe(const TPlatine& board, std::vector<std::string>& lines)
{
    for (const TBauteil* object : board.Objects) {
        const auto* component = dynamic_cast<const TIOBauteil*>(object);
        if (!component)
            continue;
        std::string line = board.BoardName() + " " + component->ClassName() + " " + std::to_string(component->Number);
        if (const IFP_Element* element = component->PanelElement)
            line += " element " + element->ElementName() + " page " + std::to_string(element->FrontplattenNR()) +
                    (element->LinkedComponent() == component ? "" : " unlinked");
        if (const auto* pin = dynamic_cast<const TBTPin*>(component))
            line += " label " + pin->Label.Str();
        const auto* macro = dynamic_cast<const TMakro*>(component);
        if (macro) {
            if (const IDesign* panel = macro->SubDesign)
                line += " panel " + panel->ElementName() + " page " + std::to_string(panel->FrontplattenNR());
            line += " pins";
            for (const TBauteilPin& pin : macro->Inputs)
                line += " " + pin.Name;
            line += " |";
            for (const TBauteilPin& pin : macro->Outputs)
                line += " " + pin.Name;
        }
        lines.push_back(line);
        if (macro && macro->InnerBoard())
            Describe(*macro->InnerBoard(), lines);
    }
}

std::vector<std::string> Describe(const TPlatine& board)
{
    std::vector<std::string> lines;
    Describe(board, lines);
    return lines;
}

enum class TOp { Delete, CutAndPaste, Duplicate, ToFront, ToBack };
enum class TPlace { First, Middle, Last };

struct TThing {
    const char* Name;
    const char* ClassName;
    bool InMacro;   // on the inner board of the first macro, shown in its tab
};

class ObjectOrderTest : public TShellFixture {
protected:
    void SetUp() override
    {
        TShellFixture::SetUp();
        TForm1::RegisterComponentClasses();
        ASSERT_TRUE(QDir(folder_.path()).mkpath("Makros"));
    }

    // A macro of four macro pins labelled A to D in object order and a
    // gate, written from the main board, which is emptied again.
    AnsiString WriteMacro(TForm1& form)
    {
        const AnsiString file = Program() + "Makros/Vier.mak";
        const char* labels[] = {"A", "B", "C", "D"};
        for (Integer k = 0; k < 4; ++k)
            At<TBTPin>(*form.MainBoard, "TBTPin", 100, 100 + 100 * k)->Label = labels[k];
        At(*form.MainBoard, "TBTAnd", 400, 100);
        form.SaveProject(file);
        form.ResetProject();
        return file;
    }
    // Three gates and three LEDs taking turns, placed as the palette places
    // them (an LED with its element), then three macros, the first with one
    // more inside.
    TForm1& Scene()
    {
        TForm1& form = Shown();
        const AnsiString macro = WriteMacro(form);
        TPlatine& board = *form.MainBoard;
        // The panel has three pages, each LED lies on its own.
        auto& panel = dynamic_cast<TFrontplatte&>(*form.Frontplatte);
        while (panel.TabControl1->count() < 3)
            panel.TabControl1->addTab(QStringLiteral("Seite"));
        for (Integer i = 0; i < 3; ++i) {
            Paste(board, "TBTAnd");
            Paste(board, "TBTLed")->PanelElement->SetFrontplattenNR(i);
        }
        for (Integer i = 0; i < 3; ++i)
            form.ImportMacroFile(macro, false, &board);
        // A macro inside the first: its board is named after both numbers.
        form.ShowMacroBoard(Find<TMakro>(board));
        form.ImportMacroFile(macro, false, form.CurrentBoard);
        form.CurrentBoard->Objects.SelectAll(false);
        form.SelectBoardTab(0);
        board.Objects.SelectAll(false);
        return form;
    }
    // The components of the class on the board, in list order.
    static std::vector<TIOBauteil*> OfClass(const TPlatine& board, std::string_view className)
    {
        std::vector<TIOBauteil*> found;
        for (TBauteil* object : board.Objects)
            if (className == object->ClassName())
                found.push_back(dynamic_cast<TIOBauteil*>(object));
        return found;
    }
    static std::vector<std::string> PinNames(const TMakro& macro)
    {
        std::vector<std::string> names;
        for (const TBauteilPin& pin : macro.Inputs)
            names.push_back(pin.Name);
        for (const TBauteilPin& pin : macro.Outputs)
            names.push_back(pin.Name);
        return names;
    }
    static std::vector<std::string> Labels(const TPlatine& board)
    {
        std::vector<std::string> labels;
        for (TIOBauteil* pin : OfClass(board, "TBTPin"))
            labels.push_back(static_cast<TBTPin*>(pin)->Label.Str() + std::to_string(pin->Number));
        return labels;
    }
    // The first macro's circuit, shown in its tab.
    static TPlatine& ShowFirstMacro(TForm1& form)
    {
        form.ShowMacroBoard(Find<TMakro>(*form.MainBoard));
        return *form.CurrentBoard;
    }
    static void SelectOnly(TPlatine& board, TBauteil* object)
    {
        board.Objects.SelectAll(false);
        board.Objects.Select(object, true);
    }
    // Saved under a name and opened again through the file commands: the
    // board as the file gives it.
    std::vector<std::string> Reopened(TForm1& form)
    {
        const AnsiString file = Program() + "Reihe.prj";
        form.SelectBoardTab(0);   // a project is saved from the main board
        QFile::remove(QtFileName(file));   // no question about replacing it
        {
            const TModalHook save({TModalAnswer::File(file)});
            Trigger(form, "Speichernals1");
        }
        {
            const TModalHook open({TModalAnswer::File(file)});
            Trigger(form, "ffnen2");
            EXPECT_EQ(open.Requests().size(), 1u);   // the file dialog, no question
        }
        // Opened and saved unchanged, it writes the same bytes.
        form.SaveProject(Program() + "Wieder.prj");
        EXPECT_EQ(ReadFile("Wieder.prj"), ReadFile("Reihe.prj"));
        return Describe(*form.MainBoard);
    }
    static void Trigger(TForm1& form, const char* name)
    {
        form.findChild<TMainMenu*>()->UpdateCommandStates();
        QAction* action = form.findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
    }
    // A paste hangs at the cursor until a click puts it down.
    static void PutDown(TForm1& form)
    {
        ASSERT_EQ(form.CurrentBoard->Mode, TBoardMode::Placing);
        form.CurrentBoard->EndDrag(0, 0, 0, TMouseButton::mbLeft);
    }
    static void Apply(TForm1& form, TOp op)
    {
        switch (op) {
        case TOp::Delete: Trigger(form, "Lschen1"); break;
        case TOp::CutAndPaste:
            Trigger(form, "Ausschneiden1");
            Trigger(form, "Einfgen1");
            PutDown(form);
            break;
        case TOp::Duplicate:
            Trigger(form, "Duplizieren1");
            PutDown(form);
            break;
        case TOp::ToFront: Trigger(form, "Nachvornesetzen1"); break;
        case TOp::ToBack: Trigger(form, "Nachhintensetzen1"); break;
        }
    }
};


TEST_F(ObjectOrderTest, EveryNumberAndNameFollowsTheOrderAsTheFileWillGiveIt)
{
    const TThing things[] = {{"gate", "TBTAnd", false},
                             {"LED", "TBTLed", false},
                             {"macro", "TMakro", false},
                             {"macro pin", "TBTPin", true}};
    const std::pair<TOp, const char*> ops[] = {{TOp::Delete, "delete"},
                                               {TOp::CutAndPaste, "cut and paste"},
                                               {TOp::Duplicate, "duplicate"},
                                               {TOp::ToFront, "to front"},
                                               {TOp::ToBack, "to back"}};
    const std::pair<TPlace, const char*> places[] = {
        {TPlace::First, "first"}, {TPlace::Middle, "middle"}, {TPlace::Last, "last"}};
    for (const TThing& thing : things)
        for (const auto& [op, opName] : ops)
            for (const auto& [place, placeName] : places) {
                SCOPED_TRACE(std::string(thing.Name) + ", " + opName + ", " + placeName);
                TForm1& form = Scene();
                TPlatine& board = thing.InMacro ? ShowFirstMacro(form) : *form.MainBoard;
                const std::vector<TIOBauteil*> all = OfClass(board, thing.ClassName);
                ASSERT_GE(all.size(), 3u);
                const std::size_t index = place == TPlace::First    ? 0
                                          : place == TPlace::Middle ? all.size() / 2
                                                                    : all.size() - 1;
                SelectOnly(board, all[index]);
                Apply(form, op);
                const std::vector<std::string> shown = Describe(*form.MainBoard);
                EXPECT_EQ(Reopened(form), shown);
            }
}

// A macro pin sent to the back stands for the first outer pin at once: the
// outer pins keep the wiring they show.
TEST_F(ObjectOrderTest, AMacroPinSentToTheBackIsTheFirstOuterPinAtOnce)
{
    TForm1& form = Scene();
    auto* macro = Find<TMakro>(*form.MainBoard);
    TPlatine& inner = ShowFirstMacro(form);
    SelectOnly(inner, OfClass(inner, "TBTPin")[2]);
    Apply(form, TOp::ToBack);
    EXPECT_EQ(Labels(inner), (std::vector<std::string>{"C1", "A2", "B3", "D4"}));
    EXPECT_EQ(PinNames(*macro), (std::vector<std::string>{"C", "A", "B", "D"}));

    // A macro pin placed afterwards: every outer pin named after its own.
    SelectOnly(inner, OfClass(inner, "TBTPin")[3]);
    Apply(form, TOp::Duplicate);
    EXPECT_EQ(Labels(inner), (std::vector<std::string>{"C1", "A2", "B3", "D4", "D5"}));
    EXPECT_EQ(PinNames(*macro), (std::vector<std::string>{"C", "A", "B", "D", "D", ""}));

    // The gates of the main board numbered as they lie.
    TPlatine& board = *form.MainBoard;
    form.SelectBoardTab(0);
    SelectOnly(board, OfClass(board, "TBTAnd")[1]);
    Apply(form, TOp::ToFront);
    std::vector<Integer> numbers;
    for (TIOBauteil* gate : OfClass(board, "TBTAnd"))
        numbers.push_back(gate->Number);
    EXPECT_EQ(numbers, (std::vector<Integer>{1, 2, 3}));
}

// Deleting or cutting a macro pin names the outer pins after the rest are
// numbered again: pin 1 reads the label of the pin it carries.
TEST_F(ObjectOrderTest, RemovingAMacroPinNamesTheOuterPinsAfterTheRest)
{
    for (const auto& [op, name] : {std::pair{TOp::Delete, "delete"}, std::pair{TOp::CutAndPaste, "cut"}}) {
        SCOPED_TRACE(name);
        TForm1& form = Scene();
        auto* macro = Find<TMakro>(*form.MainBoard);
        TPlatine& inner = ShowFirstMacro(form);
        SelectOnly(inner, OfClass(inner, "TBTPin")[0]);
        if (op == TOp::Delete) {
            Apply(form, op);
            EXPECT_EQ(PinNames(*macro), (std::vector<std::string>{"B", "C", "D", ""}));
        } else {
            Trigger(form, "Ausschneiden1");
            EXPECT_EQ(PinNames(*macro), (std::vector<std::string>{"B", "C", "D", ""}));
            Trigger(form, "Einfgen1");
            PutDown(form);
            EXPECT_EQ(PinNames(*macro), (std::vector<std::string>{"B", "C", "D", "A"}));
        }
        EXPECT_EQ(macro->PinCount, 4);
    }
}

// The run-state file is keyed by number: after a z-order change each flip-flop
// finds its own state when the saved project is opened again.
TEST_F(ObjectOrderTest, FlipFlopsReorderedKeepTheirOwnRunStates)
{
    TForm1& form = Shown();
    TPlatine& board = *form.MainBoard;
    auto* set = static_cast<TFlipFlop*>(Paste(board, "TBTRSFF"));
    auto* cleared = static_cast<TFlipFlop*>(Paste(board, "TBTRSFF"));
    set->Q = true;
    cleared->Q = false;
    SelectOnly(board, set);
    Apply(form, TOp::ToFront);
    Reopened(form);
    TRunStateFile states(Program() + "Reihe.prj", *form.MainBoard, nullptr);
    form.MainBoard->LoadComponentStates(states, 0);
    const std::vector<TIOBauteil*> read = OfClass(*form.MainBoard, "TBTRSFF");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_FALSE(static_cast<TFlipFlop*>(read[0])->Q);
    EXPECT_TRUE(static_cast<TFlipFlop*>(read[1])->Q);
}

} // namespace

// A duplicate's elements go on top of the panel in the order of the
// stacking numbers they were copied with; the elements beneath keep the
// order of their own numbers, equal numbers the order of the list, and the
// whole panel is numbered from the bottom up and stacked as listed.
TEST_F(ObjectOrderTest, DuplicatedElementsGoOnTopInTheirCopiedOrder)
{
    TForm1& form = Shown();
    TPlatine& board = *form.MainBoard;
    std::vector<TIOBauteil*> leds;
    for (Integer i = 0; i < 4; ++i)
        leds.push_back(Paste(board, "TBTLed"));
    auto& root = dynamic_cast<TDesign&>(*dynamic_cast<TFrontplatte&>(*form.Frontplatte).RootDesign());
    ASSERT_EQ(root.Elements.size(), 4u);
    const std::vector<TFP_Element*> e = root.Elements;
    // Numbers out of the list's order, two of them equal.
    const Integer numbers[] = {4, 1, 2, 2};
    for (std::size_t i = 0; i < e.size(); ++i)
        e[i]->SetZOrder(numbers[i]);
    board.Objects.SelectAll(false);
    board.Objects.Select(leds[0], true);
    board.Objects.Select(leds[3], true);
    Trigger(form, "Duplizieren1");
    PutDown(form);
    // The copies in the board's order: of the first LED (4), of the last (2).
    std::vector<TFP_Element*> copies;
    for (TIOBauteil* led : OfClass(board, "TBTLed"))
        if (std::find(leds.begin(), leds.end(), led) == leds.end())
            copies.push_back(dynamic_cast<TFP_Element*>(led->PanelElement));
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(root.Elements, (std::vector<TFP_Element*>{e[1], e[2], e[3], e[0], copies[1], copies[0]}));
    for (std::size_t i = 0; i < root.Elements.size(); ++i)
        EXPECT_EQ(root.Elements[i]->ZOrder(), static_cast<Integer>(i + 1));
    std::vector<TFP_Element*> stacked;
    for (QObject* child : root.children())
        if (auto* element = dynamic_cast<TFP_Element*>(child))
            stacked.push_back(element);
    EXPECT_EQ(stacked, root.Elements);
}

// A pasted or duplicated component's element does not hide the element it
// was copied from: it lies a grid step down and right of it, as the copy on
// the board lies apart from its original. Cut and pasted, with nothing left
// there, it comes back to its own place.
TEST_F(ObjectOrderTest, APastedElementLiesBesideItsOriginalNotOnIt)
{
    TForm1& form = Shown();
    TPlatine& board = *form.MainBoard;
    TIOBauteil* led = Paste(board, "TBTLed");
    auto& root = dynamic_cast<TDesign&>(*dynamic_cast<TFrontplatte&>(*form.Frontplatte).RootDesign());
    ASSERT_EQ(root.Elements.size(), 1u);
    TFP_Element* original = root.Elements[0];
    original->move(96, 64);
    const QPoint place = original->pos();
    const auto copiedElement = [&] {
        for (TIOBauteil* component : OfClass(board, "TBTLed"))
            if (component != led)
                return dynamic_cast<TFP_Element*>(component->PanelElement);
        return static_cast<TFP_Element*>(nullptr);
    };
    for (const char* command : {"Duplizieren1", "Einfgen1"}) {
        SCOPED_TRACE(command);
        board.Objects.SelectAll(false);
        board.Objects.Select(led, true);
        if (std::string(command) == "Einfgen1")
            Trigger(form, "Kopieren1");
        Trigger(form, command);
        PutDown(form);
        TFP_Element* copy = copiedElement();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(original->pos(), place);
        EXPECT_NE(copy->pos(), place);
        EXPECT_GT(copy->x(), place.x());
        EXPECT_GT(copy->y(), place.y());
        // The copy goes again.
        board.Objects.SelectAll(false);
        board.Objects.Select(copy->LinkedComponent(), true);
        Trigger(form, "Lschen1");
    }
    board.Objects.SelectAll(false);
    board.Objects.Select(led, true);
    Trigger(form, "Ausschneiden1");
    Trigger(form, "Einfgen1");
    PutDown(form);
    ASSERT_EQ(root.Elements.size(), 1u);
    EXPECT_EQ(root.Elements[0]->pos(), place);
}

// Deleting a selection frees the elements of its components, one on another
// page and a selected one too, and the panel of its macro with the panel of
// the macro inside it; the rest keep their order, numbers, stacking, links
// and selection.
TEST_F(ObjectOrderTest, DeletingFreesTheElementsOfTheSelectionOnly)
{
    TForm1& form = Scene();
    TPlatine& board = *form.MainBoard;
    auto& root = dynamic_cast<TDesign&>(*dynamic_cast<TFrontplatte&>(*form.Frontplatte).RootDesign());
    auto* label = dynamic_cast<TFP_Element*>(root.AddElement("TBeschriftung"));
    ASSERT_NE(label, nullptr);
    const std::vector<TIOBauteil*> leds = OfClass(board, "TBTLed");
    const std::vector<TIOBauteil*> macros = OfClass(board, "TMakro");
    ASSERT_EQ(leds.size(), 3u);
    ASSERT_EQ(macros.size(), 3u);
    auto elementOf = [](TIOBauteil* component) { return dynamic_cast<TFP_Element*>(component->PanelElement); };
    auto* innerPanel = dynamic_cast<TDesign*>(static_cast<TMakro*>(macros[0])->SubDesign);
    ASSERT_NE(innerPanel, nullptr);
    ASSERT_EQ(innerPanel->Elements.size(), 1u);   // the panel of the macro inside
    const std::vector<TFP_Element*> gone{elementOf(leds[0]), elementOf(leds[2]), innerPanel};
    std::vector<QPointer<QWidget>> freed(gone.begin(), gone.end());
    freed.emplace_back(innerPanel->Elements.front());
    std::vector<TFP_Element*> kept;
    for (TFP_Element* element : root.Elements)
        if (std::find(gone.begin(), gone.end(), element) == gone.end())
            kept.push_back(element);
    ASSERT_EQ(kept.size(), 4u);
    ASSERT_EQ(kept.front(), elementOf(leds[1]));   // then two macro panels, the label
    for (TFP_Element* element : {label, elementOf(leds[2]), elementOf(leds[1])})
        root.SelectElement(root.IndexOfElement(element));
    board.Objects.SelectAll(false);
    for (TIOBauteil* component : {leds[0], macros[0], leds[2]})
        board.Objects.Select(component, true);
    Trigger(form, "Lschen1");
    for (const QPointer<QWidget>& element : freed)
        EXPECT_TRUE(element.isNull());
    EXPECT_EQ(root.Elements, kept);
    // The board's selection took the kept LED's element out of the panel's.
    EXPECT_EQ(root.Selection, std::vector<TFP_Element*>{label});
    // The kept LED's element waits on its page, out of the container.
    std::vector<TFP_Element*> children;
    for (QObject* child : root.children())
        if (auto* element = dynamic_cast<TFP_Element*>(child))
            children.push_back(element);
    EXPECT_EQ(children, std::vector<TFP_Element*>(kept.begin() + 1, kept.end()));
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(root.IndexOfElement(kept[i]), static_cast<Integer>(i));
    EXPECT_EQ(elementOf(leds[1])->LinkedComponent(), leds[1]);
    EXPECT_EQ(OfClass(board, "TBTLed"), std::vector<TIOBauteil*>{leds[1]});
    EXPECT_EQ(OfClass(board, "TMakro"), (std::vector<TIOBauteil*>{macros[1], macros[2]}));
}

// Emptying the board frees its components' elements, those on other pages
// and those selected too, and the macros' panels; the panel's own
// decoration stays, listed, selected and shown.
TEST_F(ObjectOrderTest, EmptyingTheBoardFreesTheElementsOfItsComponentsOnly)
{
    TForm1& form = Scene();
    TPlatine& board = *form.MainBoard;
    auto& root = dynamic_cast<TDesign&>(*dynamic_cast<TFrontplatte&>(*form.Frontplatte).RootDesign());
    auto* label = dynamic_cast<TFP_Element*>(root.AddElement("TBeschriftung"));
    ASSERT_NE(label, nullptr);
    std::vector<QPointer<QWidget>> freed;
    for (TFP_Element* element : root.Elements)
        if (element != label)
            freed.emplace_back(element);
    ASSERT_EQ(freed.size(), 6u);   // three LEDs, three macro panels
    root.SelectElement(root.IndexOfElement(label));
    root.SelectElement(0);
    root.SelectElement(1);
    board.RemoveAllObjects();
    for (const QPointer<QWidget>& element : freed)
        EXPECT_TRUE(element.isNull());
    EXPECT_EQ(root.Elements, std::vector<TFP_Element*>{label});
    EXPECT_EQ(root.Selection, std::vector<TFP_Element*>{label});
    EXPECT_EQ(root.IndexOfElement(label), 0);
    std::vector<TFP_Element*> children;
    for (QObject* child : root.children())
        if (auto* element = dynamic_cast<TFP_Element*>(child))
            children.push_back(element);
    EXPECT_EQ(children, std::vector<TFP_Element*>{label});
    EXPECT_FALSE(label->isHidden());
}
