/*
 * Builds and sends ChromoFlex frames from four input values of the circuit: address, command, data
 * text and clock. On a falling clock edge MachEsJetzt passes the first three to ChromoFlexFrame,
 * which limits them and adds length and CRC, then to ChromoFlexEscaped, and writes the result to
 * the serial line. The order matters, because length and CRC describe the frame before escaping.
 */
#include "drivers/vendors/chromoflex/IO_ChromoFlex.h"

#include "platform/AnsiUtf8.h"
#include "platform/DeviceBytes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Byte FrameStart = 0xCA;
constexpr Extended MostAddress = 16777215;
constexpr std::size_t MostData = 65535;
// Channel indexes, which must match the order of the AddPin calls in the port's constructor.
enum : std::size_t { CfAddress, CfCommand, CfData, CfClock };

const TModuleRow ChromoFlexDeviceRows[] = {
    {.Device = {.Class = DeviceRowClass<TChromoFlex>("TChromoFlex"),
                .PortName = {"ChromoFlex"},
                .Praefix = "USP3-",
                .BiboName = {"ChromoFlex"},
                .Beschriftung = {"ChromoFlex"},
                .HelpContext = 37230,
                .ListAtEnd = 1},
     .Line = {.Baud = 9600},
     .ComInteger = true},
};

Cardinal RoundedWithin(Extended value, Extended most)
{
    // Written as a negated test so that NaN gives 0 too, along with zero and negative values.
    if (!(value > 0))
        return 0;
    // Limited before the conversion, so a huge value cannot overflow it: a command of 300 becomes
    // 255. Halves go to the even number in the default rounding mode, 2.5 to 2 and 3.5 to 4.
    return static_cast<Cardinal>(std::nearbyint(std::min(value, most)));
}

} // namespace

std::vector<const TDeviceRow*> ChromoFlexRows()
{
    return DeviceRowList(ChromoFlexDeviceRows);
}

TDeviceBytes ChromoFlexFrame(Extended address, Extended command, const TDeviceBytes& data)
{
    const Cardinal adr = RoundedWithin(address, MostAddress);
    const Cardinal cmd = RoundedWithin(command, 255);
    // Cut before the length is taken; 65536 bytes would otherwise announce a length of 0 in the
    // two-byte field.
    const TDeviceBytes sent = data.Part(0, MostData);
    // Address 1, command 2 and data "AB" give CA 00 00 01 00 02 02 41 42, before the CRC.
    TDeviceBytes frame = TDeviceBytes::Of({FrameStart, Byte(adr >> 16), Byte(adr >> 8), Byte(adr),
                                           Byte(sent.Size() >> 8), Byte(sent.Size()), Byte(cmd)});
    frame += sent;
    Word crc = 0xFFFF;
    for (const Byte b : frame)
        crc = Crc16ModbusStep(b, crc);
    frame.Append(Byte(crc >> 8)).Append(Byte(crc & 0xFF));
    return frame;
}

TDeviceBytes ChromoFlexEscaped(const TDeviceBytes& frame)
{
    // The start byte goes out unescaped, so CA appears on the line only where a frame begins: CA
    // 00 CA becomes CA 00 CB 00.
    TDeviceBytes sent = frame.Part(0, 1);
    for (const Byte b : frame.Part(1))
        ChromoFlexEscaping.Append(sent, b);
    return sent;
}

TChromoFlexOutPort::TChromoFlexOutPort()
{
    PortName = "USP3 frame";
    AddPin("Address", "ADR", 0.0L, 5.0L, false);
    AddPin("Command", "CMD", 0.0L, 5.0L, false);
    AddPin("Data string", "$DTA", 0.0L, 5.0L, false);
    AddPin("Clock", "CLK", 0.0L, 5.0L, false);
    SetInputPort(false);
}

void TChromoFlexOutPort::MachEsJetzt()
{
    if (!Comm || Comm->Port() == NoPort)
        return;
    // Reached only with a port, so the clock is not sampled while there is none.
    if (!TakeFallingEdge(ChannelAt(CfClock).LastLevel, ChannelAt(CfClock).GetLogic()))
        return;
    Transport().Write(ChromoFlexEscaped(ChromoFlexFrame(ChannelAt(CfAddress).GetValue(), ChannelAt(CfCommand).GetValue(),
                                                        TDeviceBytes::FromText(ChannelAt(CfData).Text))));
}

TChromoFlex::TChromoFlex() : TChromoFlex(ChromoFlexDeviceRows[0].Device) {}

TChromoFlex::TChromoFlex(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    Ports.push_back(std::make_unique<TChromoFlexOutPort>());
    BuildPinList();
    updatePorts();
}
