// "CH341DLL.dll" for tests: every entry logs its call with the bytes it was
// given and answers the scripted reply (default 1, success); what the chip
// reads comes from the replies scripted for "<entry>.<argument>".
#include "drivers/vendors/quorin/DLL_CH341A.h"
#include "fakes/FakeVendorLibrary.h"

#include <cstdint>

ZK_FAKE_VENDOR_EXPORTS(CH341_EXPORTS);

namespace {

// A block transfer: the bytes asked for in *length, read from the scripted
// replies or logged as written. The count a read reports back is the one
// scripted for "<entry>.length", else the count asked for.
Integer ReadBlock(const char* name, Cardinal index, void* buffer, Cardinal* length)
{
    const Cardinal count = length ? *length : 0;
    FakeRecord(name, index, count);
    FakeFill((std::string(name) + ".buffer").c_str(), buffer, count);
    if (length)
        *length = FakeReply((std::string(name) + ".length").c_str(), count);
    return FakeReply(name, 1);
}
Integer WriteBlock(const char* name, Cardinal index, void* buffer, Cardinal* length)
{
    const Cardinal count = length ? *length : 0;
    FakeRecord(name, index, count, FakeBytes(buffer, count));
    return FakeReply(name, 1);
}
// A status word the chip reports.
Integer ReadStatus(const char* name, Cardinal index, Cardinal* status)
{
    FakeRecord(name, index, status);
    if (status)
        *status = FakeReply((std::string(name) + ".status").c_str(), Cardinal(0));
    return FakeReply(name, 1);
}

} // namespace

// The handle is the scripted reply, 1 unless told.
void* CH341OpenDevice(Cardinal index)
{
    FakeRecord(__func__, index);
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(FakeReply(__func__, std::int64_t(1))));
}
void CH341CloseDevice(Cardinal index) { FakeRecord(__func__, index); }
Integer CH341MemWriteAddr0(Cardinal index, void* buffer, Cardinal* length)
{
    return WriteBlock(__func__, index, buffer, length);
}
Integer CH341MemWriteAddr1(Cardinal index, void* buffer, Cardinal* length)
{
    return WriteBlock(__func__, index, buffer, length);
}
Integer CH341MemReadAddr0(Cardinal index, void* buffer, Cardinal* length)
{
    return ReadBlock(__func__, index, buffer, length);
}
Integer CH341MemReadAddr1(Cardinal index, void* buffer, Cardinal* length)
{
    return ReadBlock(__func__, index, buffer, length);
}
Integer CH341EppReadData(Cardinal index, void* buffer, Cardinal* length)
{
    return ReadBlock(__func__, index, buffer, length);
}
Integer CH341EppWriteData(Cardinal index, void* buffer, Cardinal* length)
{
    return WriteBlock(__func__, index, buffer, length);
}
Integer CH341EppReadAddr(Cardinal index, void* buffer, Cardinal* length)
{
    return ReadBlock(__func__, index, buffer, length);
}
Integer CH341EppWriteAddr(Cardinal index, void* buffer, Cardinal* length)
{
    return WriteBlock(__func__, index, buffer, length);
}
Integer CH341EppSetAddr(Cardinal index, Byte address)
{
    return FakeAnswer(__func__, 1, index, address);
}
Integer CH341GetStatus(Cardinal index, Cardinal* status) { return ReadStatus(__func__, index, status); }
Integer CH341GetInput(Cardinal index, Cardinal* status) { return ReadStatus(__func__, index, status); }
Integer CH341SetOutput(Cardinal index, Cardinal enable, Cardinal directionOut, Cardinal dataOut)
{
    return FakeAnswer(__func__, 1, index, enable, directionOut, dataOut);
}
Integer CH341Set_D5_D0(Cardinal index, Cardinal directionOut, Cardinal dataOut)
{
    return FakeAnswer(__func__, 1, index, directionOut, dataOut);
}
// Bytes scripted for "CH341StreamI2C.read" answer as they are. Without them
// a command to the converter at address 10h is answered by a model of it:
// each read returns the conversion of the command before it, 12 bits in the
// upper bits of two bytes; the counts of a command come from the replies
// scripted for "converter.<command in hex>", the last one holding.
Integer CH341StreamI2C(Cardinal index, Cardinal writeLength, void* writeBuffer, Cardinal readLength, void* readBuffer)
{
    FakeRecord(__func__, index, writeLength, FakeBytes(writeBuffer, writeLength), readLength);
    TFakeVendorState& state = *FakeVendorState();
    const auto* write = static_cast<const Byte*>(writeBuffer);
    if (state.Replies["CH341StreamI2C.read"].empty() && write && writeLength == 2 && write[0] == 0x10 && readBuffer &&
        readLength == 2) {
        auto& previous = state.Replies["converter.previous"];
        std::int64_t counts = 0;
        if (!previous.empty()) {
            const Byte command = Byte(previous.front());
            auto& scripted = state.Replies["converter." + FakeBytes(&command, 1)];
            if (!scripted.empty())
                counts = scripted.front();
            if (scripted.size() > 1)
                scripted.pop_front();
        }
        const std::uint16_t word = std::uint16_t(counts << 4);
        auto* read = static_cast<Byte*>(readBuffer);
        read[0] = Byte(word >> 8);
        read[1] = Byte(word);
        previous = {write[1]};
    } else {
        FakeFill("CH341StreamI2C.read", readBuffer, readLength);
    }
    return FakeReply(__func__, 1);
}
Integer CH341ReadI2C(Cardinal index, Byte device, Byte address, Byte* value)
{
    FakeRecord(__func__, index, device, address);
    FakeFill("CH341ReadI2C.value", value, 1);
    return FakeReply(__func__, 1);
}
Integer CH341WriteI2C(Cardinal index, Byte device, Byte address, Byte value)
{
    return FakeAnswer(__func__, 1, index, device, address, value);
}
Integer CH341ReadEEPROM(Cardinal index, Integer eeprom, Cardinal address, Cardinal length, Byte* buffer)
{
    FakeRecord(__func__, index, eeprom, address, length);
    FakeFill("CH341ReadEEPROM.buffer", buffer, length);
    return FakeReply(__func__, 1);
}
Integer CH341WriteEEPROM(Cardinal index, Integer eeprom, Cardinal address, Cardinal length, Byte* buffer)
{
    return FakeAnswer(__func__, 1, index, eeprom, address, length, FakeBytes(buffer, length));
}
Integer CH341SetStream(Cardinal index, Cardinal mode)
{
    return FakeAnswer(__func__, 1, index, mode);
}
// The SPI streams send the buffer and read the same number of bytes back into it.
Integer CH341BitStreamSPI(Cardinal index, Cardinal length, void* buffer)
{
    FakeRecord(__func__, index, length, FakeBytes(buffer, length));
    FakeFill("CH341BitStreamSPI.buffer", buffer, length);
    return FakeReply(__func__, 1);
}
Integer CH341StreamSPI4(Cardinal index, Cardinal chipSelect, Cardinal length, void* buffer)
{
    FakeRecord(__func__, index, chipSelect, length, FakeBytes(buffer, length));
    FakeFill("CH341StreamSPI4.buffer", buffer, length);
    return FakeReply(__func__, 1);
}
Integer CH341StreamSPI3(Cardinal index, Cardinal chipSelect, Cardinal length, void* buffer)
{
    FakeRecord(__func__, index, chipSelect, length, FakeBytes(buffer, length));
    FakeFill("CH341StreamSPI3.buffer", buffer, length);
    return FakeReply(__func__, 1);
}
