#include "drivers/vendors/chromoflex/IO_ChromoFlex.h"

#include "platform/AnsiUtf8.h"
#include "platform/DeviceBytes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Byte FrameStart = 0xCA;
constexpr Extended MostAddress = 16777215;
constexpr std::size_t MostData = 65535;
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
    if (!(value > 0))
        return 0;
    return static_cast<Cardinal>(std::nearbyint(std::min(value, most)));
}

} // namespace

std::vector<const TDeviceRow*> ChromoFlexRows()
{
    return DeviceRowList(ChromoFlexDeviceRows);
}

std::string ChromoFlexFrame(Extended address, Extended command, std::string_view data)
{
    const Cardinal adr = RoundedWithin(address, MostAddress);
    const Cardinal cmd = RoundedWithin(command, 255);
    data = data.substr(0, MostData);
    std::string frame{static_cast<char>(FrameStart),      static_cast<char>(adr >> 16),
                      static_cast<char>(adr >> 8),        static_cast<char>(adr),
                      static_cast<char>(data.size() >> 8), static_cast<char>(data.size()),
                      static_cast<char>(cmd)};
    frame += data;
    Word crc = 0xFFFF;
    for (const char c : frame)
        crc = Crc16ModbusStep(static_cast<Byte>(c), crc);
    frame += static_cast<char>(crc >> 8);
    frame += static_cast<char>(crc & 0xFF);
    return frame;
}

std::string ChromoFlexEscaped(std::string_view frame)
{
    std::string sent(frame.substr(0, 1));
    for (const char c : frame.substr(std::min<std::size_t>(1, frame.size())))
        ChromoFlexEscaping.Append(sent, static_cast<Byte>(c));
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
    if (!TakeFallingEdge(ChannelAt(CfClock).LastLevel, ChannelAt(CfClock).GetLogic()))
        return;
    Transport().Write(TDeviceBytes(ChromoFlexEscaped(ChromoFlexFrame(
        ChannelAt(CfAddress).GetValue(), ChannelAt(CfCommand).GetValue(), TDeviceBytes::FromText(ChannelAt(CfData).Text).View()))));
}

TChromoFlex::TChromoFlex() : TChromoFlex(ChromoFlexDeviceRows[0].Device) {}

TChromoFlex::TChromoFlex(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    Ports.push_back(std::make_unique<TChromoFlexOutPort>());
    BuildPinList();
    updatePorts();
}
