#include "platform/HeldFolder.h"

#include "platform/OpenedFolder.h"

#include <QDir>
#include <QFile>
#include <QMutex>

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct THeld {
    QByteArray Path;   // cleaned, absolute
    int Fd = -1;
    dev_t Device = 0;
    ino_t Inode = 0;
    int Number = 0;
};

QMutex HeldMutex;
THeld Held;
int LastHold = 0;

QByteArray Cleaned(const QByteArray& path)
{
    return QFile::encodeName(QDir::cleanPath(QFile::decodeName(path)));
}

// What of path lies below the held folder ("" for the folder itself); false
// when path is no absolute name in it.
bool BelowHeld(const QByteArray& path, QByteArray& rest)
{
    if (Held.Fd < 0 || !path.startsWith('/'))
        return false;
    const QByteArray cleaned = Cleaned(path);
    if (cleaned == Held.Path) {
        rest.clear();
        return true;
    }
    const QByteArray prefix = Held.Path == "/" ? Held.Path : Held.Path + '/';
    if (!cleaned.startsWith(prefix))
        return false;
    rest = cleaned.mid(prefix.size());
    return true;
}

// Whether the held folder's path leads to the held folder now.
bool HeldPathHolds()
{
    struct stat now {};
    return ::stat(Held.Path.constData(), &now) == 0 && now.st_dev == Held.Device && now.st_ino == Held.Inode;
}

// rest opened below the folder at, never leaving it (a link or ".." that
// would lead out is refused); a kernel without that gets each name opened
// without following a link.
int OpenBeneath(int at, const QByteArray& rest)
{
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long fd;
    do
        fd = ::syscall(SYS_openat2, at, rest.constData(), &how, sizeof how);
    while (fd < 0 && (errno == EINTR || errno == EAGAIN));
    if (fd >= 0 || errno != ENOSYS)
        return int(fd);
    int folder = ::fcntl(at, F_DUPFD_CLOEXEC, 0);
    for (const QByteArray& name : rest.split('/')) {
        if (folder < 0 || name.isEmpty() || name == ".")
            continue;
        const int next = name == ".." ? -1 : ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int err = name == ".." ? EXDEV : errno;
        ::close(folder);
        folder = next;
        errno = err;
    }
    return folder;
}

// Whether the folder open at folder is, or lies below, the folder the held
// folder's path leads to now that it no longer leads to the held folder: a
// name of the user's that reached the project's folder by another way (a
// link of the user's to it, or the project opened through one) leads there
// too once the folder is swapped. Walked up by descriptors.
bool IntoWhereTheMovedHeldPathLeads(int folder)
{
    struct stat now {};
    if (Held.Fd < 0 || HeldPathHolds() || ::stat(Held.Path.constData(), &now) != 0)
        return false;
    int at = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    bool into = false;
    while (at >= 0 && !into) {
        struct stat here {}, above {};
        const int up = ::openat(at, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool walked = ::fstat(at, &here) == 0 && up >= 0 && ::fstat(up, &above) == 0;
        into = walked && here.st_dev == now.st_dev && here.st_ino == now.st_ino;
        ::close(at);
        at = up;
        if (!walked || (here.st_dev == above.st_dev && here.st_ino == above.st_ino))
            break;   // the root reached
    }
    if (at >= 0)
        ::close(at);
    return into;
}

// The same for a folder named by path, opened as named.
bool PathIntoWhereTheMovedHeldPathLeads(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool into = fd >= 0 && IntoWhereTheMovedHeldPathLeads(fd);
    if (fd >= 0)
        ::close(fd);
    return into;
}

} // namespace

int HoldProjectFolder(const QByteArray& path)
{
    THeld held;
    if (path.startsWith('/')) {
        held.Path = Cleaned(path);
        held.Fd = ::open(held.Path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat status {};
        if (held.Fd >= 0 && ::fstat(held.Fd, &status) == 0) {
            held.Device = status.st_dev;
            held.Inode = status.st_ino;
        } else if (held.Fd >= 0) {
            ::close(held.Fd);
            held.Fd = -1;
        }
    }
    QMutexLocker lock(&HeldMutex);
    if (Held.Fd >= 0)
        ::close(Held.Fd);
    Held = held.Fd >= 0 ? held : THeld{};
    Held.Number = ++LastHold;
    return Held.Number;
}

void LetGoOfProjectFolder(int hold)
{
    QMutexLocker lock(&HeldMutex);
    if (hold != Held.Number)
        return;
    if (Held.Fd >= 0)
        ::close(Held.Fd);
    Held = THeld{};
}

QByteArray HeldProjectFolder()
{
    QMutexLocker lock(&HeldMutex);
    return Held.Path;
}

int OpenFolderForWriting(const QByteArray& path)
{
    {
        QMutexLocker lock(&HeldMutex);
        QByteArray rest;
        if (BelowHeld(path, rest)) {
            if (!HeldPathHolds()) {
                errno = ESTALE;
                return -1;
            }
            return rest.isEmpty() ? ::fcntl(Held.Fd, F_DUPFD_CLOEXEC, 0) : OpenBeneath(Held.Fd, rest);
        }
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QMutexLocker lock(&HeldMutex);
    if (fd >= 0 && IntoWhereTheMovedHeldPathLeads(fd)) {
        ::close(fd);
        errno = ESTALE;
        return -1;
    }
    return fd;
}

TMovedFolder MovedProjectFolder(const QByteArray& target)
{
    QMutexLocker lock(&HeldMutex);
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray rest;
    const QByteArray folder = slash == 0 ? QByteArray("/") : target.left(slash);
    if (slash < 0 || HeldPathHolds() || !(BelowHeld(folder, rest) || PathIntoWhereTheMovedHeldPathLeads(folder)))
        return {};
    struct stat status {};
    const bool leads = ::stat(Held.Path.constData(), &status) == 0;
    return {Held.Path, leads ? TOpenedFolder::RealPlace(Held.Path) : QByteArray()};
}
