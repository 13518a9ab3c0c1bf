/*
 * Lists the hardware connections found in an ini file and lets several of one kind be changed
 * together. LoadHardwareIni reads the file into the hidden Grid, which holds the values in their
 * stored form, and BuildList derives the visible NewGrid from it. A selection in NewGrid goes
 * through NewGridClick, which decides whether ChangeBtnClick may run; that writes the new value
 * into Grid and rebuilds the list. The file is written only by SaveHardwareIni, from Grid again.
 * Grid row i + 1, list item i and rowKeys_[i] describe the same connection, and this offset must
 * hold everywhere.
 */
#include "hardware/framework/DLG_Hardware.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "hardware/framework/DeviceChoices.h"
#include "hardware/framework/IO_Port.h"
#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/HtmlHelp.h"
#include "platform/IniFile.h"
#include "ui/controls/UCLListBox.h"

#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <charconv>
#include <cstdio>
#include <string>

namespace {

using enum THardwareEditor;

// The rows keep pointers into this table, so it must stay in static storage. "Device" and
// "DeviceIndex" share the kind "ID" and the same editor, so rows of both can be changed together;
// keys given one kind must therefore share an editor as well.
constexpr THardwareKey Keys[] = {
    {"Basisadresse", "PORT", Hex4},        {"COM", "COM", ComList},
    {"LPT", "LPT", LptList},               {"Device", "ID", Hex4},
    {"SerialNo", "SERIALNO", Text15},      {"DeviceIndex", "ID", Hex4},
    {"Joystick#", "JOYST", Joysticks},  {"MIDIIN", "MIDI IN", MidiInputs},
    {"MIDIOUT", "MIDI OUT", MidiOutputs},  {"ADDRESS", "ADDRESS", Text15},
};

constexpr int Columns = 4;
constexpr int KindColumn = 2;
constexpr int ValueColumn = 3;
constexpr int SectionWidths[Columns] = {90, 230, 70, 200};

std::vector<TDeviceChoice> NumberedList(const char* prefix, Integer last)
{
    // "Kein" takes position 0 with the number 0, so position and number agree: for "COM" and 99
    // the list has 100 entries, and COM7 stands at position 7 with the number 7.
    std::vector<TDeviceChoice> list{{Translate("Kein"), 0}};
    for (Integer n = 1; n <= last; ++n)
        list.push_back({prefix + std::to_string(n), n});
    return list;
}

// Names stored by their index.
std::vector<TDeviceChoice> Indexed(const std::vector<AnsiString>& names)
{
    std::vector<TDeviceChoice> list;
    // The size is read before the entry is added, so the first name gets 0, the second 1.
    for (const AnsiString& name : names)
        list.push_back({name, Integer(list.size())});
    return list;
}

// The choices of a list editor, each with the number stored for it.
std::vector<TDeviceChoice> Choices(THardwareEditor editor)
{
    switch (editor) {
    case ComList: return NumberedList("COM", 99);
    case LptList: return NumberedList("LPT", 3);
    case Joysticks: return JoystickList();
    case MidiInputs: return Indexed(MidiInputList());
    case MidiOutputs: return Indexed(MidiOutputList());
    case Hex4:
    case Text15: break;
    }
    // The two text editors have no choices; their empty list gives PositionOf nothing to find.
    return {};
}

// The position of the choice stored as number; -1 when none is.
Integer PositionOf(const std::vector<TDeviceChoice>& choices, Integer number)
{
    // The stored number is searched for instead of being used as a position, because a list may
    // number its entries in its own way. With duplicate numbers the first entry wins.
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].Number == number)
            return Integer(i);
    return -1;
}

bool IsList(THardwareEditor editor)
{
    return editor != Hex4 && editor != Text15;
}

// A stored index; -1 for a text that is no decimal number.
Integer IndexOf(const AnsiString& value)
{
    const std::string_view text = TrimBlanks(value);
    Integer index = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    // The whole text must be consumed: "12" gives 12, while "12x" stops at the x and gives -1, as
    // does an empty text.
    return error == std::errc() && end == text.data() + text.size() ? index : -1;
}

// A MIDI port shows the device's name while its index lies within the list.
AnsiString ShownValue(const THardwareKey* key, const AnsiString& value)
{
    // The "-" row has no key, and other kinds are shown exactly as they are stored.
    if (!key || (key->Editor != MidiInputs && key->Editor != MidiOutputs))
        return value;
    const std::vector<TDeviceChoice> list = Choices(key->Editor);
    const Integer index = IndexOf(value);
    // An index beyond the present list, such as 3 with two devices, is shown as the bare number,
    // so the stored value stays visible.
    return index >= 0 && index < Integer(list.size()) ? list[std::size_t(index)].Name : value;
}

}   // namespace

std::span<const THardwareKey> HardwareKeys()
{
    return Keys;
}

THardware_Dlg::THardware_Dlg(QWidget* parent) : TModalForm(parent)
{
    setObjectName("Hardware_Dlg");
    setFixedSize(520, 330);
    SetFormFont(*this, "MS Sans Serif", -11);

    Grid = Place(new QTableWidget(1, Columns, this), "Grid", 8, 8, 504, 270);
    // Grid is the data store and lies hidden under NewGrid, which gets the same rectangle.
    Grid->hide();
    NewGrid = Place(new TUCLListBox(this), "NewGrid", 8, 8, 504, 270);
    NewGrid->SetBooleanOption(3, true);    // MultiSelect
    NewGrid->SetBooleanOption(12, true);   // HeaderHotTrack
    NewGrid->SetBooleanOption(13, true);   // HeaderFlat
    NewGrid->SetBooleanOption(14, true);   // AlternateColors
    NewGrid->SetColorOption(5, clInactiveCaptionText);   // AltLineColor
    NewGrid->SetIntegerInfo(0, 22);        // HeaderHeight
    NewGrid->SetIntegerInfo(4, 16);        // ItemHeight
    NewGrid->SetGridLines(TUCLLBGridLines::glVertical);
    ChangeBtn = Place(new QPushButton(this), "ChangeBtn", 8, 294, 100, 25);
    OK_Btn = Place(new QPushButton("&OK", this), "OK_Btn", 352, 294, 75, 25);
    CancelBtn = Place(new QPushButton(this), "CancelBtn", 437, 294, 75, 25);
    OK_Btn->setDefault(true);
    // In a dialog Qt lets a focused auto-default button take the Enter key; switching this off
    // leaves Enter to OK.
    ChangeBtn->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);
    SetModalResult(OK_Btn, mrOk);
    SetModalResult(CancelBtn, mrCancel);
    ChangeBtn->setEnabled(false);

    connect(ChangeBtn, &QPushButton::clicked, this, [this] { ChangeBtnClick(); });
    connect(NewGrid->List(), &QListWidget::itemSelectionChanged, this, [this] { NewGridClick(); });
    // A double click is a shortcut for the button and obeys the same condition, so a mixed
    // selection or the "-" row opens nothing.
    connect(NewGrid->List(), &QListWidget::itemDoubleClicked, this, [this] {
        if (ChangeBtn->isEnabled())
            ChangeBtnClick();
    });
    SetTexts();
}

void THardware_Dlg::SetTexts()
{
    SetCaption("Hardware");
    CancelBtn->setText(AnsiToQString(ByLanguage("&Abbrechen", "&Cancel", "&Annuler")));
    ChangeBtn->setText(AnsiToQString(ByLanguage("&Ändern..."_ansi, "&Modify...", "&Modifier...")));
    const char* const header[3][Columns] = {
        {"Bezeichnung", "Name", "Verbindung", "Wert"},
        {"Designation", "Name", "Connection", "Value"},
        {"Désignation"_ansi, "Nom", "Connexion", "Valeur"},
    };
    // The language number is used directly as the row of the table, so it must lie in 0 to 2:
    // German, English, French.
    for (int c = 0; c < Columns; ++c)
        Grid->setItem(0, c, new QTableWidgetItem(AnsiToQString(header[LanguageChoice()][c])));
}

void THardware_Dlg::BeforeShow()
{
    BuildMidiDeviceLists();
    // Qt hides a visible window when its flags change, so the flag has to be set before the dialog
    // appears.
    setWindowFlag(Qt::WindowContextHelpButtonHint, !RunOnlyMode);
}

bool THardware_Dlg::event(QEvent* event)
{
    if (ShowHelpOnRequest(*this, event, HelpContext))
        return true;
    return TModalForm::event(event);
}

AnsiString THardware_Dlg::Cell(int column, int row) const
{
    // Qt returns a null pointer for a cell that was never filled; it reads as an empty text.
    const QTableWidgetItem* item = Grid->item(row, column);
    return item ? QStringToAnsi(item->text()) : AnsiString();
}

void THardware_Dlg::AddRow(const AnsiString& section, const AnsiString& name, const AnsiString& kind,
                           const AnsiString& value, const THardwareKey* key)
{
    // The old row count is the index of the new row. The key is appended in the same call, which
    // keeps rowKeys_ one entry shorter than Grid with its header row.
    const int row = Grid->rowCount();
    Grid->setRowCount(row + 1);
    const AnsiString cells[Columns] = {section, name, kind, value};
    for (int c = 0; c < Columns; ++c)
        Grid->setItem(row, c, new QTableWidgetItem(AnsiToQString(cells[c])));
    rowKeys_.push_back(key);
}

void THardware_Dlg::LoadHardwareIni(const AnsiString& fileName)
{
    SetTexts();
    // Emptied first, so no selection of the last file carries over.
    NewGrid->Clear();
    // Only the header row stays, and rowKeys_ is emptied with it so that the offset of one still
    // holds.
    Grid->setRowCount(1);
    rowKeys_.clear();
    TIniFile ini(fileName);
    const std::vector<AnsiString> sections = ini.ReadSections();
    // A section gives one row for each known key it contains, in the order of Keys, not of the
    // file. With both "COM" and "Basisadresse" it gives two rows, the address first; without a
    // known key it gives none.
    for (const AnsiString& section : sections) {
        const AnsiString name = ini.ReadString(section, "Name", "");
        for (const THardwareKey& key : Keys)
            if (ini.ValueExists(section, key.Key))
                AddRow(section, name, key.Kind, ini.ReadString(section, key.Key, ""), &key);
    }
    if (sections.empty())
        AddRow("-",
               ByLanguage("Projekt verwendet keine Hardware", "No hardware devices in project",
                          "Aucun module matériel dans le projet"_ansi),
               "-", "-", nullptr);
    NewGrid->SetBooleanOption(0, !sections.empty());
    BuildList();
}

void THardware_Dlg::SaveHardwareIni(const AnsiString& fileName)
{
    TIniFile ini(fileName);
    // The values come from Grid, not from the visible list, so a MIDI port is written as its index
    // and not as the device name shown. The "-" row has a null key and is skipped.
    for (std::size_t i = 0; i < rowKeys_.size(); ++i)
        if (const THardwareKey* key = rowKeys_[i])
            ini.WriteString(Cell(0, int(i) + 1), key->Key, Cell(ValueColumn, int(i) + 1));
}

std::vector<int> THardware_Dlg::SelectedRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < NewGrid->List()->ItemCount(); ++i)
        if (NewGrid->GetSelected(i))
            rows.push_back(i);
    return rows;
}

void THardware_Dlg::BuildList()
{
    // The selection is remembered as positions before the list is emptied, since Clear takes the
    // items away.
    const std::vector<int> selected = SelectedRows();
    NewGrid->Header()->ClearSections();
    for (int c = 0; c < Columns; ++c)
        NewGrid->Header()->AddSection(AnsiToQString(Cell(c, 0)), SectionWidths[c]);
    NewGrid->Clear();
    for (std::size_t i = 0; i < rowKeys_.size(); ++i) {
        const int row = int(i) + 1;
        // The four columns travel as one text joined by semicolons; only the value is replaced by
        // its display form.
        const AnsiString text = Cell(0, row) + ";" + Cell(1, row) + ";" + Cell(KindColumn, row) + ";" +
                                ShownValue(rowKeys_[i], Cell(ValueColumn, row));
        NewGrid->GetItems()->AddItem(AnsiToQString(text));
    }
    for (int i : selected)
        if (i < NewGrid->List()->ItemCount())
            NewGrid->List()->SetSelected(i, true);
    // Called directly so that firstSelected_ and ChangeBtn match the new rows even when no
    // selection was restored.
    NewGridClick();
}

void THardware_Dlg::NewGridClick()
{
    const std::vector<int> selected = SelectedRows();
    firstSelected_ = selected.empty() ? -1 : selected.front();
    // The list reports while it is being rebuilt, when it may hold more rows than the grid.
    bool oneKind = !selected.empty();
    // Each selected row must have a key and the kind of the first one: COM with COM enables the
    // button, COM with LPT or the "-" row does not.
    for (int i : selected)
        oneKind = oneKind && std::size_t(i) < rowKeys_.size() && rowKeys_[std::size_t(i)] &&
                  Cell(KindColumn, i + 1) == Cell(KindColumn, firstSelected_ + 1);
    ChangeBtn->setEnabled(oneKind);
}

void THardware_Dlg::ChangeBtnClick()
{
    const std::vector<int> selected = SelectedRows();
    if (!ChangeBtn->isEnabled() || firstSelected_ < 0)
        return;
    // The pointer can be followed because an enabled ChangeBtn means NewGridClick found a key for
    // every selected row, the first included.
    const THardwareKey& key = *rowKeys_[std::size_t(firstSelected_)];
    const int first = firstSelected_ + 1;
    TDefault_Dlg& dlg = Default_Dlg();
    // A single row is titled with its device name, several with their common kind.
    dlg.SetCaption(selected.size() == 1 ? Cell(1, first) : AnsiString(key.Kind));
    dlg.SetHelpContext(0);
    AnsiString text = Cell(ValueColumn, first);
    const std::vector<TDeviceChoice> choices = Choices(key.Editor);
    std::vector<AnsiString> names;
    for (const TDeviceChoice& choice : choices)
        names.push_back(choice.Name);
    // The value of the first selected row is the starting point for all. A stored "3" of kind COM
    // selects COM3; a text that is no number, or a number not in the list, gives -1 and no choice.
    Integer index = PositionOf(choices, IndexOf(text));
    switch (key.Editor) {
    case Hex4: dlg.Props->AddEdit(key.Kind, text, 4, 120); break;
    case Text15: dlg.Props->AddEdit(key.Kind, text, 15, 120); break;
    case ComList:
    case LptList: dlg.Props->AddCombo(key.Kind, index, names, 120); break;
    case Joysticks:
    case MidiInputs:
    case MidiOutputs: dlg.Props->AddCombo(key.Kind, index, names, 200); break;
    }
    dlg.FitToRows();
    if (dlg.ShowModal() != mrOk)
        return;
    // A list left without a choice changes nothing.
    if (IsList(key.Editor) && (index < 0 || index >= Integer(choices.size())))
        return;
    // A list stores the number of the choice, so COM7 becomes "7". A hex value is parsed and
    // formatted anew, which turns "378" into "0378", and other text is kept as typed.
    const AnsiString stored = IsList(key.Editor) ? std::to_string(choices[std::size_t(index)].Number)
                              : key.Editor == Hex4 ? AddressHex(HexToWord(text))
                                                   : text;
    // This changes only the table in memory; the file follows when the caller saves after OK.
    for (int i : selected)
        Grid->item(i + 1, ValueColumn)->setText(AnsiToQString(stored));
    BuildList();
}

THardware_Dlg& Hardware_Dlg()
{
    // Kept to the end like the other forms of the program: a widget freed
    // after the application object would crash.
    static THardware_Dlg* dialog = new THardware_Dlg;
    return *dialog;
}

// The list must be loaded before the dialog is shown, and it is saved only on OK, so Cancel leaves
// the file as it was.
bool EditHardwareIni(const AnsiString& fileName)
{
    THardware_Dlg& dlg = Hardware_Dlg();
    dlg.LoadHardwareIni(fileName);
    if (dlg.ShowModal() != mrOk)
        return false;
    dlg.SaveHardwareIni(fileName);
    return true;
}
