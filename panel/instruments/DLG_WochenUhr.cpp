/*
 * Edits a day or week timer through copies of its switching times. Open loads an element into the
 * widgets and Zeiten, BeforeShow draws preview and list, and Apply writes the values back and
 * resyncs the element. Within the dialog the entry marked Selected links list and editor: a click
 * loads it into the editor, and a change in the editor goes straight into it, followed by sorting
 * and a new list. loading_ holds that second path back while the code itself sets the editor. List
 * row and Zeiten index are the same number.
 */
#include "panel/instruments/DLG_WochenUhr.h"

#include "dialogs/ColorChooser.h"
#include "dialogs/TextLengthValidator.h"
#include "engine/AnsiLiteral.h"
#include "engine/ClockTexts.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/Dialogs.h"
#include "platform/HtmlHelp.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Labels draw their text in the WindowText role, so that is the one to replace.
void SetTextColour(QWidget& widget, TColor colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, ColorToQColor(colour));
    widget.setPalette(palette);
}

TUCLSpinEdit* TimeSpin(QWidget* parent, const char* name, Integer x, Integer maximum)
{
    auto* spin = Place(new TUCLSpinEdit(parent), name, x, 40, 52, 22);
    spin->SetMinValue(0);
    spin->SetMaxValue(maximum);
    spin->SetValue(0);
    return spin;
}

} // namespace

TWochenUhr_Dlg::TWochenUhr_Dlg(QWidget* parent) : TModalForm(parent)
{
    setObjectName("WochenUhr_Dlg");
    SetFormFont(*this, "Tahoma", -11);
    setFixedSize(548, 362);
    SetCaption(ByLanguage<AnsiString>("Wochenschaltuhr", "Week timer", "Timer semaine"));
    if (!RunOnlyMode)
        setWindowFlag(Qt::WindowContextHelpButtonHint, true);

    GroupBox1 = Place(new QGroupBox(LanguageText("Farben", "Colour", "Couleur"), this), "GroupBox1", 8, 8, 208, 82);
    Place(new QLabel(LanguageText("Zeichenfarbe:", "Text colour:", "Couleur du texte:"), GroupBox1), "Label1", 10, 22, 130,
          20);
    S_Zeichen = Place(new TShape(GroupBox1), "S_Zeichen", 150, 22, 46, 20);
    Place(new QLabel(LanguageText("Hintergrund:", "Background:", "Fond:"), GroupBox1), "Label2", 10, 50, 130, 20);
    S_BK = Place(new TShape(GroupBox1), "S_BK", 150, 50, 46, 20);

    GroupBox2 = Place(new QGroupBox(LanguageText("Vorschau", "Preview", "Pré-visualisation"_ansi), this), "GroupBox2", 8, 96,
                      208, 84);
    S_Vorschau = Place(new QWidget(GroupBox2), "S_Vorschau", 10, 20, 188, 54);
    S_Vorschau->setAutoFillBackground(true);
    L_Vorschau = Place(new QLabel(S_Vorschau), "L_Vorschau", 8, 4, 176, 22);
    L_Vorschau2 = Place(new QLabel(S_Vorschau), "L_Vorschau2", 8, 28, 176, 22);
    for (QLabel* label : {L_Vorschau, L_Vorschau2})
        SetFormFont(*label, "Arial", -16);

    GroupBox3 = Place(new QGroupBox(LanguageText("Schaltzeiten", "Alarm time", "Heure d´alarme"_ansi), this), "GroupBox3",
                      224, 8, 316, 310);
    Place(new QLabel(QStringLiteral("H   :   M   :   S"), GroupBox3), "Label3", 12, 20, 170, 18);
    STD = TimeSpin(GroupBox3, "STD", 10, 23);
    MIN = TimeSpin(GroupBox3, "MIN", 66, 59);
    SEK = TimeSpin(GroupBox3, "SEK", 122, 59);
    TagCombo = Place(new QComboBox(GroupBox3), "TagCombo", 184, 40, 122, 22);
    // The item order fixes the stored day: Sonntag is index 0 and Day 1, Samstag index 6 and Day
    // 7.
    for (const char* day : {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"})
        TagCombo->addItem(AnsiToQString(Translate(day)));
    RB_Ein = Place(new QRadioButton(LanguageText("E&IN", "O&N", "O&N"), GroupBox3), "RB_Ein", 12, 70, 80, 20);
    RB_Aus = Place(new QRadioButton(LanguageText("A&US", "O&FF", "O&FF"), GroupBox3), "RB_Aus", 96, 70, 80, 20);
    RB_Ein->setChecked(true);
    NeuBtn = Place(new QPushButton(LanguageText("&Neu >>>", "&Add >>>", "A&jouter >>>"), GroupBox3), "NeuBtn", 184, 68,
                   122, 25);
    DeleteBtn = Place(new QPushButton(LanguageText("&Löschen"_ansi, "&Delete", "&Effacer"), GroupBox3), "DeleteBtn", 10,
                      276, 144, 25);
    DeleteAllBtn = Place(new QPushButton(LanguageText("All&e löschen"_ansi, "Delete a&ll", "Effacer &tout"), GroupBox3),
                         "DeleteAllBtn", 162, 276, 144, 25);
    Place(new QLabel(LanguageText("Schaltfolge", "Sequence", "Séquence"_ansi), GroupBox3), "Label4", 12, 100, 200, 16);
    ZeitenListbox = Place(new QListWidget(GroupBox3), "ZeitenListbox", 10, 118, 296, 150);
    SetFormFont(*ZeitenListbox, "Courier New", -12);

    GroupBox4 = Place(new QGroupBox(LanguageText("Hinweistext", "Hint", "Commentaire"), this), "GroupBox4", 8, 186, 208, 56);
    HintEdit = Place(new QLineEdit(GroupBox4), "HintEdit", 10, 22, 188, 22);
    // Apply cuts the hint to the same 190; the two limits belong together.
    LimitTextLength(*HintEdit, 190);
    // Beside the buttons: its text is longer than the left column is wide.
    cb_Editierbar = Place(new QCheckBox(LanguageText("Eigenschaften zur Laufzeit einstellbar", "&Editable at run-time",
                                              "&Modifiable en mode-RUN"),
                                        this),
                          "cb_Editierbar", 8, 330, 340, 20);

    OKBtn = Place(new QPushButton(QStringLiteral("&OK"), this), "OKBtn", 356, 328, 88, 25);
    CancelBtn = Place(new QPushButton(LanguageText("&Abbrechen", "&Cancel", "&Annuler"), this), "CancelBtn", 452, 328, 88, 25);
    OKBtn->setDefault(true);
    SetModalResult(OKBtn, mrOk);
    SetModalResult(CancelBtn, mrCancel);

    // The swatch itself holds the chosen colour: ShowPreview and Apply read it from BrushColor.
    S_Zeichen->OnMouseDown = [this] {
        S_Zeichen->SetBrushColor(ChooseColor(S_Zeichen->BrushColor));
        ShowPreview();
    };
    S_BK->OnMouseDown = [this] {
        S_BK->SetBrushColor(ChooseColor(S_BK->BrushColor));
        ShowPreview();
    };
    for (TUCLSpinEdit* spin : {STD, MIN, SEK})
        spin->OnChange = [this](TPersistent*) { STDChange(); };
    // clicked comes from the user and not from setChecked, whereas the combo's currentIndexChanged
    // also comes from setCurrentIndex and needs the loading_ guard.
    connect(RB_Ein, &QRadioButton::clicked, this, [this] { STDChange(); });
    connect(RB_Aus, &QRadioButton::clicked, this, [this] { STDChange(); });
    connect(TagCombo, &QComboBox::currentIndexChanged, this, [this] { STDChange(); });
    connect(NeuBtn, &QPushButton::clicked, this, [this] { NeuBtnClick(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(DeleteAllBtn, &QPushButton::clicked, this, [this] { DeleteAllBtnClick(); });
    connect(ZeitenListbox, &QListWidget::itemClicked, this, [this] { ZeitenListboxClick(); });
}

// Has to run before the form is shown, because BeforeShow builds the preview and the list from
// what is stored here. Earlier entries in Zeiten are dropped.
void TWochenUhr_Dlg::Open(const TWochenSchaltuhr& element)
{
    weekly_ = element.Weekly();
    TagCombo->setVisible(weekly_);
    SetCaption(element.Hint());
    HintEdit->setText(AnsiToQString(element.Hint()));
    HelpTopic = weekly_ ? 18215 : 18210;
    S_Zeichen->SetBrushColor(element.TextColour);
    S_BK->SetBrushColor(element.HintergrundFarbe);
    Zeiten.clear();
    for (const TSchaltZeit& entry : element.SwitchTimes) {
        TSchaltZeit copy;
        copy.Assign(entry);
        Zeiten.push_back(copy);
    }
    cb_Editierbar->setChecked(element.RuntimeAdjustable);
    cb_Editierbar->setVisible(element.userEdit);
}

// Replaces the element's whole list with copies of Zeiten, so an entry deleted in the dialog is
// gone there too. Resync comes last, when the new times are in place.
void TWochenUhr_Dlg::Apply(TWochenSchaltuhr& element) const
{
    element.RuntimeAdjustable = cb_Editierbar->isChecked();
    element.SetHint(AnsiLeftStr(QStringToAnsi(HintEdit->text()), 190));
    element.TextColour = S_Zeichen->BrushColor;
    element.SetHintergrundFarbe(S_BK->BrushColor);
    element.SwitchTimes.clear();
    for (const TSchaltZeit& entry : Zeiten) {
        TSchaltZeit copy;
        copy.Assign(entry);
        element.SwitchTimes.push_back(copy);
    }
    element.Resync();
}

void TWochenUhr_Dlg::BeforeShow()
{
    ShowPreview();
    // Without the guard, a change of the combo's index would run STDChange and write the editor's
    // values into an entry that came in marked Selected.
    loading_ = true;
    TagCombo->setCurrentIndex(0);
    loading_ = false;
    RefreshList();
}

bool TWochenUhr_Dlg::event(QEvent* event)
{
    if (ShowHelpOnRequest(*this, event, HelpTopic))
        return true;
    return TModalForm::event(event);
}

void TWochenUhr_Dlg::ShowPreview()
{
    QPalette palette = S_Vorschau->palette();
    palette.setColor(QPalette::Window, ColorToQColor(S_BK->BrushColor));
    S_Vorschau->setPalette(palette);
    // The time is taken once so that both labels show the same moment. It does not run on: the
    // text changes when the preview is drawn again.
    const TDateTime now = Now();
    L_Vorschau->setText(AnsiToQString(ShortDateText(now)));
    L_Vorschau2->setText(AnsiToQString(LongTimeText(now)));
    SetTextColour(*L_Vorschau, S_Zeichen->BrushColor);
    SetTextColour(*L_Vorschau2, S_Zeichen->BrushColor);
}

// The mark is kept in the entry, not as an index, because sorting moves entries. If several were
// marked the first would count, so the code that marks one clears the others first.
Integer TWochenUhr_Dlg::SelectedIndex() const
{
    for (std::size_t i = 0; i < Zeiten.size(); ++i)
        if (Zeiten[i].Selected)
            return static_cast<Integer>(i);
    return -1;
}

// Rebuilds the list in the order of Zeiten and takes the current row from the mark; -1 leaves no
// row current. Only itemClicked is connected, so setting the row here does not lead back into
// ZeitenListboxClick.
void TWochenUhr_Dlg::RefreshList()
{
    ZeitenListbox->clear();
    for (const TSchaltZeit& entry : Zeiten) {
        AnsiString text;
        if (weekly_)
            text = SchaltZeitDayText(entry.Day) + ". ";
        ZeitenListbox->addItem(AnsiToQString(text + LongTimeText(entry.AsTime()) + " " + SchaltZeitActionText(entry)));
    }
    const Integer selected = SelectedIndex();
    ZeitenListbox->setCurrentRow(selected);
    DeleteBtn->setEnabled(selected >= 0);
    DeleteAllBtn->setEnabled(!Zeiten.empty());
}

TSchaltZeit TWochenUhr_Dlg::EditorEntry() const
{
    TSchaltZeit entry;
    entry.Hour = static_cast<Word>(std::clamp(STD->Value(), 0, 23));
    entry.Minute = static_cast<Word>(std::clamp(MIN->Value(), 0, 59));
    entry.Second = static_cast<Word>(std::clamp(SEK->Value(), 0, 59));
    // Dienstag, index 2, gives Day 3; a combo without a selection, -1, counts as Sonntag. A day
    // timer stores 0.
    entry.Day = weekly_ ? static_cast<Word>(std::max(TagCombo->currentIndex(), 0) + 1) : 0;
    entry.SwitchOn = RB_Ein->isChecked() ? 1 : 0;
    return entry;
}

// Adds the editor's time as the new selected entry, so later changes in the editor go to it and no
// longer to the one selected before. No test for an equal time is made here.
void TWochenUhr_Dlg::NeuBtnClick()
{
    for (TSchaltZeit& entry : Zeiten)
        entry.Selected = 0;
    TSchaltZeit entry = EditorEntry();
    entry.Selected = 1;
    Zeiten.push_back(entry);
    SortSchaltZeiten(Zeiten);
    RefreshList();
}

void TWochenUhr_Dlg::ZeitenListboxClick()
{
    const Integer row = ZeitenListbox->currentRow();
    if (row < 0 || row >= static_cast<Integer>(Zeiten.size()))
        return;
    for (TSchaltZeit& entry : Zeiten)
        entry.Selected = 0;
    TSchaltZeit& entry = Zeiten[static_cast<std::size_t>(row)];
    entry.Selected = 1;
    // While the editor is filled, STDChange must not run: setting the combo would store the spin
    // boxes' old values in this entry before its own time is loaded. It could also sort Zeiten
    // under the reference held here.
    loading_ = true;
    // Day 3 gives index 2; a Day outside 1 to 7 goes to the nearest end of the list.
    if (weekly_)
        TagCombo->setCurrentIndex(std::clamp<Integer>(entry.Day - 1, 0, 6));
    STD->SetValue(entry.Hour);
    MIN->SetValue(entry.Minute);
    SEK->SetValue(entry.Second);
    RB_Ein->setChecked(entry.SwitchOn != 0);
    RB_Aus->setChecked(entry.SwitchOn == 0);
    loading_ = false;
    DeleteBtn->setEnabled(true);
}

// Writes the whole editor into the selected entry at each change, so there is no separate step to
// accept an edit. With nothing selected the editor only prepares the entry that NeuBtnClick will
// add.
void TWochenUhr_Dlg::STDChange()
{
    if (loading_)
        return;
    const Integer selected = SelectedIndex();
    if (selected < 0)
        return;
    TSchaltZeit& entry = Zeiten[static_cast<std::size_t>(selected)];
    entry.Assign(EditorEntry());
    SortSchaltZeiten(Zeiten);
    RefreshList();
}

// Removing the marked entry leaves none marked, so RefreshList disables the delete button until an
// entry is clicked or added.
void TWochenUhr_Dlg::DeleteBtnClick()
{
    const Integer selected = SelectedIndex();
    if (selected >= 0)
        Zeiten.erase(Zeiten.begin() + selected);
    SortSchaltZeiten(Zeiten);
    RefreshList();
}

// Clears the dialog's copies only; the element keeps its times until Apply runs.
void TWochenUhr_Dlg::DeleteAllBtnClick()
{
    const AnsiString question = ByLanguage<AnsiString>("Liste mit Schaltzeiten komplett löschen?"_ansi,
                                                       "Delete all times from list?",
                                                       "Effacer toutes les heures de la liste ?");
    if (MessageBox(question, QStringToAnsi(windowTitle()), MB_YESNO | MB_ICONQUESTION) == IDYES)
        Zeiten.clear();
    RefreshList();
}
