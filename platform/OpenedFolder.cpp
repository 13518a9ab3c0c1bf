/*
 * Opens a folder once and works below it through descriptors, so a path changed later does not
 * redirect a write. The constructor opens the folder above, then the last name inside it without
 * following a link. Folder walks down from that descriptor one name at a time and keeps what it
 * opens until the destructor, and WriteFile hands this object to a TSaveBeside.
 */
#include "platform/OpenedFolder.h"

#include "platform/HeldFolder.h"
#include "platform/SafeSave.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens name inside the folder at, making it when missing; never through a link.
int OpenSubFolder(int at, const char* name, bool make)
{
    // EEXIST is no failure: the openat below decides whether what stands there is a folder.
    if (make && ::mkdirat(at, name, 0755) != 0 && errno != EEXIST)
        return -1;
    const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A link opened with O_DIRECTORY and O_NOFOLLOW may be reported as ENOTDIR, so the entry
    // itself is looked at: a link gives ELOOP, a plain file keeps ENOTDIR.
    if (fd < 0 && (errno == ELOOP || errno == ENOTDIR)) {
        struct stat status {};
        if (::fstatat(at, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode))
            errno = ELOOP;
    }
    return fd;
}

} // namespace

TOpenedFolder::TOpenedFolder(const QByteArray& path) : path_(path)
{
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    // "data" gives parent "." and "/data" gives "/"; "/a/b//", trimmed to "/a/b", gives "/a" and
    // the name "b". "/" alone leaves an empty name and is refused below.
    const QByteArray parent = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : trimmed.left(slash);
    const QByteArray name = trimmed.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..") {
        error_ = EINVAL;
        return;
    }
    // The folder above is the one the user chose, links and all (in the
    // project's folder, that folder as opened: platform/HeldFolder.h); the
    // last name is the folder written into and must be one of its own.
    const int above = OpenFolderForWriting(parent);
    if (above < 0) {
        error_ = errno;
        return;
    }
    fd_ = OpenSubFolder(above, name.constData(), false);
    // errno is kept before close, which may change it.
    error_ = fd_ < 0 ? errno : 0;
    ::close(above);
}

TOpenedFolder::~TOpenedFolder()
{
    for (const auto& [name, fd] : folders_)
        ::close(fd);
    if (fd_ >= 0)
        ::close(fd_);
}

// Calls itself for the part before the last "/": "a/b" asks for "a", which asks for "", the folder
// itself. The descriptor returned stays owned by this object, so callers must not close it.
int TOpenedFolder::Folder(const QByteArray& relative)
{
    if (fd_ < 0) {
        errno = error_;
        return -1;
    }
    if (relative.isEmpty())
        return fd_;
    if (const auto found = folders_.find(relative); found != folders_.end())
        return found->second;
    const qsizetype slash = relative.lastIndexOf('/');
    const int above = Folder(slash < 0 ? QByteArray() : relative.left(slash));
    if (above < 0)
        return -1;
    const QByteArray name = relative.mid(slash + 1);
    // ".." would climb out of the folder without any link, so it is refused at each level.
    if (name.isEmpty() || name == "." || name == "..") {
        errno = EINVAL;
        return -1;
    }
    const int fd = OpenSubFolder(above, name.constData(), true);
    if (fd < 0)
        return -1;
    folders_[relative] = fd;
    return fd;
}

std::vector<int> TOpenedFolder::Descriptors() const
{
    std::vector<int> descriptors;
    if (fd_ >= 0)
        descriptors.push_back(fd_);
    for (const auto& [name, fd] : folders_)
        descriptors.push_back(fd);
    return descriptors;
}

bool TOpenedFolder::WriteFile(const QByteArray& relative, QByteArrayView bytes, mode_t mode)
{
    TSaveBeside save(*this, relative, mode);
    // Set first because the chain stops at a save that did not open, and the caller then reads its
    // error from errno.
    errno = save.Error();
    return save.IsOpen() && save.Write(bytes, true) && save.Commit();
}

QByteArray TOpenedFolder::RealPlace(const QByteArray& path)
{
    char real[PATH_MAX];
    return ::realpath(path.constData(), real) ? QByteArray(real) : path;
}
