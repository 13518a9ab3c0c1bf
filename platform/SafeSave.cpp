/*
 * Saves a file by filling a temporary file in the target's folder and renaming it over the target,
 * so the old content stays in place until the new is complete. TSaveBeside holds a descriptor of
 * the folder and works relative to it: a constructor opens the folder, Begin checks the target and
 * creates the temporary file, Write fills it, Commit renames it, and the destructor removes what
 * was not committed. SaveFileBytes runs that sequence in one call, while OpenInPlace opens the
 * target itself. Failures travel as errno values, which the message functions turn into text.
 */
#include "platform/SafeSave.h"

#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/HeldFolder.h"
#include "platform/OpenedFolder.h"
#include "platform/Paths.h"
#include "platform/TextLanguage.h"
#include "platform/Utf8Literal.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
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
    // The last mark counts, because the target's own name may contain ".~" too. "a.txt.~123.77"
    // gives 123; a name that starts with the mark gives 0.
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
    // A number too large for long fails the conversion and gives 0, so that file is left alone.
    return ok && pid > 0 ? pid_t(pid) : 0;
}

bool ProcessRuns(pid_t pid)
{
    // Signal 0 delivers nothing; kill just checks whether the process exists.
    return ::kill(pid, 0) == 0 || errno != ESRCH;   // EPERM: it runs under another user
}

QByteArray FolderOf(const QByteArray& target)
{
    const qsizetype slash = target.lastIndexOf('/');
    // "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
}

}   // namespace

QString FileFailureReason(const QFileDevice& file, int err)
{
    // Without an errno value, Qt's own text for the device has to serve.
    return err != 0 ? SystemReason(err) : file.errorString();
}

int RemoveLeftoverTemporaries(const QByteArray& folder)
{
    const QDir dir(QFile::decodeName(folder));
    int removed = 0;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QByteArray name = QFile::encodeName(entry);
        const pid_t pid = TemporaryOwner(name);
        // This process's own files are passed by, since another save may still be writing one. A
        // leftover whose process id has been given to a running process stays as well.
        if (pid == 0 || pid == ::getpid() || ProcessRuns(pid))
            continue;
        const QByteArray path = folder + '/' + name;
        struct stat st {};
        // lstat judges a link as itself, so what a link points to does not decide; just regular
        // files of the real user go on to be removed.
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
            // Entered before the sweep, so a second thread asking for the same folder skips it,
            // and the lock is not held during the disk work.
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
    // pathconf gives -1 when it fails or the folder has no fixed limit; the system's constant
    // stands in then.
    const qsizetype nameMax = limit > 0 ? qsizetype(limit) : NAME_MAX;
    qsizetype keep = base.size();
    if (keep + suffix.size() > nameMax) {
        // With a limit of 255 and a suffix of 27 bytes, 228 bytes of the name remain.
        keep = std::max<qsizetype>(1, nameMax - suffix.size());
        // base[keep] is the first byte cut off. If it is a UTF-8 continuation byte (10xxxxxx), the
        // cut lies inside a letter and moves back to that letter's start.
        while (keep > 1 && (base[keep] & 0xC0) == 0x80)
            --keep;
    }
    return target.left(slash + 1) + base.left(keep) + suffix;
}

// Returns a descriptor the caller must close, or -1 with the cause in errno. The folder is opened
// first and the name is looked up relative to it, so the check and the open work in the same
// folder.
int OpenInPlace(const QByteArray& target, int flags)
{
    const int folder = OpenFolderForWriting(FolderOf(target));
    if (folder < 0)
        return -1;
    const QByteArray name = target.mid(target.lastIndexOf('/') + 1);
    // Looked at before the open, so a device is never opened at all; the
    // open does not wait (a pipe without a reader), and what it opened is
    // looked at again, as the name may have been given to something else in
    // between.
    struct stat status {};
    int err = 0;
    // These names stand for a folder, not for a file in it.
    if (name.isEmpty() || name == "." || name == "..")
        err = EISDIR;
    else if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(status.st_mode))
        err = S_ISLNK(status.st_mode) ? ELOOP : S_ISDIR(status.st_mode) ? EISDIR : ENODEV;
    int fd = -1;
    if (err == 0) {
        // Access modes other than O_RDWR become write-only, even O_RDONLY; the remaining flags are
        // passed on.
        const int access = (flags & O_ACCMODE) == O_RDWR ? O_RDWR : O_WRONLY;
        do
            fd = ::openat(folder, name.constData(),
                          (flags & ~O_ACCMODE) | access | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          0666);
        while (fd < 0 && errno == EINTR);
        err = fd < 0 ? errno : 0;
        if (fd >= 0 && ::fstat(fd, &status) != 0)
            err = errno;
        else if (fd >= 0 && !S_ISREG(status.st_mode))
            err = ENODEV;
        // What was opened is not a regular file or could not be examined, so the descriptor must
        // not reach the caller.
        if (fd >= 0 && err != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::close(folder);
    // Set last because the close calls above may change errno; it is 0 on success.
    errno = err;
    return fd;
}

bool TargetWritable(const QByteArray& target)
{
    // Asked for the effective user, as the open would be: root may write any
    // file, another user only a file it has write permission for.
    if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) == 0)
        return true;
    // A missing target passes, as a save would create it; its folder's permissions are not looked
    // at here.
    return errno == ENOENT;
}

std::string SaveErrorMessage(std::string_view shownName, int err)
{
    const std::string name(shownName);
    return PlatformText<std::string>("Datei " + name + " kann nicht gespeichert werden: ",
                                     "Cannot save the file " + name + ": ",
                                     "Impossible d\u2019enregistrer le fichier " + name + " : ") +
           SaveFailureReason(QFile::encodeName(QString::fromStdString(name)), err).toStdString();
}

// Two errors get a fuller text: ESTALE when the project's folder has moved, and ELOOP when the
// target itself is a link. Others get the system's wording.
QString SaveFailureReason(const QByteArray& target, int err)
{
    if (const TMovedFolder moved = MovedProjectFolder(target); err == ESTALE && !moved.Folder.isEmpty()) {
        const QString folder = QFile::decodeName(moved.Folder);
        const QString opened = PlatformText(QStringLiteral("Der Projektordner %1 ist nicht mehr der beim \u00D6ffnen benutzte: "),
                                            QStringLiteral("The project's folder %1 is no longer the folder it was opened from: "),
                                            QStringLiteral("Le dossier du projet %1 n\u2019est plus celui de l\u2019ouverture : "))
                                   .arg(folder);
        const QString written = PlatformText(QStringLiteral("; nichts wird geschrieben"), QStringLiteral("; nothing is written"),
                                             QStringLiteral(" ; rien n\u2019est \u00E9crit"));
        // An empty LeadsTo means that nothing is there now. A LeadsTo equal to the old path means
        // that a different folder stands under the same name; another value is where the path ends
        // up today.
        if (moved.LeadsTo.isEmpty())
            return opened + PlatformText(QStringLiteral("dort ist kein Ordner mehr"), QStringLiteral("there is no folder there now"),
                                         QStringLiteral("il n\u2019y a plus de dossier")) + written;
        if (moved.LeadsTo == moved.Folder)
            return opened + PlatformText(QStringLiteral("ein anderer Ordner hat seinen Platz eingenommen"),
                                         QStringLiteral("another folder has taken its place"),
                                         QStringLiteral("un autre dossier a pris sa place")) + written;
        return opened + PlatformText(QStringLiteral("er f\u00FChrt jetzt nach %1"), QStringLiteral("it now leads to %1"),
                                     QStringLiteral("il m\u00E8ne maintenant \u00E0 %1"))
                            .arg(QFile::decodeName(moved.LeadsTo)) + written;
    }
    struct stat status {};
    // ELOOP can also come from links further up the path, so lstat confirms that the last part is
    // a link before the text says so.
    if (err != ELOOP || ::lstat(target.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
        return SystemReason(err);
    return PlatformText(QStringLiteral("%1 ist eine Verkn\u00FCpfung auf %2; durch eine Verkn\u00FCpfung wird nicht geschrieben"),
                        QStringLiteral("%1 is a link to %2; nothing is written through a link"),
                        QStringLiteral("%1 est un lien vers %2 ; rien n\u2019est \u00E9crit \u00E0 travers un lien"))
        .arg(QFile::decodeName(target), QFile::decodeName(TOpenedFolder::RealPlace(target)));
}

TSaveBeside::TSaveBeside(const QByteArray& target, mode_t mode)
    : folderPath_(FolderOf(target)), name_(target.mid(target.lastIndexOf('/') + 1))
{
    folder_ = OpenFolderForWriting(folderPath_);
    // errno is kept at once, before Begin makes further system calls. Begin returns early on a
    // negative folder_ and leaves this error standing.
    error_ = folder_ < 0 ? errno : 0;
    Begin(target, mode);
}

TSaveBeside::TSaveBeside(TOpenedFolder& folder, const QByteArray& relative, mode_t mode)
    : name_(relative.mid(relative.lastIndexOf('/') + 1))
{
    const qsizetype slash = relative.lastIndexOf('/');
    // "sub/a.txt" splits into the subfolder "sub" and the name "a.txt"; a bare name gives an empty
    // subfolder, the opened folder itself.
    const QByteArray sub = slash < 0 ? QByteArray() : relative.left(slash);
    folderPath_ = folder.Path();
    if (!sub.isEmpty())
        folderPath_ += (folderPath_.endsWith('/') ? "" : "/") + sub;
    const int opened = folder.Folder(sub);
    // The destructor closes folder_, so this object takes a duplicate and leaves the descriptor it
    // got from folder open.
    folder_ = opened < 0 ? -1 : ::fcntl(opened, F_DUPFD_CLOEXEC, 0);
    error_ = folder_ < 0 ? errno : 0;
    // Named through the descriptor: the leftovers removed are the opened
    // folder's, whatever its path leads to now.
    Begin("/proc/self/fd/" + QByteArray::number(folder_) + '/' + name_, mode);
}

// Shared by both constructors, which must have set folder_, name_ and error_ before. It ends
// either with the temporary file open and made_ set, or with the reason in error_.
void TSaveBeside::Begin(const QByteArray& beside, mode_t mode)
{
    if (folder_ < 0)
        return;
    if (name_.isEmpty() || name_ == "." || name_ == "..") {
        error_ = EISDIR;
        return;
    }
    struct stat old {};
    // A failed lookup is treated as a new file; a real obstacle then shows up when the temporary
    // file is created.
    const bool replaces = ::fstatat(folder_, name_.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (replaces && (S_ISLNK(old.st_mode) || S_ISDIR(old.st_mode))) {
        error_ = S_ISLNK(old.st_mode) ? ELOOP : EISDIR;
        return;
    }
    // The rename would replace a file the user may not write, which the
    // folder would allow.
    if (replaces && ::faccessat(folder_, name_.constData(), W_OK, AT_EACCESS) != 0) {
        error_ = errno;
        return;
    }
    // A name taken by anything at all is passed by; names that keep being
    // taken refuse the save rather than waiting for ever.
    error_ = EEXIST;
    // EEXIST gets the loop started and keeps it going. Each round draws a new random name, and a
    // different error, such as a full disk, ends it at once.
    for (int attempt = 0; attempt < 100 && fd_ < 0 && error_ == EEXIST; ++attempt) {
        const QByteArray temporary = TemporaryNameBeside(beside);
        temporary_ = temporary.mid(temporary.lastIndexOf('/') + 1);
        // O_EXCL makes the test for a taken name and the creation one step, so an existing file or
        // link is not opened by mistake.
        fd_ = ::openat(folder_, temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        error_ = fd_ < 0 ? errno : 0;
    }
    if (fd_ < 0)
        return;
    // The mode given to openat is reduced by the umask, so the replaced file's permissions are set
    // explicitly. With umask 022, an old mode of 0664 would otherwise shrink to 0644. A new file
    // keeps what openat gave it.
    if (replaces && S_ISREG(old.st_mode))
        ::fchmod(fd_, old.st_mode & 07777);
    // From here on the temporary name exists and has to be either renamed by Commit or removed by
    // Fail or the destructor.
    made_ = true;
}

TSaveBeside::~TSaveBeside()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Removal goes through folder_, which is why that descriptor is closed last.
    if (made_)
        ::unlinkat(folder_, temporary_.constData(), 0);
    if (folder_ >= 0)
        ::close(folder_);
}

// Hands the descriptor to the caller, who must close it. made_ stays set, so the temporary file is
// still removed unless Commit follows, and Commit will then have no descriptor to close.
int TSaveBeside::Release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool TSaveBeside::Write(QByteArrayView bytes, bool synced)
{
    // One write may take just a part: of 10 bytes it may accept 4, and the next round offers the
    // other 6. An interrupted call is repeated from the same place.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd_, bytes.data() + done, std::size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0)
            errno = EIO;
        // A write of zero bytes ends the loop instead of repeating without progress; EIO set above
        // gives the caller a reason.
        if (n == 0 || (n < 0 && errno != EINTR))
            return false;
    }
    // EINVAL means that this kind of file cannot be synced, which is not held against the save.
    return !synced || ::fsync(fd_) == 0 || errno == EINVAL;
}

QByteArray TSaveBeside::Temporary() const
{
    // Built from the folder's path as text, while the object's own calls go through folder_; if
    // the folder was moved, the two may differ.
    return (folderPath_.endsWith('/') ? folderPath_ : folderPath_ + '/') + temporary_;
}

// Clearing made_ keeps the destructor from removing the name a second time. errno is set after
// unlinkat, which may change it.
bool TSaveBeside::Fail(int err)
{
    if (made_)
        ::unlinkat(folder_, temporary_.constData(), 0);
    made_ = false;
    errno = error_ = err;
    return false;
}

bool TSaveBeside::Commit(bool syncFolder)
{
    // Reached when Begin failed or after an earlier Commit. The first error is reported again;
    // after a successful Commit there is none, so EBADF is given.
    if (!made_)
        return Fail(error_ != 0 ? error_ : EBADF);
    if (fd_ >= 0) {
        // Closed before the rename because close can still report a write that failed late, and
        // the old file must then stay. fd_ is reset first so that the destructor does not close
        // the number again.
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0)
            return Fail(errno);
    }
    // Asked again: the name may have been made a link, or given a file of
    // another's, while the file was written.
    struct stat status {};
    if (::fstatat(folder_, name_.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(status.st_mode))
            return Fail(ELOOP);
        if (::faccessat(folder_, name_.constData(), W_OK, AT_EACCESS) != 0)
            return Fail(errno);
    }
    // Both names are in the one opened folder, so the rename replaces the target in a single step.
    if (::renameat(folder_, temporary_.constData(), folder_, name_.constData()) != 0)
        return Fail(errno);
    made_ = false;
    // A folder opened without read permission cannot be synced (EBADF); the
    // save stands there as before.
    if (syncFolder && ::fsync(folder_) != 0 && errno != EINVAL && errno != EBADF) {
        // The rename has already happened, so the new content stands under the target's name;
        // false here tells that the folder's entry was not confirmed on disk.
        error_ = errno;
        return false;
    }
    return true;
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
    // Kept across close, which may overwrite the errno that explains a failed sync.
    const int err = errno;
    ::close(fd);
    errno = err;
    return synced;
}

bool SaveFileBytes(const QString& fileName, QByteArrayView bytes, QString& reason)
{
    const QByteArray target = QFile::encodeName(fileName);
    TSaveBeside save(target);
    // Set beforehand so that errno holds the constructor's error when IsOpen is false and the
    // chain stops before Write.
    errno = save.Error();
    // The bytes are synced before the rename; otherwise a crash could leave the target's name on
    // content that had not reached the disk.
    if (save.IsOpen() && save.Write(bytes, true) && save.Commit())
        return true;
    // Saved because building the reason makes system calls of its own, then put back for the
    // caller.
    const int err = errno;
    reason = SaveFailureReason(target, err);
    errno = err;
    return false;
}

bool SaveFileBytes(const std::string& fileName, QByteArrayView bytes)
{
    QString reason;
    // Callers of this form get no reason text, just the result.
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
