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
    QByteArray Real;   // where it really lay when held, no link on the way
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

// Whether path names the held folder, or a folder below it, by any of its
// names: its path, where it really lay when held (the project opened through
// a link of the user's), or through links on its way that lead to the held
// folder's path or that place (a link of the user's to the project's folder
// or to a folder in it); rest is what of path lies below the held folder
// then. Once the held folder's path leads elsewhere, such a name leads there
// too, yet it is the project's folder the user meant; and a folder in it that
// others may write can be swapped for a link while the folder stays, so what
// lies below is never followed here. Links above it are followed as named, up
// to the system's own limit of 40.
bool NamesHeld(QByteArray path, QByteArray& rest)
{
    for (int links = 0; links <= 40; ++links) {
        path = Cleaned(path);
        if (BelowHeld(path, rest))
            return true;
        if (!Held.Real.isEmpty() && (path == Held.Real || path.startsWith(Held.Real + '/'))) {
            rest = path.mid(Held.Real.size() + 1);
            return true;
        }
        // The first link on the way is replaced by where it leads.
        qsizetype end = 0;
        for (;;) {
            end = path.indexOf('/', end + 1);
            const QByteArray prefix = end < 0 ? path : path.left(end);
            struct stat status {};
            if (::lstat(prefix.constData(), &status) != 0)
                return false;
            if (S_ISLNK(status.st_mode)) {
                char target[4096];
                const ssize_t n = ::readlink(prefix.constData(), target, sizeof target);
                if (n <= 0 || n == ssize_t(sizeof target))
                    return false;
                QByteArray led(target, n);
                if (!led.startsWith('/'))
                    led = prefix.left(prefix.lastIndexOf('/') + 1) + led;
                path = led + (end < 0 ? QByteArray() : path.mid(end));
                break;
            }
            if (end < 0)
                return false;
        }
    }
    return false;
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
            held.Real = TOpenedFolder::RealPlace(held.Path);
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
        if (Held.Fd >= 0 && path.startsWith('/') && NamesHeld(path, rest)) {
            if (!HeldPathHolds()) {
                errno = ESTALE;
                return -1;
            }
            return rest.isEmpty() ? ::fcntl(Held.Fd, F_DUPFD_CLOEXEC, 0) : OpenBeneath(Held.Fd, rest);
        }
    }
    return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

TMovedFolder MovedProjectFolder(const QByteArray& target)
{
    QMutexLocker lock(&HeldMutex);
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray rest;
    const QByteArray folder = slash == 0 ? QByteArray("/") : target.left(slash);
    if (slash < 0 || HeldPathHolds() || !NamesHeld(folder, rest))
        return {};
    struct stat status {};
    const bool leads = ::stat(Held.Path.constData(), &status) == 0;
    return {Held.Path, leads ? TOpenedFolder::RealPlace(Held.Path) : QByteArray()};
}
