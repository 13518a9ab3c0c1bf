// The user's own runtime folder, where every local socket of the program and
// of the web-server add-on lives, with the files beside them (the web link's
// key, the private copies of users' libraries). Another account must find
// no way in: no name in the machine's shared temporary folder that it may
// take first, no folder of another account's that XDG_RUNTIME_DIR names
// (after "su" it still names the first account's), no folder others may
// write. Each side of a local connection also takes the peer's account from
// the kernel and speaks only to this user's.
#pragma once

#include <QString>

// XDG_RUNTIME_DIR where it is a folder (not a link) of this user's alone:
// owned by the process's account, no access for its group or others. Else
// UserRuntimeFallbackFolder, made where missing and taken on the same terms;
// empty when neither is such a folder. Never a name Qt would fall back to
// in the shared temporary folder.
QString UserRuntimeFolder();
// The folder in the user's cache folder taken without a usable session
// runtime folder.
QString UserRuntimeFallbackFolder();
// A folder of this user's alone inside UserRuntimeFolder (made, mode 0700,
// where missing); empty when there is none.
QString UserRuntimeSubfolder(const QString& name);
// The peer of the connected local socket runs under this process's account.
bool PeerIsThisUser(int socket);
