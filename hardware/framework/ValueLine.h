// A text line of values cut at a one-character separator, one value a
// channel: what line devices of any maker send ("1.5/2,25/-3"). The line
// comes from a port's framer (ValueLines or a framer of its own).
#pragma once

#include "hardware/framework/LineFramer.h"
#include "platform/DeviceBytes.h"
#include "platform/SysTypes.h"

#include <cstddef>
#include <vector>

class TIOPort;

// The longest value line a port keeps; a line that does not end keeps its
// start up to here.
inline constexpr std::size_t ValueLineLimit = 65536;

// Lines that end with a line feed, kept from their start up to the limit.
inline const TLineFramer ValueLines{.Delimiter = "\n", .Limit = ValueLineLimit,
                                    .AtLimit = TLineFramer::TAtLimit::KeepStart};

// The line cut at every separator byte into its parts, each trimmed of
// blanks and control characters (k separators give k + 1 parts), each part
// a text of its bytes as characters of their own.
std::vector<AnsiString> SplitValueLine(const TDeviceBytes& line, Byte separator);
// The parts' values on the port's channels in order, read as every value
// text is read (ParseValueText); a channel without a part gets 0, a part
// without a channel is left.
void SetChannelsFromLine(TIOPort& port, const TDeviceBytes& line, Byte separator);
// The byte a user's separator is on the line: its character as a receiver
// of single bytes gets it; none typed: fallback.
Byte ValueLineSeparator(const AnsiString& typed, Byte fallback);
