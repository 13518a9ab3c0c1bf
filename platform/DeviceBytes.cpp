/*
 * Turns text into device bytes and back by delegating to the AnsiUtf8 conversions.
 */
#include "platform/DeviceBytes.h"

#include "platform/AnsiUtf8.h"

TDeviceBytes TDeviceBytes::FromText(std::string_view text, char replacement)
{
    return TDeviceBytes(AnsiToDeviceBytes(text, replacement));
}

AnsiString TDeviceBytes::Text() const
{
    return AnsiFromDeviceBytes(bytes_);
}
