/*
 * Mixes a painted fill into a bitmap and holds the settings that control the mix. The effect
 * object owns an alpha object, which owns the fill, and a change in a child travels up through its
 * OnChange into the owner's SubObjectChanged. ApplyTo hands the alpha object to
 * AlphaBlendWithFill, which paints the fill on a white image of the bitmap's size and lets
 * BlendBitmaps combine the two byte by byte.
 */
#include "ui/controls/UCLBitmapEffect.h"

#include "ui/controls/UCLGraph.h"
#include "platform/NumberText.h"

#include <QPainter>

#include <cmath>

TUCLAlphaObject::TUCLAlphaObject()
{
    FFillObject.OnChange = [this](TPersistent* Sender) { SubObjectChanged(Sender); };
}

TUCLAlphaObject::~TUCLAlphaObject()
{
    // Members are destroyed after this body, so the handler, which captures this, is removed
    // before the fill goes away.
    FFillObject.OnChange = nullptr;
}

void TUCLAlphaObject::SetImageList(TUCLCustomImageList*)
{
    // The argument is ignored, but the list bitmap is still cleared and a change reported, even
    // when nothing was different before.
    UpdateFill();
}

void TUCLAlphaObject::SetImageIndex(Integer)
{
    UpdateFill();
}

void TUCLAlphaObject::SetListIndex(Integer)
{
    UpdateFill();
}

void TUCLAlphaObject::SetStrength(float)
{
    // The first call takes the initial 0.6 to 0.0 and reports it; further calls are silent until
    // Assign brings in another strength.
    if (FStrength == 0.0f)
        return;
    FStrength = 0.0f;
    Changed();
}

// Without an image reference the list bitmap is always cleared.
void TUCLAlphaObject::UpdateFill()
{
    FFillObject.SetListBitmap(QImage());
    SubObjectChanged(&FFillObject);
}

void TUCLAlphaObject::Assign(const TUCLObject& Source)
{
    const auto* src = AssignSource<TUCLAlphaObject, TUCLObject>(*this, Source);
    if (!src)
        return;
    // The bracket covers the fill's assignment, which may report through OnChange, and the plain
    // field copies below, which report nothing themselves.
    BeginUpdate();
    FFillObject.Assign(src->FFillObject);
    TransparentFlag = src->TransparentFlag;
    // Copied directly, because SetStrength would store 0.0 instead of the source's value.
    FStrength = src->FStrength;
    EndUpdate(true);
}

AnsiString TUCLAlphaObject::SummaryText() const
{
    using F = TUCLFillStyle;
    const F style = FFillObject.Style();
    if (style == F::sfNone)
        return "{Disabled}";
    // A style outside these four leaves the kind empty, so the text then reads "{Enabled (),
    // strength: ...".
    const char* kind = style == F::sfBrush                                  ? "brush"
                       : style == F::sfBitmap || style == F::sfBitmapList ? "bmp"
                       : style == F::sfGradient                             ? "grad"
                                                                            : "";
    return AnsiString("{Enabled (") + kind + "), strength: " + FixedPointText(double(FStrength), 3) + "}";
}

TUCLBitmapEffectObject::TUCLBitmapEffectObject()
{
    FAlphaBlend.OnChange = [this](TPersistent* Sender) { SubObjectChanged(Sender); };
}

TUCLBitmapEffectObject::~TUCLBitmapEffectObject()
{
    FAlphaBlend.OnChange = nullptr;
}

void TUCLBitmapEffectObject::SetSwitch(int Index, bool)
{
    if (Index < 0 || Index > 5 || !FSwitches[Index])
        return;
    FSwitches[Index] = false;
    Changed();
}

void TUCLBitmapEffectObject::SetBrightness(Integer)
{
    if (FBrightness == 0)
        return;
    FBrightness = 0;
    Changed();
}

void TUCLBitmapEffectObject::Changed()
{
    // The buffer is marked invalid before the base class reports the change, so a listener that
    // asks BufferValid already gets false.
    InvalidateBuffer();
    TUCLObject::Changed();
}

void TUCLBitmapEffectObject::ApplyTo(QImage& Bitmap) const
{
    AlphaBlendWithFill(const_cast<TUCLAlphaObject&>(FAlphaBlend), Bitmap);
}

void TUCLBitmapEffectObject::Assign(const TUCLObject& Source)
{
    const auto* src = AssignSource<TUCLBitmapEffectObject, TUCLObject>(*this, Source);
    if (!src)
        return;
    BeginUpdate();
    for (int i = 0; i < 6; ++i)
        FSwitches[i] = src->FSwitches[i];
    // The loop above copies all six switches; this one is reset afterwards, so a copy starts
    // unbuffered whatever the source had.
    FSwitches[esBuffered] = false;
    FBrightness = src->FBrightness;
    FAlphaBlend.Assign(src->FAlphaBlend);
    EndUpdate(true);
}

AnsiString TUCLBitmapEffectObject::SummaryText() const
{
    // In the order of switch indices 0 to 3; esBuffered and esMonochrome do not appear in the
    // summary. A fill plus a vertical flip gives "{alpha,FV}".
    static const char* const words[] = {"FV", "FH", "GS", "INV"};
    AnsiString list;
    // Appended piece by piece: gcc 12 at -O3 takes a text put in front of
    // another for a copy of unbounded size (a false -Wstringop-overflow).
    auto add = [&list](const char* w) {
        if (!list.empty())
            list += ',';
        list += w;
    };
    if (FAlphaBlend.FillObject().Style() != TUCLFillStyle::sfNone)
        add("alpha");
    for (int i = 0; i < 4; ++i)
        if (FSwitches[i])
            add(words[i]);
    if (FBrightness != 0)
        add("B");
    AnsiString text = "{";
    text += list.empty() ? AnsiString("Disabled") : list;
    text += '}';
    return text;
}

namespace {

void CheckBlendPixelFormat(const QImage& Bitmap, const char* Name)
{
    // A null image has depth 0 and is therefore refused as well.
    if (Bitmap.depth() != 24 && Bitmap.depth() != 32)
        throw EUCLWrongPixelFormat(AnsiString("Wrong PixelFormat in ") + Name + " bitmap!");
}

// 24 bits per pixel with the bytes in memory order, as the blend addresses them.
QImage To24(const QImage& Image)
{
    return Image.depth() == 24 ? Image : Image.convertToFormat(QImage::Format_RGB888);
}

}   // namespace

void BlendBitmaps(const QImage& Source1, const QImage& Source2, const TRect& R, TPoint TargetPoint, float Strength,
                  QImage& Target, TPoint Source2Point)
{
    CheckBlendPixelFormat(Source1, "Source 1");
    CheckBlendPixelFormat(Source2, "Source 2");
    CheckBlendPixelFormat(Target, "Target");
    const int bpp = Source1.depth() / 8;
    // This shallow copy keeps the original pixels: scanLine on Target detaches it from shared
    // data, so writing a pixel cannot alter a source value read later.
    const QImage src1 = Source1;   // Target may be Source1
    const QImage src2 = Source2.format() == Source1.format() ? Source2 : Source2.convertToFormat(Source1.format());
    if (Target.format() != Source1.format())
        Target = Target.convertToFormat(Source1.format());
    // One entry for each possible difference of two bytes, shifted by 255 to start at index 0.
    // With s1 = 200, s2 = 100 and strength 0.6, entry 355 holds 60 and the result is 160. A
    // strength from 0 to 1 keeps the result between s1 and s2, so it fits a byte.
    Integer table[511];
    for (int d = -255; d <= 255; ++d)
        table[d + 255] = Integer(std::nearbyint(d * double(Strength)));
    for (Integer y = 0; y < R.Height(); ++y) {
        const int y1 = R.Top + y, y2 = Source2Point.Y + y, yt = TargetPoint.Y + y;
        // Rows outside one of the three images are skipped, as are columns below, so R and the
        // points may reach past the edges.
        if (y1 < 0 || y1 >= src1.height() || y2 < 0 || y2 >= src2.height() || yt < 0 || yt >= Target.height())
            continue;
        const uchar* a = src1.constScanLine(y1);
        const uchar* b = src2.constScanLine(y2);
        uchar* t = Target.scanLine(yt);
        for (Integer x = 0; x < R.Width(); ++x) {
            const int x1 = R.Left + x, x2 = Source2Point.X + x, xt = TargetPoint.X + x;
            if (x1 < 0 || x1 >= src1.width() || x2 < 0 || x2 >= src2.width() || xt < 0 || xt >= Target.width())
                continue;
            for (int c = 0; c < 3; ++c) {
                const int s1 = a[x1 * bpp + c], s2 = b[x2 * bpp + c];
                t[xt * bpp + c] = uchar(table[s1 - s2 + 255] + s2);
            }
        }
    }
}

void AlphaBlendWithFill(TUCLAlphaObject& Alpha, QImage& Bitmap)
{
    TUCLFillObject& fill = Alpha.FillObject();
    if (fill.Style() == TUCLFillStyle::sfNone || Bitmap.isNull())
        return;
    QImage painted(Bitmap.size(), QImage::Format_RGB888);
    // Where the fill paints nothing, the bitmap is blended towards white.
    painted.fill(Qt::white);
    {
        // The block ends the painter before the image is read.
        QPainter p(&painted);
        fill.FillRect(p, Rect(0, 0, painted.width(), painted.height()), 0xFFFFFF);
    }
    // The caller's bitmap comes back with 24 bits per pixel, so a 32-bit one loses its fourth byte
    // here.
    Bitmap = To24(Bitmap);
    // Strength is the share of the old bitmap: 0.6 keeps 60 percent of it, and 0.0 leaves just the
    // painted fill.
    BlendBitmaps(Bitmap, painted, Rect(0, 0, Bitmap.width(), Bitmap.height()), TPoint{0, 0}, Alpha.Strength(), Bitmap,
                 TPoint{0, 0});
}
