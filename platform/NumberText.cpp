#include "platform/NumberText.h"

#include "platform/AnsiText.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

AnsiString AsciiDigitsText(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    // By code points: some scripts' digits lie beyond the 16-bit plane
    // (Chakma, Adlam ...).
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isDigit(c)) {
            plain += QChar(u'0' + QChar::digitValue(c));
            continue;
        }
        switch (c) {
        case 0x066B: plain += u'.'; break;     // Arabic decimal separator
        case 0x066C: plain += u','; break;     // Arabic thousands separator
        case 0x2212: plain += u'-'; break;     // minus sign
        case 0x202F: plain += QChar(0xA0); break;
        case 0x061C:                           // Arabic letter mark
        case 0x200E:                           // left-to-right mark
        case 0x200F: break;                    // right-to-left mark
        default: plain += QString::fromUcs4(&c, 1);
        }
    }
    return QStringToAnsi(plain);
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
