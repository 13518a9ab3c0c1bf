// Numbers as users of other scripts type them, with the number each shows or
// none where a sign could mean two numbers or the text is no number. Every field and pin that reads a
// typed number is tried with the same table: a refused text keeps what the
// field held (a pin, which cannot refuse, reads no number: 0).
#pragma once

#include "platform/SysTypes.h"
#include "platform/Utf8Literal.h"

#include <optional>

struct TTypedNumber {
    const char* Utf8;                 // as typed
    std::optional<Extended> Number;   // what it shows; none: refused
    // What a pin reads where that is not Number (0 for a refused text): the
    // pins' tolerant reading drops every blank and stops at other signs.
    std::optional<Extended> Pin = std::nullopt;
    Extended PinReads() const { return Pin.value_or(Number.value_or(0)); }
};

inline const TTypedNumber TypedNumbers[] = {
    {"۱٬۲۳۴"_utf8, 1234},                        // Persian digits, Arabic thousands separator
    {"١٬٢٣٤"_utf8, 1234},                        // Arabic-Indic digits
    {"١٢٣٬٤٥٦٬٧٨٩٫٥"_utf8, 123456789.5L},        // groups and the Arabic decimal separator
    {"1٬000"_utf8, 1000},                        // ASCII digits, Arabic thousands separator
    {"١٢٫٥"_utf8, 12.5L},
    {"１２．５"_utf8, 12.5L},                      // full-width digits and point
    {"１，２３４"_utf8, 1234},                     // full-width comma between groups
    {"－５"_utf8, -5},                            // full-width minus
    {"\u2212\u0667"_utf8, -7},                   // the minus sign
    {"＋７"_utf8, 7},                             // full-width plus
    {"१०२४"_utf8, 1024},                          // Devanagari
    {"\u2013" "5"_utf8, -5},                       // an en dash for a minus (0x96 of Windows-1252)
    {"\u2010" "5"_utf8, -5},                       // a hyphen
    {"\u2012" "٣"_utf8, -3},                       // a figure dash before an Arabic-Indic digit
    {"\uFE63" "5"_utf8, -5},                       // the small hyphen-minus
    {"\u207B" "5"_utf8, -5},                       // the superscript minus
    {"\u2796" "2.5"_utf8, -2.5L},                  // the heavy minus sign
    {"1\u00A0" "234"_utf8, 1234},                  // grouped with a no-break space
    {"1\u202F" "234"_utf8, 1234},                  // grouped with a narrow no-break space
    {"\u2013" "1\u00A0" "234,5"_utf8, -1234.5L},  // both, with a decimal comma
    {"1 234 567", 1234567},                        // grouped with blanks
    {"1'234", 1234, 1},                            // grouped with an apostrophe
    {"1 2", std::nullopt, 12},                     // blank groups not of three
    {"12 34", std::nullopt, 1234},
    {"1\u00A0" "2"_utf8, std::nullopt, 12},
    {"1\u202F" "23"_utf8, std::nullopt, 123},
    {"1234 567", std::nullopt, 1234567},           // a first group of four
    {"1 234,5 6", std::nullopt, 1234.56L},          // a group in the fraction
    {"12'34", std::nullopt, 12},
    {"1e400", std::nullopt, 1e400L},               // beyond what a double holds
    {"\u2212" "1e400"_utf8, std::nullopt, -1e400L},
    {"1e-400", std::nullopt, 1e-400L},
    {"١٬٢"_utf8, std::nullopt},                  // a group of one: a decimal separator?
    {"١٬٢٣٤٥"_utf8, std::nullopt},               // a group of four
    {"١٢٣٤٬٥٦٧"_utf8, std::nullopt},             // a first group of four
    {"١٫٢٣٤٬٥٦٧"_utf8, std::nullopt},            // a group in the fraction
    {"٬١٢٣"_utf8, std::nullopt},                 // a group sign before any digit
    {"١٬٬٢٣٤"_utf8, std::nullopt},               // two group signs
    {"１２，５"_utf8, std::nullopt},                // a full-width comma as a decimal separator?
    {"abc", std::nullopt},                       // no number at all
    {"-", std::nullopt},                          // a sign alone
    {"\u2013"_utf8, std::nullopt},                 // a dash alone
};
