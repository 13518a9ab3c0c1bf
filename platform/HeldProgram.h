// Starting a program file the program itself just wrote, by descriptors
// rather than names: the file open for reading is what runs, and the folder
// open is its working folder, whatever its names are made to lead to
// meanwhile. And who else may change such a folder: a program started from a
// folder another account may write runs what that account leaves there (its
// libraries, its project), so the start asks first.
#pragma once

#include <QByteArray>

#include <optional>

#include <sys/types.h>

// Starts the program open at program (a descriptor open for reading, not for
// writing) detached from this process, in a session of its own, with the
// folder open at folder as its working folder, this process's environment
// and the one argument shown (its name as argv[0]). The started process's
// id, or -1 with errno set when it could not be started (the system's reason
// of the start itself, ENOEXEC for a file that is no program).
pid_t StartHeldProgram(int program, int folder, const QByteArray& shown);

// A folder that an account other than this user and root may write, or whose
// entry in the folder above it another account may replace.
struct TForeignFolder {
    QByteArray Path;   // where the folder lies now
    uid_t Owner = 0;
    mode_t Mode = 0;   // permission bits
};

// The first folder, from the one open at folder up to the root, through which
// another account could change what the folder holds or put another folder
// in its place: one that is neither this user's nor root's, or that its
// group or everyone may write (a sticky one only above a folder of this
// user's or root's is safe). Walked by descriptors, so it is the folder
// opened that is judged. None when only this user and root can.
std::optional<TForeignFolder> ForeignWritableFolder(int folder);
