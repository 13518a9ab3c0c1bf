// Texts keep every letter on their way through an AnsiString
// (platform/AnsiText.h): a UTF-16 unit that Windows-1252 cannot hold becomes
// the byte 0x81, which the code page leaves undefined, followed by the unit's
// four upper-case hexadecimal digits (the Czech e with caron, U+011B, is 0x81
// "011B"). QStringToAnsi writes them and AnsiToQString reads them back, so
// what a user types is shown, sent on pins, stored and reopened as typed;
// stored records carry these bytes as they are and keep their layout, and file
// names reach the system through QtFileName and LocalFileName
// (platform/Paths.h). AnsiUpperCase and AnsiLowerCase change the case of such
// a letter too.
#pragma once

#include "platform/SysTypes.h"

#include <string_view>

// The first characters of text as the user sees them: at most count
// characters (a kept letter is one, so is a character beyond the 16-bit plane)
// in at most bytes bytes; a letter is never cut in two.
AnsiString AnsiLeftStr(std::string_view text, std::size_t count,
                       std::size_t bytes = std::string_view::npos);
