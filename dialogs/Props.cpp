/*
 * Builds a scrollable property sheet whose rows edit the caller's own variables. An Add method
 * creates an editor (the widgets) and a binder (the variable's address), fills the widgets from
 * the variable and stacks the row at NextTop. The bound variables must therefore outlive the rows.
 * After the rows are added, AlignCaptions sets the common caption column and FitWidth then derives
 * the row width from it. WriteBackAll asks no number check itself, so NumbersTaken has to be
 * called before it and return true. The functions at the end decide which texts count as links and
 * open them; the text rows use them for their "..." button.
 */
#include "dialogs/Props.h"
#include "dialogs/TextLengthValidator.h"

#include "dialogs/PropEditors.h"
#include "engine/Formats.h"
#include "engine/Globals.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "ui/controls/BitmapButton.h"
#include "ui/controls/UCLBrowseEdit.h"
#include "ui/controls/UCLFontPickers.h"
#include "ui/controls/UCLImageListBox.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// A row's caption is a plain label, where a term's mnemonic marker would show
// as it is: "&x" shows x, "&&" one "&".
QString PlainCaption(const QString& caption)
{
    // The marker is skipped and the character after it is taken as it is, so "R&&D" gives "R&D"
    // and "&Name" gives "Name". An "&" at the very end has nothing to mark and stays.
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

// Runs an action when the left mouse button is released over the widget.
class TClickFilter : public QObject {
public:
    // The filter is a child of its target and is deleted with it, which is why callers create it
    // with new and keep no pointer.
    TClickFilter(QWidget* target, std::function<void()> action) : QObject(target), action_(std::move(action))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto* w = static_cast<QWidget*>(watched);
            // The release goes to the widget that was pressed, even if the pointer has left it by
            // then; the rectangle test lets the user cancel a click by dragging away.
            if (mouse->button() == Qt::LeftButton && w->rect().contains(mouse->position().toPoint())) {
                action_();
                // Consuming the event keeps it from travelling on to a parent widget. A click on a
                // label inside a panel that has a filter of its own would otherwise run the action
                // twice.
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> action_;
};

// The height a control takes at its natural size.
int NaturalHeight(const QWidget* w)
{
    // A widget without a layout or a hint of its own reports an invalid size; its current height
    // then stands in.
    const QSize hint = w->sizeHint();
    return hint.isValid() ? hint.height() : w->height();
}

// A value control at (x, y), width wide, at its natural height.
template <class W>
W* PlaceControl(W* control, int x, int y, int width)
{
    control->setGeometry(x, y, width, NaturalHeight(control));
    return control;
}

QString Q(const AnsiString& text)
{
    return AnsiToQString(text);
}

void FillItems(QComboBox* combo, const std::vector<AnsiString>& items)
{
    // Items are appended and nothing is cleared. Qt selects the first item added to an empty
    // combo, so callers set the index or text they want afterwards.
    for (const AnsiString& item : items)
        combo->addItem(Q(item));
}

}   // namespace

// ---- TPropEditor --------------------------------------------------------------

TPropEditor::TPropEditor(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setMinimumWidth(MinRowWidth);
    NamePanel = new QWidget(this);
    NamePanel->setObjectName("NamePanel");
    // A child widget paints no background of its own by default; without this the palette colour
    // set below would not show.
    NamePanel->setAutoFillBackground(true);
    QPalette palette = NamePanel->palette();
    palette.setColor(QPalette::Window, ColorToQColor(clInfoBk));
    NamePanel->setPalette(palette);
    NameLabel = new QLabel(NamePanel);
    NameLabel->setObjectName("NameLabel");
    NameLabel->move(2, 4);
    PropPanel = new QWidget(this);
    PropPanel->setObjectName("PropPanel");
    ChangeBtn = new QPushButton("...", PropPanel);
    ChangeBtn->setObjectName("ChangeBtn");
    // Inside a dialog a push button is auto-default, and Enter typed in another field could then
    // press "...".
    ChangeBtn->setAutoDefault(false);
    // Hidden until a row kind that has something to open shows it.
    ChangeBtn->hide();
}

void TPropEditor::SetNameWidth(int width)
{
    nameWidth_ = width;
    Arrange();
}

void TPropEditor::SetRowEnabled(bool enabled)
{
    PropPanel->setEnabled(enabled);
    // The button needs its own call because it may have moved to the name column, where disabling
    // PropPanel does not reach it. The caption is only recoloured, not disabled.
    ChangeBtn->setEnabled(enabled);
    NameLabel->setStyleSheet(enabled ? QStringLiteral("color: #000000") : QStringLiteral("color: #808080"));
}

void TPropEditor::MoveChangeBtnToNameColumn()
{
    // Reparenting hides a widget in Qt, so whoever calls this must set the button's visibility
    // again, as AddEditEx does.
    ChangeBtn->setParent(NamePanel);
    changeBtnInNameColumn_ = true;
    Arrange();
}

QString TPropEditor::CaptionText() const
{
    return NameLabel->text();
}

int TPropEditor::ValueExtent() const
{
    // Finds the right edge of the rightmost control: one at x 4 that is 120 wide gives 124.
    // Visibility is asked relative to PropPanel, so the result also holds before the sheet is
    // shown and for rows in a collapsed section. Popup windows owned by the panel do not count.
    int extent = 0;
    for (QObject* child : PropPanel->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w != ChangeBtn && !w->isWindow() && w->isVisibleTo(PropPanel))
            extent = std::max(extent, w->x() + w->width());
    }
    // The "..." button sits at the row's right end, over what would reach it.
    if (ChangeBtn && ChangeBtn->isVisibleTo(PropPanel))
        extent += ChangeBtn->width();
    return extent;
}

void TPropEditor::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    Arrange();
}

void TPropEditor::Arrange()
{
    const int h = height();
    // A row with a hidden name panel gives its whole width to the value area. isHidden looks only
    // at the panel's own state, so this also works while the sheet is not on screen yet.
    const int nameWidth = NamePanel->isHidden() ? 0 : nameWidth_;
    NamePanel->setGeometry(0, 0, nameWidth, h);
    PropPanel->setGeometry(nameWidth, 0, std::max(width() - nameWidth, 0), h);
    if (changeBtnInNameColumn_)
        ChangeBtn->setGeometry(nameWidth - ChangeBtnWidth, 0, ChangeBtnWidth, h);
    else
        ChangeBtn->setGeometry(PropPanel->width() - ChangeBtnWidth, 0, ChangeBtnWidth, h);
}

// ---- TProp --------------------------------------------------------------------

TProp::~TProp()
{
    // The binder owns its editor. Deleting the widget also takes it out of its parent, so the
    // scroll box does not delete it again.
    delete Editor;
}

// ---- TPropScrollbox: rows -----------------------------------------------------------

TPropScrollbox::TPropScrollbox(QWidget* parent) : TScrollBoxEx(parent)
{
    setObjectName("PropScrollbox");
}

// The members go before the base class: the binders delete their editors first, and the widget
// base then finds no rows left among its children.
TPropScrollbox::~TPropScrollbox() = default;

template <class Binder, class Editor>
Binder& TPropScrollbox::AddRow(const AnsiString& caption, int height)
{
    // The editor starts at NextTop with a provisional height. NextTop does not move here, so each
    // AddRow needs one FinishRow before the next row is added, or two rows would overlap.
    auto* editor = new Editor(Content());
    auto prop = std::make_unique<Binder>();
    Binder& ref = *prop;
    ref.Caption = caption;
    ref.Editor = editor;
    editor->NameLabel->setText(PlainCaption(Q(caption)));
    editor->NameLabel->adjustSize();
    editor->setGeometry(0, NextTop, std::max(viewport()->width(), TPropEditor::MinRowWidth), height);
    // Rows holds pointers, so the binder stays at its address when the vector grows. The click
    // handlers that capture a reference to it depend on that.
    Rows.push_back(std::move(prop));
    return ref;
}

void TPropScrollbox::FinishRow(TProp& prop, int height)
{
    prop.Editor->resize(prop.Editor->width(), height);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    prop.Editor->show();
    NextTop += height;
    UpdateRange();
}

void TPropScrollbox::ClickEditsValue(TProp& prop, QWidget* label)
{
    // One action serves the value area, the optional label and the "..." button. It refers to the
    // binder, which is valid as long as the handlers exist, because the binder deletes the editor
    // they hang on.
    auto click = [&prop] {
        // OnClick is looked up at the moment of the click, since the caller can set it only after
        // AddDialog has returned the binder.
        auto* dialogRow = dynamic_cast<TDialogProp*>(&prop);
        if (dialogRow && dialogRow->OnClick)
            dialogRow->OnClick();
        else
            prop.EditValue();
    };
    new TClickFilter(prop.Editor->PropPanel, click);
    if (label)
        new TClickFilter(label, click);
    connect(prop.Editor->ChangeBtn, &QPushButton::clicked, prop.Editor, click);
}

TColorPropEditor* TPropScrollbox::AddColor(const AnsiString& caption, TColor& color)
{
    auto& prop = AddRow<TColorProp, TColorPropEditor>(caption, 25);
    prop.Value = &color;
    prop.Ed().ColorBtn->SetColor(color);
    ClickEditsValue(prop, nullptr);
    // The colour button receives its clicks itself, so the filter on the panel would not see them.
    prop.Ed().ColorBtn->OnClick = [&prop](TZVQCustomButton*) { prop.EditValue(); };
    FinishRow(prop, 25);
    return &prop.Ed();
}

TFontNamePropEditor* TPropScrollbox::AddFontName(const AnsiString& caption, TFont& font)
{
    auto& prop = AddRow<TFontNameProp, TFontNamePropEditor>(caption, 25);
    prop.Value = &font;
    // A size typed that is none: an empty one keeps the font's height.
    TUCLFontSizeComboBox* size = prop.Ed().SizeCombo;
    // Only an editable combo has a line edit; without one there is nothing typed to check.
    if (QLineEdit* edit = size->lineEdit())
        WatchNumber(
            *edit,
            [size](const AnsiString& text) {
                // Empty text or blanks alone pass the check. Otherwise the size is read from the
                // combo itself and not from the text passed in.
                return text.find_first_not_of(' ') == AnsiString::npos
                    || TUCLFontSizeComboBox::IsFontSize(size->GetFontSize());
            },
            RefusedNumberText);
    FinishRow(prop, prop.Ed().SizeCombo->height() + 1);
    return &prop.Ed();
}

TFontStylePropEditor* TPropScrollbox::AddFontStyle(const AnsiString& caption, TFont& font)
{
    auto& prop = AddRow<TFontStyleProp, TFontStylePropEditor>(caption, 25);
    prop.Value = &font;
    auto& ed = prop.Ed();
    ed.BoldBtn->setChecked(font.Style & fsBold);
    ed.ItalicBtn->setChecked(font.Style & fsItalic);
    ed.StrikeBtn->setChecked(font.Style & fsStrikeOut);
    ed.UnderBtn->setChecked(font.Style & fsUnderline);
    FinishRow(prop, ed.BoldBtn->height() + 1);
    return &ed;
}

void TPropScrollbox::AddHotkey(const AnsiString& caption, THotkey& hotkey, const TStrings& actions)
{
    auto& prop = AddRow<THotkeyProp, THotkeyPropEditor>(caption, 25);
    prop.Value = &hotkey;
    prop.Actions = actions;
    auto& ed = prop.Ed();
    ed.CtrlBtn->setChecked(hotkey.Shift & ssCtrl);
    ed.AltBtn->setChecked(hotkey.Shift & ssAlt);
    ed.ShiftBtn->setChecked(hotkey.Shift & ssShift);
    ed.ActionList->setVisible(!actions.empty());
    // A pick of the entry already shown counts too.
    const auto noteChoice = [&ed](QComboBox* list, bool& chosen) {
        // Two signals are needed: currentIndexChanged stays silent when the same entry is picked
        // again, and activated fires for the user's pick even then. The flags live in the binder,
        // so the references to them stay valid.
        QObject::connect(list, &QComboBox::currentIndexChanged, &ed, [&chosen] { chosen = true; });
        QObject::connect(list, &QComboBox::activated, &ed, [&chosen] { chosen = true; });
    };
    noteChoice(ed.KeyList, prop.KeyChosen);
    noteChoice(ed.ActionList, prop.ActionChosen);
    FinishRow(prop, ed.KeyList->height() + 1);
}

TComboPropEditor* TPropScrollbox::AddCombo(const AnsiString& caption, Integer& itemIndex, const TStrings& items,
                                           Integer width)
{
    auto& prop = AddRow<TComboProp, TComboPropEditor>(caption, 25);
    prop.Value = &itemIndex;
    QComboBox* combo = PlaceControl(prop.Ed().Combo, 4, 1, width);
    FillItems(combo, items);
    // An index outside the list shows as no selection: with three items, 3 and -2 both become -1.
    // The bound variable is not touched here.
    combo->setCurrentIndex(itemIndex >= 0 && itemIndex < combo->count() ? itemIndex : -1);
    FinishRow(prop, combo->height() + 1);
    return &prop.Ed();
}

void TPropScrollbox::AddImageCombo(const AnsiString& caption, Integer& itemIndex, const TStrings& items,
                                   Integer width, TUCLCustomImageList* images)
{
    auto& prop = AddRow<TImageComboProp, TImageComboPropEditor>(caption, 25);
    prop.Value = &itemIndex;
    TUCLImageComboBox* combo = prop.Ed().Combo;
    combo->SetImageList(images);
    // All heights follow from the picture: 16 pixels give a combo of 22 and a row of 24, one pixel
    // free above and below. Without an image list the picture height counts as 0.
    const int pictureHeight = images ? images->GetSize(0, 1) : 0;
    combo->SetItemHeight(pictureHeight);
    for (const AnsiString& item : items)
        combo->AddItem(Q(item));
    combo->setGeometry(4, 1, width, pictureHeight + 6);
    combo->SetItemIndex(itemIndex);
    FinishRow(prop, pictureHeight + 8);
}

void TPropScrollbox::AddEditCombo(const AnsiString& caption, AnsiString& text, const TStrings& items, Integer width)
{
    auto& prop = AddRow<TEditComboProp, TEditComboPropEditor>(caption, 25);
    prop.Value = &text;
    QComboBox* combo = PlaceControl(prop.Ed().Combo, 4, 1, width);
    FillItems(combo, items);
    // Clearing the index also empties the edit field, so it has to come before setEditText; in the
    // reverse order the caller's text would be lost.
    combo->setCurrentIndex(-1);
    combo->setEditText(Q(text));
    FinishRow(prop, combo->height() + 1);
}

void TPropScrollbox::AddCaption(const AnsiString& caption)
{
    auto& prop = AddRow<TCaptionProp, TCaptionPropEditor>(caption, 25);
    auto& ed = static_cast<TCaptionPropEditor&>(*prop.Editor);
    ed.SetHeadingText(Q(caption));
    // The heading label is the switch for its section: a click hides or shows the rows up to the
    // next heading.
    new TClickFilter(ed.Heading, [this, &ed] { ToggleSection(&ed); });
    FinishRow(prop, NaturalHeight(ed.Heading) + 8);
}

TEditPropEditor* TPropScrollbox::AddEditEx(const AnsiString& caption, AnsiString& text, Integer maxLength, Integer width)
{
    auto& prop = AddRow<TEditProp, TEditPropEditor>(caption, 25);
    prop.Value = &text;
    auto& ed = prop.Ed();
    QLineEdit* edit = PlaceControl(ed.Edit, 4, 1, width);
    // Zero or a negative length means no limit, and MaxChars then keeps its default.
    if (maxLength > 0) {
        prop.MaxChars = static_cast<std::size_t>(maxLength);
        LimitTextLength(*edit, prop.MaxChars);
    }
    // The "..." button of a text row opens a link. In the name column it does not cover the edit,
    // and it shows only while the text counts as a link.
    ed.MoveChangeBtnToNameColumn();
    auto showLink = [&ed](const QString& t) { ed.ChangeBtn->setVisible(IsLinkText(QStringToAnsi(t))); };
    connect(edit, &QLineEdit::textChanged, &ed, showLink);
    // Opens the text now in the edit, which may differ from the bound variable until it is written
    // back.
    connect(ed.ChangeBtn, &QPushButton::clicked, &ed, [edit] { OpenLink(QStringToAnsi(edit->text())); });
    edit->setText(Q(text));
    // setText emits no signal when the text stays the same, as with an empty text in a new edit,
    // so the button's first state is set explicitly.
    showLink(edit->text());
    FinishRow(prop, edit->height() + 1);
    return &ed;
}

void TPropScrollbox::AddEdit(const AnsiString& caption, AnsiString& text, Integer maxLength, Integer width)
{
    AddEditEx(caption, text, maxLength, width);
}

TEditPropEditor* TPropScrollbox::AddNumber(const AnsiString& caption, AnsiString& text, Integer maxLength,
                                           Integer width, TNumberCheck accepts, TRefusalText refusal)
{
    TEditPropEditor* editor = AddEditEx(caption, text, maxLength, width);
    WatchNumber(*editor->Edit, std::move(accepts), std::move(refusal));
    return editor;
}

void TPropScrollbox::WatchNumber(QLineEdit& edit, TNumberCheck accepts, TRefusalText refusal)
{
    // Remembers the present text as the shown one, so the field must be filled before it is
    // watched.
    numbers_.push_back({&edit, edit.text(), std::move(accepts), std::move(refusal)});
}

bool TPropScrollbox::NumbersTaken(const AnsiString& caption)
{
    for (const TNumberField& number : numbers_) {
        QLineEdit* edit = number.Edit;
        // A field that still holds, or holds again, the text it was shown with is not checked. A
        // stored value the check would refuse thus does not block the user, while the same text
        // typed in place of another is refused.
        if (!edit || edit->text() == number.Shown)
            continue;
        const AnsiString typed = QStringToAnsi(edit->text());
        if (number.Accepts(typed))
            continue;
        MessageBox(number.Refusal(typed), caption, MB_OK | MB_ICONERROR);
        // The first refused field ends the check. It is scrolled into view and its text selected,
        // so that the user can type over it at once.
        ensureWidgetVisible(edit);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    return true;
}

TMemoPropEditor* TPropScrollbox::AddMemo(const AnsiString& caption, TStrings& lines, Integer width, Integer height)
{
    auto& prop = AddRow<TMemoProp, TMemoPropEditor>(caption, 25);
    prop.Value = &lines;
    QStringList text;
    for (const AnsiString& line : lines)
        text << Q(line);
    QPlainTextEdit* memo = prop.Ed().Memo;
    memo->setGeometry(4, 1, width, height);
    // Each string becomes one line: "a" and "b" show as two lines. An empty list and a list with
    // one empty string look the same.
    memo->setPlainText(text.join('\n'));
    FinishRow(prop, height + 5);
    return &prop.Ed();
}

TCheckPropEditor* TPropScrollbox::AddCheck(const AnsiString& caption, bool& checked)
{
    auto& prop = AddRow<TCheckProp, TCheckPropEditor>(caption, 25);
    prop.Value = &checked;
    prop.Ed().Check->setChecked(checked);
    FinishRow(prop, 25);
    return &prop.Ed();
}

template <class Binder, class Editor>
void TPropScrollbox::AddFileRow(const AnsiString& caption, AnsiString& fileName, Integer maxLength, Integer width,
                                const AnsiString& filter, const AnsiString& defaultExt)
{
    // Serves both the open and the save row; they differ only in the binder and editor types, and
    // the save editor passes save = true to its base.
    auto& prop = AddRow<Binder, Editor>(caption, 25);
    prop.Value = &fileName;
    TUCLCustomFileEdit* edit = prop.Ed().FileEdit;
    edit->setGeometry(4, 1, width, 20);
    edit->SetIntegerOption(0, maxLength);
    edit->Filter = filter;
    edit->DefaultExt = defaultExt;
    edit->SetFilename(AnsiToQString(fileName));
    FinishRow(prop, edit->height() + 1);
}

void TPropScrollbox::AddFile(const AnsiString& caption, AnsiString& fileName, Integer maxLength, Integer width,
                             const AnsiString& filter, const AnsiString& defaultExt)
{
    AddFileRow<TFileProp, TFilePropEditor>(caption, fileName, maxLength, width, filter, defaultExt);
}

void TPropScrollbox::AddSaveFile(const AnsiString& caption, AnsiString& fileName, Integer maxLength, Integer width,
                                 const AnsiString& filter, const AnsiString& defaultExt)
{
    AddFileRow<TSaveFileProp, TSaveFilePropEditor>(caption, fileName, maxLength, width, filter, defaultExt);
}

void TPropScrollbox::AddSpin(const AnsiString& caption, Integer& value, Integer minValue, Integer maxValue,
                             Integer width)
{
    auto& prop = AddRow<TSpinProp, TSpinPropEditor>(caption, 25);
    prop.Value = &value;
    TUCLSpinEdit* spin = prop.Ed().Spin;
    spin->SetMinValue(minValue);
    spin->SetMaxValue(maxValue);
    spin->resize(width, spin->height());
    spin->SetValue(value);
    // Read back from the control and not copied from the variable, so that it matches what the row
    // shows even if the control does not take the value as given.
    prop.Shown = spin->Value();
    FinishRow(prop, spin->height() + 1);
}

void TPropScrollbox::AddRange(const AnsiString& caption, AnsiString& fromText, AnsiString& toText, Integer,
                              TNumberCheck accepts, TRefusalText refusal)
{
    auto& prop = AddRow<TRangeProp, TRangePropEditor>(caption, 25);
    prop.Value = &fromText;
    prop.Extra = &toText;
    prop.Ed().FromEdit->setText(Q(fromText));
    prop.Ed().ToEdit->setText(Q(toText));
    if (accepts) {
        // Both ends get the same check, each on its own. The first call copies the functions, as
        // the second moves them away.
        WatchNumber(*prop.Ed().FromEdit, accepts, refusal);
        WatchNumber(*prop.Ed().ToEdit, std::move(accepts), std::move(refusal));
    }
    FinishRow(prop, prop.Ed().ToEdit->height() + 1);
}

void TPropScrollbox::AddDayTime(const AnsiString& caption, TDateTime& time)
{
    auto& prop = AddRow<TDayTimeProp, TDayTimePropEditor>(caption, 25);
    prop.Value = &time;
    // The time of day to the millisecond, as the class library decodes it.
    const double fraction = std::fabs(time - std::trunc(time));
    // Rounding to whole milliseconds first keeps a binary fraction just below a full second from
    // showing one second less. For 0.52 this gives 44928000 ms, which splits into 12 hours, 28
    // minutes and 48 seconds; left-over milliseconds are not shown.
    const auto ms = static_cast<Int64>(std::llround(fraction * 86400000.0));
    auto& ed = prop.Ed();
    ed.Hours->SetValue(Integer(ms / 3600000));
    ed.Minutes->SetValue(Integer(ms / 60000 % 60));
    ed.Seconds->SetValue(Integer(ms / 1000 % 60));
    FinishRow(prop, ed.Seconds->height() + 1);
}

TFormatProp* TPropScrollbox::AddFormat(const AnsiString& caption, TFormat& format)
{
    auto& prop = AddRow<TFormatProp, TFormatPropEditor>(caption, 25);
    prop.Value = &format;
    prop.Ed().ShowFormatName(Q(FormatKindName(format.Options)));
    prop.Ed().ChangeBtn->show();
    ClickEditsValue(prop, prop.Ed().ValueLabel);
    FinishRow(prop, 25);
    // Returns the binder and not the editor, so that the caller can still set OnApplyToAll.
    return &prop;
}

void TPropScrollbox::AddSync(const AnsiString& caption, AnsiString& syncText)
{
    auto& prop = AddRow<TSyncProp, TSyncPropEditor>(caption, 25);
    prop.Value = &syncText;
    prop.Ed().ValueLabel->setText(Q(syncText));
    prop.Ed().ValueLabel->adjustSize();
    prop.Ed().ChangeBtn->show();
    ClickEditsValue(prop, prop.Ed().ValueLabel);
    FinishRow(prop, 25);
}

void TPropScrollbox::AddFrame(const AnsiString& caption, AnsiString& prefix, AnsiString& suffix)
{
    auto& prop = AddRow<TFrameProp, TSyncPropEditor>(caption, 25);
    // One row edits two variables, and the binder composes the label from both. The editor type is
    // the one of the byte-sequence row.
    prop.Value = &prefix;
    prop.Extra = &suffix;
    prop.ShowText();
    prop.Ed().ChangeBtn->show();
    ClickEditsValue(prop, prop.Ed().ValueLabel);
    FinishRow(prop, 25);
}

TDialogProp* TPropScrollbox::AddDialog(const AnsiString& caption, Integer& modalResult, TModalForm* form)
{
    auto& prop = AddRow<TDialogProp, TDialogPropEditor>(caption, 25);
    prop.Value = &modalResult;
    // The form is only stored here; nothing is opened until the row is clicked.
    prop.Form = form;
    prop.Ed().ChangeBtn->show();
    ClickEditsValue(prop, prop.Ed().ValueLabel);
    FinishRow(prop, 25);
    return &prop;
}

void TPropScrollbox::AddOptionsSection(AnsiString& name, bool& runtimeAdjustable, Integer nameWidth)
{
    // While a simulation runs or in run-only mode the section is left out entirely, and both
    // variables stay unbound.
    if (SimulationRunning || RunOnlyMode)
        return;
    AddCaption(Translate("Optionen"));
    // The 0 leaves the name without a length limit.
    AddEdit(Translate("Name"), name, 0, nameWidth);
    AddCheck(Translate("Zur Laufzeit einstellbar"), runtimeAdjustable);
}

// ---- TPropScrollbox: layout -----------------------------------------------------------

void TPropScrollbox::Relayout()
{
    NextTop = 0;
    bool firstHeading = true;
    for (const auto& row : Rows) {
        TPropEditor* editor = row->Editor;
        // A hidden row is moved as well but takes no height, so the next visible row lands on the
        // same spot and closes the gap.
        editor->move(0, NextTop);
        if (row->IsHeading()) {
            auto* heading = static_cast<TCaptionPropEditor*>(editor);
            // The first heading keeps its text as it is. For the others the trailing dots are
            // brought in line with Collapsed, also where that was set without ToggleSection.
            if (!firstHeading) {
                QString text = heading->Heading->text();
                if (heading->Collapsed) {
                    // ToggleSection may have added the dots already; the test keeps them from
                    // being doubled.
                    if (!text.endsWith('.'))
                        text += "...";
                } else {
                    while (text.endsWith('.'))
                        text.chop(1);
                }
                heading->SetHeadingText(text);
            }
            firstHeading = false;
        }
        // isHidden and not isVisible: before the sheet is on screen no row is visible, and all of
        // them would land at the top.
        if (!editor->isHidden())
            NextTop += editor->height();
    }
    UpdateRange();
}

void TPropScrollbox::AlignCaptions()
{
    int width = 0;
    for (const auto& row : Rows)
        width = std::max(width, row->Editor->NameLabel->fontMetrics().horizontalAdvance(row->Editor->NameLabel->text()));
    // The widest caption plus 10 pixels, at least 100: a caption of 120 gives a column of 130.
    // Headings count too, as they carry their text in NameLabel as well.
    width = std::max(width + 10, 100);
    for (const auto& row : Rows) {
        TPropEditor* editor = row->Editor;
        editor->SetNameWidth(width);
        QLabel* label = editor->NameLabel;
        // Right alignment is done by moving the label, leaving 5 pixels: in a column of 130 a
        // caption of 80 starts at 45.
        if (label->alignment() & Qt::AlignRight)
            label->move(width - label->fontMetrics().horizontalAdvance(label->text()) - 5, label->y());
    }
}

void TPropScrollbox::FitWidth()
{
    int valueWidth = 0;
    for (const auto& row : Rows)
        valueWidth = std::max(valueWidth, row->Editor->ValueExtent());
    // The widest value area plus 4 pixels, at least 100: 180 gives 184. Collapsed rows count too,
    // so the width does not jump when a section is toggled.
    valueWidth = std::max(valueWidth + 4, 100);
    for (const auto& row : Rows) {
        TPropEditor* editor = row->Editor;
        int nameWidth = editor->NameWidth();
        // If both columns together are narrower than the minimum, the name column takes the rest.
        // That width is stored in the row, so only a new AlignCaptions makes the column smaller
        // again.
        if (nameWidth + valueWidth < TPropEditor::MinRowWidth)
            nameWidth = TPropEditor::MinRowWidth - valueWidth;
        editor->SetNameWidth(nameWidth);
        editor->resize(nameWidth + valueWidth, editor->height());
    }
    UpdateRange();
}

void TPropScrollbox::ToggleSection(TPropEditor* heading)
{
    auto* caption = static_cast<TCaptionPropEditor*>(heading);
    caption->Collapsed = !caption->Collapsed;
    QString text = caption->Heading->text();
    // Closing adds exactly three dots and opening removes three characters, so the text must not
    // change in between: "Name" becomes "Name..." and then "Name" again.
    if (caption->Collapsed)
        text += "...";
    else
        text.chop(3);
    caption->SetHeadingText(text);

    // The heading must be one of Rows, because the loop below starts at the row after it without
    // testing for the end first.
    auto it = std::find_if(Rows.begin(), Rows.end(), [heading](const auto& row) { return row->Editor == heading; });
    bool lastSection = true;
    // Each row's visibility is flipped and not set from Collapsed, so the rows of a section have
    // to share one state for the flip to open or close all of them.
    for (++it; it != Rows.end(); ++it) {
        if ((*it)->IsHeading()) {
            lastSection = false;
            break;
        }
        (*it)->Editor->setVisible((*it)->Editor->isHidden());
    }
    if (lastSection)
        verticalScrollBar()->setValue(0);
    // The rows are placed before the callback runs, so that its handler finds the new positions
    // and the new range.
    Relayout();
    if (OnLayoutChanged)
        OnLayoutChanged(this);
}

void TPropScrollbox::Clear()
{
    // The watched fields refer to edits that belong to the rows, so they go first. Nothing is
    // written back; what was typed is dropped.
    numbers_.clear();
    Rows.clear();
    NextTop = 0;
    UpdateRange();
}

void TPropScrollbox::WriteBackAll()
{
    // The rows write in the order they were added; where two are bound to the same variable, the
    // later one has the last word.
    for (const auto& row : Rows)
        row->WriteBack();
}

// ---- Links ----------------------------------------------------------------------

bool IsMailAddress(const AnsiString& text)
{
    const std::size_t at = text.find('@');
    if (at == AnsiString::npos || at == 0)
        return false;
    const std::size_t dot = text.find('.', at + 1);
    return dot != AnsiString::npos && dot > at + 1;
}

bool IsLinkText(const AnsiString& text)
{
    // Upper case makes the search ignore case, and a match anywhere in the text counts. For a text
    // row this runs on every change of the text, including the look-up of a file by that name.
    const AnsiString upper = AnsiUpperCase(text);
    return upper.find("WWW.") != AnsiString::npos || upper.find("HTTP:") != AnsiString::npos
        || (!text.empty() && FileExists(text)) || IsMailAddress(text);
}

QUrl LinkUrl(const AnsiString& text)
{
    if (IsMailAddress(text))
        return QUrl("mailto:" + Q(text));
    if (FileExists(text))
        return QUrl::fromLocalFile(QtFileName(ResolvePath(text)));
    return QUrl::fromUserInput(Q(text));
}

void OpenLink(const AnsiString& text)
{
    QDesktopServices::openUrl(LinkUrl(text));
}
