/*
 * Keeps run-time states in an ini file whose values are escaped on writing and decoded on reading,
 * so callers see plain text while the base class holds the stored form. Given a board, the object
 * first collects the keys that panel and board declare, and this set then filters the bytes
 * loaded. SaveRunState builds such a filtered object and lets the panel, then the board, write
 * into it.
 */
#include "project/RunStateFile.h"

#include "engine/Platine.h"
#include "panel/framework/Frontplatte.h"
#include "platform/AnsiText.h"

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
    : TIniFile(RunStateFileName(projectFileName)), owned_(std::in_place)
{
    if (panel)
        panel->DeclareStateKeys(*owned_);
    board.DeclareComponentStateKeys(*owned_);
}

void TRunStateFile::SetBytes(QByteArrayView data)
{
    TIniFile::SetBytes(data);
    // The filter works on what the base has just taken in, so the key set must be complete by
    // then.
    if (owned_)
        KeepKeys([this](std::string_view section, std::string_view key) { return owned_->Contains(section, key); });
}

AnsiString TRunStateFile::EscapeValue(std::string_view text)
{
    const bool blankEnds = !text.empty() && (IsIniBlank(text.front()) || IsIniBlank(text.back()));
    bool special = blankEnds || text.starts_with(EscapeMark);
    // A percent sign further inside does not force escaping: "50%" is stored as it is, while "%%a"
    // becomes "%%%25%25a".
    for (char c : text)
        special = special || (c != '%' && NeedsEscape(c));
    if (!special)
        return AnsiString(text);

    static constexpr char hex[] = "0123456789ABCDEF";
    AnsiString out(EscapeMark);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only the outermost blank needs it: of two leading spaces the first becomes "%20" and the
        // second stays.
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
        // Two characters must follow the sign: a final "%4" stays as text, while "%0A" gives a
        // line feed.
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
    // A missing key returns the default untouched; decoding would change a default that begins
    // with "%%".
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
    // The panel's keys are declared even with AutoSave off, so its earlier entries pass the filter
    // though nothing new is written for them.
    TRunStateFile file(projectFileName, board, panel);
    if (panel && panel->AutoSave())
        panel->SaveDefaultSettings(file);
    board.SaveComponentStates(file);
}
