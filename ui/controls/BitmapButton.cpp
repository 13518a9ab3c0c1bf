/*
 * Paints a push button with glyph, caption, frame and menu mark, and turns mouse, keyboard and
 * timer events into clicks. The event handlers only change state flags such as FHot, FPressed and
 * FClicked and ask for a repaint; paintEvent then derives the whole look from them, with
 * PlaceGlyphAndCaption doing the geometry. A mouse release, the accelerator shortcut and the
 * dialog keys meet in Click, which runs the handler and then the action of the button's kind.
 * Buttons of one window share Enter through FActive, which follows the focus. Built-in pictures
 * and the hover sound are made in code on first use.
 */
#include "ui/controls/BitmapButton.h"

#include "platform/AnsiText.h"
#include "platform/GdiDraw.h"
#include "platform/HtmlHelp.h"
#include "platform/SoundPlayback.h"
#include "ui/controls/Frame3D.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace {

// ---- The control's pictures -------------------------------------------------

// The background of every picture: the bottom-left pixel, which marks the
// transparent colour.
constexpr QRgb PictureKey = 0xFFFF00FF;
constexpr int GlyphSize = 16;

enum class TPicture { Check, Cross, Help, No, Exit, Retry, Ignore, All, Silly };

// Draws the coloured form of a picture on the key colour. No shape may touch pixel (0, 15),
// because Masked reads the transparent colour there.
QImage DrawPicture(TPicture picture)
{
    QImage image(GlyphSize, GlyphSize, QImage::Format_RGB32);
    image.fill(PictureKey);
    QPainter p(&image);
    // Smoothed edges would blend with the key colour; those mixed pixels would no longer equal it
    // and would stay visible as a fringe after Masked.
    p.setRenderHint(QPainter::Antialiasing, false);
    auto pen = [&p](QRgb color, int width) { p.setPen(QPen(QColor::fromRgb(color), width, Qt::SolidLine, Qt::RoundCap)); };
    switch (picture) {
    case TPicture::Check:
        pen(0xFF008000, 3);
        p.drawPolyline(QPolygon({QPoint(3, 8), QPoint(6, 12), QPoint(13, 3)}));
        break;
    case TPicture::All:
        pen(0xFF008000, 2);
        p.drawPolyline(QPolygon({QPoint(1, 8), QPoint(4, 12), QPoint(9, 3)}));
        p.drawPolyline(QPolygon({QPoint(6, 8), QPoint(9, 12), QPoint(14, 3)}));
        break;
    case TPicture::Cross:
        pen(0xFFC00000, 3);
        p.drawLine(4, 4, 11, 11);
        p.drawLine(11, 4, 4, 11);
        break;
    case TPicture::Help: {
        pen(0xFF0000C0, 2);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // This starts at the left, runs clockwise over the top and ends at the bottom, where the
        // stem begins.
        p.drawArc(QRect(4, 1, 8, 7), 180 * 16, -270 * 16);
        p.drawLine(8, 8, 8, 10);
        p.drawPoint(8, 13);
        break;
    }
    case TPicture::No:
        pen(0xFFC00000, 2);
        p.drawEllipse(QRect(2, 2, 11, 11));
        p.drawLine(4, 11, 11, 4);
        break;
    case TPicture::Exit:
        pen(0xFF404040, 1);
        p.drawRect(QRect(2, 2, 7, 11));
        pen(0xFF008000, 2);
        p.drawLine(6, 8, 13, 8);
        p.drawPolyline(QPolygon({QPoint(11, 5), QPoint(14, 8), QPoint(11, 11)}));
        break;
    case TPicture::Retry:
        pen(0xFF0000C0, 2);
        // From the top counter-clockwise to the right side, so the upper right quarter stays open
        // and the arrow head sits at the top end.
        p.drawArc(QRect(3, 3, 10, 10), 90 * 16, 270 * 16);
        p.drawPolyline(QPolygon({QPoint(8, 1), QPoint(10, 3), QPoint(8, 5)}));
        break;
    case TPicture::Ignore:
        pen(0xFFC08000, 3);
        p.drawLine(8, 2, 8, 9);
        p.drawPoint(8, 13);
        break;
    case TPicture::Silly:
        pen(0xFF806000, 1);
        p.setBrush(QColor::fromRgb(0xFFFFE000));
        p.drawEllipse(QRect(1, 1, 13, 13));
        p.drawPoint(5, 5);
        p.drawPoint(10, 5);
        p.drawArc(QRect(4, 5, 8, 6), 200 * 16, 140 * 16);
        break;
    }
    return image;
}

// The normal-state pictures are the hot ones in grey.
QImage Greyed(QImage image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (c != PictureKey) {
                const int g = qGray(c);
                image.setPixel(x, y, qRgb(g, g, g));
            }
        }
    return image;
}

// Each picture is drawn once per state and kept. Entries of a std::map do not move, so a returned
// reference stays valid while others are added.
const QImage& Picture(TPicture picture, bool hot)
{
    static std::map<std::pair<TPicture, bool>, QImage> cache;
    auto& image = cache[{picture, hot}];
    if (image.isNull())
        image = hot ? DrawPicture(picture) : Greyed(DrawPicture(picture));
    return image;
}

// The pop-up mark: a small arrow pointing down.
const QImage& MarkPicture()
{
    static const QImage image = [] {
        QImage mark(7, 4, QImage::Format_RGB32);
        mark.fill(PictureKey);
        // Row 0 covers x 0 to 6, row 1 covers 1 to 5, and row 3 only x 3. The bottom-left pixel
        // therefore keeps the key colour Masked looks for.
        for (int row = 0; row < 4; ++row)
            for (int x = row; x < 7 - row; ++x)
                mark.setPixel(x, row, qRgb(0, 0, 0));
        return mark;
    }();
    return image;
}

// The hover sound "PREKO": a short soft click, 16-bit mono PCM.
QByteArray HoverSoundWave()
{
    constexpr int Rate = 22050;
    constexpr int Samples = Rate / 25;   // 40 ms
    constexpr double Pitch = 1200.0;
    QByteArray wave;
    // Appends the low bytes of value, lowest first, as WAV files need: 22050 is 0x5622 and in four
    // bytes becomes 22 56 00 00.
    auto put = [&wave](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wave.append(char((value >> (8 * i)) & 0xFF));
    };
    wave.append("RIFF");
    // The RIFF size counts everything after itself: 4 bytes for WAVE, 24 for the format chunk, 8
    // for the data header, then the samples. With 882 samples that is 36 + 1764 = 1800.
    put(36 + 2 * Samples, 4);
    wave.append("WAVEfmt ");
    put(16, 4);
    put(1, 2);          // PCM
    put(1, 2);          // mono
    put(Rate, 4);
    put(2 * Rate, 4);   // bytes per second
    put(2, 2);          // bytes per sample
    put(16, 2);         // bits per sample
    wave.append("data");
    put(2 * Samples, 4);
    for (int i = 0; i < Samples; ++i) {
        const double t = double(i) / Rate;
        // The exponential fades the tone from a peak below 6000 to under one hundredth of that at
        // 40 ms, so the sound does not break off with a step.
        const double sample = 6000.0 * std::exp(-t * 120.0) * std::sin(2.0 * std::numbers::pi * Pitch * t);
        // Going through qint16 and the mask keeps the two's complement bits of negative samples:
        // -2 is written as FE FF.
        put(quint32(qint16(std::lround(sample))) & 0xFFFF, 2);
    }
    return wave;
}

// The hover sound as a file of its own for the run; empty when it cannot be
// written (the button then stays silent).
const AnsiString& HoverSoundFile()
{
    // Declared before name, whose initialiser writes into it, and static so that the folder
    // outlives every playback. The name is worked out once, so a failed write is not tried again.
    static QTemporaryDir folder;
    static const AnsiString name = [] {
        if (!folder.isValid())
            return AnsiString();
        QFile file(folder.filePath(QStringLiteral("preko.wav")));
        const QByteArray wave = HoverSoundWave();
        if (!file.open(QIODevice::WriteOnly) || file.write(wave) != wave.size())
            return AnsiString();
        return QStringToAnsi(file.fileName());
    }();
    return name;
}

// What a predefined kind gives a button: SetButtonKind takes the caption and picture, Click takes
// the modal result.
struct TKindInfo {
    const char* Caption;
    TPicture Picture;
    Integer ModalResult;   // 0: none
};

// A result of 0 means that the kind does not end a dialog; Click then tests for skClose and skHelp
// itself. For skCustom the answer is neutral, and its picture is not used because SetButtonKind
// returns before asking.
TKindInfo KindInfo(TZVQCustomButton::TKind kind)
{
    using B = TZVQCustomButton;
    switch (kind) {
    case B::skOK: return {"OK", TPicture::Check, 1};
    case B::skCancel: return {"Cancel", TPicture::Cross, 2};
    case B::skHelp: return {"&Help", TPicture::Help, 0};
    case B::skYes: return {"&Yes", TPicture::Check, 6};
    case B::skNo: return {"&No", TPicture::No, 7};
    case B::skClose: return {"&Close", TPicture::Exit, 0};
    case B::skAbort: return {"Abort", TPicture::Cross, 3};
    case B::skRetry: return {"&Retry", TPicture::Retry, 4};
    case B::skIgnore: return {"&Ignore", TPicture::Ignore, 5};
    case B::skAll: return {"&All", TPicture::All, 8};
    case B::skSilly: return {"&Silly", TPicture::Silly, 0};
    case B::skCustom: break;
    }
    return {"", TPicture::Check, 0};
}

// ---- Drawing helpers --------------------------------------------------------

// The picture with its transparent colour (the bottom-left pixel) cleared.
QImage Masked(const QImage& picture)
{
    // The conversion gives every pixel an alpha value, without which writing 0 would mean black
    // instead of transparent. A null image is handed back before the corner pixel is read.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == key)
                image.setPixel(x, y, 0);
    return image;
}

// The opaque pixels of a masked picture in one colour.
QImage Silhouette(const QImage& masked, TColor color)
{
    QImage s = masked;
    // The colour is fully opaque, so a half-transparent pixel of the source also becomes solid.
    const QRgb c = ColorToQColor(color).rgb();
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (qAlpha(s.pixel(x, y)) != 0)
                s.setPixel(x, y, c);
    return s;
}

// The disabled look: a light copy one pixel down and right, then the dark one over it. In the
// other order the light copy would cover the dark shape.
void DrawEmbossed(QPainter& p, QPoint at, const QImage& masked)
{
    p.drawImage(at + QPoint(1, 1), Silhouette(masked, clBtnHighlight));
    p.drawImage(at, Silhouette(masked, clBtnShadow));
}

// Right and Bottom are exclusive, hence the - 1 for the far edges. Stepping by two leaves gaps
// that give the dotted line.
void DrawFocusRect(QPainter& p, const TRect& r)
{
    for (int x = r.Left; x < r.Right; x += 2) {
        p.fillRect(x, r.Top, 1, 1, Qt::black);
        p.fillRect(x, r.Bottom - 1, 1, 1, Qt::black);
    }
    for (int y = r.Top; y < r.Bottom; y += 2) {
        p.fillRect(r.Left, y, 1, 1, Qt::black);
        p.fillRect(r.Right - 1, y, 1, 1, Qt::black);
    }
}

// Answers the upper-case letter after the first single ampersand, or a null QChar when there is
// none. A double ampersand is skipped as a pair, so "A && &b" gives B, and one at the very end is
// ignored.
QChar Accelerator(const QString& caption)
{
    for (int i = 0; i + 1 < caption.size(); ++i)
        if (caption[i] == '&') {
            if (caption[i + 1] != '&')
                return caption[i + 1].toUpper();
            ++i;
        }
    return {};
}

}   // namespace

// ---- Placement --------------------------------------------------------------

Integer GlyphCountForSize(QSize size, Integer current)
{
    // A glyph may be a strip of square images side by side: 32x16 gives 2 and 64x16 gives 4, while
    // 80x16 would give 5 and counts as one picture. A wide size that does not divide evenly, such
    // as 40x16, keeps the current count.
    const int w = size.width(), h = size.height();
    if (h <= 0 || w < h || w < 2 * h)
        return 1;
    if (w % h == 0)
        return w / h > 4 ? 1 : w / h;
    return current;
}

// Works out the rectangles without painting; parts that are not shown stay empty, which the caller
// tests. Press shifts glyph and caption alike, and a positive SpacingLayout moves the pair towards
// the glyph's side.
TZVQPlacement PlaceGlyphAndCaption(const TZVQPlacementInput& in)
{
    using B = TZVQCustomButton;
    TZVQPlacement out;
    const QRect& c = in.Content;
    const int cw = c.width(), ch = c.height();
    const int w = in.GlyphSize.width(), h = in.GlyphSize.height();
    const int tw = in.TextSize.width(), th = in.TextSize.height();
    const int p = in.Press, s = in.Spacing, l = in.SpacingLayout;
    const bool glyph = !in.GlyphSize.isEmpty();
    const bool caption = !in.TextSize.isEmpty();

    if (glyph && !caption) {
        // With a menu mark the glyph moves five pixels left to make room for the mark at its
        // right.
        out.Glyph = QRect(c.left() + (cw - w) / 2 + p - (in.PopupMenuMark ? 5 : 0), c.top() + (ch - h) / 2 + p, w, h);
    } else if (caption && !glyph) {
        out.Caption = QRect(c.left() + (cw - tw) / 2 + p, c.top() + (ch - th) / 2 + p, tw, th);
    } else if (glyph && caption) {
        QPoint g, r;
        switch (in.Layout) {
        case B::blGlyphLeft:
            // Glyph and caption are centred as if they touched; Spacing then pushes only the
            // caption away. For a 75x25 content at the origin, a 16x16 glyph, a 20x13 text,
            // spacing 4 and no other offset, the glyph lands at (19, 4) and the caption at (39,
            // 5).
            g = {c.left() + (cw - w - tw) / 2 - l + p, c.top() + (ch - h) / 2 + p};
            r = {g.x() + w + s, g.y() + (h - th) / 2};
            break;
        case B::blGlyphRight:
            // The mirror case: with the same numbers the glyph lands at x = 39 and the caption at
            // 39 - 20 - 4 = 15.
            g = {c.left() + (cw - w + tw) / 2 + l + p, c.top() + (ch - h) / 2 + p};
            r = {g.x() - tw - s, g.y() + (h - th) / 2};
            break;
        case B::blGlyphBottom:
            g = {c.left() + (cw - w) / 2 + p, c.top() + (ch - h) / 2 + th / 2 + l + p};
            r = {g.x() + w / 2 - tw / 2, g.y() - s - th / 2 - 8};
            break;
        case B::blGlyphTop:
            g = {c.left() + (cw - w) / 2 + p, c.top() + (ch - h) / 2 - th / 2 - l + p};
            r = {g.x() + w / 2 - tw / 2, g.y() + h + s};
            break;
        }
        out.Glyph = QRect(g, in.GlyphSize);
        out.Caption = QRect(r, in.TextSize);
    }
    // The mark stands right of the glyph, so it is left out when a caption sits beside the glyph,
    // and also when there is no glyph. It is centred on the glyph's height.
    const bool markLayout = !caption || in.Layout == B::blGlyphTop || in.Layout == B::blGlyphBottom;
    if (glyph && in.PopupMenuMark && markLayout)
        out.Mark = QRect(out.Glyph.left() + w + in.PopupMenuMarkGap,
                         out.Glyph.top() + (h - in.MarkSize.height()) / 2, in.MarkSize.width(), in.MarkSize.height());
    return out;
}

// ---- The button -------------------------------------------------------------

TZVQCustomButton::TZVQCustomButton(QWidget* parent)
    : QWidget(parent), FRepeatStartTimer(new QTimer(this)), FRepeatTimer(new QTimer(this)),
      FAccelerator(new QShortcut(this))
{
    connect(FAccelerator, &QShortcut::activated, this, [this] {
        if (isEnabled() && isVisible())
            Click();
    });
    resize(75, 25);
    setAttribute(Qt::WA_Hover);
    FRepeatStartTimer->setInterval(50);
    FRepeatTimer->setInterval(50);
    connect(FRepeatStartTimer, &QTimer::timeout, this, &TZVQCustomButton::RepeatStartTimerTick);
    connect(FRepeatTimer, &QTimer::timeout, this, &TZVQCustomButton::RepeatTimerTick);
    // Every button listens to the focus of the whole application, since a change between two other
    // controls can alter which button Enter presses. It needs an existing QApplication; the
    // connection ends with the button.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

TZVQCustomButton::~TZVQCustomButton() = default;

// Besides the dotted rectangle this decides whether the mouse gives the button the focus. The
// other styles leave the focus with the control that has it.
bool TZVQCustomButton::HasFocusRect() const
{
    return FStyle == stDefault || FStyle == stRaised || FStyle == stFrameLowered || FStyle == stFrameRaised;
}

// These styles are always filled with the system face colour, so SetColor and SetButtonStyle
// override any colour chosen for them.
bool TZVQCustomButton::HasFaceBackground() const
{
    return FStyle == stDefault || FStyle == stFrameLowered || FStyle == stFrameRaised;
}

// The edge colours that belong to the style. The margin setters compare with them to tell a custom
// colour from a default one.
void TZVQCustomButton::DefaultEdgeColors(TColor& leftTop, TColor& rightBottom) const
{
    leftTop = FStyle == stFrameLowered ? clBtnShadow : clBtnHighlight;
    rightBottom = FStyle == stDefault ? clBlack : FStyle == stFrameLowered ? clBtnHighlight : clBtnShadow;
}

// The flat styles show a frame only while hot; paintEvent also passes true while the button is
// pressed.
Integer TZVQCustomButton::FrameWidth(bool hot) const
{
    switch (FStyle) {
    case stFlat:
    case stFlatDot: return hot ? 1 : 0;
    case stNone: return 0;
    case stRaisedDot: return 2;
    default: return 1;
    }
}

void TZVQCustomButton::SetButtonKind(TKind value)
{
    FKind = value;
    if (value == skCustom)
        return;
    const TKindInfo info = KindInfo(value);
    // The fields are set directly because SetGlyph and SetGlyphHot would turn the kind back to
    // skCustom.
    FGlyph = Picture(info.Picture, false);
    FGlyphHot = Picture(info.Picture, true);
    FNumGlyphs = FNumGlyphsHot = 1;
    // Cancel makes the button answer Esc, so a No button does that as well as a Cancel button.
    Cancel = value == skCancel || value == skNo;
    SetDefault(value == skOK || value == skYes);
    SetCaption(info.Caption);
}

// Edge colours follow the new style unless they were customised; stNone resets them in any case. A
// face style overwrites FColor, so an earlier colour does not come back with a later style.
void TZVQCustomButton::SetButtonStyle(TStyle value)
{
    FStyle = value;
    if (FColorMarginStyle == cmDefault || FStyle == stNone)
        DefaultEdgeColors(FColorLeftTop, FColorRightBottom);
    if (HasFaceBackground())
        FColor = clBtnFace;
    update();
}

void TZVQCustomButton::SetColorMarginLeftTop(TColor value)
{
    TColor lt, rb;
    DefaultEdgeColors(lt, rb);
    FColorLeftTop = value;
    // Only a differing colour marks the margin as custom, which protects it from later style
    // changes. Setting the default colour again does not undo the mark; SetColorMarginStyle does.
    if (value != lt && FStyle != stNone)
        FColorMarginStyle = cmCustom;
    update();
}

void TZVQCustomButton::SetColorMarginRightBottom(TColor value)
{
    TColor lt, rb;
    DefaultEdgeColors(lt, rb);
    FColorRightBottom = value;
    if (value != rb && FStyle != stNone)
        FColorMarginStyle = cmCustom;
    update();
}

void TZVQCustomButton::SetColorMarginStyle(TColorMarginDefault value)
{
    FColorMarginStyle = value;
    if (value == cmDefault)
        DefaultEdgeColors(FColorLeftTop, FColorRightBottom);
    update();
}

void TZVQCustomButton::SetGlyph(const QImage& value)
{
    FGlyph = value;
    FNumGlyphs = GlyphCountForSize(value.size(), FNumGlyphs);
    // An own glyph makes the button custom, so Click no longer closes a dialog or opens help for
    // it. Caption, Cancel and the default state stay as the former kind left them.
    FKind = skCustom;
    update();
}

void TZVQCustomButton::SetGlyphHot(const QImage& value)
{
    FGlyphHot = value;
    FNumGlyphsHot = GlyphCountForSize(value.size(), FNumGlyphsHot);
    FKind = skCustom;
    update();
}

void TZVQCustomButton::SetNumGlyphs(Integer value)
{
    // The same upper limit as in GlyphCountForSize. The next SetGlyph may replace the value from
    // the size of the new image.
    FNumGlyphs = std::clamp(value, 1, 4);
    update();
}

void TZVQCustomButton::SetNumGlyphsHot(Integer value)
{
    FNumGlyphsHot = std::clamp(value, 1, 4);
    update();
}

void TZVQCustomButton::SetLayout(TLayout value)
{
    FLayout = value;
    update();
}

void TZVQCustomButton::SetSpacing(Integer value)
{
    FSpacing = std::clamp(value, 1, 5);
    update();
}

void TZVQCustomButton::SetSpacingLayout(Integer value)
{
    FSpacingLayout = std::clamp(value, -5, 5);
    update();
}

void TZVQCustomButton::SetPopupMenu(QMenu* value)
{
    FPopupMenu = value;   // a QPointer: forgotten when the menu is freed
    update();
}

void TZVQCustomButton::SetPopupMenuMark(bool value)
{
    FPopupMenuMark = value;
    update();
}

void TZVQCustomButton::SetPopupMenuMarkGap(Integer value)
{
    FPopupMenuMarkGap = std::clamp(value, 1, 5);
    update();
}

void TZVQCustomButton::SetShowFocused(bool value)
{
    FShowFocused = value;
    update();
}

void TZVQCustomButton::SetDefault(bool value)
{
    FDefault = value;
    QWidget* focus = QApplication::focusWidget();
    // Applied at once only while another sort of control in this window has the focus. A focused
    // button of this class keeps Enter for itself, and without focus in the window showEvent
    // applies the value.
    if (focus && focus->window() == window() && !qobject_cast<TZVQCustomButton*>(focus))
        SetDefaultStyle(value);
}

void TZVQCustomButton::SetColor(TColor value)
{
    FColor = HasFaceBackground() ? clBtnFace : value;
    update();
}

void TZVQCustomButton::SetCaption(const AnsiString& value)
{
    FCaption = value;
    // "&Yes" yields Alt+Y. A caption without an accelerator yields an empty sequence, which
    // removes the former shortcut.
    FAccelerator->setKey(QKeySequence::mnemonic(AnsiToQString(value)));
    update();
}

void TZVQCustomButton::SetHint(const AnsiString& value)
{
    FHint = value;
    UpdateToolTip();
}

void TZVQCustomButton::SetHintSecondLine(const AnsiString& value)
{
    FHintSecondLine = value;
    UpdateToolTip();
}

void TZVQCustomButton::UpdateToolTip()
{
    AnsiString tip = FHint;
    // The second line is shown only below a first one; on its own it gives no tip.
    if (!FHint.empty() && !FHintSecondLine.empty())
        tip += "\r" + FHintSecondLine;
    setToolTip(AnsiToQString(tip));
}

// FActive says whether Enter presses this button; DialogKey reads it.
void TZVQCustomButton::SetDefaultStyle(bool active)
{
    if (FActive != active) {
        FActive = active;
        update();
    }
}

void TZVQCustomButton::Click()
{
    // The handler runs before the kind's action, so it still finds the form open. FKind is read
    // afterwards, so a kind changed by the handler already counts.
    if (OnClick)
        OnClick(this);
    const TKindInfo info = KindInfo(FKind);
    if (info.ModalResult != 0) {
        if (auto* form = qobject_cast<QDialog*>(window()))
            form->done(info.ModalResult);
    } else if (FKind == skClose) {
        window()->close();
    } else if (FKind == skHelp) {
        // Climbs from the button to the nearest widget with a non-zero HelpContext. A missing
        // property reads as 0, and without any context nothing opens.
        for (QWidget* w = this; w; w = w->parentWidget())
            if (const int context = w->property("HelpContext").toInt(); context != 0) {
                ShowHelpTopic(context);
                break;
            }
    }
    // Serves the shortcut and the dialog keys. The mouse opens the menu at the press already, and
    // its release finds FClicked cleared and does not get here.
    if (FPopupMenu && isEnabled())
        ShowPopup();
}

void TZVQCustomButton::ShowPopup()
{
    QPoint at;
    switch (PositionPopup) {
    case puDown: at = mapToGlobal(QPoint(-1, height())); break;
    // The menu's width is subtracted so that its right edge meets the button's left side.
    case puLeft: at = mapToGlobal(QPoint(-1, 0)) - QPoint(FPopupMenu->sizeHint().width(), 0); break;
    case puRight: at = mapToGlobal(QPoint(width() + 1, 0)); break;
    }
    // Runs its own event loop and returns when the menu is closed, so the flags below are reset
    // only then.
    FPopupMenu->exec(at);
    FPressed = false;
    FClicked = false;   // the menu took the release
    StopRepeat();
    update();
}

void TZVQCustomButton::StopRepeat()
{
    FRepeatStartTimer->stop();
    FRepeatTimer->stop();
}

// The first timer only measures the initial delay and is stopped after one tick; the second then
// repeats. The first repeated call thus comes after RepeatStartInterval plus RepeatInterval.
void TZVQCustomButton::RepeatStartTimerTick()
{
    FRepeatStartTimer->stop();
    FRepeatTimer->start(RepeatInterval);
}

void TZVQCustomButton::RepeatTimerTick()
{
    // Calls the handler directly and not through Click, so repeating neither closes the form nor
    // opens the menu. Releasing the mouse inside still adds a normal click.
    if (RepeatAction && OnClick)
        OnClick(this);
}

void TZVQCustomButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    MouseEnter();
}

void TZVQCustomButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    MouseLeave();
}

// While a button is held the mouse stays captured: crossing the edge counts
// as leaving and entering all the same.
void TZVQCustomButton::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    const bool inside = rect().contains(event->position().toPoint());
    if (inside && !FMouseInside)
        MouseEnter();
    else if (!inside && FMouseInside)
        MouseLeave();
}

void TZVQCustomButton::MouseEnter()
{
    // Kept up to date for a disabled button too, or mouseMoveEvent would report the same crossing
    // again and again.
    FMouseInside = true;
    if (!isEnabled())
        return;
    if (OnMouseOver)
        OnMouseOver(this);
    FHot = true;
    // Coming back with the button held does not restore the pressed look, but FClicked survives,
    // so releasing inside still clicks.
    FPressed = false;
    FMouseOutside = false;
    // A button with a menu takes the focus as soon as the mouse is over it, provided its style has
    // a focus rectangle.
    if (FPopupMenu && HasFocusRect())
        setFocus();
    if (CursorHandCustom)
        setCursor(Qt::PointingHandCursor);
    if (PlayMusic && !HoverSoundFile().empty())
        PlaySoundFile(HoverSoundFile());
    if (FStyle == stFlat && FColorMarginStyle == cmDefault)
        DefaultEdgeColors(FColorLeftTop, FColorRightBottom);
    update();
}

void TZVQCustomButton::MouseLeave()
{
    FMouseInside = false;
    if (!isEnabled())
        return;
    if (OnMouseOut)
        OnMouseOut(this);
    FHot = false;
    FPressed = false;
    unsetCursor();
    StopRepeat();
    // Makes mouseReleaseEvent drop the click when the mouse is let go outside. The repeat stopped
    // above does not resume on return; it takes a new press.
    FMouseOutside = true;
    update();
}

void TZVQCustomButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return QWidget::mousePressEvent(event);
    if (RepeatAction)
        FRepeatStartTimer->start(RepeatStartInterval);
    FPressed = true;
    FClicked = true;
    FMouseOutside = false;
    update();
    // Blocks until the menu closes. The timer started above may tick meanwhile; ShowPopup stops it
    // at the end.
    if (FPopupMenu)
        ShowPopup();
    event->accept();   // a button keeps its clicks from the controls below it
}

void TZVQCustomButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled() || FMouseOutside) {
        FPressed = false;
        FClicked = false;
        event->accept();
        return;
    }
    StopRepeat();
    // The flag is copied and all state settled before Click, which may close the window or sit in
    // a menu's event loop.
    const bool clicked = FClicked;
    FPressed = false;
    FClicked = false;
    FHot = true;
    update();
    if (HasFocusRect())
        setFocus();
    event->accept();
    if (clicked)
        Click();
}

void TZVQCustomButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click counts as a click of its own.
    mousePressEvent(event);
}

// Tells whether the key was used, so that callers can stop it. It serves both the button's own key
// presses and, through eventFilter, those that reach the window.
bool TZVQCustomButton::DialogKey(QKeyEvent* event)
{
    if (!isEnabled() || !isVisible())
        return false;
    // The keypad modifier is left out on purpose of the mask, so Enter on the number pad counts as
    // unmodified.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (mods == Qt::NoModifier && ((enter && FActive) || (key == Qt::Key_Space && FActive && hasFocus())
                                   || (key == Qt::Key_Escape && Cancel))) {
        Click();
        return true;
    }
    // With Alt the accelerator is a shortcut (SetCaption); a plain letter
    // counts when no control took it.
    const QChar accel = Accelerator(AnsiToQString(FCaption));
    // For "&Yes" a typed y clicks; Shift+Y does not, as it carries a modifier, while Y typed with
    // Caps Lock does.
    if (!accel.isNull() && mods == Qt::NoModifier && event->text().size() == 1 && event->text()[0].toUpper() == accel) {
        Click();
        return true;
    }
    return false;
}

void TZVQCustomButton::keyPressEvent(QKeyEvent* event)
{
    if (DialogKey(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// Keys that reach the form without a control taking them are the form's
// dialog keys: Enter for the default button, Esc for the cancel button and
// the accelerators of the captions.
bool TZVQCustomButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FFilteredWindow && event->type() == QEvent::KeyPress
        && DialogKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TZVQCustomButton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window can differ from the last showing when the button was given a new parent, so the
    // filter moves along. A button that is itself the window needs none, since keyPressEvent
    // handles its keys.
    if (FFilteredWindow != window()) {
        if (FFilteredWindow)
            FFilteredWindow->removeEventFilter(this);
        FFilteredWindow = window();
        if (FFilteredWindow != this)
            FFilteredWindow->installEventFilter(this);
    }
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window())
        SetDefaultStyle(FDefault);
}

// When OK is the default and the focus moves from an edit field to Cancel, OK loses FActive and
// Cancel gains it; back in the field, OK has it again. Changes in other windows, or to no focus at
// all, alter nothing.
void TZVQCustomButton::FocusChanged(QWidget* now)
{
    if (!now || now->window() != window())
        return;
    if (qobject_cast<TZVQCustomButton*>(now))
        SetDefaultStyle(now == this);
    else
        SetDefaultStyle(FDefault);
}

void TZVQCustomButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void TZVQCustomButton::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (FShowFocused)
        update();
}

void TZVQCustomButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
}

void TZVQCustomButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    TRect r = Rect(0, 0, width(), height());
    FillRect(p, r, HasFaceBackground() ? clBtnFace : FColor);

    TColor leftTop = FColorLeftTop, rightBottom = FColorRightBottom;
    // Swapping light and dark edges makes the frame look sunken while pressed.
    if (FPressed)
        std::swap(leftTop, rightBottom);
    const bool dotted = FStyle == stFlatDot || FStyle == stRaisedDot;
    Frame3D(p, r, leftTop, rightBottom, FrameWidth(FHot || FPressed), dotted);
    if (FStyle == stFrameRaised)
        r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    if (HasFaceBackground()) {
        // The edge works on a copy, so r stays the area in which glyph and caption are placed.
        TRect inner = r;
        DrawEdge(p, inner, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
        FillRect(p, inner, clBtnFace);
    }

    // The glyph image of the state: the hot glyph while hot, the second image
    // of a two-image glyph while disabled.
    const bool useHot = FHot && !FGlyphHot.isNull();
    const QImage& strip = useHot ? FGlyphHot : FGlyph;
    const int count = useHot ? FNumGlyphsHot : FNumGlyphs;
    QImage image;
    if (!strip.isNull()) {
        // A 32x16 strip with two images gives w = 16, and the disabled state copies from x = 16.
        // Strips of three or four images use only the first. Each image is cut out before masking,
        // so its own corner pixel sets its transparent colour.
        const int w = strip.width() / std::max(count, 1);
        const int index = !isEnabled() && count == 2 ? 1 : 0;
        image = Masked(strip.copy(index * w, 0, w, strip.height()));
    }
    const QString caption = AnsiToQString(FCaption);
    TRect textRect = CalcTextRect(font(), caption, Rect(0, 0, 0, 0), DT_SINGLELINE | DT_EXPANDTABS);
    TZVQPlacementInput in;
    in.Content = QRect(r.Left, r.Top, r.Width(), r.Height());
    in.GlyphSize = image.size();
    // An empty size tells the placement that there is no caption, whatever height the measuring
    // gave.
    in.TextSize = caption.isEmpty() ? QSize() : QSize(textRect.Width(), textRect.Height());
    in.MarkSize = MarkPicture().size();
    in.Layout = FLayout;
    in.Spacing = FSpacing;
    in.SpacingLayout = FSpacingLayout;
    in.Press = FPressed ? 1 : 0;
    in.PopupMenuMark = FPopupMenuMark;
    in.PopupMenuMarkGap = FPopupMenuMarkGap;
    const TZVQPlacement place = PlaceGlyphAndCaption(in);

    if (!image.isNull()) {
        // Without a disabled image of its own the glyph is embossed instead.
        if (!isEnabled() && count != 2)
            DrawEmbossed(p, place.Glyph.topLeft(), image);
        else
            p.drawImage(place.Glyph.topLeft(), image);
    }
    if (!place.Mark.isEmpty()) {
        const QImage mark = Masked(MarkPicture());
        if (isEnabled())
            p.drawImage(place.Mark.topLeft(), mark);
        else
            DrawEmbossed(p, place.Mark.topLeft(), mark);
    }
    if (HasFocusRect() && FShowFocused && hasFocus())
        DrawFocusRect(p, Rect(3, 3, width() - 3, height() - 3));
    if (!caption.isEmpty()) {
        p.setFont(font());
        const QRect& c = place.Caption;
        auto drawCaption = [&](int dx, int dy, TColor color) {
            // QRect's right and bottom are the last pixels inside, TRect's lie one past them: a
            // caption at x = 39 and 20 wide has right() = 58 and needs 59.
            TRect tr = Rect(c.left() + dx, c.top() + dy, c.right() + 1 + dx, c.bottom() + 1 + dy);
            p.setPen(ColorToQColor(color));
            DrawText(p, caption, tr, DT_CENTER | DT_SINGLELINE | DT_EXPANDTABS | DT_NOCLIP);
        };
        if (!isEnabled()) {
            // Light first and offset, dark on top, as in DrawEmbossed.
            drawCaption(1, 1, clBtnHighlight);
            drawCaption(0, 0, clBtnShadow);
        } else {
            drawCaption(0, 0, FHot && HotTrack ? HotTrackColor : clBtnText);
        }
    }
}
