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
//
// That rewrite runs on a worker thread in chunks of bounded size, so neither
// the step's time nor the memory grows with the file. The lines added
// meanwhile go to the file's end at once, in UTF-8, and follow into the
// rewritten file, which takes the name at the first line after the worker
// is done (or at Close, which waits for it; Create of the next file does
// not). A rewrite that fails (full
// disk, read-only folder) leaves the earlier file as it was before the
// letter came (the lines added meanwhile are cut off again, they could not
// be read in its code page) and is told as a failed line.
#pragma once

#include "platform/SysTypes.h"

#include <QByteArray>

#include <memory>
#include <vector>

class TLineAppender {
public:
    TLineAppender();
    ~TLineAppender();
    TLineAppender(const TLineAppender&) = delete;
    TLineAppender& operator=(const TLineAppender&) = delete;

    enum class TCreate { Truncate, New };
    // Closes the current file and creates the named one empty: Truncate
    // empties an existing file, New fails when the name exists. False (and
    // no file) on failure; the caller's lines are then dropped. A switch to
    // UTF-8 of the file closed goes on and ends at a later line or at Close.
    bool Create(const AnsiString& fileName, TCreate how);
    bool IsOpen() const { return fd_ >= 0; }
    // Appends one line; the line end is added. False when a line is lost:
    // no file is open, this line could not be written whole, or the switch
    // to UTF-8 failed and took back the lines added during it.
    bool AddLine(const AnsiString& line);
    // The system's error of the last failed create or append (errno).
    int Error() const { return error_; }
    // Empties the file (a switch to UTF-8 under way is dropped).
    void Truncate();
    // Closes the file, after every switch to UTF-8 under way is done; false
    // when one failed (Error() tells why).
    bool Close();

private:
    struct TRewrite;
    bool Reopen();
    bool StartUtf8();
    bool FinishUtf8(bool wait);
    bool FinishLeft(bool wait);
    void CloseFile();
    bool ReadsUtf8() const;
    bool OpenByName(int flags);
    std::unique_ptr<TRewrite> rewrite_;   // the switch to UTF-8 under way
    std::vector<std::unique_ptr<TRewrite>> left_;   // those of files closed since
    QByteArray path_;
    int fd_ = -1;
    int error_ = 0;
    bool utf8_ = false;   // the file's lines are UTF-8 behind its byte-order mark
    std::string line_;   // the line with its end, kept to reuse its memory
};
