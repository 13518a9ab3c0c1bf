/*
 * Implements two front-panel elements around Qt widgets: a drop-down list of configured texts and
 * a list of settings files that loads the one picked. In the first, mouse, hotkeys, web input and
 * stored state all end in the combo's index, which is mirrored in ItemIndex. In the second,
 * clicks, hotkeys and web input go on to LoadChosen, while a stored index only selects a row.
 * Dialog, binary record, state file and web form are built alike in both, and in each class
 * WriteData and ReadData must keep the same field order.
 */
#include "panel/elements/FP_Auswahlliste.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "engine/StateKeys.h"
#include "panel/elements/BT_Auswahlliste.h"
#include "panel/elements/ImageMapPage.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "ui/controls/UCLComboBox.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QListWidget>

#include <charconv>
#include <cmath>

namespace {

// The order follows TAction of both lists, so a position is also an action number: "= MIN" at 1 is
// ToMin, "= DEC" at 5 is Previous. A new action belongs in both enums and here at the same place.
const std::vector<AnsiString> ListActions = {" ---", "= MIN", "= MAX", "= RST", "= INC", "= DEC"};

AnsiString Num(long long n)
{
    return std::to_string(n);
}

// The form's name of an element: the client, the page and the web id.
AnsiString FieldName(const TFP_Element& element)
{
    return element.WebFieldName();
}

// The web picture with one area over the whole element that refreshes it.
void WritePictureControls(TFP_Element& element, THtmlLines& lines)
{
    BeginImageMap(element, lines);
    lines.push_back(element.HtmlAreaRect(1, element.ControlRectInElement(element), element.Hint()));
    lines.push_back("</map>");
}

// The options of a drop-down list of the items, the chosen one selected.
void WriteOptions(THtmlLines& lines, const std::vector<AnsiString>& items, Integer chosen)
{
    // The option's value is the item's position, which is what WebSetValue takes back. With chosen
    // at -1 no option is marked.
    for (std::size_t i = 0; i < items.size(); ++i)
        lines.push_back("<option VALUE=\"" + Num(static_cast<long long>(i)) + "\"" +
                        (static_cast<Integer>(i) == chosen ? "selected>" : ">") + HtmlEscaped(items[i]));
}

// Closes the select and the form that the caller has opened. The action key field has to stand
// before the closing tag to be submitted with the form.
void WriteFormTail(THtmlLines& lines)
{
    lines.push_back("</select>");
    lines.push_back("<input type=\"submit\" value=\"" + Translate("Absenden") + "\">");
    lines.push_back(WebActionKeyField() + "</form>");
}

QColor ToQColor(TColor c)
{
    // The lowest byte is red: 0x0000FF gives (255, 0, 0) and 0x00FF00 gives (0, 255, 0).
    return {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)};
}

} // namespace

// from_chars accepts neither leading blanks nor a plus sign, and end has to reach the last
// character. With count 5, "3" gives 3, while "3a", "5", "-2", an empty text and a number too
// large for Integer all give -1.
Integer WebIndex(const AnsiString& value, Integer count)
{
    Integer index = -1;
    const char* first = value.data();
    const char* last = first + value.size();
    const auto [end, error] = std::from_chars(first, last, index);
    if (error != std::errc() || end != last || value.empty() || index < 0 || index >= count)
        return -1;
    return index;
}

// ---- The selection list

TAuswahlliste::TAuswahlliste()
{
    resize(96, 21);
    Combo = new TUCLComboBox(this);
    Combo->SetStyle(TComboBoxStyle::csDropDownList);
    Combo->setFont(QFont(QStringLiteral("Arial")));
    Combo->setMaxVisibleItems(16);
    // Keeps ItemIndex in step when the operator picks an item; the methods that set the index by
    // program read it back from the combo themselves.
    connect(Combo, &QComboBox::currentIndexChanged, this, [this](int index) { ItemIndex = index; });
    Combo->OnDblClick = [this](TPersistent*) {
        if (userEdit || RuntimeAdjustable) {
            EditProperties();
            update();
        }
    };
    // Field and combo are set directly, because SetHintergrundFarbe passes a colour on to the
    // combo only when it differs from the field.
    HintergrundFarbe = 0;
    Combo->SetColor(0);
    SetZeichenFarbe(0x00FF00);
    SetHint(ByLanguage<AnsiString>("Auswahlliste", "Selection", "S\xE9lection"));
    CreateHotkeys(HotkeyCount);
    ExtraList = ListActions;
    Layout();
}

TAuswahlliste::~TAuswahlliste() = default;

void TAuswahlliste::SetZeichenFarbe(TColor color)
{
    ZeichenFarbe = color;
    Combo->SetFontColor(color);
    update();
}

// The comparison has to come before the base call, while HintergrundFarbe still holds the old
// colour.
void TAuswahlliste::SetHintergrundFarbe(TColor color)
{
    // The panel's paint passes the colour on every paint.
    if (color != HintergrundFarbe)
        Combo->SetColor(color);
    TFP_Element::SetHintergrundFarbe(color);
}

// The width comes from the element, the height from the combo. With a frame of 2 and a width of 96
// the combo gets 92, and the element becomes 4 higher than the combo's size hint. If the resize
// comes back through SizeChanged, the height already matches and it ends there.
void TAuswahlliste::Layout()
{
    const Integer fw = FrameWidth();
    const Integer comboHeight = Combo->sizeHint().height();
    Combo->setGeometry(fw, fw, std::max(width() - 2 * fw, 0), comboHeight);
    if (height() != 2 * fw + comboHeight)
        resize(width(), 2 * fw + comboHeight);
}

void TAuswahlliste::SizeChanged()
{
    Layout();
}

void TAuswahlliste::SetItems(const std::vector<AnsiString>& items)
{
    // Noted before the combo is cleared. The choice is kept by position, not by text: index 2 of
    // three items stays 2 under new texts, and turns into no choice when only two items follow.
    const Integer chosen = Combo->ItemIndex();
    Combo->ClearItems();
    for (const AnsiString& item : items)
        Combo->AddItem(AnsiToQString(item));
    Choose(chosen);
}

std::vector<AnsiString> TAuswahlliste::Items() const
{
    std::vector<AnsiString> items;
    for (int i = 0; i < Combo->ItemCount(); ++i)
        items.push_back(QStringToAnsi(Combo->ItemText(i)));
    return items;
}

void TAuswahlliste::Choose(Integer index)
{
    Combo->SetItemIndex(index);
    // Read back instead of copied from the argument, so that ItemIndex shows what the combo really
    // has after an index outside the items.
    ItemIndex = Combo->ItemIndex();
}

AnsiString TAuswahlliste::Text() const
{
    return Combo->ItemIndex() < 0 ? AnsiString() : QStringToAnsi(Combo->Text());
}

// Steps stop at the ends and do not wrap. With nothing chosen the index is -1, so Next goes to
// item 0 and Previous does nothing. In an empty list Next does nothing either, as -1 is not below
// 0 - 1.
void TAuswahlliste::HotkeyAction(Integer action)
{
    const Integer index = Combo->ItemIndex();
    switch (action) {
    case ToMin: Combo->SetItemIndex(0); break;
    case ToMax: Combo->SetItemIndex(Combo->ItemCount() - 1); break;
    case ToDefault: Combo->SetItemIndex(DefaultIndex); break;
    case Next:
        if (index < Combo->ItemCount() - 1)
            Combo->SetItemIndex(index + 1);
        break;
    case Previous:
        if (index > 0)
            Combo->SetItemIndex(index - 1);
        break;
    default: break;
    }
    ItemIndex = Combo->ItemIndex();
}

void TAuswahlliste::HotkeyPressed(THotkey* hotkey)
{
    HotkeyAction(hotkey->ActionIndex);
}

void TAuswahlliste::SaveState(TCustomIniFile& file, const AnsiString& prefix)
{
    file.WriteInteger(StateSection(prefix), "Value", Combo->ItemIndex());
}

// With checkOnly it only tells whether the key exists and leaves the choice alone. Otherwise a
// missing key gives the default index.
bool TAuswahlliste::LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly)
{
    const AnsiString section = StateSection(prefix);
    if (checkOnly)
        return file.ValueExists(section, "Value");
    Choose(file.ReadInteger(section, "Value", DefaultIndex));
    return true;
}

void TAuswahlliste::DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const
{
    keys.Add(StateSection(prefix), {"Value"});
}

// ReadData takes the values in this same order. The current choice is not part of the record;
// SaveState keeps it.
void TAuswahlliste::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    WriteLines(writer, Items());
    WriteRawLong(writer, ZeichenFarbe);
    WriteRawLong(writer, HintergrundFarbe);
    writer.WriteInteger(DefaultIndex);
}

void TAuswahlliste::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    std::vector<AnsiString> items;
    ReadLines(reader, items);
    const TColor text = ReadRawLong(reader);
    const TColor background = ReadRawLong(reader);
    DefaultIndex = reader.ReadInteger();
    // Refilled without SetItems, because the old choice means nothing for the new items. Choose
    // has to wait until the items are in, or the index would lie outside them.
    Combo->ClearItems();
    for (const AnsiString& item : items)
        Combo->AddItem(AnsiToQString(item));
    SetZeichenFarbe(text);
    // Field and combo are set directly here, so that the combo gets the colour even when the field
    // already had it.
    HintergrundFarbe = background;
    Combo->SetColor(background);
    Choose(DefaultIndex);
    update();
}

Integer TAuswahlliste::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(AuswahllisteRows());
    TPropScrollbox& props = *dlg.Props;
    // The rows edit copies, so the element keeps its state until the result is known.
    TColor text = ZeichenFarbe, background = HintergrundFarbe;
    props.AddColor(Translate("Farbe"), text);
    AddBackgroundRow(background);
    Integer preset = DefaultIndex;
    props.AddSpin(Translate("Vorgabe"), preset, 0, 15, 64);
    props.AddCaption(Translate("Text"));
    std::vector<AnsiString> items = Items();
    props.AddMemo(Translate("Text"), items, 150, 250);
    AddHotkeyRows(props);
    const Integer result = ShowSettings(dlg);
    // The rows write back only on OK; after Cancel the old values are applied again.
    const bool itemsChanged = result == 1 && items != Items();
    // The comparison above has to precede this block: once SetItems has run, the combo holds the
    // new items and nothing would seem changed.
    if (result == 1) {
        ZeichenFarbe = text;
        SetHintergrundFarbe(background);
        // A new default leaves the current choice alone. It counts at the next reset, or when a
        // state without a value is loaded.
        DefaultIndex = preset;
        SetItems(items);
    }
    SetZeichenFarbe(ZeichenFarbe);
    // Only new items refit the component's outputs: a sheet closed without
    // them keeps its pins and their wires.
    if (itemsChanged && OnItemsChanged)
        OnItemsChanged(this);
    return result;
}

void TAuswahlliste::WriteHtmlBody(THtmlLines& lines)
{
    WriteHtmlControls(lines);
}

void TAuswahlliste::WriteHtmlControls(THtmlLines& lines)
{
    WritePictureControls(*this, lines);
}

void TAuswahlliste::WriteHtmlDetails(THtmlLines& lines)
{
    WriteHtmlTitle(lines);
    lines.push_back("</BR>");
    lines.push_back("<form style=\"display:inline;\" action=\"/Submit\"> ");
    // The select carries the element's field name and its options carry positions, so a submitted
    // form names an index and not a text. Texts are escaped, as they may contain characters that
    // HTML reserves.
    lines.push_back("<select style=\"width:" + Num(Combo->width()) + "px; color:" + ColorToHtml(ZeichenFarbe) +
                    ";BACKGROUND-COLOR:" + ColorToHtml(HintergrundFarbe) + " \" name=\"" + FieldName(*this) +
                    "\" Value=\"" + HtmlEscaped(Text()) + "\">");
    WriteOptions(lines, Items(), Combo->ItemIndex());
    WriteFormTail(lines);
}

void TAuswahlliste::WebSetValue(const AnsiString& value)
{
    // A value from a browser: only an index of an item is taken.
    if (const Integer index = WebIndex(value, Combo->ItemCount()); index >= 0)
        Choose(index);
}

// ---- The settings list

TSetliste::TSetliste()
{
    resize(96, 128);
    List = new QListWidget(this);
    List->setFrameShape(QFrame::NoFrame);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setFont(QFont(QStringLiteral("Arial")));
    // The focus events go to the child widget, so this element sees them only through the filter.
    List->installEventFilter(this);
    // The signal comes from the mouse, not from setCurrentRow, so selecting by program loads
    // nothing. LoadChosen rebuilds the list and thereby deletes the clicked item, which is why the
    // handler does not take the item as an argument.
    connect(List, &QListWidget::itemClicked, this, [this] { LoadChosen(); });
    connect(List, &QListWidget::itemDoubleClicked, this, [this] {
        if (userEdit || RuntimeAdjustable) {
            EditProperties();
            update();
        }
    });
    HintergrundFarbe = 0;
    ApplyColours();
    SetHint(ByLanguage<AnsiString>("Setliste", "Setlist", "Liste de r\xE9glages"));
    CreateHotkeys(HotkeyCount);
    ExtraList = ListActions;
    Layout();
}

TSetliste::~TSetliste() = default;

void TSetliste::Layout()
{
    const Integer fw = FrameWidth();
    List->setGeometry(fw, fw, std::max(width() - 2 * fw, 0), std::max(height() - 2 * fw, 0));
}

void TSetliste::SizeChanged()
{
    Layout();
}

// Changes a copy of the palette and sets it again. Base is the colour behind the rows, Text that
// of the letters.
void TSetliste::ApplyColours()
{
    QPalette palette = List->palette();
    palette.setColor(QPalette::Base, ToQColor(HintergrundFarbe));
    palette.setColor(QPalette::Text, ToQColor(fontColor_));
    List->setPalette(palette);
}

void TSetliste::SetFontColor(TColor color)
{
    fontColor_ = color;
    ApplyColours();
}

void TSetliste::SetHintergrundFarbe(TColor color)
{
    // Compared before the base call but applied after it, because ApplyColours reads
    // HintergrundFarbe and needs the new value there.
    const bool changed = color != HintergrundFarbe;
    TFP_Element::SetHintergrundFarbe(color);
    if (changed)
        ApplyColours();
}

bool TSetliste::eventFilter(QObject* watched, QEvent* event)
{
    // Losing the focus drops the selection: the component then outputs no name.
    if (watched == List && event->type() == QEvent::FocusOut)
        List->setCurrentRow(-1);
    return TFP_Element::eventFilter(watched, event);
}

// Clearing drops the selection too, so a caller that wants to keep it must note the index first,
// as LoadChosen does. Without a project folder the list stays empty.
void TSetliste::RefreshList()
{
    List->clear();
    if (ProjectFolder.empty())
        return;
    const QDir folder(QtFileName(ProjectFolder));
    const QStringList names = folder.entryList({QStringLiteral("*.EST")},
                                               QDir::Files | QDir::Hidden | QDir::System,
                                               QDir::Unsorted);
    // completeBaseName drops only the last suffix: "Live.2.EST" is listed as "Live.2", and
    // LoadChosen appends ".EST" again.
    for (const QString& name : names)
        List->addItem(QFileInfo(name).completeBaseName());
}

Integer TSetliste::SelectedIndex() const
{
    // In Qt the current item need not be selected, so both are checked before the row counts as
    // chosen.
    return List->currentItem() && List->currentItem()->isSelected() ? List->currentRow() : -1;
}

AnsiString TSetliste::SelectedText() const
{
    const Integer index = SelectedIndex();
    // A file name: its letters reach the file system as they are.
    return index < 0 ? AnsiString() : QStringToAnsi(List->item(index)->text());
}

void TSetliste::Select(Integer index)
{
    List->setCurrentRow(index >= 0 && index < List->count() ? index : -1);
}

void TSetliste::LoadChosen()
{
    const Integer index = SelectedIndex();
    if (index < 0)
        return;
    // Name and index are taken before the loader and the refresh, since RefreshList deletes the
    // items they come from.
    const AnsiString name = SelectedText();
    if (SettingsLoader) {
        // Raised only around the loader call, so that the flag does not affect loads started
        // elsewhere.
        KeepWindowGeometry = true;
        SettingsLoader(ProjectFolder + "/" + name + ".EST");
        KeepWindowGeometry = false;
    }
    RefreshList();
    // The selection returns by position. If the folder now holds fewer files and the index is past
    // the end, nothing is selected.
    Select(index);
}

// Moves like the drop-down list's commands, then loads whatever is selected, even if the row did
// not change: Next on the last row loads that file again. In an empty list nothing gets selected
// and LoadChosen returns at once.
void TSetliste::HotkeyAction(Integer action)
{
    const Integer index = SelectedIndex();
    switch (action) {
    case ToMin: Select(0); break;
    case ToMax: Select(List->count() - 1); break;
    case ToDefault: Select(DefaultIndex); break;
    case Next:
        if (index < List->count() - 1)
            Select(index + 1);
        break;
    case Previous:
        if (index > 0)
            Select(index - 1);
        break;
    default: break;
    }
    LoadChosen();
}

void TSetliste::HotkeyPressed(THotkey* hotkey)
{
    HotkeyAction(hotkey->ActionIndex);
}

// Writes -1 when nothing is selected, which is also the case once the list has lost the focus.
void TSetliste::SaveState(TCustomIniFile& file, const AnsiString& prefix)
{
    file.WriteInteger(StateSection(prefix), "Index", SelectedIndex());
}

bool TSetliste::LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly)
{
    const AnsiString section = StateSection(prefix);
    if (checkOnly)
        return file.ValueExists(section, "Index");
    // Selecting by program loads nothing: only a click does.
    const Integer index = file.ReadInteger(section, "Index", DefaultIndex);
    // An index past the end leaves the selection as it is instead of clearing it: with three files
    // a stored 5 changes nothing, while -1 passes the test and clears.
    if (index < List->count())
        Select(index);
    return true;
}

void TSetliste::DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const
{
    keys.Add(StateSection(prefix), {"Index"});
}

void TSetliste::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    writer.WriteInteger(static_cast<Integer>(fontColor_));
    writer.WriteInteger(DefaultIndex);
}

void TSetliste::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    SetFontColor(static_cast<TColor>(reader.ReadInteger()));
    DefaultIndex = reader.ReadInteger();
    // Marks the row without loading its file, and finds one only if RefreshList has filled the
    // list before.
    Select(DefaultIndex);
    update();
}

Integer TSetliste::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(AuswahllisteRows());
    TPropScrollbox& props = *dlg.Props;
    TColor text = fontColor_, background = HintergrundFarbe;
    props.AddColor(Translate("Text"), text);
    AddBackgroundRow(background);
    AddHotkeyRows(props);
    const Integer result = ShowSettings(dlg);
    // Without OK neither setter runs. The default index has no row in this dialog and stays as the
    // record gave it.
    if (result == 1) {
        SetFontColor(text);
        SetHintergrundFarbe(background);
    }
    update();
    return result;
}

void TSetliste::WriteHtmlBody(THtmlLines& lines)
{
    WriteHtmlControls(lines);
}

void TSetliste::WriteHtmlControls(THtmlLines& lines)
{
    WritePictureControls(*this, lines);
}

void TSetliste::WriteHtmlDetails(THtmlLines& lines)
{
    WriteHtmlTitle(lines);
    lines.push_back("</BR>");
    lines.push_back("<form style=\"display:inline;\" action=\"/Submit\">");
    // Half as wide again as the list: 92 gives 138, 91 gives 136.5 and so 136, 93 gives 139.5 and
    // so 140.
    const auto width = static_cast<long long>(std::nearbyint(List->width() * 1.5));   // halves to even
    lines.push_back("<select style=\"width:" + Num(width) + "px; color:" + ColorToHtml(fontColor_) +
                    ";BACKGROUND-COLOR:" + ColorToHtml(HintergrundFarbe) + " \" name=\"" + FieldName(*this) + "\">");
    std::vector<AnsiString> items;
    for (int i = 0; i < List->count(); ++i)
        items.push_back(QStringToAnsi(List->item(i)->text()));
    WriteOptions(lines, items, SelectedIndex());
    WriteFormTail(lines);
}

// Unlike a stored index, one from the web form also loads the file, just as a click does.
void TSetliste::WebSetValue(const AnsiString& value)
{
    if (const Integer index = WebIndex(value, List->count()); index >= 0) {
        Select(index);
        LoadChosen();
    }
}
