/*
 * Turns a device's text settings into the framer that cuts its received bytes.
 */
#include "hardware/links/TcpFraming.h"

#include <algorithm>

TLineFramer TFraming::Framer() const
{
    // Clamped while still signed: -5 gives 1.
    if (Mode == FixedLength)
        return {.Length = static_cast<std::size_t>(std::clamp<Integer>(Length, 1, static_cast<Integer>(MaxFrameLength)))};
    if (Delimiter.empty())
        return {.Length = 1};
    return {.Delimiter = Delimiter, .Limit = MaxFrameLength, .AtLimit = TLineFramer::TAtLimit::Cut};
}
