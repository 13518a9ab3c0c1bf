// The folder a project was opened from, held open by its descriptor from the
// open on. Whoever else may write the folder above it (a team folder, an
// archive unpacked with mode 0777) can put another folder, or a link to
// another folder of the user's, at its name; every file written into the
// project's folder by its path then goes through the held descriptor, and
// only while the path still leads to the held folder (device and inode): a
// path that leads elsewhere now is refused (ESTALE), and the refusal names
// it and where it leads (SaveFailureReason of platform/SafeSave.h).
#pragma once

#include <QByteArray>

#include <sys/types.h>

// Holds the folder at path (absolute, in the file system's encoding, opened
// as named, links on its way followed) as the project's folder, replacing
// the one held before; an empty path, or one that cannot be opened, holds
// none. Returns the hold's number, for letting it go.
int HoldProjectFolder(const QByteArray& path);
// Lets the hold of that number go, unless another replaced it (a window
// closed after another opened its project).
void LetGoOfProjectFolder(int hold);
// The path of the folder held; empty when none is.
QByteArray HeldProjectFolder();

// A descriptor (close-on-exec, the caller closes it) of the folder at path,
// for writing a file into it: when path names the held project folder or a
// folder below it, by any of its names (its path, where it really lay when
// held, or through links leading to either: a link of the user's to the
// project's folder or to a folder in it), opened through the held descriptor
// (never leaving it) once the held folder's path was found to lead to it
// still; any other path opened as named. -1 with errno set: ESTALE when the
// held folder's path leads elsewhere now and path names the held folder.
int OpenFolderForWriting(const QByteArray& path);

// For a target refused with ESTALE: the held folder's path when the target
// lies in it and that path leads elsewhere now, with where it leads; empty
// otherwise.
struct TMovedFolder {
    QByteArray Folder;   // the project's folder as it was opened
    QByteArray LeadsTo;  // where its path leads now
};
TMovedFolder MovedProjectFolder(const QByteArray& target);
