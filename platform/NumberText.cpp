#include "platform/NumberText.h"

#include "platform/AnsiText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

AnsiString AsciiDigitsText(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text) {
        if (c.isDigit()) {
            plain += QChar(u'0' + c.digitValue());
            continue;
        }
        switch (c.unicode()) {
        case 0x066B: plain += u'.'; break;     // Arabic decimal separator
        case 0x066C: plain += u','; break;     // Arabic thousands separator
        case 0x2212: plain += u'-'; break;     // minus sign
        case 0x202F: plain += QChar(0xA0); break;
        case 0x061C:                           // Arabic letter mark
        case 0x200E:                           // left-to-right mark
        case 0x200F: break;                    // right-to-left mark
        default: plain += c;
        }
    }
    return QStringToAnsi(plain);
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
