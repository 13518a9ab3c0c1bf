/*
 * Gives the converter boxes their register helpers and builds the device around the port its row
 * names. A port reaches the UART at its own Address plus a register offset, through the access
 * object that the device hands to MakePort. The specific port classes do the bit clocking with
 * these helpers.
 */
#include "drivers/vendors/UartConverter.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"

namespace {

constexpr auto ComAddressRows =
    PortAddressRows("COM1=03F8 COM2=02F8 COM3=03E8 COM4=02E8", {"Adresse [COM]", "Address [COM]", "Adresse [COM]"});

} // namespace

// ---- Port

TUartConverterPort::TUartConverterPort(const TPortAccess& access) : access_(access)
{
    clearPins();
    PortName = ByLanguage("Analogeingänge"_ansi, "Analogue inputs", "Entrées analogiques"_ansi);
}

void TUartConverterPort::Out(Integer offset, Byte value, Integer times) const
{
    for (Integer k = 0; k < times; ++k)
        access_.PortWriteByte(Address + offset, value);
}

void TUartConverterPort::Change(Integer offset, Byte bits, bool on, Integer times) const
{
    // Bits not named keep their state: a register at 0x03 with UartDtr switched off is written as
    // 0x02, so RTS stays set.
    const Byte value = In(offset);
    Out(offset, on ? Byte(value | bits) : Byte(value & ~bits), times);
}

void TUartConverterPort::Pause() const
{
    In(UartRbr);
    In(UartRbr);
}

TPin& TUartConverterPort::AddInput(const AnsiString& description, const AnsiString& shortName, Extended min,
                                   Extended max, Word rawMax, bool configurable)
{
    TPin& pin = AddPin(description, shortName, min, max, configurable);
    pin.RawMin = 0;
    pin.RawMax = rawMax;
    SetInputPort(true);
    return pin;
}

// ---- Device

TUartConverter::TUartConverter(const TDeviceRow& row)
    : TTVicInterface(row, FamilyRow<TUartConverterRow>(row).PortSpan)
{
    IdleWithoutAccess = true;
    // The port stores a reference to Access, not a copy, so Access must live as long as the port.
    Ports.push_back(FamilyRow<TUartConverterRow>(row).MakePort(Access));
    BuildPinList();
    InputCount = 0;
    // The first address of the heading, COM1. It is set before updatePorts so that the call finds
    // both the port and its address in place.
    Address = 0x3F8;
    updatePorts();
}

std::span<const TDeviceField> TUartConverter::BaseFields() const
{
    return ComAddressRows;
}

std::vector<const TDeviceRow*> UartConverterDeviceRows(std::span<const TUartConverterRow> table)
{
    return DeviceRowList(table);
}
