// The bill of materials (lines per library entry, gates per input count,
// hardware per driver, macros by name and broken down, headings) in its
// window, and the settings overview's tree with its drawing rules.
#include "shell/ShellFixture.h"
#include "platform/HtmlHelp.h"
#include "fakes/FakeCard.h"
#include "hardware/framework/BT_Hardware.h"
#include "support/TestBoard.h"

#include "components/digital/BT_Gatter.h"
#include "engine/AnsiLiteral.h"
#include "engine/Bibo.h"
#include "engine/ObjectTree.h"
#include "engine/ShellHooks.h"
#include "panel/elements/BT_LED.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "shell/MaterialsList.h"
#include "project/ProjectFile.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

namespace {

// Goes through AnsiToQString so the lines compare with the _utf8 literals byte for byte. Order and
// empty lines are kept, because blank lines are part of the expected lists.
std::vector<std::string> Utf8(const std::vector<AnsiString>& lines)
{
    std::vector<std::string> out;
    for (const AnsiString& line : lines)
        out.push_back(AnsiToQString(line).toStdString());
    return out;
}

// Creates a component by its type and hands back the typed pointer, so a test can set members of
// that class directly. T cannot be deduced from the argument, so callers must name it:
// Put<TBTTestGate>(board).
template <class T>
T* Put(TPlatine& board)
{
    T* component = CreateBauteil<T>();
    board.InsertObject(component);
    return component;
}
// The same by registered class name, for components whose type a test does not need. The class
// must be registered before the call, which SetUp sees to.
TIOBauteil* Put(TPlatine& board, std::string_view className)
{
    TIOBauteil* component = CreateComponent(className);
    board.InsertObject(component);
    return component;
}

// Library and Fill belong together: Library supplies the categories a list is sorted by, Fill the
// parts that are counted. Changing either one changes the expected lines of the counting test.
class MaterialsListTest : public TShellFixture {
protected:
    void SetUp() override
    {
        // The base comes first. The registrations must precede any creation by name, such as
        // "TBTAnd" or "TFakeCard" in Library and Fill.
        TShellFixture::SetUp();
        TForm1::RegisterComponentClasses();
        RegisterTestClasses();
        RegisterFakeCards();
        // The command test writes its library file into this folder. A fatal failure here keeps
        // the test body from running.
        ASSERT_TRUE(QDir(folder_.path()).mkpath("EXP_BIBO"));
    }
    void TearDown() override
    {
        // Both hooks outlive a single test. The overview test's script captures a local variable
        // by reference, so it must be gone before another test could call it.
        ShellHooks.CreateHardwareHolding = nullptr;
        TBTTestGate::EditScript = nullptr;
        TShellFixture::TearDown();
    }

    // A card of a registered device class.
    static std::unique_ptr<TIOInterface> Card(const char* deviceClass)
    {
        // The cast is unchecked, so the name must belong to a class derived from TIOInterface. The
        // caller owns the card.
        return std::unique_ptr<TIOInterface>(static_cast<TIOInterface*>(CreateObjectByName(deviceClass)));
    }

    // Gates with an AND and an inverter, a category of two hardware
    // components (one per device class).
    static std::vector<TMaterialCategory> Library()
    {
        // The samples end with this function while the returned entries live on, so entries must
        // not refer back to them.
        std::unique_ptr<TIOBauteil> andSample(CreateComponent("TBTAnd"));
        std::unique_ptr<TIOBauteil> inverterSample(CreateComponent("TBTInverter"));
        // release() passes the card to the component that holds it, which leaves a single owner.
        std::unique_ptr<TBTHardware> card(TBTHardware::CreateHolding(Card("TFakeCard").release()));
        std::unique_ptr<TBTHardware> oldCard(TBTHardware::CreateHolding(Card("TFakeOldCard").release()));
        // The category without entries is there to show that its heading is left out, and the
        // ampersand in "PC & Co" that a heading shows the name unchanged.
        return {{"Gatter", MaterialEntries({andSample.get(), inverterSample.get()})},
                {"Empty", {}},
                {"PC & Co", MaterialEntries({card.get(), oldCard.get()})}};
    }

    // Three ANDs (2, 2 and 4 inputs), an inverter, two cards of one driver
    // and one of another, two macros named "Zähler" (the first holds an OR
    // and an inverter) and one named "Takt".
    void Fill(TTestBoard& rig)
    {
        // The two AND gates with 2 inputs are placed with others between them, so the expected "2x
        // AND, 2 Eingänge" requires counting across the whole board, not just runs of neighbours.
        rig.Place("TBTAnd", 0, 0);
        rig.Place("TBTAnd", 200, 0)->SetInputCount(4);
        rig.Place("TBTInverter", 400, 0);
        rig.Place("TBTAnd", 600, 0);
        // The other driver's card sits between the two of the same driver, so these too must be
        // brought together: 2x Testkarte, 1x Altkarte.
        for (bool old : {false, true, false}) {
            rig.Place<TBTHardware>(0, 400)->SetDevice(Card(old ? "TFakeOldCard" : "TFakeCard"));
        }
        const char* names[] = {"Zähler"_utf8, "Takt", "Zähler"_utf8};
        TMakro* first = nullptr;
        // "Takt" separates the two macros of equal name. The first one placed is remembered
        // because it alone receives contents below.
        for (const char* name : names) {
            TMakro* macro = rig.PlaceMacro(800, 800, 2);
            // Component names are held as ANSI text, so the UTF-8 literal is converted before it
            // is assigned.
            macro->Name = QStringToAnsi(QString::fromUtf8(name)).c_str();
            if (!first)
                first = macro;
        }
        ASSERT_NE(first->InnerBoard(), nullptr);
        // Inverter first, AND second: the expected breakdown has them the other way round, since
        // lines follow the order of the library and not that of placing.
        Put(*first->InnerBoard(), "TBTInverter");
        Put(*first->InnerBoard(), "TBTAnd")->SetInputCount(3);
    }
};

// A macro's contents are listed for one piece: below "2x Zähler" stands "1x AND, 3 Eingänge", not
// 2x, and it comes from the first macro of that name. The top-level gate counts stay the same
// whether or not macros are broken down.
TEST_F(MaterialsListTest, LinesCountEntriesGatesPerInputHardwarePerDriverAndMacrosByName)
{
    TTestBoard rig;
    Fill(rig);
    const std::vector<TMaterialCategory> library = Library();

    // In the rows the first flag breaks macros down and the second adds headings. Contents are
    // indented by three spaces and a blank line closes each macro, even the empty "Takt".
    struct TCase {
        TMaterialOptions Options;
        std::vector<std::string> Lines;
    } cases[] = {
        {{false, false}, {"2x AND, 2 Eingänge"_utf8, "1x AND, 4 Eingänge"_utf8, "1x Inverter", "2x Testkarte", "1x Altkarte",
                          "2x Zähler"_utf8, "1x Takt"}},
        {{true, false}, {"2x AND, 2 Eingänge"_utf8, "1x AND, 4 Eingänge"_utf8, "1x Inverter", "2x Testkarte", "1x Altkarte",
                         "2x Zähler"_utf8, "   1x AND, 3 Eingänge"_utf8, "   1x Inverter", "", "1x Takt", ""}},
        {{true, true}, {"", "--- Gatter ---", "2x AND, 2 Eingänge"_utf8, "1x AND, 4 Eingänge"_utf8, "1x Inverter", "",
                        "--- PC & Co ---", "2x Testkarte", "1x Altkarte", "", "--- Makros ---", "2x Zähler"_utf8, "",
                        "   --- Gatter ---", "   1x AND, 3 Eingänge"_utf8, "   1x Inverter", "", "1x Takt", ""}},
    };
    for (const TCase& c : cases) {
        std::vector<AnsiString> lines;
        ListBoardMaterials(rig.Board(), 0, library, c.Options, lines);
        // The two flags are printed on failure to tell which row it was.
        EXPECT_EQ(Utf8(lines), c.Lines) << c.Options.Macros << c.Options.Groups;
    }
}

// With a lone inverter, the headings of "Empty", "PC & Co" and the macros all drop out. After the
// language changes, "Makros" becomes "Macros" while "Gatter" stays, because that name comes from
// the library.
TEST_F(MaterialsListTest, EmptyHeadingsGoAgainAndMacroHeadingIsInTheLanguage)
{
    TTestBoard rig;
    rig.Place("TBTInverter", 0, 0);
    std::vector<AnsiString> lines;
    ListBoardMaterials(rig.Board(), 0, Library(), {false, true}, lines);
    EXPECT_EQ(Utf8(lines), (std::vector<std::string>{"", "--- Gatter ---", "1x Inverter"}));

    LanguageIndex = 1;
    rig.PlaceMacro(800, 800, 2)->Name = "M";
    // Emptied so that the comparison sees the second listing alone.
    lines.clear();
    ListBoardMaterials(rig.Board(), 0, Library(), {false, true}, lines);
    EXPECT_EQ(Utf8(lines), (std::vector<std::string>{"", "--- Gatter ---", "1x Inverter", "", "--- Macros ---", "1x M"}));
}

TEST_F(MaterialsListTest, CommandListsTheShownBoardFromTheLibraryFilesAndRebuildsOnEachOption)
{
    // Written before the form is created and the command runs, so the list can take its entries
    // and their order from this file.
    WriteLibraryFile(Program() + "EXP_BIBO/gatter.bib", {"TBTAnd", "TBTInverter"});
    TForm1& form = Create();
    form.show();
    // Listing reads library files as the palette does, so the palette's state is noted here and
    // compared after the command.
    const Integer shownCategory = form.BiboTag;
    const std::size_t shownEntries = form.Bibo->Entries.size();
    // Placed in the opposite order to the library file; the window must still show the AND first.
    Put(*form.MainBoard, "TBTInverter");
    Put(*form.MainBoard, "TBTAnd");

    QAction* command = form.findChild<QAction*>("Stueckliste");
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    {
        // Any message box raised by the command counts as a failure. It is still answered with OK
        // so that the test goes on.
        TModalHook errors([](const TModalRequest& request) {
            ADD_FAILURE() << request.Text;
            return TModalAnswer::Button(IDOK);
        });
        command->trigger();
    }
    TSList& window = MaterialsWindow(form);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Memo->toPlainText(), QString::fromUtf8("Stückliste\n\n1x AND, 2 Eingänge\n1x Inverter"_utf8));
    // The palette on screen keeps its category.
    EXPECT_EQ(form.BiboTag, shownCategory);
    EXPECT_EQ(form.Bibo->Entries.size(), shownEntries);

    // Checking the box rebuilds the text without triggering the command again. The extra empty
    // line is the one that precedes each heading.
    window.CB_Gruppen->setChecked(true);
    EXPECT_EQ(window.Memo->toPlainText(),
              QString::fromUtf8("Stückliste\n\n\n--- Gatter ---\n1x AND, 2 Eingänge\n1x Inverter"_utf8));
    // Back to the plain list, which is the text the file checks below expect.
    window.CB_Gruppen->setChecked(false);

    // Saved through a temporary file as text lines in UTF-8 behind its mark
    // (as text editors and this program tell it), and read back.
    const QString file = Path("liste.txt");
    {
        TModalHook hook({TModalAnswer::File(QStringToAnsi(file))});
        window.SB_Save->click();
        // Exactly one request means the file dialog appeared and no error box followed it.
        ASSERT_EQ(hook.Requests().size(), 1u);
        EXPECT_EQ(hook.Requests()[0].File.Filter, "Text (*.txt) |*.TXT");
        EXPECT_EQ(hook.Requests()[0].File.DefaultExt, "TXT");
    }
    // The memo separates lines with \n and has no line end after the last one; the file uses \r\n
    // and ends the last line too.
    EXPECT_EQ(ReadFile("liste.txt"), "\uFEFFStückliste\r\n\r\n1x AND, 2 Eingänge\r\n1x Inverter\r\n"_utf8);
    // Emptied so that the text compared next can have come from the file alone.
    window.Memo->clear();
    {
        TModalHook hook({TModalAnswer::File(QStringToAnsi(file))});
        window.SB_Load->click();
    }
    EXPECT_EQ(window.Memo->toPlainText(), QString::fromUtf8("Stückliste\n\n1x AND, 2 Eingänge\n1x Inverter"_utf8));
    // Saved and opened again and again, the file stays as it was.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            TModalHook hook({TModalAnswer::File(QStringToAnsi(file))});
            window.SB_Save->click();
        }
        EXPECT_EQ(ReadFile("liste.txt"), "\uFEFFStückliste\r\n\r\n1x AND, 2 Eingänge\r\n1x Inverter\r\n"_utf8);
        TModalHook hook({TModalAnswer::File(QStringToAnsi(file))});
        window.SB_Load->click();
    }
    // A file that cannot be read is reported and the text stays.
    {
        // Two answers are queued: the file name for the open dialog, then OK for the message box
        // that reports the failure.
        TModalHook hook({TModalAnswer::File(QStringToAnsi(Path("missing.txt"))), TModalAnswer::Button(IDOK)});
        window.SB_Load->click();
        ASSERT_EQ(hook.Requests().size(), 2u);
        EXPECT_EQ(hook.Requests()[1].Kind, TModalKind::MessageBox);
    }
    EXPECT_FALSE(window.Memo->toPlainText().isEmpty());
}

// A list saved by the earlier versions, Windows-1252 without a mark, opens
// with its letters.
TEST_F(MaterialsListTest, ListsOfTheEarlierFormOpenWithTheirLetters)
{
    TSList window;
    const QString file = Path("alt.txt");
    {
        // The inner block closes the file, so its bytes are written out before the window loads
        // it.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The literals are split after \xFC and \xB0 because a hex escape takes in all hex digits
        // that follow, and the next letter is a "c" or "C". Byte 0x80 is the euro sign in
        // Windows-1252 but a control character in Latin-1, so it tells the two apart.
        old.write("St\xFC" "ckliste\r\n\r\n1x AND, 2 Eing\xE4nge\r\n2x Sensor 20\xB0" "C \x80\r\n");
    }
    TModalHook hook({TModalAnswer::File(QStringToAnsi(file))});
    window.SB_Load->click();
    EXPECT_EQ(window.Memo->toPlainText(),
              QString::fromUtf8("Stückliste\n\n1x AND, 2 Eingänge\n2x Sensor 20°C €"_utf8));
}

// A list holding letters beyond Windows-1252 is saved for other programs as
// those letters, in UTF-8 behind its byte-order mark, and read back the same.
TEST_F(MaterialsListTest, SavedListsCarryTheLetters)
{
    TSList window;
    // Cyrillic, Chinese, Czech and an emoji. The emoji lies beyond U+FFFF, so it takes two UTF-16
    // units in the QString and four bytes in the file.
    const QString text = QString::fromUtf8("\u041F\u0435\u0447\u044C\n1x \u4E2D\U0001F600 M\u011B\u0159i\u010D"_utf8);
    window.Memo->setPlainText(text);
    const QString file = Path("liste.txt");
    {
        TModalHook hook({TModalAnswer::File(QStringToAnsi(file))});
        window.SB_Save->click();
    }
    EXPECT_EQ(ReadFile("liste.txt"),
              "\uFEFF\u041F\u0435\u0447\u044C\r\n1x \u4E2D\U0001F600 M\u011B\u0159i\u010D\r\n"_utf8);
    window.Memo->clear();
    {
        TModalHook hook({TModalAnswer::File(QStringToAnsi(file))});
        window.SB_Load->click();
    }
    EXPECT_EQ(window.Memo->toPlainText(), text);
}

TEST_F(MaterialsListTest, WindowTextsInEachLanguage)
{
    struct {
        Integer Language;
        const char* Caption;
        const char* Macros;
        const char* Save;
    } cases[] = {{0, "Stückliste"_utf8, "Makros aufschlüsseln"_utf8, "Speichern"},
                 {1, "Components list", "&Detailed macros", "Save"},
                 {2, "Liste de composants", "&Macros détaillées"_utf8, "Sauvegarder"}};
    for (const auto& c : cases) {
        // The language is set before the window is built, and each row builds a new window, so the
        // texts are those chosen at construction.
        LanguageIndex = c.Language;
        TSList window;
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.Caption));
        EXPECT_EQ(window.CB_Makros->text(), QString::fromUtf8(c.Macros));
        EXPECT_EQ(window.SB_Save->toolTip(), QString::fromUtf8(c.Save));
    }
}

TEST_F(MaterialsListTest, OverviewMarksRunTimeSettingsAndOpensSettingsOnDoubleClick)
{
    TForm1& form = Create();
    auto* fixed = Put<TBTTestGate>(*form.MainBoard);
    fixed->HasPropertyDialog = true;
    auto* adjustable = Put<TBTTestGate>(*form.MainBoard);
    adjustable->HasPropertyDialog = true;
    adjustable->RuntimeAdjustable = true;

    TBTTestGate* edited = nullptr;
    // Stands in for the gate's settings dialog and notes which gate was asked to open it.
    TBTTestGate::EditScript = [&](TBTTestGate* gate) {
        edited = gate;
        return 1;
    };
    std::vector<std::pair<bool, QColor>> looks;
    {
        // The overview is modal, so its tree is examined in this callback while trigger() is still
        // running. A failed ASSERT leaves just the callback, which is why the number of looks is
        // checked again afterwards.
        TFormHook hook({[&](TModalForm& shown) {
            auto& overview = dynamic_cast<TObjektliste&>(shown);
            ASSERT_EQ(overview.VTree->topLevelItemCount(), 2);
            for (int i = 0; i < 2; ++i) {
                QTreeWidgetItem* node = overview.VTree->topLevelItem(i);
                looks.push_back({node->font(0).bold(), node->foreground(0).color()});
            }
            // Which gate comes first in the tree is not assumed; the edited gate is compared with
            // the object of the node that was clicked.
            QTreeWidgetItem* node = overview.VTree->topLevelItem(0);
            overview.VTreeDblClick(node);
            EXPECT_EQ(edited, TreeNodeObject(*node));
        }});
        form.findChild<QAction*>("Anwendung1")->trigger();
        EXPECT_EQ(hook.Shown(), (std::vector<AnsiString>{"Konfiguration"}));
    }
    ASSERT_EQ(looks.size(), 2u);
    EXPECT_NE(edited, nullptr);
    int bold = 0;
    // Bold must go with green and plain with black, in whatever order the nodes come. One bold
    // node in total matches the single adjustable gate.
    for (const auto& [isBold, colour] : looks) {
        EXPECT_EQ(colour, isBold ? QColor(0, 128, 0) : QColor(Qt::black));
        bold += isBold;
    }
    EXPECT_EQ(bold, 1);

    // While the simulation runs every node is plain black.
    SimulationRunning = true;
    // The global flag is set around this fill alone, which now leaves out the gate that is not
    // adjustable at run time.
    TObjektliste& overview = OverviewWindow(form);
    overview.VTree->clear();
    overview.FillFromBoard(*form.MainBoard);
    // Reset before the checks, since a failing ASSERT would return at once and leave the flag set.
    SimulationRunning = false;
    ASSERT_EQ(overview.VTree->topLevelItemCount(), 1);   // only what may be set at run time
    EXPECT_FALSE(overview.VTree->topLevelItem(0)->font(0).bold());
    EXPECT_EQ(overview.VTree->topLevelItem(0)->foreground(0).color(), QColor(Qt::black));
}

// An entry wider than the window is shown whole: the tree scrolls sideways
// instead of cutting it off.
TEST_F(MaterialsListTest, OverviewEntriesWiderThanTheWindowScrollSideways)
{
    TForm1& form = Create();
    auto* gate = Put<TBTTestGate>(*form.MainBoard);
    gate->HasPropertyDialog = true;
    gate->Caption = "Einsteller analog (Potentiometer) mit einem Namen, der breiter ist als das Fenster";
    TObjektliste& overview = OverviewWindow(form);
    overview.VTree->clear();
    overview.FillFromBoard(*form.MainBoard);
    // The window must really be on screen, because viewport width and scroll range are meaningful
    // only after layout.
    overview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overview));
    ASSERT_EQ(overview.VTree->topLevelItemCount(), 1);
    QTreeWidgetItem* node = overview.VTree->topLevelItem(0);
    const int textWidth = QFontMetrics(node->font(0)).horizontalAdvance(node->text(0));
    // The precondition of the test: if the text fitted the viewport, the two checks below would
    // prove nothing about scrolling.
    EXPECT_GT(textWidth, overview.VTree->viewport()->width());
    EXPECT_GE(overview.VTree->visualItemRect(node).width(), textWidth);
    EXPECT_GT(overview.VTree->horizontalScrollBar()->maximum(), 0);
    overview.hide();
}

}   // namespace

namespace {

// The title bar's help button of both windows opens their help page.
TEST_F(MaterialsListTest, HelpButtonsOpenTheirPages)
{
    TForm1& form = Create();
    ASSERT_TRUE(QDir(folder_.path()).mkpath("help"));
    for (const char* page : {"help/12000.html", "help/17550.html"})
        WriteFile(page, "<html></html>");
    std::vector<QUrl> opened;
    // Collects the addresses instead of opening them. The order in the vector is the order of the
    // two events sent below.
    SetHelpOpener([&](const QUrl& url) { opened.push_back(url); });
    // This is the event Qt sends a window when the question mark in its title bar is pressed, so
    // no mouse click on the frame is needed.
    QEvent helpButton(QEvent::EnterWhatsThisMode);
    TSList list;
    QApplication::sendEvent(&list, &helpButton);
    TObjektliste overview(&form);
    QApplication::sendEvent(&overview, &helpButton);
    // The opener refers to the local vector, so it is removed before a failing ASSERT could end
    // the test.
    SetHelpOpener({});
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(opened[0].toLocalFile().endsWith("help/12000.html"));
    EXPECT_TRUE(opened[1].toLocalFile().endsWith("help/17550.html"));
}

} // namespace

namespace {

// A front-panel element's node opens the element's own settings dialog.
TEST_F(MaterialsListTest, OverviewOpensAnElementsSettingsOnDoubleClick)
{
    TForm1& form = Create();
    ASSERT_NE(Paste(*form.MainBoard, "TBTLed"), nullptr);
    TObjektliste& overview = OverviewWindow(form);
    overview.VTree->clear();
    overview.FillFromBoard(*form.MainBoard);
    QTreeWidgetItem* elementNode = nullptr;
    // Nodes without a panel element give null and are skipped, so the test does not depend on
    // where the LED's node stands.
    for (int i = 0; i < overview.VTree->topLevelItemCount(); ++i)
        if (TreeNodeElement(*overview.VTree->topLevelItem(i)))
            elementNode = overview.VTree->topLevelItem(i);
    ASSERT_NE(elementNode, nullptr);
    // Closes the settings dialog as cancelled as soon as it is shown; otherwise the double click
    // would wait for a user.
    TFormHook hook({[](TModalForm& shown) { shown.reject(); }});
    overview.VTreeDblClick(elementNode);
    EXPECT_EQ(hook.Shown().size(), 1u);
}

} // namespace
