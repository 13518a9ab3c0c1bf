// A user's library runs its own code the moment it is loaded, and a project
// from elsewhere may name any library beside it. So a library is loaded only
// when the user acts for it, and one whose bytes this user has not let in
// on this machine before is loaded only after a question naming its file.
// What the user let in is kept, by the SHA-256 of the file's bytes, in the
// user's own configuration (the registry stand-in's HKEY_CURRENT_USER), so
// the same library elsewhere (a compiled program's copy) needs no second
// question, and another file under a known name gets one.
#pragma once

#include "platform/SysTypes.h"

// True when every file the path would load from (platform/VendorLibraries'
// LibraryFileCandidates) was let in before, or the user lets them in now
// (a Yes/No question, No preset); a path naming no file is allowed, as it
// loads nothing.
bool UserLibraryAllowed(const AnsiString& path);
