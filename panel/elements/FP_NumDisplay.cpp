/*
 * Formats a number when something changes and draws it when a paint comes. Reformat rebuilds
 * ShownText, compares it with the last layout in DrawnText and DrawnUnit and requests a repaint of
 * what differs; Paint later draws from ShownText, so both must compute the same cell positions.
 * Both rely on DigitCellWidth, which is measured beforehand from Font and the format. The LED
 * display lets the base paint only the background and hands its text to a child label at each
 * paint; the text display draws UserText instead of the number. Records have no self-description
 * for most fields, so ReadData has to follow WriteData field by field.
 */
#include "panel/elements/FP_NumDisplay.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Gradient.h"
#include "engine/Language.h"
#include "panel/elements/BT_NumDisplay.h"
#include "panel/framework/DisplayThrottle.h"
#include "platform/AnsiChars.h"
#include "platform/Colors.h"
#include "platform/FileHeader.h"
#include "platform/NamedValues.h"
#include "platform/Stream.h"
#include "ui/controls/UCLLEDLabel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t MaxUnitLength = 255;
// The help page of the text components' display (TBTStrDisplay).
constexpr Integer TextComponentDisplayHelp = 18042;
// Bounds a font height read from a record in both directions: -20 passes, -900 becomes -500.
constexpr Integer MaxFontHeight = 500;
// The largest number a Byte holds, so a size clamped to it survives the cast to Byte.
constexpr Byte MaxLedSize = 255;

// The prefixes from small to large: a later one that applies wins.
struct TPrefix {
    // The limits have to rise through the table, since ChooseRange keeps the last entry that
    // applies.
    double Limit;   // |v| from which the prefix applies
    // The value is divided by this: 0.0047 with factor 0.001 gives 4.7.
    double Factor;
    const char* Name;
};
// The limit 0 of the first entry guarantees that a small magnitude still finds a prefix. The micro
// sign is the single byte B5 of the ANSI code page, not UTF-8.
constexpr TPrefix Prefixes[] = {
    {0, 1e-12, "p"},   {1e-9, 1e-9, "n"}, {1e-6, 1e-6, "\xB5"}, {0.001, 0.001, "m"},
    {1, 1, ""},        {1000, 1000, "k"}, {1e6, 1e6, "M"},       {1e9, 1e9, "G"},
};

// True when the top bit is set, as in 0x80000005. ReadData takes such a stored colour as none and
// keeps the current one.
bool IsNegative(Cardinal colour)
{
    return static_cast<Integer>(colour) < 0;
}

} // namespace

// ---- The numeric display

TNumDisplay::TNumDisplay()
{
    DisplayFormat.Options = TFormatOptions{TFormatOption::Float};
    DisplayFormat.Digits = 6;
    DisplayFormat.Decimals = 2;
    // Through the format, so the first text has the decimal separator of
    // every text that follows.
    ShownText = DisplayFormat.FormatNumber(NDValue);
    HintergrundFarbe = 0xC0C0C0;
    BevelOuter = bvLowered;
    BevelWidth = 2;
    Font.Name = ArialFamily;
    Font.Color = 0;
    Font.Height = -20;
    Font.Style = fsBold;
    resize(160, 32);
    // Measured explicitly after the font is set: Qt delivers the resize event of a widget not yet
    // shown only later, and until then the cell width would be 0.
    ComputeDigitCellWidth();
    SetNDUserText("");
    SetHint(ByLanguage<AnsiString>("Anzeige", "Display", "Afficheur"));
    setFocusPolicy(Qt::NoFocus);
}

TNumDisplay::~TNumDisplay() = default;

void TNumDisplay::SetHintergrundFarbe(TColor color)
{
    // The background inside the frame only: the frame keeps its colour.
    if (color == HintergrundFarbe)
        return;
    HintergrundFarbe = color;
    update();
}

// Two values that format to the same text and unit request no repaint, so a component may push
// values freely.
void TNumDisplay::SetNDValue(double value)
{
    NDValue = value;
    Reformat();
}

void TNumDisplay::SetNDEinheit(const AnsiString& unit)
{
    // Its record's field holds MaxUnitLength characters of any letters.
    NDEinheit = AnsiLeftStr(unit, MaxUnitLength);
    ComputeDigitCellWidth();
    Reformat();
}

// Replaces the whole option set. The plain update is needed because Paint switches between user
// text and digit cells on the Unformatted option, a change that comparing number texts in Reformat
// cannot notice.
void TNumDisplay::SetNDFormat(TFormatOptions kind)
{
    DisplayFormat.Options = kind;
    update();
    Reformat();
}

void TNumDisplay::SetNDVorKomma(Integer digits)
{
    NDVorKomma = std::min(digits, MaxDigits);
    ComputeDigitCellWidth();
}

void TNumDisplay::SetNDNachKomma(Integer digits)
{
    NDNachKomma = std::min(digits, MaxDigits);
    ComputeDigitCellWidth();
}

void TNumDisplay::SetNDEingeschaltet(bool on)
{
    if (on == NDEingeschaltet)
        return;
    NDEingeschaltet = on;
    Reformat();
    // Switching on or off leaves ShownText as it is, so Reformat finds no difference and the whole
    // element has to be requested here.
    RequestRepaint(rect());
}

void TNumDisplay::SetNDUserText(const AnsiString& text)
{
    UserText = text;
    // The next layout takes everything as changed.
    DrawnUnit = "\xA7\xA7\xA7\xA7\xA7\xA7\xA7";
    DrawnText.clear();
    // The user text is no part of ShownText and Reformat does not look at it, so the repaint is
    // requested directly.
    RequestRepaint(rect());
}

// Picks the largest prefix whose limit the magnitude reaches. With unit "V", 0.0047 passes the
// limits up to 0.001 and gives 4.7 and "mV"; -2500 gives -2.5 and "kV", since the magnitude
// chooses but the signed value is divided.
void TNumDisplay::ChooseRange()
{
    const double magnitude = std::fabs(NDValue);
    const TPrefix* chosen = &Prefixes[0];
    for (const TPrefix& prefix : Prefixes)
        if (magnitude >= prefix.Limit)
            chosen = &prefix;
    ScaledValue = NDValue / chosen->Factor;
    RangeUnit = chosen->Name + NDEinheit;
    // Zero and anything up to 1e-12 shows as a plain 0 with the bare unit, not as a number of pico
    // units.
    if (magnitude <= 1e-12) {
        ScaledValue = 0;
        RangeUnit = NDEinheit;
    }
}

// Inside the frame, the same rectangle Paint clips to. An element smaller than its frame gives an
// empty area instead of a negative size.
QRect TNumDisplay::InnerArea() const
{
    const Integer fw = FrameWidth();
    return QRect(fw, fw, std::max(width() - 2 * fw, 0), std::max(height() - 2 * fw, 0));
}

void TNumDisplay::RequestRepaint(const QRect& area)
{
    RequestDisplayRepaint(this, repaintPending_, dirty_, area);
}

// Walks the text with the same steps as Paint. With a cell of 20 the first character starts 5
// pixels inside the frame (-15 + 20), the next at 25, and so on.
void TNumDisplay::Reformat()
{
    const QRect inner = InnerArea();
    if (AutoRange)
        ChooseRange();
    ShownText = DisplayFormat.FormatNumber(AutoRange ? ScaledValue : NDValue);
    const Integer cell = DigitCellWidth;
    // Reaches one and a half cells to either side of a character's start, 30 pixels for a cell of
    // 20, so a "+" pushed to the right of its cell or a glyph wider than its cell is covered as
    // well.
    const Integer r = static_cast<Integer>(std::nearbyint(1.5 * cell));
    Integer x = FrameWidth() - 3 * cell / 4;
    // Also guards the index below: DrawnText[i] is read only when both texts have the same length.
    const bool sameLength = ShownText.size() == DrawnText.size();
    // A step from "9.99" to "10.00" moves the characters and the unit, so comparing cell by cell
    // would not be enough.
    if (!sameLength)
        RequestRepaint(inner);
    // Runs even when the length changed, because x has to end at the last character for the unit's
    // position below.
    for (std::size_t i = 0; i < ShownText.size(); ++i) {
        x += cell;
        if (sameLength && ShownText[i] != DrawnText[i])
            RequestRepaint(QRect(x - r, inner.top(), 2 * r + 1, inner.height()));
    }
    const AnsiString& unit = ShownUnit();
    if (unit != DrawnUnit) {
        // Must match the place where Paint writes the unit. QRect::right() is the last column
        // inside, hence the + 1; a unit starting beyond the inner area gives width 0.
        const Integer from = x + 2 * cell;
        RequestRepaint(QRect(from, inner.top(), std::max(inner.right() + 1 - from, 0), inner.height()));
    }
    // Records the layout, not the paint: the next call compares with this text even if no paint
    // came in between.
    DrawnText = ShownText;
    DrawnUnit = unit;
}

// Measures only; the caller has to lay out again. A widest digit of 11 pixels gives 12.1, cut to
// 12, and a hexadecimal letter counts only if it is wider than that. The canvas is its own because
// no paint is running here.
void TNumDisplay::ComputeDigitCellWidth()
{
    TCanvas canvas;
    canvas.Font = Font;
    Integer widest = 0;
    for (char d = '0'; d <= '9'; ++d)
        widest = std::max(widest, static_cast<Integer>(canvas.TextWidth(AnsiString(1, d)) * 1.1));
    if (DisplayFormat.Options.Contains(TFormatOption::Hexadecimal))
        for (char c = 'A'; c <= 'F'; ++c)
            widest = std::max(widest, canvas.TextWidth(AnsiString(1, c)));
    DigitCellWidth = widest;
}

void TNumDisplay::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    ComputeDigitCellWidth();
}

// Draws the background first, then either the user text as one string or the number cell by cell,
// both clipped to the inner area.
void TNumDisplay::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const Integer fw = FrameWidth();
    const Integer w = width(), h = height();
    const TRect inner{fw, fw, w - fw, h - fw};
    if (!GetBisteTransparent() && !BackgroundFollowsPanel)
        DrawGradientRect(canvas, inner, HintergrundFarbe, ScaleColor(HintergrundFarbe, 0.92), true, true);
    // Leaves just the frame and background. TLEDDisplay sets TextPaintOff, since otherwise the
    // text would appear behind its label too.
    if (!NDEingeschaltet || TextPaintOff)
        return;
    QPainter& painter = *canvas.Painter();
    painter.save();
    // Intersects with the clip already set, so the text stays off the frame and a partial repaint
    // stays partial.
    painter.setClipRect(QRect(fw, fw, std::max(w - 2 * fw, 0), std::max(h - 2 * fw, 0)), Qt::IntersectClip);
    canvas.Font = Font;
    canvas.Brush.Style = TBrushStyle::bsClear;
    // The text's top depends on the height: at 32 it is 3 - 2 = 1 pixel below the frame.
    const Integer y = fw + h / 10 - 2;
    const bool unformatted = DisplayFormat.Options.Contains(TFormatOption::Unformatted);
    if (TextMode || unformatted) {
        // An unformatted format turns even the number display into a text display; its FormatText
        // then prepares the user text.
        const AnsiString text = unformatted ? DisplayFormat.FormatText(UserText) : UserText;
        const Integer margin = canvas.TextWidth("I");
        Integer x = w / 2 - canvas.TextWidth(text) / 2;
        if (Alignment == AlignLeft)
            x = fw + margin;
        else if (Alignment == AlignRight)
            x = w - fw - canvas.TextWidth(text) - margin;
        canvas.TextOut(x, y, text);
    } else {
        // Every character takes a full cell, narrow ones too, so a changed digit never moves its
        // neighbours. That is what allows Reformat to request single cells.
        const Integer cell = DigitCellWidth;
        Integer x = fw - 3 * cell / 4;
        for (const char c : ShownText) {
            x += cell;
            const AnsiString ch(1, c);
            // The plus is set against the right edge of its cell, next to the digit that follows.
            if (c == '+') {
                PlusWidth = canvas.TextWidth(ch);
                canvas.TextOut(x + cell - PlusWidth, y, ch);
            } else if (c == ',' || c == '.') {
                // A separator is moved a quarter cell to the right, as it is narrower than the
                // cell.
                canvas.TextOut(x + cell / 4, y, ch);
            } else {
                canvas.TextOut(x, y, ch);
            }
        }
        // x is still the start of the last character, so two cells further leaves one empty cell
        // between number and unit.
        canvas.TextOut(x + 2 * cell, y, ShownUnit());
    }
    // Set back by hand because the brush belongs to the canvas, while restore() below brings back
    // the state of the QPainter.
    canvas.Brush.Style = TBrushStyle::bsSolid;
    painter.restore();
}

// The raw fields carry no names, so a new one in the middle would shift everything behind it,
// including what TLEDDisplay appends.
void TNumDisplay::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    WriteShortString(writer, Font.Name, 32);
    WriteRawWord(writer, Font.Height);
    WriteRawByte(writer, Font.Style);
    WriteRawLong(writer, Font.Color);
    WriteRawLong(writer, HintergrundFarbe);
    WriteRawByte(writer, AutoRange ? 1 : 0);
    WriteShortString(writer, NDEinheit, 256);
    WriteRawByte(writer, DisplayFormat.Options.ToByte());
    WriteRawWord(writer, NDVorKomma);
    WriteRawWord(writer, NDNachKomma);
    WriteRawWord(writer, width());
    WriteRawWord(writer, height());
    DisplayFormat.WriteData(writer);
    WriteNamedInteger(writer, "Alignment", Alignment);
}

void TNumDisplay::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    Font.Name = ReadShortString(reader, 32);
    // Read as a signed 16-bit number, so that a negative height written as a word comes back
    // negative.
    Font.Height = std::clamp(ReadRawSmallInt(reader), -MaxFontHeight, MaxFontHeight);
    // Masks out bits that are none of the four known styles.
    Font.Style = ReadRawByte(reader) & (fsBold | fsItalic | fsUnderline | fsStrikeOut);
    const Cardinal fontColour = ReadRawLong(reader);
    if (!IsNegative(fontColour))
        Font.Color = fontColour;
    const Cardinal background = ReadRawLong(reader);
    // Goes through the virtual setter, so the LED display colours its label as well.
    if (!IsNegative(background))
        SetHintergrundFarbe(background);
    AutoRange = ReadRawByte(reader) != 0;
    NDEinheit = ReadShortString(reader, 256);
    DisplayFormat.Options = TFormatOptions::FromByte(ReadRawByte(reader));
    // The setter limits the count before it is copied into the format: a stored 15 reaches Digits
    // as 12.
    SetNDVorKomma(ReadRawSmallInt(reader));
    DisplayFormat.Digits = NDVorKomma;
    SetNDNachKomma(ReadRawSmallInt(reader));
    DisplayFormat.Decimals = NDNachKomma;
    const Integer w = ReadRawExtent(reader);
    const Integer h = ReadRawExtent(reader);
    // Older records end before these two fields; there the alignment keeps its present value. A
    // stored number outside 0 to 2 becomes centred.
    if (version >= fvLooks) {
        DisplayFormat.ReadData(reader);
        const Integer alignment = reader.ReadInteger();
        Alignment = alignment >= AlignLeft && alignment <= AlignCenter ? alignment : AlignCenter;
    }
    ComputeDigitCellWidth();
    // Setting the unit to itself cuts it to its limit and runs Reformat with the font, format and
    // AutoRange just read.
    SetNDEinheit(NDEinheit);
    SetBounds(x(), y(), w, h);
}

// The rows write into the variables they are given, so the caller's unit has to live until
// ShowSettings has returned. It is a copy because a new unit must pass through SetNDEinheit.
void TNumDisplay::AddNumberRows(TPropScrollbox& props, AnsiString& unit)
{
    props.AddCaption(Translate("Anzeige"));
    props.AddFormat(Translate("Format"), DisplayFormat);
    props.AddEdit(Translate("Einheit"), unit, 10, 64);
    props.AddCheck("AutoRange", AutoRange);
}

Integer TNumDisplay::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(NumDisplayRows());
    // The text display opens the text components' display page, whichever
    // component it serves (that row stands above this layer).
    if (dynamic_cast<TTDisplay*>(this))
        dlg.SetHelpContext(TextComponentDisplayHelp);
    TPropScrollbox& props = *dlg.Props;
    props.AddCaption(Translate("Farbe"));
    props.AddColor(Translate("Text"), Font.Color);
    TColor background = HintergrundFarbe;
    AddBackgroundRow(background);
    props.AddCaption(Translate("Schriftart"));
    props.AddFontName(Translate("Schriftart"), Font);
    props.AddFontStyle(Translate("Stil"), Font);
    // The combo lists left, centre, right; the alignment stores left 0,
    // right 1, centre 2.
    Integer align = Alignment == AlignLeft ? 0 : Alignment == AlignCenter ? 1 : 2;
    if (TextMode)
        props.AddCombo(Translate("Ausrichtung"), align, {Translate("Links"), Translate("Mitte"), Translate("Rechts")},
                       80);
    AnsiString unit = NDEinheit;
    if (!TextMode)
        AddNumberRows(props, unit);
    const Integer result = ShowSettings(dlg);

    SetHintergrundFarbe(background);
    // The font rows write straight into Font, so the cells are measured before the layout in
    // SetNDEinheit uses them.
    ComputeDigitCellWidth();
    SetNDEinheit(unit);
    // An index outside the list, such as -1, leaves the alignment alone. Centre, stored as 2, is 1
    // in the list and becomes 2 again.
    if (align >= 0 && align <= 2)
        Alignment = align == 0 ? AlignLeft : align == 1 ? AlignCenter : AlignRight;
    // Comparing texts cannot reveal a new font, so the old layout is dropped and everything is
    // painted.
    DrawnText.clear();
    RequestRepaint(rect());
    update();
    return result;
}

// ---- The LED display

TLEDDisplay::TLEDDisplay()
{
    TextMode = true;
    // The element is the Qt parent and deletes the label.
    LedLabel = new TUCLLEDLabel(this);
    LedLabel->setGeometry(rect());
    LedLabel->SetTransparent(true);
    // A double click on the digits is one on the element.
    LedLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    LedLabel->Bevel().SetBorderInnerWidth(3);
    LedLabel->Bevel().SetColor(0, clBlack);
    TUCLLED& led = LedLabel->LED();
    // Colour 0 is that of the lit segments, 1 of the unlit ones. Of the sizes below, 1 is the
    // width, 2 the thickness and 3 the height.
    led.SetColor(0, 0xFFFFFF);
    led.SetColor(1, 0x808080);
    led.SetSize(3, 5);
    led.SetSize(1, 8);
    DisplayFormat.Digits = 4;
    // The base constructor formatted with 6 digits; the text is made again for 4.
    ShownText = DisplayFormat.FormatNumber(NDValue);
    TextPaintOff = true;
}

TColor TLEDDisplay::ActiveColor() const
{
    return LedLabel->LED().ActiveColor();
}

void TLEDDisplay::SetActiveColor(TColor colour)
{
    if (colour != ActiveColor())
        LedLabel->LED().SetColor(0, colour);
}

// With AutoRange and the number text "4.70", 4.7 mV gives "4.70 mV" and 4.7 V gives "4.70 V " with
// a closing blank, both seven characters long.
AnsiString TLEDDisplay::LabelText() const
{
    AnsiString text = DisplayFormat.Options.Contains(TFormatOption::Unformatted) ? DisplayFormat.FormatText(UserText)
                                                                                  : ShownText;
    text += " ";
    if (AutoRange) {
        text += RangeUnit;
        // Without a prefix one blank more: the text keeps its width.
        if (RangeUnit.size() <= NDEinheit.size())
            text += " ";
    } else {
        text += NDEinheit;
    }
    std::replace(text.begin(), text.end(), ',', '.');
    // Blanks instead of an empty text keep the length, so the label still shows its unlit
    // positions.
    if (!NDEingeschaltet)
        std::fill(text.begin(), text.end(), ' ');
    return text;
}

// The label learns of a new text only here, so whatever changes the text has to request a paint of
// the element.
void TLEDDisplay::Paint(TCanvas& canvas)
{
    TNumDisplay::Paint(canvas);
    // The label, painted after the element, shows the text of this paint.
    LedLabel->SetCaption(LabelText());
}

void TLEDDisplay::resizeEvent(QResizeEvent* event)
{
    TNumDisplay::resizeEvent(event);
    LedLabel->setGeometry(rect());
}

// The label and its bevel keep colours of their own and are compared separately, as the base
// returns early when only its own colour already matches.
void TLEDDisplay::SetHintergrundFarbe(TColor color)
{
    if (LedLabel) {
        if (LedLabel->Color() != color)
            LedLabel->SetColor(color);
        if (LedLabel->Bevel().BorderColor() != color)
            LedLabel->Bevel().SetColor(0, color);
    }
    TNumDisplay::SetHintergrundFarbe(color);
}

void TLEDDisplay::SetBisteTransparent(bool transparent)
{
    if (LedLabel)
        LedLabel->SetTransparent(transparent);
    TNumDisplay::SetBisteTransparent(transparent);
}

void TLEDDisplay::WriteData(TStream& stream, TWriter& writer)
{
    TNumDisplay::WriteData(stream, writer);
    const TUCLLED& led = LedLabel->LED();
    WriteNamedInteger(writer, "LedThickness", led.Thickness());
    WriteNamedInteger(writer, "LedHeight", led.Vertsize());
    WriteNamedInteger(writer, "LedWidth", led.Horzsize());
    writer.WriteInteger(static_cast<Integer>(led.InActiveColor()));
}

void TLEDDisplay::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TNumDisplay::ReadData(stream, reader, version);
    // Each call takes one integer from the stream, so the order of the calls below is the order in
    // the record: thickness, height, width. A stored 0 becomes 1 and 300 becomes 255.
    auto size = [&reader] { return static_cast<Byte>(std::clamp(reader.ReadInteger(), 1, Integer{MaxLedSize})); };
    TUCLLED& led = LedLabel->LED();
    led.SetSize(2, size());
    led.SetSize(3, size());
    led.SetSize(1, size());
    led.SetColor(1, static_cast<TColor>(reader.ReadInteger()));
}

Integer TLEDDisplay::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(NumDisplayRows());
    TPropScrollbox& props = *dlg.Props;
    TUCLLED& led = LedLabel->LED();
    props.AddCaption(Translate("Farbe"));
    TColor inactive = led.InActiveColor();
    props.AddColor(Translate("Inaktive Segmente"), inactive);
    TColor background = HintergrundFarbe;
    AddBackgroundRow(background);
    props.AddCaption("LED");   // the same word in every language
    // Copies for the spin rows to write into; the sizes go back to the label after the dialog.
    Integer height = led.Vertsize(), width = led.Horzsize(), thickness = led.Thickness();
    props.AddSpin(Translate("H\xF6he"), height, 1, MaxLedSize, 64);
    props.AddSpin(Translate("Breite"), width, 1, MaxLedSize, 64);
    props.AddSpin(Translate("Dicke"), thickness, 1, MaxLedSize, 64);
    AnsiString unit = NDEinheit;
    AddNumberRows(props, unit);
    const Integer result = ShowSettings(dlg);

    SetHintergrundFarbe(background);
    led.SetColor(1, inactive);
    // Clamped before the cast, since 256 would otherwise turn into 0 as a Byte.
    led.SetSize(3, static_cast<Byte>(std::clamp(height, 1, Integer{MaxLedSize})));
    led.SetSize(1, static_cast<Byte>(std::clamp(width, 1, Integer{MaxLedSize})));
    led.SetSize(2, static_cast<Byte>(std::clamp(thickness, 1, Integer{MaxLedSize})));
    SetNDEinheit(unit);
    update();
    return result;
}

// ---- The text display

TTDisplay::TTDisplay()
{
    // Makes Paint draw UserText by Alignment and the settings offer the alignment instead of the
    // number rows.
    TextMode = true;
    SetNDUserText(Translate("Text"));
}
