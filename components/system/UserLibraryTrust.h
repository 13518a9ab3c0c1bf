// A user's library runs its own code the moment it is loaded, and a project
// from elsewhere may name any library beside it. So a library is loaded only
// when the user acts for it, and one whose bytes this user has not let in
// on this machine before is loaded only after a question naming its file.
// What the user let in is kept, by the SHA-256 of the file's bytes, in the
// user's own configuration (the registry stand-in's HKEY_CURRENT_USER), so
// the same library elsewhere (a compiled program's copy) needs no second
// question, and another file under a known name gets one.
#pragma once

#include "platform/LibraryFiles.h"

#include <vector>

// True when every file of a library as read (platform/LibraryFiles.h: the
// files its path would load from and the libraries they need from outside
// the system's folders) was let in before, or the user lets them in now (a
// Yes/No question naming them, No preset); no file at all is allowed, as it
// loads nothing. A library refused as read is said so, naming the place,
// and is not allowed. The caller loads these same bytes.
bool UserLibraryAllowed(const TLibraryFiles& library);
