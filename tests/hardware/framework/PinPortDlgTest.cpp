// The pins-and-ports editor with real widgets: ports and channels shown,
// descriptions kept across port changes and whatever closes the form, the
// built-in range and direction dialogs on the shared settings dialog, the
// device's own configure handler, and the settings dialog's pin button.
#include "hardware/framework/DLG_PinPort.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "hardware/framework/EditGrid.h"
#include "hardware/framework/IO_Port.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

using TAction = TFormHook::TAction;

// Brings widget texts into the program's ANSI form, so that they compare with literals such as
// "(Entr\xE9" "e)".
AnsiString Text(const QString& text)
{
    return QStringToAnsi(text);
}

// "1.000 ... 2.000" with the locale's decimal separator in both numbers.
AnsiString LocalRange(const AnsiString& range)
{
    // The separator is five characters long. In "1.000 ... 7.500" it is found at 5, so the second
    // number starts at 10.
    const auto dots = range.find(" ... ");
    return LocaliseDecimalSeparator(range.substr(0, dots)) + " ... " + LocaliseDecimalSeparator(range.substr(dots + 5));
}

// Three ports cover the cases the editor must tell apart: eight channels that cannot be
// configured, no channel at all, and two configurable channels. The editor is given pointers to
// them, so a test sees stored edits directly in digital and analog.
class PinPortEditor : public ::testing::Test {
protected:
    PinPortEditor()
    {
        digital.PortName = "Digital";
        for (int i = 0; i < 8; ++i)
            digital.AddPin("Bit " + std::to_string(i), "D" + std::to_string(i), 0, 5, false);
        empty.PortName = "Leer";
        analog.PortName = "Analog";
        analog.AddPin("Spannung", "AI0", 0, 10, true);
        TPin& line = analog.AddPin("Leitung", "IO1", 0, 5, true);
        // With mode 1 the configure button offers the direction; the other analog channel keeps
        // its default mode and gets the range dialog.
        line.ChannelMode = 1;
    }
    void TearDown() override
    {
        // Runs even when an assertion ended the test early, so a language set in a loop does not
        // leak into the next test.
        LanguageIndex = 0;
        ResetGlobals();
    }

    // The order gives the list rows used throughout: 0 digital, 1 empty, 2 analog.
    std::vector<TIOPort*> Ports() { return {&digital, &empty, &analog}; }

    // Clicks the port's line in the list, as a person does.
    static void ClickPort(TPinEdit& edit, int row)
    {
        QListWidget& list = *edit.PortListBox;
        // visualItemRect is in viewport coordinates, so the click has to go to the viewport and
        // not to the list itself.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
    }
    static void ClickCell(TPinEdit& edit, int row, int column)
    {
        TEditGrid& grid = *edit.PinGrid;
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualItemRect(grid.item(row, column)).center());
    }
    // Opens the description cell of the row and types the text over it.
    static void TypeDescription(TPinEdit& edit, int row, const char* text)
    {
        TEditGrid& grid = *edit.PinGrid;
        // The cell is made current first, so that a change of row is dealt with before the editor
        // opens.
        grid.setCurrentCell(row, 1);
        grid.editItem(grid.item(row, 1));
        // Null when the cell did not open for editing or uses another kind of widget.
        auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(grid.model()->index(row, 1)));
        ASSERT_NE(editor, nullptr);
        // Selects the old text, so that the typing replaces it instead of adding to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // No Enter follows: the cell editor stays open, and what the caller does next has to bring
        // the text into the channel.
        QTest::keyClicks(editor, text);
    }

    TIOPort digital;
    TIOPort empty;
    TIOPort analog;
};

TEST_F(PinPortEditor, ShowsThePortsAndTheChannelsOfTheFirst)
{
    TPinEdit edit;
    int changes = 0;
    // Set before the ports, so that the notification for the first channel is counted as well.
    edit.OnChange = [&](TPinEdit* sender) {
        EXPECT_EQ(sender, &edit);
        ++changes;
    };
    edit.SetPortliste(Ports());

    ASSERT_EQ(edit.PortListBox->count(), 3);
    EXPECT_EQ(Text(edit.PortListBox->item(2)->text()), "Analog");
    EXPECT_EQ(edit.PortListBox->currentRow(), 0);
    EXPECT_EQ(edit.ShownPort(), 0);
    ASSERT_EQ(edit.PinGrid->rowCount(), 8);
    EXPECT_TRUE(edit.PinGrid->isEnabled());
    EXPECT_EQ(Text(edit.PinGrid->item(7, 0)->text()), "D7");
    EXPECT_EQ(edit.PinGrid->CellText(7), "Bit 7");
    EXPECT_FALSE(edit.PinGrid->item(0, 0)->flags() & Qt::ItemIsEditable) << "short names are not edited";
    EXPECT_EQ(edit.PinGrid->currentRow(), 0);
    EXPECT_EQ(edit.PinGrid->currentColumn(), 1);
    EXPECT_EQ(edit.ShownPin(), digital.Pins[0]);
    EXPECT_EQ(edit.EditedRow(), 0);
    // Filling the list, the grid and the channel box together gives one notification, not one for
    // each.
    EXPECT_EQ(changes, 1);

    // A channel that is not configurable: its box without range.
    EXPECT_FALSE(edit.PinGroupBox->isHidden());
    EXPECT_EQ(Text(edit.PinGroupBox->title()), "Bit 0 [D0]");
    EXPECT_FALSE(edit.KonfigBtn->isEnabled());
    EXPECT_EQ(Text(edit.InfoLabel->text()), "");

    // A click on the short name, which cannot be edited, still selects the row's channel.
    ClickCell(edit, 3, 0);
    EXPECT_EQ(edit.ShownPin(), digital.Pins[3]);
    EXPECT_EQ(edit.EditedRow(), 3);
    EXPECT_EQ(Text(edit.PinGroupBox->title()), "Bit 3 [D3]");
    EXPECT_EQ(changes, 2);
}

TEST_F(PinPortEditor, APortWithoutChannelsShowsAnEmptyDisabledGridAndNoChannel)
{
    TPinEdit edit;
    edit.SetPortliste(Ports());
    ClickPort(edit, 1);
    EXPECT_EQ(edit.ShownPort(), 1);
    EXPECT_EQ(edit.PinGrid->rowCount(), 0);
    EXPECT_FALSE(edit.PinGrid->isEnabled());
    EXPECT_TRUE(edit.PinGroupBox->isHidden());
    EXPECT_FALSE(edit.KonfigBtn->isEnabled());
    EXPECT_EQ(edit.ShownPin(), nullptr);
    // The port itself is shown as row 1; only the channel side reports that there is nothing, with
    // nullptr and -1.
    EXPECT_EQ(edit.EditedRow(), -1);

    // No ports at all: the same.
    edit.SetPortliste({});
    EXPECT_EQ(edit.PortListBox->count(), 0);
    EXPECT_EQ(edit.PinGrid->rowCount(), 0);
    EXPECT_TRUE(edit.PinGroupBox->isHidden());
}

TEST_F(PinPortEditor, EditedDescriptionsSurviveAnotherRowAndAnotherPort)
{
    TPinEdit edit;
    edit.SetPortliste(Ports());
    TypeDescription(edit, 1, "Motor");
    // Row 1 is still being edited at this point; the click on row 4 must store its text under row
    // 1, not under the new row.
    ClickCell(edit, 4, 1);
    EXPECT_EQ(digital.Pins[1]->Description, "Motor") << "stored before another row is shown";

    TypeDescription(edit, 4, "Lampe 2");
    // The grid is about to be refilled with the analog channels, so the open text has to reach the
    // digital port first.
    ClickPort(edit, 2);
    EXPECT_EQ(digital.Pins[4]->Description, "Lampe 2") << "stored before another port is shown";
    EXPECT_EQ(edit.PinGrid->CellText(0), "Spannung");

    ClickPort(edit, 0);
    EXPECT_EQ(edit.PinGrid->CellText(4), "Lampe 2");
    // The text typed for the digital port did not end up in the channel that took its place in the
    // grid.
    EXPECT_EQ(analog.Pins[0]->Description, "Spannung");
}

TEST_F(PinPortEditor, TheFormStoresTheDescriptionsWhateverClosesIt)
{
    // Cancel and Escape change only the result. The descriptions are stored in all three cases, so
    // Cancel does not undo them.
    const struct {
        const char* Name;
        Integer Result;
        std::function<void(TPinPortDlg&)> Close;
    } cases[] = {
        {"OK", mrOk, [](TPinPortDlg& dlg) { QTest::mouseClick(dlg.OKBtn, Qt::LeftButton); }},
        {"Cancel", mrCancel, [](TPinPortDlg& dlg) { QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton); }},
        {"Escape", mrCancel, [](TPinPortDlg& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); }},
    };
    for (const auto& c : cases) {
        TPinPortDlg dlg;
        dlg.PinEdit->SetPortliste(Ports());
        // Selects the last port before showing, so that finding port 0 in the hook proves the form
        // went back to the start.
        ClickPort(*dlg.PinEdit, 2);
        TFormHook hook({[&](TModalForm&) {
            EXPECT_EQ(dlg.PinEdit->ShownPort(), 0) << "each showing starts at the first port";
            // The case's own name is typed, so a description left by the pass before cannot
            // satisfy the check.
            TypeDescription(*dlg.PinEdit, 6, c.Name);
            // The cell editor is still open here. Escape is sent to the form, not to that editor,
            // where it would cancel the typing.
            c.Close(dlg);
        }});
        EXPECT_EQ(dlg.ShowModal(), c.Result) << c.Name;
        EXPECT_EQ(digital.Pins[6]->Description, c.Name);
    }
}

TEST_F(PinPortEditor, TheRangeDialogSetsMinAndMaxAndRefusesATextThatIsNoNumber)
{
    TPin& channel = *analog.Pins[0];
    // Comma and point both work as decimal separator, blanks around a number are ignored, and
    // signs and exponents are accepted: "-2,5" gives -2.5 and "2E3" gives 2000. If either text is
    // no number, neither limit changes: "2" with "abc" leaves -1 and 9. In the last case both
    // texts are valid but Cancel discards them.
    const struct {
        const char* From;
        const char* To;
        bool Ok;
        Extended Min;
        Extended Max;
        const char* Range;   // the label, with "." as separator
        bool Told;           // refused at OK with a box; the sheet stays open
    } cases[] = {
        {"1", "7.5", true, 1, 7.5L, "1.000 ... 7.500", false},
        {"-2,5", " 4 ", true, -2.5L, 4, "-2.500 ... 4.000", false},
        {"+1e2", "2E3", true, 100, 2000, "100.000 ... 2000.000", false},
        {"abc", "3", true, -1, 9, "-1.000 ... 9.000", true},
        {"2", "abc", true, -1, 9, "-1.000 ... 9.000", true},
        {"", "3", true, -1, 9, "-1.000 ... 9.000", true},
        {"1x", "3", true, -1, 9, "-1.000 ... 9.000", true},
        {"inf", "3", true, -1, 9, "-1.000 ... 9.000", true},
        {"1", "2", false, -1, 9, "-1.000 ... 9.000", false},
    };
    for (const auto& c : cases) {
        // Set anew for each case, since an accepted one leaves its own limits in the shared
        // channel.
        channel.Min = -1;
        channel.Max = 9;
        TPinEdit edit;
        edit.SetPortliste(Ports());
        ClickPort(edit, 2);
        int changes = 0;
        // Assigned after the port was chosen, so only the notification from configuring is
        // counted.
        edit.OnChange = [&](TPinEdit*) { ++changes; };
        // Answers the message box that a refused text brings up; its requests are counted below.
        TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            EXPECT_EQ(dlg.Caption(), "Spannung");
            EXPECT_EQ(dlg.HelpContext(), 0);
            ASSERT_EQ(dlg.Props->Rows.size(), 1u);
            // Casting to a reference throws if the row holds another kind of editor.
            auto& row = dynamic_cast<TRangePropEditor&>(*dlg.Props->Rows[0]->Editor);
            EXPECT_EQ(Text(row.NameLabel->text()), "Bereich [min/max]");
            // The edits show the plain number, while the label under test later shows three
            // decimals.
            EXPECT_EQ(Text(row.FromEdit->text()), "-1");
            EXPECT_EQ(Text(row.ToEdit->text()), "9");
            row.FromEdit->setText(c.From);
            row.ToEdit->setText(c.To);
            QTest::mouseClick(c.Ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        }});
        QTest::mouseClick(edit.KonfigBtn, Qt::LeftButton);
        EXPECT_EQ(hook.Shown().size(), 1u);
        EXPECT_EQ(person.Requests().size(), c.Told ? 1u : 0u) << c.From << " / " << c.To;
        EXPECT_EQ(channel.Min, c.Min) << c.From << " / " << c.To;
        EXPECT_EQ(channel.Max, c.Max) << c.From << " / " << c.To;
        // Holds for Cancel and for refused texts too, not just when the limits changed.
        EXPECT_EQ(changes, 1) << "the channel is shown again";
        // The expected text is written with points and converted, so the test passes under locales
        // with a decimal comma as well.
        EXPECT_EQ(Text(edit.InfoLabel->text()), LocalRange(c.Range) + " (Eingang)");
    }
}

TEST_F(PinPortEditor, ChannelModeOneOffersTheDirection)
{
    TPin& line = *analog.Pins[1];
    for (bool ok : {true, false}) {
        // The pass with OK leaves the channel as an output, so each pass starts from input again.
        line.Direction = PinHardwareInput;
        TPinEdit edit;
        edit.SetPortliste(Ports());
        ClickPort(edit, 2);
        // Choosing the port shows its first channel; the one with the direction is in row 1.
        ClickCell(edit, 1, 1);
        ASSERT_EQ(edit.ShownPin(), &line);
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            EXPECT_EQ(dlg.Caption(), "Leitung");
            ASSERT_EQ(dlg.Props->Rows.size(), 1u);
            auto& row = dynamic_cast<TComboPropEditor&>(*dlg.Props->Rows[0]->Editor);
            EXPECT_EQ(Text(row.NameLabel->text()), "Richtung");
            ASSERT_EQ(row.Combo->count(), 2);
            EXPECT_EQ(Text(row.Combo->itemText(0)), "Eingang");
            EXPECT_EQ(Text(row.Combo->itemText(1)), "Ausgang");
            EXPECT_EQ(row.Combo->currentIndex(), 0);
            // Entry 1 is "Ausgang", which OK turns into PinHardwareOutput; Cancel must leave the
            // channel an input.
            row.Combo->setCurrentIndex(1);
            QTest::mouseClick(ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        }});
        QTest::mouseClick(edit.KonfigBtn, Qt::LeftButton);
        EXPECT_EQ(line.Direction, ok ? PinHardwareOutput : PinHardwareInput);
        // The direction dialog must leave the range alone; the fixture set it to 0 and 5.
        EXPECT_EQ(line.Min, 0);
        EXPECT_EQ(line.Max, 5);
        EXPECT_EQ(Text(edit.InfoLabel->text()), LocalRange("0.000 ... 5.000") + (ok ? " (Ausgang)" : " (Eingang)"));
    }
}

TEST_F(PinPortEditor, ADeviceHandlerReplacesTheBuiltInDialogs)
{
    TPinEdit edit;
    edit.SetPortliste(Ports());
    ClickPort(edit, 2);
    // Records the order: the device's handler has to finish before the change is announced, so
    // that a listener sees the new settings.
    std::vector<AnsiString> calls;
    edit.OnConfigure = [&](TPinEdit* sender) {
        EXPECT_EQ(sender, &edit);
        calls.push_back("configure");
    };
    edit.OnChange = [&](TPinEdit*) { calls.push_back("change"); };
    // Has no script, as no form is expected; Shown would list one that opened anyway.
    TFormHook hook({});
    QTest::mouseClick(edit.KonfigBtn, Qt::LeftButton);
    EXPECT_TRUE(hook.Shown().empty()) << "no settings dialog";
    EXPECT_EQ(calls, (std::vector<AnsiString>{"configure", "change"}));
}

TEST_F(PinPortEditor, AChannelPageADeviceOpensKeepsItsHandlersUntilItsSettingsEnd)
{
    // Ties the end of a settings dialog to the shared pin form, which is what releases the
    // handlers further down.
    InstallPinPortDialogLink();
    TPinEdit& edit = *PinPortDlg().PinEdit;
    edit.SetPortliste(Ports());
    ClickPort(edit, 2);
    int pages = 0;
    edit.OnChange = [](TPinEdit*) {};
    edit.OnConfigure = [&](TPinEdit*) {
        // A settings dialog that begins and ends inside the configure handler. Its end must not
        // release the device, whose own settings are still open.
        TDefault_Dlg page;
        ++pages;
    };
    QTest::mouseClick(edit.KonfigBtn, Qt::LeftButton);
    // The second click reaches the handler only if the end of the first page left OnConfigure in
    // place.
    QTest::mouseClick(edit.KonfigBtn, Qt::LeftButton);
    EXPECT_EQ(pages, 2);
    EXPECT_TRUE(edit.OnConfigure);
    EXPECT_TRUE(edit.OnChange);
    EXPECT_FALSE(edit.Portliste().empty());
    { TDefault_Dlg settings; }
    // The dialog just destroyed was made outside a configure call, so its end does clear the
    // handlers and the ports.
    EXPECT_FALSE(edit.OnConfigure);
    EXPECT_TRUE(edit.Portliste().empty());
    // The link is global; emptied so that settings dialogs in later tests do not reach the pin
    // form.
    PinPortDialogLink() = {};
}

TEST_F(PinPortEditor, TextsFollowTheLanguage)
{
    // The rows are indexed by LanguageIndex: German, English, French. The French literal is split
    // after \xE9 because the following e would otherwise be read as another hex digit.
    const struct {
        const char* Connection;
        const char* Comment;
        const char* Button;
        const char* Cancel;
        const char* Range;
        const char* Input;
        const char* Output;
    } texts[] = {
        {"Anschluss", "Beschreibung", "&Konfigurieren...", "&Abbrechen", "Bereich [min/max]", "(Eingang)",
         "(Ausgang)"},
        {"Connection", "Comment", "Con&figuration...", "&Cancel", "Range [min/max]", "(input)", "(output)"},
        {"Connexion", "Commentaire", "&Configuration...", "&Annuler", "Gamme [min/max]", "(Entr\xE9" "e)",
         "(Sortie)"},
    };
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        const auto& t = texts[language];
        // Created after the language is set, as captions and headers are checked without any
        // further refresh.
        TPinPortDlg dlg;
        TPinEdit& edit = *dlg.PinEdit;
        EXPECT_EQ(dlg.Caption(), "Pins & Ports");
        EXPECT_EQ(Text(dlg.OKBtn->text()), "&OK");
        EXPECT_EQ(Text(dlg.CancelBtn->text()), t.Cancel);
        EXPECT_EQ(Text(edit.PinGrid->horizontalHeaderItem(0)->text()), t.Connection);
        EXPECT_EQ(Text(edit.PinGrid->horizontalHeaderItem(1)->text()), t.Comment);
        EXPECT_EQ(Text(edit.KonfigBtn->text()), t.Button);

        edit.SetPortliste(Ports());
        ClickPort(edit, 2);
        EXPECT_EQ(Text(edit.InfoLabel->text()), LocalRange("0.000 ... 10.000") + " " + t.Input);
        analog.Pins[0]->Direction = PinHardwareOutput;
        // Shows the same channel again, so that the label is built from the direction just
        // changed.
        edit.ShowPin(analog.Pins[0]);
        EXPECT_EQ(Text(edit.InfoLabel->text()), LocalRange("0.000 ... 10.000") + " " + t.Output);
        // The channel is shared by all passes, and the next one expects an input first.
        analog.Pins[0]->Direction = PinHardwareInput;

        TFormHook hook({[&](TModalForm& form) {
            auto& sheet = static_cast<TDefault_Dlg&>(form);
            ASSERT_EQ(sheet.Props->Rows.size(), 1u);
            EXPECT_EQ(Text(sheet.Props->Rows[0]->Editor->NameLabel->text()), t.Range);
        }});
        QTest::mouseClick(edit.KonfigBtn, Qt::LeftButton);
    }
}

TEST_F(PinPortEditor, ThePinButtonShowsTheFormAndTheSettingsDialogsEndReleasesTheDevice)
{
    InstallPinPortDialogLink();
    PinPortDlg().PinEdit->SetPortliste(Ports());
    PinPortDlg().PinEdit->OnChange = [](TPinEdit*) {};
    PinPortDlg().PinEdit->OnConfigure = [](TPinEdit*) {};
    {
        // Lives in its own block, because its destruction is the event that the checks after the
        // block depend on.
        TDefault_Dlg settings;
        settings.SetCaption("Ger\xE4t");
        settings.PinBtn->show();
        // The scripts run nested: the first clicks the pin button, which opens the pin form and
        // runs the second. Only when that form has closed does the first go on and press OK.
        TFormHook hook({[&](TModalForm&) {
                            QTest::mouseClick(settings.PinBtn, Qt::LeftButton);
                            QTest::mouseClick(settings.OKBtn, Qt::LeftButton);
                        },
                        [&](TModalForm& form) {
                            EXPECT_EQ(&form, &PinPortDlg());
                            TypeDescription(*PinPortDlg().PinEdit, 2, "Ventil");
                            // Closed with Cancel on purpose; the description typed just before
                            // must be stored all the same.
                            QTest::mouseClick(PinPortDlg().CancelBtn, Qt::LeftButton);
                        }});
        EXPECT_EQ(settings.ShowModal(), mrOk);
        // Both entries are the same because the pin form takes over the caption of the settings
        // dialog that opened it.
        EXPECT_EQ(hook.Shown(), (std::vector<AnsiString>{"Ger\xE4t", "Ger\xE4t"}));
        EXPECT_EQ(digital.Pins[2]->Description, "Ventil");
    }
    // The device may be freed once its settings dialog is gone.
    TPinEdit& edit = *PinPortDlg().PinEdit;
    // The form itself lives on, so handlers or port pointers left in it would refer to a device
    // that may be gone.
    EXPECT_FALSE(edit.OnChange);
    EXPECT_FALSE(edit.OnConfigure);
    EXPECT_TRUE(edit.Portliste().empty());
    // The widgets are emptied too, not just the stored list of ports.
    EXPECT_EQ(edit.PortListBox->count(), 0);
    EXPECT_EQ(edit.PinGrid->rowCount(), 0);
    PinPortDialogLink() = {};
}

}   // namespace
