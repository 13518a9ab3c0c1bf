#include "platform/NumberText.h"

#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

AnsiString AnsiAsciiDigits(std::string_view text)
{
    AnsiString plain;
    plain.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const TKeptLetter kept = AnsiKeptLetterAt(text, at);
        if (!kept) {
            plain.push_back(text[at++]);
            continue;
        }
        const char32_t c = kept.Code;
        if (QChar::isDigit(c)) {
            plain.push_back(static_cast<char>('0' + QChar::digitValue(c)));
        } else {
            switch (c) {
            case 0x066B: plain += '.'; break;      // Arabic decimal separator
            case 0x066C: plain += ','; break;      // Arabic thousands separator
            case 0x2212: plain += '-'; break;      // minus sign
            case 0x202F: plain += '\xA0'; break;   // narrow no-break space
            case 0x061C:                           // Arabic letter mark
            case 0x200E:                           // left-to-right mark
            case 0x200F: break;                    // right-to-left mark
            default: plain.append(text.substr(at, kept.Bytes));
            }
        }
        at += kept.Bytes;
    }
    return plain;
}

AnsiString AsciiDigitsText(const QString& text)
{
    return AnsiAsciiDigits(QStringToAnsi(text));
}

namespace {

// What joins the zone to the time, and the brackets it stands in.
bool IsZoneJoint(QChar c)
{
    return c.isSpace() || c == u',' || c == u'(' || c == u'[' || c == u'\uFF08' || c == u'\uFF3B';
}

bool IsZoneClose(QChar c)
{
    return c == u')' || c == u']' || c == u'\uFF09' || c == u'\uFF3D';
}

} // namespace

QString LongTimeFormatWithoutZone(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || (c != u't' && c != u'B')) {
            result += c;
            continue;
        }
        if (c == u'B') {
            while (i + 1 < format.size() && format[i + 1] == u'B')
                ++i;
            result += QLatin1String("AP");
            continue;
        }
        // Quoted text ends with its quote, which is no joint: only the
        // format's own brackets and separators go.
        while (!result.isEmpty() && IsZoneJoint(result.back()))
            result.chop(1);
        while (i + 1 < format.size() && (IsZoneClose(format[i + 1]) || (result.isEmpty() && IsZoneJoint(format[i + 1]))))
            ++i;
    }
    return result.simplified();
}

AnsiString FixedPointText(double value, int decimals)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char text[400];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, std::clamp(decimals, 0, 30)).ptr;
    return AnsiString(text, end);
}
