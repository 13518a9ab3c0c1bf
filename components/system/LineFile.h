// The lines of a text file too large to hold in memory, read where the file
// lies. One pass at the opening notes where some lines start (one mark at
// least every 1024 lines or 64 KiB, so the marks take a small part of the
// file's size); a line asked for is read from the last mark before it. The
// file stays open: one deleted or replaced later reads on as it was. Ends of
// line as SplitTextLines takes them: CR LF, LF or CR; a last line without an
// end counts, an end at the very end adds no empty line.
//
// The same pass tells the file's encoding (FileEncoding) before any line is
// read: where the file does not say it, from the whole file, so that a
// letter far into it decides as well as one at its start, and no line is
// given in an encoding a later part of the file contradicts. A UTF-16 file
// is read by its 16-bit units; its lines keep their bytes.
#pragma once

#include "platform/SysTypes.h"

#include <QByteArray>
#include <QFile>

#include <optional>
#include <string_view>
#include <vector>

enum class TTextEncoding { Windows1252, Utf8, Utf16Le, Utf16Be };

// A text file says its encoding by the attribute desktop programs share
// for it ("user.charset", the encoding's registered name), which this
// program's writers set on every text file they write, or by a byte-order
// mark at its start. What an open file says; nothing where it says
// nothing. The attribute comes first: a Windows-1252 file may begin with
// the bytes of a mark that came from a device.
std::optional<TTextEncoding> SaidEncoding(int fd, std::string_view head);
// The encoding of a file's bytes: what it says, else UTF-8 where all of
// them are UTF-8 with a character beyond ASCII (IsUtf8FileText; a
// character cut by the end, a writer not done with it, counts as whole),
// else Windows-1252 (as the earlier versions wrote their files, unsaid).
TTextEncoding FileEncoding(int fd, std::string_view bytes);
// Sets the attribute on a file this program writes; false where the file
// system keeps none (the file then says it by its mark alone, if any).
bool SayEncoding(int fd, TTextEncoding encoding);
// The text of a line of a file in a UTF-16 encoding (a mark at its start
// left out, a lone odd byte at the file's end too).
AnsiString Utf16LineText(std::string_view bytes, TTextEncoding encoding);

class TLineFile {
public:
    // Reads the file through once; false (no lines) when it cannot be read.
    bool Open(const QString& fileName);
    void Close();
    bool IsOpen() const { return file_.isOpen(); }
    Int64 Count() const { return count_; }
    TTextEncoding Encoding() const { return encoding_; }
    // It ended there inside a UTF-8 character.
    bool EndsInACharacter() const { return endsInACharacter_; }
    // Line k, 0 <= k < Count(); empty when the file no longer holds it (it
    // was cut short in place).
    AnsiString Line(Int64 k);

private:
    struct TMark {
        Int64 Line;
        qint64 Offset;
    };
    QFile file_;
    QByteArray chunk_;
    std::vector<TMark> marks_;
    Int64 count_ = 0;
    TTextEncoding encoding_ = TTextEncoding::Windows1252;
    // The bytes of one unit of the encoding: 2 for UTF-16.
    int Unit() const;
    // The unit at p: a byte, or a UTF-16 unit in the file's byte order.
    char16_t UnitAt(const char* p) const;
    bool endsInACharacter_ = false;
};
