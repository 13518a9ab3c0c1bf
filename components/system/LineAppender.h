// A text file that grows by whole lines: each line goes to the file's end
// with one write as it comes, so a reader of the file (a component of the
// same circuit, another program) finds it there at once and a killed process
// loses no line it has added. A line that cannot be written whole is cut off
// again, so the file always ends after a complete line. Writing never waits
// for the disk: the page cache takes the line. A file deleted or replaced
// while it is open (by the user, by another program) is opened again by its
// name for the next line, which would otherwise go where nobody finds it.
//
// The file is for other programs and carries the letters themselves: it
// keeps the Windows-1252 bytes of its lines while every character has one
// (platform/AnsiChars.h); the first line with a letter beyond that code page
// turns the whole file into UTF-8 behind its byte-order mark, written beside
// and renamed over it, and every later line follows in UTF-8.
#pragma once

#include "platform/SysTypes.h"

#include <QByteArray>

class TLineAppender {
public:
    TLineAppender() = default;
    ~TLineAppender() { Close(); }
    TLineAppender(const TLineAppender&) = delete;
    TLineAppender& operator=(const TLineAppender&) = delete;

    enum class TCreate { Truncate, New };
    // Closes the current file and creates the named one empty: Truncate
    // empties an existing file, New fails when the name exists. False (and
    // no file) on failure; the caller's lines are then dropped.
    bool Create(const AnsiString& fileName, TCreate how);
    bool IsOpen() const { return fd_ >= 0; }
    // Appends one line; the line end is added. False when the line is lost:
    // no file is open, or it could not be written whole.
    bool AddLine(const AnsiString& line);
    // The system's error of the last failed create or append (errno).
    int Error() const { return error_; }
    // Empties the file.
    void Truncate();
    void Close();

private:
    bool Reopen();
    bool BecomeUtf8();
    bool ReadsUtf8() const;
    QByteArray path_;
    int fd_ = -1;
    int error_ = 0;
    bool utf8_ = false;   // the file's lines are UTF-8 behind its byte-order mark
    std::string line_;   // the line with its end, kept to reuse its memory
};
