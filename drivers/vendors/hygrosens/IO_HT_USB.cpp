/*
 * Runs two kinds of USB card on one scheme: a shared base finds the card's slot through its
 * library's function table, opens it for the run and closes it afterwards, while the ports make
 * the transfers. The ports hold references to the base's slot member, so a slot found by
 * openDevice reaches them without rebuilding. A run needs the order openDevice, SimStart, steps,
 * SimStop. On the relay card the output port makes the one transfer and keeps the answered byte
 * for the input port; on the IN32-OUT32 the two ports transfer separately, by turns.
 */
#include "drivers/vendors/hygrosens/IO_HT_USB.h"

#include "dialogs/DLG_Default.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/Clock.h"

#include <array>
#include <string>

namespace {

// The constructors without arguments pick their row by position, 0 for the relay card and 1 for
// the IN32-OUT32, so the order here must match them.
const TDeviceRow HygrosensUSBRowTable[] = {
    {.Class = DeviceRowClass<THT_USB_REL>("THT_USB_REL"),
     .PortName = {"USB-Relaiskarte", "USB relay card", "Carte relais USB"},
     .Praefix = "USBREL-",
     .BiboName = {"HYGROSENS\rREL8HC-IN8-USB"},
     .Beschriftung = {"REL8HC-IN8-USB"},
     .HelpContext = 37000},
    {.Class = DeviceRowClass<THT_USB_32In32Out>("THT_USB_32In32Out"),
     .PortName = {"USB IN32-OUT32"},
     .Praefix = "USB32-",
     .BiboName = {"HYGROSENS\rIN32-OUT32"},
     .Beschriftung = {"HYGROSENS USB IN32-OUT32"},
     .HelpContext = 48230},
};

constexpr Cardinal HygrosensPaceMs = 100;

// The card's number is the device's.
const TDeviceField HygrosensUSBFields[] = {
    {.Access = FieldOf<TIOPort, &TIOPort::Address>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Karte # [0..31]", "Card # [0..31]", "Carte # [0..31]"},
     .Min = 0,
     .Max = 31,
     .Width = 60,
     .Outside = TOutside::Keep},   // the card search takes any stored number
};

} // namespace

std::vector<const TDeviceRow*> HygrosensUSBRows()
{
    return DeviceRowList(HygrosensUSBRowTable);
}

// Appends to the pins already there, which is why the ports' constructors call clearPins first.
// The range 1..8 with "R" gives R1 to R8; a first above last adds nothing.
void AddHygrosensPins(TIOPort& port, Integer first, Integer last, const AnsiString& description,
                      const AnsiString& shortName)
{
    for (Integer n = first; n <= last; ++n)
        port.AddPin(description + std::to_string(n), shortName + std::to_string(n), 0.0L, 5.0L, false);
}

bool THygrosensGate::Due()
{
    const Cardinal now = GetTickCount();
    // A mark of 4294967290 with the count wrapped to 5 becomes 5: this call is not due, and the
    // next exchange waits until tick 106.
    if (now < Mark)
        Mark = now;
    // The limit itself still waits: with a mark of 1000 the port is due at 1101, not at 1100.
    if (now - Mark <= HygrosensPaceMs)
        return false;
    Mark = now;
    return true;
}

void THygrosensGate::Restart()
{
    Mark = GetTickCount();
}

// ---- Relay card ports

THT_USB_RELDOutPort::THT_USB_RELDOutPort(THygrosensByteExchange exchange, const Byte& slot)
    : exchange_(exchange), slot_(slot)
{
    clearPins();
}

void THT_USB_RELDOutPort::MachEsJetzt()
{
    // Running is asked before Due because Due moves the mark, so a stopped port does not use up
    // its turn. Without a slot the mark still moves, but nothing is sent.
    if (!Running || !Gate.Due() || slot_ == NoHygrosensSlot)
        return;
    // A failed exchange answers no value; InputByte then keeps the last good byte for the input
    // port.
    if (const auto inputs = exchange_(slot_, Byte(GetPinsAsMask16())))
        InputByte = Byte(*inputs);
}

THT_USB_RELDInPort::THT_USB_RELDInPort(const Byte& inputByte) : inputByte_(inputByte)
{
    clearPins();
}

// Needs no gate because it makes no transfer. The byte it shows is 0 until the first exchange has
// succeeded.
void THT_USB_RELDInPort::MachEsJetzt()
{
    if (Running)
        SetPinsFromMask16(inputByte_);
}

// ---- The card of any of the three libraries

THygrosensUSB::THygrosensUSB() = default;

// Loaded when the run is prepared; without it the search finds nothing and
// the card stays closed without a word.
THygrosensUSB::THygrosensUSB(const TDeviceRow& row, const THygrosensLibrary& library)
    : TLibraryInterface(row, {.Load = library.Load,
                              .Settings = TLibraryBinding::TSettings::Shown,
                              .LoadWhenPlaced = false,
                              .Files = library.Files}),
      Library(&library)
{
    Address = 0;
    AddressKey = "Device";
}

std::span<const TDeviceField> THygrosensUSB::BaseFields() const
{
    return HygrosensUSBFields;
}

void THygrosensUSB::openDevice()
{
    TIOInterface::openDevice();
    // A device made by the constructor without arguments has no library and keeps NoHygrosensSlot.
    if (!Library)
        return;
    // The library is bound before the search, which finds no card without it. The search result
    // replaces the slot of the previous run, so a card that has changed its slot is found again.
    LoadLibrary();
    HygrosensSlot = Library->Find(Byte(Address));
}

void THygrosensUSB::SimStart()
{
    updatePorts();
    if (Library && HygrosensSlot != NoHygrosensSlot)
        Library->Open(HygrosensSlot);
    TIOInterface::SimStart();
}

void THygrosensUSB::SimStop()
{
    // The reverse of the start: the base stops first, while the slot is still open.
    TIOInterface::SimStop();
    if (Library && HygrosensSlot != NoHygrosensSlot)
        Library->Close(HygrosensSlot);
}

// ---- Relay card

THT_USB_REL::THT_USB_REL() : THT_USB_REL(HygrosensUSBRowTable[0]) {}

THT_USB_REL::THT_USB_REL(const TDeviceRow& row) : THygrosensUSB(row, Usb8IoLibrary)
{
    auto relays = std::make_unique<THT_USB_RELDOutPort>(Usb8IoExchange, HygrosensSlot);
    relays->PortName = ByLanguage("Relais", "Relays", "Relais");
    AddHygrosensPins(*relays, 1, 8, ByLanguage("Relais ", "Relay ", "Relais "), "R");
    relays->SetInputPort(false);
    // The input port refers to a byte inside the relay port. Moving the unique_ptr into Ports
    // leaves that object where it is, so the reference holds as long as the relay port stays in
    // the list.
    auto inputs = std::make_unique<THT_USB_RELDInPort>(relays->InputByte);
    inputs->PortName = ByLanguage("Digitaleingänge"_ansi, "Digital inputs", "Entrées digitales"_ansi);
    AddHygrosensPins(*inputs, 0, 7, "Digital IN ", "DI");
    inputs->SetInputPort(true);
    Ports.push_back(std::move(relays));
    Ports.push_back(std::move(inputs));
    BuildPinList();
    updatePorts();
}

// ---- IN32-OUT32

THT_USB_32In32OutDOutPort::THT_USB_32In32OutDOutPort(const Byte& slot) : slot_(slot)
{
    clearPins();
    PortName = ByLanguage("Digitalausgänge"_ansi, "Digital outputs", "Sorties digitales");
    AddHygrosensPins(*this, 1, 32, "OUT ", "DO");
    SetInputPort(false);
}

void THT_USB_32In32OutDOutPort::MachEsJetzt()
{
    if (!Running || !Gate.Due() || slot_ == NoHygrosensSlot)
        return;
    // The card takes a block of six bytes; the last two carry nothing and go as zero.
    const Cardinal outputs = GetPinsAsMask32();
    // Lowest byte first: a mask of 0x04030201 goes out as 01 02 03 04 00 00.
    const std::array<Byte, 6> block = {Byte(outputs), Byte(outputs >> 8), Byte(outputs >> 16), Byte(outputs >> 24),
                                       0, 0};
    TUsb32Io::Call(&TUsb32IoExports::PB_WriteBlockInc, slot_, 0, block.data(), Integer(block.size()));
}

THT_USB_32In32OutDInPort::THT_USB_32In32OutDInPort(const Byte& slot) : slot_(slot)
{
    clearPins();
    PortName = ByLanguage("Digitaleingänge"_ansi, "Digital inputs", "Entrées digitales"_ansi);
    AddHygrosensPins(*this, 0, 31, "IN ", "DI");
    SetInputPort(true);
}

void THT_USB_32In32OutDInPort::MachEsJetzt()
{
    if (!Running || !Gate.Due() || slot_ == NoHygrosensSlot)
        return;
    std::array<Byte, 4> block{};
    // Both the call and the library's own error answer must be good before the block is used;
    // otherwise the zeros it was filled with would reach the pins.
    if (!TUsb32Io::Call(&TUsb32IoExports::PB_ReadBlockInc, slot_, 0, block.data(), Integer(block.size())) ||
        !Usb32IoLibrary.Succeeded(slot_))
        return;
    // Each byte is widened to Cardinal before the shift, since a plain Byte would become a signed
    // int and 0x80 << 24 would run into its sign bit.
    SetPinsFromMask32(Cardinal(block[0]) | Cardinal(block[1]) << 8 | Cardinal(block[2]) << 16 |
                      Cardinal(block[3]) << 24);
}

THT_USB_32In32Out::THT_USB_32In32Out() : THT_USB_32In32Out(HygrosensUSBRowTable[1]) {}

THT_USB_32In32Out::THT_USB_32In32Out(const TDeviceRow& row) : THygrosensUSB(row, Usb32IoLibrary)
{
    // The position counts: SimStart casts entry 0 to the output port and entry 1 to the input
    // port, and CurrentPort uses the same numbers.
    Ports.push_back(std::make_unique<THT_USB_32In32OutDOutPort>(HygrosensSlot));
    Ports.push_back(std::make_unique<THT_USB_32In32OutDInPort>(HygrosensSlot));
    BuildPinList();
    updatePorts();
}

void THT_USB_32In32Out::SimStart()
{
    // Each run begins with the outputs, and the restarted gates hold back both ports' first
    // transfers until more than 100 ms have passed.
    CurrentPort = 0;
    static_cast<THT_USB_32In32OutDOutPort&>(*Ports[0]).Gate.Restart();
    static_cast<THT_USB_32In32OutDInPort&>(*Ports[1]).Gate.Restart();
    THygrosensUSB::SimStart();
}

void THT_USB_32In32Out::MachEsJetzt()
{
    // A port is reached at every second step only. With steps of 20 ms it is asked every 40 ms, so
    // its gate lets it through after 120 ms.
    Ports[std::size_t(CurrentPort)]->MachEsJetzt();
    CurrentPort = 1 - CurrentPort;
}
