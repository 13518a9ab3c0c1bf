#include "components/system/LineAppender.h"

#include "platform/Paths.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool TLineAppender::Create(const AnsiString& fileName, TCreate how)
{
    Close();
    path_ = QFile::encodeName(QtFileName(fileName));
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | (how == TCreate::New ? O_EXCL : O_TRUNC);
    do
        fd_ = ::open(path_.constData(), flags, 0666);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        error_ = errno;
    return fd_ >= 0;
}

// The open file has no name left (deleted, or another file renamed over
// it): the name is opened again, made when it is missing.
bool TLineAppender::Reopen()
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_nlink > 0)
        return true;
    ::close(fd_);
    do
        fd_ = ::open(path_.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        error_ = errno;
    return fd_ >= 0;
}

bool TLineAppender::AddLine(const AnsiString& line)
{
    if (fd_ < 0 || !Reopen())
        return false;
    line_.assign(line);
    line_ += "\r\n";
    std::size_t done = 0;
    while (done < line_.size()) {
        const ssize_t n = ::write(fd_, line_.data() + done, line_.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            // Disk full or the like: the line is lost, and the part of it
            // that reached the file goes again so that the next line starts
            // on a line of its own.
            if (const off_t end = ::lseek(fd_, 0, SEEK_END); done > 0 && end >= off_t(done))
                while (::ftruncate(fd_, end - off_t(done)) < 0 && errno == EINTR) {
                }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void TLineAppender::Truncate()
{
    if (fd_ >= 0)
        while (::ftruncate(fd_, 0) < 0 && errno == EINTR) {
        }
}

void TLineAppender::Close()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
}
