/*
 * Holds what converters wired to a serial port's UART registers have in common: the device, a
 * table of its variants and helpers for register access. One device class covers every row of the
 * table; the row's MakePort creates the port object that knows the converter's protocol, and
 * PortSpan tells the base class how many I/O ports the device occupies. Out and Change take a
 * repeat count that stretches a signal by writing it several times.
 */
#include "drivers/vendors/common/UartConverter.h"

#include "drivers/vendors/conrad/IO_8KanalInterface.h"
#include "drivers/vendors/elv/IO_ADS12.h"
#include "drivers/vendors/serai/SeraiPorts.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"

namespace {

const TUartConverterRow UartConverterRowTable[] = {
    {.Device = {.Class = DeviceRowClass<TUartConverter>("TSerai18"),
                .PortName = {"SERAI 1-8"},
                .Praefix = "SE-",
                .BiboName = {"SERAI 1-8"},
                .Beschriftung = {""},
                .ListAtEnd = 1,
                .OlderName = "TBTSERAI18"},
     .PortSpan = 7,
     .MakePort = &MakeUartConverterPort<TSerai18AInPort>},
    {.Device = {.Class = DeviceRowClass<TUartConverter>("TSerai610"),
                .PortName = {"SERAI 6-10"},
                .Praefix = "S610-",
                .BiboName = {"SERAI 6-10"},
                .Beschriftung = {"SERAI 6-10"},
                .ListAtEnd = 1,
                .OlderName = "TBTSERAI610"},
     .PortSpan = 7,
     .MakePort = &MakeUartConverterPort<TSerai610AInPort>},
    {.Device = {.Class = DeviceRowClass<TUartConverter>("TSerai812"),
                .PortName = {"SERAI 8-12"},
                .Praefix = "S812-",
                .BiboName = {"SERAI 8-12"},
                .Beschriftung = {"SERAI 8-12"},
                .ListAtEnd = 1,
                .OlderName = "TBTSERAI812"},
     .PortSpan = 7,
     .MakePort = &MakeUartConverterPort<TSerai812AInPort>},
    {.Device = {.Class = DeviceRowClass<TUartConverter>("T8KanalInterface"),
                .PortName = {"Conrad 8-Kanal-Interface", "Conrad 8-Channel-Interface", "Interface Conrad 8 Canaux"},
                .Praefix = "C8K",
                .BiboName = {"CONRAD\r8-Kanal", "CONRAD\r8-Channel", "CONRAD\r8 Canaux"},
                .Beschriftung = {"Conrad-8"},
                .ListAtEnd = 1,
                .OlderName = "TBTConrad8"},
     .PortSpan = 7,
     .MakePort = &MakeUartConverterPort<T8KanalInterfaceAInPort>},
    // B .. B + 8: one port beyond the UART's eight.
    {.Device = {.Class = DeviceRowClass<TUartConverter>("TADS12"),
                .PortName = {"ADS 12 AD-Wandler", "ADS 12 AD-Converter", "Convertisseur A/N ADS12"},
                .Praefix = "ADS",
                .BiboName = {"ELV - ADS12"},
                .Beschriftung = {"ELV - ADS12"},
                .ListAtEnd = 1,
                .OlderName = "TBTADS12"},
     .PortSpan = 9,
     .MakePort = &MakeUartConverterPort<TADS12AInPort>},
};

} // namespace

// The pointers lead into the static table and stay valid while the program runs; FamilyRow later
// gets from such a Device back to the row around it.
std::vector<const TDeviceRow*> UartConverterRows()
{
    std::vector<const TDeviceRow*> rows;
    for (const TUartConverterRow& row : UartConverterRowTable)
        rows.push_back(&row.Device);
    return rows;
}

// ---- Port

TUartConverterPort::TUartConverterPort(const TPortAccess& access) : access_(access)
{
    clearPins();
    PortName = ByLanguage("Analogeingänge"_ansi, "Analogue inputs", "Entrées analogiques"_ansi);
}

void TUartConverterPort::Out(Integer offset, Byte value, Integer times) const
{
    // Each pass writes the same value again, so only the duration changes; a count of 0 writes
    // nothing.
    for (Integer k = 0; k < times; ++k)
        access_.PortWriteByte(Address + offset, value);
}

void TUartConverterPort::Change(Integer offset, Byte bits, bool on, Integer times) const
{
    // The register is read once and its other bits are kept: from 0x03, switching bits 0x02 off
    // writes 0x01, as often as asked.
    const Byte value = In(offset);
    Out(offset, on ? Byte(value | bits) : Byte(value & ~bits), times);
}

void TUartConverterPort::Pause() const
{
    // The values read are dropped; the time two register reads take is the pause.
    In(UartRbr);
    In(UartRbr);
}

TPin& TUartConverterPort::AddInput(const AnsiString& description, const AnsiString& shortName, Extended min,
                                   Extended max, Word rawMax, bool configurable)
{
    TPin& pin = AddPin(description, shortName, min, max, configurable);
    // Raw readings start at 0, and rawMax is the count that stands for max.
    pin.RawMin = 0;
    pin.RawMax = rawMax;
    SetInputPort(true);
    return pin;
}

// ---- Device

TUartConverter::TUartConverter() : TUartConverter(UartConverterRowTable[0].Device) {}

TUartConverter::TUartConverter(const TDeviceRow& row)
    : TTVicInterface(row, FamilyRow<TUartConverterRow>(row).PortSpan)
{
    IdleWithoutAccess = true;
    // The row's factory supplies the only port, so it must run before the pin list is built. The
    // device takes no inputs from the circuit, hence the zero count below, and it starts at the
    // address of COM1.
    Ports.push_back(FamilyRow<TUartConverterRow>(row).MakePort(Access));
    BuildPinList();
    InputCount = 0;
    Address = 0x3F8;
    updatePorts();
}

void TUartConverter::getKonfigData()
{
    TTVicInterface::getKonfigData();
    AddAddressRows("COM1=03F8 COM2=02F8 COM3=03E8 COM4=02E8", "[COM]");
}

void TUartConverter::applyKonfigData()
{
    TTVicInterface::applyKonfigData();
    // The text is hexadecimal, so 02F8 becomes 0x2F8; updatePorts has to follow, as it does after
    // the constructor's assignment.
    Address = HexToWord(AddressText);
    updatePorts();
}
