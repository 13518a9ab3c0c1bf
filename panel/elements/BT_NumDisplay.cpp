/*
 * Feeds three kinds of display element from the circuit. The numeric and LED displays share
 * PushInput, which sends either a number or a text depending on the element's format, while the
 * text display uses its inputs as an index into a table of stored texts. Changes are detected
 * against what the element holds, so no copy of the last input is kept. The table of texts is
 * edited in a settings sheet and saved with the component.
 */
#include "panel/elements/BT_NumDisplay.h"

#include "platform/AnsiChars.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/SelectionColor.h"
#include "panel/elements/FP_NumDisplay.h"
#include "panel/framework/FP_Element.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const TComponentRow Displays[] = {
    {.Class = RowClass<TNumDisplayBT>("TBTNumDisplay"),
     .TypeName = {"Numerisches\rDisplay", "Numeric display", "Afficheur\rnum\xE9rique"},
     .Designator = "ND",
     .HelpContext = 18030,
     .Inputs = {.Count = 1, .Names = ""},
     .ElementClass = "TNumDisplay"},
    {.Class = RowClass<TLEDDisplayBT>("TBTLEDDisplay"),
     .TypeName = {"LED-Display", "LED display", "Afficheur\rnum\xE9rique LED"},
     .Designator = "LD",
     .HelpContext = 18044,
     .Inputs = {.Count = 5, .Names = "IN,R,G,B,EN"},
     .ElementClass = "TLEDDisplay"},
    {.Class = RowClass<TTextDisplayBT>("TBTTextDisplay"),
     .TypeName = {"Text-Display", "Text display", "Afficheur texte"},
     .Designator = "TD",
     .HelpContext = 18035,
     .HasDialog = true,
     .Inputs = {.Count = 4, .Names = "E0,E1,E2,E3"},
     .ElementClass = "TTDisplay"},
};

constexpr TColor Silver = 0xC0C0C0;

} // namespace

void DisplaySymbol(TCanvas& canvas, const TRect& body, Integer w, Integer h, Integer fontHeight, bool selected,
                   TColor ink, const AnsiString& text)
{
    const Integer cx = body.Left + body.Width() / 2;
    // The smaller value wins, so the window starts at most 8 below the body's top. With h = 38, a
    // body 60 high gives min(30, 27) = 27 and a window top at 8; a body 50 high gives 25 and a top
    // at 6.
    const Integer cy = std::min(body.Top + body.Height() / 2, body.Top + 8 + h / 2);
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = selected ? SelectionColor : clBlack;
    canvas.Brush.SetColor(selected ? SelectionColor : 0x808080);
    const TRect r{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
    canvas.Rectangle(r);
    canvas.Font.Name = "ARIAL";
    canvas.Font.Height = fontHeight;
    canvas.Font.Style = fsBold;
    canvas.Font.Color = ink;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.TextOut(cx - canvas.TextWidth(text) / 2, cy - canvas.TextHeight(text) / 2, text);
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

TRowList NumDisplayRows()
{
    return RowList(Displays);
}

// ---- The numeric display

void TNumDisplayBT::PushInput(Integer i)
{
    // The element is used without a test, so callers must have made sure that there is one, as
    // both Calculate methods do.
    TNumDisplay* display = Element();
    if (display->DisplayFormat.Options.Contains(TFormatOption::Unformatted)) {
        const AnsiString s = InputString(i);
        if (s != display->NDUserText())
            display->SetNDUserText(s);
        return;
    }
    // A value finer than the element's double differs in every step; the
    // element then repaints only what changed.
    const Extended v = InputValue(i);
    if (v != static_cast<Extended>(display->NDValue))
        display->SetNDValue(static_cast<double>(v));
}

void TNumDisplayBT::Calculate()
{
    if (!Element()) [[unlikely]]
        return;
    PushInput(0);
}

void TNumDisplayBT::ResetForStart()
{
    // Calculate compares with the element's value, so this 0 is replaced in the first step by any
    // other input value.
    if (TNumDisplay* display = Element())
        display->SetNDValue(0);
}

void TNumDisplayBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    AnsiString text = "1,23";
    TColor ink = Silver;
    if (ShowComponentStates) {
        // Leading blanks are skipped so that the four places show digits: "  12,345" becomes
        // "12,3". A blank or empty text has no start to cut from and gives an empty window.
        const std::size_t first = ShownTextCache.find_first_not_of(' ');
        text = first == AnsiString::npos ? AnsiString() : ShownTextCache.substr(first, 4);
        ink = clLime;
    }
    DisplaySymbol(canvas, BodyRect, 70, 38, 25, Selected, ink, text);
}

void TNumDisplayBT::DrawLiveState(TCanvas& canvas)
{
    if (Element() && Element()->ShownText != ShownTextCache) {
        // Draw cuts its text from the cache, so the cache must be current before the call.
        ShownTextCache = Element()->ShownText;
        Draw(canvas);
    }
    TGrundBT::DrawLiveState(canvas);
}

// ---- The LED display

Byte TLEDDisplayBT::Channel(Extended level)
{
    Extended v = level / 5 * 255;
    // A value that is no number fails the comparison and lands here too. After both limits the
    // cast is in range; a level of 2.5 gives 127.5 and is rounded to 128.
    if (!(v >= 0))
        v = 0;
    if (v > 255)
        v = 255;
    return static_cast<Byte>(std::nearbyint(v));
}

void TLEDDisplayBT::Calculate()
{
    TLEDDisplay* led = Element();
    if (!led) [[unlikely]]
        return;
    led->LedRed = Channel(InputLevel(1));
    led->LedGreen = Channel(InputLevel(2));
    led->LedBlue = Channel(InputLevel(3));
    // Red is the lowest byte: levels of 5, 2.5 and 0 give 255 + 256 x 128 + 0 = 33023.
    led->SetActiveColor(led->LedRed + 256u * led->LedGreen + 65536u * led->LedBlue);
    led->SetNDEingeschaltet(InputLogic(4));
    // The value goes last, when the element already has this step's colour and on/off state.
    PushInput(0);
}

// ---- The text display

void TTextDisplayBT::Calculate()
{
    TNumDisplay* display = Element();
    if (!display) [[unlikely]]
        return;
    // Four bits give 0 to 15, exactly the range of Texts; E1 and E3 high choose text 10. More
    // inputs would need a larger TextCount.
    const Integer i = InputLogic(0) + 2 * InputLogic(1) + 4 * InputLogic(2) + 8 * InputLogic(3);
    if (Texts[i] != display->NDUserText())
        display->SetNDUserText(Texts[i]);
}

void TTextDisplayBT::ResetForStart()
{
    if (TNumDisplay* display = Element())
        display->SetNDUserText(Translate("Text"));
}

void TTextDisplayBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DisplaySymbol(canvas, BodyRect, 70, 32, 32, Selected, Silver, "TXT");
}

Integer TTextDisplayBT::EditProperties()
{
    TSettingsSheet sheet(*this, GetCaption());
    TPropScrollbox& props = sheet.Props();
    props.AddCaption(Translate("Text"));
    // The edit fields work on these copies, which must live until the sheet has closed; Texts is
    // written only after that.
    AnsiString texts[TextCount];
    for (Integer i = 0; i < TextCount; ++i) {
        texts[i] = Texts[i];
        props.AddEdit("E = " + std::to_string(i), texts[i], MaxTextLength, 180);
    }
    const Integer result = sheet.Show();
    for (Integer i = 0; i < TextCount; ++i)
        Texts[i] = AnsiLeftStr(texts[i], MaxTextLength);
    return result;
}

void TTextDisplayBT::WriteData(TStream& stream, TWriter& writer)
{
    // ReadData must follow the same order: first the base data, then the 16 texts with the same
    // size of 51. Changing TextCount or MaxTextLength changes the stored layout.
    TElementBT::WriteData(stream, writer);
    for (const AnsiString& text : Texts)
        WriteShortString(writer, text, MaxTextLength + 1);
}

void TTextDisplayBT::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TElementBT::ReadData(stream, reader, version);
    // The texts are read for every version alike; the version goes only to the base class.
    for (AnsiString& text : Texts)
        text = ReadShortString(reader, MaxTextLength + 1);
}
