// The per-project file of retained run-time states, which the components
// write at a stop and read at a start.
#pragma once

#include "engine/StateKeys.h"
#include "platform/IniFile.h"
#include "platform/SysTypes.h"

#include <optional>
#include <string_view>

class IBoardStep;
class IFrontplatte;

// The retained-state file of a project: the project file's folder, its title
// in upper case and "_Default.set"; for an unnamed project (empty name)
// ProgramFolder + "UNSAVED_Default.set"; a title too long for that name cut
// and marked (PanelRunStateFileName, the one name of the file).
AnsiString RunStateFileName(const AnsiString& projectFileName);

// The retained-state file. Texts that the plain key/value format cannot carry
// (line breaks, NUL bytes, blanks at either end) are stored escaped: such a
// value is written as "%%" followed by the text with those bytes and "%" as
// "%XX" hexadecimal. Every other value is stored as it is, so files written
// before keep reading the same; a plain text that itself begins with "%%" is
// escaped to stay apart from an escaped one.
class TRunStateFile : public TIniFile {
public:
    // The file as it lies, every key.
    explicit TRunStateFile(const AnsiString& projectFileName);
    // The project's own part of the file: only the keys its board's
    // components and its panel (window and elements, when given) may write,
    // in whatever state they are (each class declares its keys, a numbered
    // family up to its bound), as the keys each reads back are among those.
    // A file from elsewhere may hold anything besides; that is neither kept
    // in memory nor written back, and an object of this kind reads the file
    // once however often it is asked.
    TRunStateFile(const AnsiString& projectFileName, IBoardStep& board, IFrontplatte* panel);

    AnsiString ReadString(std::string_view section, std::string_view ident,
                          std::string_view defaultValue) override;
    bool WriteString(std::string_view section, std::string_view ident, std::string_view value) override;
    TIniValues ReadSectionValues(std::string_view section) override;

    static AnsiString EscapeValue(std::string_view text);
    static AnsiString UnescapeValue(std::string_view stored);

protected:
    void SetBytes(QByteArrayView data) override;

private:
    // The keys the project may write; none: every key of the file.
    std::optional<TStateKeys> owned_;
};

// The board's retained states and, when the panel keeps its own
// (AutoSave), the panel's, into the project's file.
void SaveRunState(IBoardStep& board, IFrontplatte* panel, const AnsiString& projectFileName);
