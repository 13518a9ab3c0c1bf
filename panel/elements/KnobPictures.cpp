#include "panel/elements/KnobPictures.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

struct TStyle {
    bool Metal;
    const char* Colour;   // the dialog's colour word (CP1252)
    QColor Tint;          // anodised face or plastic body
};

const TStyle Styles[KnobStyleCount] = {
    {true, "Silber", QColor(0xC8, 0xCC, 0xD0)},  {false, "Grau", QColor(0x70, 0x72, 0x76)},
    {false, "Blau", QColor(0x1E, 0x4C, 0xB8)},   {false, "Gr\xFCn", QColor(0x1C, 0x8A, 0x34)},
    {false, "Rot", QColor(0xC0, 0x1C, 0x1C)},    {false, "Gelb", QColor(0xE8, 0xB8, 0x10)},
    {true, "Blau", QColor(0x3C, 0x6C, 0xD8)},    {true, "Gr\xFCn", QColor(0x38, 0xA0, 0x4C)},
    {true, "Rot", QColor(0xD0, 0x34, 0x30)},     {true, "Gelb", QColor(0xE0, 0xB0, 0x28)},
};

const TStyle& StyleOf(Integer style)
{
    return Styles[style >= 0 && style < KnobStyleCount ? style : 0];
}

// The soft shadow the knob casts to the lower right on the panel.
void DrawShadow(QPainter& p, QPointF centre, double radius)
{
    QRadialGradient shadow(centre + QPointF(radius * 0.04, radius * 0.06), radius);
    shadow.setColorAt(0.0, QColor(0, 0, 0, 110));
    shadow.setColorAt(0.9, QColor(0, 0, 0, 70));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(centre + QPointF(radius * 0.04, radius * 0.06), radius, radius);
}

// Light from the upper left: a colour lighter there and darker at the lower right.
QLinearGradient Lit(QPointF centre, double radius, QColor colour, int light, int dark)
{
    QLinearGradient g(centre + QPointF(-radius, -radius) * 0.7, centre + QPointF(radius, radius) * 0.7);
    g.setColorAt(0, colour.lighter(light));
    g.setColorAt(1, colour.darker(dark));
    return g;
}

// Aluminium: a knurled rim, a chamfer and a turned face whose brushed sheen
// turns with the light; coloured styles are anodised.
void DrawMetalKnob(QPainter& p, double size, QColor tint)
{
    const QPointF c(size / 2, size / 2);
    const double r = size / 2 - 3;
    DrawShadow(p, c, r + 1);

    // The rim: a dark steel ring with 48 ridges of light and shade.
    const QColor steel(0x5A, 0x5E, 0x64);
    p.setBrush(Lit(c, r, steel, 160, 160));
    p.setPen(QPen(QColor(0x24, 0x26, 0x2A), 1));
    p.drawEllipse(c, r, r);
    constexpr int Ridges = 48;
    for (int i = 0; i < Ridges; ++i) {
        const double a = 2 * Pi * i / Ridges;
        // Ridges facing the light shine, the others lie in shadow.
        const double facing = std::cos(a + Pi / 4);
        QColor ridge = facing < 0 ? QColor(0xE8, 0xEA, 0xEE) : QColor(0x20, 0x22, 0x26);
        ridge.setAlpha(static_cast<int>(60 + 120 * std::fabs(facing)));
        p.setPen(QPen(ridge, std::max(1.0, size / 110)));
        p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * (r * 0.83),
                   c + QPointF(std::cos(a), std::sin(a)) * (r - 1.5));
    }

    // The chamfer between rim and face.
    const double chamfer = r * 0.8;
    QLinearGradient bevel(c + QPointF(-chamfer, -chamfer) * 0.7, c + QPointF(chamfer, chamfer) * 0.7);
    bevel.setColorAt(0, QColor(0xFA, 0xFA, 0xFA));
    bevel.setColorAt(0.5, tint.darker(115));
    bevel.setColorAt(1, QColor(0x30, 0x32, 0x36));
    p.setPen(Qt::NoPen);
    p.setBrush(bevel);
    p.drawEllipse(c, chamfer, chamfer);

    // The turned face: a conical sheen, two bright and two dark sectors.
    const double face = r * 0.72;
    QConicalGradient sheen(c, 45);
    const QColor light = tint.lighter(135), mid = tint, dark = tint.darker(150);
    sheen.setColorAt(0.00, light);
    sheen.setColorAt(0.12, mid);
    sheen.setColorAt(0.25, dark);
    sheen.setColorAt(0.38, mid);
    sheen.setColorAt(0.50, light);
    sheen.setColorAt(0.62, mid);
    sheen.setColorAt(0.75, dark);
    sheen.setColorAt(0.88, mid);
    sheen.setColorAt(1.00, light);
    p.setBrush(sheen);
    p.drawEllipse(c, face, face);
    // The lathe's grooves.
    for (double groove = face * 0.15; groove < face; groove += std::max(2.0, face / 22)) {
        p.setPen(QPen(QColor(0, 0, 0, 22), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, groove, groove);
    }
    // A rim of light where the face meets the chamfer, and the centre boss.
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.drawEllipse(c, face, face);
    QRadialGradient boss(c - QPointF(face, face) * 0.04, face * 0.12);
    boss.setColorAt(0, tint.lighter(130));
    boss.setColorAt(1, tint.darker(130));
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.setBrush(boss);
    p.drawEllipse(c, face * 0.1, face * 0.1);
}

// Moulded plastic: a fluted skirt, a domed cap with a shine at the upper left.
void DrawPlasticKnob(QPainter& p, double size, QColor body)
{
    const QPointF c(size / 2, size / 2);
    const double r = size / 2 - 2.5;
    DrawShadow(p, c, r + 1);

    // The skirt with 20 flutes.
    constexpr int Flutes = 20;
    QPainterPath skirt;
    constexpr int Points = 360;
    for (int i = 0; i <= Points; ++i) {
        const double a = 2 * Pi * i / Points;
        const double rr = r - (r * 0.035) * (1 - std::cos(a * Flutes)) / 2;
        const QPointF q = c + QPointF(std::cos(a), std::sin(a)) * rr;
        if (i == 0)
            skirt.moveTo(q);
        else
            skirt.lineTo(q);
    }
    p.setPen(QPen(body.darker(260), 1));
    p.setBrush(Lit(c, r, body, 125, 190));
    p.drawPath(skirt);
    // The flutes' edges catch the light on the upper left.
    for (int i = 0; i < Flutes; ++i) {
        const double a = 2 * Pi * (i + 0.5) / Flutes;
        const double facing = std::cos(a + Pi / 4);
        QColor edge = facing < 0 ? QColor(255, 255, 255) : QColor(0, 0, 0);
        edge.setAlpha(static_cast<int>(30 + 70 * std::fabs(facing)));
        p.setPen(QPen(edge, 1.2));
        p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * (r * 0.82),
                   c + QPointF(std::cos(a), std::sin(a)) * (r - 1.5));
    }

    // The cap: slightly domed, lit from the upper left.
    const double cap = r * 0.78;
    p.setPen(QPen(body.darker(220), 1));
    p.setBrush(Lit(c, cap, body, 105, 150));
    p.drawEllipse(c, cap, cap);
    QRadialGradient dome(c + QPointF(-cap, -cap) * 0.35, cap * 1.3);
    dome.setColorAt(0, body.lighter(150));
    dome.setColorAt(0.5, body);
    dome.setColorAt(1, body.darker(140));
    p.setPen(Qt::NoPen);
    p.setBrush(dome);
    p.drawEllipse(c, cap * 0.93, cap * 0.93);
    // The shine.
    QRadialGradient shine(c + QPointF(-cap, -cap) * 0.42, cap * 0.45);
    shine.setColorAt(0, QColor(255, 255, 255, 150));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawEllipse(c + QPointF(-cap, -cap) * 0.42, cap * 0.45, cap * 0.45);
}

} // namespace

QImage KnobPicture(Integer style)
{
    const TStyle& s = StyleOf(style);
    const int size = s.Metal ? 155 : 100;
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    if (s.Metal)
        DrawMetalKnob(p, size, s.Tint);
    else
        DrawPlasticKnob(p, size, s.Tint);
    return picture;
}

void KnobStyleWords(Integer style, const char*& material, const char*& colour)
{
    const TStyle& s = StyleOf(style);
    material = s.Metal ? "Metallisch" : "Plastik";
    colour = s.Colour;
}
