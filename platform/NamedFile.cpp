#include "platform/NamedFile.h"

#include "platform/Paths.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// What a status says of a file the readers may not take.
int Refusal(const struct stat& status, qint64 maxBytes)
{
    if (S_ISDIR(status.st_mode))
        return EISDIR;
    if (!S_ISREG(status.st_mode))
        return ENODEV;
    return status.st_size > maxBytes ? EFBIG : 0;
}

qint64 Nanoseconds(const struct timespec& time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

TNamedFile::TNamedFile(const QByteArray& path, qint64 maxBytes)
{
    Open(path, maxBytes);
}

TNamedFile::TNamedFile(std::string_view storedName, qint64 maxBytes)
{
    if (storedName.empty())
        error_ = ENOENT;
    else
        Open(QByteArray::fromStdString(LocalFileName(ResolvePath(storedName))), maxBytes);
}

TNamedFile::~TNamedFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

TNamedFile::TNamedFile(TNamedFile&& other) noexcept : fd_(other.fd_), error_(other.error_), size_(other.size_)
{
    other.fd_ = -1;
}

TNamedFile& TNamedFile::operator=(TNamedFile&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        error_ = other.error_;
        size_ = other.size_;
        other.fd_ = -1;
    }
    return *this;
}

void TNamedFile::Open(const QByteArray& path, qint64 maxBytes)
{
    error_ = 0;
    // Looked at before the open, so a device is never opened at all; the
    // open does not wait (a pipe without a writer, a line without a
    // carrier), and what it opened is looked at again, as the name may have
    // been pointed elsewhere in between.
    struct stat before {};
    if (path.isEmpty() || ::stat(path.constData(), &before) != 0) {
        error_ = path.isEmpty() ? ENOENT : errno;
        return;
    }
    if ((error_ = Refusal(before, maxBytes)) != 0)
        return;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        error_ = errno;
    else
        error_ = Refusal(opened, maxBytes);
    if (error_ != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = opened.st_size;
}

QString TNamedFile::OpenedName() const
{
    return fd_ < 0 ? QString() : QStringLiteral("/proc/self/fd/%1").arg(fd_);
}

bool TNamedFile::ReadAll(QByteArray& bytes)
{
    bytes.clear();
    if (fd_ < 0) {
        errno = error_;
        return false;
    }
    // The size seen at the open is what is read: a file that grows meanwhile
    // is read up to it, so the bound holds.
    bytes.resize(size_);
    qint64 done = 0;
    while (done < size_) {
        const qint64 n = ReadAt(done, bytes.data() + done, size_ - done);
        if (n < 0) {
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return true;
}

qint64 TNamedFile::ReadAt(qint64 offset, char* buffer, qint64 count)
{
    if (fd_ < 0) {
        errno = error_;
        return -1;
    }
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, std::size_t(count), off_t(offset));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

int TNamedFile::TakeDescriptor()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool ReadNamedFile(const QByteArray& path, qint64 maxBytes, QByteArray& bytes)
{
    TNamedFile file(path, maxBytes);
    return file.ReadAll(bytes);
}

bool ReadNamedFile(std::string_view storedName, qint64 maxBytes, QByteArray& bytes)
{
    TNamedFile file(storedName, maxBytes);
    return file.ReadAll(bytes);
}

namespace {

// Calls take(image) for each image of the picture file under storedName
// while it asks for more (returns true).
template <class F>
void ForEachNamedImage(std::string_view storedName, F take)
{
    QByteArray bytes;
    if (!ReadNamedFile(storedName, MaxPictureFileBytes, bytes))
        return;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QFileInfo(QtFileName(storedName)).suffix().toLatin1().toLower());
    reader.setDecideFormatFromContent(true);
    do {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        if (!take(image))
            break;
    } while (reader.jumpToNextImage());
}

} // namespace

QImage ReadNamedPicture(std::string_view storedName)
{
    QImage picture;
    ForEachNamedImage(storedName, [&](const QImage& image) {
        picture = image;
        return false;
    });
    return picture;
}

QIcon ReadNamedIcon(std::string_view storedName)
{
    QIcon icon;
    ForEachNamedImage(storedName, [&](const QImage& image) {
        icon.addPixmap(QPixmap::fromImage(image));
        return true;
    });
    return icon;
}

TFileIdentity FileIdentity(const QByteArray& path)
{
    struct stat status {};
    if (path.isEmpty() || ::stat(path.constData(), &status) != 0)
        return {};
    return {status.st_dev,         status.st_ino,
            status.st_mode,        qint64(status.st_size),
            Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim)};
}
