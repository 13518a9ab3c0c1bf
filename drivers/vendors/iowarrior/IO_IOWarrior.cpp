/*
 * Exchanges whole-byte reports with USB I/O chips, using two table rows that differ in their chips
 * and port count. The constructor builds the write and read ports from its row, and SimStart
 * fetches the handle and product id for the configured number. MachEsJetzt then finds the chip by
 * that id, sends the write pins as one report and passes an answer to TakeReport. The constructor,
 * WritePort and ReadPort all depend on the same order of Ports, so they have to change together.
 */
#include "drivers/vendors/iowarrior/IO_IOWarrior.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr TWarriorChip Warrior2440Chips[] = {
    {.ProductId = 0x1500, .Ports = 4},   // IO-Warrior 40
    {.ProductId = 0x1501, .Ports = 2},   // IO-Warrior 24
    {.ProductId = 0x1511, .Ports = 2},
    {.ProductId = 0x1512, .Ports = 2},
};
constexpr TWarriorChip Warrior56Chips[] = {
    {.ProductId = 0x1503, .Ports = 7, .WriteOnChange = false, .ReadsFirstStep = true},
};

// PortCount must be no smaller than the Ports of a chip in the row, because transfers index the
// port list by the chip's count. The first row is the one the default constructor takes.
const TWarriorRow WarriorRowTable[] = {
    {.Device = {.Class = DeviceRowClass<TWarrior>("TWarrior"),
                .PortName = {"CodeMercs\rIO-Warrior 24/40"},
                .Praefix = "IOW-",
                .BiboName = {"CodeMercs\rIO-Warrior 24/40"},
                .Beschriftung = {"CodeMercs\rIO-Warrior 24/40"},
                .HelpContext = 37260},
     .PortCount = 4,
     .Chips = Warrior2440Chips,
     .ChipCount = Byte(std::size(Warrior2440Chips))},
    {.Device = {.Class = DeviceRowClass<TWarrior>("TWarrior56"),
                .PortName = {"CodeMercs\rIO-Warrior 56"},
                .Praefix = "IOW-",
                .BiboName = {"CodeMercs\rIO-Warrior 56"},
                .Beschriftung = {"CodeMercs\rIO-Warrior 56"},
                .HelpContext = 37260},
     .PortCount = 7,
     .Chips = Warrior56Chips,
     .ChipCount = Byte(std::size(Warrior56Chips)),
     .PausesWithoutChip = false},
};

constexpr Integer WarriorBasePorts = 4;
constexpr double WarriorPauseMs = 10;
constexpr Cardinal WarriorTimeoutMs = 1000;
// The count comes from the library: more chips than a USB tree holds is no count.
constexpr Cardinal WarriorListLimit = 127;

// The chip by its number in the library's list (0: none); the base record holds it.
const TDeviceField WarriorFields[] = {
    {.Access = {[](const TIOPort& device) { return static_cast<const TWarrior&>(device).ListedAddress(); },
                [](TIOPort& device, Integer number) { device.Address = number; }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Gerät"_ansi, "Device", "Appareil"},
     .Width = 130,
     .Choices = [](const TIOPort& device) -> const std::vector<AnsiString>& {
         // The list is the one getKonfigData fills; its index is the device number, with entry 0
         // for none.
         return static_cast<const TWarrior&>(device).DeviceItems();
     }},
};

} // namespace

std::vector<const TDeviceRow*> WarriorRows()
{
    return DeviceRowList(WarriorRowTable);
}

// ---- TWarriorDIOPort

void TWarriorDIOPort::Setup(char digit)
{
    // The old pins go first, so a second call does not double them. For digit 2 on a read port the
    // names become "Port 2 (Read)" and R2.0 to R2.7.
    clearPins();
    const AnsiString number(1, digit);
    PortName = "Port " + number + (IsInputPort ? " (Read)" : " (Write)");
    const AnsiString letter = IsInputPort ? "R" : "W";
    for (Integer bit = 0; bit < 8; ++bit)
        AddPin("Port " + number + " Bit " + std::to_string(bit), letter + number + "." + std::to_string(bit), 0.0L,
               5.0L, false);
    SetInputPort(IsInputPort);
}

// ---- TWarrior

TWarrior::TWarrior() : TWarrior(WarriorRowTable[0].Device) {}

TWarrior::TWarrior(const TDeviceRow& row) : TLibraryInterface(row, &LoadIowKitDll, LibraryFiles<TIOWKitExports>)
{
    // Ports 0 .. 3 of both directions first, then the further ones of a bigger chip.
    const auto addPorts = [this](Integer from, Integer to) {
        // Within one range all write ports come before all read ports. With seven ports the list
        // is write 0..3 at 0..3, read 0..3 at 4..7, write 4..6 at 8..10, read 4..6 at 11..13.
        for (const bool input : {false, true})
            for (Integer n = from; n < to; ++n) {
                auto port = std::make_unique<TWarriorDIOPort>();
                port->SetInputPort(input);
                port->Setup(char('0' + n));
                Ports.push_back(std::move(port));
            }
    };
    addPorts(0, WarriorBasePorts);
    // On the four-port row this range is empty and adds nothing.
    addPorts(WarriorBasePorts, Model().PortCount);
    BuildPinList();
    Address = 0;
    AddressKey = "Device";
    updatePorts();
}

const TWarriorRow& TWarrior::Model() const
{
    return FamilyRow<TWarriorRow>(*Row());
}

TIOPort& TWarrior::WritePort(Integer n) const
{
    // Skips the four read ports that follow the first four write ports: write port 5 is at index
    // 9.
    return *Ports[std::size_t(n < WarriorBasePorts ? n : n + WarriorBasePorts)];
}

TIOPort& TWarrior::ReadPort(Integer n) const
{
    // The further write ports lie before the further read ports and must be skipped too. With
    // seven ports extra is 3, so read port 4 is at 4 + 4 + 3 = 11.
    const Integer extra = Model().PortCount - WarriorBasePorts;
    return *Ports[std::size_t(n < WarriorBasePorts ? n + WarriorBasePorts : n + WarriorBasePorts + extra)];
}

const TWarriorChip* TWarrior::Chip() const
{
    const TWarriorRow& model = Model();
    const auto* end = model.Chips + model.ChipCount;
    // An id of 0, as SimStart leaves it without a device, matches no table entry and gives null.
    const auto* chip =
        std::find_if(model.Chips, end, [this](const TWarriorChip& c) { return c.ProductId == ProductId; });
    return chip != end ? chip : nullptr;
}

Integer TWarrior::showKonfigDialog()
{
    return TIOInterface::showKonfigDialog();
}

void TWarrior::getKonfigData()
{
    TIOInterface::getKonfigData();
    // Filled only while empty, so the list stays as first built. "Kein" is pushed before the
    // library is asked, which keeps index and device number equal.
    if (deviceItems_.empty()) {
        deviceItems_.push_back(Translate("Kein"));
        if (CheckDriver()) {
            const Cardinal count = std::min(TIOWKit::Entries().IowKitGetNumDevs(), WarriorListLimit);
            for (Cardinal n = 1; n <= count; ++n)
                deviceItems_.push_back("IO-Warrior #" + std::to_string(n));
        }
    }
    SetPinEditorPorts(Ports);
}

std::span<const TDeviceField> TWarrior::Fields() const
{
    return WarriorFields;
}

Integer TWarrior::ListedAddress() const
{
    // With three entries the number 2 stays, while 3 or -1 gives 0. An empty list turns any number
    // into 0, so getKonfigData has to run before the result means anything.
    return Address >= 0 && Address < Integer(deviceItems_.size()) ? Address : 0;
}

void TWarrior::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    // A number beyond the list showed as none, and OK takes it so.
    if (const Integer listed = ListedAddress(); listed != Address) {
        Address = listed;
        updatePorts();
    }
    BuildPinList();
}

void TWarrior::SimStart()
{
    // These are cleared before the driver check can return, so a handle or product id from an
    // earlier run does not survive.
    FirstStep = true;
    DeviceHandle = nullptr;
    ProductId = 0;
    if (!CheckDriver())
        return;
    // Number 0 is "Kein": no chip at all, not whatever the library answers
    // for a number without one; a null handle is asked nothing.
    if (Address > 0)
        DeviceHandle = TIOWKit::Entries().IowKitGetDeviceHandle(Cardinal(Address));
    if (DeviceHandle) {
        ProductId = Word(TIOWKit::Entries().IowKitGetProductId(DeviceHandle));
        TIOWKit::Entries().IowKitSetTimeout(DeviceHandle, WarriorTimeoutMs);
    }
    // The packed outputs fill at most 56 bits and are never negative, so -1 differs from any of
    // them and forces a write in the first step.
    LastWritten = -1;
    TIOInterface::SimStart();
    updatePorts();
}

void TWarrior::MachEsJetzt()
{
    if (IsWaiting() || !TIOWKit::Loaded() || !Running)
        return;
    const TWarriorChip* chip = Chip();
    if (!chip) {
        if (Model().PausesWithoutChip)
            WaitMs(WarriorPauseMs);
        return;
    }
    const Cardinal length = 1u + chip->Ports;
    // Sized for the id byte and MaxPorts ports; a table chip with more ports would overrun it.
    std::array<char, 1 + MaxPorts> report{};
    Int64 value = 0;
    // Each port's byte goes into the report and into the value used to detect a change. Bytes 0x01
    // and 0x02 on ports 0 and 1 give 0x0201.
    for (Integer n = 0; n < chip->Ports; ++n) {
        const Byte bits = Byte(WritePort(n).GetPinsAsMask16());
        report[std::size_t(1 + n)] = char(bits);
        value |= Int64(bits) << (8 * n);
    }
    if (!chip->WriteOnChange || value != LastWritten) {
        // Only a report the chip took counts as written: an unplugged chip
        // gets the same outputs again in the next step.
        if (TIOWKit::Entries().IowKitWrite(DeviceHandle, 0, report.data(), length) == length)
            LastWritten = value;
    }
    // Decided before FirstStep is cleared, since the flag must still describe this step.
    const bool reads = !FirstStep || chip->ReadsFirstStep;
    FirstStep = false;
    if (reads) {
        // The buffer just held the outputs; clearing it keeps them from being taken for inputs.
        report.fill(0);
        const Cardinal received = TIOWKit::Entries().IowKitReadNonBlocking(DeviceHandle, 0, report.data(), length);
        if (received)
            TakeReport(std::span(reinterpret_cast<const Byte*>(report.data()), std::min(received, length)));
    }
    WaitMs(WarriorPauseMs);
}

void TWarrior::TakeReport(std::span<const Byte> report)
{
    const TWarriorChip* chip = Chip();
    if (!chip)
        return;
    // The id byte does not count as a port: three bytes from a four-port chip update ports 0 and
    // 1. The test for an empty report avoids an unsigned wrap in size() - 1.
    const std::size_t ports = std::min<std::size_t>(chip->Ports, report.empty() ? 0 : report.size() - 1);
    for (std::size_t n = 0; n < ports; ++n)
        ReadPort(Integer(n)).SetPinsFromMask16(report[1 + n]);
}
