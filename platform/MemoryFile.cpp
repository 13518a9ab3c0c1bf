/*
 * Keeps a file in memory through memfd_create, names it by its /proc entry, and reads it back
 * whole on request.
 */
#include "platform/MemoryFile.h"

#include "platform/Stream.h"
#include "platform/TextLanguage.h"

#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

TMemoryFile::TMemoryFile() : fd_(::memfd_create("zentrika", MFD_CLOEXEC))
{
    if (fd_ < 0) {
        const int err = errno;
        throw EStreamError(TranslateLibraryMessage(SWriteError) + ": " + SystemErrorText(err), err);
    }
    // Leads to this file only within this process and while fd_ is open.
    name_ = "/proc/self/fd/" + std::to_string(fd_);
}

TMemoryFile::~TMemoryFile()
{
    ::close(fd_);
}

QByteArray TMemoryFile::Bytes() const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return {};
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        // pread takes its own offset, so the descriptor's file position stays where it was.
        const ssize_t n = ::pread(fd_, bytes.data() + done, std::size_t(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}
