#include "drivers/instruments/MM_MeterText.h"

#include "engine/Publics.h"
#include "platform/AnsiText.h"
#include "platform/NumberText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <charconv>

AnsiString MeterFixedText(Extended value, int decimals, bool grouping)
{
    double v = static_cast<double>(value);
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v < 0 ? "-INF" : "INF";
    // 12 significant digits, as the display format keeps them.
    char rounded[40];
    const auto end = std::to_chars(rounded, rounded + sizeof rounded, v, std::chars_format::scientific, 11).ptr;
    std::from_chars(rounded, end, v);
    if (v == 0.0)
        v = 0.0;   // no "-0.000"
    QLocale locale;
    // More digits before the point than the precision: scientific, as the
    // display format writes it.
    // The exponent is an "E" whatever symbol the locale's own texts use.
    if (std::fabs(v) >= 1E12)
        return LocaliseDecimalSeparator(QStringToAnsi(QLocale::c().toString(v, 'E', 11)));
    locale.setNumberOptions(grouping ? locale.numberOptions() & ~QLocale::OmitGroupSeparator
                                     : locale.numberOptions() | QLocale::OmitGroupSeparator);
    QString text = locale.toString(v, 'f', decimals);
    // A group separator that is a space is shown as the no-break space the
    // display's 8-bit text holds.
    const QString group = locale.groupSeparator();
    if (group.size() == 1 && group[0].isSpace())
        text.replace(group[0], QChar(0xA0));
    return AsciiDigitsText(text);
}

std::optional<Integer> MeterStrToInt(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size() || text.size() - i > 9)
        return std::nullopt;
    Integer value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

std::optional<std::string_view> FrameField(std::string_view frame, std::size_t position, std::size_t length)
{
    if (position < 1 || frame.size() < position - 1 + length)
        return std::nullopt;
    return frame.substr(position - 1, length);
}

bool ShowsOverload(std::string_view display)
{
    return display.find("OL") != std::string_view::npos || display.find("O.L") != std::string_view::npos;
}

std::optional<Extended> DisplayedNumber(std::string_view field)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (!IsMeterText(field))
        return std::nullopt;
    if (std::none_of(field.begin(), field.end(), isDigit))
        return 0.0L;
    std::size_t i = field.find_first_not_of(' ');
    if (field[i] == '+' || field[i] == '-')
        ++i;
    const std::string_view rest = field.substr(i, field.find_last_not_of(' ') + 1 - i);
    // Digits with at most one point, then an optional exponent: "E" or "e",
    // an optional sign and at least one digit.
    std::string_view mantissa = rest;
    const auto e = rest.find_first_of("eE");
    if (e != std::string_view::npos) {
        mantissa = rest.substr(0, e);
        std::string_view exponent = rest.substr(e + 1);
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-'))
            exponent.remove_prefix(1);
        if (exponent.empty() || !std::all_of(exponent.begin(), exponent.end(), isDigit) ||
            std::none_of(mantissa.begin(), mantissa.end(), isDigit))
            return std::nullopt;
    }
    if (std::count(mantissa.begin(), mantissa.end(), '.') > 1 ||
        !std::all_of(mantissa.begin(), mantissa.end(), [&](char c) { return c == '.' || isDigit(c); }))
        return std::nullopt;
    const Extended value = TMultimeter::NumberValue(field);
    // An exponent beyond what a value holds reads 0 by the rule: no display
    // shows that, so the field is damaged.
    const bool nonZero = std::any_of(mantissa.begin(), mantissa.end(), [](char c) { return c >= '1' && c <= '9'; });
    if (value == 0.0L && nonZero)
        return std::nullopt;
    return value;
}
