// A device's record as a project stores it, and a record read into a device
// as a project file does (a bad one throws the stream's error).
#pragma once

#include "hardware/framework/IO_Interface.h"
#include "platform/Stream.h"

#include <vector>

inline std::vector<Byte> DeviceRecord(TIOInterface& device)
{
    TMemoryStream stream;
    {
        TWriter writer(stream);
        device.writeToStream(stream, writer);
    }
    return stream.Bytes();
}

inline void ReadDeviceRecord(TIOInterface& device, const std::vector<Byte>& bytes)
{
    TMemoryStream stream(bytes);
    TReader reader(stream);
    device.readFromStream(stream, reader);
}
