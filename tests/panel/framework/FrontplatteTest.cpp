// The front-panel window: frame and tool-button tables, pages, keys, its
// project-file block, its settings files, printing and page activation.
#include "panel/framework/Frontplatte.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "panel/framework/FP_Decorations.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/framework/HintBox.h"
#include "panel/framework/PanelClasses.h"
#include "panel/framework/PanelGlobals.h"
#include "panel/framework/PreviewDlg.h"
#include "platform/Dialogs.h"
#include "platform/Printing.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "support/StateElement.h"
#include "support/StreamBytes.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QScrollBar>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QScreen>
#include <QTest>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

#include <memory>

namespace {

class FrontplatteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        SetProgramFolder(Program());
        ResetGlobals();
        RegisterPanelClasses();
        RegisterClass(TStateElement::StaticClass());
        Panel = std::make_unique<TFrontplatte>();
        Panel->ResetToNewProject();
        PanelWindow = Panel.get();
    }
    void TearDown() override
    {
        Panel.reset();
        SetProgramFolder("");
        ResetGlobals();
    }
    AnsiString Program() const { return folder_.path().toStdString() + "/"; }
    QString Path(const QString& name) const { return folder_.filePath(name); }
    TStateElement* AddState(const char* name, Integer page)
    {
        auto* element = static_cast<TStateElement*>(Panel->Root->AddElement("TStateElement"));
        element->SetElementName(name);
        element->SetFrontplattenNR(page);
        return element;
    }
    TFP_Element* AddLabel(Integer page)
    {
        TFP_Element* element = Panel->Root->AddElement("TBeschriftung");
        element->SetFrontplattenNR(page);
        return element;
    }
    std::vector<Integer> Pages() const
    {
        std::vector<Integer> pages;
        for (const TFP_Element* e : Panel->Root->Elements)
            pages.push_back(e->FrontplattenNR());
        return pages;
    }
    TBytes BlockBytes()
    {
        TMemoryStream stream;
        {
            TWriter writer(stream);
            Panel->WriteToStream(stream, writer);
            writer.FlushBuffer();
        }
        return stream.Bytes();
    }
    // A fresh window that reads the bytes.
    std::unique_ptr<TFrontplatte> ReadBlock(const TBytes& bytes, Byte version)
    {
        auto panel = std::make_unique<TFrontplatte>();
        TMemoryStream stream(bytes);
        TReader reader(stream);
        panel->ReadFromStream(stream, reader, version);
        return panel;
    }

    QTemporaryDir folder_;
    std::unique_ptr<TFrontplatte> Panel;
    // The keys and page activations as the operating components send them.
    IPanelOperation& Operation() { return *Panel; }
};

// ---- Frame and tools

TEST(FrontplatteBorderTest, BorderStyleTableForEveryCombination)
{
    using B = TPanelBorder;
    // Index bits: 1 FullScreen, 2 ToolTitel, 4 Skalierbar, 8 RunMode, 16 RunOnly.
    for (int bits = 0; bits < 32; ++bits) {
        const TPanelBorderOptions o{bool(bits & 1), bool(bits & 2), bool(bits & 4), bool(bits & 8), bool(bits & 16)};
        const bool operated = o.RunMode || o.RunOnly;
        B expected = B::Single;
        if (o.FullScreen && operated)
            expected = B::None;
        else if (o.ToolTitel && !o.Skalierbar && operated)
            expected = B::ToolWindow;
        else if (o.ToolTitel)
            expected = B::SizeToolWin;
        else if (!operated || (o.RunMode && o.Skalierbar))
            expected = B::Sizeable;
        SCOPED_TRACE(bits);
        EXPECT_EQ(ComputeBorderStyle(o), expected);
        EXPECT_EQ(BorderHasMinMax(o), (o.Skalierbar && !o.FullScreen) || !operated);
    }
    // Run-only and sizeable without run mode: single, not sizeable.
    EXPECT_EQ(ComputeBorderStyle({false, false, true, false, true}), B::Single);
}

TEST_F(FrontplatteTest, ToolButtonsFollowTheOptionsInRunModeAndAllShowInEditMode)
{
    const struct {
        const char* Name;
        bool TFrontplatte::*Option;
        bool EditVisible;
    } buttons[] = {
        {"OpenBtn", &TFrontplatte::ShowOpenBtn, false},   {"SaveBtn", &TFrontplatte::ShowSaveBtn, false},
        {"HintBtn", &TFrontplatte::ShowHintBtn, false},   {"DlgBtn", &TFrontplatte::ShowDlgBtn, true},
        {"HelpBtn", &TFrontplatte::ShowHelpBtn, true},    {"HWBtn", &TFrontplatte::ShowHWBtn, true},
        {"PrintBtn", &TFrontplatte::ShowPrintBtn, true},  {"CopyBtn", &TFrontplatte::ShowCopyBtn, true},
        {"InternalBtn", &TFrontplatte::ShowInternalBtn, true},
    };
    for (bool on : {false, true})
        for (bool run : {false, true}) {
            for (const auto& b : buttons)
                (*Panel).*(b.Option) = on;
            Panel->SetRunMode(run);
            for (const auto& b : buttons) {
                SCOPED_TRACE(std::string(b.Name) + (on ? " on" : " off") + (run ? " run" : " edit"));
                EXPECT_EQ(Panel->ToolButtonVisible(Panel->findChild<QToolButton*>(b.Name)), on ? run || b.EditVisible : !run && b.EditVisible);
            }
            EXPECT_EQ(Panel->Statusbar->isHidden(), run);
            EXPECT_EQ(Panel->Root->isEditing, !run);
        }
}

TEST_F(FrontplatteTest, TheGridButtonFitsItsCaptionInEveryLanguage)
{
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        TFrontplatte panel;
        const auto* grid = panel.findChild<QToolButton*>("SB_Raster");
        ASSERT_NE(grid, nullptr);
        EXPECT_GE(grid->width(), grid->fontMetrics().horizontalAdvance(grid->text()) + 8) << grid->text().toStdString();
    }
    LanguageIndex = 0;
}

// A new window shows every tool of its edit mode whole, in every language:
// the last align button of the status strip ran past the window's edge, and
// the page tabs pushed the tool buttons into the tool bar's overflow menu.
TEST_F(FrontplatteTest, EveryToolShowsWholeInTheNewWindowInEveryLanguage)
{
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        TFrontplatte panel;
        panel.ResetToNewProject();
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        ASSERT_EQ(panel.width(), TFrontplatte::NewClientWidth);
        auto* tools = panel.findChild<QWidget*>("ToolBar1");
        for (Integer pages : {1, 3}) {
            SCOPED_TRACE(std::to_string(language) + ", pages " + std::to_string(pages));
            while (panel.TabControl1->count() < pages)
                panel.NeueFrontplatte1Click();
            QApplication::processEvents();
            for (QWidget* bar : {panel.Statusbar, tools}) {
                EXPECT_TRUE(panel.rect().contains(QRect(bar->mapTo(&panel, QPoint(0, 0)), bar->size())))
                    << bar->objectName().toStdString();
                for (QWidget* tool : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                    if (!tool->isVisible() || tool->isWindow())
                        continue;
                    SCOPED_TRACE(tool->objectName().toStdString());
                    EXPECT_TRUE(bar->rect().contains(tool->geometry()));
                    if (auto* button = qobject_cast<QToolButton*>(tool); button && !button->text().isEmpty()) {
                        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 4);
                    }
                }
            }
            for (QToolButton* button : tools->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
                if (panel.ToolButtonVisible(button)) {
                    EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
                }
        }
    }
    LanguageIndex = 0;
}

// The strip's move and align buttons, in order, each with its hint in the
// program's language.
TEST_F(FrontplatteTest, TheMoveAndAlignButtonsCarryTheirHintsInEveryLanguage)
{
    const struct {
        Integer Language;
        const char* Name;
        const char* Hint;
    } cases[] = {{0, "SB_Left", "Nach links verschieben"},
                 {1, "SB_Down", "Move down"},
                 {2, "SB_Right", "Déplacer à droite"_utf8},
                 {0, "ar_Links_Btn", "Links ausrichten"},
                 {1, "ar_Unten_Btn", "Adjust bottom"},
                 {2, "SpeedButton4", "Ajuster au centre"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LanguageIndex = c.Language;
        TFrontplatte panel;
        const auto* button = panel.findChild<QToolButton*>(c.Name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.Hint));
    }
    LanguageIndex = 0;
    const char* const order[] = {"SB_Left",       "SB_Up",       "SB_Down",      "SB_Right",     "ar_Links_Btn",
                                 "ar_Rechts_Btn", "ar_Oben_Btn", "ar_Unten_Btn", "SpeedButton3", "SpeedButton4"};
    Panel->show();
    QApplication::processEvents();
    for (std::size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(Panel->findChild<QToolButton*>(order[i - 1])->x(), Panel->findChild<QToolButton*>(order[i])->x())
            << order[i];
}

TEST_F(FrontplatteTest, FullScreenInRunModeIsBorderlessAndEditModeReturnsToTheNormalBounds)
{
    Panel->AutoSaveOption = false;
    Panel->FullScreen = true;
    Panel->SetWindowBounds(QRect(50, 60, 300, 200));
    Panel->RememberNormalBounds();
    Panel->SetRunMode(true);
    EXPECT_EQ(Panel->Border(), TPanelBorder::None);
    EXPECT_EQ(Panel->WindowStateValue(), 2);
    Panel->SetRunMode(false);
    EXPECT_EQ(Panel->Border(), TPanelBorder::Sizeable);
    EXPECT_EQ(Panel->WindowStateValue(), 0);
    EXPECT_EQ(Panel->WindowBounds(), QRect(50, 60, 300, 200));
    EXPECT_TRUE(PanelRepaintPending);
}

// A full-screen panel is as large as the screen while it is edited too, in a
// window smaller than the screen: an element placed near the screen's far
// corner is reached by scrolling there, where the running panel shows it.
// The operator's window shows no scroll bars.
TEST_F(FrontplatteTest, AFullScreenPanelIsScreenSizedInEditModeAndItsFarCornerIsReachedByScrolling)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    Panel->AutoSaveOption = false;
    Panel->FullScreen = true;
    Panel->SetWindowBounds(QRect(50, 60, 300, 200));
    Panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel.get()));
    TFP_Element* label = AddLabel(0);
    label->SetBounds(screen.width() - 120, screen.height() - 80, 100, 50);
    QApplication::processEvents();
    EXPECT_EQ(Panel->Root->size(), QSize(screen.width(), screen.height() - 2));

    auto* scrolled = Panel->findChild<QScrollArea*>();
    ASSERT_NE(scrolled, nullptr);
    QWidget* view = scrolled->viewport();
    const auto reachable = [&] {
        return view->rect().contains(label->mapTo(view, label->rect().center()));
    };
    EXPECT_FALSE(reachable());
    scrolled->horizontalScrollBar()->setValue(scrolled->horizontalScrollBar()->maximum());
    scrolled->verticalScrollBar()->setValue(scrolled->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_TRUE(reachable());

    Panel->SetRunMode(true);
    QApplication::processEvents();
    EXPECT_EQ(Panel->Root->size(), QSize(screen.width(), screen.height() - 2));
    EXPECT_FALSE(scrolled->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scrolled->verticalScrollBar()->isVisible());
    EXPECT_EQ(Panel->Root->mapTo(Panel.get(), QPoint(0, 0)), view->mapTo(Panel.get(), QPoint(0, 0)));
    Panel->SetRunMode(false);
}

// A transparent element that lay partly outside a small window holds the
// panel colour there in its snapshot; after the window is enlarged, the next
// mouse move over it gives the element what the panel shows beneath it.
TEST_F(FrontplatteTest, AResizeRefreshesTransparencyAtTheNextMouseMove)
{
    GridVisible = true;   // a panel that is not one colour
    GridSize = 8;
    Panel->SetWindowBounds(QRect(100, 100, 200, 150));
    Panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel.get()));
    TFP_Element* label = AddLabel(0);
    label->SetBounds(150, 40, 120, 60);
    label->SetBisteTransparent(true);
    Panel->Root->RefreshTransparency(nullptr);
    ASSERT_LT(Panel->Root->width(), 150 + 120);
    const QImage small = label->Snapshot.toImage();

    Panel->SetWindowBounds(QRect(100, 100, 500, 400));
    QApplication::processEvents();
    ASSERT_GE(Panel->Root->width(), 150 + 120);
    EXPECT_EQ(label->Snapshot.toImage(), small);   // not before the mouse moves
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), Panel->Root->mapToGlobal(QPointF(10, 10)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Panel->Root.get(), &move);
    const QImage afterMove = label->Snapshot.toImage();
    Panel->Root->RefreshTransparency(nullptr);
    EXPECT_EQ(afterMove, label->Snapshot.toImage());
    EXPECT_NE(afterMove, small);
}

// ---- Pages

TEST_F(FrontplatteTest, NewProjectHasOnePageWithoutTabStrip)
{
    EXPECT_EQ(Panel->PageNames(), QStringList{"Frontplatte 1"});
    EXPECT_TRUE(Panel->TabControl1->isHidden());
    EXPECT_EQ(Panel->WindowCaption(), "Frontplatte");
    EXPECT_EQ(Panel->Root->ElementName(), "Frontplatte");
    EXPECT_TRUE(Panel->AutoSave());
    Panel->NeueFrontplatte1Click();
    EXPECT_EQ(Panel->PageNames(), QStringList({"Frontplatte 1", "Frontplatte 2"}));
    EXPECT_FALSE(Panel->TabControl1->isHidden());
    EXPECT_EQ(Panel->AktiveFrontplatte(), 1);
    Panel->Lschen1Click();
    EXPECT_EQ(Panel->PageCount(), 1);
    EXPECT_TRUE(Panel->TabControl1->isHidden());
}

TEST_F(FrontplatteTest, DeleteMoveAndCheckPagesRenumberTheElements)
{
    for (int i = 0; i < 3; ++i)
        Panel->NeueFrontplatte1Click();   // four pages
    AddLabel(0);
    AddLabel(2);
    AddLabel(3);
    // A middle page: the index stays, later pages move down.
    Panel->TabControl1->setCurrentIndex(1);
    Panel->Lschen1Click();
    EXPECT_EQ(Pages(), (std::vector<Integer>{0, 1, 2}));
    EXPECT_EQ(Panel->AktiveFrontplatte(), 1);
    // A page with elements stays, with the message.
    {
        TModalHook hook({TModalAnswer::Button(IDOK)});
        Panel->Lschen1Click();
        ASSERT_EQ(hook.Requests().size(), 1u);
        EXPECT_EQ(hook.Requests()[0].Text, "Es können nur leere Frontplatten gelöscht werden!"_ansi);
        EXPECT_EQ(hook.Requests()[0].Caption, "Frontplatte löschen"_ansi);
    }
    EXPECT_EQ(Panel->PageCount(), 3);
    // Page 2 to the left swaps the elements and the tab names.
    Panel->TabControl1->setTabText(0, "A");
    Panel->TabControl1->setTabText(1, "B");
    Panel->MovePage(-1);
    EXPECT_EQ(Pages(), (std::vector<Integer>{1, 0, 2}));
    EXPECT_EQ(Panel->PageNames().mid(0, 2), QStringList({"B", "A"}));
    EXPECT_EQ(Panel->AktiveFrontplatte(), 0);
    Panel->MovePage(-1);   // nothing left of the first
    EXPECT_EQ(Pages(), (std::vector<Integer>{1, 0, 2}));
    // The last of several, once empty, selects the one before.
    Panel->Root->RemoveElement(Panel->Root->Elements[2]);
    Panel->TabControl1->setCurrentIndex(2);
    Panel->Lschen1Click();
    EXPECT_EQ(Panel->PageCount(), 2);
    EXPECT_EQ(Panel->AktiveFrontplatte(), 1);
    // An element on page 5 brings its tabs.
    AddLabel(4);
    Panel->CheckeFrontplattenNummern();
    EXPECT_EQ(Panel->PageCount(), 5);
    EXPECT_EQ(Panel->AktiveFrontplatte(), 4);
}

TEST_F(FrontplatteTest, PageActivationSelectsAPageAndIgnoresPagesOutOfRange)
{
    Panel->NeueFrontplatte1Click();
    Panel->TabControl1->setCurrentIndex(0);
    for (Integer lParam : {0, 3, 4095})
        Operation().wm_FPActivate(lParam);
    EXPECT_EQ(Panel->AktiveFrontplatte(), 0);
    // 4098: page 2, printed at once without the preview.
    const QString pdf = Path("direct.pdf");
    PanelPrinterSetup = [pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    };
    TFormHook noPreview({});
    Operation().wm_FPActivate(4098);
    PanelPrinterSetup = nullptr;
    EXPECT_EQ(Panel->AktiveFrontplatte(), 1);
    EXPECT_TRUE(noPreview.Shown().empty());
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(FrontplatteTest, APrintOnAMachineWithoutPrintersSaysSo)
{
    // Page 1, printed at once; no printer and no file to print to.
    TPrintHook noPrinter{QString()};
    TModalHook answers({TModalAnswer::Button(IDOK)});
    Operation().wm_FPActivate(4097);
    ASSERT_EQ(answers.Requests().size(), 1u);
    EXPECT_EQ(answers.Requests()[0].Text, "Der Drucker kann nicht benutzt werden.");
}

TEST_F(FrontplatteTest, AMacroPanelShownAndBackReturnsToItsPlace)
{
    auto* nested = static_cast<TDesign*>(Panel->Root->AddElement("TDesign"));
    nested->OwnerDesign = Panel->Root.get();
    nested->SetElementName("Makro 1: Filter");
    nested->setGeometry(150, 150, 120, 70);
    Panel->NeueFrontplatte1Click();
    Panel->ShowPanel(nested);
    EXPECT_EQ(Panel->ShownDesign(), nested);
    EXPECT_EQ(nested->parentWidget(), Panel->ScrollBox);
    EXPECT_EQ(Panel->WindowCaption(), "MAKRO 1: FILTER");
    EXPECT_TRUE(Panel->TabControl1->isHidden());
    EXPECT_TRUE(Panel->NewToolPanel->isHidden());   // no project tools on a macro's panel
    EXPECT_EQ(Panel->AktiveFrontplatte(), 0);   // the macro panel's page
    Panel->ShowPanel(Panel->Root.get());
    EXPECT_EQ(nested->parentWidget(), Panel->Root.get());
    EXPECT_EQ(nested->geometry(), QRect(150, 150, 120, 70));
    EXPECT_EQ(Panel->WindowCaption(), "Frontplatte");
    EXPECT_FALSE(Panel->TabControl1->isHidden());
    EXPECT_FALSE(Panel->NewToolPanel->isHidden());
}

// Showing a panel, the project's or a macro's, takes the pictures of its
// transparent elements: they show the panel beneath as it is now.
TEST_F(FrontplatteTest, AShownPanelsTransparentElementsShowItAsItIs)
{
    auto* nested = static_cast<TDesign*>(Panel->Root->AddElement("TDesign"));
    nested->OwnerDesign = Panel->Root.get();
    nested->setGeometry(150, 150, 120, 70);
    for (TDesign* design : {Panel->Root.get(), nested}) {
        SCOPED_TRACE(design == nested ? "a macro's panel" : "the project's panel");
        auto* shape = static_cast<TFlaeche*>(design->AddElement("TFlaeche"));
        shape->SetBounds(10, 10, 60, 40);
        shape->theShape.PenWidth = 0;
        shape->theShape.BrushColor = 0xFF0000;   // blue
        TFP_Element* glass = design->AddElement("TBeschriftung");
        glass->SetBounds(20, 20, 30, 20);
        glass->SetBisteTransparent(true);
        Panel->ShowPanel(design);
        EXPECT_EQ(glass->Snapshot.toImage().pixelColor(5, 5), QColor(0, 0, 255));
        shape->theShape.BrushColor = 0x00FF00;   // green
        Panel->ShowPanel(design);
        EXPECT_EQ(glass->Snapshot.toImage().pixelColor(5, 5), QColor(0, 255, 0));
    }
    Panel->ShowPanel(Panel->Root.get());
}

// The status bar's buttons never lie over each other, in any language and
// however narrow the window is (the grid button ran under the grid sizes).
TEST_F(FrontplatteTest, StatusBarButtonsDoNotOverlapInANarrowWindow)
{
    for (Integer language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        LanguageIndex = language;
        TFrontplatte panel;
        panel.ResetToNewProject();
        panel.show();
        panel.SetWindowBounds(QRect(10, 10, 300, 300));
        QApplication::processEvents();
        const QList<QToolButton*> buttons =
            panel.Statusbar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_GT(buttons.size(), 10);
        EXPECT_GE(panel.SB_Raster->width(), panel.SB_Raster->sizeHint().width());
        for (int i = 0; i < buttons.size(); ++i)
            for (int j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(buttons[i]->geometry().intersects(buttons[j]->geometry()))
                    << buttons[i]->objectName().toStdString() << " over " << buttons[j]->objectName().toStdString();
    }
    LanguageIndex = 0;
}

TEST_F(FrontplatteTest, HintBoxShowsNearTheCursorAndHidesForNoText)
{
    Panel->show();
    const AnsiString text = "Schalter S1";
    Panel->ShowHintText(&text);
    EXPECT_TRUE(Panel->HintBox->isVisible());
    EXPECT_EQ(Panel->HintBox->Text, text);
    EXPECT_LE(Panel->HintBox->geometry().right(), Panel->width() - 10);
    const AnsiString empty;
    Panel->ShowHintText(&empty);
    EXPECT_FALSE(Panel->HintBox->isVisible());
    Panel->ShowHintText(&text);
    Panel->ShowHintText(nullptr);
    EXPECT_FALSE(Panel->HintBox->isVisible());
}

// An operated element shows its label as a tip while the window shows hints;
// decorations show none.
TEST_F(FrontplatteTest, ElementsShowTheirLabelAsATipWhileHintsAreOn)
{
    Panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel.get()));
    TFP_Element* label = AddLabel(0);
    label->SetHint("Label");
    TStateElement* pump = AddState("S1", 0);
    pump->SetHint("Pump");
    TStateElement* valve = AddState("S2", 0);
    valve->SetHint("Valve");
    Panel->SetRunMode(true);
    const auto ask = [](QWidget* element) {
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), element->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(element, &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(ask(label), QString());
    EXPECT_EQ(ask(pump), "Pump");
    Panel->ShowHints = false;
    EXPECT_NE(ask(valve), "Valve");
    QToolTip::hideText();
}

// ---- Keys

TEST_F(FrontplatteTest, KeysInEditAndRunMode)
{
    int stops = 0, starts = 0, hardware = 0;
    Panel->OnStopKey = [&] { ++stops; };
    Panel->OnStartKey = [&] { ++starts; };
    Panel->OnHardwareDialog = [&] { ++hardware; };
    THotkey receiver;
    receiver.Key = 'A';
    int received = 0;
    receiver.OnPress = [&](THotkey*) { ++received; };
    HotkeyReceivers.push_back(&receiver);
    Panel->ShowHWBtn = true;
    Panel->ShowHintBtn = true;

    // Edit mode: Escape and F9 only; hotkeys do not pass.
    for (Word key : {Word(27), Word(120), Word(117), Word('A')})
        Operation().FormKeyDown(key, 0);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(hardware, 0);
    EXPECT_EQ(received, 0);

    Panel->SetRunMode(true);
    Panel->ShowHints = true;
    Panel->HintBtn->setChecked(true);
    for (Word key : {Word(27), Word(120), Word(117), Word('A'), Word(119)})
        Operation().FormKeyDown(key, 0);
    Operation().FormKeyUp('A', 0);
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(hardware, 1);
    EXPECT_EQ(received, 1);
    // F8 switched the hints and the button together.
    EXPECT_FALSE(Panel->ShowHints);
    EXPECT_FALSE(Panel->HintBtn->isChecked());
    // With the button hidden F8 leaves the hints.
    Panel->ShowHintBtn = false;
    Panel->SetRunMode(true);
    Operation().FormKeyDown(119, 0);
    EXPECT_FALSE(Panel->ShowHints);
}

// In run mode every key reaches the hotkeys, Escape and F9 too, after their
// callbacks have had them.
TEST_F(FrontplatteTest, InRunModeEscapeAndF9ReachTheHotkeysAfterTheirCallbacks)
{
    std::vector<std::string> order;
    Panel->OnStopKey = [&] { order.push_back("stop"); };
    Panel->OnStartKey = [&] { order.push_back("start"); };
    THotkey escape, f9;
    escape.Key = 27;
    f9.Key = 120;
    escape.OnPress = [&](THotkey*) { order.push_back("escape hotkey"); };
    f9.OnPress = [&](THotkey*) { order.push_back("F9 hotkey"); };
    HotkeyReceivers = {&escape, &f9};

    Operation().FormKeyDown(120, 0);
    Operation().FormKeyDown(27, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"start", "stop"}));   // edit mode: no hotkeys

    order.clear();
    Panel->SetRunMode(true);
    Operation().FormKeyDown(120, 0);
    Operation().FormKeyDown(27, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"start", "F9 hotkey", "stop", "escape hotkey"}));

    // A stop that ends run mode at once leaves the key to nobody else.
    order.clear();
    Panel->OnStopKey = [&] {
        order.push_back("stop");
        Panel->SetRunMode(false);
    };
    Operation().FormKeyDown(27, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"stop"}));
    HotkeyReceivers.clear();
}

// A key the focus widget leaves travels up to the window; the window acts on
// it once, wherever the focus is. F9 runs the circuit inside its own key
// event until Escape stops it: acted on again, it started the run anew.
TEST_F(FrontplatteTest, EachKeyActsOnceWhereverTheFocusIs)
{
    Panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel.get()));
    QWidget child(Panel->Root.get());
    child.setFocusPolicy(Qt::StrongFocus);
    child.show();
    for (QWidget* focus : {static_cast<QWidget*>(&child), static_cast<QWidget*>(nullptr)}) {
        SCOPED_TRACE(focus ? "child has the focus" : "no focus");
        if (focus) {
            Panel->activateWindow();
            focus->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), focus);
        } else if (QApplication::focusWidget()) {
            QApplication::focusWidget()->clearFocus();
        }
        QWidget* target = focus ? focus : Panel.get();
        int stops = 0, starts = 0;
        Panel->OnStopKey = [&] { ++stops; };
        Panel->OnStartKey = [&] {
            ++starts;
            QTest::keyClick(target, Qt::Key_Escape);   // the operator stops the run
        };
        QTest::keyClick(target, Qt::Key_F9);
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(stops, 1);
    }
}

TEST_F(FrontplatteTest, ArrowsMoveTheSelectionByTheGridOrOnePixelWithCtrl)
{
    Panel->show();
    TFP_Element* label = AddLabel(0);
    label->move(40, 40);
    Operation().FormKeyDown(39, 0);   // nothing selected: nothing moves
    EXPECT_EQ(label->pos(), QPoint(40, 40));
    GridSize = 8;
    // The frame of a selected element holds it; deselected it lies in the panel again.
    Panel->Root->SelectElement(0);
    Operation().FormKeyDown(39, 0);
    Operation().FormKeyDown(40, ssCtrl);
    Panel->Root->DeselectIndex(-1);
    EXPECT_EQ(label->geometry().topLeft(), QPoint(48, 41));
    EXPECT_EQ(GridSize, 8);
}

TEST_F(FrontplatteTest, ClosingInRunModeStopsTheRunAndKeepsTheWindow)
{
    int stops = 0;
    Panel->OnStopKey = [&] { ++stops; };
    Panel->show();
    Panel->SetRunMode(true);
    EXPECT_FALSE(Panel->close());
    EXPECT_EQ(stops, 1);
    Panel->SetRunMode(false);
    EXPECT_TRUE(Panel->close());
}

// ---- The project-file block

TEST_F(FrontplatteTest, BlockOfANewProjectByteForByte)
{
    TStreamBytes b;
    b.Raw({100, 0, 100, 0, 0x9F, 1, 0x35, 1});
    b.Raw({11, 'F', 'r', 'o', 'n', 't', 'p', 'l', 'a', 't', 't', 'e'});
    b.Bytes.resize(b.Bytes.size() + 39, 0);
    b.Int(1).Str("Frontplatte 1").Int(0);
    b.Bool(true).Bool(true).Bool(true).Bool(false).Bool(false).Bool(false).Bool(true);
    b.Str("").Bool(true).Bool(false).Bool(true).Bool(true).Str("").Bool(false);
    b.Raw({0xEC, 0xE9, 0xD8, 0x00});
    b.Bool(false).Int(0).Int(0).Int(0).Int(0).Int(100);
    b.Raw({0x05, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F});
    b.Str("").Bool(false).Bool(true).Bool(false).Int(-1).Int(0).Int(0).Int(0);
    b.Str("").Int(0).Int(5).Int(0).Bool(false);
    EXPECT_EQ(BlockBytes(), b.Bytes);
}

// The root container's own block in a new project: no decorations, its look
// following the panel, published, with a title and no HTML.
TEST_F(FrontplatteTest, RootDesignBlockOfANewProjectByteForByte)
{
    TMemoryStream stream;
    {
        TWriter writer(stream);
        Panel->Root->WriteToStream(stream, writer);
        writer.FlushBuffer();
    }
    TStreamBytes b;
    b.Int(0).Int(0).Int(1).Int(0).Int(0).Int(0xD8E9EC).Int(0xD8E9EC).Bool(true).Bool(true);
    b.Int(0).Bool(true).Bool(true).Int(0).Int(0);
    EXPECT_EQ(stream.Bytes(), b.Bytes);
}

TEST_F(FrontplatteTest, BlockRoundTripKeepsEveryItem)
{
    Panel->Title = "Ein Titel, der länger ist als fünfzig Zeichen, wird gekürzt"_ansi;
    Panel->SetWindowBounds(QRect(-1200, -30, 500, 350));
    Panel->TabControl1->setTabText(0, "Bedienung");
    Panel->TabControl1->addTab("Service");
    Panel->TabControl1->setCurrentIndex(1);
    Panel->ShowHelpBtn = Panel->ToolTitel = Panel->Skalierbar = Panel->ShowHintBtn = Panel->ShowHWBtn = true;
    Panel->ShowInternalBtn = true;
    Panel->AutoSaveOption = false;
    Panel->HelpFile = "hilfe.pdf";
    Panel->ShowHints = false;
    PanelDefaultColor = 0x123456;
    Panel->PrintLayout.PrintOffset = {3, 4};
    Panel->PrintLayout.PreviewOffset = {5, 6};
    Panel->PrintLayout.PrintZoom = 150;
    Panel->PrintLayout.PrintScale = PrintScaleOf(150);
    Panel->PrintLayout.PrintHeadline = "Kopf";
    Panel->PrintLayout.PrintMono = true;
    Panel->PrintLayout.PrintCentered = false;
    Panel->PrintLayout.PrinterIndex = 2;
    Panel->PrintLayout.PrintOrientation = 1;
    Panel->PrintLayout.PrintComment = {"eins", "zwei"};
    Panel->ToolbarMode = 2;
    WebServerPath = "/opt/web/server";
    Panel->SetWebMode(1);
    WebRefreshSeconds = 12;
    Panel->FullScreen = true;
    const TBytes bytes = BlockBytes();

    PanelDefaultColor = NewPanelColor;
    WebServerPath.clear();
    WebRefreshSeconds = 5;
    auto read = ReadBlock(bytes, 46);
    EXPECT_EQ(read->Title, "Ein Titel, der länger ist als fünfzig Zeichen, wir"_ansi);
    EXPECT_EQ(read->WindowBounds(), QRect(-1200, -30, 500, 350));
    EXPECT_EQ(read->PageNames(), QStringList({"Bedienung", "Service"}));
    EXPECT_EQ(read->AktiveFrontplatte(), 1);
    EXPECT_EQ(PanelDefaultColor, 0x123456u);
    EXPECT_EQ(WebServerPath, "/opt/web/server");
    EXPECT_EQ(WebRefreshSeconds, 12);
    EXPECT_EQ(read->WebMode(), 1);
    EXPECT_TRUE(read->FullScreen);
    EXPECT_EQ(read->PrintLayout.PrintComment, (std::vector<AnsiString>{"eins", "zwei"}));
    EXPECT_EQ(read->ToolbarMode, 2);
    EXPECT_FALSE(read->HintBtn->isChecked());
    // Written again, the same bytes.
    Panel = std::move(read);
    EXPECT_EQ(BlockBytes(), bytes);
}

TEST_F(FrontplatteTest, OlderBlocksTakeTheDefaultsOfTheMissingItems)
{
    Panel->SetWebMode(2);
    Panel->ToolbarMode = 1;
    Panel->FullScreen = true;
    WebRefreshSeconds = 30;
    const TBytes full = BlockBytes();
    // Version 2: bounds and title only.
    const TBytes old(full.begin(), full.begin() + 8 + 51);
    auto two = ReadBlock(old, 2);
    EXPECT_EQ(two->PageNames(), QStringList{"Frontplatte 1"});
    EXPECT_FALSE(two->ShowDlgBtn);
    EXPECT_FALSE(two->ShowOpenBtn);
    EXPECT_TRUE(two->Skalierbar);
    EXPECT_TRUE(two->AutoSave());
    EXPECT_TRUE(two->ShowHints);
    EXPECT_FALSE(two->ShowPrintBtn);
    EXPECT_FALSE(two->FullScreen);
    EXPECT_EQ(two->ToolbarMode, 0);

    // Version 42: without the web items (web mode 0, refresh 5, the add-on
    // installed beside the program) and the window state.
    TStreamBytes tail;
    tail.Str("").Int(2).Int(30).Int(0).Bool(true);
    const TBytes v42(full.begin(), full.end() - static_cast<long>(tail.Bytes.size()));
    auto fortyTwo = ReadBlock(v42, 42);
    EXPECT_EQ(fortyTwo->WebMode(), 0);
    EXPECT_EQ(WebRefreshSeconds, 5);
    EXPECT_EQ(WebServerPath, Program() + "WebServer/zentrika-webserver");
    EXPECT_FALSE(fortyTwo->FullScreen);
    EXPECT_EQ(fortyTwo->ToolbarMode, 1);
}

TEST_F(FrontplatteTest, DamagedWindowSizesAreLimitedLikeElementSizes)
{
    // Width and height words of a version 2 block (bounds and title only).
    const struct {
        int Width, Height;
        QSize Kept;
    } cases[] = {
        {1024, 768, {1024, 768}},
        {0x7FFF, 0x7FFF, {MaxElementWidth, MaxElementHeight}},
        {0, -5, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Width);
        TStreamBytes b;
        b.Raw({10, 0, 20, 0, c.Width & 0xFF, (c.Width >> 8) & 0xFF, c.Height & 0xFF, (c.Height >> 8) & 0xFF});
        b.Raw({3, 'A', 'l', 't'});
        b.Bytes.resize(b.Bytes.size() + 47, 0);
        auto panel = ReadBlock(b.Bytes, 2);
        EXPECT_EQ(panel->NormalBounds, QRect(QPoint(10, 20), c.Kept));
        EXPECT_LE(panel->width(), MaxElementWidth);
        EXPECT_LE(panel->height(), MaxElementHeight);
    }
}

TEST_F(FrontplatteTest, DamagedBlockIsRefusedAndLeavesTheGlobals)
{
    Panel->SetWebMode(2);
    TBytes bytes = BlockBytes();
    bytes.erase(bytes.end() - 5, bytes.end());
    PanelDefaultColor = 0xABCDEF;
    WebRefreshSeconds = 7;
    EXPECT_THROW(ReadBlock(bytes, 46), EReadError);
    EXPECT_EQ(PanelDefaultColor, 0xABCDEFu);
    EXPECT_EQ(WebRefreshSeconds, 7);
}

// ---- Settings files

TEST_F(FrontplatteTest, RunStateFileNames)
{
    EXPECT_EQ(PanelRunStateFileName("/daten/anlage.prj"), "/daten/ANLAGE_Default.set");
    EXPECT_EQ(PanelRunStateFileName(""), Program() + "UNSAVED_Default.set");
    EXPECT_EQ(PanelRunStateFileName(Program() + "comp.mod"), Program() + "COMP_Default.set");
}

TEST_F(FrontplatteTest, RunStateBringsWindowAndElementsBack)
{
    const AnsiString project = Program() + "Anlage.prj";
    TStateElement* s1 = AddState("S1", 0);
    s1->Status = 3;
    Panel->ShowHelpBtn = true;
    Panel->ToolbarMode = 2;
    Panel->SetWindowBounds(QRect(20, 30, 450, 320));
    {
        TIniFile states(PanelRunStateFileName(project));
        Panel->SaveDefaultSettings(states);
    }
    TIniFile ini(Program() + "ANLAGE_Default.set");
    EXPECT_EQ(ini.ReadSections(), (std::vector<AnsiString>{"Zentrika", "MainModul.Frontplatte.S1"}));
    EXPECT_EQ(ini.ReadSection("Zentrika"),
              (std::vector<AnsiString>{"InternalBtn", "OpenBtn", "SaveBtn", "HelpBtn", "ToolTitel", "ToolbarMode",
                                       "Skalierbar", "AutoSave", "HelpFile", "ShowHint", "HintBtn", "PrintBtn",
                                       "CopyBtn", "IconFile", "HWBtn", "Color", "FullScreen", "Window state", "Left",
                                       "Top", "Width", "Height"}));
    // The development program and a run-only program alike take the window
    // the operator left: its bounds, full screen and state.
    for (bool runOnly : {false, true}) {
        SCOPED_TRACE(runOnly);
        RunOnlyMode = runOnly;
        s1->Status = 0;
        Panel->ShowHelpBtn = false;
        Panel->ToolbarMode = 0;
        Panel->SetWindowBounds(QRect(60, 70, 500, 400));
        TIniFile states(PanelRunStateFileName(project));
        Panel->LoadDefaultSettings(states);
        EXPECT_EQ(s1->Status, 3);
        EXPECT_TRUE(Panel->ShowHelpBtn);
        EXPECT_EQ(Panel->ToolbarMode, 2);
        EXPECT_EQ(Panel->WindowBounds(), QRect(20, 30, 450, 320));
    }
    TIniFile(PanelRunStateFileName(project)).WriteBool("Zentrika", "FullScreen", true);
    RunOnlyMode = false;
    Panel->SetRunMode(true);
    {
        TIniFile states(PanelRunStateFileName(project));
        Panel->LoadDefaultSettings(states);
    }
    EXPECT_TRUE(Panel->FullScreen);
    EXPECT_EQ(Panel->Border(), TPanelBorder::None);
    EXPECT_EQ(Panel->WindowStateValue(), 2);
}

// A project run for the first time has no run-state file: its panel stays
// where and as it was (the table's defaults put it at 10, 10 without tools,
// over the main window's start and stop buttons).
TEST_F(FrontplatteTest, MissingRunStateFileKeepsTheWindowAsItIs)
{
    TStateElement* s1 = AddState("S1", 0);
    s1->Status = 4;
    Panel->ShowPrintBtn = true;
    Panel->ToolbarMode = 0;
    Panel->ShowHints = true;
    Panel->AutoSaveOption = true;
    Panel->SetWindowBounds(QRect(300, 200, 450, 320));
    TIniFile states(PanelRunStateFileName(Program() + "Neu.prj"));
    Panel->LoadDefaultSettings(states);
    EXPECT_TRUE(Panel->ShowPrintBtn);
    EXPECT_EQ(Panel->ToolbarMode, 0);
    EXPECT_TRUE(Panel->ShowHints);
    EXPECT_TRUE(Panel->AutoSave());
    EXPECT_EQ(Panel->WindowBounds(), QRect(300, 200, 450, 320));
    EXPECT_EQ(s1->Status, 0);   // the element's own default for a missing key
}

// A run shows every element placed: the window enlarged in edit mode for
// elements across it keeps a size that shows them when the run starts, also
// where the last run's settings hold a smaller window, in a fixed frame.
TEST_F(FrontplatteTest, ARunShowsEveryElementPlaced)
{
    const AnsiString project = Program() + "Anlage.prj";
    TIniFile settings(PanelRunStateFileName(project));
    settings.WriteInteger("Zentrika", "Left", 20);
    settings.WriteInteger("Zentrika", "Top", 30);
    settings.WriteInteger("Zentrika", "Width", 415);
    settings.WriteInteger("Zentrika", "Height", 210);
    Panel->SetWindowBounds(QRect(20, 30, 415, 210));
    Panel->show();
    const std::vector<TFP_Element*> placed = {AddState("M1", 0), AddState("S1", 0), AddLabel(0)};
    placed[0]->move(10, 10);
    placed[1]->move(540, 420);
    placed[2]->move(300, 200);
    for (bool kept : {false, true}) {
        SCOPED_TRACE(kept);
        Panel->AutoSaveOption = kept;
        Panel->SetWindowBounds(QRect(20, 30, 760, 540));
        // The start as the main window does it.
        Panel->RememberNormalBounds();
        Panel->SetRunMode(true);
        if (kept) {
            TIniFile states(PanelRunStateFileName(project));
            Panel->LoadDefaultSettings(states);
        }
        EXPECT_EQ(Panel->Border(), TPanelBorder::Single);
        for (const TFP_Element* element : placed) {
            const QRect shown(element->mapTo(Panel->ScrollBox, QPoint(0, 0)), element->size());
            EXPECT_TRUE(Panel->ScrollBox->rect().contains(shown)) << element->x() << "," << element->y();
        }
        Panel->SetRunMode(false);
    }
}

// What a run changes of the window's options (a settings file loaded with
// F3, F8) stays after it; the bounds go back to those before the run only
// when the panel does not keep its last settings.
TEST_F(FrontplatteTest, OptionsARunChangesStayAfterItAndTheBoundsFollowTheKeptSettings)
{
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        Panel->AutoSaveOption = keep;
        Panel->ToolbarMode = 0;
        Panel->ShowHints = true;
        Panel->ShowHelpBtn = false;
        Panel->ShowHintBtn = true;
        Panel->SetWindowBounds(QRect(300, 200, 450, 320));
        Panel->RememberNormalBounds();
        TIniFile file(Program() + "Satz.EST");
        file.WriteString("Zentrika", "Project", "X");
        file.WriteInteger("Zentrika", "ToolbarMode", 2);
        file.WriteBool("Zentrika", "HelpBtn", true);
        file.WriteBool("Zentrika", "AutoSave", keep);
        file.WriteInteger("Zentrika", "Left", 5);
        file.WriteInteger("Zentrika", "Top", 6);
        Panel->SetRunMode(true);
        SettingsLoader(Program() + "Satz.EST");
        Panel->SetWindowBounds(QRect(40, 50, 400, 300));   // the operator moves it
        Operation().FormKeyDown(119, 0);   // F8: hints off
        Panel->SetRunMode(false);
        EXPECT_EQ(Panel->ToolbarMode, 2);
        EXPECT_TRUE(Panel->ShowHelpBtn);
        EXPECT_FALSE(Panel->ShowHints);
        EXPECT_EQ(Panel->WindowBounds(), keep ? QRect(40, 50, 400, 300) : QRect(5, 6, 450, 320));
        EXPECT_TRUE(Panel->Statusbar->isVisibleTo(Panel.get()));
    }
}

TEST_F(FrontplatteTest, SavingASettingsFileReplacesAllItsSections)
{
    QFile old(Path("Satz.EST"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[MainModul.Frontplatte.Alt]\r\nStatus=1\r\n");
    old.close();
    CurrentProjectFile = Program() + "anlage.prj";
    AddState("S1", 0)->Status = 2;
    Panel->SetRunMode(true);
    // The file exists: the dialog asks before it replaces it.
    TModalHook hook({TModalAnswer::File(Program() + "Satz.EST"), TModalAnswer::Button(IDYES)});
    Panel->SaveBtnClick();
    ASSERT_EQ(hook.Requests().size(), 2u);
    EXPECT_EQ(hook.Requests()[1].Kind, TModalKind::MessageBox);
    EXPECT_EQ(hook.Requests()[0].File.FileName, "ANLAGE.EST");
    TIniFile ini(Program() + "Satz.EST");
    EXPECT_EQ(ini.ReadSections(), (std::vector<AnsiString>{"Zentrika", "MainModul.Frontplatte.S1"}));
    EXPECT_EQ(ini.ReadString("Zentrika", "Project", ""), "ANLAGE");
}

TEST_F(FrontplatteTest, LoadingASettingsFileChecksItAndAsksOnAMismatch)
{
    TStateElement* s1 = AddState("S1", 0);
    auto write = [&](const char* name, const char* text) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    // No "Project" key, or no INI text: refused, nothing changes.
    write("Leer.EST", "\x01\x02 kein Text\n[Zentrika]\nShowHint=1\n");
    s1->Status = 5;
    {
        TModalHook hook({TModalAnswer::Button(IDOK)});
        Panel->LoadSettingsFile(Program() + "Leer.EST");
        ASSERT_EQ(hook.Requests().size(), 1u);
        EXPECT_EQ(hook.Requests()[0].Text, "Diese Datei enthält keine gültigen Einstellungen!"_ansi);
        EXPECT_EQ(hook.Requests()[0].Flags, MB_OK | MB_ICONWARNING);
    }
    EXPECT_EQ(s1->Status, 5);

    // A matching file loads without a question.
    write("Gut.EST", "[Zentrika]\nProject=X\nFullScreen=1\n[MainModul.Frontplatte.S1]\nStatus=7\n");
    {
        TModalHook hook(std::vector<TModalAnswer>{});
        Panel->LoadSettingsFile(Program() + "Gut.EST");
        EXPECT_TRUE(hook.Requests().empty());
    }
    EXPECT_EQ(s1->Status, 7);
    EXPECT_TRUE(Panel->FullScreen);

    // An element the project lacks: No loads nothing; Yes loads and asks to verify.
    write("Fremd.EST", "[Zentrika]\nProject=X\n[MainModul.Frontplatte.S1]\nStatus=9\n[MainModul.Frontplatte.S2]\n"
                       "Status=1\n");
    {
        TModalHook hook({TModalAnswer::Button(IDNO)});
        Panel->LoadSettingsFile(Program() + "Fremd.EST");
        ASSERT_EQ(hook.Requests().size(), 1u);
        EXPECT_EQ(hook.Requests()[0].Caption, "Warnung");
        EXPECT_EQ(hook.Requests()[0].Flags, MB_YESNO | MB_ICONWARNING);
    }
    EXPECT_EQ(s1->Status, 7);
    {
        TModalHook hook({TModalAnswer::Button(IDYES), TModalAnswer::Button(IDOK)});
        Panel->LoadSettingsFile(Program() + "Fremd.EST");
        ASSERT_EQ(hook.Requests().size(), 2u);
        EXPECT_EQ(hook.Requests()[1].Caption, "Hinweis");
    }
    EXPECT_EQ(s1->Status, 9);
}

TEST_F(FrontplatteTest, TheSettingsListLoaderKeepsTheWindowGeometry)
{
    QFile file(Path("Voll.EST"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Zentrika]\nProject=X\nFullScreen=1\nLeft=1\nTop=2\nWidth=300\nHeight=200\n");
    file.close();
    // The list element works while the panel is operated.
    Panel->SetWindowBounds(QRect(40, 50, 410, 300));
    Panel->SetRunMode(true);
    KeepWindowGeometry = true;
    SettingsLoader(Program() + "Voll.EST");
    KeepWindowGeometry = false;
    EXPECT_FALSE(Panel->FullScreen);
    EXPECT_EQ(Panel->WindowBounds(), QRect(40, 50, 410, 300));
    SettingsLoader(Program() + "Voll.EST");
    EXPECT_TRUE(Panel->FullScreen);
}

// ---- Property dialog

TEST_F(FrontplatteTest, PropertyDialogRenamesTitleAndTabAndStoresTheWindowDefaultsOnOk)
{
    CurrentProjectFile = Program() + "Anlage.prj";
    const AnsiString runState = Program() + "ANLAGE_Default.set";
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        AnsiString caption;
        TFormHook hook({[&](TModalForm& form) {
            caption = form.Caption();
            const auto edits = form.findChildren<TEditPropEditor*>();
            ASSERT_GE(edits.size(), 2);
            edits[0]->Edit->setText("Pumpe");      // "Titel"
            edits[1]->Edit->setText("Bedienung");  // "Name": the page's tab
            const auto combos = form.findChildren<TComboPropEditor*>();
            ASSERT_EQ(combos.size(), 2);
            combos[0]->Combo->setCurrentIndex(2);   // tool bar closed
            auto& dlg = dynamic_cast<TDefault_Dlg&>(form);
            (ok ? dlg.OKBtn : dlg.CancelBtn)->click();
        }});
        Panel->SetupBtnClick();
        EXPECT_EQ(caption, "Frontplatte");
        EXPECT_EQ(Panel->WindowCaption(), ok ? "Pumpe" : "Frontplatte");
        EXPECT_EQ(Panel->PageNames(), QStringList{ok ? "Bedienung" : "Frontplatte 1"});
        EXPECT_EQ(Panel->ToolbarMode, ok ? 2 : 0);
        EXPECT_EQ(FileExists(runState), ok);
    }
    // The root keeps its name (the settings sections) until the project is read again.
    EXPECT_EQ(Panel->Root->ElementName(), "Frontplatte");
    EXPECT_EQ(TIniFile(runState).ReadInteger("Zentrika", "ToolbarMode", -1), 2);
}

// The row captions are plain labels: a term's mnemonic marker must not show.
TEST_F(FrontplatteTest, PropertyDialogRowsShowNoAmpersandInAnyLanguage)
{
    const struct {
        Integer Language;
        const char* HintRow;
    } cases[] = {{0, "Hinweistexte ein-/ausschaltbar"}, {1, "Hints on/off"}, {2, "Commentaires on/off"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Language));
        LanguageIndex = c.Language;
        QStringList captions;
        TFormHook hook({[&](TModalForm& form) {
            for (const QLabel* label : form.findChildren<QLabel*>("NameLabel"))
                captions << label->text();
            dynamic_cast<TDefault_Dlg&>(form).CancelBtn->click();
        }});
        Panel->SetupBtnClick();
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c.HintRow))) << captions.join('|').toStdString();
        for (const QString& caption : captions)
            EXPECT_FALSE(caption.contains('&')) << caption.toStdString();
    }
    LanguageIndex = 0;
}

// ---- Copy, print

TEST_F(FrontplatteTest, CopyPutsThePanelPictureOnTheClipboard)
{
    QApplication::clipboard()->clear();
    Panel->CopyBtnClick();
    const QImage image = QApplication::clipboard()->image();
    EXPECT_EQ(image.size(), Panel->size());
    EXPECT_EQ(Panel->NewToolPanel->height(), 2);
}

// The picture that is copied and printed shows the panel as the operator
// sees it: in edit mode too without the editor's grid and align strip,
// which stays in the window.
TEST_F(FrontplatteTest, ThePanelPictureLeavesOutTheEditorsStrip)
{
    Panel->SetWindowBounds(QRect(0, 0, 400, 300));
    Panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel.get()));
    for (const bool run : {true, false}) {
        SCOPED_TRACE(run);
        Panel->SetRunMode(run);
        QApplication::processEvents();
        QApplication::clipboard()->clear();
        Panel->CopyBtnClick();
        const QImage image = QApplication::clipboard()->image();
        ASSERT_EQ(image.size(), Panel->size());
        // An empty panel: one colour from the middle down to the window's
        // bottom edge, where the strip stands in edit mode.
        const QRgb panel = image.pixel(image.width() / 2, image.height() / 2);
        int others = 0;
        for (int y = image.height() / 2; y < image.height() - 4; ++y)
            for (int x = 20; x < image.width() - 20; ++x)
                others += image.pixel(x, y) != panel;
        EXPECT_EQ(others, 0);
        EXPECT_EQ(Panel->Statusbar->isVisible(), !run);
    }
}

TEST_F(FrontplatteTest, PrintScaleOfTheZoom)
{
    const struct {
        Integer Zoom;
        double Scale;
    } cases[] = {{100, 1.0}, {0, 10.0}, {200, 0.1}, {150, 0.316227766}};
    for (const auto& c : cases)
        EXPECT_NEAR(PrintScaleOf(c.Zoom), c.Scale, 1e-6) << c.Zoom;
}

// The preview's Cancel, Esc or close box puts the print settings back as they
// were: the scale the size bar changed, the texts confirmed under
// "Beschriftung..." and the place the preview worked out while painting.
TEST_F(FrontplatteTest, ThePreviewsCancelPutsThePrintSettingsBack)
{
    Panel->SetWindowBounds(QRect(0, 0, 400, 300));
    TPanelPrintLayout& layout = Panel->PrintLayout;
    layout.PrintHeadline = "Kopf";
    layout.PrintComment = {"eins"};
    layout.PrintZoom = 120;
    layout.PrintScale = PrintScaleOf(120);
    layout.PrintCentered = true;
    layout.PrintOffset = {3, 4};
    layout.PreviewOffset = {5, 6};
    const TPanelPrintLayout before = layout;
    TPrintHook printer(Path("unused.pdf"));
    TFormHook hook({[](TModalForm& form) {
                        auto& preview = static_cast<TPreviewDlg&>(form);
                        preview.ZoomScroller->setValue(40);
                        preview.pvPaintBox->grab();
                        preview.TextBtnClick();
                        preview.pvPaintBox->grab();
                        preview.CancelBtn->click();
                    },
                    [](TModalForm& form) {
                        auto& texts = static_cast<TprTextDlg&>(form);
                        texts.HeadlineEdit->setText("Neu");
                        texts.Memo1->setPlainText("zwei");
                        texts.OKBtn->click();
                    }});
    Panel->PrintBtnClick();
    ASSERT_EQ(hook.Shown().size(), 2u);
    EXPECT_EQ(layout.PrintHeadline, before.PrintHeadline);
    EXPECT_EQ(layout.PrintComment, before.PrintComment);
    EXPECT_EQ(layout.PrintZoom, before.PrintZoom);
    EXPECT_EQ(layout.PrintScale, before.PrintScale);
    EXPECT_EQ(layout.PrintCentered, before.PrintCentered);
    EXPECT_EQ(layout.PrintOffset, before.PrintOffset);
    EXPECT_EQ(layout.PreviewOffset, before.PreviewOffset);
}

// The panel's preview is titled as the panel's, not as the recorder's, in
// every language.
TEST_F(FrontplatteTest, ThePreviewHasThePanelsOwnTitle)
{
    const char* titles[] = {"Frontplatten-Druckvorschau", "Front panel preview",
                            "Vue préliminaire du panneau de contrôle"_utf8};
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        QString shown;
        TFormHook hook({[&shown](TModalForm& form) {
            shown = form.windowTitle();
            static_cast<TPreviewDlg&>(form).CancelBtn->click();
        }});
        Panel->PrintBtnClick();
        EXPECT_EQ(shown, QString::fromUtf8(titles[language]));
    }
    LanguageIndex = 0;
}

TEST_F(FrontplatteTest, PrintGoesThroughThePreviewToAPdfWithThePictureAtItsPlace)
{
    if (QProcess::execute("pdftoppm", {"-v"}) < 0)
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    // A black panel picture on a white page.
    Panel->Root->SetColor(0x000000);
    Panel->Root->SetHintergrundFarbe(0x000000);
    Panel->Root->ColorFollowsPanel = false;
    Panel->Root->BackgroundFollowsPanel = false;
    Panel->SetWindowBounds(QRect(0, 0, 400, 300));
    Panel->PrintLayout.PrintCentered = false;
    Panel->PrintLayout.PrintOffset = {50, 100};
    const QString pdf = Path("panel.pdf");
    // The preview keeps the headline and the zoom; "Drucken" prints to the
    // file chosen under "&Setup..." (the job went to the stored printer and
    // the file stayed unwritten).
    TFormHook hook({[pdf](TModalForm& form) {
        auto& preview = static_cast<TPreviewDlg&>(form);
        preview.TextDlg->HeadlineEdit->setText("Anlage");
        preview.ZoomScroller->setValue(100);
        preview.CB_Mitte->setChecked(false);
        preview.Printer.setOutputFormat(QPrinter::PdfFormat);
        preview.Printer.setOutputFileName(pdf);
        preview.Printer.setPageSize(QPageSize(QPageSize::A4));
        preview.Printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        preview.OK->click();
    }});
    Panel->PrintBtnClick();
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(Panel->PrintLayout.PrintHeadline, "Anlage");
    ASSERT_TRUE(QFile::exists(pdf));
    ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "20", "-png", "-singlefile", pdf, Path("page")}), 0);
    const QImage page(Path("page.png"));
    ASSERT_FALSE(page.isNull());
    // The picture fills the page width at scale 1 (the window is 400 wide):
    // s = page width / 400; it starts at (50 s, 100 s).
    const double s = page.width() / 400.0;
    auto dark = [&](double x, double y) { return qGray(page.pixel(int(x * s), int(y * s))) < 64; };
    EXPECT_FALSE(dark(20, 80));    // left of and above the picture
    EXPECT_TRUE(dark(60, 120));    // inside, near its top left
    EXPECT_TRUE(dark(200, 200));
}

} // namespace
