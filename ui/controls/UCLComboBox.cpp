/*
 * Extends QComboBox with owner-drawn rows, sorted insertion, type-ahead completion, a block of
 * recently used entries at the top of the list and handing the focus on after a choice. A user's
 * choice arrives in ChooseItem, which reports the selection, updates the recent block, passes on
 * the focus and reports the change last. Typing restarts a timer whose SearchTimer completes the
 * text from the sorted items. FKeyNavigation, set by the key and mouse handlers before Qt acts on
 * the event, tells ChooseItem whether the choice came from browsing with keys.
 */
#include "ui/controls/UCLComboBox.h"

#include "platform/GdiDraw.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {

// The virtual key code of a key, as far as the search rule needs it.
int VirtualKey(const QKeyEvent* event)
{
    const int key = event->key();
    // Virtual key codes of letters and digits equal their upper-case ASCII codes, so these keys
    // pass through.
    if (key >= 0x20 && key <= 0x7E)
        return (key >= 'a' && key <= 'z') ? key - 32 : key;
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default:
        // Function keys are consecutive in both numberings: F5 gives 112 + 4 = 116.
        if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
            return 112 + key - Qt::Key_F1;
        // Any result above 31 starts the search, so a key that types something counts, while one
        // without text gives 0 and does not.
        return event->text().isEmpty() ? 0 : 0xBA;   // other characters: an OEM key
    }
}

bool IsNavigationKey(int key)
{
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down ||
           key == Qt::Key_Left || key == Qt::Key_Right;
}

class TComboDelegate : public QStyledItemDelegate {
public:
    explicit TComboDelegate(TUCLCustomComboBox* combo) : QStyledItemDelegate(combo), FCombo(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // OnDrawItem may change pen, font or clip; the save keeps that from reaching the next row.
        painter->save();
        FCombo->DrawItem(*painter, index.row(), option.rect, option.state & QStyle::State_Selected);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(option.rect.width(), FCombo->MeasuredHeight(index.row()));
    }

private:
    TUCLCustomComboBox* FCombo;
};

}   // namespace

TUCLCustomComboBox::TUCLCustomComboBox(QWidget* Parent) : QComboBox(Parent)
{
    setItemDelegate(new TComboDelegate(this));
    setInsertPolicy(QComboBox::NoInsert);
    ApplyStyle();
    // Keys arrive at the view but mouse events at its viewport, so both are watched.
    view()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
    // Qt emits activated for choices by the user and not for setCurrentIndex, so ChooseItem can
    // change the index without calling itself again.
    connect(this, qOverload<int>(&QComboBox::activated), this, &TUCLCustomComboBox::ChooseItem);
}

TUCLCustomComboBox::~TUCLCustomComboBox() = default;

int TUCLCustomComboBox::ItemObject(int Index) const
{
    return itemData(Index).toInt();
}

int TUCLCustomComboBox::AddItem(const QString& Text, int Object)
{
    int index = count();
    // The new item goes behind those that compare equal without regard to case: adding "ALPHA" to
    // "Alpha", "beta" returns 1.
    if (FSorted) {
        index = 0;
        while (index < count() && itemText(index).compare(Text, Qt::CaseInsensitive) <= 0)
            ++index;
    }
    InsertItem(index, Text, Object);
    return index;
}

void TUCLCustomComboBox::InsertItem(int Index, const QString& Text, int Object)
{
    // Adding items chooses none and keeps the typed text.
    const bool keepText = isEditable();
    const QString text = keepText ? currentText() : QString();
    // Has to be read before the insertion, because QComboBox makes the first item of an empty box
    // current by itself.
    const bool noneChosen = currentIndex() < 0;
    insertItem(Index, Text, Object);
    if (noneChosen)
        setCurrentIndex(-1);
    if (keepText)
        setEditText(text);
}

void TUCLCustomComboBox::SetItemIndex(int Index)
{
    setCurrentIndex(Index >= 0 && Index < count() ? Index : -1);
}

void TUCLCustomComboBox::SetText(const QString& Value)
{
    // An editable box takes any text. Otherwise the item with that whole text, ignoring case, is
    // chosen, and no match clears the choice.
    if (isEditable())
        setEditText(Value);
    else
        setCurrentIndex(findText(Value, Qt::MatchFixedString));
}

void TUCLCustomComboBox::SetSorted(bool Value)
{
    if (Value == FSorted)
        return;
    FSorted = Value;
    if (FSorted) {
        // Taken before the sort and put back after it, so that what the user typed survives the
        // reordering.
        const QString text = currentText();
        model()->sort(0, Qt::AscendingOrder);
        if (isEditable())
            setEditText(text);
    }
}

void TUCLCustomComboBox::SetStyle(TComboBoxStyle Value)
{
    FStyle = Value;
    ApplyStyle();
}

void TUCLCustomComboBox::ApplyStyle()
{
    const bool editable = FStyle == TComboBoxStyle::csDropDown || FStyle == TComboBoxStyle::csSimple;
    // Qt frees a dropped line edit later, from the event loop, and its end
    // then takes the focus from the box (the edit's focus proxy), however the
    // focus came there since. Freed at once, it takes nothing.
    QLineEdit* dropped = editable ? nullptr : lineEdit();
    setEditable(editable);
    delete dropped;
    // A change of style can bring a new line edit, so it is set up on each call. Qt's completer is
    // removed because SearchTimer does the completing; installing the same event filter again does
    // not double it.
    if (QLineEdit* edit = lineEdit()) {
        setCompleter(nullptr);
        edit->installEventFilter(this);
        // A member function: Qt refuses unique connections to lambdas, and the style may be set again.
        connect(edit, &QLineEdit::textEdited, this, &TUCLCustomComboBox::Change, Qt::UniqueConnection);
    }
}

void TUCLCustomComboBox::SetItemHeight(int Value)
{
    if (Value < 1)
        return;
    FItemHeight = Value;
    // Makes the view ask the delegate for the row heights again.
    view()->doItemsLayout();
}

void TUCLCustomComboBox::SetColor(TColor Value)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ColorToQColor(Value));
    pal.setColor(QPalette::Button, ColorToQColor(Value));
    pal.setColor(QPalette::Window, ColorToQColor(Value));
    setPalette(pal);
}

void TUCLCustomComboBox::SetFontColor(TColor Value)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Text, ColorToQColor(Value));
    pal.setColor(QPalette::ButtonText, ColorToQColor(Value));
    pal.setColor(QPalette::WindowText, ColorToQColor(Value));
    setPalette(pal);
}

void TUCLCustomComboBox::SetSearch(bool Value)
{
    FSearch = Value;
    // SearchTimer does nothing on an unsorted list. Switching the search off leaves the list
    // sorted.
    if (FSearch && !FSorted)
        SetSorted(true);
}

void TUCLCustomComboBox::SetMRUList(bool Value)
{
    if (Value == FMRUList)
        return;
    FMRUList = Value;
    if (FMRUList) {
        // This style has no line edit and its rows are drawn by DrawItem.
        SetStyle(TComboBoxStyle::csOwnerDrawFixed);
        return;
    }
    // The recent entries are copies in the first rows, so removing row 0 once for each leaves the
    // ordinary items in place.
    for (; FRecentCount > 0; --FRecentCount)
        removeItem(0);
}

void TUCLCustomComboBox::SetMRUMax(int Value)
{
    FMRUMax = Value;
    // A negative maximum counts as 0. Going from 5 entries to 3 removes rows 4 and 3.
    while (FRecentCount > std::max(FMRUMax, 0)) {
        removeItem(FRecentCount - 1);   // the oldest entry ends the block
        --FRecentCount;
    }
}

void TUCLCustomComboBox::SetDropDownWidth(int Value)
{
    FDropDownWidth = Value;
}

void TUCLCustomComboBox::showPopup()
{
    if (FDropDownWidth > 0)
        view()->setMinimumWidth(FDropDownWidth);
    QComboBox::showPopup();
}

bool TUCLCustomComboBox::DroppedDown() const
{
    return view()->isVisible();
}

// --- search ---

void TUCLCustomComboBox::StopSearchTimer()
{
    // Besides stopping, this creates the timer when EndHot has freed it or none existed, which
    // keyPressEvent relies on when it uses FSearchTimer without a test.
    if (!FSearchTimer)
        FSearchTimer = std::make_unique<TUCLTimer>(Interval, [this](TPersistent*) { SearchTimer(); }, false,
                                                   UseGlobalTimer);
    FSearchTimer->SetEnabled(false);
}

void TUCLCustomComboBox::SearchTimer()
{
    if (!FSorted || !lineEdit())
        return;
    const QString text = lineEdit()->text();
    for (int k = 0; k < count(); ++k) {
        if (!itemText(k).startsWith(text, Qt::CaseSensitive))
            continue;
        // Read before setCurrentIndex, which replaces the text and moves the caret. With "ab"
        // typed and "abacus" found, the caret is 2 and the length 6, so setSelection(6, -4) marks
        // "acus" and the next key typed overwrites it.
        const int caret = lineEdit()->cursorPosition();
        setCurrentIndex(k);
        const int length = int(lineEdit()->text().length());
        lineEdit()->setSelection(length, caret - length);   // the completed tail, caret at its start
        break;
    }
    // The timer may be the caller: it stays, stopped, for the next key.
    if (FSearchTimer)
        FSearchTimer->SetEnabled(false);
}

void TUCLCustomComboBox::keyPressEvent(QKeyEvent* event)
{
    // Set before the base handler runs, since that may choose an item and so reach ChooseItem,
    // which reads the flag.
    FKeyNavigation = IsNavigationKey(event->key());
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QComboBox::keyPressEvent(event);
    if (enter && FFocusControl) {
        HandOverFocus(false);
        EndHot();
    }
    // Each key cancels the pending search, so completion waits for a pause in typing. It follows
    // the Enter branch because EndHot may just have freed the timer.
    StopSearchTimer();
    if (!FSearch)
        return;
    const int key = VirtualKey(event);
    if (key == 8 || key == 46) {
        // After Backspace or Delete the wait is longer, so a completion just removed does not come
        // straight back.
        FSearchTimer->SetInterval(Word(Interval + 1000));
        FSearchTimer->SetEnabled(true);
    } else if (key > 31) {
        FSearchTimer->SetInterval(Interval);
        FSearchTimer->SetEnabled(true);
    }
}

void TUCLCustomComboBox::mousePressEvent(QMouseEvent* event)
{
    FKeyNavigation = false;
    QComboBox::mousePressEvent(event);
}

void TUCLCustomComboBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QComboBox::mouseDoubleClickEvent(event);
    if (OnDblClick)
        OnDblClick(this);
}

void TUCLCustomComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // Stops a pending search, so the text is not completed after the user has left the box.
    EndHot();
}

void TUCLCustomComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    update();
}

void TUCLCustomComboBox::enterEvent(QEnterEvent* event)
{
    QComboBox::enterEvent(event);
    // The flat frame depends on whether the mouse is over the box, hence the repaint.
    if (Flat)
        update();
}

void TUCLCustomComboBox::leaveEvent(QEvent* event)
{
    QComboBox::leaveEvent(event);
    if (Flat)
        update();
}

void TUCLCustomComboBox::EndHot()
{
    if (FSearch && FSearchTimer) {
        FSearchTimer->SetEnabled(false);
        FSearchTimer.reset();
    }
    update();
}

bool TUCLCustomComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit()) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // In an editable box the line edit reports its own focus; PaintFrame needs this flag
            // to keep the frame raised from its flat look meanwhile.
            FEditFocused = event->type() == QEvent::FocusIn;
            update();
        }
        else if (event->type() == QEvent::MouseButtonPress && OnEditClick)
            OnEditClick(this);
    } else if (event->type() == QEvent::KeyPress) {   // keys in the dropped-down list
        FKeyNavigation = IsNavigationKey(static_cast<QKeyEvent*>(event)->key());
    } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        FKeyNavigation = false;
    }
    return QComboBox::eventFilter(watched, event);
}

// --- choosing ---

void TUCLCustomComboBox::ChooseItem(int Index)
{
    if (Index != currentIndex())
        setCurrentIndex(Index);
    // OnSelect runs before the recent block is rearranged, so its handler still sees the index the
    // user chose.
    DoSelect();
    // A block of at most MRUMax entries: none when MRUMax is 0.
    if (FMRUList && Index >= 0 && FMRUMax > 0) {
        const QString text = currentText();
        int k = 0;
        // Stops at the last entry of the block at the latest, and the test below decides whether
        // that is a match. With entries A and B and a maximum of 2, choosing C drops B and leaves
        // C, A. An entry already in the block is selected where it stands and not moved up.
        while (k < FRecentCount - 1 && itemText(k) != text)
            ++k;
        if (FRecentCount != 0 && itemText(k) == text) {
            setCurrentIndex(k);
        } else {
            // Fetched before rows are removed or inserted. The original item stays in the list,
            // and the block gets a copy with the same object value.
            const QVariant object = itemData(currentIndex());
            if (FRecentCount >= FMRUMax)
                removeItem(FMRUMax - 1);
            else
                ++FRecentCount;
            insertItem(0, text, object);
            setCurrentIndex(0);
        }
    }
    // Browsing with the arrow or page keys keeps the focus here, so the user can go on through the
    // items.
    if (!DroppedDown() && !FKeyNavigation && FFocusControl)
        HandOverFocus(true);
    EndHot();
    Change();
}

void TUCLCustomComboBox::HandOverFocus(bool Posted)
{
    // Both callers test FFocusControl first; it must not be null here.
    QWidget* target = FFocusControl;
    if (target->window() == window()) {
        target->setFocus();
        return;
    }
    // Cleared at once because the focus itself moves later. Using target as the context means Qt
    // drops the queued call if that widget is destroyed first.
    FEditFocused = false;
    // Another window: its activation and the focus follow through the event loop.
    QMetaObject::invokeMethod(
        target,
        [target, Posted] {
            if (Posted)
                target->activateWindow();
            target->setFocus();
        },
        Qt::QueuedConnection);
}

void TUCLCustomComboBox::DoSelect()
{
    if (OnSelect)
        OnSelect(this);
}

void TUCLCustomComboBox::Change()
{
    if (OnChange)
        OnChange(this);
}

// --- items in the list ---

void TUCLCustomComboBox::MeasureItem(int, int& Height)
{
    // The 4 extra pixels make room for the separator and apply to each row, not just the last
    // recent one: a height of 16 becomes 20.
    Height = FItemHeight + (FMRUList ? 4 : 0);
}

int TUCLCustomComboBox::MeasuredHeight(int Index)
{
    int height = FItemHeight;
    MeasureItem(Index, height);
    return height;
}

void TUCLCustomComboBox::PaintFrame(QPainter& Painter)
{
    const int w = width(), h = height();
    // At rest a flat box gets three plain rings that blend in with its surroundings; the mouse or
    // the focus brings back the sunken edge.
    if (Flat && !underMouse() && !hasFocus() && !FEditFocused) {
        FrameRect(Painter, Rect(0, 0, w, h), clBtnFace);
        FrameRect(Painter, Rect(1, 1, w - 1, h - 1), clBtnFace);
        FrameRect(Painter, Rect(2, 2, w - 2, h - 2), clWindow);
        return;
    }
    FrameRect(Painter, Rect(1, 1, w, h), clWindowFrame);
    FrameRect(Painter, Rect(0, 0, w - 1, h - 1), clBtnFace);
    TRect r = Rect(0, 0, w, h);
    DrawEdge(Painter, r, BDR_SUNKENOUTER, BF_RECT);
}

void TUCLCustomComboBox::paintEvent(QPaintEvent* event)
{
    const bool ownerDrawn = FStyle == TComboBoxStyle::csOwnerDrawFixed || FStyle == TComboBoxStyle::csOwnerDrawVariable;
    if (!ownerDrawn || isEditable() || currentIndex() < 0) {
        QComboBox::paintEvent(event);
        // Opened only after the base class has finished painting, since a widget takes one active
        // painter at a time. The frame then covers the one Qt drew.
        QPainter frame(this);
        PaintFrame(frame);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are emptied because DrawItem fills the field itself.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.save();
    painter.setClipRect(field);
    // Tells DrawRecentSeparator that this is the closed box and not a row of the list, so no
    // separator appears in the field.
    FPaintingField = true;
    DrawItem(painter, currentIndex(), field, false);
    FPaintingField = false;
    painter.restore();
    PaintFrame(painter);
}

void TUCLCustomComboBox::DrawItem(QPainter& Canvas, int Index, const QRect& Rect, bool Selected)
{
    if (OnDrawItem) {
        OnDrawItem(this, Index, Canvas, Rect, Selected);
    } else {
        Canvas.fillRect(Rect, ColorToQColor(Selected ? clHighlight : clWindow));
        Canvas.setPen(Selected ? ColorToQColor(clHighlightText) : palette().color(QPalette::Text));
        Canvas.drawText(Rect.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                        itemText(Index));
    }
    // Drawn after the handler or the default drawing, so it lies on top in either case.
    DrawRecentSeparator(Canvas, Index, Rect);
}

void TUCLCustomComboBox::DrawRecentSeparator(QPainter& Canvas, int Index, const QRect& Rect) const
{
    // Only the last row of the block carries the separator: with 3 recent entries that is row 2.
    if (!FMRUList || FPaintingField || FRecentCount == 0 || Index != FRecentCount - 1)
        return;
    Canvas.save();
    // Width 0 is a cosmetic pen, one pixel wide at any scale.
    Canvas.setPen(QPen(Qt::black, 0));
    Canvas.drawLine(Rect.left(), Rect.bottom() - 2, Rect.right(), Rect.bottom() - 2);
    Canvas.drawLine(Rect.left(), Rect.bottom(), Rect.right(), Rect.bottom());
    Canvas.restore();
}
