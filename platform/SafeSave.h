// Files are saved to a temporary file beside the target and renamed over it.
// The temporary file is named "<target>.~<process id>.<n>", n a random number
// no one can guess (so no one can take the name in advance), the target's name
// shortened where that would not fit the folder's longest name; one left behind by
// a process that was killed during a save is removed when this program next
// saves into that folder. After the rename the folder is synced: the new name
// is an entry of the folder, and a power loss before that entry reaches the
// disk would bring back the old file or none.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <string>
#include <string_view>

#include <sys/types.h>

class QFileDevice;
class TOpenedFolder;

// A fresh temporary name beside target (a path in the file system's
// encoding). Before this process's first save into a folder, the folder's
// leftover temporary files of ours are removed (RemoveLeftoverTemporaries).
QByteArray TemporaryNameBeside(const QByteArray& target);

// One save of the file target (a path in the file system's encoding), the
// one way every file is written in or beside a project: the target's folder
// is opened once (as the user named it, links on its way followed), a fresh
// temporary file (TemporaryNameBeside) is made in it through that descriptor
// with O_CREAT|O_EXCL|O_NOFOLLOW, and Commit renames it over the name there
// with renameat. A link at the name is never written through: it refuses the
// save (ELOOP) before anything is written and again at Commit; one planted
// in the instant between is replaced by the rename, never followed.
class TSaveBeside {
public:
    // Refused (not open, Error() set) when the folder cannot be opened, the
    // name is a link (ELOOP) or a folder (EISDIR), the file there is one this
    // user may not write (TargetWritable), or no temporary file can be made.
    // The temporary file gets the permission bits of the file it replaces,
    // else mode (less the umask).
    explicit TSaveBeside(const QByteArray& target, mode_t mode = 0666);
    // The same for relative ("Settings/HARDWARE.INI") in a folder opened
    // once (its sub-folders made where missing, TOpenedFolder::Folder).
    TSaveBeside(TOpenedFolder& folder, const QByteArray& relative, mode_t mode = 0666);
    // A temporary file not committed is removed.
    ~TSaveBeside();
    TSaveBeside(const TSaveBeside&) = delete;
    TSaveBeside& operator=(const TSaveBeside&) = delete;

    bool IsOpen() const { return made_; }
    int Error() const { return error_; }
    // The temporary file, open for writing (close-on-exec); this save closes it.
    int Descriptor() const { return fd_; }
    // The same, handed to a writer that closes it before Commit.
    int Release();
    // bytes written whole to the temporary file; with synced, then synced to
    // the disk. False with errno set (EIO for a write that took nothing).
    bool Write(QByteArrayView bytes, bool synced);
    // The temporary file's path, for a writer that takes a name.
    QByteArray Temporary() const;
    // The temporary file closed (unless released) and renamed over the name;
    // then the folder synced where syncFolder. False with errno set, the file
    // at the name as it was and the temporary file removed, when the close
    // fails, a link or a file this user may not write is at the name now, or
    // the rename or the sync fails.
    bool Commit(bool syncFolder = true);

private:
    // Makes the temporary file for name_ in folder_; beside is the target's
    // path for TemporaryNameBeside.
    void Begin(const QByteArray& beside, mode_t mode);
    bool Fail(int err);

    QByteArray folderPath_;
    QByteArray name_;
    int folder_ = -1;
    int fd_ = -1;
    QByteArray temporary_;
    bool made_ = false;   // the temporary file is there, not yet renamed
    int error_ = 0;
};

// A file written where it lies, a step at a time (appended to, emptied): the
// one opener of every such writer. target is opened for writing (O_RDWR in
// flags for reading too) with flags (O_APPEND, O_TRUNC, O_EXCL) and
// O_CREAT|O_NOFOLLOW, through its folder's descriptor (OpenFolderForWriting
// of platform/HeldFolder.h), never waiting: a link at its name is refused
// (ELOOP), never followed, and anything else that is no regular file (a
// named pipe, a device, a socket) is refused (ENODEV) before it is opened
// and again once opened, so nothing is written to it. The descriptor
// (close-on-exec), or -1 with errno set.
int OpenInPlace(const QByteArray& target, int flags);

// False, with errno set (EACCES, EROFS ...), when target exists and this
// user may not write it: a save renames over the file, which the folder
// would allow, so this is asked before. A missing target is writable here
// (its folder decides when the file is created).
bool TargetWritable(const QByteArray& target);

// "Datei <name> kann nicht gespeichert werden: <reason>" in the text language
// of platform/TextLanguage.h (UTF-8), for every failed save; the reason is
// SaveFailureReason of the name.
std::string SaveErrorMessage(std::string_view shownName, int err);
// The same for a save whose temporary file could not be created: the reason
// names that file, not the target, which may not even exist.
std::string TemporaryErrorMessage(std::string_view shownName, const QByteArray& temporary, int err);

// Why a save of target failed: for a link at its name (ELOOP), the link and
// where it leads; else the system's reason (SystemReason).
QString SaveFailureReason(const QByteArray& target, int err);

// Removes, in folder, every file named like our temporary files that belongs
// to this user and whose process no longer runs. Files of other users, other
// names and files of running processes stay. Returns how many were removed.
int RemoveLeftoverTemporaries(const QByteArray& folder);

// Syncs a folder's entries to the disk (open, fsync, close). False with errno
// set when the folder cannot be opened (missing, not a folder, no permission)
// or the sync fails; a file system that cannot sync folders (EINVAL) counts
// as synced.
bool SyncFolder(const QByteArray& folder);

// Saves bytes as the file fileName (a name for Qt's file classes) through a
// TSaveBeside, the data synced before the rename. False, the target as it
// was, errno and the reason (SaveFailureReason) set, when the save is
// refused or the file cannot be written whole or committed.
bool SaveFileBytes(const QString& fileName, QByteArrayView bytes, QString& reason);
// The same for the file a stored name names (found without regard to letter
// case, as every look-up).
bool SaveFileBytes(const std::string& fileName, QByteArrayView bytes);

// "The file cannot be written: <fileName>" in the program's language.
QString UnwritableFileText(const QString& fileName);
// That text in an error box, the system's reason under it; the name keeps
// every letter (platform/AnsiChars.h).
void ShowUnwritableFile(const QString& fileName, const QString& reason);
// The reason a file operation failed, for a caller that cleared errno before
// it and read errno right after: the system's (SystemReason) where the
// failing call left one, else the file's own words.
QString FileFailureReason(const QFileDevice& file, int err);
// The system's reason for errno value err in the program's language
// (SystemErrorText of platform/TextLanguage.h).
QString SystemReason(int err);
