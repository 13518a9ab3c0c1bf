// A folder that files are written into, opened once and held by its
// descriptor: every file goes inside it, whatever its name, or a name inside
// it, is made to lead to meanwhile (a link planted by whoever may write
// there). Code that works on names gets names through the descriptor.
#pragma once

#include <QByteArray>

#include <map>

class TOpenedFolder {
public:
    // path in the file system's encoding. Not open (Error() set) when its
    // last name is a link (ELOOP), "." or ".." (EINVAL), no folder (ENOTDIR)
    // or cannot be opened (ENOENT, EACCES ...).
    explicit TOpenedFolder(const QByteArray& path);
    ~TOpenedFolder();
    TOpenedFolder(const TOpenedFolder&) = delete;
    TOpenedFolder& operator=(const TOpenedFolder&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Error() const { return error_; }
    const QByteArray& Path() const { return path_; }

    // A name for the file relative ("Settings/HARDWARE.INI") inside the
    // folder, for a file about to be written: its folders are made where
    // missing and opened without following a link, a link at the file's own
    // name is removed (the file is made anew, never written through it).
    // Empty, with errno set (ELOOP for a link), when a folder on the way is
    // no folder of its own.
    QByteArray Inside(const QByteArray& relative);

    // The descriptor of the folder relative ("Settings"; empty: this one),
    // made where missing and opened as Inside opens it; -1 with errno set.
    int Folder(const QByteArray& relative);

    // Where path leads in the end (links followed), for telling a user; path
    // itself when it leads nowhere.
    static QByteArray RealPlace(const QByteArray& path);

private:
    QByteArray path_;
    int fd_ = -1;
    int error_ = 0;
    std::map<QByteArray, int> folders_;   // opened below, by relative name
};
