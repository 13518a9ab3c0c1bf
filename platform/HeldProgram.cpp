#include "platform/HeldProgram.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct TStarted {
    pid_t Pid = -1;
    int Error = 0;
};

bool ReadWhole(int fd, void* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool OursOrRoots(const struct stat& status)
{
    return status.st_uid == 0 || status.st_uid == ::geteuid();
}

// A group that holds this user alone: the user's own group of the same
// name, with no member listed besides (a folder of mode 0775 under a umask
// of 002 is the user's alone).
bool UsersOwnGroup(gid_t group)
{
    if (group != ::getegid())
        return false;
    const struct passwd* user = ::getpwuid(::geteuid());
    const struct group* entry = ::getgrgid(group);
    if (!user || !entry || std::strcmp(user->pw_name, entry->gr_name) != 0)
        return false;
    for (char** member = entry->gr_mem; *member; ++member)
        if (std::strcmp(*member, user->pw_name) != 0)
            return false;
    return true;
}

// Whether another account may make, remove or rename names in the folder.
bool OthersMayWrite(const struct stat& status)
{
    return (status.st_mode & S_IWOTH) != 0 || ((status.st_mode & S_IWGRP) != 0 && !UsersOwnGroup(status.st_gid));
}

QByteArray PlaceOf(int fd)
{
    char place[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), place, sizeof place);
    return n > 0 ? QByteArray(place, n) : QByteArray();
}

} // namespace

pid_t StartHeldProgram(int program, int folder, const QByteArray& shown)
{
    // A script is read by its interpreter through the descriptor's name,
    // which must then stay open across the start.
    char head[2] = {};
    const bool script = ::pread(program, head, sizeof head, 0) == 2 && head[0] == '#' && head[1] == '!';
    int started[2], failed[2];
    if (::pipe2(started, O_CLOEXEC) != 0)
        return -1;
    if (::pipe2(failed, O_CLOEXEC) != 0) {
        const int err = errno;
        ::close(started[0]);
        ::close(started[1]);
        errno = err;
        return -1;
    }
    char* argv[] = {const_cast<char*>(shown.constData()), nullptr};
    // Detached: a child of a child that ends at once, so nobody has to wait
    // for the program. Between the forks and the start only calls that are
    // safe there.
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::setsid();
        TStarted result;
        result.Pid = ::fork();
        if (result.Pid == 0) {
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            struct sigaction plain {};
            plain.sa_handler = SIG_DFL;
            ::sigaction(SIGPIPE, &plain, nullptr);
            int err = 0;
            if (::fchdir(folder) != 0) {
                err = errno;
            } else {
                if (script)
                    ::fcntl(program, F_SETFD, 0);
                ::syscall(SYS_execveat, program, "", argv, environ, AT_EMPTY_PATH);
                err = errno;
            }
            (void)!::write(failed[1], &err, sizeof err);
            ::_exit(127);
        }
        result.Error = result.Pid < 0 ? errno : 0;
        (void)!::write(started[1], &result, sizeof result);
        ::_exit(0);
    }
    const int forkError = errno;
    ::close(started[1]);
    ::close(failed[1]);
    TStarted result;
    int execError = 0;
    if (middle < 0) {
        result.Error = forkError;
    } else {
        while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
        }
        if (!ReadWhole(started[0], &result, sizeof result))
            result = {-1, EIO};
        // Nothing comes but at the end of the pipe once the program runs.
        if (result.Pid > 0 && ReadWhole(failed[0], &execError, sizeof execError))
            result = {-1, execError != 0 ? execError : EIO};
    }
    ::close(started[0]);
    ::close(failed[0]);
    errno = result.Error;
    return result.Pid;
}

std::optional<TForeignFolder> ForeignWritableFolder(int folder)
{
    int at = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    bool first = true;
    bool aboveOurs = false;   // the folder below the one looked at is this user's or root's
    std::optional<TForeignFolder> found;
    while (at >= 0 && !found) {
        struct stat status {};
        if (::fstat(at, &status) != 0)
            break;
        // Names in the folder itself, or (above it) the entry of the folder
        // below: a sticky folder lets nobody but its owner rename that one.
        const bool sticky = (status.st_mode & S_ISVTX) != 0;
        if (!OursOrRoots(status) || (OthersMayWrite(status) && (first || !sticky || !aboveOurs)))
            found = TForeignFolder{PlaceOf(at), status.st_uid, mode_t(status.st_mode & 07777)};
        aboveOurs = OursOrRoots(status);
        first = false;
        const int parent = ::openat(at, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat up {};
        const bool top = parent < 0 || ::fstat(parent, &up) != 0 || (up.st_dev == status.st_dev && up.st_ino == status.st_ino);
        ::close(at);
        at = top ? -1 : parent;
        if (top && parent >= 0)
            ::close(parent);
    }
    if (at >= 0)
        ::close(at);
    return found;
}
