// A folder that files are written into, opened once and held by its
// descriptor: every file goes inside it, whatever its name, or a name inside
// it, is made to lead to meanwhile (a link planted by whoever may write
// there). Every file is made under a temporary name through the descriptor
// of its folder and renamed over its name there; no write goes to a path.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <map>
#include <vector>

#include <sys/types.h>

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

    // The descriptor of the folder relative ("Settings"; empty: this one),
    // made where missing (mode 0755 less the umask) and opened without
    // following a link; -1 with errno set (ELOOP for a link). No folder's
    // permissions are changed: files are written through the descriptors,
    // so whoever else may write a folder reaches no file outside it.
    int Folder(const QByteArray& relative);

    // The descriptors of this folder and of every folder below it opened so far.
    std::vector<int> Descriptors() const;

    // bytes as the file relative ("Settings/HARDWARE.INI"), written through
    // a TSaveBeside of platform/SafeSave.h (a link at the name refused) and
    // synced. False with errno set; the file there stays as it was.
    bool WriteFile(const QByteArray& relative, QByteArrayView bytes, mode_t mode = 0666);

    // Where path leads in the end (links followed), for telling a user; path
    // itself when it leads nowhere.
    static QByteArray RealPlace(const QByteArray& path);

private:
    QByteArray path_;
    int fd_ = -1;
    int error_ = 0;
    std::map<QByteArray, int> folders_;   // opened below, by relative name
};
