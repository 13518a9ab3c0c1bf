// The selection list, settings list, joystick and thumbwheel elements:
// their commands, records, run-time state, web pages and web values, and
// operation with real mouse events.
#include "panel/elements/FP_Auswahlliste.h"
#include "panel/elements/FP_Joystick.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "platform/IniFile.h"
#include "ui/controls/UCLComboBox.h"

#include "OperatingElementTest.h"

#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Shared fixture for the list, joystick and thumbwheel tests; the helpers Record, Read, Operated
// and Sheet used below come from its base. Most tests follow one path: set up an element, send it
// through its record, state file or sheet, and compare the result with the original.
class Lists : public OperatingElementTest {};

// Looks for the text inside single lines, so a text that runs over a line break is not found.
bool Contains(const THtmlLines& lines, const AnsiString& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const AnsiString& l) { return l.find(text) != AnsiString::npos; });
}

// ---- Selection list

TEST_F(Lists, SelectionListCommandsStayWithinTheItems)
{
    TAuswahlliste list;
    list.SetItems({"A", "B", "C"});
    list.DefaultIndex = 5;
    list.ResetToDefault();
    // The default 5 lies beyond the three items. It is not clamped to the last one but selects
    // nothing (-1).
    EXPECT_EQ(list.ItemIndex, -1);
    struct TCase {
        Integer From, Action, To;
    };
    // Next on the last item and Previous on the first stay where they are, without wrapping round.
    // ToDefault gives -1 because the default is still 5.
    for (const TCase& c : {TCase{0, TAuswahlliste::ToMax, 2}, TCase{2, TAuswahlliste::Next, 2},
                           TCase{0, TAuswahlliste::Previous, 0}, TCase{1, TAuswahlliste::Next, 2},
                           TCase{2, TAuswahlliste::ToMin, 0}, TCase{1, TAuswahlliste::ToDefault, -1},
                           TCase{1, TAuswahlliste::NoAction, 1}}) {
        SCOPED_TRACE(testing::Message() << c.From << " " << c.Action);
        list.Choose(c.From);
        list.HotkeyAction(c.Action);
        EXPECT_EQ(list.ItemIndex, c.To);
        // The element keeps the index twice, in ItemIndex and in the combo, and a command must
        // move both.
        EXPECT_EQ(list.Combo->ItemIndex(), c.To);
    }
    // An operator's choice in the combo reaches ItemIndex.
    list.Combo->setCurrentIndex(1);
    EXPECT_EQ(list.ItemIndex, 1);
    EXPECT_EQ(list.Text(), "B");
}

TEST_F(Lists, SelectionListRecordStateAndWebValues)
{
    TAuswahlliste list;
    list.SetItems({"Aus", "Ein", "Auto"});
    list.SetZeichenFarbe(0x123456);
    list.SetHintergrundFarbe(0x654321);
    list.DefaultIndex = 1;
    const TBytes bytes = Record(list);
    // BaseSize gives the length of the part that comes before the list's own data, so bytes[base]
    // is the first byte the list itself writes.
    const std::size_t base = BaseSize(list);
    // Integer 3 (vaInt8), then the Strings, the colours raw, the default.
    ASSERT_GT(bytes.size(), base + 2);
    EXPECT_EQ(bytes[base], 2);   // vaInt8
    EXPECT_EQ(bytes[base + 1], 3);
    TAuswahlliste copy;
    Read(copy, bytes, 255);
    EXPECT_EQ(copy.Items(), (std::vector<AnsiString>{"Aus", "Ein", "Auto"}));
    EXPECT_EQ(copy.ZeichenFarbe, 0x123456u);
    EXPECT_EQ(copy.HintergrundFarbe, 0x654321u);
    // No item was chosen in the original, only a default set. Reading the record therefore puts
    // the list on its default.
    EXPECT_EQ(copy.ItemIndex, 1);
    // Writing the copy again must give the same bytes. This also covers what is not compared
    // singly above, such as DefaultIndex.
    EXPECT_EQ(Record(copy), bytes);

    QTemporaryDir dir;
    TIniFile file(dir.filePath("state.set").toStdString());
    copy.SetElementName("LI1");
    copy.Choose(2);
    copy.SaveState(file, "MAIN");
    // The fallback -9 is no possible index, so a missing key cannot pass for a stored value.
    EXPECT_EQ(file.ReadInteger("MAIN.LI1", "Value", -9), 2);
    // Moves the list away from the saved item, so that the 2 checked below must come from the
    // file.
    copy.Choose(0);
    EXPECT_TRUE(copy.LoadState(file, "MAIN", true));
    EXPECT_TRUE(copy.LoadState(file, "MAIN", false));
    EXPECT_EQ(copy.ItemIndex, 2);
    // A state beyond the items chooses nothing.
    file.WriteInteger("MAIN.LI1", "Value", 9);
    copy.LoadState(file, "MAIN", false);
    EXPECT_EQ(copy.ItemIndex, -1);

    // Web values are untrusted: only an item's index is taken.
    copy.Choose(0);
    // The list stands on item 0, so a wrong reading would show. "3" is one past the last item,
    // "1x" and " 1" would select item 1 if parsed loosely, and the last number does not fit into
    // 32 bits.
    for (const char* bad : {"3", "-1", "1x", "", " 1", "99999999999"}) {
        copy.WebSetValue(bad);
        EXPECT_EQ(copy.ItemIndex, 0) << bad;
    }
    copy.WebSetValue("2");
    EXPECT_EQ(copy.ItemIndex, 2);
    THtmlLines lines;
    copy.WriteHtmlDetails(lines);
    EXPECT_TRUE(Contains(lines, "<form style=\"display:inline;\" action=\"/Submit\"> "));
    // HTML wants red first while the colour holds red in its low byte, so 0x654321 is written as
    // #214365.
    EXPECT_TRUE(Contains(lines, "BACKGROUND-COLOR:#214365 \" name=\"Client"));
    EXPECT_TRUE(Contains(lines, "\" Value=\"Auto\">"));
    EXPECT_TRUE(Contains(lines, "<option VALUE=\"2\"selected>Auto"));
    EXPECT_TRUE(Contains(lines, "<option VALUE=\"0\">Aus"));
    EXPECT_EQ(lines.back(), "</form>");
}

// The items change on OK only, and only new items tell the component (which
// fits its outputs to them): a sheet closed without them keeps its pins.
TEST_F(Lists, SelectionListSheetTakesTheItemsOnOkOnly)
{
    TAuswahlliste list;
    list.SetItems({"A"});
    Integer changed = 0;
    list.OnItemsChanged = [&](TAuswahlliste*) { ++changed; };
    // Changes only the memo with the items and leaves the other rows alone, so the sheet closes
    // with new items and nothing else.
    auto fill = [](const AnsiString& caption, TPropEditor* editor) {
        if (auto* memo = dynamic_cast<TMemoPropEditor*>(editor))
            memo->Memo->setPlainText(QStringLiteral("X\nY\nZ"));
        (void)caption;
    };
    std::vector<AnsiString> captions;
    Integer help = 0;
    // Closes with Cancel, which returns 2. The captions and the help number are collected in this
    // run and compared later, as they do not depend on the button.
    EXPECT_EQ(Sheet([&] { return list.EditProperties(); }, fill, false, &captions, &help), 2);
    EXPECT_EQ(list.Items(), std::vector<AnsiString>{"A"});
    EXPECT_EQ(help, 18125);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(Sheet([&] { return list.EditProperties(); }, fill, true), 1);
    EXPECT_EQ(list.Items(), (std::vector<AnsiString>{"X", "Y", "Z"}));
    EXPECT_EQ(changed, 1);
    // The memo gets the same three lines again. OK with unchanged items must not raise the event,
    // so the count stays at 1.
    EXPECT_EQ(Sheet([&] { return list.EditProperties(); }, fill, true), 1);
    EXPECT_EQ(changed, 1);
    for (const char* caption : {"Farbe", "Vorgabe", "Text", "Hotkey 10", "Hinweistext"})
        EXPECT_NE(std::find(captions.begin(), captions.end(), caption), captions.end()) << caption;
}

// ---- Settings list

class SettingsList : public Lists {
protected:
    // Fills a temporary folder with two settings files and one other file, then points the list at
    // it. The files are empty, as only their names matter here. ProjectFolder must be set before a
    // test calls RefreshList.
    void SetUp() override
    {
        Lists::SetUp();
        for (const char* name : {"Day.EST", "Night.EST", "notes.txt"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ProjectFolder = folder.path().toStdString();
        // Replaces the real loader by one that only notes the path, so the tests can count the
        // loads and see which file was meant.
        SettingsLoader = [this](const AnsiString& file) { loads.push_back(file); };
    }
    // Finds a row by its text, so the tests need not assume an order of the files. Returns -1 if
    // the name is not listed.
    Integer Row(TSetliste& list, const char* name)
    {
        for (int i = 0; i < list.List->count(); ++i)
            if (list.List->item(i)->text() == QString::fromLatin1(name))
                return i;
        return -1;
    }
    QTemporaryDir folder;
    std::vector<AnsiString> loads;
};

TEST_F(SettingsList, AClickLoadsTheFileAndTheSelectionGoesWithTheFocus)
{
    TSetliste list;
    list.RefreshList();
    Operated(list);
    const Integer night = Row(list, "Night");
    ASSERT_GE(night, 0);
    // Two rows for three files: notes.txt must not appear.
    ASSERT_EQ(list.List->count(), 2);
    const QRect row = list.List->visualItemRect(list.List->item(night));
    // The rectangle of an item is in viewport coordinates, so the click has to go to the viewport
    // and not to the list widget.
    QTest::mouseClick(list.List->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    ASSERT_EQ(loads.size(), 1u);
    // The row shows the bare name, but the loader gets the full path with its extension.
    EXPECT_EQ(loads[0], ProjectFolder + "/Night.EST");
    EXPECT_EQ(list.SelectedText(), "Night");
    // Another widget takes the focus: nothing is selected.
    QLineEdit other(&Host);
    other.show();
    other.setFocus();
    // Lets the change of focus take effect before the selection is read.
    QApplication::processEvents();
    EXPECT_EQ(list.SelectedIndex(), -1);
    EXPECT_EQ(list.SelectedText(), "");
}

TEST_F(SettingsList, StateSelectsWithoutLoadingAndCommandsLoadTheSelection)
{
    TSetliste list;
    list.RefreshList();
    list.SetElementName("SL1");
    QTemporaryDir dir;
    TIniFile file(dir.filePath("state.set").toStdString());
    file.WriteInteger("MAIN.SL1", "Index", 1);
    EXPECT_TRUE(list.LoadState(file, "MAIN", true));
    list.LoadState(file, "MAIN", false);
    EXPECT_EQ(list.SelectedIndex(), 1);
    // Restoring a state only marks the row. Loading the file as well would overwrite settings each
    // time a state is restored.
    EXPECT_TRUE(loads.empty());
    // "= DEC" on the first item loads it again.
    list.Select(0);
    list.HotkeyAction(TSetliste::Previous);
    // The selection cannot go below 0, yet the command still loads. A command thus loads the row
    // it ends on, whether or not it moved.
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(list.SelectedIndex(), 0);
    list.HotkeyAction(TSetliste::ToMax);
    EXPECT_EQ(loads.size(), 2u);
    EXPECT_EQ(list.SelectedIndex(), 1);
    // An empty list loads nothing.
    TSetliste empty;
    // This list was never refreshed and has no rows, so the command finds nothing to load.
    empty.HotkeyAction(TSetliste::ToMin);
    EXPECT_EQ(loads.size(), 2u);
    // Web values: only an index of an item.
    list.WebSetValue("7");
    list.WebSetValue("x");
    // "7" is past the last row and "x" is no number; neither may load a file. The "0" that follows
    // is valid and adds the third load.
    EXPECT_EQ(loads.size(), 2u);
    list.WebSetValue("0");
    EXPECT_EQ(loads.size(), 3u);
    // The record: font colour and default.
    list.SetFontColor(0x00FFFF);
    list.DefaultIndex = 1;
    TSetliste copy;
    // The rows must exist before the record is read, otherwise the default 1 would have nothing to
    // select.
    copy.RefreshList();
    Read(copy, Record(list), 255);
    EXPECT_EQ(copy.FontColor(), 0x00FFFFu);
    EXPECT_EQ(copy.DefaultIndex, 1);
    EXPECT_EQ(copy.SelectedIndex(), 1);
}

// ---- Joystick

TEST_F(Lists, JoystickGeometryValuesAndDetentDrag)
{
    TFPJoystick stick;
    EXPECT_EQ(stick.FrameWidth(), 8);
    // The knob's centre travels from 18 to 78, so 60 pixels stand for the 200 units from -100 to
    // 100, and the middle is 48.
    EXPECT_EQ(stick.XMin(), 18);
    EXPECT_EQ(stick.XMax(), 78);
    EXPECT_EQ(stick.YMin(), 18);
    EXPECT_EQ(stick.YMax(), 78);
    EXPECT_EQ(stick.ValueToPosition(100, -100).X, 78);
    EXPECT_EQ(stick.ValueToPosition(-100, 100).X, 18);
    EXPECT_EQ(stick.PositionToValue({48, 48}).X, 0);
    Operated(stick);
    // A real drag of the knob to px 51: the detent holds X at 0.
    const QPoint centre(TFPJoystick::KnobSize / 2, TFPJoystick::KnobSize / 2);
    QTest::mousePress(stick.Knob, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_TRUE(stick.MouseHeld);
    // The target in stick coordinates is (51, 26), converted to those of the knob, which receives
    // the event. X is 3 of 30 pixels from the middle, which would be 10 without the detent. Y is
    // 52 pixels above the lower end at 78: 52 * 200 / 60 - 100 = 73.
    const QPoint target = stick.Knob->mapFrom(&stick, QPoint(51, 96 - 70));
    QTest::mouseMove(stick.Knob, target);
    // Starts at 9, a value the drag does not produce, so the checks show that GetValues has
    // written both.
    Integer x = 9, y = 9;
    stick.GetValues(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 73);
    QTest::mouseRelease(stick.Knob, Qt::LeftButton, Qt::NoModifier, target);
    EXPECT_FALSE(stick.MouseHeld);
    stick.GetValues(x, y);
    EXPECT_EQ(y, 73);   // no auto return
    // Keys and wheel move by one pixel; Shift works on X.
    QTest::keyClick(&stick, Qt::Key_End, Qt::ShiftModifier);
    stick.GetValues(x, y);
    EXPECT_EQ(x, 100);
}

TEST_F(Lists, JoystickHotkeysReturnOnReleaseOnlyWithAutoReturn)
{
    TFPJoystick stick;
    // A default off the centre tells a return to the default from a return to the middle. At this
    // size -50 is exactly 15 pixels, so it reads back without rounding.
    stick.DefaultX = -50;
    // With auto return the release goes back to -50. Without it the stick must stay at 100.
    for (bool autoReturn : {true, false}) {
        stick.AutoReturn = autoReturn;
        stick.HotkeyPress(TFPJoystick::NE);
        Integer x = 0, y = 0;
        stick.GetValues(x, y);
        EXPECT_EQ(x, 100);
        EXPECT_EQ(y, 100);
        stick.HotkeyRelease(TFPJoystick::NE);
        stick.GetValues(x, y);
        EXPECT_EQ(x, autoReturn ? -50 : 100);
    }
    stick.HotkeyPress(TFPJoystick::SW);
    Integer x = 0, y = 0;
    stick.GetValues(x, y);
    EXPECT_EQ(x, -100);
    EXPECT_EQ(y, -100);
}

TEST_F(Lists, JoystickRecordStateAndWebGrid)
{
    TFPJoystick stick;
    stick.SetBounds(0, 0, 120, 100);
    stick.DefaultX = 20;
    stick.DefaultY = -40;
    stick.AutoReturn = true;
    // These settings differ from those of a new stick, so that a field missing from the record
    // would show in the copy.
    stick.CentreDetent = false;
    stick.Knob->KnobColor = 0x00FF00;
    TFPJoystick copy;
    Read(copy, Record(stick), 255);
    EXPECT_EQ(copy.width(), 120);
    EXPECT_EQ(copy.height(), 100);
    EXPECT_EQ(copy.DefaultX, 20);
    EXPECT_EQ(copy.DefaultY, -40);
    EXPECT_TRUE(copy.AutoReturn);
    EXPECT_FALSE(copy.CentreDetent);
    EXPECT_EQ(copy.Knob->KnobColor, 0x00FF00u);
    // Values lie on the grid of whole pixels of the field.
    const TPoint rest = copy.PositionToValue(copy.ValueToPosition(20, -40));
    // At 120 x 100, with the same margin of 18, half the travel is 42 pixels in X and 32 in Y. 20
    // becomes 8.4, rounded to 8 pixels, which read back as 19; -40 becomes 12.8, rounded to 13
    // pixels, which read back as -41.
    EXPECT_EQ(rest.X, 19);
    EXPECT_EQ(rest.Y, -41);
    Integer x = 0, y = 0;
    copy.GetValues(x, y);
    // After reading, the stick stands at its defaults, but as values on the pixel grid and not as
    // the stored 20 and -40.
    EXPECT_EQ(x, rest.X);
    EXPECT_EQ(y, rest.Y);
    EXPECT_EQ(Record(copy), Record(stick));

    QTemporaryDir dir;
    TIniFile file(dir.filePath("state.set").toStdString());
    copy.SetElementName("JST1");
    copy.SetValues(60, 70);
    copy.SaveState(file, "MAIN");
    EXPECT_EQ(file.ReadInteger("MAIN.JST1", "ValueX", 0), 60);
    // 70 is 22.4 pixels, rounded to 22, which read back as 69. 60 is 25.2 pixels, rounded to 25,
    // which read back as 60.
    EXPECT_EQ(file.ReadInteger("MAIN.JST1", "ValueY", 0), 69);
    // Centres the stick so that the values below must come from the file. The saved numbers
    // already lie on the grid, so loading them does not shift them further.
    copy.SetValues(0, 0);
    EXPECT_TRUE(copy.LoadState(file, "MAIN", true));
    copy.LoadState(file, "MAIN", false);
    copy.GetValues(x, y);
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 69);

    THtmlLines lines;
    copy.WriteHtmlControls(lines);
    // Counts lines with an area tag in either spelling, so it relies on one area per line.
    const auto areas = std::count_if(lines.begin(), lines.end(), [](const AnsiString& l) { return l.find("<area") != AnsiString::npos || l.find("<AREA") != AnsiString::npos; });
    // The picture is divided into 5 x 5 fields of 24 x 20 pixels, from 0,0,24,20 at the upper left
    // to 96,80,120,100 at the lower right.
    EXPECT_EQ(areas, 25);
    EXPECT_EQ(lines.back(), "</map>");
    EXPECT_TRUE(Contains(lines, "0,0,24,20"));
    EXPECT_TRUE(Contains(lines, "96,80,120,100"));
}

// ---- Thumbwheel

TEST_F(Lists, DraggingTheThumbwheelQueuesOneStepPerMove)
{
    TFPRaendel wheel;
    Operated(wheel);
    QWidget* painter = wheel.Wheel;
    QPoint p(5, 25);
    QTest::mousePress(painter, Qt::LeftButton, Qt::NoModifier, p);
    for (int i = 0; i < 5; ++i) {
        // Four pixels up per move, from y = 25 to y = 5. Each of the five moves must queue one
        // event.
        p.ry() -= 4;
        QTest::mouseMove(painter, p);
    }
    QTest::mouseRelease(painter, Qt::LeftButton, Qt::NoModifier, p);
    ASSERT_EQ(wheel.Events.size(), 5u);
    EXPECT_TRUE(std::all_of(wheel.Events.begin(), wheel.Events.end(), [](const TWheelEvent& e) { return e.Up; }));
    // The knurl turned one line offset per step: upright, up moves it up
    // (0, then 4, 3, 2, 1 and again 4 after 0).
    EXPECT_EQ(wheel.Wheel->Phase, 4);
    // End turns the wheel down by one step, the opposite of the drag before.
    QTest::keyClick(&wheel, Qt::Key_End);
    EXPECT_FALSE(wheel.Events.back().Up);
    wheel.WebAction(4);
    EXPECT_TRUE(wheel.Events.back().Up);
    // 9 is not an action of the wheel and must queue nothing: five drag steps, one key and one
    // valid web action make 7.
    wheel.WebAction(9);
    EXPECT_EQ(wheel.Events.size(), 7u);
}

TEST_F(Lists, TurningTheThumbwheelHorizontalSwapsItsSizeAndWebAreas)
{
    TFPRaendel wheel;
    EXPECT_EQ(wheel.width(), 16);
    EXPECT_EQ(wheel.height(), 32);
    // Ticks the orientation row only. The row is found by its German caption, so the test relies
    // on German being the language in use.
    auto fill = [](const AnsiString& caption, TPropEditor* editor) {
        if (auto* check = dynamic_cast<TCheckPropEditor*>(editor); check && caption == "Waagerecht")
            check->Check->setChecked(true);
    };
    Integer help = 0;
    std::vector<AnsiString> captions;
    EXPECT_EQ(Sheet([&] { return wheel.EditProperties(); }, fill, true, &captions, &help), 1);
    EXPECT_EQ(help, 18135);
    EXPECT_TRUE(wheel.Waagerecht);
    EXPECT_EQ(wheel.width(), 32);
    EXPECT_EQ(wheel.height(), 16);
    THtmlLines lines;
    wheel.WriteHtmlControls(lines);
    // The horizontal wheel is split into a left and a right half; this is the right one.
    EXPECT_TRUE(Contains(lines, "16,0,32,16"));
    EXPECT_TRUE(Contains(lines, "UP"));
    TFPRaendel copy;
    Read(copy, Record(wheel), 255);
    EXPECT_TRUE(copy.Waagerecht);
    // The record holds the size already turned. Reading the orientation must not swap the sides
    // again, or the copy would be 16 x 32.
    EXPECT_EQ(copy.width(), 32);
    EXPECT_EQ(Record(copy), Record(wheel));
}

} // namespace

namespace {

// Each element's hint and settings sheet in the three languages; with
// ZK_LOOK_DIR set, the elements and their sheets as pictures there.
TEST_F(Lists, HintsAndSheetsInEachLanguage)
{
    // Optional output for looking at the elements by eye. Without the variable no pictures are
    // saved and only the texts are checked.
    const QString look = qEnvironmentVariable("ZK_LOOK_DIR");
    struct TCase {
        const char* Name;
        // A factory and not a finished element, because a new one is built for each language after
        // LanguageIndex has been set.
        std::function<std::unique_ptr<TFP_Element>()> Make;
        // Ordered by LanguageIndex: German, English, French. The texts are Latin-1 bytes, hence
        // the \xE9.
        const char* Hints[3];
        // The French default caption below is split after \xE9, since the escape would otherwise
        // take the letters "fa" as further hex digits.
        const char* Caption[3];   // one of the sheet's rows
    } cases[] = {
        {"selection-list",
         [] {
             auto list = std::make_unique<TAuswahlliste>();
             list->SetItems({"Alpha", "Beta", "Gamma"});
             list->Choose(1);
             return list;
         },
         {"Auswahlliste", "Selection", "S\xE9lection"},
         {"Vorgabe", "Default", "Par d\xE9" "faut"}},
        {"settings-list",
         [] {
             auto list = std::make_unique<TSetliste>();
             // The rows are added by hand, so the sample needs no project folder with settings
             // files.
             list->List->addItems({QStringLiteral("Day"), QStringLiteral("Night")});
             list->Select(1);
             return list;
         },
         {"Setliste", "Setlist", "Liste de r\xE9glages"},
         {"Hotkey 1", "Hotkey 1", "Raccourci 1"}},
        {"joystick",
         [] {
             auto stick = std::make_unique<TFPJoystick>();
             stick->SetValues(40, 60);
             return stick;
         },
         {"Joystick", "Joystick", "Joystick"},
         {"Mittelstellung einrastend", "Centre detent", "Cran au centre"}},
        {"thumbwheel", [] { return std::make_unique<TFPRaendel>(); },
         {"Einstellrad", "Thumbwheel", "Molette"},
         {"Waagerecht", "Horizontal", "Horizontal"}},
    };
    for (Integer language = 0; language < 3; ++language) {
        // Has to be set before Make, so that texts fetched while the element is built are in this
        // language too.
        LanguageIndex = language;
        for (TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.Name << " " << language);
            std::unique_ptr<TFP_Element> element = c.Make();
            EXPECT_EQ(element->Hint(), c.Hints[language]);
            if (!look.isEmpty())
                Painted(*element).save(look + "/" + c.Name + "-" + QString::number(language) + ".png");
            std::vector<AnsiString> captions;
            TFormHook hook({[&](TModalForm& form) {
                auto& dlg = static_cast<TDefault_Dlg&>(form);
                for (const auto& row : dlg.Props->Rows)
                    captions.push_back(row->Caption);
                if (!look.isEmpty()) {
                    // Lets the sheet finish its layout and painting before the picture is taken.
                    QCoreApplication::processEvents();
                    dlg.grab().save(look + "/" + c.Name + "-sheet-" + QString::number(language) + ".png");
                }
                // Cancel leaves the element as it was and ends the modal loop. Without the click
                // EditProperties below would not return.
                QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
            }});
            element->EditProperties();
            EXPECT_NE(std::find(captions.begin(), captions.end(), AnsiString(c.Caption[language])), captions.end());
        }
    }
}

} // namespace
