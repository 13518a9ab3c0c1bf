/*
 * Reads and writes INI settings held as the file's own text lines, which are classified afresh at
 * each access, so comments and unknown lines survive an edit. Numbers and booleans are converted
 * to and from text on top of ReadString and WriteString. Lookups and edits by section call Refresh
 * first, and edits end in Changed. In TIniFile, Refresh loads the file again when it is another or
 * has changed, and Changed writes the whole text back; raw_, the bytes last read or written, tells
 * both whether anything differs.
 */
#include "platform/IniFile.h"

#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/NamedFile.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "platform/Utf8Literal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsIniBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsIniBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

namespace {

constexpr std::size_t npos = std::string_view::npos;

enum class TLineKind { Other, Section, Key };

struct TLine {
    TLineKind Kind = TLineKind::Other;
    std::string_view Name;    // section name or key
    std::string_view Value;
};

// Sorts one line; the views in the result point into text and hold only as long as it does. A
// missing "]" is tolerated: "[Main" names the section Main. Only the first "=" separates, so
// "path=a=b" is the key path with the value "a=b", and a ";" behind a value belongs to the value.
TLine Classify(std::string_view text)
{
    const std::string_view t = TrimBlanks(text);
    if (t.empty() || t.front() == ';')
        return {};
    if (t.front() == '[') {
        const std::string_view body = t.substr(1);
        return {TLineKind::Section, TrimBlanks(body.substr(0, body.find(']'))), {}};
    }
    const std::size_t eq = t.find('=');
    if (eq == npos)
        return {};
    const std::string_view name = TrimBlanks(t.substr(0, eq));
    if (name.empty())
        return {};
    return {TLineKind::Key, name, TrimBlanks(t.substr(eq + 1))};
}

// Classify ends a section name at the first "]", so "a]b" would be read back as "a" and not be
// found again.
bool ValidSection(std::string_view section)
{
    return !section.empty() && section.find_first_of("]\r\n") == npos;
}

// Refuses what Classify would read as something else: a leading ";" makes a comment, a leading "["
// a section, and "a=b" would come back as the key "a".
bool ValidIdent(std::string_view ident)
{
    return !ident.empty() && ident.front() != ';' && ident.front() != '['
           && ident.find_first_of("=\r\n") == npos;
}

bool Contains(const std::vector<AnsiString>& names, std::string_view name)
{
    for (const AnsiString& n : names)
        if (AnsiSameText(n, name))
            return true;
    return false;
}

// Takes one sign, then decimal digits or hexadecimal ones after "$", "0x" or "0X". The whole text
// must be used up: "12a", "--5", a lone sign and an empty text give no value.
std::optional<Integer> ParseInteger(std::string_view s)
{
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.starts_with('$')) {
        base = 16;
        s.remove_prefix(1);
    } else if (s.starts_with("0x") || s.starts_with("0X")) {
        base = 16;
        s.remove_prefix(2);
    }
    std::uint64_t v = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (s.empty() || error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    if (base == 16) {
        // Hexadecimal spells the 32 bits: $FFFFFFFF is -1.
        if (v > 0xFFFFFFFFu)
            return std::nullopt;
        const auto bits = static_cast<Integer>(static_cast<std::uint32_t>(v));
        // Negated as unsigned, where wrapping is defined: "-$10" gives 0 - 16 = 0xFFFFFFF0, which
        // is -16.
        return negative ? Integer(0u - std::uint32_t(bits)) : bits;
    }
    // 2147483648 is allowed only with a minus, and the negation goes through 64 bits because that
    // magnitude does not fit an Integer.
    if (v > (negative ? 2147483648u : 2147483647u))
        return std::nullopt;
    return negative ? Integer(-std::int64_t(v)) : Integer(v);
}

// Takes a decimal comma or point, whatever the locale: "1,5" is 1.5. Every comma becomes a point,
// so "1,234.5" turns into "1.234.5", is not used up by from_chars and gives no value. The INF,
// -INF and NAN of FormatFloat are read back by from_chars.
std::optional<double> ParseFloat(std::string_view s)
{
    AnsiString text(s);
    std::replace(text.begin(), text.end(), ',', '.');
    std::string_view t = text;
    // from_chars takes no "+"; one sign in all.
    if (t.starts_with('+') && !t.substr(1).starts_with('-'))
        t.remove_prefix(1);
    double v = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || error != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return v;
}

AnsiString FormatFloat(double value)
{
    if (value != value)
        return "NAN";
    if (value == std::numeric_limits<double>::infinity())
        return "INF";
    if (value == -std::numeric_limits<double>::infinity())
        return "-INF";
    char buf[64];
    // Without a precision to_chars writes the shortest text that reads back as the same double, so
    // a value survives being saved and loaded.
    const auto [end, error] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general);
    AnsiString text(buf, error == std::errc() ? end : buf);
    // "1.5e-07" is written "1.5E-7", "1e+20" "1E20".
    const std::size_t e = text.find('e');
    if (e == npos)
        return text;
    AnsiString exponent = text.substr(e + 1);
    const bool negative = exponent.front() == '-';
    // Drops the sign and the leading zeros together: "-07" leaves "7", and the minus noted before
    // goes back in front.
    exponent.erase(0, exponent.find_first_not_of("+-0"));
    return text.substr(0, e) + "E" + (negative ? "-" : "") + (exponent.empty() ? "0" : exponent);
}


TIniWriteFailureHandler& WriteFailureHandler()
{
    static TIniWriteFailureHandler handler;
    return handler;
}

// Replaces the file through a new file in the same folder renamed over it
// (TSaveBeside: a link at the name is refused, never followed), so a crash
// leaves the old or the new content and never a mix. There is no flush to
// disk per write: settings are written key by key, and waiting for the disk
// each time made saving a few thousand run-state keys take seconds. A missing
// folder is created. False with err set when the file could not be written.
bool ReplaceFile(const QString& name, const QByteArray& data, int& err)
{
    const QString folder = QFileInfo(name).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        // mkpath gives no reason for its failure, so a name taken by something other than a folder
        // is told apart and the rest is reported as EACCES.
        err = QFileInfo(folder).exists() ? ENOTDIR : EACCES;
        return false;
    }
    TSaveBeside save(QFile::encodeName(name));
    errno = save.Error();   // no permission, read-only file system, a link
    // The steps stop at the first failure, so errno is read right after it, before another call
    // can change it. When the save did not open, errno still holds the reason set above.
    if (save.IsOpen() && save.Write(data, false) && save.Commit(false))
        return true;
    err = errno;
    return false;
}

}   // namespace

void SetIniWriteFailureHandler(TIniWriteFailureHandler handler)
{
    WriteFailureHandler() = std::move(handler);
}

// ---- TCustomIniFile ------------------------------------------------------

TIniValues TCustomIniFile::ReadSectionValues(std::string_view section)
{
    TIniValues values;
    for (const AnsiString& key : ReadSection(section))
        values.emplace_back(key, ReadString(section, key, ""));
    return values;
}

bool TCustomIniFile::ValueExists(std::string_view section, std::string_view ident)
{
    return Contains(ReadSection(section), TrimBlanks(ident));
}

// A section whose header stands in the file without any key counts as not existing.
bool TCustomIniFile::SectionExists(std::string_view section)
{
    return !ReadSection(section).empty();
}

// A missing key, an empty value and a malformed or too large number all end in the default.
Integer TCustomIniFile::ReadInteger(std::string_view section, std::string_view ident, Integer defaultValue)
{
    return ParseInteger(ReadString(section, ident, "")).value_or(defaultValue);
}

bool TCustomIniFile::WriteInteger(std::string_view section, std::string_view ident, Integer value)
{
    return WriteString(section, ident, std::to_string(value));
}

// Any number other than 0 is true; a word such as "true" is no number and gives the default.
bool TCustomIniFile::ReadBool(std::string_view section, std::string_view ident, bool defaultValue)
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

bool TCustomIniFile::WriteBool(std::string_view section, std::string_view ident, bool value)
{
    return WriteString(section, ident, value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(std::string_view section, std::string_view ident, double defaultValue)
{
    return ParseFloat(ReadString(section, ident, "")).value_or(defaultValue);
}

bool TCustomIniFile::WriteFloat(std::string_view section, std::string_view ident, double value)
{
    return WriteString(section, ident, FormatFloat(value));
}

// ---- TMemIniFile ---------------------------------------------------------

TMemIniFile::TMemIniFile(AnsiString fileName) : TCustomIniFile(std::move(fileName)) {}

// Splits at line feeds and drops one carriage return before each. A final line break adds no empty
// line: "a=1\r\n" gives one line, as "a=1" does.
void TMemIniFile::SetBytes(QByteArrayView data)
{
    lines_.clear();
    std::string_view text(data.data(), std::size_t(data.size()));
    if (text.starts_with("\xEF\xBB\xBF"_utf8))   // saved by an editor as UTF-8
        text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines_.push_back(AnsiFromStoredText(line));   // settings written before keep the earlier form
        if (lf == npos)
            break;
        text.remove_prefix(lf + 1);
    }
}

// Rebuilds the lines from the keys keep accepts, asked once for each key that counts. Comments,
// blank lines, keys before the first section, repeated sections and headers left without a key are
// dropped. Works in memory only: it calls neither Refresh nor Changed.
void TMemIniFile::KeepKeys(const std::function<bool(std::string_view section, std::string_view key)>& keep)
{
    std::vector<AnsiString> kept;
    std::unordered_set<std::string> sectionsSeen, keysSeen;
    const AnsiString* header = nullptr;
    std::string_view section;
    std::string upperSection;
    bool sectionCounts = false, headerKept = false;
    for (const AnsiString& text : lines_) {
        const TLine line = Classify(text);
        if (line.Kind == TLineKind::Section) {
            header = &text;
            section = line.Name;
            upperSection = AnsiUpperCase(section);
            sectionCounts = sectionsSeen.insert(upperSection).second;
            headerKept = false;
            continue;
        }
        if (line.Kind != TLineKind::Key || !sectionCounts)
            continue;
        // The key is noted before keep is asked, so a later duplicate cannot take the place of a
        // refused one. The line feed, which no stored line contains, keeps section "a" with key
        // "bc" apart from section "ab" with key "c".
        if (!keysSeen.insert(upperSection + '\n' + AnsiUpperCase(line.Name)).second || !keep(section, line.Name))
            continue;
        if (!headerKept) {
            kept.push_back(*header);
            headerKept = true;
        }
        kept.push_back(text);
    }
    lines_ = std::move(kept);
}

QByteArray TMemIniFile::Bytes() const
{
    QByteArray data;
    for (const AnsiString& line : lines_) {
        data.append(line.data(), qsizetype(line.size()));
        data.append("\r\n", 2);
    }
    return data;
}

// Finds the first section of that name; later copies are not seen by the reads. The range is half
// open, from the line after the header to the next header or the end: in "[A]", "x=1", "[B]"
// section A gives Begin 1 and End 2. Without a match range is left as it was.
bool TMemIniFile::FindSection(std::string_view section, TRange& range) const
{
    section = TrimBlanks(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const TLine line = Classify(lines_[i]);
        if (line.Kind != TLineKind::Section || !AnsiSameText(line.Name, section))
            continue;
        range = {i + 1, lines_.size()};
        for (std::size_t j = i + 1; j < lines_.size(); ++j) {
            if (Classify(lines_[j]).Kind == TLineKind::Section) {
                range.End = j;
                break;
            }
        }
        return true;
    }
    return false;
}

std::size_t TMemIniFile::FindKey(const TRange& range, std::string_view ident) const
{
    ident = TrimBlanks(ident);
    for (std::size_t i = range.Begin; i < range.End; ++i) {
        const TLine line = Classify(lines_[i]);
        if (line.Kind == TLineKind::Key && AnsiSameText(line.Name, ident))
            return i;
    }
    return npos;
}

AnsiString TMemIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view defaultValue)
{
    Refresh();
    TRange range;
    if (!FindSection(section, range))
        return AnsiString(defaultValue);
    const std::size_t k = FindKey(range, ident);
    // A key that stands there with nothing after "=" gives an empty text, not the default.
    return AnsiString(k == npos ? defaultValue : Classify(lines_[k]).Value);
}

bool TMemIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    section = TrimBlanks(section);
    ident = TrimBlanks(ident);
    if (!ValidSection(section) || !ValidIdent(ident))
        return false;
    // A line break would end the value in the file and turn the rest into
    // lines of their own.
    value = value.substr(0, value.find_first_of("\r\n"));
    const AnsiString line = AnsiString(ident) + "=" + AnsiString(value);
    Refresh();
    TRange range;
    if (FindSection(section, range)) {
        const std::size_t k = FindKey(range, ident);
        if (k != npos) {
            lines_[k] = line;
        } else {
            // In "[A]", "x=1", "", "[B]" a new key goes in at index 2, ahead of the blank line
            // that sets the sections apart. A section without keys takes it right below its
            // header.
            std::size_t at = range.Begin;   // after the section's last key
            for (std::size_t i = range.Begin; i < range.End; ++i)
                if (Classify(lines_[i]).Kind == TLineKind::Key)
                    at = i + 1;
            lines_.insert(lines_.begin() + std::ptrdiff_t(at), line);
        }
    } else {
        if (!lines_.empty() && !TrimBlanks(lines_.back()).empty())
            lines_.emplace_back();
        lines_.push_back("[" + AnsiString(section) + "]");
        lines_.push_back(line);
    }
    return Changed();
}

std::vector<AnsiString> TMemIniFile::ReadSection(std::string_view section)
{
    Refresh();
    std::vector<AnsiString> keys;
    TRange range;
    if (!FindSection(section, range))
        return keys;
    for (std::size_t i = range.Begin; i < range.End; ++i) {
        const TLine line = Classify(lines_[i]);
        if (line.Kind == TLineKind::Key && !Contains(keys, line.Name))
            keys.emplace_back(line.Name);
    }
    return keys;
}

std::vector<AnsiString> TMemIniFile::ReadSections()
{
    Refresh();
    std::vector<AnsiString> sections;
    for (const AnsiString& text : lines_) {
        const TLine line = Classify(text);
        if (line.Kind == TLineKind::Section && !line.Name.empty() && !Contains(sections, line.Name))
            sections.emplace_back(line.Name);
    }
    return sections;
}

TIniValues TMemIniFile::ReadSectionValues(std::string_view section)
{
    Refresh();
    TIniValues values;
    TRange range;
    if (!FindSection(section, range))
        return values;
    std::vector<AnsiString> seen;
    for (std::size_t i = range.Begin; i < range.End; ++i) {
        const TLine line = Classify(lines_[i]);
        if (line.Kind != TLineKind::Key || Contains(seen, line.Name))
            continue;
        seen.emplace_back(line.Name);
        values.emplace_back(line.Name, line.Value);
    }
    return values;
}

bool TMemIniFile::EraseSection(std::string_view section)
{
    Refresh();
    // Every copy of the section goes, so that a later duplicate cannot
    // take the erased one's place.
    TRange range;
    // Begin - 1 is the header line, which goes with its section; each pass removes one header, so
    // the loop ends.
    while (FindSection(section, range))
        lines_.erase(lines_.begin() + std::ptrdiff_t(range.Begin - 1), lines_.begin() + std::ptrdiff_t(range.End));
    return Changed();
}

bool TMemIniFile::DeleteKey(std::string_view section, std::string_view ident)
{
    Refresh();
    TRange range;
    if (FindSection(section, range)) {
        // Duplicates of the key go as well, or the next one would show.
        for (std::size_t k = FindKey(range, ident); k != npos; k = FindKey(range, ident)) {
            lines_.erase(lines_.begin() + std::ptrdiff_t(k));
            // The lines behind the erased one moved up; with the old End the search would run into
            // the next section or past the last line.
            --range.End;
        }
    }
    return Changed();
}

// ---- TIniFile ------------------------------------------------------------

TIniFile::TIniFile(AnsiString fileName) : TMemIniFile(std::move(fileName)) {}

void TIniFile::Refresh()
{
    // Read again only when the name leads to another file or the file
    // changed: a settings file is asked key by key.
    const QByteArray path = QByteArray::fromStdString(LocalFileName(ResolvePath(FileName())));
    // Taken before the file is read, so that a change made during the reading shows as a different
    // identity at the next access.
    const TFileIdentity now = FileIdentity(path);
    if (loaded_ && now == identity_)
        return;
    identity_ = now;
    QByteArray data;
    refused_ = 0;
    if (now.Mode != 0) {
        TNamedFile file(path, MaxSettingsFileBytes);
        // A pipe, a device or a huge file reads as empty and is never
        // replaced by a write, which would lose it or wait for it.
        if (!file.ReadAll(data) && (errno == EFBIG || errno == ENODEV || errno == EISDIR))
            refused_ = errno;
    }
    // After a write by Changed the name leads to a new file, so it is read once more; its bytes
    // equal raw_, and the lines need no new parsing.
    if (loaded_ && data == raw_)
        return;
    raw_ = data;
    loaded_ = true;
    SetBytes(data);
}

// An edit that leaves the text as it was succeeds without touching the file, even one that could
// not be written. Bytes ends each line with CRLF, so a file with bare line feeds differs from raw_
// already and is rewritten at the first edit.
bool TIniFile::Changed()
{
    const QByteArray data = Bytes();
    if (data == raw_)
        return true;
    // A file that Refresh refused to read is not replaced; its errno goes straight to the failure
    // report.
    int err = refused_;
    const bool ok = err == 0 && ReplaceFile(QtFileName(ResolvePath(FileName())), data, err);
    if (ok) {
        raw_ = data;
        return true;
    }
    loaded_ = false;   // drop the change: the next access reads the file as it is
    if (const TIniWriteFailureHandler& handler = WriteFailureHandler())
        handler(FileName(), err);
    else
        qWarning("Cannot write %s: %s", QtFileName(FileName()).toLocal8Bit().constData(), std::strerror(err));
    return false;
}
