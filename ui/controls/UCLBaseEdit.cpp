/*
 * Turns Qt's keyboard, mouse, focus and input-method events into calls of the edit engine, such as
 * KeyDown, KeyPress, MouseDown and MouseMove, and keeps the layout and caret in step with them.
 * Three nested rectangles, recomputed by UpdateTextRects, tell where text may go; size, bevel and
 * font-style changes lead back to it. The caret is created on focus-in and destroyed on focus-out,
 * and its height follows TextHeight. Drawing is left to PaintText, which runs between the panel's
 * painting and the caret's. EditMessage offers the same engine state in the form of the system's
 * edit messages, counted from 0 where the engine counts from 1.
 */
#include "ui/controls/UCLBaseEdit.h"

#include "platform/AnsiText.h"
#include "platform/Caret.h"
#include "platform/GdiDraw.h"
#include "platform/PopupMenu.h"
#include "platform/VirtualKeys.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The shift-state byte of an input event as edit-mode flags.
TUCLEditMode EditModeOf(Byte Shift)
{
    // Each bit is mapped on its own, so combinations survive: Shift with Ctrl, 0x01 | 0x04 = 0x05,
    // becomes emShift | emControl.
    return TUCLEditMode((Shift & ShiftBit ? emShift : 0) | (Shift & AltBit ? emAlt : 0) | (Shift & CtrlBit ? emControl : 0));
}

} // namespace

bool IsTextEditingKey(const QKeyEvent& Key)
{
    // These are matched through the platform's standard key bindings, so alternative keys for
    // copy, cut and paste count as well.
    if (Key.matches(QKeySequence::SelectAll) || Key.matches(QKeySequence::Copy) || Key.matches(QKeySequence::Cut)
        || Key.matches(QKeySequence::Paste))
        return true;
    // Shift is left out of the mask: Shift+Backspace is still an editing key, while Ctrl+Backspace
    // stays free for the window's commands.
    const bool commandModifier = Key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return !commandModifier && (Key.key() == Qt::Key_Delete || Key.key() == Qt::Key_Backspace);
}

bool TakesText(const QWidget& Control)
{
    // Null for anything but a combo box, hence the test of combo before isEditable below; a combo
    // box that only offers a list takes no text.
    const auto* combo = qobject_cast<const QComboBox*>(&Control);
    return qobject_cast<const TUCLBaseEdit*>(&Control) || qobject_cast<const QLineEdit*>(&Control)
           || qobject_cast<const QTextEdit*>(&Control) || qobject_cast<const QPlainTextEdit*>(&Control)
           || qobject_cast<const QAbstractSpinBox*>(&Control) || (combo && combo->isEditable());
}

TUCLBaseEdit::TUCLBaseEdit(QWidget* Parent) : TUCLCustomBevelPanel(Parent), FCaret(this)
{
    resize(width(), 21);
    setCursor(Qt::IBeamCursor);
    SetColor(clWindow);
    setFocusPolicy(Qt::StrongFocus);
    // The menu is opened from mouseReleaseEvent. With this policy Qt delivers the right-button
    // events here instead of also raising a context-menu event.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Without this attribute Qt sends no input-method events, and composed characters would never
    // reach inputMethodEvent.
    setAttribute(Qt::WA_InputMethodEnabled);
    Bevel().SetMode(TUCLBevelMode::bmWindows);
    // A new style or shadow depth changes TextHeight, so the caret has to be resized after the
    // rectangles are updated.
    FFont3D.OnChange = [this](TPersistent* Sender) {
        GetChange(Sender);
        UpdateCaretHeight();
    };
    // Comes last because the rectangles depend on the size and bevel mode set above.
    UpdateTextRects();
}

TUCLBaseEdit::~TUCLBaseEdit()
{
    // The handler captures this; detaching it first keeps a late change from calling into a
    // control that is being torn down.
    FFont3D.OnChange = nullptr;
    StopSelectionTimer();
    // Override cursors form an application-wide stack. A control destroyed in mid-drag must pop
    // its own entry, or the drag cursor would stay on for the whole program.
    if (Dragging())
        QGuiApplication::restoreOverrideCursor();
}

void TUCLBaseEdit::SetOptions(TUCLEditOptions Value)
{
    FOptions = Value;
    FTextInset = (Value & eoNarrowHeight) ? 0 : 1;
    UpdateTextRects();
}

void TUCLBaseEdit::SetFontColor(TColor Value)
{
    if (FFontColor == Value)
        return;
    FFontColor = Value;
    RepaintText(-1);
}

void TUCLBaseEdit::SetAlignment(TAlignment Value)
{
    if (FAlignment == Value)
        return;
    FAlignment = Value;
    // The old offset was measured for the old alignment, so scrolling starts again from 0 before
    // AlignmentChanged and the caret update use it.
    FScrollOffset = 0;
    AlignmentChanged();
    RepaintText(-1);
    UpdateCaret();
}

void TUCLBaseEdit::UpdateTextRects()
{
    // During an update the previous rectangles stay in force, and TextRectsChanged is not called.
    if (IsUpdating())
        return;
    FClientRect = BevelClientRect();
    // Each rectangle is cut from the one before. A text area of Left 2, Top 2, Right 98, Bottom 19
    // with inset 1 gives a text rectangle of 3, 3, 97, 18; with eoNarrowHeight the inset is 0 and
    // it keeps 2 and 19 vertically.
    FTextAreaRect = FClientRect;
    AdjustTextRect(FTextAreaRect);
    FTextRect = TRect{FTextAreaRect.Left + 1, FTextAreaRect.Top + FTextInset, FTextAreaRect.Right - 1,
                      FTextAreaRect.Bottom - FTextInset};
    TextRectsChanged();
}

QFont TUCLBaseEdit::TextFont() const
{
    QFont font = CurrentFont();
    // Spacing is set only when there is some, so that a spacing already in the font is not
    // overwritten with 0.
    if (FFont3D.Tracing() != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, FFont3D.Tracing());
    return font;
}

Integer TUCLBaseEdit::TextWidth(const QString& S) const
{
    if (S.isEmpty())
        return 0;
    // Measures with TextFont rather than CurrentFont, so the extra spacing counts in caret and
    // scroll positions.
    return QFontMetrics(TextFont()).horizontalAdvance(S);
}

Integer TUCLBaseEdit::TextHeight(const QString&) const
{
    using T = TUCLThreeDStyle;
    // The height does not depend on the string: a font 16 pixels high with a shadow depth of 2
    // gives 18 in the three shadow styles and 16 in the others.
    const T style = FFont3D.Style();
    const bool shadow = style == T::tdSunkenShadow || style == T::tdRaisedShadow || style == T::tdShadow;
    return QFontMetrics(CurrentFont()).height() + (shadow ? FFont3D.ShadowDepth() : 0);
}

void TUCLBaseEdit::EndUpdate(bool Repaint)
{
    // The base is told not to repaint; the repaint is requested here, and only when no update is
    // still open.
    TUCLCustomControl::EndUpdate(false);
    if (Repaint && !IsUpdating())
        RepaintText(-1);
}

void TUCLBaseEdit::SetCaretPixelPos(Integer X, Integer Y)
{
    // Moves the caret from the top of the text towards its foot. With a text height of 16, csUnder
    // adds 13; csUnderBlock with a caret 5 high adds 16 - 5 - 2 = 9.
    if (FCaret.Style == TUCLCaretStyles::csUnder)
        Y += TextHeight(QStringLiteral("Qp")) - 3;
    else if (FCaret.Style == TUCLCaretStyles::csUnderBlock)
        Y += TextHeight(QStringLiteral("Qp")) - FCaret.Height() - 2;
    FCaret.SetCaretPos(X, Y);
}

void TUCLBaseEdit::UpdateCaretHeight()
{
    FCaret.SetSize(4, Word(TextHeight(QStringLiteral("Qp"))));
    // An existing caret is created again to take the new size. Its visibility is read beforehand,
    // so a hidden caret stays hidden; without a caret, the stored size waits for the next
    // focus-in.
    if (FCaret.Created()) {
        const bool shown = FCaret.Shown();
        FCaret.CreateCaret();
        if (shown)
            FCaret.ShowCaret();
        UpdateCaret();
    }
}

void TUCLBaseEdit::EraseTextBackground(QPainter& Painter, const TRect& R)
{
    // When the parent supplies the background, a fill would cover it.
    if (!DrawsParentBackground())
        FillRect(Painter, R, CurrentColor());
}

void TUCLBaseEdit::SelectNextControl()
{
    focusNextPrevChild(true);
}

void TUCLBaseEdit::DragCursorChanged(bool Dragging)
{
    // Set and restore must be paired: every call with true needs one with false, as each pushes or
    // pops one entry of Qt's cursor stack.
    if (Dragging)
        QGuiApplication::setOverrideCursor(Qt::DragMoveCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

bool TUCLBaseEdit::event(QEvent* Event)
{
    // Accepting ShortcutOverride makes Qt deliver the key as an ordinary key press instead of
    // triggering a shortcut, so it arrives in keyPressEvent.
    if (Event->type() == QEvent::ShortcutOverride && IsTextEditingKey(static_cast<QKeyEvent&>(*Event))) {
        Event->accept();
        return true;
    }
    return TUCLCustomBevelPanel::event(Event);
}

void TUCLBaseEdit::GetChange(TPersistent* Sender)
{
    // The base goes first, since the client rectangle is derived from the bevel it may just have
    // updated.
    TUCLCustomBevelPanel::GetChange(Sender);
    UpdateTextRects();
}

void TUCLBaseEdit::Paint(QPainter& Painter)
{
    if (IsUpdating())
        return;
    // The caret is positioned before painting and drawn last, so that it lies over the text.
    UpdateCaret();
    TUCLCustomBevelPanel::Paint(Painter);
    PaintText(Painter);
    PaintCaret(Painter, this);
}

void TUCLBaseEdit::resizeEvent(QResizeEvent* Event)
{
    TUCLCustomBevelPanel::resizeEvent(Event);
    UpdateTextRects();
    UpdateCaret();
}

void TUCLBaseEdit::keyPressEvent(QKeyEvent* Event)
{
    // Not const, because OnKeyDown may change it. Enter and Escape are tested after the handler:
    // one that sets the key to 0 also keeps the event from being passed on to the dialog.
    Word key = VirtualKeyOfEvent(*Event);
    const Byte shift = ShiftStateOfEvent(*Event);
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    const bool enter = key == VK_RETURN, escape = key == VK_ESCAPE;
    KeyDown(key, EditModeOf(shift));
    // Characters as typing produces them: none with Ctrl or Alt alone
    // (commands and menu keys; both together are AltGr), and no control
    // characters (Delete gives 127 here).
    if (bool(shift & AltBit) == bool(shift & CtrlBit)) {
        for (QChar c : Event->text())
            if (c.unicode() != 127)
                KeyPress(c);
    }
    // Enter and Escape also reach the dialog (default and cancel buttons),
    // unless Enter moved the focus on.
    if (escape || (enter && !(TabOnEnter && !(shift & CtrlBit))))
        Event->ignore();
    else
        Event->accept();
}

void TUCLBaseEdit::keyReleaseEvent(QKeyEvent* Event)
{
    Word key = VirtualKeyOfEvent(*Event);
    const Byte shift = ShiftStateOfEvent(*Event);
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
    KeyUp(key, EditModeOf(shift));
}

void TUCLBaseEdit::inputMethodEvent(QInputMethodEvent* Event)
{
    // Only the committed string is used; text still being composed is not shown or stored. Each
    // character takes the same route as a typed one.
    for (QChar c : Event->commitString())
        KeyPress(c);
    Event->accept();
}

QVariant TUCLBaseEdit::inputMethodQuery(Qt::InputMethodQuery Query) const
{
    switch (Query) {
    // Input methods are switched off for a disabled or read-only edit; the caret rectangle below
    // lets their candidate window follow the caret.
    case Qt::ImEnabled: return isEnabled() && !ReadOnly();
    case Qt::ImCursorRectangle: {
        const TRect r = CaretRect();
        return QRect(r.Left, r.Top, r.Width(), r.Height());
    }
    default: return TUCLCustomBevelPanel::inputMethodQuery(Query);
    }
}

void TUCLBaseEdit::mousePressEvent(QMouseEvent* Event)
{
    TUCLCustomBevelPanel::mousePressEvent(Event);
    if (Event->button() != Qt::LeftButton || !isEnabled())
        return;
    // A Shift-click extends the selection: the shared edit mode takes the
    // modifiers of the click itself.
    TakeShiftState(EditModeOf(ShiftStateOfEvent(*Event)));
    // The focus is taken before MouseDown. The mouse reason matters: focusInEvent then skips
    // SelectAll, which would otherwise compete with the position clicked.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    const QPoint p = Event->position().toPoint();
    MouseDown(p.x(), p.y());
    // Created by the press and destroyed by the left button's release; a timer that already exists
    // is kept, so two never run side by side.
    if (!FSelectionTimer)
        FSelectionTimer = std::make_unique<TUCLTimer>(
            Word(200), [this](TPersistent*) { SelectionTimerTick(); }, true, UseGlobalTimer);
}

void TUCLBaseEdit::mouseMoveEvent(QMouseEvent* Event)
{
    TUCLCustomBevelPanel::mouseMoveEvent(Event);
    if (!isEnabled())
        return;
    const QPoint p = Event->position().toPoint();
    // The comparison demands the left button alone: with left and right held together, the move is
    // not reported as a drag.
    MouseMove(p.x(), p.y(), Event->buttons() == Qt::LeftButton);
}

void TUCLBaseEdit::mouseReleaseEvent(QMouseEvent* Event)
{
    TUCLCustomBevelPanel::mouseReleaseEvent(Event);
    const QPoint p = Event->position().toPoint();
    // A right-button release ends here and leaves a selection in progress with the left button,
    // and its timer, untouched.
    if (Event->button() == Qt::RightButton) {
        if (isEnabled())
            ShowContextMenu(p);
        return;
    }
    if (Event->button() != Qt::LeftButton)
        return;
    StopSelectionTimer();
    MouseUp();
    // A release outside the control ends the selection but is no click.
    if (rect().contains(p) && OnClick)
        OnClick(this);
}

void TUCLBaseEdit::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // Qt sends press, release, double click, release, so a double click raises OnClick, OnDblClick
    // and OnClick again.
    if (Event->button() != Qt::LeftButton)
        return;
    if (OnDblClick)
        OnDblClick(this);
    if (isEnabled())
        DoubleClick();
}

void TUCLBaseEdit::StopSelectionTimer()
{
    FSelectionTimer.reset();
}

void TUCLBaseEdit::focusInEvent(QFocusEvent* Event)
{
    // A pop-up menu (the edit's own) does not take the focus away.
    if (Event->reason() == Qt::PopupFocusReason)
        return;
    TUCLCustomBevelPanel::focusInEvent(Event);
    UpdateTextRects();
    // Only the default style is refitted to the text here; a size chosen for another style stays.
    if (FCaret.Style == TUCLCaretStyles::csDefault)
        FCaret.SetSize(4, Word(TextHeight(QStringLiteral("Qp"))));
    FCaret.CreateCaret();
    FCaret.ShowCaret();
    // Cleared before the repaint below, so that a selection hidden on focus-out is drawn again.
    FSelectionHidden = false;
    if (AutoSelect() && Event->reason() != Qt::MouseFocusReason)
        SelectAll();
    if (SelLength() > 0)
        RepaintText(-1);
    UpdateCaret();
    if (OnEnter)
        OnEnter(this);
}

void TUCLBaseEdit::focusOutEvent(QFocusEvent* Event)
{
    if (Event->reason() == Qt::PopupFocusReason)
        return;
    // The flag is set before the repaint is requested. The selection itself is kept, and focus-in
    // shows it again.
    if (HideSelection() && SelLength() > 0) {
        FSelectionHidden = true;
        RepaintText(-1);
    }
    TUCLCustomBevelPanel::focusOutEvent(Event);
    FCaret.DestroyCaret();
    if (OnExit)
        OnExit(this);
}

void TUCLBaseEdit::changeEvent(QEvent* Event)
{
    TUCLCustomBevelPanel::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange)
        RepaintText(-1);
    else if (Event->type() == QEvent::FontChange)
        UpdateCaretHeight();
}

void TUCLBaseEdit::MouseEnter()
{
    // The reason is deliberately not the mouse one: with AutoSelect, focus gained by hovering
    // selects the text, as focus gained by Tab does.
    if (FocusOnMouseAbove() && isEnabled() && !hasFocus())
        setFocus(Qt::OtherFocusReason);
    TUCLCustomBevelPanel::MouseEnter();
}

void TUCLBaseEdit::ShowContextMenu(QPoint Pos)
{
    // Order of precedence: the OnContextPopup handler, then the suppressing option, then the
    // assigned PopupMenu, and last the built-in menu.
    const QPoint global = mapToGlobal(Pos);
    bool handled = false;
    if (OnContextPopup)
        OnContextPopup(this, global, handled);
    if (handled || (FOptions & eoSuppressDefaultMenu))
        return;
    if (PopupMenu) {
        PopupMenuAt(*PopupMenu, global);
        return;
    }
    // May be null, hence the test of clip before hasText.
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    const bool selected = SelLength() > 0;
    // The menu is local and is destroyed on return, so the choice has to be made while PopupMenuAt
    // runs.
    QMenu menu(this);
    menu.addAction(QStringLiteral("&Undo"), [this] { Undo(); })->setEnabled(CanUndo());
    menu.addSeparator();
    menu.addAction(QStringLiteral("&Cut"), [this] { CutToClipboard(); })->setEnabled(selected && !ReadOnly());
    menu.addAction(QStringLiteral("&Copy"), [this] { CopyToClipboard(); })->setEnabled(selected);
    menu.addAction(QStringLiteral("&Paste"), [this] { PasteFromClipboard(); })
        ->setEnabled(clip && clip->hasText() && !ReadOnly());
    menu.addAction(QStringLiteral("&Delete"), [this] { ReplaceSelection(QString()); })->setEnabled(selected);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select all"), [this] { SelectAll(); })->setEnabled(!FText.isEmpty());
    PopupMenuAt(menu, global);
}

Integer TUCLBaseEdit::EditMessage(Cardinal Msg, Integer WParam, Integer LParam, AnsiString* Line, TPoint* Point,
                                  TRect* Rect)
{
    const Integer length = TextLength();
    switch (Msg) {
    case WM_GETTEXTLENGTH:
    case EM_LINELENGTH: return length;
    // The end goes in the high word and the start in the low one, both from 0. SelStart 3 with
    // SelLength 4 gives from 2 and to 6, packed as 0x00060002; positions above 65535 lose their
    // upper bits.
    case EM_GETSEL: {
        const Integer from = SelStart() - 1, to = SelStart() + SelLength() - 1;
        return Integer((Cardinal(Word(to)) << 16) | Word(from));
    }
    case EM_SETSEL:
        if (WParam == -1) {
            SetIntegerOption(2, 0);
        } else if (WParam == 0 && LParam == -1) {
            SelectAll();
        } else {
            // The start must be set first, because the length is computed from SelStart(). For 2
            // to 6 the first call passes 3 and the second 6 - 3 + 1 = 4.
            SetIntegerOption(5, WParam + 1);
            SetIntegerOption(2, LParam - SelStart() + 1);
        }
        return 0;
    case EM_GETRECT:
        if (Rect)
            *Rect = TextRect();
        return 0;
    case EM_GETMODIFY: return Modified() ? 1 : 0;
    case EM_SETMODIFY: SetBooleanOption(2, WParam != 0); return 0;
    case EM_GETLINECOUNT: return 1;
    case EM_GETLINE: {
        // A negative limit counts as 0 and yields an empty line. The result is the size after
        // conversion to the ANSI string.
        if (!Line)
            return 0;
        *Line = QStringToAnsi(FText.left(std::max<Integer>(LParam, 0)));
        return Integer(Line->size());
    }
    case EM_REPLACESEL:
        // A missing Line means an empty replacement, which removes the selection. WParam 0 asks
        // for a change that cannot be undone, and the whole undo record is dropped.
        ReplaceSelection(Line ? AnsiToQString(*Line) : QString());
        if (WParam == 0)
            ClearUndo();
        return 0;
    case EM_LIMITTEXT: SetIntegerOption(0, WParam); return 0;
    case EM_GETLIMITTEXT: return MaxLength();
    case EM_CANUNDO: return CanUndo() ? 1 : 0;
    case EM_UNDO: Undo(); return CanUndo() ? 1 : 0;
    case EM_EMPTYUNDOBUFFER: ClearUndo(); return 0;
    case EM_SETREADONLY: SetBooleanOption(1, WParam != 0); return 1;
    case EM_POSFROMCHAR:
        // The index is clamped to the text, so its end is a valid position. With 30 pixels of text
        // before it, a text rectangle starting at 3 and a scroll offset of 10, x is 30 + 3 - 10 =
        // 23.
        if (Point)
            *Point = TPoint{TextWidth(FText.left(std::clamp<Integer>(WParam, 0, length))) + TextRect().Left -
                                ScrollOffset(),
                            0};
        return 0;
    default: return 0;   // EM_CHARFROMPOS too: no line or column is hit-tested here
    }
}
