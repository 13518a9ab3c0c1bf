// Direct port access for the devices on plug-in cards and on the parallel
// port. NT40Driver keeps the process's I/O permission map (bit k of byte i set:
// port 8 i + k denied) over the direct backend of platform/PortIO.h. Every
// port device keeps the range granted to it at its start: it uses the port
// instructions only inside that range, otherwise the port library when one is
// bound and opened, otherwise nothing (reads give 3). Main thread only.
#pragma once

#include "hardware/framework/HexAddressField.h"
#include "hardware/framework/IO_Interface.h"

#include <array>

class TPortIO;

// Error codes besides 0 (success) and the system's error numbers.
inline constexpr Integer PortDeviceNotOpen = 9997;
// Port devices transfer nothing below this address: no card or parallel port
// lives there, but the system's DMA, interrupt and timer controllers do. No
// device claims or reaches a port below it, whatever its address says.
inline constexpr Integer LowestPort = 255;
// The last port of the 64 K port space.
inline constexpr Integer PortSpaceEnd = 0xFFFF;
// A device whose address is below LowestPort claims nothing.
inline constexpr Integer PortAddressNotSet = 9998;

class TNT40 {
public:
    // 0 when a direct backend exists (the device stays open until
    // CloseDevice), else PortDeviceNotOpen.
    Integer OpenDevice();
    // Closes every port the map had opened and the device.
    void CloseDevice();
    Integer GetPermissionByte(Integer index, Byte& value) const;
    // Opens and closes the ports whose bits change; the map keeps what the
    // backend accepted.
    Integer SetPermissionByte(Integer index, Byte value);
    // Changes the bits of ports first..last, reading and writing each byte of
    // the map once: the first error, or 0 (also for an empty range).
    Integer SetPortRange(Integer first, Integer last, bool grant);
    // The port is open for the port instructions now.
    bool Granted(Word port) const;

private:
    std::array<Byte, 8192> map_ = Denied();
    TPortIO* device_ = nullptr;   // the backend the map belongs to; nullptr: closed
    static std::array<Byte, 8192> Denied();
};

extern TNT40 NT40Driver;
// "Port access failed!" was shown in this run.
extern bool PortAccessWarned;

// How one device reaches its ports: the port instructions inside the range
// granted to it at its start, else the port library it opened, else nothing.
class TPortAccess {
public:
    // Ports outside 0..65535 (an address from a file) are not reached.
    Byte PortReadByte(Integer port) const;    // 3 without access
    Word PortReadWord(Integer port) const;    // 3 without access
    void PortWriteByte(Integer port, Byte value) const;
    void PortWriteWord(Integer port, Word value) const;

    void Grant(Integer first, Integer last)
    {
        first_ = first;
        last_ = last;
    }
    void UseLibrary(bool use) { library_ = use; }
    void Clear() { *this = TPortAccess(); }
    bool UsesLibrary() const { return library_; }
    // A range was granted or the library opened: the device reaches its card.
    bool Reaches() const { return last_ >= first_ || library_; }

private:
    bool Direct(Integer port, Integer count) const;
    // The port library for a port of 0..65535 the device opened it for.
    TPortIO* Library(Integer port, Integer count) const;
    Integer first_ = 1, last_ = 0;   // the granted range; empty when last < first
    bool library_ = false;
};

// The device base of the port drivers: at its start it claims Address ..
// Address + PortSpan - 1 and falls back to the port library; its ports reach
// the hardware through Access.
class TTVicInterface : public TIOInterface {
    ZK_ROW_BASE_CLASS(TTVicInterface, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    TTVicInterface() = default;
    // The card's ports lie inside the port space, wherever its address comes from.
    TTVicInterface(const TDeviceRow& row, Integer portSpan)
        : TIOInterface(row), PortSpan(portSpan)
    {
        AddressLimit = PortSpaceEnd - portSpan + 1;
    }

    Integer PortSpan = 1;   // ports claimed from Address on
    TPortAccess Access;
    // A card that cannot be reached transfers nothing: its inputs keep their
    // values instead of showing the 3 that reads without access give.
    bool IdleWithoutAccess = false;

    // Address .. Address + PortSpan - 1; nothing below LowestPort.
    Integer claimPortRange() override;
    // An address beyond the port space damages the record.
    void readFromStream(TStream& stream, TReader& reader) override;
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;

protected:
    // Neither the range nor the port library: the warning, once per run.
    virtual void PortAccessFailed();
};

// The address rows of a port device, which a family gives as its
// BaseFields(): a heading naming the usual addresses (none: no heading row),
// then the base record's address as four hexadecimal digits.
constexpr std::array<TDeviceField, 2> PortAddressRows(const char* heading, const char* const (&caption)[3])
{
    std::array<TDeviceField, 2> rows{};
    rows[0].Place = TFieldPlace::Heading;
    rows[1] = {.Access = HexAddressText, .Place = TFieldPlace::InBaseRecord, .Width = 50, .MaxLength = 4};
    for (std::size_t language = 0; language < 3; ++language) {
        rows[0].Caption[language] = heading;
        rows[1].Caption[language] = caption[language];
    }
    return rows;
}

// The settings heading of the devices at a parallel port's address.
inline constexpr const char* LptAddressHeading = "LPT1=0378 LPT2=0278 LPT3=03BC";
// The address rows of the devices at a parallel port's address.
inline constexpr std::array<TDeviceField, 2> LptAddressRows =
    PortAddressRows(LptAddressHeading, {"Adresse [LPT]", "Address [LPT]", "Adresse [LPT]"});
// The address row of a device at any port, without a heading.
inline constexpr std::array<TDeviceField, 2> HexAddressRows =
    PortAddressRows(nullptr, {"Adresse [hex]", "Address [hex]", "Adresse [hex]"});
