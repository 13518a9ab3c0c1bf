/*
 * Draws a row of digit cells and counts a reading that wraps at both ends. The reading, the digit
 * count and the preset live in the child painter. The element changes the reading through one
 * setter, which wraps it and has the painter compare its new cell text with the one last shown;
 * hotkeys, records, saved states and the settings sheet all use that setter. The digit count must
 * be in place before a reading is set, because it decides where the wrap falls. For the layout,
 * the height gives the font and the font gives the width.
 */
#include "panel/elements/FP_Counter.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "engine/StateKeys.h"
#include "panel/elements/BT_Counter.h"
#include "panel/framework/DisplayThrottle.h"
#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/FileHeader.h"
#include "platform/Fonts.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"
#include "platform/Stream.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

// Writes value only on success, so a caller can preload a fallback, as EditProperties does with
// the current preset.
bool ParsePreset(const AnsiString& typed, Integer& value)
{
    const auto number = ReadTypedWhole(typed, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max());
    if (number)
        value = static_cast<Integer>(*number);
    return number.has_value();
}

// ---- The painter

TZiffern::TZiffern(TFP_Element& element) : QWidget(&element), element_(element)
{
    // Mouse events reach the element as if the painter were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setEnabled(false);
}

QFont TZiffern::DigitFont() const
{
    QFont font(ArialFamily);
    font.setBold(true);
    // A positive height is the whole character cell: the em size that
    // gives it.
    const Integer cell = std::max(height(), 1);
    font.setPixelSize(cell);
    // The first size was a trial; it is now scaled by wanted over measured height. A cell of 28
    // that measures 32 gives 28 x 28 / 32 = 24.5, rounded to 25 pixels.
    const Integer measured = QFontMetrics(font).height();
    if (measured > 0)
        font.setPixelSize(std::max(1, static_cast<Integer>(std::lround(double(cell) * cell / measured))));
    return font;
}

Integer TZiffern::CellLeft(Integer i) const
{
    // Rounding the product instead of the cell width keeps errors from adding up: 83 pixels in 4
    // cells give the edges 0, 21, 42, 62 and 83.
    return static_cast<Integer>(std::nearbyint(static_cast<double>(width()) / CStellen * i));
}

// With 4 cells a reading of 42 gives "0042" and 12345 gives "2345".
AnsiString TZiffern::CellText() const
{
    const AnsiString reading = std::to_string(CZaehlerstand);
    const auto digits = static_cast<std::size_t>(CStellen);
    if (reading.size() >= digits)
        return reading.substr(reading.size() - digits);
    return AnsiString(digits - reading.size(), '0') + reading;
}

void TZiffern::UpdateDigits()
{
    const AnsiString text = CellText();
    // Only the characters are compared, so a change of colour or transparency needs its own
    // update() call.
    if (text == ShownText)
        return;
    ShownText = text;
    // Counting at step rate is painted at the display's pace.
    RequestDisplayRepaint(this, repaintPending_);
}

void TZiffern::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor frame = ColorToQColor(element_.Color());
    const QColor background = ColorToQColor(element_.HintergrundFarbe);
    const QFont font = DigitFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    const AnsiString text = CellText();
    const Integer h = height();
    for (Integer i = 0; i < CStellen; ++i) {
        const Integer left = CellLeft(i), right = CellLeft(i + 1);
        if (!Transparent) {
            // A window per digit, framed in the element's frame colour.
            painter.fillRect(QRect(left, 0, right - left, h), background);
            painter.setPen(frame);
            painter.setBrush(Qt::NoBrush);
            // The outline reaches one pixel beyond the given width and height, hence the - 1.
            painter.drawRect(QRect(left, 0, right - left - 1, h - 1));
            if (i > 0)
                painter.fillRect(QRect(left - 1, 0, 1, h), frame);
        }
        painter.setPen(ColorToQColor(DigitColor));
        // drawText takes the baseline here; the ascent puts the top of the character cell at the
        // painter's upper edge.
        painter.drawText(left + 1, metrics.ascent(), QString(QChar(text[i])));
    }
}

// ---- The element

Integer TCounter::MaxReading(Integer digits)
{
    // The largest result, 99999999 for 8 digits, still fits an Integer.
    if (digits < 1 || digits > 8)
        return 0;
    Integer m = 1;
    for (Integer i = 0; i < digits; ++i)
        m *= 10;
    return m - 1;
}

TCounter::TCounter()
{
    BevelOuter = bvLowered;
    BevelInner = bvLowered;
    // Must come before the resize: SizeChanged leads to FitWidth, which uses Wheel without a null
    // check.
    Wheel = new TZiffern(*this);
    resize(width(), 32);
    SetHintergrundFarbe(0);
    SetHint(ByLanguage<AnsiString>("Z\xE4hler", "Counter", "Compteur"));
    CreateHotkeys(HotkeyCount);
    // The labels stand in the order of TAction, whose values HotkeyPressed switches on.
    ExtraList = {" ---", "= NUL", "= RST", "= INC", "= DEC"};
    Wheel->UpdateDigits();
    FitWidth();
}

TCounter::~TCounter() = default;

void TCounter::FitWidth()
{
    const Integer f = FrameWidth();
    // The painter needs its new height first, because DigitFont derives the font from it.
    Wheel->setGeometry(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0));
    const Integer five = QFontMetrics(Wheel->DigitFont()).horizontalAdvance(QChar('5'));
    // With a "5" 15 pixels wide, 4 digits and a frame of 2 this is 17 x 4 + 4 - 1 = 71. The
    // current width plays no part, so a call repeated through SizeChanged finds the width already
    // right and stops.
    const Integer w = (five + 2) * Wheel->CStellen + 2 * f - 1;
    if (w != width())
        resize(w, height());
    Wheel->setGeometry(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0));
}

void TCounter::SizeChanged()
{
    FitWidth();
}

// The excess is not carried over: with 4 digits both 10000 and 12345 give 0, and -1 gives 9999.
void TCounter::SetCZaehlerstand(Integer value)
{
    if (value == Wheel->CZaehlerstand)
        return;
    const Integer m = MaxReading(Wheel->CStellen);
    if (value > m)
        value = 0;
    if (value < 0)
        value = m;
    Wheel->CZaehlerstand = value;
    Wheel->UpdateDigits();
}

void TCounter::SetCStellen(Integer digits)
{
    Wheel->CStellen = std::clamp(digits, 1, 8);
    SetCZaehlerstand(Wheel->CZaehlerstand);
    Wheel->UpdateDigits();
    FitWidth();
}

void TCounter::SetBisteTransparent(bool transparent)
{
    TFP_Element::SetBisteTransparent(transparent);
    // Wheel is null until the constructor has created the painter.
    if (Wheel) {
        Wheel->Transparent = transparent;
        Wheel->update();
    }
}

void TCounter::HotkeyPressed(THotkey* hotkey)
{
    switch (hotkey->ActionIndex) {
    case ToZero: SetCZaehlerstand(0); break;
    case ToPreset: SetCZaehlerstand(Wheel->Preset); break;
    case Increment: CountUp(); break;
    case Decrement: CountDown(); break;
    default: break;
    }
}

// ---- Run-time state

void TCounter::SaveState(TCustomIniFile& file, const AnsiString& prefix)
{
    file.WriteInteger(StateSection(prefix), "Count", GetCZaehlerstand());
    update();
}

bool TCounter::LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly)
{
    const AnsiString section = StateSection(prefix);
    // A check only reports whether the key exists and leaves the reading alone.
    if (checkOnly)
        return file.ValueExists(section, "Count");
    // A missing key falls back to the preset; a stored count beyond the digit count wraps in the
    // setter.
    SetCZaehlerstand(file.ReadInteger(section, "Count", Wheel->Preset));
    update();
    return true;
}

void TCounter::DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const
{
    // Must name the same section and key that SaveState writes and LoadState reads.
    keys.Add(StateSection(prefix), {"Count"});
}

// ---- The record

void TCounter::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    WriteRawWord(writer, Wheel->CStellen);
    // The preset may be negative; the cast keeps its bits and ReadData casts them back.
    WriteRawLong(writer, static_cast<Cardinal>(Wheel->Preset));
    WriteRawWord(writer, height());
    WriteRawWord(writer, width());
    writer.WriteInteger(static_cast<Integer>(Wheel->DigitColor));
}

void TCounter::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    // The fields are read in the order WriteData wrote them. The digit count is applied before the
    // preset becomes the reading, so that the wrap uses the loaded count.
    const Integer digits = ReadRawSmallInt(reader);
    Wheel->Preset = static_cast<Integer>(ReadRawLong(reader));
    SetCStellen(digits);
    // A loaded counter starts at its preset.
    SetCZaehlerstand(Wheel->Preset);
    const Integer h = ReadRawExtent(reader);
    const Integer w = ReadRawExtent(reader);
    SetBounds(x(), y(), w, h);
    // Records before fvLooks hold no digit colour, so nothing may be read for them; they get
    // white.
    Wheel->DigitColor = version >= fvLooks ? static_cast<TColor>(reader.ReadInteger()) : 0xFFFFFF;
    // The stored width gives way to the one computed from the height and the digits.
    FitWidth();
    Wheel->update();
}

// ---- Settings

Integer TCounter::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(CounterRows());
    TPropScrollbox& props = *dlg.Props;
    // Digits, preset and background are edited as copies and applied after the sheet closes, so
    // that the wrap, the width and the repaint follow.
    Integer digits = Wheel->CStellen;
    props.AddSpin(Translate("Stellen"), digits, 1, 8, 64);
    AnsiString preset = std::to_string(Wheel->Preset);
    const auto isPreset = [](const AnsiString& text) {
        Integer value = 0;
        return ParsePreset(text, value);
    };
    const auto refusal = [](const AnsiString& text) {
        // The French literal is split after E9 because a following d or e would be read as part of
        // the hex escape.
        return ByLanguage<AnsiString>("\"" + text + "\" ist keine ganze Zahl. Die Vorgabe bleibt unver\xE4ndert.",
                                      "\"" + text + "\" is not a whole number. The preset stays as it was.",
                                      "\"" + text + "\" n'est pas un nombre entier. La valeur pr\xE9" "d\xE9"
                                                     "finie reste inchang\xE9" "e.");
    };
    props.AddNumber(Translate("Vorgabe"), preset, 8, 64, isPreset, refusal);
    props.AddColor(Translate("Farbe"), Wheel->DigitColor);
    TColor background = HintergrundFarbe;
    AddBackgroundRow(background, true);
    AddHotkeyRows(props);
    const Integer result = ShowSettings(dlg);

    SetHintergrundFarbe(background);
    // The sheet took only a whole number; Cancel leaves the preset's own text.
    Integer value = Wheel->Preset;
    ParsePreset(preset, value);
    Wheel->Preset = value;
    SetCStellen(digits);
    if (userEdit)
        SetCZaehlerstand(Wheel->Preset);
    // Through a count up and down: every cell repaints and the limits of
    // the new digit count apply.
    SetCZaehlerstand(GetCZaehlerstand() + 1);
    // A reading within the limits comes back unchanged, even at the top: with 4 digits 9999 goes
    // to 0, then through -1 to 9999 again.
    SetCZaehlerstand(GetCZaehlerstand() - 1);
    Wheel->update();
    update();
    return result;
}
