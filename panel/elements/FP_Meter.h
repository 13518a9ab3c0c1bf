// The panel's pointer meter: the value MWert shown by a needle on a scale
// from MLinks to MRechts, with unit, caption and the end values on the dial;
// eight case layouts, a linear or logarithmic characteristic, three colour
// schemes and an optional needle inertia. The movement (tmesswerk) fills the
// area inside the frame and does the drawing; the element keeps the range
// and maps values to needle angles.
#pragma once

#include "panel/elements/Messwerk.h"
#include "panel/framework/FP_Element.h"

class TMeter : public TFP_Element {
    ZK_CLASS(TMeter, TFP_Element)
public:
    TMeter();
    ~TMeter() override;

    enum TCharacteristic : Byte { Linear = 0, LogRising = 1, LogFalling = 2 };

    double MLinks = 0;        // value at the left end of the scale
    double MRechts = 100;     // value at the right end
    double MWert = 0;         // shown value, clamped into the range
    AnsiString MEinheit = "mA";
    TFarbStil FarbStil = TFarbStil::weiss;
    tmesswerk* Movement = nullptr;   // child widget
    Byte Characteristic = Linear;

    // The value: clamped into the range and shown. A value that is no
    // number leaves the needle where it is.
    void SetMWert(double value);
    // Ignored within 1e-16 of the other bound, or when no finite number.
    void SetMLinks(double value);
    void SetMRechts(double value);
    void SetMEinheit(const AnsiString& unit);
    void SetCaption(const AnsiString& caption);
    AnsiString GetCaption() const { return Movement->CaptionText.Text; }
    // At most 100.
    void SetMSkalenteile(Integer n);
    void SetMGrossStart(Integer n);
    void SetMGrossSchritt(Integer n);
    // 0..100.
    void SetMTraegheit(Integer t);
    // The scheme's background, needle and ink colours.
    void SetFarbStil(TFarbStil style);
    // Layout 0..7 and scale type 0..3; other values are ignored.
    void SetMeterType(Integer type);
    void SetScaleType(Integer type);
    // The unit and end-value labels from MEinheit, MLinks and MRechts.
    void UpdateTexts();

    // ---- Element
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void SetBisteTransparent(bool transparent) override;
    long double GetAspectRatio() const override;
    void SetHintergrundFarbe(TColor color) override;

protected:
    void SizeChanged() override;

private:
    void AlignMovement();
};
