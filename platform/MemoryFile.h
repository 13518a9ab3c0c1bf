// A file that lives in memory only: no folder holds it, so a full temporary
// folder does not matter, and no other program meets it. It has a name for
// the readers and writers that open files by name (TFileStream, a library
// palette), for as long as the object lives.
#pragma once

#include <QByteArray>

#include <string>

class TMemoryFile {
public:
    // Raises EStreamError (platform/Stream.h) when none can be made.
    TMemoryFile();
    ~TMemoryFile();
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;

    // The name as the system's calls take it.
    const std::string& Name() const { return name_; }
    // What the file holds now.
    QByteArray Bytes() const;

private:
    int fd_ = -1;
    std::string name_;
};
