#include "platform/WebLinkKey.h"

#include "platform/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype KeyBytes = 32;
constexpr qsizetype ChallengeBytes = 16;

QByteArray RandomHex(qsizetype bytes)
{
    QByteArray random(bytes, '\0');
    QRandomGenerator::system()->generate(random.begin(), random.end());
    return random.toHex();
}

// A file of the link in the user's runtime folder, or none.
QString RuntimeFile(const QString& name)
{
    const QString folder = UserRuntimeFolder();
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(name);
}

} // namespace

QString WebLinkKeyPath(int port)
{
    return RuntimeFile(QStringLiteral("zentrika-weblink-%1.key").arg(port));
}

QString WebLinkSocketPath(int port)
{
    return RuntimeFile(QStringLiteral("zentrika-weblink-%1.sock").arg(port));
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
    TSaveBeside save(target, 0600);
    if (!save.IsOpen()) {
        errno = save.Error();
        return {};
    }
    if (::fchmod(save.Descriptor(), 0600) == 0 && save.Write(key, false) && save.Commit(false))
        return key;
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
    return RandomHex(ChallengeBytes);
}

bool IsWebLinkChallenge(const QByteArray& text)
{
    return text.size() == ChallengeBytes * 2 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

namespace {

// The MAC of a text of one side's domain; nothing for an empty key.
QByteArray Signed(const QByteArray& key, const QByteArray& text)
{
    if (key.isEmpty())
        return {};
    return QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex();
}

} // namespace

// The add-on signs the bare challenge, the program "program " and the
// challenge, the action key "action " and both: no text of one domain is
// ever one of another's, and a peer's first line that is not a bare
// challenge is signed by no one.
QByteArray WebLinkProof(const QByteArray& key, const QByteArray& challenge)
{
    return IsWebLinkChallenge(challenge) ? Signed(key, challenge) : QByteArray();
}

QByteArray WebLinkProgramProof(const QByteArray& key, const QByteArray& challenge)
{
    return IsWebLinkChallenge(challenge) ? Signed(key, "program " + challenge) : QByteArray();
}

QByteArray WebLinkActionKey(const QByteArray& key, const QByteArray& programChallenge,
                            const QByteArray& addOnChallenge)
{
    if (!IsWebLinkChallenge(programChallenge) || !IsWebLinkChallenge(addOnChallenge))
        return {};
    return Signed(key, "action " + programChallenge + " " + addOnChallenge);
}
