// The lines of a text file too large to hold in memory, read where the file
// lies. One pass at the opening notes where some lines start (one mark at
// least every 1024 lines or 64 KiB, so the marks take a small part of the
// file's size); a line asked for is read from the last mark before it. The
// file stays open: one deleted or replaced later reads on as it was. Ends of
// line as SplitTextLines takes them: CR LF, LF or CR; a last line without an
// end counts, an end at the very end adds no empty line.
//
// The same pass tells whether the file is UTF-8 (IsUtf8FileText): from the
// whole file, so that a letter far into it decides as well as one at its
// start, and before any line is read, so that no line is given in an
// encoding a later part of the file contradicts.
#pragma once

#include "platform/SysTypes.h"

#include <QByteArray>
#include <QFile>

#include <vector>

class TLineFile {
public:
    // Reads the file through once; false (no lines) when it cannot be read.
    bool Open(const QString& fileName);
    void Close();
    bool IsOpen() const { return file_.isOpen(); }
    Int64 Count() const { return count_; }
    // The file as the opening read it begins with UTF-8's byte-order mark or
    // is UTF-8 throughout with a character beyond ASCII; a character cut by
    // its end (a writer not done with it) counts as whole.
    bool IsUtf8() const { return utf8_; }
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
    bool utf8_ = false;
    bool endsInACharacter_ = false;
};
