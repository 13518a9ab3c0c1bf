/*
 * Keeps three things in step: the list Values, the grid rows and the two edits. The button
 * handlers change only Values and then call FillGrid, which rewrites the grid, looks up the edited
 * input again and ends in UpdateButtons. Typing and clicking leave Values alone: the input text
 * selects a row, and a click can copy a row into the edits. Values must be filled before the form
 * is shown, because BeforeShow builds the grid from it.
 */
#include "components/analog/DLG_Korrekturtabelle.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/HtmlHelp.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <cmath>

namespace {

constexpr Integer HelpTopic = 18410;

// What the grid shows of a number: the general format with 15 digits and
// the locale's decimal separator.
QString CellText(Extended v)
{
    // Fifteen digits are fewer than an Extended can hold, so a cell may differ slightly from the
    // number in Values.
    return AnsiToQString(LocaliseDecimalSeparator(FormatGeneral(v, 15, 1)));
}

// An edit's number as its check read it (EditsAreNumbers): "1'234" is 1234,
// not the 1 the pins' tolerant reading would find.
Extended EditValue(const QLineEdit* edit)
{
    // A text that is no number counts as 0 here. That is harmless for selecting rows and enabling
    // buttons while the user types, but a handler that stores the pair must call EditsAreNumbers
    // first.
    return ReadValueText(QStringToAnsi(edit->text())).value_or(0.0L);
}

} // namespace

TKorrekturtabelleDlg::TKorrekturtabelleDlg(QWidget* parent) : TModalForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    // The controls stand at fixed positions without a layout, so a resized form would not
    // rearrange them.
    setFixedSize(470, 330);
    SetFormFont(*this, "MS Sans Serif", -11);
    Grid = Place(new QTableWidget(0, 2, this), "Grid", 8, 8, 200, 280);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be edited in place: a text changed there would not reach Values and would be
    // lost at the next FillGrid.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->setColumnWidth(0, 94);
    Grid->setColumnWidth(1, 94);
    GroupBox1 = Place(new QGroupBox(this), "GroupBox1", 216, 8, 245, 200);
    Label1 = Place(new QLabel(GroupBox1), "Label1", 10, 20, 100, 16);
    E_Edit = Place(new QLineEdit("0", GroupBox1), "E_Edit", 10, 38, 100, 21);
    Label2 = Place(new QLabel(GroupBox1), "Label2", 10, 66, 100, 16);
    A_Edit = Place(new QLineEdit("0", GroupBox1), "A_Edit", 10, 84, 100, 21);
    AddBtn = Place(new QPushButton(GroupBox1), "AddBtn", 120, 20, 115, 25);
    ChangeBtn = Place(new QPushButton(GroupBox1), "ChangeBtn", 120, 50, 115, 25);
    DeleteBtn = Place(new QPushButton(GroupBox1), "DeleteBtn", 120, 80, 115, 25);
    DeleteAllBtn = Place(new QPushButton(GroupBox1), "DeleteAllBtn", 120, 110, 115, 25);
    ImportBtn = Place(new QPushButton("&Import...", GroupBox1), "ImportBtn", 120, 160, 115, 25);
    Label3 = Place(new QLabel(this), "Label3", 216, 212, 245, 70);
    Label3->setWordWrap(true);
    Label3->setStyleSheet("color: gray");
    cb_RuntimeEdit = Place(new QCheckBox(AnsiToQString(Translate("Zur Laufzeit einstellbar")), this), "cb_RuntimeEdit",
                           8, 298, 200, 20);
    OKBtn = Place(new QPushButton("&OK", this), "OKBtn", 296, 294, 75, 25);
    CancelBtn = Place(new QPushButton(this), "CancelBtn", 384, 294, 75, 25);
    OKBtn->setDefault(true);
    SetModalResult(OKBtn, mrOk);
    SetModalResult(CancelBtn, mrCancel);

    SetCaption(ByLanguage("Korrekturtabelle", "Table of correction", "Table de correction"));
    Grid->setHorizontalHeaderLabels({LanguageText("Eingang", "Input", "Entrée"_ansi), LanguageText("Ausgang", "Output", "Sortie")});
    CancelBtn->setText(LanguageText("&Abbrechen", "&Cancel", "&Annuler"));
    GroupBox1->setTitle(LanguageText("Korrekturwert", "Correction value", "Valeur de correction"));
    Label1->setText(LanguageText("Eingang", "Input", "Entrée"_ansi));
    Label2->setText(LanguageText("Ausgang", "Output", "Sortie"));
    Label3->setText(LanguageText("Ausgangswerte zwischen, unter und über den Eingangswerte werden linear interpoliert. Dazu "
                         "sind mindestens zwei Wertepaare erforderlich."_ansi,
                         "Output values between, below and above the input values are linear interpolated. "
                         "Therefore at least two points are required.",
                         "Les valeurs de sortie en dessous et au dessus des valeurs saisies seront linéairement "
                         "interpolées. Aussi deux points sont au minimum requis."_ansi));
    ChangeBtn->setText(LanguageText("<<< Ä&ndern"_ansi, "<<< Cha&nge", "<<< Cha&nger"));
    AddBtn->setText(LanguageText("<<< &Hinzufügen"_ansi, "<<< &Add", "<<< A&jouter"));
    DeleteBtn->setText(LanguageText("&Löschen"_ansi, "&Delete", "&Effacer"));
    DeleteAllBtn->setText(LanguageText("All&es löschen"_ansi, "C&lear", "En&lever"));

    // Only the input text searches for a row, since pairs are looked up by their input. The output
    // text merely decides whether there is something to change.
    connect(E_Edit, &QLineEdit::textChanged, this, [this] { E_EditChange(); });
    connect(A_Edit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    // Qt emits cellClicked for mouse clicks only, so a row selected by SelectRow does not run
    // GridClick and cannot overwrite what is being typed.
    connect(Grid, &QTableWidget::cellClicked, this, [this] { GridClick(); });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(ChangeBtn, &QPushButton::clicked, this, [this] { ChangeBtnClick(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(DeleteAllBtn, &QPushButton::clicked, this, [this] { DeleteAllBtnClick(); });
    connect(ImportBtn, &QPushButton::clicked, this, [this] { ImportBtnClick(); });
}

Integer TKorrekturtabelleDlg::SelectedRow() const
{
    const int row = Grid->currentRow();
    // Qt counts rows from 0 and gives -1 for none, so the first pair yields 1 and no current row
    // yields 0. Callers subtract 1 to get the index in Values.
    return row < 0 ? 0 : row + 1;
}

void TKorrekturtabelleDlg::SelectRow(Integer row)
{
    // A row outside 1 to the row count, such as 0, is ignored; the former selection then stays
    // instead of being cleared.
    if (row >= 1 && row <= Grid->rowCount())
        Grid->selectRow(row - 1);
}

void TKorrekturtabelleDlg::FillGrid()
{
    Grid->setRowCount(Values.Count());
    for (Integer i = 0; i < Values.Count(); ++i) {
        // The table owns its items and deletes the one a new item replaces, so refilling leaks
        // nothing. Pair i must stand in row i, because Change and Delete use the row as the index
        // in Values.
        Grid->setItem(i, 0, new QTableWidgetItem(CellText(Values[i].Input)));
        Grid->setItem(i, 1, new QTableWidgetItem(CellText(Values[i].Output)));
    }
    CopyOnClick = true;
    // The pair is searched by its input because its index may not be the row that was selected
    // before the change.
    SelectRow(Values.FindIndex(EditValue(E_Edit)) + 1);
    // With the whole text selected, the next input can be typed straight over the old one.
    E_Edit->selectAll();
    UpdateButtons();
}

void TKorrekturtabelleDlg::UpdateButtons()
{
    const Extended e = EditValue(E_Edit);
    const Extended a = EditValue(A_Edit);
    const int row = SelectedRow() - 1;
    const bool hasRow = row >= 0 && Grid->item(row, 0) && Grid->item(row, 1);
    // The comparison uses the cell's text, not the number in Values. A pair copied from the grid
    // by a click therefore equals its row, even where the stored number has more digits than the
    // cell shows.
    const Extended rowInput = hasRow ? StrToValue(QStringToAnsi(Grid->item(row, 0)->text())) : 0.0L;
    const Extended rowOutput = hasRow ? StrToValue(QStringToAnsi(Grid->item(row, 1)->text())) : 0.0L;
    // Interpolation needs two pairs, so with three pairs one can be deleted and then both buttons
    // turn grey.
    const bool more = Values.Count() > 2;
    DeleteBtn->setEnabled(more);
    DeleteAllBtn->setEnabled(more);
    // For a selected row 2 / 5, edits of 2 / 7 allow only Change, 3 / 5 allows both Change and
    // Add, and 2 / 5 allows neither. Without a row only Add is possible.
    ChangeBtn->setEnabled(hasRow && (e != rowInput || a != rowOutput));
    AddBtn->setEnabled(!hasRow || e != rowInput);
}

void TKorrekturtabelleDlg::E_EditChange()
{
    // Typed text is protected from the next click: that click only moves the selection, so a typed
    // pair can be put over another row with Change. GridClick sets the flag again, and a second
    // click copies the row.
    CopyOnClick = false;
    SelectRow(Values.FindIndex(EditValue(E_Edit)) + 1);
    UpdateButtons();
}

void TKorrekturtabelleDlg::GridClick()
{
    const int row = SelectedRow() - 1;
    if (CopyOnClick && row >= 0 && Grid->item(row, 0) && Grid->item(row, 1)) {
        // Typing into the edits would select a row again; the clicked one stays.
        const QSignalBlocker blockE(E_Edit);
        const QSignalBlocker blockA(A_Edit);
        E_Edit->setText(Grid->item(row, 0)->text());
        A_Edit->setText(Grid->item(row, 1)->text());
    }
    CopyOnClick = true;
    // The blocked signals ran no handler, so the buttons have to be updated here.
    UpdateButtons();
}

// A pair of which a text is no number ("abc", "", a group sign that could
// be a decimal separator) or one the project file could not hold again (a
// text that reads as an infinity, such as 1e9999) is refused with the class
// library's message, naming the text; the list stays as it was.
bool TKorrekturtabelleDlg::EditsAreNumbers()
{
    for (QLineEdit* edit : {E_Edit, A_Edit}) {
        if (const auto value = ReadValueText(QStringToAnsi(edit->text())); value && std::isfinite(*value))
            continue;
        const AnsiString text = QStringToAnsi(edit->text());
        MessageBox(ByLanguage<AnsiString>("'" + text + "' ist kein gültiger Gleitkommawert"_ansi,
                                          "'" + text + "' is not a valid floating point value",
                                          "'" + text + "' n'est pas une valeur à virgule flottante valide"_ansi),
                   QStringToAnsi(windowTitle()), MB_OK | MB_ICONERROR);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    return true;
}

void TKorrekturtabelleDlg::AddBtnClick()
{
    // The check must come before EditValue, which would turn an unreadable text into a 0 and add
    // it as a pair.
    if (!EditsAreNumbers())
        return;
    Values.Add(EditValue(E_Edit), EditValue(A_Edit));
    FillGrid();
}

void TKorrekturtabelleDlg::ChangeBtnClick()
{
    if (!EditsAreNumbers())
        return;
    // UpdateButtons enables this button only while a row is selected, so the index is not
    // negative.
    Values.Change(SelectedRow() - 1, EditValue(E_Edit), EditValue(A_Edit));
    FillGrid();
}

void TKorrekturtabelleDlg::DeleteBtnClick()
{
    // The limit is checked here too, so the rule of two pairs does not rest on the button's state
    // alone.
    if (Values.Count() > 2) {
        Values.Delete(SelectedRow() - 1);
        FillGrid();
    }
}

void TKorrekturtabelleDlg::DeleteAllBtnClick()
{
    if (Values.Count() <= 2)
        return;
    const AnsiString question = ByLanguage("Liste mit Korrekturwerten komplett löschen?"_ansi,
                                           "Clear list of correction values?",
                                           "Effacer la liste des valeurs de correction ?");
    if (MessageBox(question, QStringToAnsi(windowTitle()), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    Values.Reset();
    FillGrid();
}

// A file that cannot be read, or holds more pairs than a table can, leaves
// the list as it was and says so: emptying the table first would lose the
// user's pairs to a wrong file.
void TKorrekturtabelleDlg::ImportBtnClick()
{
    TFileDialog dialog;
    dialog.Filter = "Text (*.txt)|*.txt|CSV (*.csv)|*.csv";
    dialog.DefaultExt = "txt";
    const AnsiString fileName = ExecuteFileDialog(dialog);
    // An empty name means that no file was chosen, so the import ends without a message.
    if (fileName.empty())
        return;
    AnsiString reason;
    const std::optional<TKorrekturwerte> imported = ImportCorrectionFile(fileName, reason);
    if (!imported) {
        MessageBox(ByLanguage("Die Datei kann nicht gelesen werden:"_ansi, "The file cannot be read:",
                              "Le fichier ne peut pas être lu :"_ansi)
                       + AnsiString("\r") + fileName,
                   QStringToAnsi(windowTitle()), MB_OK | MB_ICONERROR, reason);
        return;
    }
    // The imported pairs replace the list; they are not merged with the ones already there.
    Values = *imported;
    FillGrid();
}

bool TKorrekturtabelleDlg::event(QEvent* event)
{
    // A handled help request stops here; other events must go on to the base class, or the form
    // would no longer respond to them.
    if (ShowHelpOnRequest(*this, event, HelpTopic))
        return true;
    return TModalForm::event(event);
}
