/*
 * Turns a value into a needle angle and keeps the range, texts and look of a pointer instrument,
 * while the child Movement draws dial and needle. SetMWert is the centre: it limits the value to
 * the range, applies the characteristic and sets the target angle. The setters for the ends and
 * the inertia call it again so that the needle fits the new setting. Changes to the dial call
 * InvalidateDial. ReadData and EditProperties write some fields directly and then run the setters,
 * so their order matters.
 */
#include "panel/elements/FP_Meter.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "panel/elements/BT_Zeiger.h"
#include "platform/AnsiChars.h"
#include "platform/Colors.h"
#include "platform/FileHeader.h"
#include "platform/NamedValues.h"
#include "platform/Stream.h"
#include "ui/controls/UCLLists.h"

#include <algorithm>
#include <cmath>

namespace {

// The needle's full sweep is a quarter turn, with angles falling from the left end to the right
// end.
constexpr double Quarter = std::numbers::pi / 2;
// Shared upper limit for the divisions, the first large mark and the step between large marks.
constexpr Integer MaxDivisions = 100;
constexpr QSize TypePictureSize(34, 24);

// An end value's label: general format, 15 significant digits.
AnsiString EndText(double value)
{
    return LocaliseDecimalSeparator(FormatGeneral(value, 15, 1));
}

} // namespace

TMeter::TMeter()
{
    BevelInner = bvLowered;
    BevelOuter = bvRaised;
    BevelWidth = 1;
    BorderWidth = 0;
    setMinimumSize(20, 20);
    resize(160, 96);
    Movement = new tmesswerk(this);
    SetHintergrundFarbe(0xFFFFFF);
    Movement->UnitText.Text = MEinheit;
    // Fits the height to the width when the type has a fixed ratio: 160 wide at 1.6667 gives 96. A
    // ratio that is not positive leaves the size free.
    if (const long double r = GetAspectRatio(); r > 0)
        resize(width(), static_cast<Integer>(std::nearbyint(width() / r)));
    AlignMovement();
    UpdateTexts();
    SetFarbStil(TFarbStil::weiss);
    SetHint(ByLanguage<AnsiString>("Zeigerinstrument", "Meter", "Vum\xE8tre"));
}

TMeter::~TMeter() = default;

void TMeter::AlignMovement()
{
    const Integer w = FrameWidth();
    // Keeps the movement inside the frame and never hands it a negative size.
    Movement->setGeometry(w, w, std::max(width() - 2 * w, 0), std::max(height() - 2 * w, 0));
}

void TMeter::SizeChanged()
{
    AlignMovement();
}

// ---- Value and range

void TMeter::SetMWert(double value)
{
    // Compared at each new value, so a change of either flag that bypassed the setters still
    // reaches the movement; the dial is redrawn only if the result differs.
    const bool transparent = GetBisteTransparent() || BackgroundFollowsPanel;
    if (transparent != Movement->Transparent) {
        Movement->Transparent = transparent;
        Movement->InvalidateDial();
    }
    // A NaN keeps the last value and needle position, but the transparency above has been brought
    // up to date.
    if (std::isnan(value))
        return;
    MWert = value;
    // Ends this close together would make the division below blow up, so the value is kept without
    // moving the needle.
    if (std::fabs(MLinks - MRechts) < 1e-6)
        return;
    double angle;
    if (MLinks < MRechts) {
        // The limited value replaces the given one. After 15 on a range of 0 to 10, MWert is 10
        // and stays so if the range is widened later.
        MWert = std::clamp(MWert, MLinks, MRechts);
        const double range = MRechts - MLinks;
        switch (Characteristic) {
        // The fraction of the range is stretched to 1 to 10, so its logarithm runs from 0 to 1. On
        // 0 to 10, a value of 5 gives log10(5.5), about 0.74 of the sweep.
        case LogRising: angle = tmesswerk::LeftAngle - Quarter * std::log10(9 * (MWert - MLinks) / range + 1); break;
        // The mirror image, measured from the right end: the value 5 on 0 to 10 lies 0.74 of the
        // sweep from the right, so about 0.26 from the left.
        case LogFalling: angle = tmesswerk::RightAngle + Quarter * std::log10(9 * (MRechts - MWert) / range + 1); break;
        default: angle = tmesswerk::LeftAngle - Quarter * (MWert - MLinks) / range; break;
        }
    } else {
        // A reversed scale is always linear.
        MWert = std::clamp(MWert, MRechts, MLinks);
        // Measured from the right end, where the smaller number stands. With 10 on the left and 0
        // on the right, a value of 2 lies a fifth of the sweep from the right.
        angle = tmesswerk::RightAngle + Quarter * (MWert - MRechts) / (MLinks - MRechts);
    }
    // A range too wide for the arithmetic moves nothing.
    if (!std::isfinite(angle))
        return;
    Movement->TargetAngle = angle;
    // Without inertia the needle jumps at once; otherwise only the target is set here and the
    // movement has to follow it.
    if (Movement->MTraegheit == 0)
        Movement->DrawNeedle(angle);
}

void TMeter::SetMLinks(double value)
{
    // An end that is not finite or equals the present other end is refused and the old one stays.
    // With 0 to 10 set, a left end of 10 is not taken while the right one is 10.
    if (!std::isfinite(value) || std::fabs(value - MRechts) < 1e-16)
        return;
    MLinks = value;
    UpdateTexts();
    // The value is unchanged but its place on the scale is not, so it is limited and converted
    // again.
    SetMWert(MWert);
    update();
}

void TMeter::SetMRechts(double value)
{
    if (!std::isfinite(value) || std::fabs(value - MLinks) < 1e-16)
        return;
    MRechts = value;
    UpdateTexts();
    SetMWert(MWert);
    update();
}

void TMeter::SetMEinheit(const AnsiString& unit)
{
    // Its record's field holds 255 bytes.
    MEinheit = AnsiLeftStr(unit, 255);
    UpdateTexts();
}

void TMeter::SetCaption(const AnsiString& caption)
{
    // The caption is kept in the movement alone; there is no second copy to bring in line.
    Movement->CaptionText.Text = caption;
    Movement->InvalidateDial();
}

void TMeter::UpdateTexts()
{
    // Both end labels and the unit are renewed together, so callers need not know which one
    // changed.
    Movement->UnitText.Text = MEinheit;
    Movement->LeftText.Text = EndText(MLinks);
    Movement->RightText.Text = EndText(MRechts);
    Movement->InvalidateDial();
}

void TMeter::SetMSkalenteile(Integer n)
{
    // Only the upper side is limited here and in the two setters below.
    Movement->MSkalenteile = std::min(n, MaxDivisions);
    Movement->InvalidateDial();
}

void TMeter::SetMGrossStart(Integer n)
{
    Movement->MGrossStart = std::min(n, MaxDivisions);
    Movement->InvalidateDial();
}

void TMeter::SetMGrossSchritt(Integer n)
{
    Movement->MGrossSchritt = std::min(n, MaxDivisions);
    Movement->InvalidateDial();
}

void TMeter::SetMTraegheit(Integer t)
{
    // A negative inertia would drive the needle away from its value.
    Movement->MTraegheit = std::clamp(t, 0, 100);
    // Sends the value again so that a change to zero inertia puts a needle still on its way
    // straight onto its target.
    SetMWert(MWert);
}

void TMeter::SetFarbStil(TFarbStil style)
{
    struct TScheme {
        TColor Background, Needle, Ink;
    };
    static constexpr TScheme Schemes[3] = {
        {0x000000, 0x808000, 0xFFFFFF}, {0xFFFFFF, 0x0000FF, 0x000000}, {clInfoBk, 0x0000FF, 0x808000}};
    const auto index = static_cast<Byte>(style);
    // A style number without a scheme, such as one read from a record, leaves both the style and
    // the colours untouched.
    if (index >= std::size(Schemes))
        return;
    FarbStil = style;
    // The mirror colour belongs to no scheme and keeps its value.
    Movement->BackgroundColor = Schemes[index].Background;
    Movement->NeedleColor = Schemes[index].Needle;
    Movement->InkColor = Schemes[index].Ink;
}

void TMeter::SetMeterType(Integer type)
{
    // An unknown type is ignored. The size is not adapted to the new type's ratio here;
    // EditProperties does that itself after the call.
    if (type < 0 || type >= tmesswerk::TypeCount)
        return;
    Movement->MeterType = static_cast<Byte>(type);
    Movement->InvalidateDial();
}

void TMeter::SetScaleType(Integer type)
{
    // The scale type governs how the dial is drawn, whereas Characteristic bends the needle's path
    // in SetMWert; the two are set independently.
    if (type < tmesswerk::Linear || type > tmesswerk::NoScale)
        return;
    Movement->ScaleType = static_cast<Byte>(type);
    Movement->InvalidateDial();
}

// ---- Look

void TMeter::SetBisteTransparent(bool transparent)
{
    // The element takes the flag even if there is no movement yet. The movement is also
    // transparent when the background follows the panel.
    TFP_Element::SetBisteTransparent(transparent);
    if (Movement) {
        Movement->Transparent = transparent || BackgroundFollowsPanel;
        Movement->InvalidateDial();
    }
}

void TMeter::SetHintergrundFarbe(TColor color)
{
    if (Movement) {
        const bool transparent = GetBisteTransparent() || BackgroundFollowsPanel;
        // Redraws the dial only if something changed, as drawing it again for an equal colour
        // would gain nothing.
        if (transparent != Movement->Transparent || color != Movement->BackgroundColor) {
            Movement->Transparent = transparent;
            Movement->BackgroundColor = color;
            Movement->InvalidateDial();
        }
    }
    TFP_Element::SetHintergrundFarbe(color);
}

long double TMeter::GetAspectRatio() const
{
    // The ratio is width to height, and -1 means free, which callers recognise by testing for a
    // value above 0. Type 0 stands in while there is no movement.
    switch (Movement ? Movement->MeterType : 0) {
    case 0: return 1.6666666666666667L;
    case 1:
    case 2:
    case 3: return -1;
    default: return 1;
    }
}

// ---- The record

void TMeter::WriteData(TStream& stream, TWriter& writer)
{
    // The fields must leave in the order in which ReadData takes them. The height and the types
    // follow the colours because only newer records have them.
    TFP_Element::WriteData(stream, writer);
    WriteRawDouble(writer, MLinks);
    WriteRawDouble(writer, MRechts);
    WriteShortString(writer, MEinheit, 256);
    // Of the 21 bytes one holds the length, which leaves 20 for the caption, just as the 256 above
    // leave 255 for the unit.
    WriteShortString(writer, GetCaption(), 21);
    WriteRawWord(writer, Movement->MTraegheit);
    WriteRawWord(writer, Movement->MSkalenteile);
    WriteRawWord(writer, Movement->MGrossStart);
    WriteRawWord(writer, Movement->MGrossSchritt);
    WriteRawByte(writer, static_cast<Byte>(FarbStil));
    WriteRawWord(writer, width());
    // The colours are stored besides the style because the dialog can change them away from its
    // scheme.
    WriteRawLong(writer, Movement->InkColor);
    WriteRawLong(writer, Movement->NeedleColor);
    WriteRawLong(writer, Movement->MirrorColor);
    WriteRawLong(writer, Movement->BackgroundColor);
    WriteNamedInteger(writer, "Height", height());
    WriteNamedInteger(writer, "MeterType", Movement->MeterType);
    WriteNamedInteger(writer, "ScaleCharacteristic", Characteristic);
    WriteNamedInteger(writer, "ScaleType", Movement->ScaleType);
}

void TMeter::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    AlignMovement();
    // A bound that is no finite number keeps its default.
    if (const double left = ReadRawDouble(reader); std::isfinite(left))
        MLinks = left;
    if (const double right = ReadRawDouble(reader); std::isfinite(right))
        MRechts = right;
    MEinheit = ReadShortString(reader, 256);
    const AnsiString caption = ReadShortString(reader, 21);
    // These numbers are read in the record's order but applied further down, after the ends and
    // the unit.
    const Integer inertia = ReadRawSmallInt(reader);
    const Integer divisions = ReadRawSmallInt(reader);
    const Integer start = ReadRawSmallInt(reader);
    const Integer step = ReadRawSmallInt(reader);
    // Must precede the single colours below, which then replace those of the scheme; older records
    // have only the scheme.
    SetFarbStil(static_cast<TFarbStil>(ReadRawByte(reader)));
    // Kept aside until the type and height are known, and applied near the end.
    const Integer w = ReadRawExtent(reader);
    if (version >= fvPages) {
        Movement->InkColor = ReadRawLong(reader);
        Movement->NeedleColor = ReadRawLong(reader);
        Movement->MirrorColor = ReadRawLong(reader);
        Movement->BackgroundColor = ReadRawLong(reader);
        const Integer h = ReadExtent(reader);
        SetBounds(x(), y(), width(), h);
        SetMeterType(reader.ReadInteger());
        const Integer characteristic = reader.ReadInteger();
        // An unknown characteristic is dropped and the present one stays, though its number has
        // still been read to keep the stream in step.
        if (characteristic >= Linear && characteristic <= LogFalling)
            Characteristic = static_cast<Byte>(characteristic);
        SetScaleType(reader.ReadInteger());
    }
    // A record without the look of the frame brings no background of the
    // element: the dial's (the scheme's, or its own) becomes it, so that the
    // scale keeps its contrast.
    if (version < fvLooks)
        HintergrundFarbe = Movement->BackgroundColor;
    // Both fields already hold the new ends, so each setter checks its end against the new partner
    // and not against a default. The calls renew the labels and the needle.
    SetMLinks(MLinks);
    SetMRechts(MRechts);
    SetMEinheit(MEinheit);
    SetCaption(caption);
    SetMTraegheit(inertia);
    SetMSkalenteile(divisions);
    SetMGrossSchritt(step);
    SetMGrossStart(start);
    SetBounds(x(), y(), w, height());
    // A record with its height keeps it: the container fits the width to the
    // height inside the frame, which the width alone cannot give back.
    if (const long double r = GetAspectRatio(); r > 0 && version < fvPages)
        SetBounds(x(), y(), width(), static_cast<Integer>(std::nearbyint(width() / r)));
    // Brings the movement into the final frame, whatever the steps above did to size and border.
    AlignMovement();
}

// ---- Settings

Integer TMeter::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(ZeigerRows());
    TPropScrollbox& props = *dlg.Props;
    // The pictures stay in the dialog's list, so they are drawn at the first opening only. Their
    // order is the type number, which makes the chosen index the type.
    if (dlg.MeterBitmaps->Count() == 0) {
        for (Byte type = 0; type < tmesswerk::TypeCount; ++type) {
            auto* picture = new TUCLBitmapListItem;
            picture->SetBitmap(tmesswerk::LayoutPicture(type, TypePictureSize));
            dlg.MeterBitmaps->AddItem(picture);
        }
    }
    const AnsiString characteristics[3] = {Translate("Linear"), Translate("Logarithmisch") + " " + Translate("Auf"),
                                           Translate("Logarithmisch") + " " + Translate("Ab")};

    props.AddCaption(Translate("Farbe"));
    // Copies for the rows, so nothing reaches the movement while the dialog is open.
    TColor ink = Movement->InkColor, needle = Movement->NeedleColor, mirror = Movement->MirrorColor;
    props.AddColor(Translate("Skale"), ink);
    props.AddColor(Translate("Zeiger"), needle);
    props.AddColor(Translate("Spiegel"), mirror);
    TColor background = HintergrundFarbe;
    AddBackgroundRow(background);

    props.AddCaption(Translate("Messwerk"));
    AnsiString from = FloatToText(MLinks), to = FloatToText(MRechts), unit = MEinheit;
    props.AddRange(Translate("Bereich"), from, to, 0, IsFloatText);
    props.AddEdit(Translate("Einheit"), unit, 255, 64);
    Integer characteristic = Characteristic;
    props.AddCombo(Translate("Charakteristik"), characteristic,
                   {characteristics[0], characteristics[1], characteristics[2]}, 120);
    Integer inertia = Movement->MTraegheit;
    props.AddSpin(Translate("Tr\xE4gheit"), inertia, 0, 10, 64);
    Integer type = Movement->MeterType;
    // One empty text per type: the entries are told apart by their pictures alone.
    props.AddImageCombo(Translate("Typ"), type, TPropScrollbox::TStrings(tmesswerk::TypeCount), 50,
                        dlg.MeterBitmaps);

    props.AddCaption(Translate("Skale"));
    Integer scaleType = Movement->ScaleType;
    // The first three entries match the characteristics, and the fourth, without a scale, matches
    // NoScale.
    props.AddCombo(Translate("Skale"), scaleType,
                   {characteristics[0], characteristics[1], characteristics[2], Translate("Keine")}, 120);
    Integer divisions = Movement->MSkalenteile, step = Movement->MGrossSchritt, start = Movement->MGrossStart;
    props.AddSpin(Translate("Teilungen"), divisions, 1, 100, 64);
    props.AddSpin(Translate("Abstand"), step, 1, 100, 64);
    props.AddSpin(Translate("Start"), start, 1, 100, 64);
    const Integer result = ShowSettings(dlg);

    // Applied whatever the result: the rows wrote back on OK only.
    Movement->InkColor = ink;
    Movement->NeedleColor = needle;
    Movement->MirrorColor = mirror;
    SetHintergrundFarbe(background);
    SetMSkalenteile(divisions);
    SetMGrossSchritt(step);
    SetMGrossStart(start);
    SetScaleType(scaleType);
    SetMeterType(type);
    // Set before the ends, because their setters place the needle with the new characteristic.
    if (characteristic >= Linear && characteristic <= LogFalling)
        Characteristic = static_cast<Byte>(characteristic);
    SetMLinks(static_cast<double>(EditedFloat(MLinks, from)));
    SetMRechts(static_cast<double>(EditedFloat(MRechts, to)));
    SetMEinheit(unit);
    SetMTraegheit(inertia);
    // The shorter side is kept and the other fitted to it. At a ratio of 1.6667, 200 by 90 becomes
    // 150 by 90, while 100 by 120 becomes 100 by 60.
    if (const long double r = GetAspectRatio(); r > 0) {
        if (height() < width())
            resize(static_cast<Integer>(std::nearbyint(r * height())), height());
        else
            resize(width(), static_cast<Integer>(std::nearbyint(width() / r)));
    }
    AlignMovement();
    // The colours were written straight into the movement's fields, which does not redraw the dial
    // by itself.
    Movement->InvalidateDial();
    SetMWert(MWert);
    update();
    return result;
}
