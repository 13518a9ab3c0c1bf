/*
 * Turns the position of a panel knob or slider into one analog value or eight logic levels. The
 * two class templates share the Adjustors table, whose entries add a drawing function and a reset
 * flag to the component row. In a step, Calculate gets the position through the Setting overload
 * for its element type, compares it with the last one written and writes on a difference. Both
 * Draw methods go through DrawAdjustor, which finds the symbol by way of the component's row.
 */
#include "panel/elements/BT_Poti.h"

#include "panel/elements/FP_Poti.h"
#include "panel/elements/FP_Slider.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

#include <cmath>

namespace {

using TSymbol = void (*)(TCanvas& canvas, Integer cx, Integer cy);

// One table entry. FamilyRow leads from a component's Row back to the whole entry, so a component
// of these classes has to be built on a Component inside a TAdjustorRow.
struct TAdjustorRow {
    TComponentRow Component;
    // Called with the centre of the body and with pen style and colour already set; pen width and
    // brush are the function's own business, since DrawAdjustor resets both afterwards.
    TSymbol Symbol;
    // The digital knob keeps its last code across runs; the digital slider
    // forgets it at start.
    bool ResetsCode;
};

constexpr TColor LegendGrey = 0x808080;

void Legend(TCanvas& canvas, Integer x, Integer y)
{
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font.Name = "ARIAL";
    canvas.Font.Height = 25;
    canvas.Font.Style = 0;
    canvas.Font.Color = LegendGrey;
    // Written with a clear brush, so the text gets no filled background; the brush is solid again
    // on return, but the font stays changed.
    canvas.TextOut(x, y, "h00...hFF");
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

void KnobSymbol(TCanvas& canvas, Integer cx, Integer cy)
{
    canvas.Pen.Width = 2;
    canvas.Brush.SetColor(clWhite);
    canvas.Rectangle(cx - 25, cy - 22, cx + 25, cy - 2);
    canvas.Pen.Width = 1;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.MoveTo(cx - 35, cy - 12);
    canvas.LineTo(cx - 25, cy - 12);
    canvas.MoveTo(cx + 35, cy - 12);
    canvas.LineTo(cx + 25, cy - 12);
    // The arrow's shaft runs from cy - 34 to cy + 10, whose middle, cy - 12, is also the middle of
    // the box and the height of the leads. Moving one of them means moving the others.
    canvas.MoveTo(cx + 20, cy - 34);
    canvas.LineTo(cx - 20, cy + 10);
    canvas.MoveTo(cx + 20, cy - 34);
    canvas.LineTo(cx + 12, cy - 34);
    canvas.MoveTo(cx + 20, cy - 34);
    canvas.LineTo(cx + 20, cy - 26);
}

void DigitalKnobSymbol(TCanvas& canvas, Integer cx, Integer cy)
{
    canvas.Pen.Width = 5;
    canvas.Brush.SetColor(clWhite);
    canvas.Rectangle(cx - 18, cy - 60, cx + 18, cy + 40);
    canvas.Pen.Width = 2;
    canvas.MoveTo(cx, cy - 78);
    canvas.LineTo(cx, cy - 60);
    canvas.MoveTo(cx, cy + 58);
    canvas.LineTo(cx, cy + 40);
    // Box and shaft share the middle cy - 10: (-60 + 40) / 2 for the box, (22 - 42) / 2 for the
    // shaft.
    canvas.MoveTo(cx - 36, cy + 22);
    canvas.LineTo(cx + 36, cy - 42);
    canvas.MoveTo(cx + 36, cy - 42);
    canvas.LineTo(cx + 24, cy - 42);
    canvas.MoveTo(cx + 36, cy - 42);
    canvas.LineTo(cx + 36, cy - 30);
    Legend(canvas, cx - 45, cy + 90);
}

void SliderSymbol(TCanvas& canvas, Integer cx, Integer cy)
{
    canvas.Pen.Width = 3;
    canvas.Brush.SetColor(clWhite);
    canvas.Rectangle(cx - 25, cy - 24, cx + 25, cy - 4);
    canvas.Pen.Width = 1;
    canvas.MoveTo(cx - 35, cy - 14);
    canvas.LineTo(cx - 25, cy - 14);
    canvas.MoveTo(cx + 35, cy - 14);
    canvas.LineTo(cx + 25, cy - 14);
    // The arrow points up from below, its tip on the lower edge of the box at cy - 4.
    canvas.MoveTo(cx - 5, cy + 8);
    canvas.LineTo(cx - 5, cy - 4);
    canvas.MoveTo(cx - 5, cy - 4);
    canvas.LineTo(cx - 13, cy + 4);
    canvas.MoveTo(cx - 5, cy - 4);
    canvas.LineTo(cx + 3, cy + 4);
}

void DigitalSliderSymbol(TCanvas& canvas, Integer cx, Integer cy)
{
    canvas.Pen.Width = 5;
    canvas.Brush.SetColor(clWhite);
    canvas.Rectangle(cx - 18, cy - 64, cx + 18, cy + 36);
    canvas.Pen.Width = 2;
    canvas.MoveTo(cx, cy - 82);
    canvas.LineTo(cx, cy - 64);
    canvas.MoveTo(cx, cy + 54);
    canvas.LineTo(cx, cy + 36);
    // The arrow comes from the right at the height cy - 28 and ends at cx + 20, just outside the
    // box edge at cx + 18.
    canvas.MoveTo(cx + 56, cy - 28);
    canvas.LineTo(cx + 20, cy - 28);
    canvas.MoveTo(cx + 20, cy - 28);
    canvas.LineTo(cx + 29, cy - 37);
    canvas.MoveTo(cx + 20, cy - 28);
    canvas.LineTo(cx + 29, cy - 19);
    Legend(canvas, cx - 45, cy + 86);
}

constexpr TPinSide OneOutput{.Count = 1, .Names = ""};
// The order fixes the indexes: "D7" is output 0 and "D0" is output 7. The digital Calculate relies
// on this when it writes bit b to output 7 - b.
constexpr TPinSide EightBits{.Count = 8, .Names = "D7,D6,D5,D4,D3,D2,D1,D0"};

// In the registration order.
const TAdjustorRow Adjustors[] = {
    {{.Class = RowClass<TDPotiBT>("TBTDPoti"),
      .TypeName = {"Einsteller digital\r(Potentiometer)", "Adjustor digital\r(Potentiometer)",
                   "Ajusteur digital\r(Potenti\xF4" "m\xE8" "tre)"},
      .Designator = "DPT",
      .HelpContext = 18110,
      .Outputs = EightBits,
      .ElementClass = "TDPoti"},
     &DigitalKnobSymbol,
     false},
    {{.Class = RowClass<TDSliderBT>("TBTDSlider"),
      .TypeName = {"Einsteller digital\r(Schieber)", "Slider (digital)", "Curseur (digital)"},
      .Designator = "DSR",
      .HelpContext = 18115,
      .Outputs = EightBits,
      .ElementClass = "TDSlider"},
     &DigitalSliderSymbol,
     true},
    {{.Class = RowClass<TPotiBT>("TBTPoti"),
      .TypeName = {"Einsteller analog\r(Potentiometer)", "Adjustor analogue\r(Potentiometer)",
                   "Ajusteur analog.\r(Potenti\xF4" "m\xE8" "tre)"},
      .Designator = "PT",
      .HelpContext = 18150,
      .Outputs = OneOutput,
      .ElementClass = "TPoti"},
     &KnobSymbol,
     true},
    {{.Class = RowClass<TSliderBT>("TBTSlider"),
      .TypeName = {"Einsteller analog\r(Schieber)", "Adjustor analogue\r(Slider)", "Ajusteur analog.\r(Curseur)"},
      .Designator = "SR",
      .HelpContext = 18155,
      .Outputs = OneOutput,
      .ElementClass = "TSlider"},
     &SliderSymbol,
     true},
};

// The element's setting: the knob's 64-bit value widened, the slider's
// value from its thumb position.
long double Setting(const TPoti& knob)
{
    return knob.GetValue();
}
long double Setting(const TSlider& slider)
{
    return slider.GetWert();
}

// The common symbol, then the member's own drawing in the component's colour.
void DrawAdjustor(TIOBauteil& component, TCanvas& canvas)
{
    const Integer cx = component.BodyRect.Left + component.BodyRect.Width() / 2;
    const Integer cy = component.BodyRect.Top + component.BodyRect.Height() / 2;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Color = component.FigureColor();
    // Without a row there is no symbol to look up, and the common drawing stands alone.
    if (component.Row)
        FamilyRow<TAdjustorRow>(*component.Row).Symbol(canvas, cx, cy);
    // The symbols leave the pen at different widths, so it goes back to 1 for whatever is drawn
    // next.
    canvas.Pen.Width = 1;
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

} // namespace

TRowList PotiRows()
{
    return RowList(Adjustors);
}

// ---- Analog

template <class TElement>
void TAdjustorBT<TElement>::Calculate()
{
    const TElement* element = this->Element();
    if (!element) [[unlikely]]
        return;
    // What the output gets is the 64-bit value; that is also what is
    // remembered.
    const long double w = Setting(*element);
    // After ResetForStart LastValue is 1e-8, so even a setting of 0 counts as a change and is
    // written in the first step. If LastValue were still 0, a knob resting at 0 would leave the
    // output unwritten.
    if (w != LastValue) {
        const auto v = static_cast<Extended>(static_cast<double>(w));
        this->SetOutputValue(0, v);
        LastValue = v;
    }
}

template <class TElement>
void TAdjustorBT<TElement>::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawAdjustor(*this, canvas);
}

// ---- Digital

template <class TElement>
void TDigitalAdjustorBT<TElement>::ResetForStart()
{
    // With the flag set, -1 differs from all codes 0 to 255, so the first step of a run writes the
    // eight outputs even when the slider has not moved.
    if (this->Row && FamilyRow<TAdjustorRow>(*this->Row).ResetsCode)
        LastCode = -1;
}

template <class TElement>
void TDigitalAdjustorBT<TElement>::Calculate()
{
    const TElement* element = this->Element();
    if (!element) [[unlikely]]
        return;
    // Halves to even; a value outside 0..255 shows its low eight bits.
    const long double rounded = std::nearbyint(Setting(*element));
    // Converting a floating-point number outside the integer's range is undefined, hence the test
    // before the cast. NaN, infinities and magnitudes from 2e9 up become code 0; 2e9 lies just
    // below the 32-bit limit of 2,147,483,647. In the default rounding mode 2.5 gives 2 and 3.5
    // gives 4.
    const Integer code = std::isfinite(rounded) && std::fabs(rounded) < 2e9L ? static_cast<Integer>(rounded) : 0;
    // The whole code is compared, not its low byte. Code 5, binary 101, turns on output 7 ("D0")
    // and output 5 ("D2"). Code 300 is 256 + 44 and shows the bits of 44, yet going from 44 to 300
    // still counts as a change.
    this->PushOnChange(LastCode, code, [this](Integer c) {
        for (Integer b = 0; b < 8; ++b)
            this->SetOutputLogic(7 - b, ((c >> b) & 1) != 0);
    });
}

template <class TElement>
void TDigitalAdjustorBT<TElement>::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawAdjustor(*this, canvas);
}

// The member functions are defined in this source file, so these instantiations supply them to the
// files that include only the header. A further element type needs its line here and a Setting
// overload ahead of the templates.
template class TAdjustorBT<TPoti>;
template class TAdjustorBT<TSlider>;
template class TDigitalAdjustorBT<TPoti>;
template class TDigitalAdjustorBT<TSlider>;
