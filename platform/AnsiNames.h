// Names of files and folders, and the messages that show them, keep every
// letter on their way through an AnsiString (platform/AnsiText.h): a UTF-16
// unit that Windows-1252 cannot hold becomes the byte 0x81, which the code
// page leaves undefined, followed by the unit's four hexadecimal digits (the
// Czech e with caron, U+011B, is 0x81 "011B"). Stored records carry these
// bytes as they are, so a name is kept and no file renamed; AnsiUpperCase and
// AnsiLowerCase change the case of such a letter too. QtFileName
// (platform/Paths.h) and the message boxes (platform/Dialogs.h) read them
// back; a name from Qt or the system comes in through QStringToAnsiName,
// never QStringToAnsi (which makes such a letter "?").
#pragma once

#include "platform/SysTypes.h"

#include <QString>
#include <string_view>

AnsiString QStringToAnsiName(const QString& text);
// AnsiToQString for every byte that is not such a letter.
QString AnsiNameToQString(std::string_view text);
