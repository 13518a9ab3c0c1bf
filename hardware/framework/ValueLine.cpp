#include "hardware/framework/ValueLine.h"

#include "engine/Publics.h"
#include "hardware/framework/IO_Port.h"
#include "platform/AnsiUtf8.h"
#include "platform/DeviceBytes.h"

#include <algorithm>

namespace {

bool TrimmedFromValue(char c)
{
    return static_cast<Byte>(c) <= ' ';
}

} // namespace

std::vector<AnsiString> SplitValueLine(std::string_view line, char separator)
{
    std::vector<AnsiString> parts;
    for (std::size_t at = 0;;) {
        const std::size_t end = std::min(line.find(separator, at), line.size());
        std::string_view part = line.substr(at, end - at);
        while (!part.empty() && TrimmedFromValue(part.front()))
            part.remove_prefix(1);
        while (!part.empty() && TrimmedFromValue(part.back()))
            part.remove_suffix(1);
        parts.emplace_back(part);
        if (end == line.size())
            return parts;
        at = end + 1;
    }
}

void SetChannelsFromLine(TIOPort& port, std::string_view line, char separator)
{
    const std::vector<AnsiString> parts = SplitValueLine(line, separator);
    for (std::size_t i = 0; i < port.Pins.size(); ++i)
        port.ChannelAt(i).SetValue(i < parts.size() ? ParseValueText(TDeviceBytes(parts[i]).Text()) : 0.0L);
}
