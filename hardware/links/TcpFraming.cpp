#include "hardware/links/TcpFraming.h"

#include <algorithm>

bool TFraming::TakeFrame(std::string& input, std::string& frame) const
{
    std::size_t length = 0;
    std::size_t skip = 0;
    if (Mode == FixedLength) {
        length = static_cast<std::size_t>(std::clamp<Integer>(Length, 1, static_cast<Integer>(MaxFrameLength)));
        if (input.size() < length)
            return false;
    } else if (Delimiter.empty()) {
        if (input.empty())
            return false;
        length = 1;
    } else {
        const std::size_t at = input.find(Delimiter);
        if (at != std::string::npos && at <= MaxFrameLength) {
            length = at;
            skip = Delimiter.size();
        } else if (input.size() >= MaxFrameLength + Delimiter.size()) {
            // A delimiter starting within the limit would have been found.
            length = MaxFrameLength;
        } else {
            return false;
        }
    }
    frame.assign(input, 0, length);
    input.erase(0, length + skip);
    return true;
}
