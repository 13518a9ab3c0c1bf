// A file system of its own for a test: a tmpfs of a few pages mounted on a
// fresh folder (root only; Mounted() says whether it worked, and a test
// skips without it), unmounted and removed at the end. Fill() takes every
// free page but those it is told to leave, so a write beyond them meets a
// full disk (ENOSPC) as on a real one;
// ReadOnly() turns the whole file system read-only, which also holds for
// root (permission bits do not). Its folder is open to every user, so a test
// may act there as an ordinary user (TAsOrdinaryUser).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class TSmallTmpfs {
public:
    explicit TSmallTmpfs(const char* size = "64k")
    {
        if (!folder_.isValid())
            return;
        const QByteArray options = QByteArray("size=") + size + ",mode=0777";
        mounted_ = ::mount("tmpfs", Root().constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~TSmallTmpfs()
    {
        if (mounted_)
            ::umount2(Root().constData(), MNT_DETACH);
    }
    TSmallTmpfs(const TSmallTmpfs&) = delete;
    TSmallTmpfs& operator=(const TSmallTmpfs&) = delete;

    bool Mounted() const { return mounted_; }
    QString Path() const { return folder_.path(); }
    QString Path(const QString& name) const { return folder_.filePath(name); }

    // Writes a filler file until the disk refuses a byte, then gives back
    // leave bytes (whole pages) of it; true when the disk was full (the
    // refusal was ENOSPC) and they were given back.
    bool Fill(off_t leave = 0) const
    {
        const QByteArray filler = QFile::encodeName(Path(".filler"));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        static const char page[4096] = {};
        while (::write(fd, page, sizeof page) > 0) {
        }
        while (::write(fd, page, 1) > 0) {
        }
        const bool full = errno == ENOSPC;
        const bool left = leave == 0 || ::ftruncate(fd, std::max<off_t>(0, ::lseek(fd, 0, SEEK_END) - leave)) == 0;
        ::close(fd);
        return full && left;
    }
    // Frees what Fill() took.
    void Empty() const { QFile::remove(Path(".filler")); }
    bool ReadOnly() const
    {
        return ::mount(nullptr, Root().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QByteArray Root() const { return QFile::encodeName(folder_.path()); }
    QTemporaryDir folder_;
    bool mounted_ = false;
};
