#include "platform/SafeSave.h"

#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TextLanguage.h"
#include "platform/Utf8Literal.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The process id of a name "<something>.~<pid>.<n>", or 0 when it is none of ours.
pid_t TemporaryOwner(const QByteArray& name)
{
    const qsizetype mark = name.lastIndexOf(".~");
    if (mark <= 0)
        return 0;
    const QByteArrayList parts = name.mid(mark + 2).split('.');
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return 0;
    for (const QByteArray& part : parts)
        for (char c : part)
            if (c < '0' || c > '9')
                return 0;
    bool ok = false;
    const long pid = parts[0].toLong(&ok);
    return ok && pid > 0 ? pid_t(pid) : 0;
}

bool ProcessRuns(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;   // EPERM: it runs under another user
}

QByteArray FolderOf(const QByteArray& target)
{
    const qsizetype slash = target.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
}

bool TargetFolderSynced(const QByteArray& target)
{
    return SyncFolder(FolderOf(target)) || errno == EACCES;
}

}   // namespace

QString FileFailureReason(const QFileDevice& file, int err)
{
    return err != 0 ? SystemReason(err) : file.errorString();
}

int RemoveLeftoverTemporaries(const QByteArray& folder)
{
    const QDir dir(QFile::decodeName(folder));
    int removed = 0;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QByteArray name = QFile::encodeName(entry);
        const pid_t pid = TemporaryOwner(name);
        if (pid == 0 || pid == ::getpid() || ProcessRuns(pid))
            continue;
        const QByteArray path = folder + '/' + name;
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
            continue;
        if (::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

QByteArray TemporaryNameBeside(const QByteArray& target)
{
    static QMutex mutex;
    static QSet<QByteArray> cleaned;
    const QByteArray folder = FolderOf(target);
    bool first = false;
    {
        QMutexLocker lock(&mutex);
        if (!cleaned.contains(folder)) {
            cleaned.insert(folder);
            first = true;
        }
    }
    if (first)
        RemoveLeftoverTemporaries(folder);
    // The number is drawn from the system's random source: another user who
    // can write the folder cannot take the names in advance.
    const QByteArray suffix = ".~" + QByteArray::number(::getpid()) + "." +
                              QByteArray::number(QRandomGenerator::system()->generate64());
    // The name must fit wherever the target's fits: a long target name is
    // shortened (never inside a letter of several bytes) to leave room.
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray base = target.mid(slash + 1);
    const long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
    const qsizetype nameMax = limit > 0 ? qsizetype(limit) : NAME_MAX;
    qsizetype keep = base.size();
    if (keep + suffix.size() > nameMax) {
        keep = std::max<qsizetype>(1, nameMax - suffix.size());
        while (keep > 1 && (base[keep] & 0xC0) == 0x80)
            --keep;
    }
    return target.left(slash + 1) + base.left(keep) + suffix;
}

int CreateTemporaryBeside(const QByteArray& target, QByteArray& temporary, mode_t mode)
{
    struct stat old {};
    const bool replaces = ::stat(target.constData(), &old) == 0;
    // A name taken by anything at all is passed by; names that keep being
    // taken refuse the save rather than waiting for ever.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryNameBeside(target);
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            if (replaces)
                ::fchmod(fd, old.st_mode & 07777);
            return fd;
        }
        if (errno != EEXIST)
            return -1;   // no permission, read-only file system
    }
    errno = EEXIST;
    return -1;
}

bool TargetWritable(const QByteArray& target)
{
    // Asked for the effective user, as the open would be: root may write any
    // file, another user only a file it has write permission for.
    if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) == 0)
        return true;
    return errno == ENOENT;
}

std::string SaveErrorMessage(std::string_view shownName, int err)
{
    const std::string name(shownName);
    return PlatformText<std::string>("Datei " + name + " kann nicht gespeichert werden: ",
                                     "Cannot save the file " + name + ": ",
                                     "Impossible d\u2019enregistrer le fichier " + name + " : ") +
           SystemErrorText(err);
}

std::string TemporaryErrorMessage(std::string_view shownName, const QByteArray& temporary, int err)
{
    const std::string name(shownName);
    const std::string file = temporary.toStdString();
    return PlatformText<std::string>("Datei " + name + " kann nicht gespeichert werden: Die temporäre Datei "_utf8 +
                                         file + " kann nicht angelegt werden: ",
                                     "Cannot save the file " + name + ": The temporary file " + file +
                                         " cannot be created: ",
                                     "Impossible d\u2019enregistrer le fichier " + name +
                                         " : Le fichier temporaire " + file + " ne peut pas être créé : "_utf8) +
           SystemErrorText(err);
}

bool SyncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int err = errno;
    ::close(fd);
    errno = err;
    return synced;
}

bool RenameOverTarget(const QByteArray& temporary, const QByteArray& target)
{
    return TargetWritable(target) && std::rename(temporary.constData(), target.constData()) == 0 &&
           TargetFolderSynced(target);
}

bool CommitSaveFile(QSaveFile& file, QString& reason)
{
    const QByteArray target = QFile::encodeName(file.fileName());
    errno = 0;
    // The commit would rename over a file the user may not write. The commit
    // flushes the file's buffer without looking at the result: a disk that
    // took no more would rename a cut file over the target.
    const bool ready = TargetWritable(target) && file.flush();
    int err = errno;
    if (ready) {
        errno = 0;
        if (file.commit() && TargetFolderSynced(target))
            return true;
        err = errno;
    }
    reason = FileFailureReason(file, err);
    if (!ready)
        file.cancelWriting();
    errno = err;
    return false;
}

bool CommitSaveFile(QSaveFile& file)
{
    QString reason;
    return CommitSaveFile(file, reason);
}

bool SaveFileBytes(const QString& fileName, QByteArrayView bytes, QString& reason)
{
    QSaveFile file(fileName);
    // Asked first: Qt's own check at the open leaves no reason of ours.
    errno = 0;
    if (TargetWritable(QFile::encodeName(fileName)) && file.open(QIODevice::WriteOnly) &&
        file.write(bytes.data(), bytes.size()) == bytes.size())
        return CommitSaveFile(file, reason);
    const int err = errno;
    reason = FileFailureReason(file, err);
    file.cancelWriting();
    errno = err;
    return false;
}

bool SaveFileBytes(const std::string& fileName, QByteArrayView bytes)
{
    QString reason;
    return SaveFileBytes(QtFileName(ResolvePath(fileName)), bytes, reason);
}

QString UnwritableFileText(const QString& fileName)
{
    return PlatformText(QStringLiteral("Die Datei kann nicht geschrieben werden: "),
                        QStringLiteral("The file cannot be written: "),
                        QStringLiteral("Impossible d\u2019\u00E9crire le fichier : ")) +
           fileName;
}

void ShowUnwritableFile(const QString& fileName, const QString& reason)
{
    MessageBox(QStringToAnsi(UnwritableFileText(fileName)), "Zentrika", MB_OK | MB_ICONERROR,
               QStringToAnsi(reason));
}

QString SystemReason(int err)
{
    return QString::fromStdString(SystemErrorText(err));
}
