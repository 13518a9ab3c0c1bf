// A text file that grows by whole lines: each line goes to the file's end
// with one write as it comes, so a reader of the file (a component of the
// same circuit, another program) finds it there at once and a killed process
// loses no line it has added. A line that cannot be written whole is cut off
// again, so the file always ends after a complete line. Writing never waits
// for the disk: the page cache takes the line. A file deleted or replaced
// while it is open (by the user, by another program) is opened again by its
// name for the next line, which would otherwise go where nobody finds it. A
// link at the name is refused (ELOOP): the file rewritten beside would take
// the link's place, and the file it points to would stop getting lines; a
// pipe or a device there is refused too (ENODEV, OpenInPlace): a line would
// wait for a reader, or land on a disk's first bytes.
//
// The file is for other programs and carries the letters themselves: it
// keeps the Windows-1252 bytes of its lines while every character has one
// (platform/AnsiChars.h); the first line with a letter beyond that code page
// turns the whole file into UTF-8 behind its byte-order mark, written beside
// and renamed over it, and every later line follows in UTF-8.
//
// That switch runs on a worker thread in chunks of bounded size, and nothing
// waits for it: not the step, not the run's end, not the next file, not the
// owner's end (a recorder deleted right after a stop; the program waits for
// the switches under way only when it ends). The line that starts it and
// those that come meanwhile wait on disk, in a file of their own with no
// name beside the file, until the rewritten file has them at its end and
// takes the name, so the file is one encoding at every moment, no line once
// in it is ever taken back, and the memory a switch holds stays small
// however long it takes. A switch that fails (full disk, read-only folder)
// leaves the earlier file as it was and gives it the lines that came
// meanwhile in Windows-1252; those it cannot take (a letter beyond that
// code page, no room) are told as lost (TellLostLines); the next line with
// such a letter starts the switch again. While a failed switch gives its
// lines back, the step waits for it, so no line passes them.
#pragma once

#include "platform/SysTypes.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <string_view>

// Lines that did not reach their file, as they are told: how many, the
// first and the last (however many are lost, a summary of bounded size).
struct TLineLoss {
    std::size_t Count = 0;
    AnsiString First, Last;
    TLineLoss() = default;
    explicit TLineLoss(std::string_view line) { Add(line); }
    void Add(std::string_view line);
};

class TLineAppender {
public:
    TLineAppender();
    // A switch under way goes on and ends by itself.
    ~TLineAppender();
    TLineAppender(const TLineAppender&) = delete;
    TLineAppender& operator=(const TLineAppender&) = delete;

    enum class TCreate { Truncate, New };
    // Closes the current file and creates the named one empty: Truncate
    // empties an existing file, New fails when the name exists. False (and
    // no file) on failure; the caller's lines are then dropped. A switch of
    // the file closed goes on; one of a file emptied now is dropped with
    // the lines it held.
    bool Create(const AnsiString& fileName, TCreate how);
    bool IsOpen() const { return fd_ >= 0; }
    // Appends one line; the line end is added. False when this line is lost:
    // no file is open, or it could not be written whole or could not start
    // the switch to UTF-8.
    bool AddLine(const AnsiString& line);
    // The system's error of the last failed create or append (errno).
    int Error() const { return error_; }
    // Empties the file (a switch under way is dropped with its lines).
    void Truncate();
    // Closes the file; a switch under way goes on and ends by itself.
    void Close();

    // How the lines of a switch that failed are told, on the main thread:
    // the file as the caller named it, the system's error and the lines
    // (none of them is in the file). Each switch keeps a copy and may tell
    // after the owner is gone, so it holds values, never the owner.
    using TLostLines = std::function<void(const AnsiString& fileName, int error, const TLineLoss& lost)>;
    void TellLostLines(TLostLines tell) { tellLost_ = std::move(tell); }

    // The bytes of lines all switches under way hold in memory: lines wait
    // on disk, and only when that fails (the disk full) are they held, up
    // to MaxHeldBytes while the switch fails and gives them back.
    static std::size_t HeldBytes();
    static constexpr std::size_t MaxHeldBytes = std::size_t(1) << 20;
    // Waits until every switch under way has ended (the program's end).
    static void WaitForSwitches();

private:
    struct TSwitch;
    struct TSwitches;
    static TSwitches& Switches();
    bool Reopen();
    bool StartUtf8(const AnsiString& line);
    static bool Drop(TSwitch& running);
    void Leave();
    void CloseFile();
    bool ReadsUtf8() const;
    bool OpenByName(int flags);
    std::shared_ptr<TSwitch> switch_;   // the switch of the open file under way
    TLostLines tellLost_;
    AnsiString name_;
    QByteArray path_;
    int fd_ = -1;
    int error_ = 0;
    bool utf8_ = false;   // the file's lines are UTF-8 behind its byte-order mark
    std::string line_;   // the line with its end, kept to reuse its memory
};
