// A folder that files are written into, opened once and held by its
// descriptor: every file goes inside it, whatever its name, or a name inside
// it, is made to lead to meanwhile (a link planted by whoever may write
// there). Every file is made under a temporary name through the descriptor
// of its folder and renamed over its name there; no write goes to a path.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <map>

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
    // following a link; -1 with errno set (ELOOP for a link). A folder below
    // this one that another account may write is made this user's alone
    // (KeepPrivate); one that cannot be is not opened (EPERM).
    int Folder(const QByteArray& relative);

    // Makes the folder this user's alone where another account may write it
    // (its group's or others' write permission, or an owner other than this
    // user and root): one of this user's loses those permissions (made set
    // true); false with errno EPERM where that cannot be done.
    bool KeepPrivate(bool& made);

    // A new file for relative ("Settings/HARDWARE.INI"): made under a fresh
    // temporary name in its folder with O_CREAT|O_EXCL|O_NOFOLLOW through the
    // folder's descriptor, with mode (less the umask). The descriptor, open
    // for writing, or -1 with errno set; temporary is its name in the folder.
    int CreateTemporary(const QByteArray& relative, QByteArray& temporary, mode_t mode = 0666);
    // The temporary file renamed over relative in its folder (renameat: a
    // link at the name is replaced, never followed) and the folder synced.
    // A file there that this user may not write is not replaced. False with
    // errno set, the temporary file removed.
    bool Commit(const QByteArray& temporary, const QByteArray& relative);
    // Removes the temporary file made for relative.
    void Discard(const QByteArray& temporary, const QByteArray& relative);
    // bytes as the file relative: CreateTemporary, written whole, synced,
    // Commit. False with errno set; the file there stays as it was.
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
