#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder itself (a link is none), the process's account's, that no other
// account may enter or write.
bool FolderOfThisUserAlone(const QString& folder)
{
    struct stat status {};
    return !folder.isEmpty() && ::lstat(QFile::encodeName(folder).constData(), &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

} // namespace

QString UserRuntimeFallbackFolder()
{
    // The cache folder as the desktop's rules name it, but a relative one
    // (or a relative or missing home folder) would be in the working folder,
    // an opened project's, or the machine's root: the account's own home
    // folder serves instead.
    const auto absolute = [](const QString& folder) { return folder.startsWith(QLatin1Char('/')); };
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!absolute(cache)) {
        QString home = qEnvironmentVariable("HOME");
        if (!absolute(home)) {
            const passwd* account = ::getpwuid(::geteuid());
            home = account && account->pw_dir ? QFile::decodeName(account->pw_dir) : QString();
        }
        if (!absolute(home))
            return {};
        cache = home + QStringLiteral("/.cache");
    }
    return QDir::cleanPath(cache + QStringLiteral("/zentrika-runtime"));
}

QString UserRuntimeFolder()
{
    // The session's folder as it is given: Qt would put one of another
    // account's aside for a name in the shared temporary folder, and widen
    // or narrow a folder's mode on its own.
    const QString session = QDir::cleanPath(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && session.startsWith(QLatin1Char('/')) &&
        FolderOfThisUserAlone(session))
        return session;
    const QString folder = UserRuntimeFallbackFolder();
    if (folder.isEmpty())
        return {};
    QDir().mkpath(QFileInfo(folder).path());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return FolderOfThisUserAlone(folder) ? folder : QString();
}

QString UserRuntimeSubfolder(const QString& name)
{
    const QString runtime = UserRuntimeFolder();
    if (runtime.isEmpty())
        return {};
    const QString folder = runtime + QLatin1Char('/') + name;
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return FolderOfThisUserAlone(folder) ? folder : QString();
}

bool PeerIsThisUser(int socket)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return socket >= 0 && ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           length == sizeof peer && peer.uid == ::geteuid();
}
