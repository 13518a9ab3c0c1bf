// The HYGROSENS USB libraries for tests: one source, built once per library
// with the exports that library lacks hidden. A card sits in slot n while the
// reply "Slot.n" is scripted (its identification word; read, not used up);
// an empty slot opens with 0 and reports an error. GetDeviceError answers
// scripted replies before that. The input byte answers PB_ReadByte's replies,
// the block reads fill their buffers byte by byte from "PB_ReadBlockInc.buffer"
// and "I2C_ReadBlock.buffer"; the writes log their bytes in hexadecimal.
#include "drivers/vendors/hygrosens/DLL_HygrosensUSB.h"
#include "fakes/FakeVendorLibrary.h"

#include <string>

#define HYGROSENS_FAKE_EXPORTS(X) \
    HYGROSENS_SLOT_EXPORTS(X) HYGROSENS_BYTE_EXPORTS(X) HYGROSENS_BLOCK_EXPORTS(X) HYGROSENS_I2C_EXPORTS(X)

ZK_FAKE_VENDOR_EXPORTS(HYGROSENS_FAKE_EXPORTS);

namespace {

Integer SlotWord(Integer slot)
{
    const auto& word = FakeVendorState()->Replies["Slot." + std::to_string(slot)];
    return word.empty() ? 0 : Integer(word.front());
}

} // namespace

Integer OpenDevice(Integer slot, const char* deviceName, Integer reserved1, Integer reserved2)
{
    FakeRecord(__func__, slot, deviceName, reserved1, reserved2);
    return SlotWord(slot);
}
Integer CloseDevice(Integer slot)
{
    return FakeAnswer(__func__, 0, slot);
}
Integer SetDeviceEnabled(Integer slot, Integer enabled)
{
    return FakeAnswer(__func__, 0, slot, enabled);
}
Integer SetDeviceDisabled(Integer slot)
{
    return FakeAnswer(__func__, 0, slot);
}
Integer GetDeviceError(Integer slot)
{
    return FakeAnswer(__func__, SlotWord(slot) ? 0 : 1, slot);
}
Integer PB_ReadByte(Integer slot, Integer outputs)
{
    return FakeAnswer(__func__, 0, slot, outputs);
}
Integer PB_WriteBlockInc(Integer slot, Integer address, const Byte* buffer, Integer length)
{
    return FakeAnswer(__func__, 0, slot, address, FakeBytes(buffer, std::size_t(length)), length);
}
Integer PB_ReadBlockInc(Integer slot, Integer address, Byte* buffer, Integer length)
{
    FakeRecord(__func__, slot, address, length);
    FakeFill("PB_ReadBlockInc.buffer", buffer, std::size_t(length));
    return FakeReply(__func__, 0);
}
Integer I2C_ReadBlock(Integer slot, Integer address, Byte* buffer, Integer length)
{
    FakeRecord(__func__, slot, address, length);
    FakeFill("I2C_ReadBlock.buffer", buffer, std::size_t(length));
    return FakeReply(__func__, 0);
}
Integer I2C_WriteBlock(Integer slot, Integer address, const Byte* buffer, Integer length)
{
    return FakeAnswer(__func__, 0, slot, address, FakeBytes(buffer, std::size_t(length)), length);
}
