// Conversions between numbers and texts that every layer shares, and small
// helpers beside them: time texts for recorder axes, HTML colours, file names,
// data-file look-up and the web add-on's data folder.
#pragma once

#include "platform/DeviceBytes.h"
#include "platform/NumberText.h"
#include "platform/SysTypes.h"

#include <optional>

// Tolerant reading: "$" hexadecimal (when no such number follows, the rules
// after it), "%" binary up to the first other character, "TRUE" = 5,
// "FALSE" = 0, else the first decimal number found ("U=-12,5V" gives -12.5).
// Never fails; no number gives 0.
Extended ParseValueText(const AnsiString& text);
// The same reading of a device's bytes, each byte a character of its own:
// bytes that would spell another script's digits in some encoding are no
// digits, and no text is taken for them.
Extended ParseValueText(const TDeviceBytes& bytes);
// ParseValueText, but 5 whenever the text contains "TRUE" in any case.
Extended StrToValue(const AnsiString& text);

// A number typed where the program reads numbers as ParseValueText and
// StrToValue do (a sheet's number rows, the correction table): a text with
// the pins' notations ("$1A", "%1010", "TRUE", "FALSE") their value, any
// other text ReadTypedNumber's; nothing for a text that is no number ("abc",
// "", "-", "5-3", "1e") or where a group sign could be a decimal separator. The strict reader of
// typed numbers, ReadTypedNumber, is in platform/NumberText.h.
std::optional<Extended> ReadValueText(const AnsiString& text);

// General format with 8 significant digits and a four-digit exponent
// ("1.2345679E0008"), with the locale's decimal separator.
AnsiString ValueToStr(Extended value);

// The number a settings row gives back: the stored number itself while the
// row still holds the text the number was shown as (a text carries fewer
// digits than a number may have), else the text read.
template <class T, class Print, class Parse>
T EditedNumber(T stored, const AnsiString& text, Print print, Parse parse)
{
    return text == print(stored) ? stored : static_cast<T>(parse(text));
}
// Whether a typed text is a number StrToValue reads (ReadValueText).
inline bool IsValueText(const AnsiString& text)
{
    return ReadValueText(text).has_value();
}
// The same with the program's number texts (ValueToStr, ReadValueText); a text
// ReadValueText does not take keeps the stored number.
inline Extended EditedValue(Extended stored, const AnsiString& text)
{
    return IsValueText(text)
               ? EditedNumber(stored, text, ValueToStr, [](const AnsiString& typed) { return *ReadValueText(typed); })
               : stored;
}

// The general number format with "." as separator: at most `precision`
// significant digits without trailing zeros; fixed notation for 0 and for
// magnitudes (after rounding) from 0.0001 up to below 10^precision, else
// scientific with an exponent of at least minExponentDigits digits and a sign
// only when negative. Non-finite values give "NAN", "INF" and "-INF".
AnsiString FormatGeneral(Extended value, int precision, int minExponentDigits);

// The 23-character scientific form of a real in text files: a blank or "-",
// one digit, ".", 14 digits, "E", the exponent's sign and 4 digits
// (" 1.50000000000000E+0000"); -0 is written as 0. Non-finite values give
// "NAN", "INF" and "-INF".
AnsiString ScientificText(Extended value);

// Every "." and "," replaced by the decimal separator of the current locale
// (QLocale()); unchanged when that separator is not a single ASCII character.
AnsiString LocaliseDecimalSeparator(const AnsiString& text);

// Clock time of Origin + seconds in the locale's long time format without
// time zone, then "," and the milliseconds (three digits; with trimZeros
// without trailing zeros, nothing when that leaves none). Empty for a
// negative or non-finite seconds value.
AnsiString FormatClockTime(bool trimZeros, double seconds, TDateTime origin);
// The date of Origin + seconds in the locale's short date format.
AnsiString FormatDateAndTime(double seconds, TDateTime origin);
// "1d 1h 02:05.250" style duration; milliseconds only when not zero.
AnsiString FormatDuration(double seconds);

// "#RRGGBB"; a system colour (negative) gives "#ECE9D8".
AnsiString ColorToHtml(TColor color);

// The characters " * / : < > ? \ | replaced by "_".
AnsiString SanitizeFileName(const AnsiString& text);

// The last four characters of a hexadecimal text as a number: a digit of
// another script is the digit it shows, any other character than 0-9, A-F
// and a-f counts as the digit 0, an empty text gives 0.
Word HexToWord(const AnsiString& text);

// Where a data file named by a component lies: "Data/" under the program
// folder wins over the project folder; a file found in neither becomes a path
// under "Data/" (where a component that creates it puts it). "\" separators
// of stored names become "/".
AnsiString ResolveDataFile(const AnsiString& fileName);

// The folder name the web-server add-on keeps its data under.
inline constexpr const char* AddOnFolderName = "ZentrikaWebServer";
// The shared data folder with AddOnFolderName appended, ending with "/".
AnsiString AddOnDataFolder();
