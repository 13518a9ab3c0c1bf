#include "components/system/LineAppender.h"

#include "platform/Paths.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool TLineAppender::Create(const AnsiString& fileName, TCreate how)
{
    Close();
    const QByteArray path = QFile::encodeName(QtFileName(fileName));
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | (how == TCreate::New ? O_EXCL : O_TRUNC);
    do
        fd_ = ::open(path.constData(), flags, 0666);
    while (fd_ < 0 && errno == EINTR);
    return fd_ >= 0;
}

void TLineAppender::AddLine(const AnsiString& line)
{
    if (fd_ < 0)
        return;
    pending_ += line;
    pending_ += "\r\n";
    if (pending_.size() >= BlockBytes)
        Flush();
}

void TLineAppender::Flush()
{
    if (fd_ < 0 || pending_.empty())
        return;
    const off_t before = ::lseek(fd_, 0, SEEK_END);
    std::size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Disk full or the like: the lines are lost, and the part of
            // them that reached the file goes again so that the next block
            // starts on a line of its own.
            if (before >= 0)
                while (::ftruncate(fd_, before) < 0 && errno == EINTR) {
                }
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    pending_.clear();
}

void TLineAppender::Truncate()
{
    pending_.clear();
    if (fd_ >= 0)
        while (::ftruncate(fd_, 0) < 0 && errno == EINTR) {
        }
}

void TLineAppender::Close()
{
    if (fd_ < 0)
        return;
    Flush();
    ::close(fd_);
    fd_ = -1;
}
