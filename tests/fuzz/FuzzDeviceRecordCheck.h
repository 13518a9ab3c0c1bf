// A device's record read from fuzz bytes, then written, read into a fresh
// device and written again: both writes give the same bytes. A record that
// does not read ends with the stream error.
#pragma once

#include "FuzzCheck.h"

#include "hardware/framework/IO_Interface.h"
#include "platform/Stream.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

template <class Device>
std::vector<Byte> WrittenRecord(Device& device)
{
    TMemoryStream stream;
    {
        TWriter writer(stream);
        device.writeToStream(stream, writer);
    }
    return stream.Bytes();
}

// make() gives a fresh device (a unique_ptr); settle runs on the first one
// between its reading and its writing.
template <class Make, class Settle>
void CheckDeviceRecord(const Make& make, std::string_view bytes, const Settle& settle)
{
    auto device = make();
    try {
        TMemoryStream stream(std::vector<Byte>(bytes.begin(), bytes.end()));
        TReader reader(stream);
        device->readFromStream(stream, reader);
    } catch (const EReadError&) {
        return;
    }
    settle(*device);
    const std::vector<Byte> first = WrittenRecord(*device);
    auto copy = make();
    TMemoryStream stream(first);
    {
        TReader reader(stream);
        copy->readFromStream(stream, reader);
    }
    FUZZ_CHECK(WrittenRecord(*copy) == first);
}

template <class Make>
void CheckDeviceRecord(const Make& make, std::string_view bytes)
{
    CheckDeviceRecord(make, bytes, [](auto&) {});
}

// The rows of the device families, in order: the fuzz input picks one.
inline std::vector<const TDeviceRow*> DeviceRowsOf(
    std::initializer_list<std::vector<const TDeviceRow*> (*)()> families)
{
    std::vector<const TDeviceRow*> rows;
    for (const auto family : families)
        for (const TDeviceRow* row : family())
            rows.push_back(row);
    return rows;
}

// A device of a row's class, as the library places it.
template <class Device>
std::unique_ptr<Device> MakeDevice(const TDeviceRow& row)
{
    return std::unique_ptr<Device>(static_cast<Device*>(row.Class.Create(row.Class)));
}
