// Files a project names, opened for reading: what each kind of name leads to
// is either a regular file of the size allowed, opened, or refused at once
// with its reason; nothing waits, whatever the name leads to.
#include "platform/NamedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

TEST(NamedFile, OnlyARegularFileWithinTheBoundIsOpenedAndNothingWaits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = [&](const char* name) { return QFile::encodeName(dir.filePath(name)); };
    {
        QFile file(dir.filePath("daten.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("0123456789"), 10);
    }
    ASSERT_EQ(::mkfifo(path("pipe"), 0600), 0);
    ASSERT_EQ(::symlink(path("pipe").constData(), path("zur-pipe").constData()), 0);
    ASSERT_EQ(::symlink(path("daten.txt").constData(), path("zu-daten").constData()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("ordner"));
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = path("sock");
    ASSERT_LT(std::size_t(socketPath.size()), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const struct {
        const char* Name;
        QByteArray Path;
        qint64 Bound;
        int Error;   // 0: opened
        QByteArray Bytes;
    } cases[] = {
        {"regular", path("daten.txt"), 10, 0, "0123456789"},
        {"link to a regular file", path("zu-daten"), 100, 0, "0123456789"},
        {"larger than its bound", path("daten.txt"), 9, EFBIG, ""},
        {"named pipe", path("pipe"), 100, ENODEV, ""},
        {"link to a named pipe", path("zur-pipe"), 100, ENODEV, ""},
        {"socket", socketPath, 100, ENODEV, ""},
        {"terminal", "/dev/tty", 100, ENODEV, ""},
        {"character device", "/dev/zero", 100, ENODEV, ""},
        {"folder", path("ordner"), 100, EISDIR, ""},
        {"missing", path("fehlt"), 100, ENOENT, ""},
        {"empty name", "", 100, ENOENT, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TNamedFile file(c.Path, c.Bound);
        EXPECT_EQ(file.Error(), c.Error);
        EXPECT_EQ(file.IsOpen(), c.Error == 0);
        QByteArray bytes;
        EXPECT_EQ(ReadNamedFile(c.Path, c.Bound, bytes), c.Error == 0);
        EXPECT_EQ(bytes, c.Bytes);
        if (c.Error != 0) {
            EXPECT_EQ(errno, c.Error);
        }
    }
    ::close(listening);
}

// The name handed to code that opens by name leads to the file opened, even
// once the name it was found under leads elsewhere.
TEST(NamedFile, TheOpenedNameStaysWithTheFileOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile first(dir.filePath("ton.wav"));
    ASSERT_TRUE(first.open(QIODevice::WriteOnly));
    ASSERT_EQ(first.write("erster"), 6);
    first.close();
    TNamedFile file(QFile::encodeName(first.fileName()), 100);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(QFile::remove(first.fileName()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(first.fileName()).constData(), 0600), 0);
    QFile opened(file.OpenedName());
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), "erster");
}

}   // namespace
