/*
 * Gives port devices their hardware access in two layers: one process-wide permission map that
 * opens and closes ports at the direct backend, and a per-device range or library flag that
 * decides how a transfer travels. At its start a device opens the driver, claims its range and
 * records the grant in Access, or falls back to the port library. Reads and writes then check both
 * the device's own range and the shared map. Stopping closes the shared map as a whole, not just
 * one device's ports.
 */
#include "hardware/framework/PortAccess.h"

#include "engine/Globals.h"
#include "platform/Dialogs.h"
#include "platform/PortIO.h"
#include "platform/Stream.h"

#include <cerrno>

TNT40 NT40Driver;
bool PortAccessWarned = false;

namespace {

// One bit for each of the 65536 ports: 65536 / 8 = 8192 bytes.
constexpr Integer MapBytes = 8192;

const bool GlobalsResetAdded = AddGlobalsReset([] {
    NT40Driver.CloseDevice();
    PortAccessWarned = false;
});

} // namespace

// ---- TNT40

std::array<Byte, 8192> TNT40::Denied()
{
    std::array<Byte, MapBytes> map;
    map.fill(0xFF);
    return map;
}

Integer TNT40::OpenDevice()
{
    // Opening again with the same backend keeps the map, so ranges that other devices have already
    // claimed stay granted.
    TPortIO* backend = DirectPortIO();
    // A map of another backend describes nothing this one opened.
    if (backend != device_)
        map_ = Denied();
    device_ = backend;
    return device_ ? 0 : PortDeviceNotOpen;
}

void TNT40::CloseDevice()
{
    // SetPermissionByte works only on the current backend, so the ports are closed before device_
    // is cleared. Bytes of 0xFF have no open port and are skipped.
    if (device_ && device_ == DirectPortIO())
        for (Integer index = 0; index < MapBytes; ++index)
            if (map_[static_cast<std::size_t>(index)] != 0xFF)
                SetPermissionByte(index, 0xFF);
    map_ = Denied();
    device_ = nullptr;
}

Integer TNT40::GetPermissionByte(Integer index, Byte& value) const
{
    if (!device_ || device_ != DirectPortIO())
        return PortDeviceNotOpen;
    if (index < 0 || index >= MapBytes)
        return EINVAL;
    value = map_[static_cast<std::size_t>(index)];
    return 0;
}

Integer TNT40::SetPermissionByte(Integer index, Byte value)
{
    if (!device_ || device_ != DirectPortIO())
        return PortDeviceNotOpen;
    if (index < 0 || index >= MapBytes)
        return EINVAL;
    Byte& stored = map_[static_cast<std::size_t>(index)];
    // Each run of neighbouring bits that change the same way is one call.
    Integer bit = 0;
    // Example: index 0x6F going from 0xFF to 0x00 is one run of bits 0 to 7, so a single SetAccess
    // call opens ports 0x378 to 0x37F.
    while (bit < 8) {
        const Byte mask = Byte(1u << bit);
        if (((stored ^ value) & mask) == 0) {
            ++bit;
            continue;
        }
        const bool grant = (value & mask) == 0;
        Integer end = bit;
        while (end + 1 < 8 && ((stored ^ value) >> (end + 1) & 1) && ((value >> (end + 1) & 1) == 0) == grant)
            ++end;
        const Word first = Word(index * 8 + bit);
        // On an error the runs already accepted stay in the map, and the failed one leaves its
        // bits unchanged.
        if (const Integer error = device_->SetAccess(first, Word(index * 8 + end), grant))
            return error;
        for (Integer k = bit; k <= end; ++k)
            stored = grant ? Byte(stored & ~(1u << k)) : Byte(stored | 1u << k);
        bit = end + 1;
    }
    return 0;
}

Integer TNT40::SetPortRange(Integer first, Integer last, bool grant)
{
    if (last < first)
        return 0;
    if (first < 0 || last > 0xFFFF)
        return EINVAL;
    Byte b = 255;
    for (Integer a = first; a <= last; ++a) {
        // A byte is loaded at the first port or a byte boundary and stored at the last port or bit
        // 7. Granting 0x378 to 0x37A reads byte 0x6F once, clears bits 0 to 2 (0xFF becomes 0xF8)
        // and writes it once.
        if (a == first || a % 8 == 0)
            if (const Integer error = GetPermissionByte(a / 8, b))
                return error;
        b = grant ? Byte(b & ~(1u << (a % 8))) : Byte(b | 1u << (a % 8));
        if (a == last || a % 8 == 7)
            if (const Integer error = SetPermissionByte(a / 8, b))
                return error;
    }
    return 0;
}

bool TNT40::Granted(Word port) const
{
    return device_ && device_ == DirectPortIO() && (map_[port >> 3] >> (port & 7) & 1) == 0;
}

// ---- TPortAccess

bool TPortAccess::Direct(Integer port, Integer count) const
{
    // The whole access must fit the device's own range, so a word needs both of its ports inside.
    // The port space check comes before port + count - 1 is computed, which keeps that sum from
    // overflowing.
    if (port < LowestPort || port < first_ || port > PortSpaceEnd - count + 1 || port + count - 1 > last_)
        return false;
    for (Integer k = 0; k < count; ++k)
        if (!NT40Driver.Granted(Word(port + k)))
            return false;
    return true;
}

TPortIO* TPortAccess::Library(Integer port, Integer count) const
{
    return library_ && port >= LowestPort && port <= PortSpaceEnd - count + 1 ? PortDll() : nullptr;
}

Byte TPortAccess::PortReadByte(Integer port) const
{
    if (Direct(port, 1))
        return DirectPortIO()->InByte(Word(port));
    if (TPortIO* library = Library(port, 1))
        return library->InByte(Word(port));
    return 3;
}

Word TPortAccess::PortReadWord(Integer port) const
{
    if (Direct(port, 2))
        return DirectPortIO()->InWord(Word(port));
    if (TPortIO* library = Library(port, 2))
        return library->InWord(Word(port));
    return 3;
}

void TPortAccess::PortWriteByte(Integer port, Byte value) const
{
    if (Direct(port, 1))
        DirectPortIO()->OutByte(Word(port), value);
    else if (TPortIO* library = Library(port, 1))
        library->OutByte(Word(port), value);
}

void TPortAccess::PortWriteWord(Integer port, Word value) const
{
    if (Direct(port, 2))
        DirectPortIO()->OutWord(Word(port), value);
    else if (TPortIO* library = Library(port, 2))
        library->OutWord(Word(port), value);
}

// ---- TTVicInterface

Integer TTVicInterface::claimPortRange()
{
    // Checked before the upper bound so that SimStart can stay silent for such an address: it
    // neither tries the library nor warns.
    if (Address < LowestPort)
        return PortAddressNotSet;
    if (Address > PortSpaceEnd - PortSpan + 1)
        return EINVAL;
    return NT40Driver.SetPortRange(Address, Address + PortSpan - 1, true);
}

void TTVicInterface::readFromStream(TStream& stream, TReader& reader)
{
    ReadFields(*this, Fields(), TFieldPlace::BeforeDevice, reader);
    ReadDeviceRecord(stream, reader);
    // The settings give four hex digits: an address beyond the port space
    // is a damaged record, and the ports' offsets from it would overflow;
    // so is a port of the card whose own base lies beyond it.
    if (Address > PortSpaceEnd)
        throw EReadError(SInvalidPropertyValue);
    for (const auto& port : Ports)
        if (port->Address > PortSpaceEnd)
            throw EReadError(SInvalidPropertyValue);
    ReadFields(*this, Fields(), TFieldPlace::AfterDevice, reader);
}

void TTVicInterface::SimStart()
{
    Access.Clear();
    // The result is not needed here: without a backend claimPortRange returns PortDeviceNotOpen,
    // which leads to the library branch.
    NT40Driver.OpenDevice();
    if (claimPortRange() == 0) {
        Access.Grant(Address, Address + PortSpan - 1);
    } else if (Address >= LowestPort && Address <= PortSpaceEnd) {
        // The library reaches every port, but only once its driver opened.
        if (LoadPortDll() && PortDll()->SetAccess(0, 0xFFFF, true) == 0)
            Access.UseLibrary(true);
        else if (!PortAccessWarned)
            PortAccessFailed();
    }
    TIOInterface::SimStart();
}

void TTVicInterface::PortAccessFailed()
{
    // The program has this warning in English only, in every language.
    MessageBox("Port access failed!", PortName, MB_OK | MB_ICONWARNING);
    // The flag is shared by the port devices, so the next one that fails stays quiet until a stop
    // or a globals reset clears it.
    PortAccessWarned = true;
}

void TTVicInterface::MachEsJetzt()
{
    if (IdleWithoutAccess && !Access.Reaches())
        return;
    TIOInterface::MachEsJetzt();
}

void TTVicInterface::SimStop()
{
    // The base class stops first, while Access can still reach the ports.
    TIOInterface::SimStop();
    NT40Driver.CloseDevice();
    // Must come before Clear, which forgets that this device opened the library.
    if (Access.UsesLibrary() && PortDll())
        PortDll()->SetAccess(0, 0xFFFF, false);
    Access.Clear();
    PortAccessWarned = false;
}
