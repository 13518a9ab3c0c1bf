#include "platform/AnsiGraphemes.h"

#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>

TAnsiGraphemes::TAnsiGraphemes(std::string_view text) : size_(text.size())
{
    // Code-page characters alone never join: one a byte.
    if (!AnsiHasKeptLetters(text))
        return;
    // The byte where the character of each UTF-16 unit begins.
    std::vector<std::size_t> byteOfUnit;
    byteOfUnit.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t bytes = AnsiCharBytes(text, at);
        byteOfUnit.insert(byteOfUnit.end(), AnsiCharCode(text, at) > 0xFFFF ? 2 : 1, at);
        at += bytes;
    }
    const QString units = AnsiToQString(std::string(text));
    if (units.size() != static_cast<qsizetype>(byteOfUnit.size())) {
        // Not expected; each stored character stays one then.
        for (std::size_t i = 0; i < byteOfUnit.size(); ++i)
            if (i == 0 || byteOfUnit[i] != byteOfUnit[i - 1])
                starts_.push_back(byteOfUnit[i]);
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, units);
    for (qsizetype p = 0; p < units.size(); ++p) {
        finder.setPosition(p);
        if (p == 0 || finder.isAtBoundary() || (units[p - 1] == u'\r' && units[p] == u'\n'))
            starts_.push_back(byteOfUnit[static_cast<std::size_t>(p)]);
    }
}

std::size_t TAnsiGraphemes::Offset(std::size_t index) const
{
    if (starts_.empty())
        return std::min(index, size_);
    return index < starts_.size() ? starts_[index] : size_;
}

std::string_view TAnsiGraphemes::Mid(std::string_view text, std::size_t index, std::size_t count) const
{
    const std::size_t from = Offset(index);
    const std::size_t to = Offset(count > Count() ? Count() : index + count);
    return to > from ? text.substr(from, to - from) : std::string_view();
}

bool TAnsiGraphemes::BeginsAt(std::size_t byte) const
{
    return starts_.empty() || byte >= size_ || std::binary_search(starts_.begin(), starts_.end(), byte);
}

std::size_t TAnsiGraphemes::IndexAt(std::size_t byte) const
{
    if (starts_.empty())
        return std::min(byte, size_);
    return static_cast<std::size_t>(std::lower_bound(starts_.begin(), starts_.end(), byte) - starts_.begin());
}
