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
class QSaveFile;

// A fresh temporary name beside target (a path in the file system's
// encoding). Before this process's first save into a folder, the folder's
// leftover temporary files of ours are removed (RemoveLeftoverTemporaries).
QByteArray TemporaryNameBeside(const QByteArray& target);

// Creates a fresh temporary file beside target (TemporaryNameBeside) with
// O_CREAT|O_EXCL|O_NOFOLLOW: a file or link at the name is never opened or
// written through; another name is drawn instead. The file gets the target's
// permission bits when the target exists, else mode (less the umask). Returns
// the descriptor (open for writing, close-on-exec) and sets temporary, or -1
// with errno set and temporary the name last tried.
int CreateTemporaryBeside(const QByteArray& target, QByteArray& temporary, mode_t mode = 0666);

// False, with errno set (EACCES, EROFS ...), when target exists and this
// user may not write it: a save renames over the file, which the folder
// would allow, so this is asked before. A missing target is writable here
// (its folder decides when the file is created).
bool TargetWritable(const QByteArray& target);

// "Datei <name> kann nicht gespeichert werden: <reason>" in the text language
// of platform/TextLanguage.h (UTF-8), for every failed save.
std::string SaveErrorMessage(std::string_view shownName, int err);
// The same for a save whose temporary file could not be created: the reason
// names that file, not the target, which may not even exist.
std::string TemporaryErrorMessage(std::string_view shownName, const QByteArray& temporary, int err);

// Removes, in folder, every file named like our temporary files that belongs
// to this user and whose process no longer runs. Files of other users, other
// names and files of running processes stay. Returns how many were removed.
int RemoveLeftoverTemporaries(const QByteArray& folder);

// Syncs a folder's entries to the disk (open, fsync, close). False with errno
// set when the folder cannot be opened (missing, not a folder, no permission)
// or the sync fails; a file system that cannot sync folders (EINVAL) counts
// as synced.
bool SyncFolder(const QByteArray& folder);

// Renames temporary over target and syncs target's folder. False with errno
// set, the temporary file left to the caller, when the target is not
// writable for this user (TargetWritable), when the rename fails or when the
// sync fails. A folder this user may not read cannot be synced; the
// save stands there as before.
bool RenameOverTarget(const QByteArray& temporary, const QByteArray& target);

// Refused (false, errno set, the target stays) when the target is not
// writable for this user (TargetWritable); the file's buffered data flushed
// (a flush the disk refuses cancels the save: false, the target stays),
// QSaveFile::commit (its data synced and renamed over the target), then the
// folder synced as RenameOverTarget does. With reason: the reason of a
// failure, the system's in the program's language (SystemReason) where the
// failing call left one, else the file's own.
bool CommitSaveFile(QSaveFile& file);
bool CommitSaveFile(QSaveFile& file, QString& reason);

// Saves bytes as the file fileName (a name for Qt's file classes): written
// beside, then CommitSaveFile. False, the target as it was, errno and the
// reason set as CommitSaveFile sets them, when the file cannot be opened,
// written whole or committed.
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
