/*
 * Runs a button without a window frame of its own look as a state machine: mouse, keyboard and
 * enabling events choose a state, and SetState stores it, decides whether a repaint is needed and
 * starts or stops the hover timer. FPressed is kept apart from the state and records that a button
 * of a group is held down. Siblings under one parent with the same nonzero group index settle
 * through NotifyGroup and ButtonPressed which of them stays pressed. Changes of caption, glyph,
 * font or layout end in ContentChanged. A press either opens the drop-down menu or captures the
 * mouse until the release, which raises the click.
 */
#include "ui/controls/UCLBaseGraphicButton.h"

#include "platform/Colors.h"
#include "platform/Fonts.h"
#include "platform/PopupMenu.h"
#include "ui/controls/UCLGraph.h"
#include "ui/controls/UCLImageList.h"

#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QToolTip>

TUCLBaseGraphicButton::TUCLBaseGraphicButton(QWidget* Parent)
    : TUCLBaseControl(Parent), FFontColor(clBtnText), FEnterColor(clHighlightText)
{
    FButtonLayout.OnChange = [this](TPersistent*) { ContentChanged(); };
    // The flag tells FontChanged that the effect and not the font changed, which decides which of
    // the two gives way.
    FFontFX.OnChange = [this](TPersistent*) { FontChanged(true); };
    FGlyph.OnChange = [this](TUCLGlyph*) { ContentChanged(); };
    resize(25, 25);
    // Without tracking, Qt reports moves only while a button is held, and mouseMoveEvent could not
    // turn an idle button hot.
    setMouseTracking(true);
}

TUCLBaseGraphicButton::~TUCLBaseGraphicButton()
{
    // Timers and handlers all capture this, so they are dropped before the members they use are
    // destroyed.
    FHoverTimer.reset();
    FRepeatTimer.reset();
    FButtonLayout.OnChange = nullptr;
    FFontFX.OnChange = nullptr;
    FGlyph.OnChange = nullptr;
}

void TUCLBaseGraphicButton::SetCaption(const QString& Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    // Reads the new FCaption, so it must follow the assignment.
    UpdateShortcut();
    ContentChanged();
}

void TUCLBaseGraphicButton::SetFontColor(TColor Value)
{
    if (FFontColor == Value)
        return;
    FFontColor = Value;
    ContentChanged();
}

void TUCLBaseGraphicButton::SetUseCaption(bool Value)
{
    if (FUseCaption == Value)
        return;
    FUseCaption = Value;
    ContentChanged();
}

void TUCLBaseGraphicButton::SetEnterColor(TColor Value)
{
    if (FEnterColor == Value)
        return;
    FEnterColor = Value;
    ContentChanged();
}

void TUCLBaseGraphicButton::SetEnterColorChange(bool Value)
{
    if (FEnterColorChange == Value)
        return;
    FEnterColorChange = Value;
    ContentChanged();
}

void TUCLBaseGraphicButton::SetMultiLine(bool Value)
{
    if (FMultiLine == Value)
        return;
    FMultiLine = Value;
    ContentChanged();
}

void TUCLBaseGraphicButton::SetDropDownMenu(QMenu* Value)
{
    if (FDropDownMenu == Value)
        return;
    FDropDownMenu = Value;
    // The menu has no effect on the look unless the separate drop-down part is shown.
    if (FDropDownCombo)
        ContentChanged();
}

void TUCLBaseGraphicButton::SetDropDownIndent(Integer Value)
{
    if (FDropDownIndent == Value)
        return;
    FDropDownIndent = Value;
    ContentChanged();
}

void TUCLBaseGraphicButton::SetDropDownRight(bool Value)
{
    if (FDropDownRight == Value)
        return;
    FDropDownRight = Value;
    ContentChanged();
}

void TUCLBaseGraphicButton::SetDropDownCombo(bool Value)
{
    if (FDropDownCombo == Value)
        return;
    FDropDownCombo = Value;
    // The button grows by the drop-down part and shrinks by the same amount: 25 wide with a part
    // of 13 becomes 38, and 25 again when switched off.
    resize(width() + (Value ? FDropDownComboWidth : -FDropDownComboWidth), height());
    ContentChanged();
}

void TUCLBaseGraphicButton::SetDropDownComboWidth(Integer Value)
{
    if (FDropDownComboWidth == Value)
        return;
    // Needs the old part width, so it runs before the assignment: 38 wide, going from 13 to 15,
    // becomes 38 + 15 - 13 = 40.
    if (FDropDownCombo)
        resize(width() + Value - FDropDownComboWidth, height());
    FDropDownComboWidth = Value;
    ContentChanged();
}

void TUCLBaseGraphicButton::SetGroupIndex(Integer Value)
{
    if (FGroupIndex == Value)
        return;
    FGroupIndex = Value;
    // A pressed button that joins a group releases the member pressed there, and the group takes
    // over this button's FAllowAllUp.
    NotifyGroup();
}

void TUCLBaseGraphicButton::SetAllowAllUp(bool Value)
{
    if (FAllowAllUp == Value)
        return;
    FAllowAllUp = Value;
    NotifyGroup();
}

void TUCLBaseGraphicButton::SetPressed(bool Value)
{
    // Outside a group a button cannot stay down, so a request to press it is turned into a
    // release.
    if (FGroupIndex == 0)
        Value = false;
    // A pressed button whose group must keep one down refuses to be released here; it comes up
    // only when a sibling is pressed, through ButtonPressed.
    if (Value == FPressed || (FPressed && !FAllowAllUp))
        return;
    // Stored before SetState and NotifyGroup, since both read FPressed.
    FPressed = Value;
    if (Value) {
        SetState(bsDown, true);
        NotifyGroup();
    } else {
        SetState(bsUp, true);
    }
}

void TUCLBaseGraphicButton::NotifyGroup()
{
    if (FGroupIndex == 0 || !parentWidget())
        return;
    // Reaches direct children of the same parent only. The sender is among them and is sorted out
    // by ButtonPressed.
    for (QObject* child : parentWidget()->children())
        if (auto* button = qobject_cast<TUCLBaseGraphicButton*>(child))
            button->ButtonPressed(this);
}

void TUCLBaseGraphicButton::ButtonPressed(TUCLBaseGraphicButton* Sender)
{
    if (Sender == this || Sender->FGroupIndex != FGroupIndex)
        return;
    if (Sender->FPressed && FPressed) {
        // Cleared directly, because SetPressed would refuse the release when FAllowAllUp is off. A
        // hot button stays hot only if its glyph has a hot look.
        FPressed = false;
        const Byte state = FState == bsHot && GlyphChangesOnHot() ? bsHot : isEnabled() ? bsUp : bsDisabled;
        SetState(state, true);
    }
    // Copied even when nothing was released, so that all members of the group share one setting.
    FAllowAllUp = Sender->FAllowAllUp;
}

void TUCLBaseGraphicButton::SetGlyph(const QImage& Value)
{
    // The list is detached first, so that its later changes cannot replace the bitmap set here.
    SetImageList(nullptr);
    FGlyph.SetBitmap(Value);
    ContentChanged();
}

void TUCLBaseGraphicButton::SetNumGlyphs(Integer Value)
{
    if (Value == FGlyph.NumGlyphs())
        return;
    FGlyph.SetNumGlyphs(Value);
    ContentChanged();
}

void TUCLBaseGraphicButton::ImageListChanged()
{
    // Without a list, or with a controller of another kind, the glyph stays as it is.
    auto* list = dynamic_cast<TUCLCustomImageList*>(ImageList());
    if (!list)
        return;
    // Stays null for an index outside the list, which clears the old glyph instead of leaving a
    // stale picture.
    QImage image;
    if (list->IsValid(ListIndex(), ImageIndex()))
        list->GetBitmap(ListIndex(), ImageIndex(), &image);
    FGlyph.SetBitmap(image);
    ContentChanged();
}

void TUCLBaseGraphicButton::FontChanged(bool FromFontFX)
{
    // A turned caption needs an outline font.
    if (FFontFX.Angle() != 0 && !IsTrueTypeFont(font())) {
        // The newer setting wins: an angle just set replaces the font's family by Arial, while a
        // font just set resets the angle to 0. The setFont call comes back here through
        // changeEvent with FromFontFX false.
        if (FromFontFX) {
            QFont f = font();
            f.setFamily(QString::fromLatin1(ArialFamily));
            setFont(f);
        } else {
            FFontFX.SetAngle(0);
        }
    }
    ContentChanged();
}

void TUCLBaseGraphicButton::SetState(Byte S, bool Force)
{
    if (!Force && S == FState)
        return;
    const auto between = [&](Byte a, Byte b) { return (FState == a && S == b) || (FState == b && S == a); };
    // Two kinds of change are stored without drawing: up to hot and back when nothing in the look
    // depends on it, and hot to down and back when the glyph has fewer than 3 pictures. Force
    // skips the early return above, not these tests.
    bool repaint = true;
    if (between(bsUp, bsHot) && !GlyphChangesOnHot() && !FaceChangesOnHot() && FGlyph.NumGlyphs() <= 2 &&
        !FEnterColorChange && !IsSpecialShape())
        repaint = false;
    if (FGlyph.NumGlyphs() < 3 && between(bsHot, bsDown))
        repaint = false;
    // Remembers where MouseExit returns to. Turning hot from bsDown keeps bsDown; turning hot from
    // any other state, such as bsDropped, records bsUp.
    FPreviousState = S == bsHot && FState != bsDown ? Byte(bsUp) : FState;
    const Byte before = FState;
    FState = S;
    if (repaint && isVisible())
        ContentChanged();
    // The timer lives only while the button is hot. This reset can happen inside the timer's own
    // tick, when CheckMouseLeave sets bsUp.
    if (before == bsHot && S != bsHot)
        FHoverTimer.reset();
    // Polls the cursor, so the hot look ends even if no leave event arrives. A pressed button
    // needs no polling, and a running timer is kept.
    if (S == bsHot && !FPressed && !FHoverTimer)
        FHoverTimer = std::make_unique<TUCLTimer>(Word(100), [this](TPersistent*) { CheckMouseLeave(); }, true,
                                                  UseGlobalTimer);
}

bool TUCLBaseGraphicButton::CursorInside() const
{
    // Asks for the cursor's present position, so it works outside mouse events too, as the hover
    // timer requires.
    const QPoint p = mapFromGlobal(QCursor::pos());
    return p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() <= height();
}

void TUCLBaseGraphicButton::CheckMouseLeave()
{
    if (!CursorInside() && isEnabled() && !FPressed)
        SetState(bsUp, false);
}

void TUCLBaseGraphicButton::Click()
{
    if (OnClick)
        OnClick(this);
}

void TUCLBaseGraphicButton::DropDown()
{
    // The state doubles as a guard: while the menu is open, a second call does nothing.
    if (!FDropDownMenu || FState == bsDropped)
        return;
    SetState(bsDropped, false);
    if (OnDropDown)
        OnDropDown(this);
    // The menu may be gone after the drop-down event.
    if (FDropDownMenu) {
        // Opens beside the button or below it. For a button of 25 by 25 with indent 0 that is (25,
        // 0) or (0, 25) in its own coordinates.
        const QPoint at = FDropDownRight ? QPoint(width(), FDropDownIndent) : QPoint(FDropDownIndent, height());
        PopupMenuAt(*FDropDownMenu, mapToGlobal(at));
    }
    // Set without looking at the cursor; if it is elsewhere by now, the hover timer takes the
    // button back to bsUp.
    SetState(bsHot, false);
}

void TUCLBaseGraphicButton::RepeatTimerTick()
{
    // Dragging off the button changes the state, which pauses the clicks while the timer runs on;
    // coming back to bsPushed resumes them.
    if (FState != bsPushed)
        return;
    // The timer starts with RepeatingDelay; from the first effective tick on, RepeatingInterval
    // applies.
    FRepeatTimer->SetInterval(RepeatingInterval);
    DoRepeatClick();
}

void TUCLBaseGraphicButton::mousePressEvent(QMouseEvent* Event)
{
    TUCLBaseControl::mousePressEvent(Event);
    if (Event->button() != Qt::LeftButton || !isEnabled())
        return;
    if (FDropDownMenu) {
        // A press while the menu is open closes the dropped state instead of opening the menu
        // again.
        if (FState == bsDropped) {
            SetState(bsHot, false);
            return;
        }
        // With a separate part, only its strip at the right opens the menu: at 38 wide with a part
        // of 13, from x = 25 on. Both returns come before FCaptured is set, so the release raises
        // no click.
        if (!FDropDownCombo || Event->position().x() >= width() - FDropDownComboWidth) {
            DropDown();
            return;
        }
    }
    FCaptured = true;
    if (FState == bsHot && FPreviousState == bsDown && FGroupIndex != 0) {
        SetState(bsDown, false);
    } else if (!FPressed) {
        SetState(bsPushed, false);
        if (RepeatedClick) {
            // The first click comes with the press itself; mouseReleaseEvent therefore raises none
            // when RepeatedClick is set.
            DoRepeatClick();
            FRepeatTimer = std::make_unique<TUCLTimer>(RepeatingDelay, [this](TPersistent*) { RepeatTimerTick(); },
                                                       true, UseGlobalTimer);
        }
    }
}

void TUCLBaseGraphicButton::mouseMoveEvent(QMouseEvent* Event)
{
    if (FState == bsDropped)
        return;
    TUCLBaseControl::mouseMoveEvent(Event);
    if (!isEnabled())
        return;
    const QPoint p = Event->position().toPoint();
    const bool inside = p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height();
    // While captured, the button follows the cursor: down or pushed inside, up outside. A group
    // button that is not in bsPushed keeps its state outside, so a held one does not appear
    // released.
    if (FCaptured && (inside || FGroupIndex == 0 || FState == bsPushed))
        SetState(inside ? (FPressed ? bsDown : bsPushed) : bsUp, false);
    if (inside && FState == bsUp)
        SetState(bsHot, false);
}

void TUCLBaseGraphicButton::mouseReleaseEvent(QMouseEvent* Event)
{
    if (FState == bsDropped)
        return;
    TUCLBaseControl::mouseReleaseEvent(Event);
    if (Event->button() != Qt::LeftButton || !FCaptured)
        return;
    FCaptured = false;
    FRepeatTimer.reset();
    const QPoint p = Event->position().toPoint();
    const bool inside = p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() <= height();
    Byte state;
    if (inside) {
        if (FGroupIndex != 0) {
            // Clicking the held button of a group that must keep one down changes nothing and
            // raises no click.
            if (FPressed && !FAllowAllUp)
                return;
            SetPressed(!FPressed);
            state = FPressed ? bsDown : bsUp;
        } else {
            state = isEnabled() ? Byte(bsHot) : FState;
        }
        // A glyph without hot pictures gets its final state before Click, so the handler already
        // sees it. Otherwise the state is set after Click, at the end.
        if (FGlyph.NumGlyphs() < 3 && !GlyphChangesOnHot())
            SetState(state, false);
    } else {
        // Released outside: a held group button returns to bsDown, any other to bsUp, and the
        // disabled states are left alone.
        state = FGroupIndex != 0 && FPressed ? bsDown : bsUp;
        if (FState != bsDisabled && FState != bsDownDisabled)
            SetState(state, false);
    }
    if (inside && !RepeatedClick)
        Click();
    // The cursor is queried anew instead of using the event's position, because the handler may
    // have run for a while.
    if (FGlyph.NumGlyphs() > 2 || GlyphChangesOnHot())
        SetState(CursorInside() ? Byte(bsHot) : state, false);
}

void TUCLBaseGraphicButton::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // Qt replaces the second press of a double click by this event; passing it on lets rapid
    // clicks count one by one.
    mousePressEvent(Event);
    if (FPressed && OnDblClick)
        OnDblClick(this);
}

void TUCLBaseGraphicButton::MouseEnter()
{
    TUCLBaseControl::MouseEnter();
    if (!isEnabled())
        return;
    // The state stays the same, so Force is needed to get past SetState's early return and repaint
    // the hover look.
    if (FState == bsDown && HotWhileDown())
        SetState(bsDown, true);
    else if (FState == bsUp)
        SetState(bsHot, false);
}

void TUCLBaseGraphicButton::MouseExit()
{
    TUCLBaseControl::MouseExit();
    // Goes back to bsDown or bsUp, as SetState recorded when the button turned hot.
    if (FState == bsHot)
        SetState(FPreviousState, false);
    else if (FState == bsDown && HotWhileDown())
        SetState(bsDown, true);
    if (HideHint)
        QToolTip::hideText();
}

void TUCLBaseGraphicButton::changeEvent(QEvent* Event)
{
    TUCLBaseControl::changeEvent(Event);
    // The disabled states come in two forms, so a held button still looks held and returns to
    // bsDown when enabled again.
    if (Event->type() == QEvent::EnabledChange)
        SetState(isEnabled() ? (FPressed ? bsDown : bsUp) : (FPressed ? bsDownDisabled : bsDisabled), true);
    else if (Event->type() == QEvent::FontChange)
        FontChanged(false);
}

void TUCLBaseGraphicButton::DrawCaptionAndGlyph(QPainter& Canvas, const TRect& R)
{
    Canvas.setFont(font());
    // The enter colour applies to pressed, held and dropped buttons too, not just to hot ones.
    const bool entered = FState == bsHot || FState == bsDown || FState == bsPushed || FState == bsDropped;
    Canvas.setPen(ColorToQColor(FEnterColorChange && entered ? FEnterColor : FFontColor));
    const Cardinal options = isEnabled() ? goEnabled : 0;
    const Cardinal format = layoutDirection() == Qt::RightToLeft ? 0x00020000 : 0;   // DT_RTLREADING
    FGlyph.Paint(Canvas, GetCaptionText(), &FFontFX, R, FState, FButtonLayout, options, FMultiLine, format);
}

void TUCLBaseGraphicButton::UpdateShortcut()
{
    // The old shortcut goes first, or the former key would stay active beside the new one. A
    // caption such as "&Open" gives Alt+O; one without a mnemonic leaves no shortcut.
    delete FShortcut;
    FShortcut = nullptr;
    const QKeySequence key = QKeySequence::mnemonic(FCaption);
    if (key.isEmpty())
        return;
    FShortcut = new QShortcut(key, this);
    connect(FShortcut, &QShortcut::activated, this, [this] { Accelerator(); });
}

void TUCLBaseGraphicButton::Accelerator()
{
    // The shortcut is checked against the button and its parent at the moment it fires.
    if (!isEnabled() || !isVisible() || !parentWidget() || !parentWidget()->isEnabled())
        return;
    if (FDropDownMenu) {
        if (FState == bsDropped)
            SetState(bsHot, false);
        else
            DropDown();
    } else if (FGroupIndex != 0) {
        // Follows the group rule of SetPressed, but raises Click only when the button goes down; a
        // mouse release also clicks when it comes up.
        if (FAllowAllUp || FState != bsDown) {
            SetPressed(!FPressed);
            if (FPressed)
                Click();
        }
    } else {
        Click();
    }
}
