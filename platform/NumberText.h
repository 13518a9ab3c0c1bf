// Numbers, dates and times as texts that a pin, a file or a circuit reads
// back: ASCII digits under every locale, whatever digits the locale writes
// and whatever the C library's numeric locale is.
#pragma once

#include "platform/SysTypes.h"

#include <QString>
#include <optional>
#include <string_view>

class QLocale;

// The locale's text of a number, date or time as an 8-bit text with the
// digits 0-9: every decimal digit of another script becomes its ASCII digit,
// the Arabic decimal and thousands separators "." and ",", the minus sign
// U+2212 "-", the narrow no-break space the no-break space; the direction
// marks some locales put before a sign are left out. Letters (month names,
// AM/PM) stay as they are.
AnsiString AsciiDigitsText(const QString& text);
// What every reader of a number a user typed or a pin carries reads first:
// the text with the signs of other scripts as the ASCII signs they show.
// Every decimal digit becomes its ASCII digit ("١٢٫٥" is "12.5", "１２．５"
// "12.5"), the Arabic decimal separator and the full-width full stop ".",
// the minus signs "-", the full-width plus "+", the thin and figure spaces
// the no-break space. A group sign (the Arabic
// thousands separator, the full-width comma) is left out where it stands
// between groups of three digits of the whole part ("۱٬۲۳۴" is "1234");
// anywhere else it could mean a decimal separator as well, and the text is
// refused (nothing). Every other character stays as it is.
std::optional<AnsiString> AnsiAsciiDigits(std::string_view text);

// The one reader of numbers a user types, after AnsiAsciiDigits:
// strict reading: the whole text (blanks around it
// aside) is one decimal number with an optional sign, "." or "," as decimal
// separator, blanks, no-break spaces or apostrophes between groups of three digits
// of the whole part, one kind in a number ("1 000", "1'000"; not "1 2", "12 34",
// "1 000'000"), an optional exponent
// ("E"/"e", sign, digits); tabs and line breaks around it count as blanks (a
// pasted spreadsheet cell). Where the locale groups digits with "," or ".",
// that sign after one to three digits and before three ("1,000" in English,
// "1.000" in German) could be either number: nothing. Nothing for any other
// text ("1.000,5", "12abc", "") and
// for a value a double holds as an infinity or 0 ("1e400", "1e-400"; "4.9e-324" is
// the smallest double): read whole or not at all. The largest double rounded
// to six or more significant digits, as the program shows it
// ("1.79769313486232E308"), is the largest double, not beyond it.
std::optional<Extended> ReadTypedNumber(const AnsiString& text);
// A typed whole number from min to max (ReadTypedNumber's texts, "1e3"
// included); nothing for a fraction or a number outside, never the nearest.
std::optional<Int64> ReadTypedWhole(const AnsiString& text, Int64 min, Int64 max);
// Typed digits of base 2, 10 or 16 and nothing else (no sign, no blank, no
// group sign; "A" to "F" of either case for 16), as a cell of digits takes
// them: nothing for an empty text, any other character or a value beyond
// 64 bits. Digits of other scripts count for bases 2 and 10; hexadecimal
// digits are the ASCII ones only.
std::optional<std::uint64_t> ReadTypedDigits(const AnsiString& text, int base);

// The program's word for a typed text that is no number a field can take:
// the text is named and the value said to stay (in the program's language).
AnsiString RefusedNumberText(const AnsiString& typed);

// The locale's long time format without the time zone ("t"), which means
// nothing for the clock times the program writes: the zone goes with the
// brackets around it and the comma or blank that joins it to the time
// ("H:mm:ss (t)", "HH:mm:ss, t", "t HH:mm:ss" all give the time alone). The
// flexible day period "B" of some locales, which Qt would write as the
// letter itself, becomes the AM/PM text.
QString LongTimeFormatWithoutZone(const QLocale& locale);

// The value with `decimals` digits after a ".", as "%.*f" writes it in the
// C locale, whatever locale the C library was given.
AnsiString FixedPointText(double value, int decimals);
