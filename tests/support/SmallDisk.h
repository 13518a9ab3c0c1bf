// Real file-system limits for file tests: a folder on a file system of its
// own with little room (a tmpfs mounted while the object lives; the tests run
// as root), filled up so that a write meets ENOSPC as on a full disk, and the
// permissions of an ordinary user for a while (root may write any file).
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class TSmallDisk {
public:
    // Mounts a tmpfs of the given size on folder (made when missing).
    explicit TSmallDisk(const QString& folder, const char* size = "size=64k") : folder_(folder)
    {
        QDir().mkpath(folder);
        mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, size) == 0;
    }
    ~TSmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    // False where no file system can be mounted (not root): the caller skips.
    bool Mounted() const { return mounted_; }
    const QString& Folder() const { return folder_; }

    // Takes every byte left with one file; true when the disk is full now.
    bool Fill() const
    {
        const int fd = ::open(QFile::encodeName(folder_ + "/.filler").constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        while (::write(fd, block.constData(), std::size_t(block.size())) > 0) {
        }
        const bool full = errno == ENOSPC;
        while (::write(fd, block.constData(), 1) > 0) {
        }
        ::close(fd);
        return full;
    }

private:
    QString folder_;
    bool mounted_ = false;
};

// While one lives, a process running as root acts as the user "nobody", so
// file permissions hold as for an ordinary user; an ordinary user stays
// itself. The folders the test uses must be open to that user.
class TAsOrdinaryUser {
public:
    TAsOrdinaryUser()
    {
        if (::geteuid() == 0)
            switched_ = ::setegid(Nobody) == 0 && ::seteuid(Nobody) == 0;
    }
    ~TAsOrdinaryUser()
    {
        if (switched_) {
            (void)::seteuid(0);
            (void)::setegid(0);
        }
    }
    TAsOrdinaryUser(const TAsOrdinaryUser&) = delete;
    TAsOrdinaryUser& operator=(const TAsOrdinaryUser&) = delete;

private:
    static constexpr uid_t Nobody = 65534;
    bool switched_ = false;
};
