// Numbers, dates and times as texts that a pin, a file or a circuit reads
// back: ASCII digits under every locale, whatever digits the locale writes
// and whatever the C library's numeric locale is.
#pragma once

#include "platform/SysTypes.h"

#include <QString>
#include <string_view>

class QLocale;

// The locale's text of a number, date or time as an 8-bit text with the
// digits 0-9: every decimal digit of another script becomes its ASCII digit,
// the Arabic decimal and thousands separators "." and ",", the minus sign
// U+2212 "-", the narrow no-break space the no-break space; the direction
// marks some locales put before a sign are left out. Letters (month names,
// AM/PM) stay as they are.
AnsiString AsciiDigitsText(const QString& text);
// The same for a text the program keeps: what a user typed or a pin carries
// in the digits of another script reads as the number it shows ("١٢٫٥" is
// "12.5", "۱۲" is "12"); every other character stays as it is.
AnsiString AnsiAsciiDigits(std::string_view text);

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
