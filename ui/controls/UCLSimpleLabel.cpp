/*
 * Draws a caption that can blink and can act as a link. Setters that affect the text's extent go
 * through ContentChanged, which resizes the label before the base class reacts; those that affect
 * only its look just repaint. Blinking is a phase flag that the timer flips and Paint reads. In a
 * link mode a left press counts the click and recolours the text, and the release, if still inside
 * the label, runs Click, which opens the target.
 */
#include "ui/controls/UCLSimpleLabel.h"

#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/GdiDraw.h"
#include "ui/controls/UCLGlyph.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace {

// Held in a function so that it is constructed on first use, whatever the order in which other
// static objects are initialised.
TUCLLinkOpener& Opener()
{
    static TUCLLinkOpener opener;
    return opener;
}

bool IsBlank(const AnsiString& S)
{
    return S.find_first_not_of(" \t") == AnsiString::npos;
}

}   // namespace

void SetLinkOpener(TUCLLinkOpener Opener_)
{
    Opener() = std::move(Opener_);
}

bool OpenJumpTarget(const AnsiString& Target)
{
    // An installed opener replaces the desktop entirely: its false is returned as it is, with no
    // second attempt. Setting an empty opener brings the desktop back.
    if (Opener())
        return Opener()(Target);
    return QDesktopServices::openUrl(QUrl::fromUserInput(AnsiToQString(Target)));
}

TUCLBaseLabel::TUCLBaseLabel(QWidget* Parent) : TUCLBaseGraphicControl(Parent), TwinkleColor(clNone), FFontColor(clWindowText)
{
}

TUCLBaseLabel::~TUCLBaseLabel() = default;

void TUCLBaseLabel::SetCaption(const AnsiString& Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    ContentChanged();
}

void TUCLBaseLabel::SetAlignment(TUCLAlignment Value)
{
    FAlignment = Value;
    ContentChanged();
}

void TUCLBaseLabel::SetOptions(TUCLLabelOptions Value)
{
    FOptions = Value;
    ContentChanged();
}

void TUCLBaseLabel::SetFontColor(TColor Value)
{
    FFontColor = Value;
    update();
}

void TUCLBaseLabel::SetFontSmoothing(bool Value)
{
    FFontSmoothing = Value;
    ApplyFontSmoothing();
}

void TUCLBaseLabel::ApplyFontSmoothing()
{
    const QFont::StyleStrategy wanted = FFontSmoothing ? QFont::PreferAntialias : QFont::PreferDefault;
    // This test also ends a loop: setFont below raises FontChange, whose handler calls this method
    // again, and the second pass finds the strategy already in place.
    if (font().styleStrategy() == wanted)
        return;
    QFont f = font();
    f.setStyleStrategy(wanted);
    setFont(f);
}

void TUCLBaseLabel::SetOption(int Index, bool Value)
{
    switch (Index) {
    case 0:
        FAutoSize = Value;
        AdjustBounds();
        break;
    case 1:
        FMultiLine = Value;
        ContentChanged();
        break;
    case 2:
        FShowAccelChar = Value;
        update();
        break;
    case 3:
        FTwinkle = Value;
        if (Value) {
            // The interval is clamped before the cast because Word would wrap: 70000 becomes 65535
            // here, where the bare cast would give 4464. UseGlobalTimer is read only at this
            // point, so set it before turning Twinkle on.
            FTimer = std::make_unique<TUCLTimer>(Word(std::clamp(TwinkleVisible, 1, 65535)),
                                                 [this](TPersistent*) { TwinkleTick(); }, isEnabled(), UseGlobalTimer);
        } else {
            // Blinking may stop in the hidden phase, so the visible one is restored or the text
            // could stay hidden.
            FTimer.reset();
            FPhaseVisible = true;
            update();
        }
        break;
    default: break;
    }
}

void TUCLBaseLabel::TwinkleTick()
{
    FPhaseVisible = !FPhaseVisible;
    // The phase has already flipped, so this sets the length of the one now starting: with
    // TwinkleVisible 1000 and TwinkleInVisible 200 the text shows for 1000 and is hidden for 200.
    // Both values are reread on each tick, so changes take effect while blinking.
    if (FTimer)
        FTimer->SetInterval(Word(std::clamp(FPhaseVisible ? TwinkleVisible : TwinkleInVisible, 1, 65535)));
    if (isVisible())
        update();
}

bool TUCLBaseLabel::IsEmpty() const
{
    return Transparent() && GetLabelText().empty();
}

void TUCLBaseLabel::ContentChanged()
{
    AdjustBounds();
    TUCLBaseGraphicControl::ContentChanged();
}

Cardinal TUCLBaseLabel::TextFlags() const
{
    // Indexed by the alignment's numeric value: rows top, middle, bottom, and left, centre, right
    // within each. Value 5, for example, gives DT_VCENTER with DT_RIGHT. The table must keep the
    // order of TUCLAlignment.
    static constexpr Cardinal alignments[] = {0,          DT_CENTER,  DT_RIGHT,
                                              DT_VCENTER, DT_VCENTER | DT_CENTER, DT_VCENTER | DT_RIGHT,
                                              DT_BOTTOM,  DT_BOTTOM | DT_CENTER,  DT_BOTTOM | DT_RIGHT};
    Cardinal flags = DT_WORDBREAK | DT_EXPANDTABS | alignments[int(FAlignment)];
    if (!FMultiLine)
        flags |= DT_SINGLELINE;
    if (FOptions & loPathEllipsis)
        flags |= DT_PATH_ELLIPSIS;
    if (FOptions & loEndEllipsis)
        flags |= DT_END_ELLIPSIS;
    if (!FShowAccelChar)
        flags |= DT_NOPREFIX;
    return flags;
}

void TUCLBaseLabel::Paint(QPainter& Painter)
{
    // The flag keeps a nested call from painting again. An opaque label with no text is not empty
    // in this sense and still gets its background.
    if (FPainting || IsEmpty())
        return;
    FPainting = true;
    const QString text = AnsiToQString(GetLabelText());
    TRect r = Rect(0, 0, width(), height());
    if (!Transparent())
        FillSolid(Painter);
    const Cardinal flags = TextFlags();
    // DT_VCENTER and DT_BOTTOM work only on single-line text, so for several lines the rectangle
    // itself is moved to the middle or bottom.
    if (FMultiLine && FAlignment > agTopRight)
        r = PlaceCaption(FAlignment, text, const_cast<TUCL3DCaption*>(CaptionFont()), r, font(), true,
                         FShowAccelChar, flags);
    Painter.setFont(font());
    Painter.setBrush(ColorToQColor(Color()));
    if (FPhaseVisible) {
        Painter.setPen(ColorToQColor(FFontColor));
        PaintCaption3D(Painter, text, CaptionFont(), r, flags, isEnabled() ? pcEnabled : 0);
    } else if (TwinkleColor != clNone) {
        // In the hidden phase the text is drawn in TwinkleColor, or not at all when that is
        // clNone.
        Painter.setPen(ColorToQColor(TwinkleColor));
        PaintCaption3D(Painter, text, CaptionFont(), r, flags, isEnabled() ? pcEnabled : 0);
    }
    FPainting = false;
}

// The caption's accelerator moves the focus to FocusControl.
bool TUCLBaseLabel::event(QEvent* Event)
{
    if (Event->type() == QEvent::Shortcut && FShowAccelChar && FocusControl && isEnabled() &&
        FocusControl->focusPolicy() != Qt::NoFocus) {
        FocusControl->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    // A disabled label stops blinking in whichever phase it is in and goes on when enabled again.
    if (Event->type() == QEvent::EnabledChange && FTimer)
        FTimer->SetEnabled(isEnabled());
    if (Event->type() == QEvent::FontChange)
        ApplyFontSmoothing();
    return TUCLBaseGraphicControl::event(Event);
}

TUCLCustomSimpleLabel::TUCLCustomSimpleLabel(QWidget* Parent) : TUCLBaseLabel(Parent)
{
    FFont3D.OnChange = [this](TPersistent*) { ContentChanged(); };
}

TUCLCustomSimpleLabel::~TUCLCustomSimpleLabel()
{
    FFont3D.OnChange = nullptr;
}

void TUCLCustomSimpleLabel::SetUnderline(bool On)
{
    QFont f = font();
    f.setUnderline(On);
    setFont(f);
}

void TUCLCustomSimpleLabel::ResetJumpLook()
{
    FClicks = 0;
    SetFontColor(InActiveColor);
    if (JumpUnderline)
        SetUnderline(true);
}

void TUCLCustomSimpleLabel::SetJumpMode(TUCLJumpModes Value)
{
    FJumpMode = Value;
    if (Value == TUCLJumpModes::jmNone) {
        unsetCursor();
        SetFontColor(clBlack);
        // JumpUnderline is read at the moment of the switch, here and in ResetJumpLook, so
        // changing it later does not alter the font by itself.
        if (JumpUnderline)
            SetUnderline(false);
    } else {
        ResetJumpLook();
        setCursor(Qt::PointingHandCursor);
    }
}

void TUCLCustomSimpleLabel::AdjustBounds()
{
    const QWidget* parent = parentWidget();
    // A label placed in its parent's layout gets its size from there; resizing it here would work
    // against the layout.
    if (!AutoSize() || (parent && parent->layout() && parent->layout()->indexOf(const_cast<TUCLCustomSimpleLabel*>(this)) >= 0))
        return;
    // The current width goes in as the limit at which multi-line text wraps, and at least 1 so
    // that the rectangle is never empty. As it starts at 0,0, its right and bottom serve as the
    // new size.
    TRect r = Rect(0, 0, std::max(width(), 1), std::max(height(), 1));
    MeasureCaption3D(AnsiToQString(GetLabelText()), &FFont3D, r, font(), MultiLine(), ShowAccelChar(), 0,
                     TextFlags());
    resize(r.Right, r.Bottom);
}

void TUCLCustomSimpleLabel::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton && FJumpMode != TUCLJumpModes::jmNone) {
        ++FClicks;
        SetFontColor(ActiveColor);
    }
    TUCLBaseLabel::mousePressEvent(Event);
}

void TUCLCustomSimpleLabel::mouseReleaseEvent(QMouseEvent* Event)
{
    TUCLBaseLabel::mouseReleaseEvent(Event);
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
        Click();
}

void TUCLCustomSimpleLabel::Click()
{
    switch (FJumpMode) {
    case TUCLJumpModes::jmInternet: {
        // A blank Jump falls back on the caption, and only then does an @ make it a mail target:
        // caption a@b gives mailto:a@b, while a Jump containing @ is passed on unchanged.
        AnsiString target = IsBlank(Jump) ? Caption() : Jump;
        if (IsBlank(Jump) && Caption().find('@') != AnsiString::npos)
            target = "mailto:" + Caption();
        // A target nothing opens leaves the label switched off, silently.
        if (!OpenJumpTarget(target)) {
            SetJumpMode(TUCLJumpModes::jmNone);
            setEnabled(false);
        }
        break;
    }
    case TUCLJumpModes::jmApplication: OpenJumpTarget(IsBlank(Jump) ? Caption() : Jump); break;
    default:
        if (OnClick)
            OnClick(this);
        break;
    }
}
