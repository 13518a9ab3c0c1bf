// Placing and removing components: elements paired and named on the ways
// onto a board (copies onto the page shown) and parted on the ways off it, element records in files,
// no elements from libraries, macro pins that follow their pin components,
// placing by class name, and the library pick.
#include "shell/FakePanel.h"
#include "engine/ShellHooks.h"
#include "shell/ShellFixture.h"
#include "fakes/FakeCard.h"
#include "hardware/framework/BT_Hardware.h"
#include "shell/HookInstall.h"
#include "support/RealXServer.h"
#include "support/TestBoard.h"
#include "support/TestComponents.h"

#include "components/digital/BT_Gatter.h"
#include "engine/Bibo.h"
#include "engine/Globals.h"
#include "engine/Makro.h"
#include "platform/ClassRegistry.h"
#include "platform/Dialogs.h"
#include "platform/FileHeader.h"
#include "platform/Stream.h"
#include "project/ProjectFile.h"

#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QTest>
#include <QTimer>

namespace {

class PlacingTest : public TShellFixture {
protected:
    void SetUp() override
    {
        TShellFixture::SetUp();
        RegisterTestClasses();
        RegisterFakeCards();
        InstallHardwareHooks();
    }
    void TearDown() override
    {
        ShellHooks.CreateHardwareHolding = nullptr;
        ShellHooks.CreateHardwareByLegacyName = nullptr;
        TShellFixture::TearDown();
    }

    static void Delete(TPlatine& board, TBauteil* object)
    {
        board.Objects.SelectAll(false);
        board.Objects.Select(object, true);
        board.DeleteSelected();
    }
};

TEST_F(PlacingTest, PastedComponentsGetNamedElementsOnThePageShownAndLoseThemWhenDeleted)
{
    TForm1& form = Create();
    TFakeFrontplatte& panel = UseFakePanels(form);
    auto* first = Paste<TBTTestLamp>(*form.MainBoard);
    auto* gate = Paste(*form.MainBoard, "TBTAnd");   // no element class: no element
    auto* second = Paste<TBTTestLamp>(*form.MainBoard);
    ASSERT_TRUE(first && gate && second);

    TFakeDesign& root = panel.Root();
    ASSERT_EQ(root.ElementCount(), 2);
    for (auto [lamp, name] : {std::pair{first, "LMP1"}, std::pair{second, "LMP2"}}) {
        IFP_Element* element = lamp->PanelElement;
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->ElementName(), name);
        EXPECT_EQ(element->LinkedComponent(), lamp);
        EXPECT_EQ(element->Design(), &root);
    }
    EXPECT_EQ(gate->PanelElement, nullptr);
    EXPECT_EQ(panel.PageChecks, 2);

    // A copy carries its element's record and lands on the page shown.
    second->PanelElement->SetBounds(5, 6, 10, 10);
    panel.ActivePage = 2;
    Delete(*form.MainBoard, gate);
    form.MainBoard->Objects.Select(second, true);
    form.MainBoard->CopySelection();
    form.MainBoard->PasteFromStream(*form.ClipboardStream, FileVersion);
    form.MainBoard->EndDrag(0, 0, 0, TMouseButton::mbLeft);
    ASSERT_EQ(root.ElementCount(), 3);
    const IFP_Element* copy = root.Element(2);
    EXPECT_EQ(copy->ElementName(), "LMP3");
    EXPECT_EQ(copy->FrontplattenNR(), 2);
    EXPECT_EQ(copy->Left(), 5);
    EXPECT_EQ(second->PanelElement->FrontplattenNR(), 0);

    Delete(*form.MainBoard, first);
    EXPECT_EQ(root.ElementCount(), 2);
    EXPECT_EQ(root.Element(0), second->PanelElement);
    // A destroyed board takes its elements along.
    form.DeleteBoard(form.MainBoard);
    form.MainBoard = nullptr;
    EXPECT_EQ(root.ElementCount(), 0);
    form.MainBoard = form.CreateBoard();
    form.CurrentBoard = form.MainBoard;
    form.OpenBoards = {form.MainBoard};
}

TEST_F(PlacingTest, ElementRecordsTravelInProjectFilesAndLibrariesCarryNone)
{
    {
        TForm1& form = Create();
        UseFakePanels(form);
        Paste(*form.MainBoard, "TBTAnd");
        auto* lamp = Paste<TBTTestLamp>(*form.MainBoard);
        lamp->PanelElement->SetBounds(33, 44, 10, 10);
        Paste(*form.MainBoard, "TBTInverter");
        form.SaveProject(Program() + "Lampe.prj");
        form.MainBoard->WritingLibrary = true;
        form.SaveProject(Program() + "Lampe.bib");
        form.MainBoard->WritingLibrary = false;
    }
    TForm1& form = Create();
    TFakeFrontplatte& before = UseFakePanels(form);
    TModalHook hook({TModalAnswer::Button(IDNO)});
    ASSERT_TRUE(form.OpenProject(Program() + "Lampe.prj"));
    auto& panel = static_cast<TFakeFrontplatte&>(*form.Frontplatte);
    EXPECT_NE(&panel, &before);
    ASSERT_EQ(panel.Root().ElementCount(), 1);
    const IFP_Element* element = panel.Root().Element(0);
    EXPECT_EQ(element->Left(), 33);
    EXPECT_EQ(element->Top(), 44);
    EXPECT_EQ(CountOf(*form.MainBoard, "TBTInverter"), 1);   // read after the lamp's record

    LibraryLoading = true;
    EXPECT_TRUE(form.OpenProject(Program() + "Lampe.bib"));
    LibraryLoading = false;
    EXPECT_EQ(CountOf<TBTTestLamp>(*form.MainBoard), 1);
    EXPECT_EQ(panel.Root().ElementCount(), 0);
}

TEST_F(PlacingTest, MacroPinsFollowThePinComponentsOnTheInnerBoard)
{
    TForm1& form = Create();
    UseFakePanels(form);
    auto* macro = CreateBauteil<TMakro>();
    TPlatine* inner = form.MainBoard->CreateInnerBoard(macro);
    form.Links.Attach(*inner);
    form.MainBoard->InsertObject(macro);

    std::vector<TBTPin*> pins;
    const char* labels[] = {"A", "B", "C"};
    for (const char* label : labels) {
        pins.push_back(Paste<TBTPin>(*inner, [&](TBTPin& pin) { pin.Label = label; }));
        const Integer k = static_cast<Integer>(pins.size());
        EXPECT_EQ(macro->PinCount, (k + 1) / 2 * 2) << k;
    }
    EXPECT_EQ(macro->InputCount, 2);
    EXPECT_EQ(macro->Inputs[0].Name.Str(), "A");
    EXPECT_EQ(macro->Inputs[1].Name.Str(), "B");
    EXPECT_EQ(macro->Outputs[0].Name.Str(), "C");

    form.CurrentBoard = inner;
    Delete(*inner, pins[0]);
    EXPECT_EQ(macro->PinCount, 2);
    form.CurrentBoard = form.MainBoard;
    // Freeing the inner board leaves the macro's pins as they are.
    macro->FreeInnerBoard();
    EXPECT_EQ(macro->PinCount, 2);
}

TEST_F(PlacingTest, ADeletedMacroTakesItsPanelAlong)
{
    TForm1& form = Create();
    TFakeFrontplatte& panel = UseFakePanels(form);
    auto* macro = CreateBauteil<TMakro>();
    TPlatine* inner = form.MainBoard->CreateInnerBoard(macro);
    form.Links.Attach(*inner);
    TFakeDesign* macroPanel = panel.Root().AddDesign();
    macro->SubDesign = macroPanel;
    macro->ParentDesign = &panel.Root();
    form.MainBoard->InsertObject(macro);

    // Its panel shows only while it holds elements of its own.
    form.CurrentDesign = macroPanel;
    form.CurrentBoard = inner;
    UpdateMacroPanelVisibility(inner);
    EXPECT_FALSE(macroPanel->Visible);
    Paste<TBTTestLamp>(*inner);
    EXPECT_EQ(macroPanel->ElementCount(), 1);
    EXPECT_TRUE(macroPanel->Visible);
    form.CurrentDesign = &panel.Root();
    form.CurrentBoard = form.MainBoard;

    Delete(*form.MainBoard, macro);
    EXPECT_EQ(panel.Root().ElementCount(), 0);
}

TEST_F(PlacingTest, PlacingByClassNameHangsTheObjectAtTheCursorAndKeepsTheClipboard)
{
    TForm1& form = Create();
    auto* createCombo = Control<QComboBox>(form, "CreateCombo");
    UseFakePanels(form);
    Paste(*form.MainBoard, "TBTInverter");
    form.MainBoard->Objects.SelectAll(true);
    form.MainBoard->CopySelection();
    const std::vector<Byte> clipboard = form.ClipboardStream->Bytes();

    const struct {
        const char* ClassName;
        const char* Placed;
        const char* Device;
    } cases[] = {
        {"TBTAnd", "TBTAnd", nullptr},
        {"tbtexor", "TBTExor", nullptr},
        {"TFakeCard", "TBTHardware", "TFakeCard"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ClassName);
        form.PlaceNewObject(c.ClassName);
        EXPECT_EQ(form.MainBoard->Mode, TBoardMode::Placing);
        const TBauteil* placed = nullptr;
        for (const TBauteil* object : form.MainBoard->Objects)
            if (object->IsSelected() && dynamic_cast<const TIOBauteil*>(object))
                placed = object;
        ASSERT_NE(placed, nullptr);
        EXPECT_STREQ(placed->ClassName(), c.Placed);
        if (c.Device) {
            const auto* device = dynamic_cast<const TPersistent*>(dynamic_cast<const IHardwareComponent*>(placed)->Driver());
            ASSERT_NE(device, nullptr);
            EXPECT_STREQ(device->ClassName(), c.Device);
        }
        form.MainBoard->EndDrag(0, 0, 0, TMouseButton::mbLeft);
        EXPECT_EQ(form.ClipboardStream->Bytes(), clipboard);
    }

    const std::size_t objects = form.MainBoard->Objects.size();
    EXPECT_THROW(form.PlaceNewObject("TBTGibtEsNicht"), EClassNotFound);
    EXPECT_THROW(form.PlaceNewObject("TPersistent"), EClassNotFound);
    EXPECT_EQ(form.MainBoard->Objects.size(), objects);
    EXPECT_NE(form.MainBoard->Mode, TBoardMode::Placing);

    // The hidden aid places the class chosen in its sorted list.
    const QStringList names = [&] {
        QStringList list;
        for (int i = 0; i < createCombo->count(); ++i)
            list << createCombo->itemText(i);
        return list;
    }();
    EXPECT_TRUE(names.contains("TBTNor"));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                               [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }));
    createCombo->setCurrentText("TBTNor");
    Control<QPushButton>(form, "Button1")->click();
    EXPECT_EQ(CountOf(*form.MainBoard, "TBTNor"), 1);
}

TEST_F(PlacingTest, ALibraryPickHangsAtTheCursorWithItsElementOnThePageShown)
{
    WriteLibraryFile(Program() + "lampen.bib", {"TBTTestLamp"});
    TForm1& form = Create();
    TFakeFrontplatte& panel = UseFakePanels(form);
    form.Bibo->LoadFromFile(Program() + "lampen.bib");
    ASSERT_EQ(form.Bibo->Entries.size(), 1u);
    form.Bibo->MouseDown(TMouseButton::mbLeft, 0, 80, 10);

    EXPECT_EQ(form.MainBoard->Mode, TBoardMode::Placing);
    EXPECT_TRUE(form.MainBoard->PlacedFromLibrary);
    EXPECT_EQ(CountOf<TBTTestLamp>(*form.MainBoard), 1);
    ASSERT_EQ(panel.Root().ElementCount(), 1);
    EXPECT_EQ(panel.Root().Element(0)->ElementName(), "LMP1");
    EXPECT_EQ(panel.Root().BroughtToFront, 1);
    form.MainBoard->EndDrag(0, 0, 0, TMouseButton::mbLeft);
    EXPECT_FALSE(form.MainBoard->PlacedFromLibrary);
}

// Placing as a user does it in a real window, the pointer moved by hand: a
// click on a palette entry of each kind (a component with its panel
// element, a gate whose input pin sticks out to the left, a hardware
// component) hangs the component at the pointer, which the program puts at
// the board's centre; from the first move on the component follows the
// pointer, in small steps or dragged with the button held, and the click
// (or the drag's release) puts it down where the pointer is; the next pick
// hangs at the pointer again.
TEST_F(PlacingTest, EveryKindOfPaletteEntryHangsAtThePointerAndFollowsItInARealWindow)
{
    if (!OnRealXServer())
        return;
    TForm1::RegisterComponentClasses();
    WriteLibraryFile(Program() + "mix.bib", {"TBTLed", "TBTInverter", "TFakeCard"});
    TForm1& form = Shown({}, QSize(1100, 800));
    // The panel comes up in front; the user puts it away to work on the board.
    form.Frontplatte->Window()->hide();
    form.Bibo->LoadFromFile(Program() + "mix.bib");
    ASSERT_EQ(form.Bibo->Entries.size(), 3u);
    TPlatine& board = *form.MainBoard;
    QWidget* view = static_cast<TPlatineView*>(board.View)->viewport();
    // A hardware component opens its settings once it is put down: closed
    // as soon as it shows.
    int dialogs = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++dialogs;
            dialog->reject();
        }
    });
    closer.start(50);

    const auto number = [](int v) { return std::to_string(v); };
    // The board point under the pointer, and the centre of what hangs there.
    const auto pointerOnBoard = [&] {
        const QPoint p = view->mapFromGlobal(QCursor::pos());
        return board.DeviceToBoard(TPoint{p.x() + board.ScrollX, p.y() + board.ScrollY});
    };
    const auto hangsAtPointer = [&] {
        const TRect r = board.Objects.GetObjectsRect(true);
        const TPoint centre{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
        const TPoint at = pointerOnBoard();
        return std::abs(centre.X - at.X) <= board.Grid && std::abs(centre.Y - at.Y) <= board.Grid;
    };
    // Where the view is now: on a slow machine the window manager may still
    // move the window after it became active.
    const auto viewCentre = [&] { return view->mapToGlobal(view->rect().center()); };
    const struct {
        const char* ClassName;
        QPoint Target;     // in the view
        bool Dragged;      // moved with the button held down from the pick
    } picks[] = {
        {"TBTLed", {150, 120}, false},
        {"TBTInverter", {420, 300}, true},
        {"TBTHardware", {600, 160}, false},   // holding the fake card
        {"TBTLed", {250, 400}, false},
    };
    for (const auto& pick : picks) {
        SCOPED_TRACE(pick.ClassName);
        TBibo& palette = *form.Bibo;
        std::size_t i = 0;
        while (i < palette.Entries.size() && std::string(palette.Entries[i]->ClassName()) != pick.ClassName)
            ++i;
        ASSERT_LT(i, palette.Entries.size());
        const TPoint sample = palette.Mapping().LPtoDP(TPoint{palette.StripWidth / 2, palette.Entries[i]->GetBounds().Top + 30});
        const QPoint entry = palette.mapToGlobal(QPoint(sample.X, sample.Y));
        UserInput({"mousemove", number(entry.x()), number(entry.y()), pick.Dragged ? "mousedown" : "click", "1"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return board.Mode == TBoardMode::Placing; }, RealXServerBound)) << "nothing picked";
        // The pointer at the board's centre; what was picked comes to it with
        // the first move.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (QCursor::pos() - viewCentre()).manhattanLength() <= 2; }, RealXServerBound))
            << "pointer at " << QCursor::pos().x() << "," << QCursor::pos().y() << ", the view's centre at "
            << viewCentre().x() << "," << viewCentre().y();

        // In small steps to the target: it follows all the way.
        const QPoint centre = viewCentre();
        const QPoint target = view->mapToGlobal(pick.Target);
        for (int step = 1; step <= 4; ++step) {
            UserPointerTo(centre + (target - centre) * step / 4);
            EXPECT_TRUE(QTest::qWaitFor(hangsAtPointer, RealXServerBound)) << "step " << step;
        }
        EXPECT_EQ(board.Mode, TBoardMode::Placing) << "put down before the click";
        // Dragged, the release over the board puts it down as a click there would.
        UserInput({pick.Dragged ? "mouseup" : "click", "1"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return board.Mode != TBoardMode::Placing; }, RealXServerBound)) << "not put down";
        // Where the pointer was when it was put down.
        EXPECT_TRUE(hangsAtPointer());
        const TPoint at = pointerOnBoard();
        const TRect r = board.Objects.GetObjectsRect(true);
        EXPECT_GT(r.Left, 0);
        EXPECT_GT(r.Top, 0);
        EXPECT_NEAR((r.Left + r.Right) / 2, at.X, board.Grid);
        EXPECT_NEAR((r.Top + r.Bottom) / 2, at.Y, board.Grid);
    }
    EXPECT_EQ(dialogs, 1) << "the hardware component's settings, once it was down";
}

} // namespace
