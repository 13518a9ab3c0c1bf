/*
 * Shows one hexadecimal digit centred in a framed element. Setters store a value and ask for a
 * repaint; painting turns the value into a character and remembers it, so a value without a digit
 * repeats the last one drawn.
 */
#include "panel/elements/FP_HEX_Display.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Language.h"
#include "panel/elements/BT_Hex.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"

#include <algorithm>

char HexDigitChar(Integer value)
{
    // The result 0 means no digit and differs from the character '0'; 10 gives 'A' and 15 gives
    // 'F'.
    if (value < 0 || value > 15)
        return 0;
    return static_cast<char>(value < 10 ? '0' + value : 'A' + value - 10);
}

void DrawHexDigit(TCanvas& canvas, Integer value, char& shown, Integer x0, Integer y0, Integer w, Integer h)
{
    // The character is remembered on drawing, not in SetStand, so a value replaced before the
    // repaint is never kept.
    if (const char c = HexDigitChar(value))
        shown = c;
    const AnsiString text(1, shown);
    canvas.Brush.Style = TBrushStyle::bsClear;
    // The canvas font must be set beforehand, since it is measured here: a text 13 wide in a width
    // of 21 starts at 4.
    canvas.TextOut(x0 + (w - canvas.TextWidth(text)) / 2, y0 + h / 2 - canvas.TextHeight(text) / 2, text);
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

THexDisplay::THexDisplay()
{
    BevelOuter = bvLowered;
    BevelWidth = 1;
    resize(21, 26);
    HintergrundFarbe = 0;
    SetHint(ByLanguage<AnsiString>("HEX-Display", "HEX display", "Afficheur HEX"));
}

void THexDisplay::SetStand(Integer value)
{
    Stand = value;
    update();
}

void THexDisplay::SetZeichenFarbe(TColor color)
{
    ZeichenFarbe = color;
    update();
}

void THexDisplay::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const Integer fw = FrameWidth();
    canvas.Font.Name = "Arial";
    canvas.Font.Style = fsBold;
    // The floor of 1 keeps the height positive when the frame uses up the element.
    canvas.Font.Height = std::max(height() - 2 * fw, 1);
    canvas.Font.Color = ZeichenFarbe;
    DrawHexDigit(canvas, Stand, ShownChar, 0, 0, width(), height());
}

void THexDisplay::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    WriteRawLong(writer, ZeichenFarbe);
    WriteRawLong(writer, HintergrundFarbe);
}

void THexDisplay::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    // Same order as in WriteData: digit colour, then background.
    ZeichenFarbe = ReadRawLong(reader);
    HintergrundFarbe = ReadRawLong(reader);
    update();
}

Integer THexDisplay::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(HexRows());
    TColor ink = ZeichenFarbe, background = HintergrundFarbe;
    dlg.Props->AddColor(Translate("Farbe"), ink);
    AddBackgroundRow(background, true);
    const Integer result = ShowSettings(dlg, {}, {.UnderHeading = false});
    SetZeichenFarbe(ink);
    SetHintergrundFarbe(background);
    return result;
}
