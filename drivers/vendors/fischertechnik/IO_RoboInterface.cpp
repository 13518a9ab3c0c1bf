/*
 * Exchanges pin values with the interface through a memory area that the vendor library keeps up
 * to date. SimStart opens the device chosen by the address, starts the transfer and fetches the
 * area; updatePorts then copies the area into every port, and in each step the ports read or write
 * their own offsets in it. An empty area makes a port's step do nothing, which is how ports stay
 * idle before a start and after a stop. Disconnect undoes the start in reverse and empties the
 * ports' areas again.
 */
#include "drivers/vendors/fischertechnik/IO_RoboInterface.h"

#include "dialogs/DLG_Default.h"
#include "drivers/vendors/FoundDeviceField.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

const TDeviceRow RoboInterfaceRowTable[] = {
    {.Class = DeviceRowClass<TRoboInterface>("TRoboInterface"),
     .PortName = {"ROBO Interface"},
     .Praefix = "ROBO Interface-",
     .BiboName = {"fischertechnik\rROBO Interface"},
     .Beschriftung = {"ROBO Interface (93293)"},
     .HelpContext = 48231,
     .ListAtEnd = 1},
};

constexpr Byte RoboAnalogOffset = 0x10;   // word i at 0x10 + 2i
constexpr Byte RoboInfraredOffset = 0x0E;
constexpr Byte RoboTimerOffset = 0x30;
// Eight outputs for each of four modules, one level byte each: from 50h on they fill the area up
// to 6Fh.
constexpr Integer RoboOutputPins = 32;
// Every list index the address's low byte can name.
constexpr Cardinal RoboMostInterfaces = 255;

// The interface row: the address's number is the library's list entry + 1.
const TDeviceField RoboFields[] = {
    FoundDeviceField([](const TIOPort& device) -> const std::vector<AnsiString>& {
        // The cast is unchecked; it holds because these fields are handed out by
        // TRoboInterface::Fields.
        return static_cast<const TRoboInterface&>(device).DeviceItems();
    }, 250),
};

// The analogue words in area order; the inputs of 0..10 V, the others counts.
const struct {
    // Entry i is read from 10h + 2i, so the position in the table decides the address and the text
    // only repeats it: A1 is entry 2, at 14h. An entry put in between would shift all that follow.
    const char* Description;
    const char* ShortName;
    // The value at the raw reading 1023: 10 for a voltage input, 1023 where the count is shown as
    // it is.
    Extended Max;
} RoboAnalogPins[] = {
    {"AX (0x10)", "AX", 1023},          {"AY (0x12)", "AY", 1023},          {"A1 (0x14)", "A1", 10},
    {"A2 (0x16)", "A2", 10},            {"AZ (0x18)", "AZ", 10},            {"AV (0x1A)", "AV", 10},
    {"D1 (0x1C)", "D1", 10},            {"D2 (0x1E)", "D2", 10},            {"AX (Ext1) (0x20)", "AXE1", 1023},
    {"AX (Ext2) (0x22)", "AXE2", 1023}, {"AX (Ext3) (0x24)", "AXE3", 1023}, {"DS1 (0x26)", "DS1", 1023},
    {"DS2 (0x28)", "DS2", 1023},        {"Res1 (0x2A)", "Res1", 1023},      {"Res2 (0x2C)", "Res2", 1023},
    {"Res3 (0x2E)", "Res3", 1023},
};

const struct {
    // Here too the position gives the address, 30h + 2i: "1s" is entry 3, at 36h.
    const char* Name;
    const char* ShortName;
} RoboTimerPins[] = {
    {"Timer 1ms inc.", "1ms"}, {"Timer 10ms inc.", "10ms"}, {"Timer 100ms inc.", "100ms"},
    {"Timer 1s inc.", "1s"},   {"Timer 10s inc.", "10s"},   {"Timer 1min inc.", "1m"},
};

// Eight pins named prefix + number from first on.
void AddRoboLines(TIOPort& port, const char* prefix, Integer first)
{
    // Eight, because a digital port covers exactly one byte of the area.
    for (Integer n = first; n < first + 8; ++n) {
        const AnsiString name = prefix + std::to_string(n);
        port.AddPin(name, name, 0.0L, 5.0L, false);
    }
}

} // namespace

std::vector<const TDeviceRow*> RoboInterfaceRows()
{
    return DeviceRowList(RoboInterfaceRowTable);
}

Byte RoboPwmLevel(Extended value)
{
    // Tested first, because std::clamp lets NaN through and its conversion to Byte would be
    // undefined.
    if (std::isnan(value))
        return 0;
    // 50 gives 3.5 and so level 4; 7 gives 0.49 and so level 0, which means that small values
    // switch the output off.
    return Byte(std::nearbyint(std::clamp<Extended>(value, 0, 100) * 7 / 100));
}

// ---- Ports

TRoboInterfaceDINPort::TRoboInterfaceDINPort(const AnsiString& caption, Integer firstInput, Byte offset)
    : Offset(offset)
{
    PortName = caption;
    AddRoboLines(*this, "E", firstInput);
    SetInputPort(true);
}

void TRoboInterfaceDINPort::MachEsJetzt()
{
    // Without an area the pins keep their last values.
    if (Area)
        SetPinsFromMask16(Area.Read(Offset));
}

TRoboInterfaceDOUTPort::TRoboInterfaceDOUTPort(const AnsiString& caption, Integer firstOutput, Byte offset)
    : Offset(offset)
{
    PortName = caption;
    AddRoboLines(*this, "O", firstOutput);
    SetInputPort(false);
}

void TRoboInterfaceDOUTPort::MachEsJetzt()
{
    if (Area)
        Area.Write(Offset, Byte(GetPinsAsMask16()));
}

TRoboInterfaceAINPort::TRoboInterfaceAINPort()
{
    PortName = "A1,A2, AY, AY, ...";
    for (const auto& pin : RoboAnalogPins)
        AddPin(pin.Description, pin.ShortName, 0.0L, pin.Max, true).RawMax = 1023;
    SetInputPort(true);
}

void TRoboInterfaceAINPort::MachEsJetzt()
{
    if (!Area)
        return;
    // The last of the sixteen words lies at 2Eh, right below the timers.
    for (std::size_t i = 0; i < Pins.size(); ++i)
        ChannelAt(i).SetRawValue(Area.ReadWord(RoboAnalogOffset + 2 * i));
}

TRoboInterfaceRFPort::TRoboInterfaceRFPort()
{
    PortName = "IR Control";
    for (const char* key : {"T0", "T1", "T2", "T3", "C"})
        AddPin(key, key, 0.0L, 5.0L, false);
    SetInputPort(true);
}

void TRoboInterfaceRFPort::MachEsJetzt()
{
    // Only bits 0 to 4 are keys; the mask drops the rest of the byte.
    if (Area)
        SetPinsFromMask16(Area.Read(RoboInfraredOffset) & 0x1F);
}

TRoboInterfacePWMPort::TRoboInterfacePWMPort()
{
    PortName = "PWM";
    for (Integer n = 1; n <= RoboOutputPins; ++n) {
        const AnsiString name = "PW" + std::to_string(n);
        AddPin(name, name, 0.0L, 100.0L, false);
    }
    SetInputPort(false);
}

void TRoboInterfacePWMPort::MachEsJetzt()
{
    if (!Area)
        return;
    // One byte for each output: PW9 is pin 8 and goes to 58h.
    for (std::size_t i = 0; i < Pins.size(); ++i)
        Area.Write(Offset + i, RoboPwmLevel(ChannelAt(i).GetValue()));
}

TRoboInterfaceTimerPort::TRoboInterfaceTimerPort()
{
    PortName = "Timer";
    for (const auto& pin : RoboTimerPins)
        AddPin(pin.Name, pin.ShortName, 0.0L, 5.0L, false);
    SetInputPort(true);
}

void TRoboInterfaceTimerPort::MachEsJetzt()
{
    if (!Area)
        return;
    // Set as a value, not as a raw value, so the count is not scaled to the pin's range.
    for (std::size_t i = 0; i < Pins.size(); ++i)
        ChannelAt(i).SetValue(Area.ReadWord(RoboTimerOffset + 2 * i));
}

// ---- TRoboInterface

TRoboInterface::TRoboInterface() : TRoboInterface(RoboInterfaceRowTable[0]) {}

// Every port added here must derive from TRoboInterfacePort, since updatePorts casts them all
// without a check.
TRoboInterface::TRoboInterface(const TDeviceRow& row) : TLibraryInterface(row, &LoadFtLibDll, LibraryFiles<TFtLibExports>)
{
    // The interface's own lines, then those of extensions 1..3.
    const char* const modules[] = {"", "ROBO Ext.1: ", "ROBO Ext.2: ", "ROBO Ext.3: "};
    const auto lines = [](const char* prefix, Integer first) {
        return prefix + std::to_string(first) + ".." + prefix + std::to_string(first + 7);
    };
    // Module i reads the byte at offset i: for i = 2 the port is "ROBO Ext.2: E17..E24" at offset
    // 2.
    for (Integer i = 0; i < 4; ++i)
        Ports.push_back(
            std::make_unique<TRoboInterfaceDINPort>(modules[i] + lines("E", 1 + 8 * i), 1 + 8 * i, Byte(i)));
    for (Integer i = 0; i < 4; ++i) {
        // Two outputs drive one motor, so eight outputs are four motors: i = 1 covers O9..O16 and
        // " (M5-M8)".
        const AnsiString motors = " (M" + std::to_string(1 + 4 * i) + "-M" + std::to_string(4 + 4 * i) + ")";
        Ports.push_back(std::make_unique<TRoboInterfaceDOUTPort>(modules[i] + lines("O", 1 + 8 * i) + motors,
                                                                 1 + 8 * i, Byte(FtOutputsStart + i)));
    }
    Ports.push_back(std::make_unique<TRoboInterfaceAINPort>());
    Ports.push_back(std::make_unique<TRoboInterfaceRFPort>());
    Ports.push_back(std::make_unique<TRoboInterfacePWMPort>());
    Ports.push_back(std::make_unique<TRoboInterfaceTimerPort>());
    AddressKey = "Device";
    BuildPinList();
    // Address 0 stands for "Kein", so a new device opens nothing until an interface is chosen.
    Address = 0;
    updatePorts();
}

TRoboInterface::~TRoboInterface()
{
    Disconnect();
}

// The ports hold copies of Area, so this must run after every change of it, or they would go on
// using the former one.
void TRoboInterface::updatePorts()
{
    TIOInterface::updatePorts();
    for (const auto& port : Ports)
        static_cast<TRoboInterfacePort&>(*port).Area = Area;
}

void TRoboInterface::MachEsJetzt()
{
    if (Connected)
        TIOInterface::MachEsJetzt();
}

void TRoboInterface::getKonfigData()
{
    TIOInterface::getKonfigData();
    if (CheckDriver()) {
        TFtLib::Call(&TFtLibExports::InitFtLib);
        TFtLib::Call(&TFtLibExports::InitFtUsbDeviceList);
    }
    if (deviceItems_.empty()) {
        // The row number is the address, so "Kein" has to stay at 0. It also makes the list
        // non-empty, which keeps later calls from building it again.
        deviceItems_.push_back(Translate("Kein"));
        // The count is the library's: no more rows than addresses.
        const Cardinal count = TFtLib::Loaded() ? std::min(FtUsbDeviceCount().value_or(0), RoboMostInterfaces) : 0;
        for (Cardinal n = 1; n <= count; ++n) {
            const Cardinal handle = TFtLib::Call(&TFtLibExports::GetFtUsbDeviceHandle, Byte(n - 1)).value_or(0);
            const char* name = TFtLib::Call(&TFtLibExports::GetFtLongNameStrg, handle).value_or(nullptr);
            // A missing name becomes an empty text, as a null pointer must not be appended to a
            // string.
            deviceItems_.push_back("Interface #" + std::to_string(n) + "-" + (name ? name : ""));
        }
    }
    SetPinEditorPorts(Ports);
}

std::span<const TDeviceField> TRoboInterface::Fields() const
{
    return RoboFields;
}

Integer TRoboInterface::showKonfigDialog()
{
    if (TFtLib::Loaded())
        return TIOInterface::showKonfigDialog();
    restoreKonfigData();
    return mrCancel;
}

void TRoboInterface::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    BuildPinList();
}

// The order is fixed: initialise the library, list the devices, get the handle, open, start the
// transfer, fetch the area. Each early return before the opening leaves Connected as it was.
void TRoboInterface::SimStart()
{
    if (!CheckDriver())
        return;
    TFtLib::Call(&TFtLibExports::InitFtLib);
    TFtLib::Call(&TFtLibExports::InitFtUsbDeviceList);
    // Address n is the library's list entry n - 1; "Kein" opens nothing.
    const Integer entry = (Address & 0xFF) - 1;
    // An address with low byte 3 gives entry 2; low byte 0 gives -1 and ends here.
    if (entry < 0)
        return;
    Handle = TFtLib::Call(&TFtLibExports::GetFtUsbDeviceHandle, Byte(entry)).value_or(0);
    // A call that could not be made returns no value, which does not equal 0 and so counts as not
    // opened.
    Connected = TFtLib::Call(&TFtLibExports::OpenFtUsbDevice, Handle) == Cardinal(0);
    if (!Connected)
        return;
    SetFtDistanceSensor(Handle);
    TFtLib::Call(&TFtLibExports::StartFtTransferArea, Handle, nullptr);
    Area = TFtTransferArea(TFtLib::Call(&TFtLibExports::GetFtTransferAreaAddress, Handle).value_or(nullptr));
    // An interface without an area to exchange is left out of the run.
    if (!Area) {
        // Connected is already true here, so this stops the transfer and closes the device again.
        Disconnect();
        return;
    }
    TIOInterface::SimStart();
    // Only now do the ports receive the area that was fetched above.
    updatePorts();
}

void TRoboInterface::SimStop()
{
    // The base class stops first, while the area is still valid; the library is released after
    // that.
    TIOInterface::SimStop();
    Disconnect();
}

void TRoboInterface::Disconnect()
{
    // Connected guards the library calls, so a second call, as from the destructor after a stop,
    // closes nothing twice.
    if (TFtLib::Loaded() && Connected) {
        TFtLib::Call(&TFtLibExports::StopFtTransferArea, Handle);
        TFtLib::Call(&TFtLibExports::CloseFtDevice, Handle);
    }
    // The area is the library's only until it was stopped: no port keeps it.
    Connected = false;
    Area = TFtTransferArea();
    updatePorts();
}
