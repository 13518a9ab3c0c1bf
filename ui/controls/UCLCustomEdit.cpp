/*
 * Implements a one-line text edit with a row of buttons at its right end, an optional password
 * mask and an optional auto-complete helper. Text changes pass through TextChangedAt, which
 * refreshes FDisplayText. Caret placement, hit testing and painting measure that string and not
 * the real text, so it must be current before they run. They also share FScrollOffset, which
 * UpdateCaret changes to keep the caret in view. The helper is called after the base edit has
 * dealt with an event or a change.
 */
#include "ui/controls/UCLCustomEdit.h"

#include "platform/AnsiText.h"
#include "platform/GdiDraw.h"
#include "ui/controls/UCLEditAutoComplete.h"
#include "ui/controls/UCLSBtn.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

TUCLCustomEdit::TUCLCustomEdit(QWidget* Parent)
    : TUCLBaseEdit(Parent), FCustomButtons(std::make_unique<TUCLSpecialButtons>(this))
{
    FSelectAllToEnd = true;
}

// The buttons go before the control: each item frees its speed button.
TUCLCustomEdit::~TUCLCustomEdit() = default;

void TUCLCustomEdit::SetCustomButtons(const TUCLSpecialButtons& Value)
{
    FCustomButtons->Assign(Value);
}

void TUCLCustomEdit::SetCustomButtonWidth(Integer Value)
{
    if (FCustomButtonWidth == Value)
        return;
    FCustomButtonWidth = Value;
    LayoutButtons();
}

void TUCLCustomEdit::SetCustomButtonsStyle(TUCLUserButtonStyle Value)
{
    if (FCustomButtonsStyle == Value)
        return;
    FCustomButtonsStyle = Value;
    // During an update the style is only stored. AdjustTextRect hands it to the buttons at the
    // next layout.
    if (!IsUpdating())
        LayoutButtons();
}

void TUCLCustomEdit::SetCustomButtonParentCtlXP(bool Value)
{
    if (FCustomButtonParentCtlXP == Value)
        return;
    FCustomButtonParentCtlXP = Value;
    // Switching the option on copies the edit's value to the buttons at once. Switching it off
    // leaves them with what they have.
    if (Value)
        SetButtonsCtlXP(CtlXP());
}

void TUCLCustomEdit::SetButtonsCtlXP(bool Value)
{
    for (Integer i = 0; i < FCustomButtons->Count(); ++i)
        FCustomButtons->GetItem(i)->SetCtlXP(Value);
}

void TUCLCustomEdit::ThemeChanged()
{
    TUCLBaseEdit::ThemeChanged();
    if (FCustomButtonParentCtlXP && FCustomButtons)
        SetButtonsCtlXP(CtlXP());
}

void TUCLCustomEdit::LayoutButtons()
{
    // The rectangles are recomputed before the repaint is requested, so the text is painted into
    // the new area.
    UpdateTextRects();
    update();
}

void TUCLCustomEdit::DoButtonClick(TUCLSpeedButton* Button, Integer Index)
{
    if (OnBtnClick)
        OnBtnClick(this, Button, Index);
}

void TUCLCustomEdit::AdjustTextRect(TRect& TextArea)
{
    if (!FCustomButtons)
        return;
    const Integer n = FCustomButtons->Count();
    // Takes the buttons' room plus one pixel of gap from the right of the text area. With Right at
    // 200 and two buttons 17 wide, Right becomes 200 - 35 = 165, and the buttons start at 166 and
    // 183 and end at 200.
    TextArea.Right -= n * FCustomButtonWidth + 1;
    for (Integer i = 0; i < n; ++i) {
        TUCLSpeedButton& button = FCustomButtons->GetItem(i)->Button();
        button.SetButtonStyle(FCustomButtonsStyle);
        button.setGeometry(TextArea.Right + 1 + i * FCustomButtonWidth, TextArea.Top, FCustomButtonWidth,
                           TextArea.Height());
    }
}

void TUCLCustomEdit::SetPasswordChar(QChar Value)
{
    if (FPasswordChar == Value)
        return;
    FPasswordChar = Value;
    // The mask alters the whole visible string, so it is rebuilt and reported as changed from the
    // first character.
    TextChangedAt(1);
}

QString TUCLCustomEdit::GetDisplayText() const
{
    if (FPasswordChar.isNull())
        return FText;
    // The masked string has the same length as the text, so caret and selection positions fit
    // both.
    return QString(FText.size(), FPasswordChar);
}

void TUCLCustomEdit::SetAutoSize(bool Value)
{
    if (FAutoSize == Value)
        return;
    FAutoSize = Value;
    AdjustHeight();
}

void TUCLCustomEdit::AdjustHeight()
{
    if (!FAutoSize)
        return;
    // The sample has a tall letter and one with a descender, and a quarter is added in integer
    // arithmetic: a text height of 16 gives 20. A Windows bevel then makes the edit 25 high, and
    // another bevel with an extent of 2 makes it 24.
    const Integer h = TextHeight(QStringLiteral("Qp")) * 5 / 4;
    const Integer height = Bevel().Mode() == TUCLBevelMode::bmWindows ? h + 5 : h + 2 * Bevel().BevelExtent();
    // The width only grows, up to the buttons plus 30 pixels for text: two buttons 17 wide need at
    // least 64.
    resize(std::max(width(), FCustomButtons->Count() * FCustomButtonWidth + 30), height);
}

void TUCLCustomEdit::changeEvent(QEvent* Event)
{
    TUCLBaseEdit::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        AdjustHeight();
}

void TUCLCustomEdit::GetChange(TPersistent* Sender)
{
    TUCLBaseEdit::GetChange(Sender);
    // Of the objects that report here, the bevel is the one that enters the height formula, so it
    // is recognised by its address.
    if (Sender == &Bevel())
        AdjustHeight();
}

void TUCLCustomEdit::TextAssigned()
{
    SetIntegerOption(2, 0);
    // This has to come before UpdateCaret, which measures FDisplayText and would otherwise place
    // the caret by the old text.
    TextChangedAt(1);
    UpdateCaret();
}

void TUCLCustomEdit::TextChangedAt(Integer At)
{
    // Refreshed before the base runs, so whatever the base measures or repaints in response
    // already sees the new string.
    FDisplayText = GetDisplayText();
    TUCLBaseEdit::TextChangedAt(At);
}

void TUCLCustomEdit::EditKeyDown(Word& Key, TUCLEditMode Shift)
{
    // With one line there is nothing above or below, so up and down step through the characters.
    // Key is a reference, so the caller sees the replacement too.
    if (Key == VK_UP)
        Key = VK_LEFT;
    else if (Key == VK_DOWN)
        Key = VK_RIGHT;
    TUCLBaseEdit::EditKeyDown(Key, Shift);
    // Key is tested after the base has run, so a return key that was changed on the way adds
    // nothing to the list.
    if (Key == VK_RETURN && FAutoComplete && (FAutoComplete->AddUnknownOn & aaControlReturn))
        FAutoComplete->AddUnknown(this, GetText());
}

TUCLEditAutoComplete* TUCLCustomEdit::AutoComplete() const
{
    return FAutoComplete;
}

void TUCLCustomEdit::SetAutoComplete(TUCLEditAutoComplete* Value)
{
    FAutoComplete = Value;
}

bool TUCLCustomEdit::AutoCompleteActive() const
{
    return FAutoComplete && FAutoComplete->Enabled && (FAutoComplete->Mode & amText);
}

void TUCLCustomEdit::AfterEdit()
{
    TUCLBaseEdit::AfterEdit();
    if (FAutoComplete)
        FAutoComplete->Complete(this, GetText());
}

bool TUCLCustomEdit::event(QEvent* Event)
{
    // The edit handles the event first; the auto-complete then follows up.
    const bool handled = TUCLBaseEdit::event(Event);
    // The helper is told of the event even if the edit has handled it, and cannot alter the result
    // returned to Qt.
    if (FAutoComplete)
        FAutoComplete->EditEvent(this, Event);
    return handled;
}

void TUCLCustomEdit::focusOutEvent(QFocusEvent* Event)
{
    TUCLBaseEdit::focusOutEvent(Event);
    // Focus that goes to a popup, such as a menu, does not count as leaving the edit, so a
    // half-typed entry is not added then.
    if (Event->reason() != Qt::PopupFocusReason && FAutoComplete && (FAutoComplete->AddUnknownOn & aaControlExit))
        FAutoComplete->AddUnknown(this, GetText());
}

Integer TUCLCustomEdit::TextBaseX() const
{
    // Gives the left end of the text before scrolling. For a rectangle from 3 to 103 and text 40
    // wide this is 63 right-aligned, 33 centred and 3 left-aligned. Text wider than the rectangle
    // can start left of it.
    const TRect& r = TextRect();
    switch (Alignment()) {
    case taRightJustify: return r.Right - TextWidth(FDisplayText);
    case taCenter: return r.Left + (r.Width() - TextWidth(FDisplayText)) / 2;
    case taLeftJustify: break;
    }
    return r.Left;
}

void TUCLCustomEdit::UpdateCaret()
{
    if (!hasFocus() || !Caret().Enabled)
        return;
    using T = TUCLThreeDStyle;
    const TUCL3DCaption& font3D = Font3D();
    const T style = font3D.Style();
    Integer base = TextBaseX() - 1;
    if (style == T::tdSunken || style == T::tdSunkenShadow)
        base += font3D.ShadowDepth();
    else if (style == T::tdRaised || style == T::tdRaisedShadow)
        base += font3D.LightDepth();
    const bool extrudeLeft = (style == T::tdExtrude || style == T::tdExtrudeEnh) &&
                             (font3D.Orientation() == TUCLThreeDOrientation::toBottomLeft ||
                              font3D.Orientation() == TUCLThreeDOrientation::toTopLeft);
    const TRect& r = TextRect();
    // A lambda, because the position is needed again after FScrollOffset has changed. CaretPos
    // counts from 1, so the text before the caret is CaretPos() - 1 characters long. Empty text
    // has nothing to measure, and the alignment alone places the caret.
    const auto caretX = [&] {
        Integer x;
        if (FDisplayText.isEmpty())
            x = Alignment() == taLeftJustify ? r.Left : Alignment() == taRightJustify ? r.Right : r.Left + r.Width() / 2;
        else
            x = TextWidth(FDisplayText.left(CaretPos() - 1)) - FScrollOffset + base;
        return extrudeLeft ? x + font3D.ShadowDepth() : x;
    };
    Integer x = caretX();
    if (x > r.Right) {
        // Scrolls a little further than needed, so the next character does not scroll again at
        // once. With the rectangle from 3 to 103 and x at 110 the offset grows by 7 + 3 + 2 = 12,
        // which puts the caret at 98.
        FScrollOffset += (x - r.Right) + r.Left + 2;
        RepaintText(-1);
    }
    if (x < r.Left && FScrollOffset != 0) {
        // The same to the left, never below 0. With r.Left at 3, x at -10 and an offset of 50, the
        // new offset is 50 - 13 - 2 = 35 and the caret lands at 5.
        FScrollOffset = std::max(FScrollOffset - (std::abs(x) + r.Left) - 2, 0);
        RepaintText(-1);
    }
    x = caretX();
    FCaretPixel = TPoint{x + 1, r.Top};
    SetCaretPixelPos(x + 1, r.Top);
}

Integer TUCLCustomEdit::PosFromPoint(Integer X, Integer)
{
    const Integer base = TextBaseX();
    const Integer length = Integer(FDisplayText.size());
    for (Integer n = 1;; ++n) {
        if (n >= length + 1)
            return n;
        // Compares X with the middle of character n, so a click on its left half gives the
        // position before it and one on its right half the position after. With the base at 3 and
        // characters 10 wide the middles are 8, 18 and 28, and X = 12 gives 2. Beyond the last
        // character, or with empty text, the result is length + 1.
        const Integer middle = base + TextWidth(FDisplayText.left(n)) - FScrollOffset -
                               TextWidth(FDisplayText.mid(n - 1, 1)) / 2;
        if (middle >= X)
            return n;
    }
}

void TUCLCustomEdit::PaintText(QPainter& Painter)
{
    const TRect area = TextAreaRect();
    EraseTextBackground(Painter, area);
    AfterEraseBackground(Painter, area);

    const TRect textRect = TextRect();
    TRect r = textRect;
    Painter.save();
    Painter.setClipRect(QRect(area.Left, area.Top, area.Width(), area.Height()));
    if (FScrollOffset != 0) {
        // Scrolled text starts left of the text rectangle, so the clip is narrowed from the whole
        // area to keep it out of the margin.
        Painter.setClipRect(QRect(r.Left, r.Top, r.Width(), r.Height()));
        r.Left -= FScrollOffset;
    }
    if (Alignment() == taRightJustify)
        r.Left = r.Right - TextWidth(FDisplayText);
    else if (Alignment() == taCenter)
        r.Left = r.Left + (r.Right - r.Left - TextWidth(FDisplayText)) / 2;

    Painter.setFont(CurrentFont());
    const auto drawText = [&](const TRect& at, const QString& s, TColor color) {
        Painter.setPen(ColorToQColor(color));
        PaintCaption3D(Painter, s, &Font3D(), at, DT_SINGLELINE | DT_NOPREFIX, isEnabled() ? pcEnabled : 0);
    };

    // The highlight follows the text's 3D offsets: d to the right, d + e down.
    using T = TUCLThreeDStyle;
    const TUCL3DCaption& font3D = Font3D();
    const Integer light = font3D.LightDepth(), shadow = font3D.ShadowDepth();
    Integer d = 0, e = 0;
    switch (font3D.Style()) {
    case T::tdSunken: e = light; break;
    case T::tdRaised: d = light; break;
    case T::tdSunkenShadow: d = shadow; e = light; break;
    case T::tdRaisedShadow:
    case T::tdExtrudeEnh: d = light; e = shadow; break;
    case T::tdExtrude: d = shadow; break;
    default: break;
    }
    const bool shiftBoth = font3D.Style() == T::tdExtrudeEnh &&
                           (font3D.Orientation() == TUCLThreeDOrientation::toBottomLeft ||
                            font3D.Orientation() == TUCLThreeDOrientation::toTopLeft);
    const Integer dx = shiftBoth ? d + e : d;

    // Positions count from 1 and are limited to the string being drawn. With five characters, a
    // start of 4 and a length of 9, the length becomes 6 - 4 = 2. Empty text gives length 0 and no
    // highlight.
    const Integer selStart = std::clamp(SelStart(), 1, Integer(FDisplayText.size()) + 1);
    const Integer selLength = std::clamp(SelLength(), 0, Integer(FDisplayText.size()) + 1 - selStart);
    const bool highlight = selLength > 0 && !SelectionHidden();
    Integer start = 0, end = 0;
    if (highlight) {
        start = r.Left + TextWidth(FDisplayText.left(selStart - 1));
        end = std::min(r.Left + TextWidth(FDisplayText.left(selStart + selLength - 1)), r.Right);
        const Integer bottom = std::min(r.Top + TextHeight(FDisplayText) + d + e, textRect.Bottom);
        // Filled before any text is drawn, as it would cover the letters otherwise.
        FillRect(Painter, TRect{start + dx, r.Top, end + dx, bottom}, HighlightBack);
    }
    drawText(r, FDisplayText, FontColor());
    // The selected part is drawn a second time over the full text, in the highlight colour. Its
    // start is measured from the same prefix, so the letters fall on those beneath.
    if (highlight)
        drawText(TRect{start, r.Top, end + d + e, r.Bottom}, FDisplayText.mid(selStart - 1, selLength), HighlightText);
    Painter.restore();
}

Integer TUCLCustomEdit::EditMessage(Cardinal Msg, Integer WParam, Integer LParam, AnsiString* Line, TPoint* Point,
                                    TRect* Rect)
{
    // The character travels as its byte in the program's code page.
    if (Msg == EM_GETPASSWORDCHAR)
        return FPasswordChar.isNull() ? 0 : Byte(QStringToAnsi(QString(FPasswordChar)).front());
    if (Msg == EM_SETPASSWORDCHAR) {
        // Only the low byte of WParam is used. Zero becomes a null character, which switches
        // masking off in GetDisplayText.
        SetPasswordChar(Byte(WParam) == 0 ? QChar() : AnsiToQString(AnsiString(1, char(Byte(WParam)))).front());
        return 0;
    }
    return TUCLBaseEdit::EditMessage(Msg, WParam, LParam, Line, Point, Rect);
}
