#include "project/RunStateFile.h"

#include "engine/Platine.h"
#include "panel/framework/Frontplatte.h"
#include "platform/AnsiText.h"

#include <QByteArray>

namespace {

constexpr std::string_view EscapeMark = "%%";

bool NeedsEscape(char c)
{
    return c == '\r' || c == '\n' || c == '\0' || c == '%';
}

}   // namespace

AnsiString RunStateFileName(const AnsiString& projectFileName)
{
    // The one file the board's and the panel's states share.
    return PanelRunStateFileName(projectFileName);
}

TRunStateFile::TRunStateFile(const AnsiString& projectFileName) : TIniFile(RunStateFileName(projectFileName)) {}

TRunStateFile::TRunStateFile(const AnsiString& projectFileName, IBoardStep& board, IFrontplatte* panel)
    : TIniFile(RunStateFileName(projectFileName))
{
    // What the project writes now names every key it may read back.
    TMemIniFile written;
    if (panel)
        panel->SaveDefaultSettings(written);
    board.SaveComponentStates(written);
    for (const AnsiString& section : written.ReadSections())
        for (const AnsiString& key : written.ReadSection(section))
            owned_.insert(AnsiUpperCase(section) + '\n' + AnsiUpperCase(key));
    // A project that keeps no state keeps nothing of the file.
    if (owned_.empty())
        owned_.insert(std::string());
}

void TRunStateFile::SetBytes(QByteArrayView data)
{
    if (owned_.empty()) {
        TIniFile::SetBytes(data);
        return;
    }
    // The first of a section and the first of a key count, as the format
    // reads them; only the project's keys are kept.
    QByteArray kept;
    std::unordered_set<std::string> sectionsSeen, keysSeen;
    std::string section;
    std::string_view header;
    bool sectionCounts = false, headerKept = false;
    std::string_view text(data.data(), std::size_t(data.size()));
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const std::string_view t = TrimBlanks(line);
        if (t.starts_with('[')) {
            const std::string_view body = t.substr(1);
            section = AnsiUpperCase(AnsiString(TrimBlanks(body.substr(0, body.find(']')))));
            sectionCounts = sectionsSeen.insert(section).second;
            header = t;
            headerKept = false;
            continue;
        }
        const std::size_t eq = t.find('=');
        if (!sectionCounts || t.empty() || t.front() == ';' || eq == std::string_view::npos)
            continue;
        const std::string key = section + '\n' + AnsiUpperCase(AnsiString(TrimBlanks(t.substr(0, eq))));
        if (!owned_.contains(key) || !keysSeen.insert(key).second)
            continue;
        if (!headerKept) {
            kept.append(header.data(), qsizetype(header.size()));
            kept += "\r\n";
            headerKept = true;
        }
        kept.append(line.data(), qsizetype(line.size()));
        kept += "\r\n";
    }
    TIniFile::SetBytes(kept);
}

AnsiString TRunStateFile::EscapeValue(std::string_view text)
{
    const bool blankEnds = !text.empty() && (IsIniBlank(text.front()) || IsIniBlank(text.back()));
    bool special = blankEnds || text.starts_with(EscapeMark);
    for (char c : text)
        special = special || (c != '%' && NeedsEscape(c));
    if (!special)
        return AnsiString(text);

    static constexpr char hex[] = "0123456789ABCDEF";
    AnsiString out(EscapeMark);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool edgeBlank = IsIniBlank(c) && (i == 0 || i + 1 == text.size());
        if (NeedsEscape(c) || edgeBlank) {
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

AnsiString TRunStateFile::UnescapeValue(std::string_view stored)
{
    if (!stored.starts_with(EscapeMark))
        return AnsiString(stored);
    stored.remove_prefix(EscapeMark.size());
    AnsiString out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '%' && i + 2 < stored.size()) {
            const int high = AnsiHexDigit(stored[i + 1]);
            const int low = AnsiHexDigit(stored[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += stored[i];   // a damaged escape is kept as written
    }
    return out;
}

AnsiString TRunStateFile::ReadString(std::string_view section, std::string_view ident,
                                     std::string_view defaultValue)
{
    if (!ValueExists(section, ident))
        return AnsiString(defaultValue);
    return UnescapeValue(TIniFile::ReadString(section, ident, ""));
}

bool TRunStateFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    return TIniFile::WriteString(section, ident, EscapeValue(value));
}

TIniValues TRunStateFile::ReadSectionValues(std::string_view section)
{
    TIniValues values = TIniFile::ReadSectionValues(section);
    for (auto& [key, value] : values)
        value = UnescapeValue(value);
    return values;
}

void SaveRunState(IBoardStep& board, IFrontplatte* panel, const AnsiString& projectFileName)
{
    TRunStateFile file(projectFileName, board, panel);
    if (panel && panel->AutoSave())
        panel->SaveDefaultSettings(file);
    board.SaveComponentStates(file);
}
