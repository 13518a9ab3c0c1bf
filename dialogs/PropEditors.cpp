/*
 * Builds the row editors of the property sheet and moves values between their controls and the
 * program's data. The editor constructors only create and place controls on PropPanel; the binders
 * reach them through Ed() and the data through Value, and in two-part rows also through Extra.
 * Prepare fills the controls where lists are needed, WriteBack copies the controls' state into the
 * data, and EditValue handles rows that open a dialog. Several binders write back only what was
 * really changed, so that a stored value the controls cannot show exactly is kept.
 */
#include "dialogs/PropEditors.h"

#include "dialogs/ColorChooser.h"
#include "dialogs/DLG_Format.h"
#include "dialogs/DLG_Sync.h"
#include "engine/Formats.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "ui/controls/BitmapButton.h"
#include "ui/controls/UCLBrowseEdit.h"
#include "ui/controls/UCLFontPickers.h"
#include "ui/controls/UCLImageListBox.h"
#include "ui/controls/UCLSpinEdit.h"

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString Q(const AnsiString& text)
{
    return AnsiToQString(text);
}

// The rows are placed by hand rather than by a layout, so the preferred height has to be asked
// for; a widget without a valid size hint keeps its present height.
int NaturalHeight(const QWidget* w)
{
    const QSize hint = w->sizeHint();
    return hint.isValid() ? hint.height() : w->height();
}

// A flat toggle button of the font-style and hotkey rows.
QToolButton* Toggle(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setGeometry(x, y, w, h);
    return button;
}

// The colour row's button. The sheet's OK is its default button, so Enter
// accepts the sheet also while this button has the focus (the first row's
// editor gets it when the sheet opens); Space chooses the colour.
class TColorRowButton : public TZVQButton {
public:
    using TZVQButton::TZVQButton;
    // Ignores the requested state, so the button never takes on the default style when it gets the
    // focus.
    void SetDefaultStyle(bool) override { TZVQButton::SetDefaultStyle(false); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Clicks on the key press, and only for Space without modifiers. Other keys, Enter among
        // them, go on to the base class.
        if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
            Click();
            event->accept();
            return;
        }
        TZVQButton::keyPressEvent(event);
    }
};

// Windows' MulDiv: the product divided, rounded half away from zero.
Integer MulDiv(Integer number, Integer numerator, Integer denominator)
{
    // Calculated in double, so the product cannot overflow an Integer. 13 * 72 / 96 = 9.75 gives
    // 10. The denominator must not be zero; the callers here pass 96 or 72.
    return Integer(std::lround(double(number) * numerator / denominator));
}

// A fixed resolution, so a stored height means the same point size whatever the screen.
constexpr Integer ScreenPixelsPerInch = 96;

}   // namespace

// The sign of the height is dropped: -13 and 13 both give 10 points.
Integer FontSizeOf(const TFont& font)
{
    return MulDiv(std::abs(font.Height), 72, ScreenPixelsPerInch);
}

// Gives the negative form, a character height in pixels: 10 points are 13.33, so -13. Rounding
// loses at most half a pixel, or 0.375 point, so FontSizeOf finds the same whole size again.
Integer FontHeightForSize(Integer size)
{
    return -MulDiv(size, ScreenPixelsPerInch, 72);
}

// ---- Editors ----------------------------------------------------------------

TColorPropEditor::TColorPropEditor(QWidget* parent) : TPropEditor(parent)
{
    // The derived button is needed for the handling of Enter and Space; a plain TZVQButton would
    // not have it.
    ColorBtn = new TColorRowButton(PropPanel);
    ColorBtn->setObjectName("ColorBtn");
    ColorBtn->setGeometry(4, 4, 34, 17);
    ColorBtn->SetButtonStyle(TZVQButton::stRaised);
    ColorBtn->setFocusPolicy(Qt::StrongFocus);
    ColorBtn->SetShowFocused(true);
}

TFontNamePropEditor::TFontNamePropEditor(QWidget* parent) : TPropEditor(parent)
{
    NameCombo = new TUCLFontComboBox(PropPanel);
    NameCombo->setObjectName("NameCombo");
    NameCombo->ShowExample = true;
    NameCombo->ExampleFontSize = 20;
    NameCombo->setMaxVisibleItems(40);
    NameCombo->setGeometry(4, 1, 220, NaturalHeight(NameCombo));
    SizeCombo = new TUCLFontSizeComboBox(PropPanel);
    SizeCombo->setObjectName("SizeCombo");
    SizeCombo->setMaxVisibleItems(20);
    SizeCombo->setGeometry(4 + 220 + 5, 1, 60, NaturalHeight(SizeCombo));
    // Both combos must exist before they are linked.
    SizeCombo->SetFontCombo(NameCombo);
}

// The four buttons come from a table: Button points at the member that receives the new button,
// Style at the QFont setter its label is shown with. They start at x = 4, 52, 100 and 148.
TFontStylePropEditor::TFontStylePropEditor(QWidget* parent) : TPropEditor(parent)
{
    const int h = 2 * fontMetrics().height();
    const struct {
        QToolButton** Button;
        const char* Name;
        const char* Text;
        void (QFont::*Style)(bool);
    } buttons[] = {
        {&BoldBtn, "BoldBtn", "BOLD", &QFont::setBold},
        {&ItalicBtn, "ItalicBtn", "ITALIC", &QFont::setItalic},
        {&StrikeBtn, "StrikeBtn", "STRIKE", &QFont::setStrikeOut},
        {&UnderBtn, "UnderBtn", "UNDER", &QFont::setUnderline},
    };
    int x = 4;
    for (const auto& b : buttons) {
        *b.Button = Toggle(PropPanel, b.Name, b.Text, x, 2, 47, h);
        // Starts from the editor's font each time, so a button shows its own style and not those
        // of the buttons before it.
        QFont styled = font();
        (styled.*b.Style)(true);
        (*b.Button)->setFont(styled);
        x += 47 + 1;
    }
}

// Key list, three modifier toggles and action list stand in one line, each placed from its left
// neighbour, at x = 4, 85, 121, 157 and 194. The lists stay empty until THotkeyProp::Prepare fills
// them.
THotkeyPropEditor::THotkeyPropEditor(QWidget* parent) : TPropEditor(parent)
{
    KeyList = new QComboBox(PropPanel);
    KeyList->setObjectName("KeyList");
    KeyList->setMaxVisibleItems(40);
    KeyList->setGeometry(4, 1, 80, NaturalHeight(KeyList));
    const int h = KeyList->height();
    CtrlBtn = Toggle(PropPanel, "CtrlBtn", "Ctrl", 4 + 80 + 1, 1, 35, h);
    AltBtn = Toggle(PropPanel, "AltBtn", "Alt", CtrlBtn->x() + 35 + 1, 1, 35, h);
    ShiftBtn = Toggle(PropPanel, "ShiftBtn", "Shift", AltBtn->x() + 35 + 1, 1, 35, h);
    ActionList = new QComboBox(PropPanel);
    ActionList->setObjectName("ActionList");
    ActionList->setGeometry(ShiftBtn->x() + 35 + 2, 1, 80, h);
}

TComboPropEditor::TComboPropEditor(QWidget* parent, bool editable) : TPropEditor(parent)
{
    // An editable combo accepts text that matches no item. Such text can be read back through
    // currentText but not through currentIndex, so the binder has to suit the flag.
    Combo = new QComboBox(PropPanel);
    Combo->setObjectName("Combo");
    Combo->setEditable(editable);
    Combo->setMaxVisibleItems(20);
}

TImageComboPropEditor::TImageComboPropEditor(QWidget* parent) : TPropEditor(parent)
{
    Combo = new TUCLImageComboBox(PropPanel);
    Combo->setObjectName("Combo");
    Combo->setMaxVisibleItems(20);
}

TCaptionPropEditor::TCaptionPropEditor(QWidget* parent) : TPropEditor(parent)
{
    // The row is a heading without a value, so the name part goes.
    NamePanel->hide();
    // Without this the panel would not paint its Window colour, and the white heading would stand
    // on the parent's background.
    PropPanel->setAutoFillBackground(true);
    QPalette palette = PropPanel->palette();
    palette.setColor(QPalette::Window, ColorToQColor(clBtnShadow));
    PropPanel->setPalette(palette);
    Heading = new QLabel(PropPanel);
    Heading->setObjectName("Heading");
    Heading->setAlignment(Qt::AlignCenter);
    QFont bold = Heading->font();
    bold.setBold(true);
    Heading->setFont(bold);
    QPalette text = Heading->palette();
    text.setColor(QPalette::WindowText, Qt::white);
    Heading->setPalette(text);
    auto* layout = new QVBoxLayout(PropPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Heading);
}

QString TCaptionPropEditor::CaptionText() const
{
    return Heading->text();
}

// Measured with the heading's own bold font; the editor's normal font would usually give too small
// a width.
int TCaptionPropEditor::ValueExtent() const
{
    return Heading->fontMetrics().horizontalAdvance(Heading->text());
}

void TCaptionPropEditor::SetHeadingText(const QString& text)
{
    Heading->setText(text);
}

TEditPropEditor::TEditPropEditor(QWidget* parent) : TPropEditor(parent)
{
    Edit = new QLineEdit(PropPanel);
    Edit->setObjectName("Edit");
}

TMemoPropEditor::TMemoPropEditor(QWidget* parent) : TPropEditor(parent)
{
    Memo = new QPlainTextEdit(PropPanel);
    Memo->setObjectName("Memo");
    // Each line of the memo is an entry of the stored list, so a long one must not look like two.
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

TCheckPropEditor::TCheckPropEditor(QWidget* parent) : TPropEditor(parent)
{
    Check = new QCheckBox(" ", PropPanel);
    Check->setObjectName("Check");
    Check->move(4, 5);
    Check->adjustSize();
}

TFilePropEditor::TFilePropEditor(QWidget* parent, bool save) : TPropEditor(parent)
{
    // The casts give both branches one type; pointers to two sibling classes have no common type
    // for the conditional operator.
    FileEdit = save ? static_cast<TUCLCustomFileEdit*>(new TUCLFileSaveEdit(PropPanel))
                    : static_cast<TUCLCustomFileEdit*>(new TUCLFileOpenEdit(PropPanel));
    FileEdit->setObjectName("FileEdit");
    FileEdit->SetFilenameOnly(false);
    FileEdit->SetCtlXP(false);
}

TSpinPropEditor::TSpinPropEditor(QWidget* parent) : TPropEditor(parent)
{
    Spin = new TUCLSpinEdit(PropPanel);
    Spin->setObjectName("Spin");
    Spin->move(4, 1);
}

TRangePropEditor::TRangePropEditor(QWidget* parent) : TPropEditor(parent)
{
    FromEdit = new QLineEdit(PropPanel);
    FromEdit->setObjectName("FromEdit");
    FromEdit->setGeometry(4, 1, 64, NaturalHeight(FromEdit));
    ToEdit = new QLineEdit(PropPanel);
    ToEdit->setObjectName("ToEdit");
    ToEdit->setGeometry(80, 1, 64, NaturalHeight(ToEdit));
}

// The limits allow 23:59:59 at most, so the stored fraction of a day stays below 1. Minimum and
// maximum are also what TDayTimeProp::WriteBack clamps to.
TDayTimePropEditor::TDayTimePropEditor(QWidget* parent) : TPropEditor(parent)
{
    const struct {
        TUCLSpinEdit** Spin;
        const char* Name;
        const char* Hint;
        int Left;
        Integer Max;
    } spins[] = {{&Hours, "Hours", "H", 4, 23}, {&Minutes, "Minutes", "M", 54, 59}, {&Seconds, "Seconds", "S", 104, 59}};
    for (const auto& s : spins) {
        auto* spin = new TUCLSpinEdit(PropPanel);
        spin->setObjectName(s.Name);
        spin->setToolTip(s.Hint);
        spin->SetMinValue(0);
        spin->SetMaxValue(s.Max);
        spin->setGeometry(s.Left, 1, 50, spin->height());
        *s.Spin = spin;
    }
}

TLabelPropEditor::TLabelPropEditor(QWidget* parent, int labelWidth) : TPropEditor(parent)
{
    ValueLabel = new QLabel(PropPanel);
    ValueLabel->setObjectName("ValueLabel");
    ValueLabel->move(4, 4);
    // A width of zero or less keeps the label's initial size and leaves the sizing to whoever sets
    // the text.
    if (labelWidth > 0)
        ValueLabel->resize(labelWidth, ValueLabel->sizeHint().height());
}

// No layout resizes the label, so each new name has to; it is never narrower than 64.
void TFormatPropEditor::ShowFormatName(const QString& name)
{
    ValueLabel->setText(name);
    ValueLabel->resize(std::max(64, ValueLabel->sizeHint().width()), ValueLabel->sizeHint().height());
}

TDialogPropEditor::TDialogPropEditor(QWidget* parent) : TLabelPropEditor(parent, 64)
{
    // The label is made to look like a link. The base class sized it while it had neither this
    // text nor this font, so it is sized again at the end.
    ValueLabel->setText(Q(Translate("Bearbeiten")));
    QFont link = ValueLabel->font();
    link.setUnderline(true);
    link.setPixelSize(14);
    ValueLabel->setFont(link);
    QPalette palette = ValueLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    ValueLabel->setPalette(palette);
    ValueLabel->setCursor(Qt::PointingHandCursor);
    // 64 wide, or wider where the language's word needs it (German does).
    ValueLabel->resize(std::max(64, ValueLabel->sizeHint().width()), ValueLabel->sizeHint().height());
}

// ---- Binders ----------------------------------------------------------------

void TColorProp::EditValue()
{
    // The choice goes into the button only; the data gets it in WriteBack.
    TZVQButton* button = Ed().ColorBtn;
    button->SetColor(ChooseColor(button->Color()));
    Changed = true;   // also when the user cancelled the colour dialog
}

void TColorProp::WriteBack()
{
    *Value = Ed().ColorBtn->Color();
}

// The lists must be filled before a font or size is selected in them.
void TFontNameProp::Prepare()
{
    auto& ed = Ed();
    ed.SizeCombo->FillSizeList();
    ed.NameCombo->FillList();
    const QString stored = Q(Value->Name);
    ed.NameCombo->SelectFont(stored);
    // A Windows family the program maps (Arial and its friends) is no
    // installed family: the row shows the family that draws it.
    if (ed.NameCombo->currentIndex() < 0 && !stored.isEmpty())
        ed.NameCombo->SelectFont(QFontInfo(QFont(stored)).family());
    // Taken after the fallback, so it holds the name really displayed. WriteBack compares with it
    // to tell a new choice from a mapped name.
    shownName_ = ed.NameCombo->GetSelectedFont();
    ed.NameCombo->SetOptions(ed.NameCombo->Options() & ~foDisplaySymbol);
    ed.SizeCombo->SetFontSize(FontSizeOf(*Value));
}

void TFontNameProp::WriteBack()
{
    // An untouched name keeps the stored one, so a mapped family stays as written.
    const QString name = Ed().NameCombo->GetSelectedFont();
    if (!name.isEmpty() && name != shownName_)
        Value->Name = QStringToAnsi(name);
    // A size of zero or less counts as no choice and keeps the stored height. Otherwise the height
    // is written in its negative form, size 12 as -16.
    const int size = Ed().SizeCombo->GetFontSize();
    if (size > 0)
        Value->Height = FontHeightForSize(size);
}

// Sets or clears just the four bits that have a button; other bits of Style stay as they were.
void TFontStyleProp::WriteBack()
{
    const struct {
        QToolButton* Button;
        Byte Bit;
    } bits[] = {{Ed().BoldBtn, fsBold}, {Ed().ItalicBtn, fsItalic}, {Ed().UnderBtn, fsUnderline}, {Ed().StrikeBtn, fsStrikeOut}};
    for (const auto& b : bits)
        Value->Style = b.Button->isChecked() ? Byte(Value->Style | b.Bit) : Byte(Value->Style & ~b.Bit);
}

// Clears both lists first, so a repeated call does not double their items. The keys must stay in
// the order of HotkeyKeyNames, since WriteBack turns the position back into a key.
void THotkeyProp::Prepare()
{
    auto& ed = Ed();
    ed.KeyList->clear();
    for (const AnsiString& name : HotkeyKeyNames())
        ed.KeyList->addItem(Q(name));
    ed.KeyList->setCurrentIndex(HotkeyKeyToIndex(Value->Key));
    ed.ActionList->clear();
    for (const AnsiString& action : Actions)
        ed.ActionList->addItem(Q(action));
    // An action index outside the list selects nothing. The stored index is not touched by this.
    ed.ActionList->setCurrentIndex(Value->ActionIndex >= 0 && Value->ActionIndex < ed.ActionList->count()
                                       ? Value->ActionIndex
                                       : -1);
    // Reset last, so that filling and selecting above cannot pass for a choice by the user.
    KeyChosen = false;
    ActionChosen = false;
}

void THotkeyProp::WriteBack()
{
    auto& ed = Ed();
    // Without a choice the stored key stays, also one for which the list has no item.
    if (KeyChosen)
        Value->Key = static_cast<Word>(HotkeyIndexToKey(ed.KeyList->currentIndex()));
    // Rebuilt entirely from the three buttons, whether they were clicked or not, so no other bit
    // of the old value survives.
    Value->Shift = Byte((ed.CtrlBtn->isChecked() ? ssCtrl : 0) | (ed.AltBtn->isChecked() ? ssAlt : 0)
                        | (ed.ShiftBtn->isChecked() ? ssShift : 0));
    // Without actions the list is hidden: the action stays as it was.
    if (ActionChosen && ed.ActionList->count() > 0)
        Value->ActionIndex = ed.ActionList->currentIndex();
}

// Stores the position, which is -1 when nothing is selected.
void TComboProp::WriteBack()
{
    *Value = Ed().Combo->currentIndex();
}

void TImageComboProp::WriteBack()
{
    *Value = Ed().Combo->ItemIndex();
}

// Stores the text itself, so an entry typed by the user counts even if it is no item of the list.
void TEditComboProp::WriteBack()
{
    *Value = QStringToAnsi(Ed().Combo->currentText());
}

// The limit is applied after the conversion, to the ANSI text and not to the characters in the
// edit.
void TEditProp::WriteBack()
{
    *Value = AnsiLeftStr(QStringToAnsi(Ed().Edit->text()), MaxChars);
}

void TMemoProp::WriteBack()
{
    // The list is rebuilt from nothing. Splitting an empty text would give one empty line, so an
    // empty memo returns early and leaves an empty list.
    Value->clear();
    const QString text = Ed().Memo->toPlainText();
    if (text.isEmpty())
        return;
    // "a", break, "b", break splits into "a", "b" and an empty rest, which is dropped. Blank lines
    // before that stay: "a" with two breaks gives "a" and one empty entry.
    QStringList lines = text.split(u'\n');
    // A line break ends its line: one after the last line starts no empty
    // entry of its own (a list would offer it as an item).
    if (text.endsWith(u'\n'))
        lines.removeLast();
    for (const QString& line : lines)
        Value->push_back(QStringToAnsi(line));
}

void TCheckProp::WriteBack()
{
    *Value = Ed().Check->isChecked();
}

void TFileProp::WriteBack()
{
    *Value = QStringToAnsi(Ed().FileEdit->Filename());
}

void TSpinProp::WriteBack()
{
    TUCLSpinEdit* spin = Ed().Spin;
    // An unchanged spin writes nothing, so a stored value outside the limits is not clamped just
    // because the sheet was accepted.
    if (spin->Value() == Shown)
        return;
    *Value = std::clamp(spin->Value(), spin->MinValue(), spin->MaxValue());
}

// Both ends are stored as typed; neither their order nor their being numbers is checked here.
void TRangeProp::WriteBack()
{
    *Value = QStringToAnsi(Ed().FromEdit->text());
    *Extra = QStringToAnsi(Ed().ToEdit->text());
}

// Converts the time to a fraction of a day: 18:45:00 is 67500 seconds, and 67500 / 86400.0 =
// 0.78125. The floating divisor matters, as an integer division would always give 0. The old value
// is replaced whole, so a date part would not survive.
void TDayTimeProp::WriteBack()
{
    auto value = [](TUCLSpinEdit* spin) { return std::clamp(spin->Value(), spin->MinValue(), spin->MaxValue()); };
    const auto& ed = Ed();
    *Value = (value(ed.Hours) * 3600 + value(ed.Minutes) * 60 + value(ed.Seconds)) / 86400.0;
}

void TFormatProp::EditValue()
{
    TFormatDlg dlg;
    dlg.SetCaption(Caption);
    dlg.LoadFormat(*Value);
    // The box for all channels is offered only where a callback can carry the choice out.
    dlg.cb_AllChannels->setVisible(bool(OnApplyToAll));
    if (dlg.ShowModal() != mrOk)
        return;
    // StoreFormat writes into *Value and its result decides whether the row counts as changed. The
    // name is refreshed either way.
    if (dlg.StoreFormat(*Value))
        Changed = true;
    Ed().ShowFormatName(Q(FormatKindName(Value->Options)));
    // Runs after the new format is stored, and also when StoreFormat reported no change: the other
    // channels may still differ from this one.
    if (OnApplyToAll && dlg.cb_AllChannels->isChecked())
        OnApplyToAll(*Value);
}

// Writes the definition at once on OK; Cancel leaves both value and label alone. The row's caption
// replaces the one the dialog gave itself.
void TSyncProp::EditValue()
{
    TSync_Dlg dlg;
    dlg.SetCaption(Caption);
    dlg.SetDefinition(*Value);
    if (dlg.ShowModal() != mrOk)
        return;
    *Value = dlg.Definition();
    Ed().ValueLabel->setText(Q(*Value));
    Ed().ValueLabel->adjustSize();
}

// Prefix and suffix are taken over together or, after Cancel, not at all.
void TFrameProp::EditValue()
{
    TFrame_Dlg dlg;
    dlg.SetCaption(Caption);
    dlg.SetPrefix(*Value);
    dlg.SetSuffix(*Extra);
    if (dlg.ShowModal() != mrOk)
        return;
    *Value = dlg.Prefix();
    *Extra = dlg.Suffix();
    ShowText();
}

void TFrameProp::ShowText()
{
    // With $10 and $20 the row reads "$10 // $20"; the separator appears even if both parts are
    // empty.
    Ed().ValueLabel->setText(Q(*Value + " // " + *Extra));
    Ed().ValueLabel->adjustSize();
}

void TDialogProp::EditValue()
{
    // Without a form the row acts as a plain button: *Value stays as it was and only OnAfterShow
    // runs.
    if (Form) {
        Form->SetCaption(Caption);
        // Called after the caption is set and before the form appears, so the callback can still
        // fill controls or replace the caption.
        if (OnBeforeShow)
            OnBeforeShow(this);
        *Value = Form->ShowModal();
        if (*Value == mrOk)
            Changed = true;
    }
    // Runs after Cancel too; a callback that must tell the cases apart finds the modal result in
    // *Value.
    if (OnAfterShow)
        OnAfterShow(this);
}
