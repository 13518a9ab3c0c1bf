#include "platform/OpenedFolder.h"

#include "platform/SafeSave.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether another account than this user (and root) may write the folder.
bool OthersMayWrite(const struct stat& status)
{
    return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (status.st_uid != ::geteuid() && status.st_uid != 0);
}

bool MakePrivate(int fd, bool& made)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return false;
    if (!OthersMayWrite(status))
        return true;
    if (status.st_uid != ::geteuid() || ::fchmod(fd, status.st_mode & 07755) != 0) {
        errno = EPERM;
        return false;
    }
    made = true;
    return true;
}

// Opens name inside the folder at, making it when missing; never through a link.
int OpenSubFolder(int at, const char* name, bool make)
{
    if (make && ::mkdirat(at, name, 0755) != 0 && errno != EEXIST)
        return -1;
    const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && (errno == ELOOP || errno == ENOTDIR)) {
        struct stat status {};
        if (::fstatat(at, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode))
            errno = ELOOP;
    }
    return fd;
}

QByteArray DescriptorName(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

} // namespace

TOpenedFolder::TOpenedFolder(const QByteArray& path) : path_(path)
{
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    const QByteArray parent = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : trimmed.left(slash);
    const QByteArray name = trimmed.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..") {
        error_ = EINVAL;
        return;
    }
    // The folder above is the one the user chose, links and all; the last
    // name is the folder written into and must be one of its own.
    const int above = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (above < 0) {
        error_ = errno;
        return;
    }
    fd_ = OpenSubFolder(above, name.constData(), false);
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
    if (name.isEmpty() || name == "." || name == "..") {
        errno = EINVAL;
        return -1;
    }
    const int fd = OpenSubFolder(above, name.constData(), true);
    if (fd < 0)
        return -1;
    bool made = false;
    if (!MakePrivate(fd, made)) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    folders_[relative] = fd;
    return fd;
}

bool TOpenedFolder::KeepPrivate(bool& made)
{
    made = false;
    if (fd_ < 0) {
        errno = error_;
        return false;
    }
    return MakePrivate(fd_, made);
}

namespace {

// The folder's part and the file's name of relative.
std::pair<QByteArray, QByteArray> SplitRelative(const QByteArray& relative)
{
    const qsizetype slash = relative.lastIndexOf('/');
    return {slash < 0 ? QByteArray() : relative.left(slash), relative.mid(slash + 1)};
}

bool ValidName(const QByteArray& name)
{
    return !name.isEmpty() && name != "." && name != "..";
}

} // namespace

int TOpenedFolder::CreateTemporary(const QByteArray& relative, QByteArray& temporary, mode_t mode)
{
    const auto [folderName, name] = SplitRelative(relative);
    if (!ValidName(name)) {
        errno = EINVAL;
        return -1;
    }
    const int folder = Folder(folderName);
    if (folder < 0)
        return -1;
    // The file there keeps its permissions in the new one.
    struct stat old {};
    const bool replaces = ::fstatat(folder, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    // A name taken by anything at all is passed by.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray beside = TemporaryNameBeside(DescriptorName(folder) + '/' + name);
        temporary = beside.mid(beside.lastIndexOf('/') + 1);
        const int fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            if (replaces)
                ::fchmod(fd, old.st_mode & 07777);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

bool TOpenedFolder::Commit(const QByteArray& temporary, const QByteArray& relative)
{
    const auto [folderName, name] = SplitRelative(relative);
    const int folder = Folder(folderName);
    if (folder < 0)
        return false;
    const auto fail = [&] {
        const int err = errno;
        ::unlinkat(folder, temporary.constData(), 0);
        errno = err;
        return false;
    };
    if (!ValidName(name)) {
        errno = EINVAL;
        return fail();
    }
    // A file there this user may not write is not replaced by the rename,
    // which the folder would allow; a link there is replaced, never asked.
    struct stat status {};
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(status.st_mode) &&
        ::faccessat(folder, name.constData(), W_OK, AT_EACCESS) != 0)
        return fail();
    if (::renameat(folder, temporary.constData(), folder, name.constData()) != 0)
        return fail();
    if (::fsync(folder) != 0 && errno != EINVAL)
        return false;
    return true;
}

bool TOpenedFolder::WriteFile(const QByteArray& relative, QByteArrayView bytes, mode_t mode)
{
    QByteArray temporary;
    const int fd = CreateTemporary(relative, temporary, mode);
    if (fd < 0)
        return false;
    bool ok = true;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (!(n < 0 && errno == EINTR))
            ok = false;
    }
    ok = ok && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        Discard(temporary, relative);
        errno = err != 0 ? err : EIO;
        return false;
    }
    return Commit(temporary, relative);
}

void TOpenedFolder::Discard(const QByteArray& temporary, const QByteArray& relative)
{
    const int err = errno;
    const int folder = Folder(SplitRelative(relative).first);
    if (folder >= 0)
        ::unlinkat(folder, temporary.constData(), 0);
    errno = err;
}

QByteArray TOpenedFolder::RealPlace(const QByteArray& path)
{
    char real[PATH_MAX];
    return ::realpath(path.constData(), real) ? QByteArray(real) : path;
}
