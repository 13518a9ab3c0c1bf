/*
 * Builds the control bar from one table: a row of ButtonRows becomes a flat button with a painted
 * icon, a hint and a command tag. A click only passes the tag to OnCommand, so the bar carries out
 * no command itself. The named button pointers are picked by row position, which ties the order of
 * the table to the constructor. The icons are painted in a square of 16 units at double resolution
 * and handed to StoredGlyph under a numbered name.
 */
#include "panel/instruments/YT_Control.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "panel/instruments/InstrumentWindow.h"
#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/Fonts.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

#include <numbers>

namespace {

// The number of a value becomes part of its icon's name: Record is "plotter-0", Play "plotter-15".
// A value inserted in the middle renames the icons of those after it.
enum class TGlyph {
    Record, Stop, Print, Load, Save, Clipboard, ZoomIn, ZoomOut, ZoomXIn, ZoomXOut, ZoomAll, ZoomReset,
    PageLeft, PageRight, Settings, Play
};

// Left and Top are pixels within P_Speedbar. Tag is independent of the row's position: the
// settings button stands at index 14 and carries tag 9.
struct TButtonRow {
    const char* Name;
    int Left, Top, Tag;
    TGlyph Glyph;
    const char* Hint[3];   // German, English, French; empty: the German
};

// The bar's buttons: place, command tag, glyph and hint.
const TButtonRow ButtonRows[] = {
    {"SB_Start", 1, 1, 1, TGlyph::Record, {"Aufnahme", "Record", "Rec"}},
    {"SB_Stop", 23, 1, 2, TGlyph::Stop, {"Stop", "", ""}},
    {"SB_Print", 45, 1, 6, TGlyph::Print, {"Drucken", "Print", "Imprimer"}},
    {"SB_Load", 67, 1, 8, TGlyph::Load, {"Laden", "Load", "Charger"}},
    {"SB_Save", 89, 1, 7, TGlyph::Save, {"Speichern", "Save", "Sauver"}},
    {"SB_Clipboard", 111, 1, 10, TGlyph::Clipboard, {"Zwischenablage", "Clipboard", "Presse-papiers"}},
    {"SB_ZoomPlus", 1, 23, 11, TGlyph::ZoomIn, {"Zoom Y+", "Zoom +", "Zoomer +"}},
    {"SB_ZoomMinus", 23, 23, 12, TGlyph::ZoomOut, {"Zoom Y-", "Zoom -", "Zoomer -"}},
    {"sb_ZoomXPlus", 45, 23, 17, TGlyph::ZoomXIn, {"Zoom X+", "", ""}},
    {"sb_ZoomXMinus", 67, 23, 18, TGlyph::ZoomXOut, {"Zoom X-", "", ""}},
    {"SB_ZoomAll", 89, 23, 5, TGlyph::ZoomAll, {"Zoom Alles", "Zoom all", "Zoomer tout"}},
    {"sb_ZoomReset", 111, 23, 14, TGlyph::ZoomReset, {"Zoom Reset", "", "Zoomer reset"}},
    {"sb_PageMinus", 133, 23, 15, TGlyph::PageLeft, {"Vorherige Seite", "Previous page", "Prochaine pr\xE9" "c\xE9" "dente"}},
    {"sb_PagePlus", 155, 23, 16, TGlyph::PageRight, {"N\xE4" "chste Seite", "Next page", "Prochaine suivante"}},
    {"SB_YRange", 177, 23, 9, TGlyph::Settings, {"", "", ""}},
    {"SB_Play", 201, 23, 13, TGlyph::Play, {"Wiedergabe", "Play", ""}},
};

constexpr int GlyphSize = 16;

QColor Rgb(TColor color)
{
    return ColorToQColor(color);
}

// A magnifier with a mark inside (plus, minus, a frame) or an axis arrow.
void Magnifier(QPainter& p, const QString& mark)
{
    p.setPen(QPen(Rgb(0x404040), 1.6));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(6.5, 6.5), 5, 5);
    p.setPen(QPen(Rgb(0x404040), 2.4, Qt::SolidLine, Qt::RoundCap));
    // The handle starts just outside the rim: on the diagonal the lens ends at 6.5 + 5 / sqrt(2),
    // about 10.04.
    p.drawLine(QPointF(10.2, 10.2), QPointF(14.5, 14.5));
    p.setPen(QPen(Rgb(0x000000), 1.4));
    // The plus shares this horizontal stroke with the minus; the next test adds its vertical one.
    // Both strokes run from 4 to 9, centred on the lens at 6.5.
    if (mark == "+" || mark == "-")
        p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
    if (mark == "+")
        p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
    if (mark == "[]")
        p.drawRect(QRectF(4, 4, 5, 5));
}

// Paints into the square 0..16 and leaves pen, brush and, for the settings glyph, a moved origin
// behind in the painter. It therefore needs a new painter for each glyph, as GlyphIcon gives it.
void DrawGlyph(QPainter& p, TGlyph glyph)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = Rgb(0x303030);
    switch (glyph) {
    case TGlyph::Record:
        p.setPen(Qt::NoPen);
        p.setBrush(Rgb(0x2020E0));
        p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
        break;
    case TGlyph::Stop:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRect(QRectF(3, 3, 10, 10));
        break;
    case TGlyph::Play:
        p.setPen(Qt::NoPen);
        p.setBrush(Rgb(0x008000));
        p.drawPolygon(QPolygonF({QPointF(4, 2.5), QPointF(13.5, 8), QPointF(4, 13.5)}));
        break;
    case TGlyph::Print:
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        // The half coordinates keep one-unit outlines crisp: a pen of width 1 centred on 4.5
        // covers 4 to 5, which is two whole pixels at double size.
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(Rgb(0xC0C0C0));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        break;
    case TGlyph::Load: {
        p.setPen(QPen(Rgb(0x306090), 1));
        p.setBrush(Rgb(0x60C8F0));
        p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(6, 3.5), QPointF(7.5, 5), QPointF(14.5, 5),
                                 QPointF(14.5, 13.5), QPointF(1.5, 13.5)}));
        break;
    }
    case TGlyph::Save:
        p.setPen(QPen(Rgb(0x804020), 1));
        p.setBrush(Rgb(0xC08040));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(Rgb(0x404040));
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
        break;
    case TGlyph::Clipboard:
        p.setPen(QPen(ink, 1));
        p.setBrush(Rgb(0x70B0D0));
        p.drawRoundedRect(QRectF(2.5, 2.5, 11, 12.5), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 4.5, 7, 8.5));
        p.setBrush(Rgb(0x808080));
        p.drawRect(QRectF(5.5, 1, 5, 3));
        break;
    case TGlyph::ZoomIn: Magnifier(p, "+"); break;
    case TGlyph::ZoomOut: Magnifier(p, "-"); break;
    case TGlyph::ZoomAll: Magnifier(p, "[]"); break;
    case TGlyph::ZoomXIn:
    case TGlyph::ZoomXOut: {
        // A horizontal span with arrows inwards (in) or outwards (out).
        p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        const bool in = glyph == TGlyph::ZoomXIn;
        // a and b are the arrow tips, and d is the offset from the left tip back to its barbs,
        // mirrored for the right one. Inwards, the left arrow has its tip at 6 and its barbs at 3,
        // so it points right; outwards, the tip is at 1.5 and the barbs at 4.5, so it points left.
        const double a = in ? 6 : 1.5, b = in ? 10 : 14.5, d = in ? -3 : 3;
        p.drawPolyline(QPolygonF({QPointF(a + d, 5), QPointF(a, 8), QPointF(a + d, 11)}));
        p.drawPolyline(QPolygonF({QPointF(b - d, 5), QPointF(b, 8), QPointF(b - d, 11)}));
        // Inwards, the two bars stand at the ends of the span, 1.5 and 14.5; outwards, both fall
        // on 8 and make a single bar in the middle.
        p.drawLine(QPointF(in ? 1.5 : 8, 3), QPointF(in ? 1.5 : 8, 13));
        p.drawLine(QPointF(in ? 14.5 : 8, 3), QPointF(in ? 14.5 : 8, 13));
        break;
    }
    case TGlyph::ZoomReset: {
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc runs from 60 to 340 degrees and leaves a gap of 80 on the right; the arrowhead
        // sits over its start at the upper right.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(9, 0.5), QPointF(14, 3), QPointF(9.5, 6)}));
        break;
    }
    case TGlyph::PageLeft:
    case TGlyph::PageRight: {
        const bool left = glyph == TGlyph::PageLeft;
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The chevron's tip lies 6 units from its open ends, on the side the page moves to: 4.5
        // against 10.5 for left, 11.5 against 5.5 for right.
        const double tip = left ? 4.5 : 11.5, back = left ? 10.5 : 5.5;
        p.drawPolyline(QPolygonF({QPointF(back, 2.5), QPointF(tip, 8), QPointF(back, 13.5)}));
        break;
    }
    case TGlyph::Settings: {
        p.setPen(QPen(ink, 1));
        p.setBrush(Rgb(0xA0A0A0));
        QPainterPath gear;
        for (int i = 0; i < 8; ++i) {
            const double angle = i * std::numbers::pi / 4;
            gear.addRect(QRectF(-1.5, -7, 3, 3));
            QTransform turn;
            turn.rotateRadians(angle);
            gear = turn.map(gear);
        }
        gear.addEllipse(QPointF(0, 0), 5, 5);
        // The gear is built around (0, 0) and reaches about 7 units out, so moving the origin to
        // the centre places it between about 1 and 15.
        p.translate(8, 8);
        p.drawPath(gear.simplified());
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(0, 0), 2, 2);
        break;
    }
    }
}

QIcon GlyphIcon(TGlyph glyph)
{
    // Drawn at twice the size, so a scaled screen still shows it sharp.
    return StoredGlyph(QStringLiteral("plotter-%1").arg(static_cast<int>(glyph)), [glyph] {
        QPixmap pixmap(GlyphSize * 2, GlyphSize * 2);
        pixmap.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is changed further and returned.
            QPainter p(&pixmap);
            p.scale(2, 2);
            DrawGlyph(p, glyph);
        }
        // Set only after painting: a painter opened on a pixmap with ratio 2 scales by that ratio
        // itself, and together with scale(2, 2) the glyph would come out four times as large. From
        // here on the 32 pixels count as 16 units.
        pixmap.setDevicePixelRatio(2);
        return pixmap;
    });
}

// Callers choose only the horizontal alignment; vertical centring is added for each label.
QLabel* MakeLabel(QWidget* parent, const char* name, QRect place, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

} // namespace

TYT_Control::TYT_Control(QWidget* parent) : QWidget(parent)
{
    setObjectName("YT_Control");
    resize(BarWidth, BarHeight);
    QFont small(QString::fromLatin1(ArialFamily));
    small.setPixelSize(11);
    setFont(small);
    P_Speedbar = new QWidget(this);
    P_Speedbar->setObjectName("P_Speedbar");
    // Wide enough for the last button, which starts at 201 and ends at 223.
    P_Speedbar->setGeometry(0, 0, 224, BarHeight);
    for (const TButtonRow& row : ButtonRows) {
        auto* button = new QToolButton(P_Speedbar);
        button->setObjectName(row.Name);
        // Buttons of 22 pixels in rows at 1 and 23 end at 45, exactly BarHeight. A larger button
        // needs new places in the table and a higher bar.
        button->setGeometry(row.Left, row.Top, 22, 22);
        button->setAutoRaise(true);
        button->setIcon(GlyphIcon(row.Glyph));
        button->setIconSize(QSize(GlyphSize, GlyphSize));
        button->setProperty("Tag", row.Tag);
        // LanguageChoice() indexes the hints directly, so it must give 0, 1 or 2. An empty hint
        // falls back to the German one: in French, the play button shows "Wiedergabe". The
        // settings row has no hints at all and gets its text from Translate below.
        const char* hint = row.Hint[LanguageChoice()];
        AnsiString text = *hint ? hint : row.Hint[0];
        if (row.Glyph == TGlyph::Settings)
            text = Translate("Eigenschaften");
        button->setToolTip(AnsiToQString(text));
        // The tag is captured by value, so the handler does not depend on the loop's row.
        // OnCommand is tested at the click, not here: the owner may set it after construction, and
        // until then a click does nothing.
        connect(button, &QToolButton::clicked, this, [this, tag = row.Tag] {
            if (OnCommand)
                OnCommand(tag);
        });
        buttons_.push_back(button);
    }
    // The index is the row's position in ButtonRows, neither its tag nor its glyph. A row inserted
    // or moved there shifts the assignments below: with a new row at the front, SB_Start would
    // point to that button and SB_Stop to the record button.
    const auto button = [this](int i) { return buttons_[static_cast<std::size_t>(i)]; };
    SB_Start = button(0);
    SB_Stop = button(1);
    SB_Print = button(2);
    SB_Load = button(3);
    SB_Save = button(4);
    SB_Clipboard = button(5);
    SB_ZoomPlus = button(6);
    SB_ZoomMinus = button(7);
    sb_ZoomXPlus = button(8);
    sb_ZoomXMinus = button(9);
    SB_ZoomAll = button(10);
    sb_ZoomReset = button(11);
    sb_PageMinus = button(12);
    sb_PagePlus = button(13);
    SB_YRange = button(14);
    SB_Play = button(15);

    Label1 = MakeLabel(this, "Label1", QRect(230, 1, 70, 16), Qt::AlignLeft);
    Label1->setText(QStringLiteral("Timebase"));
    TB_Combo = new QComboBox(this);
    TB_Combo->setObjectName("TB_Combo");
    TB_Combo->setGeometry(230, 19, 65, 22);
    TB_Combo->setMaxVisibleItems(32);
    // Entries go in by table order, so a combo index is also the index into Timebases: entry 9
    // shows "1 s" and stands for 1 second.
    for (const TTimebase& entry : Timebases)
        TB_Combo->addItem(QString::fromLatin1(entry.Caption));
    TB_Combo->setToolTip(AnsiToQString(Translate("Abtastrate")));
    SetListColours(*TB_Combo);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    // Takes what is left of the bar, 453 - 300 = 153 pixels. The three labels are 14 high and
    // start at 1, 15 and 29, so they stack without overlap and end at 43.
    Panel1->setGeometry(300, 0, BarWidth - 300, BarHeight);
    StatusLabel = MakeLabel(Panel1, "StatusLabel", QRect(0, 1, Panel1->width() - 4, 14), Qt::AlignRight);
    QFont bold = small;
    bold.setBold(true);
    StatusLabel->setFont(bold);
    xPosLabel = MakeLabel(Panel1, "xPosLabel", QRect(4, 15, Panel1->width() - 8, 14), Qt::AlignLeft);
    yPosLabel = MakeLabel(Panel1, "yPosLabel", QRect(4, 29, Panel1->width() - 8, 14), Qt::AlignLeft);
}

// Reads back the property set in the constructor. A button without it yields 0, which no row uses
// as a tag.
Integer TYT_Control::Tag(const QToolButton& button)
{
    return button.property("Tag").toInt();
}

void TYT_Control::SetStatus(const AnsiString& text, TColor color)
{
    StatusLabel->setText(AnsiToQString(text));
    // The palette is changed in a copy and set again, so the label keeps its other colours.
    QPalette colours = StatusLabel->palette();
    colours.setColor(QPalette::WindowText, ColorToQColor(color));
    StatusLabel->setPalette(colours);
}

// The prefix "controls-" keeps these names apart from the "plotter-" icons of the bar. An index
// other than 1 draws the upward arrow, though under a name with its own number.
QIcon ControlsGlyph(int index)
{
    return StoredGlyph(QStringLiteral("controls-%1").arg(index), [index] {
        QPixmap pixmap(GlyphSize * 2, GlyphSize * 2);
        pixmap.fill(Qt::transparent);
        {
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(2, 2);
            p.setPen(Qt::NoPen);
            p.setBrush(ColorToQColor(0x404040));
            // Shown: the arrow points down (hide); hidden: up (show).
            if (index == 1)
                p.drawPolygon(QPolygonF({QPointF(3, 5), QPointF(13, 5), QPointF(8, 11)}));
            else
                p.drawPolygon(QPolygonF({QPointF(3, 11), QPointF(13, 11), QPointF(8, 5)}));
        }
        pixmap.setDevicePixelRatio(2);
        return pixmap;
    });
}
