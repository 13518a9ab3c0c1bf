// A text file that grows by whole lines: lines are gathered in memory and
// handed to the file in blocks of whole lines, each block appended with one
// write at the file's end. A block that cannot be written whole is cut off
// again, so the file always ends after a complete line and a process killed
// at any moment leaves every line before the last block readable. Writing
// never waits for the disk: the page cache takes the block.
#pragma once

#include "platform/SysTypes.h"

#include <string>

class TLineAppender {
public:
    // A block this large is written at once, without waiting for Flush.
    static constexpr std::size_t BlockBytes = 64 * 1024;

    TLineAppender() = default;
    ~TLineAppender() { Close(); }
    TLineAppender(const TLineAppender&) = delete;
    TLineAppender& operator=(const TLineAppender&) = delete;

    enum class TCreate { Truncate, New };
    // Closes the current file (after flushing it) and creates the named one
    // empty: Truncate empties an existing file, New fails when the name
    // exists. False (and no file) on failure; the caller's lines are then
    // dropped.
    bool Create(const AnsiString& fileName, TCreate how);
    bool IsOpen() const { return fd_ >= 0; }
    // One line; the line end is added. Dropped while no file is open.
    void AddLine(const AnsiString& line);
    // Appends the gathered lines.
    void Flush();
    // Drops the gathered lines and empties the file.
    void Truncate();
    void Close();
    // Lines gathered but not yet written.
    std::size_t Pending() const { return pending_.size(); }

private:
    int fd_ = -1;
    std::string pending_;
};
