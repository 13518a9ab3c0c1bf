#include "platform/AnsiGraphemes.h"

#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <string>

namespace {

using TStarts = std::vector<std::size_t>;

// Where the characters of a text with letters begin.
TStarts MeasureStarts(std::string_view text)
{
    TStarts starts;
    // The byte where the character of each UTF-16 unit begins.
    std::vector<std::size_t> byteOfUnit;
    byteOfUnit.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t bytes = AnsiCharBytes(text, at);
        byteOfUnit.insert(byteOfUnit.end(), AnsiCharCode(text, at) > 0xFFFF ? 2 : 1, at);
        at += bytes;
    }
    const QString units = AnsiToQString(text);
    if (units.size() != static_cast<qsizetype>(byteOfUnit.size())) {
        // Not expected; each stored character stays one then.
        for (std::size_t i = 0; i < byteOfUnit.size(); ++i)
            if (i == 0 || byteOfUnit[i] != byteOfUnit[i - 1])
                starts.push_back(byteOfUnit[i]);
        return starts;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, units);
    for (qsizetype p = 0; p < units.size();) {
        starts.push_back(byteOfUnit[static_cast<std::size_t>(p)]);
        finder.setPosition(p);
        qsizetype next = finder.toNextBoundary();
        if (next <= p)
            next = units.size();
        // CR LF stays two characters, as in a text of code-page characters.
        if (units[p] == u'\r' && next > p + 1 && units[p + 1] == u'\n')
            next = p + 1;
        p = next;
    }
    return starts;
}

// The texts last measured: a text component reads the same long text step
// after step, and measuring it anew would cost milliseconds a step.
struct TMeasured {
    std::string Text;
    std::shared_ptr<const TStarts> Starts;
};
constexpr std::size_t RememberedTexts = 8;
thread_local std::array<TMeasured, RememberedTexts> Measured;
thread_local std::size_t NextMeasured = 0;

}   // namespace

TAnsiGraphemes::TAnsiGraphemes(std::string_view text) : size_(text.size())
{
    // Code-page characters and bytes from outside never join: a text of
    // them needs only the places of its bytes 0x81, found by a walk over
    // the marks. Only a text with a kept letter is measured, which a text
    // that changes every step would otherwise pay for in every step.
    bool letters = false;
    for (std::size_t at = text.find(AnsiLetterMark); at != std::string_view::npos;) {
        const std::size_t bytes = AnsiCharBytes(text, at);
        if (bytes > 1) {
            if (AnsiCharCode(text, at) != AnsiMarkCode) {
                letters = true;
                break;
            }
            marks_.push_back(at);
        }
        at = text.find(AnsiLetterMark, at + bytes);
    }
    if (!letters)
        return;
    marks_.clear();
    for (const TMeasured& m : Measured)
        if (m.Starts && m.Text == text) {
            starts_ = m.Starts;
            return;
        }
    starts_ = std::make_shared<const TStarts>(MeasureStarts(text));
    TMeasured& slot = Measured[NextMeasured++ % RememberedTexts];
    slot.Text.assign(text);
    slot.Starts = starts_;
}

std::size_t TAnsiGraphemes::MarksBefore(std::size_t byte) const
{
    return static_cast<std::size_t>(std::lower_bound(marks_.begin(), marks_.end(), byte) - marks_.begin());
}

std::size_t TAnsiGraphemes::Offset(std::size_t index) const
{
    if (starts_)
        return index < starts_->size() ? (*starts_)[index] : size_;
    // The marks before the character: mark j is character marks_[j] - 2 j.
    std::size_t before = 0;
    for (std::size_t count = marks_.size(); count > 0;) {
        const std::size_t half = count / 2;
        if (marks_[before + half] - 2 * (before + half) < index) {
            before += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return std::min(index + 2 * before, size_);
}

std::string_view TAnsiGraphemes::Mid(std::string_view text, std::size_t index, std::size_t count) const
{
    const std::size_t from = Offset(index);
    const std::size_t to = Offset(count > Count() ? Count() : index + count);
    return to > from ? text.substr(from, to - from) : std::string_view();
}

bool TAnsiGraphemes::BeginsAt(std::size_t byte) const
{
    if (byte >= size_)
        return true;
    if (starts_)
        return std::binary_search(starts_->begin(), starts_->end(), byte);
    const std::size_t before = MarksBefore(byte);
    return before == 0 || byte >= marks_[before - 1] + 3;
}

std::size_t TAnsiGraphemes::IndexAt(std::size_t byte) const
{
    if (starts_)
        return static_cast<std::size_t>(std::lower_bound(starts_->begin(), starts_->end(), byte) - starts_->begin());
    // Each mark before the byte takes two bytes that begin no character;
    // the last of them fewer where the byte lies within it.
    byte = std::min(byte, size_);
    const std::size_t before = MarksBefore(byte);
    if (before == 0)
        return byte;
    return byte - 2 * (before - 1) - std::min<std::size_t>(byte - marks_[before - 1] - 1, 2);
}

std::string AnsiDisplayCells(std::string_view text, char replacement)
{
    const TAnsiGraphemes seen(text);
    if (seen.Count() == text.size())   // one byte a character
        return std::string(text);
    std::string cells;
    cells.reserve(seen.Count());
    for (std::size_t i = 0; i < seen.Count(); ++i) {
        const QString composed = AnsiToQString(seen.Mid(text, i, 1)).normalized(QString::NormalizationForm_C);
        const std::string bytes = AnsiToDeviceBytes(QStringToAnsi(composed), replacement);
        cells.push_back(bytes.size() == 1 ? bytes.front() : replacement);
    }
    return cells;
}

int AnsiCompareSeen(std::string_view a, std::string_view b)
{
    const auto composed = [](std::string_view text) {
        return text.find(AnsiLetterMark) == std::string_view::npos
                   ? std::string(text)
                   : QStringToAnsi(AnsiToQString(text).normalized(QString::NormalizationForm_C));
    };
    return AnsiCompareCodes(composed(a), composed(b));
}
