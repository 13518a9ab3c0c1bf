/*
 * Cuts a device's line of text into trimmed fields and sets a port's channels from them in order.
 * Surplus fields are ignored, and a channel without a field gets 0 instead of keeping its last
 * value.
 */
#include "hardware/framework/ValueLine.h"

#include "engine/Publics.h"
#include "hardware/framework/IO_Port.h"

#include <algorithm>

namespace {

bool TrimmedFromValue(Byte b)
{
    // Control characters count as blanks too, so a trailing CR or LF goes.
    return b <= ' ';
}

} // namespace

std::vector<AnsiString> SplitValueLine(const TDeviceBytes& line, Byte separator)
{
    std::vector<AnsiString> parts;
    const Byte* const stop = line.end();
    for (const Byte* at = line.begin();;) {
        const Byte* const end = std::find(at, stop, separator);
        const Byte* first = at;
        const Byte* last = end;
        while (first != last && TrimmedFromValue(*first))
            ++first;
        while (last != first && TrimmedFromValue(*(last - 1)))
            --last;
        parts.push_back(TDeviceBytes(first, std::size_t(last - first)).Text());
        if (end == stop)
            return parts;
        // After a final separator this equals stop, and the next pass adds an empty part: "1,2,"
        // gives three.
        at = end + 1;
    }
}

void SetChannelsFromLine(TIOPort& port, const TDeviceBytes& line, Byte separator)
{
    const std::vector<AnsiString> parts = SplitValueLine(line, separator);
    for (std::size_t i = 0; i < port.Pins.size(); ++i)
        port.ChannelAt(i).SetValue(i < parts.size() ? ParseValueText(parts[i]) : 0.0L);
}

Byte ValueLineSeparator(const AnsiString& typed, Byte fallback)
{
    const TDeviceBytes bytes = TDeviceBytes::FromText(typed);
    return bytes.Empty() ? fallback : bytes[0];
}
