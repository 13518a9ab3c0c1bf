// Files that a project, a macro or a library names (settings and run-state
// files, pictures, icons, sounds, memory contents, imports, macros) come from
// whoever wrote the project. Every reader opens them here: a regular file
// only (a named pipe would wait for a writer for ever, a device for its line,
// and neither ends), opened without blocking, refused above a size bound, and
// read in one pass, so the program stays responsive, and ends when told to,
// whatever the name leads to.
#pragma once

#include "platform/SysTypes.h"

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QString>

#include <cerrno>
#include <string_view>

#include <sys/stat.h>

// Size bounds of the kinds of named files: larger files are refused (EFBIG),
// never read as missing.
inline constexpr qint64 MaxSettingsFileBytes = qint64(32) << 20;   // INI and run-state files
inline constexpr qint64 MaxPictureFileBytes = qint64(64) << 20;    // pictures and icons
inline constexpr qint64 MaxSoundFileBytes = qint64(256) << 20;
inline constexpr qint64 MaxStreamedFileBytes = qint64(16) << 30;   // read where they lie, never whole
inline constexpr qint64 MaxDataFileBytes = qint64(256) << 20;      // memory contents, tables, macros

// A named file open for reading. Not valid (Error() set to the errno value)
// when the name leads to nothing (ENOENT), to a folder (EISDIR), to anything
// else that is not a regular file (ENODEV: pipes, devices, sockets, never
// opened for long enough to block), to a file larger than maxBytes (EFBIG),
// or cannot be opened (EACCES ...). The descriptor is close-on-exec.
class TNamedFile {
public:
    TNamedFile() = default;   // not open
    // path in the file system's encoding.
    TNamedFile(const QByteArray& path, qint64 maxBytes);
    // A stored name (platform/Paths.h: found without regard to letter case).
    TNamedFile(std::string_view storedName, qint64 maxBytes);
    ~TNamedFile();
    TNamedFile(const TNamedFile&) = delete;
    TNamedFile& operator=(const TNamedFile&) = delete;
    TNamedFile(TNamedFile&& other) noexcept;
    TNamedFile& operator=(TNamedFile&& other) noexcept;

    bool IsOpen() const { return fd_ >= 0; }
    int Error() const { return error_; }
    int Descriptor() const { return fd_; }
    qint64 Size() const { return size_; }
    // A name for code that opens files by name itself (a media library, a
    // picture decoder): this open file, whatever the name it was found
    // under leads to now. Valid while this object is.
    QString OpenedName() const;

    // The whole file, read in one pass from its start; false with errno set
    // when a read fails.
    bool ReadAll(QByteArray& bytes);
    // Up to count bytes at offset (pread); -1 with errno set on failure.
    qint64 ReadAt(qint64 offset, char* buffer, qint64 count);
    // The descriptor, handed to the caller, who closes it; -1 when not open.
    int TakeDescriptor();

private:
    void Open(const QByteArray& path, qint64 maxBytes);

    int fd_ = -1;
    int error_ = ENOENT;
    qint64 size_ = 0;
};

// The whole file at path (file system's encoding) or under a stored name, in
// one pass: false with errno set (as TNamedFile's Error) when it is no
// regular file, larger than maxBytes or cannot be read.
bool ReadNamedFile(const QByteArray& path, qint64 maxBytes, QByteArray& bytes);
bool ReadNamedFile(std::string_view storedName, qint64 maxBytes, QByteArray& bytes);

// A picture or an icon under a stored name, read as ReadNamedFile reads
// (MaxPictureFileBytes) and decoded from the bytes read: by the name's
// extension first, a misnamed file by its content. Null when it cannot be.
// An icon file's every size is taken.
QImage ReadNamedPicture(std::string_view storedName);
QIcon ReadNamedIcon(std::string_view storedName);

// The identity of the file a name leads to now (device, inode, size, change
// times), without opening it; all zero when there is none. Readers that keep
// what they read compare it to read a file again only when it changed.
struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    mode_t Mode = 0;
    qint64 Size = 0;
    qint64 Modified = 0;   // nanoseconds
    qint64 Changed = 0;
    bool operator==(const TFileIdentity&) const = default;
};
TFileIdentity FileIdentity(const QByteArray& path);
