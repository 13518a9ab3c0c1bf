/*
 * Renders the panel's fill into an image, FBackground, from which the panel and its transparent
 * children take their background, then draws bevel and caption over it. UpdateBackgroundBitmap()
 * alone creates, rebuilds and drops that image. Changes to fill, effects, bevel, caption or font
 * meet in GetChange(), where the sender decides how much is redone. While FLoading is set the
 * image isn't painted; Loaded() clears the flag and forces the first build.
 */
#include "ui/controls/UCLParentPanel.h"

#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/GdiDraw.h"
#include "ui/controls/UCLGlyph.h"
#include "ui/controls/UCLGraph.h"
#include "ui/controls/UCLImageList.h"

#include <QEvent>
#include <QPainter>

TUCLCustomParentPanel::TUCLCustomParentPanel(QWidget* Parent) : TUCLCustomBevelPanel(Parent)
{
}

TUCLCustomParentPanel::~TUCLCustomParentPanel() = default;

bool TUCLCustomParentPanel::SuppliesBackground() const
{
    if (!CurrentTransparent())
        return FBackground != nullptr;
    return TUCLCustomBevelPanel::SuppliesBackground();
}

// True for the panel's own image as well, so the inherited resize and move handling refreshes it
// too.
bool TUCLCustomParentPanel::DrawsParentBackground() const
{
    return FBackground != nullptr || TUCLCustomBevelPanel::SuppliesBackground();
}

bool TUCLCustomParentPanel::PaintBackgroundTo(QPainter& Painter, const TRect& R) const
{
    if (FLoading || !FBackground)
        return false;
    const QRect r(R.Left, R.Top, R.Width(), R.Height());
    // Source and target are one rectangle, so the painter must be in this panel's coordinates: an
    // R starting at 20, 10 shows the image from 20, 10.
    Painter.drawImage(r, *FBackground, r);
    return true;
}

void TUCLCustomParentPanel::PaintBackground(QPainter& Painter)
{
    if (DrawsParentBackground() && PaintBackgroundTo(Painter, Rect(0, 0, width(), height())))
        return;
    TUCLCustomBevelPanel::PaintBackground(Painter);
}

void TUCLCustomParentPanel::resizeEvent(QResizeEvent* Event)
{
    // The rebuild goes before the inherited handler, which calls RefreshBackground() and should
    // find the image in its new size.
    if (!FLoading)
        UpdateBackgroundBitmap(false);
    TUCLCustomBevelPanel::resizeEvent(Event);
}

void TUCLCustomParentPanel::Loaded()
{
    FLoading = false;
    UpdateBackgroundBitmap(true);
}

TUCLCustomPanelFill::TUCLCustomPanelFill(QWidget* Parent) : TUCLCustomParentPanel(Parent), FFontColor(clBtnText)
{
    FFontFX.OnChange = [this](TPersistent* Sender) { GetChange(Sender); };
    FFillObject.OnChange = [this](TPersistent* Sender) { GetChange(Sender); };
    FBackFX.OnChange = [this](TPersistent* Sender) { GetChange(Sender); };
}

TUCLCustomPanelFill::~TUCLCustomPanelFill()
{
    // Unhooked so that a late change in these members can't call GetChange() on a half-destroyed
    // panel.
    FFontFX.OnChange = nullptr;
    FFillObject.OnChange = nullptr;
    FBackFX.OnChange = nullptr;
}

void TUCLCustomPanelFill::SetCaptionAlignment(TUCLAlignment Value)
{
    if (FCaptionAlignment == Value)
        return;
    FCaptionAlignment = Value;
    // A repaint is enough, since the caption isn't part of the background image.
    update();
}

void TUCLCustomPanelFill::SetCaption(const AnsiString& Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    GetChange(nullptr);
}

void TUCLCustomPanelFill::SetFontColor(TColor Value)
{
    if (FFontColor == Value)
        return;
    FFontColor = Value;
    update();
}

void TUCLCustomPanelFill::UpdateBackgroundBitmap(bool Force)
{
    if (Loading())
        return;
    TUCLFillObject* fill = CurrentFillObject();
    if (!fill || fill->IsEmpty() || CurrentTransparent()) {
        if (FBackground) {
            FBackground.reset();
            RefreshBackground();
        }
        return;
    }
    const bool created = !FBackground;
    if (created)
        FBackground = std::make_unique<QImage>();
    // An unforced call keeps an image of the right size, except for a gradient, which is always
    // rebuilt. Going from 200 by 100 to 300 by 100 rebuilds any fill.
    if (!Force && !created && fill->Style() != TUCLFillStyle::sfGradient && FBackground->size() == size())
        return;
    *FBackground = QImage(size(), QImage::Format_RGB888);
    // A new QImage has undefined pixels, so the panel colour goes down first and shows wherever
    // the fill doesn't cover.
    FBackground->fill(ColorToQColor(CurrentColor()));
    {
        // The inner block ends this painter before FBackFX works on the same image.
        QPainter p(FBackground.get());
        fill->FillRect(p, Rect(0, 0, width(), height()), CurrentColor());
    }
    FBackFX.ApplyTo(*FBackground);
}

void TUCLCustomPanelFill::GetChange(TPersistent* Sender)
{
    if (IsUpdating())
        return;
    if (Sender == &FFontFX) {
        // A rotated caption needs an outline font.
        if (FFontFX.Angle() != 0 && !IsTrueTypeFont(font())) {
            QFont f = font();
            f.setFamily(QStringLiteral("Arial"));
            // Sends a FontChange, so changeEvent() enters this branch again before the call
            // returns. The nested pass skips the change once IsTrueTypeFont() accepts the new
            // font.
            setFont(f);
        }
        update();
        RefreshBackground();
        return;
    }
    if (Loading())
        return;
    UpdateBackgroundBitmap(true);
    if (Sender == &Bevel()) {
        // Only the bevel affects the contents margins, so only its changes go on to the inherited
        // handler that recomputes them.
        TUCLCustomParentPanel::GetChange(Sender);
        UpdateTransparentChildren(this);
        return;
    }
    update();
    // A caption or enabled change comes with a null sender and stops before this: the children's
    // background stays the same.
    if (Sender == &FFillObject || Sender == &FBackFX)
        UpdateTransparentChildren(this);
}

void TUCLCustomPanelFill::DrawCaption(QPainter& Painter, TRect R, TUCLAlignment Alignment)
{
    if (FCaption.empty())
        return;
    // Indexed by the alignment's ordinal, so the nine entries must keep the order of
    // TUCLAlignment.
    static constexpr Cardinal formats[] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    const Cardinal format = DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX | formats[int(Alignment)];
    const QString text = AnsiToQString(FCaption);
    // Rotated text needs its rectangle worked out beforehand; at top left, R already serves.
    if (FFontFX.Angle() != 0 && Alignment != agTopLeft)
        R = PlaceCaption(Alignment, text, &FFontFX, R, font(), false, false, format);
    Painter.save();
    Painter.setBrush(Qt::NoBrush);
    Painter.setFont(CurrentFont());
    Painter.setPen(ColorToQColor(FFontColor));
    PaintCaption3D(Painter, text, &FFontFX, R, format, isEnabled() ? pcEnabled : 0);
    Painter.restore();
}

void TUCLCustomPanelFill::Paint(QPainter& Painter)
{
    if (Loading())
        return;
    PaintBackground(Painter);
    TRect r = Rect(0, 0, width(), height());
    // The face controller's bevel shows on a flat panel too; the bevel fills
    // its bands even on a transparent panel.
    if (!Flat() || HasFocus() || TUCLCustomControl::CurrentBevel())
        r = CurrentBevel()->PaintBevel(Painter, r, false);
    DrawCaption(Painter, r, FCaptionAlignment);
}

void TUCLCustomPanelFill::resizeEvent(QResizeEvent* Event)
{
    TUCLCustomParentPanel::resizeEvent(Event);
    // A gradient stretches with the panel, so even a child that hasn't moved now lies over
    // different colours.
    if (FFillObject.Style() == TUCLFillStyle::sfGradient)
        UpdateTransparentChildren(this);
}

void TUCLCustomPanelFill::changeEvent(QEvent* Event)
{
    TUCLCustomParentPanel::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange)
        GetChange(nullptr);
    else if (Event->type() == QEvent::FontChange)
        GetChange(&FFontFX);
}

void TUCLCustomPanelFill::ImageListChanged()
{
    auto* list = dynamic_cast<TUCLCustomImageList*>(ImageList());
    QImage image;
    // With no list or an invalid index the image stays null, and that null image replaces the
    // earlier list bitmap in the fill.
    if (list && list->IsValid(ListIndex(), ImageIndex()))
        list->GetBitmap(ListIndex(), ImageIndex(), &image);
    FFillObject.SetListBitmap(image);
    GetChange(&FFillObject);
}
