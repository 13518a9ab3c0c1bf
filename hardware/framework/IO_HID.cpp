/*
 * Finds the HID devices present, keeps the user's choice and manages the handle the ports share.
 * The choice is stored as vendor id, product id and ordinal, and FindDeviceIndex turns it back
 * into an index of Devices, where entry 0 means no device. The base's Address mirrors the ordinal,
 * which is how the choice travels through the base record and the ini file. SimStart opens the
 * chosen path before the base starts, and SimStop closes it after the base has stopped. Handle
 * changes go through SetHandle, so that the ports follow.
 */
#include "hardware/framework/IO_HID.h"

#include "engine/Language.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/DeviceRow.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <limits>
#include <string>

namespace {

TDeviceInfo NoneEntry()
{
    TDeviceInfo none;
    none.DisplayName = ByLanguage<AnsiString>("Kein", "None", "Aucun");
    return none;
}

// The ids and product name of a path, read on a handle of its own; ids 0
// and no name when the path cannot be opened.
struct TProbe {
    Word VendorId = 0;
    Word ProductId = 0;
    AnsiString ProductName;
};

TProbe Probe(const AnsiString& path)
{
    TProbe probe;
    const THidHandle handle = HidOpen(path);
    if (handle == InvalidHidHandle)
        return probe;
    // A failed read may leave the ids half set, so both are cleared; the product name is still
    // asked for.
    if (!HidGetAttributes(handle, probe.VendorId, probe.ProductId))
        probe.VendorId = probe.ProductId = 0;
    probe.ProductName = HidGetProductString(handle);
    HidClose(handle);
    return probe;
}

// The adapter cable that reports its place among the interfaces.
constexpr Word NumberedVendor = 0x0925;
constexpr Word NumberedProduct = 0x1234;
// Drivers of this pair also take the devices of the product below.
constexpr Word PairVendor = 7015;
constexpr Word PairProduct = 10;
constexpr Word PairAlsoProduct = 4;

} // namespace

void TDeviceInfo::Assign(const TDeviceInfo& other)
{
    DisplayName = other.DisplayName;
    Path = other.Path;
    VendorId = other.VendorId;
    ProductId = other.ProductId;
}

THIDInterface::THIDInterface()
{
    Init();
}

THIDInterface::THIDInterface(const TDeviceRow& row) : TIOInterface(row)
{
    Init();
}

void THIDInterface::Init()
{
    // A name already set, such as one from the row, stays.
    if (PortName.empty())
        PortName = ByLanguage<AnsiString>("HID-Schnittstelle", "HID Interface", "Interface HID");
    SetHandle(InvalidHidHandle);
    EnumerateDevices(Devices);
    InputCount = 0;
}

THIDInterface::~THIDInterface()
{
    CloseDevice();
}

void THIDInterface::EnumerateDevices(std::vector<TDeviceInfo>& list, Word vendorFilter, Word productFilter)
{
    list.clear();
    list.push_back(NoneEntry());
    const std::vector<THidInterfaceEntry> found = HidEnumerate();
    for (std::size_t k = 0; k < found.size(); ++k) {
        const TProbe probe = Probe(found[k].Path);
        TDeviceInfo entry;
        entry.VendorId = probe.VendorId;
        entry.ProductId = probe.ProductId;
        entry.Path = found[k].Path;
        entry.DisplayName = found[k].Description + ": " + probe.ProductName;
        // The number counts all interfaces found, including those the filter drops: the third one
        // found shows "[3]" even if it is listed first.
        if (entry.VendorId == NumberedVendor && entry.ProductId == NumberedProduct)
            entry.DisplayName += "[" + std::to_string(k + 1) + "]" + " = M-3890D USB";
        const bool passes = (vendorFilter == 0 || vendorFilter == entry.VendorId) &&
                            (productFilter == 0 || productFilter == entry.ProductId);
        // Only the filter's vendor is compared here, so product 4 is kept whatever vendor it
        // reports.
        const bool pairAlso =
            vendorFilter == PairVendor && productFilter == PairProduct && entry.ProductId == PairAlsoProduct;
        if (passes || pairAlso)
            list.push_back(std::move(entry));
    }
}

void THIDInterface::OpenDevice(const AnsiString& path)
{
    if (Handle != InvalidHidHandle)
        return;
    SetHandle(HidOpen(path));
}

void THIDInterface::CloseDevice()
{
    // Copied first, because SetHandle overwrites the member that HidClose still needs. A second
    // call finds the invalid handle and returns, so the destructor may follow SimStop.
    const THidHandle handle = Handle;
    if (handle == InvalidHidHandle)
        return;
    // The ports let go of the handle before it closes.
    SetHandle(InvalidHidHandle);
    HidClose(handle);
}

// Reaches only the ports that exist now; ports that are not THIDPort are skipped.
void THIDInterface::SetHandle(THidHandle handle)
{
    Handle = handle;
    for (const auto& port : Ports)
        if (auto* hidPort = dynamic_cast<THIDPort*>(port.get()))
            hidPort->SetHandle(handle);
}

Word THIDInterface::FindDeviceIndex(const TDeviceInfo& info) const
{
    // Nothing chosen also matches no device whose ids could not be read.
    if (info.VendorId == 0 && info.ProductId == 0)
        return 0;
    // With ids A, B, A at entries 1 to 3, ordinal 2 of A gives index 3. An ordinal of 0 never
    // matches, as the count is at least 1 when compared.
    Word count = 0;
    for (std::size_t i = 1; i < Devices.size(); ++i) {
        if (Devices[i].VendorId != info.VendorId || Devices[i].ProductId != info.ProductId)
            continue;
        if (++count == info.Ordinal)
            return Word(i);
    }
    return 0;
}

void THIDInterface::ChooseDevice(std::size_t index)
{
    if (index >= Devices.size())
        return;
    const TDeviceInfo& chosen = Devices[index];
    ChosenDevice.Assign(chosen);
    // The inverse of FindDeviceIndex: choosing entry 3 of A, B, A counts entries 1 and 3 and gives
    // ordinal 2. For entry 0 the loop does not run, which leaves ordinal and Address at 0.
    Word ordinal = 0;
    for (std::size_t i = 1; i <= index; ++i)
        if (Devices[i].VendorId == chosen.VendorId && Devices[i].ProductId == chosen.ProductId)
            ++ordinal;
    ChosenDevice.Ordinal = ordinal;
    Address = ordinal;
    updatePorts();
}

void THIDInterface::ChooseListedDevice(Integer entry)
{
    // A negative entry, as from a list without a selection, changes nothing; ChooseDevice ignores
    // one past the end.
    if (entry >= 0 && entry != FindDeviceIndex(ChosenDevice))
        ChooseDevice(std::size_t(entry));
}

void THIDInterface::WriteChosenIds(TWriter& writer) const
{
    // Split by hand so the byte order does not depend on the machine: 0x0925 is written as 25 09.
    const Byte ids[] = {Byte(ChosenDevice.VendorId), Byte(ChosenDevice.VendorId >> 8), Byte(ChosenDevice.ProductId),
                        Byte(ChosenDevice.ProductId >> 8)};
    writer.Write(ids, sizeof ids);
}

void THIDInterface::ReadChosenIds(TReader& reader)
{
    Byte ids[4] = {};
    reader.Read(ids, sizeof ids);
    ChosenDevice.VendorId = Word(ids[0] | ids[1] << 8);
    ChosenDevice.ProductId = Word(ids[2] | ids[3] << 8);
    // Address must already hold the value from the base record when this runs.
    ChosenDevice.Ordinal = Word(StoredWithin(Address, 0, std::numeric_limits<Word>::max(), TOutside::Refuse,
                                             [] { return RowText(FoundDeviceCaption); }));
}

void THIDInterface::openDevice()
{
    // Lists the devices afresh, without a filter, before the base proceeds. Indexes taken from the
    // earlier list may no longer fit. Unlike OpenDevice, this sets no handle.
    EnumerateDevices(Devices);
    TIOInterface::openDevice();
}

void THIDInterface::SimStart()
{
    // Looks in the list as last enumerated. An absent device gives entry 0, whose empty path skips
    // the opening, and the start goes on with an invalid handle.
    const Word index = FindDeviceIndex(ChosenDevice);
    if (!Devices[index].Path.empty())
        OpenDevice(Devices[index].Path);
    TIOInterface::SimStart();
}

void THIDInterface::SimStop()
{
    // The base stops first, while the ports still have a valid handle.
    TIOInterface::SimStop();
    CloseDevice();
}

void THIDInterface::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteString(section, "Name", PortName);
    // Only the ordinal is stored here; the ids are left to WriteChosenIds.
    ini.WriteString(section, "DeviceIndex", AddressHex(Address));
}

void THIDInterface::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    // A missing key selects the first device of the current ids, which stay unchanged.
    Address = HexToWord(ini.ReadString(section, "DeviceIndex", "0001"));
    ChosenDevice.Ordinal = Word(Address);
    updatePorts();
}
