#include "platform/WebLinkKey.h"

#include "platform/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype KeyBytes = 32;

QByteArray RandomHex(qsizetype bytes)
{
    QByteArray random(bytes, '\0');
    QRandomGenerator::system()->generate(random.begin(), random.end());
    return random.toHex();
}

} // namespace

QString WebLinkKeyPath(int port)
{
    // Qt makes the runtime folder this user's own, mode 0700, or gives none.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(QStringLiteral("zentrika-weblink-%1.key").arg(port));
}

QByteArray WriteWebLinkKey(int port)
{
    const QString path = WebLinkKeyPath(port);
    if (path.isEmpty()) {
        errno = ENOENT;
        return {};
    }
    const QByteArray target = QFile::encodeName(path);
    const QByteArray key = RandomHex(KeyBytes);
    QByteArray temporary;
    const int fd = CreateTemporaryBeside(target, temporary, 0600);
    if (fd < 0)
        return {};
    bool written = ::fchmod(fd, 0600) == 0 && ::write(fd, key.constData(), std::size_t(key.size())) == key.size();
    int err = errno;
    written = ::close(fd) == 0 && written;
    if (written && ::rename(temporary.constData(), target.constData()) == 0)
        return key;
    err = errno != 0 ? errno : err;
    ::unlink(temporary.constData());
    errno = err;
    return {};
}

QByteArray ReadWebLinkKey(int port)
{
    const QString path = WebLinkKeyPath(port);
    if (path.isEmpty())
        return {};
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray key(KeyBytes * 2 + 1, '\0');
    struct stat st {};
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0)
        got = ::read(fd, key.data(), std::size_t(key.size()));
    ::close(fd);
    return got == KeyBytes * 2 ? key.left(got) : QByteArray();
}

QByteArray WebLinkChallenge()
{
    return RandomHex(16);
}

QByteArray WebLinkProof(const QByteArray& key, const QByteArray& challenge)
{
    if (key.isEmpty())
        return {};
    return QMessageAuthenticationCode::hash(challenge, key, QCryptographicHash::Sha256).toHex();
}

QByteArray WebLinkProgramProof(const QByteArray& key, const QByteArray& challenge)
{
    return WebLinkProof(key, "program " + challenge);
}
