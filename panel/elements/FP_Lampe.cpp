/*
 * Turns an applied voltage into the colour of a plastic lamp and leaves the drawing to a child
 * renderer. BaseColor holds the colour at nominal voltage, while the renderer holds the dimmed or
 * brightened one that SetIstSpannung derives from it. LastVoltage lets equal voltages return
 * early, so a new BaseColor shows only after the voltage has changed. Loading and editing
 * therefore set BaseColor first and the nominal voltage after it, and they suspend the renderer's
 * alignment while they change several things at once.
 */
#include "panel/elements/FP_Lampe.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "panel/elements/BT_Lampe.h"
#include "platform/FileHeader.h"
#include "platform/NamedValues.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cmath>

namespace {

// Sizes and rim widths a file may bring; beyond them only a damaged file.
constexpr Integer MaxLampSize = 2048;
constexpr Integer MaxRimWidth = 6;

// Rounds to the nearest whole number; in the default rounding mode a half goes to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4.
Integer RoundEven(long double v)
{
    return static_cast<Integer>(std::nearbyint(v));
}

} // namespace

TPLampe::TPLampe()
{
    Renderer = new TIAgaloLED(this);
    Renderer->SetLedPlasticDepth(1);
    // Mouse input goes to the element.
    Renderer->setEnabled(false);
    Renderer->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The same lower limit of 16 is applied to sizes in ReadData.
    setMinimumSize(16, 16);
    resize(32, 32);
    AlignRenderer();
    SetHint(ByLanguage<AnsiString>("Plastiklampe", "Plastic lamp", "Lampe plastique"));
    // Gives BaseColor its first value, so it must follow the creation of the renderer and come
    // before any voltage recolours it.
    BaseColor = Renderer->LedPlasticColor();
}

// Renderer needs no delete here: Qt destroys child widgets together with their parent.
TPLampe::~TPLampe() = default;

// Passing false lets the size, rim and shape change without moving the renderer at each step;
// passing true catches up at once with a single alignment.
void TPLampe::SetRendererAligned(bool aligned)
{
    aligned_ = aligned;
    if (aligned)
        AlignRenderer();
}

void TPLampe::AlignRenderer()
{
    const Integer w = FrameWidth();
    // Zero is the lower limit for frames wider than half the element. With a width of 32 and a
    // frame of 2, the renderer gets 28.
    Renderer->SetBounds(QRect(w, w, std::max(width() - 2 * w, 0), std::max(height() - 2 * w, 0)));
}

void TPLampe::SizeChanged()
{
    if (aligned_)
        AlignRenderer();
}

// ---- Voltage and colour

void TPLampe::SetEingeschaltet(bool on)
{
    // Switching leaves voltage and colour alone, so the lamp comes back on with the tint it had.
    if (on == Eingeschaltet)
        return;
    Eingeschaltet = on;
    Renderer->SetLedOn(on);
    Renderer->RequestRepaint();
}

void TPLampe::SetNennSpannung(Extended volts)
{
    // Stored before the voltage is applied, because SetIstSpannung limits against it. Going from 5
    // to 24 V in the other order would cut the 24 down to 10.
    NennSpannung = volts;
    SetIstSpannung(volts);
    Renderer->RequestRepaint();
}

void TPLampe::SetIstSpannung(Extended u)
{
    // Polarity does not matter: -5 V lights the lamp like 5 V.
    u = std::fabs(u);
    if (u > 2 * NennSpannung)
        u = 2 * NennSpannung;
    // Written as a negation so that a NaN fails it too and becomes 0, as does the negative limit
    // that a negative nominal voltage produces.
    if (!(u >= 0))
        u = 0;
    if (u == LastVoltage)
        return;
    LastVoltage = u;
    IstSpannung = u;
    // A changed voltage also switches the lamp on, even after SetEingeschaltet(false).
    Eingeschaltet = true;
    Renderer->SetLedOn(true);

    // Splits the three colour bytes, lowest first. The fourth byte takes no part and is absent
    // from the colour handed to the renderer.
    Integer channel[3] = {static_cast<Integer>(BaseColor & 0xFF), static_cast<Integer>((BaseColor >> 8) & 0xFF),
                          static_cast<Integer>((BaseColor >> 16) & 0xFF)};
    if (IstSpannung <= NennSpannung || !(NennSpannung > 0)) {
        // Dimmed; below half the nominal voltage 30 %. A lamp without a
        // positive nominal voltage has no ratio and shows the same.
        double q = NennSpannung > 0 ? static_cast<double>(IstSpannung / NennSpannung) : 0.3;
        // With 5 V nominal, 4 V gives 0.8 and turns a channel of 200 into 160; 2 V gives 0.4,
        // which falls under the limit, so 0.3 applies and 200 becomes 60.
        if (!(q >= 0.5))
            q = 0.3;
        for (Integer& c : channel)
            c = std::max(RoundEven(c * q), 0);
    } else {
        // Overdriven: all channels rise alike, the strongest reaches 255 at
        // twice the nominal voltage.
        const Integer k = 255 - std::max({channel[0], channel[1], channel[2]});
        // The share of the overvoltage runs from just above 0 to 1. For channels 200, 100 and 0
        // the headroom k is 55: at twice the nominal voltage they become 255, 155 and 55.
        const Extended e = (IstSpannung - NennSpannung) / NennSpannung;
        for (Integer& c : channel)
            c = std::min(RoundEven(c + k * e), 255);
    }
    // Rendered when the panel is next painted: a voltage that changes in
    // every step costs the colour computation only.
    Renderer->SetLedPlasticColorLater(static_cast<TColor>(channel[0] | channel[1] << 8 | channel[2] << 16));
}

// ---- Painting

void TPLampe::Paint(TCanvas& canvas)
{
    // Qt paints a parent before its children, so the picture's address set below is in place when
    // the renderer draws.
    TFP_Element::Paint(canvas);
    // The renderer composes itself over what lies beneath the element.
    Renderer->BackgroundPicture = &Snapshot;
}

// ---- The record

void TPLampe::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    WriteNamedInteger(writer, "Width", width());
    WriteNamedInteger(writer, "Height", height());
    // Splitting by shifts fixes the byte order in the record, lowest byte first, whatever the
    // machine uses; ReadData puts the bytes together the same way.
    const Byte colour[4] = {static_cast<Byte>(BaseColor), static_cast<Byte>(BaseColor >> 8),
                            static_cast<Byte>(BaseColor >> 16), static_cast<Byte>(BaseColor >> 24)};
    writer.Write(colour, sizeof colour);
    const Byte ledClass = Renderer->LedClass();
    writer.Write(&ledClass, 1);
    WriteNamedInteger(writer, "Angle", Renderer->Angle());
    WriteNamedInteger(writer, "Rim", Renderer->OuterBorderDepth());
    const Byte style = Renderer->OuterBorderStyle();
    writer.Write(&style, 1);
    // Stands last because ReadData takes it only from records that are new enough to have it.
    writer.WriteFloat(NennSpannung);
}

void TPLampe::ReadData(TStream& stream, TReader& reader, Byte version)
{
    SetRendererAligned(false);
    TFP_Element::ReadData(stream, reader, version);
    // Width and height are read in separate statements, which fixes the order in which they leave
    // the stream.
    const Integer w = std::clamp(reader.ReadInteger(), 16, MaxLampSize);
    const Integer h = std::clamp(reader.ReadInteger(), 16, MaxLampSize);
    SetBounds(x(), y(), w, h);
    Byte colour[4];
    reader.Read(colour, sizeof colour);
    BaseColor = colour[0] | colour[1] << 8 | colour[2] << 16 | static_cast<TColor>(colour[3]) << 24;
    Byte ledClass = 0;
    reader.Read(&ledClass, 1);
    Renderer->SetLedClass(static_cast<TIALedClass>(ledClass));
    Renderer->SetAngle(reader.ReadInteger());
    Renderer->SetOuterBorderDepth(std::clamp(reader.ReadInteger(), 0, MaxRimWidth));
    Byte style = 0;
    reader.Read(&style, 1);
    Renderer->SetOuterBorderStyle(static_cast<TIABorderLedStyle>(style));
    SetRendererAligned(true);
    // Must come after BaseColor has been read. A new lamp has LastVoltage 0, so a positive voltage
    // counts as a change and derives the colour from it.
    if (version >= fvPages)
        SetNennSpannung(reader.ReadFloat());
    update();
}

// ---- Settings

Integer TPLampe::EditProperties()
{
    // The order of these texts and of the shapes below must match the renderer's enumerations,
    // because the chosen index is cast to them.
    const std::vector<AnsiString> rims = {Translate("Erhöhung"_ansi), Translate("Vertiefung"), Translate("Kein")};
    const std::vector<AnsiString> rotations = {"0\xB0", "90\xB0", "180\xB0", "270\xB0"};
    const std::vector<AnsiString> shapes = {Translate("Rechteck"), Translate("Kreis"),     Translate("Raute"),
                                            Translate("Halbkreis"), Translate("Dreieck"), Translate("Trapez")};
    TDefault_Dlg& dlg = SettingsSheet(LampRows());
    TPropScrollbox& props = *dlg.Props;
    AnsiString volts = FloatToText(NennSpannung);
    props.AddNumber(Translate("Spannung") + " [V]", volts, 0, 64, IsFloatText);
    TColor colour = BaseColor;
    props.AddColor(Translate("Farbe"), colour);
    Integer shape = Renderer->LedClass();
    props.AddCombo(Translate("Form"), shape, shapes, 120);
    // The renderer counts in tenths of a degree, so 900 is one quarter turn and 2700 gives index
    // 3. The loop below lifts negative turns: -900 gives -1 and then 3, which is 270 degrees.
    Integer rotation = Renderer->Angle() / 900;
    while (rotation < 0)
        rotation += 4;
    props.AddCombo(Translate("Drehung"), rotation, rotations, 64);
    props.AddCaption(Translate("Rand"));
    Integer rim = Renderer->OuterBorderStyle();
    props.AddCombo(Translate("Stil"), rim, rims, 120);
    Integer rimWidth = Renderer->OuterBorderDepth();
    props.AddSpin(Translate("Breite"), rimWidth, 0, MaxRimWidth, 64);
    const Integer result = ShowSettings(dlg);

    // Applied whatever the result (the rows changed only on OK). The detour
    // through another voltage recolours even an unchanged value; the value
    // is set itself afterwards, as one less than one more need not be it.
    BaseColor = colour;
    const Extended nominal = EditedFloat(NennSpannung, volts);
    // SetIstSpannung returns early when the voltage equals LastVoltage. From 5 V, this call moves
    // to 6 and the next one back to 5, and that second change applies the new BaseColor.
    SetNennSpannung(nominal + 1);
    SetNennSpannung(nominal);
    SetRendererAligned(false);
    // Like the two tests below, this keeps the renderer's present setting when the row holds an
    // index outside its list.
    if (shape >= 0 && shape <= ialcTrapezium)
        Renderer->SetLedClass(static_cast<TIALedClass>(shape));
    if (rotation >= 0 && rotation <= 3)
        Renderer->SetAngle(rotation * 900);
    if (rim >= 0 && rim <= iablsNone)
        Renderer->SetOuterBorderStyle(static_cast<TIABorderLedStyle>(rim));
    Renderer->SetOuterBorderDepth(std::clamp(rimWidth, 0, MaxRimWidth));
    SetRendererAligned(true);
    update();
    return result;
}
