#include "drivers/vendors/common/IO_UserInterface.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/Stream.h"

#include <algorithm>

namespace {

constexpr std::size_t UserBytesPerStep = 10000;
constexpr std::size_t SeparatorInt = 8;   // the first channel's driver integer holding the separator

const TModuleRow UserDeviceRows[] = {
    {.Device = {.Class = DeviceRowClass<TUserInterface>("TUserInterface"),
                .PortName = {"User Interface"},
                .Praefix = "UI-",
                .BiboName = {"User Interface"},
                .Beschriftung = {"COM"},
                .HelpContext = 37250}},
};

AnsiString ChannelsCaption()
{
    return ByLanguage("Kanäle"_ansi, "Channels", "Canaux");
}

// A line row of the serial base on the device's own index, which its record
// keeps: a change goes to the line as well.
template <Integer TUserInterface::*Index, std::size_t LineRow>
constexpr TDeviceField OwnLineRow = [] {
    TDeviceField row = SerialLineRows[LineRow];
    row.Access = {
        .Get = [](const TIOPort& device) { return static_cast<const TUserInterface&>(device).*Index; },
        .Set =
            [](TIOPort& device, Integer index) {
                static_cast<TUserInterface&>(device).*Index = index;
                SerialLineRows[LineRow].Access.Set(device, index);
            },
    };
    return row;
}();

// The line, then the channels: their count remakes them, the separator is
// kept in the first channel's driver value.
const TDeviceField UserInterfaceFields[] = {
    SerialLineRows[0],
    OwnLineRow<&TUserInterface::BaudIndex, 1>,
    OwnLineRow<&TUserInterface::DataBitsIndex, 2>,
    OwnLineRow<&TUserInterface::ParityIndex, 3>,
    OwnLineRow<&TUserInterface::StopBitsIndex, 4>,
    {.Place = TFieldPlace::Heading, .Caption = {"Kanäle"_ansi, "Channels", "Canaux"}},
    {.Access = {.Get = [](const TIOPort& device) -> Integer {
                    return Integer(static_cast<const TUserInterface&>(device).In().Pins.size());
                },
                .Set = [](TIOPort& device,
                          Integer count) { static_cast<TUserInterface&>(device).In().SetChannelCount(count); }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Kanäle"_ansi, "Channels", "Canaux"},
     .Min = 1,
     .Max = TUserInterfacePort::MaxChannels},
    {.Access = FieldIn<TUserInterface, &TUserInterface::In, &TUserInterfacePort::Separator>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"ASCII-Separator"},
     .MaxLength = 1},
};

} // namespace

std::vector<const TDeviceRow*> UserInterfaceRows()
{
    return DeviceRowList(UserDeviceRows);
}

// ---- TUserInterfacePort

TUserInterfacePort::TUserInterfacePort()
{
    PortName = ChannelsCaption();
    SetChannelCount(1);
}

void TUserInterfacePort::SetChannelCount(Integer count)
{
    count = std::clamp(count, 1, MaxChannels);
    clearPins();
    const AnsiString channel = ByLanguage("Kanal ", "Channel ", "Canal ");
    for (Integer n = 1; n <= count; ++n)
        AddPin(channel + std::to_string(n), "CH" + std::to_string(n), 0.0L, 5.0L, false);
    SetInputPort(true);
}

void TUserInterfacePort::SimStart()
{
    TSerialPort::SimStart();
    Refused.Start();
    if (Comm && Comm->Port() != NoPort)
        Transport().Purge();
}

void TUserInterfacePort::TakeBytes(const TDeviceBytes& bytes)
{
    // Lines end with a line feed or a carriage return (taken as a line
    // feed); an empty line is none.
    TDeviceBytes fed;
    fed.Reserve(bytes.Size());
    for (const Byte b : bytes)
        fed.Append(b == '\r' ? Byte('\n') : b);
    ValueLines.Feed(LineText, fed, &Refused);
    while (const std::optional<TDeviceBytes> line = ValueLines.Take(LineText, &Refused))
        if (!line->Empty())
            SetChannelsFromLine(*this, *line, ValueLineSeparator(Separator, '\\'));
}

void TUserInterfacePort::MachEsJetzt()
{
    if (!Comm || Comm->Port() == NoPort)
        return;
    TakeBytes(Transport().Read(UserBytesPerStep));
    // Every channel's value again: its time stamp tells when the receiver last looked.
    for (const auto& pin : Pins)
        pin->SetValue(pin->Value);
}

std::optional<TRefusedReport> TUserInterfacePort::RefusedReport()
{
    return Refused.Report(ByLanguage<const char*>("des Geräts"_ansi, "of the device", "de l'appareil"));
}

// ---- TUserInterface

TUserInterface::TUserInterface() : TUserInterface(UserDeviceRows[0].Device) {}

TUserInterface::TUserInterface(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    Ports.push_back(std::make_unique<TUserInterfacePort>());
    BuildPinList();
    Address = 0;
    updatePorts();
}

void TUserInterface::setDefaultComParams()
{
    TCate& comm = GetComm();
    if (comm.Port() != NoPort)
        comm.SetPort(NoPort);
    comm.SetBaudRate(BaudIndex);
    comm.SetDatabits(static_cast<TDataBits>(DataBitsIndex));
    comm.SetParity(static_cast<TParity>(ParityIndex));
    comm.SetStopbits(static_cast<TStopBits>(StopBitsIndex));
    comm.SetMultimeter(false);
    comm.SetBisteGDM(false);
}

std::span<const TDeviceField> TUserInterface::Fields() const
{
    return UserInterfaceFields;
}

void TUserInterface::writeToStream(TStream& stream, TWriter& writer)
{
    TUserInterfacePort& in = In();
    if (in.Separator.empty())
        in.Separator = "\\";
    // Its code is the byte it is on the line, as the device sends it.
    in.ChannelAt(0).DriverInts[SeparatorInt] = ValueLineSeparator(in.Separator, '\\');
    BuildPinList();   // the device's copy of the channel carries it too
    TIOInterface::writeToStream(stream, writer);
    for (const Integer value : {ComNumber, BaudIndex, DataBitsIndex, StopBitsIndex, ParityIndex})
        writer.WriteInteger(value);
}

void TUserInterface::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    const Integer com = reader.ReadInteger();
    // Indexes outside their tables keep the present settings.
    const auto within = [&](Integer& index, Integer count) {
        const Integer stored = reader.ReadInteger();
        if (stored >= 0 && stored < count)
            index = stored;
    };
    within(BaudIndex, static_cast<Integer>(BaudRateList().size()));
    within(DataBitsIndex, static_cast<Integer>(DataBitsList().size()));
    within(StopBitsIndex, static_cast<Integer>(StopBitsList().size()));
    within(ParityIndex, static_cast<Integer>(ParityList().size()));
    Address = ComNumber;
    SetComPort(com);
    updatePorts();
    TUserInterfacePort& in = In();
    const Integer code = in.Pins.empty() ? 0 : in.ChannelAt(0).DriverInts[SeparatorInt];
    in.Separator = code > 0 && code < 256 ? TDeviceBytes::Of(Byte(code)).Text() : AnsiString("\\");
    // More channels than offered damage nothing: the port keeps at most its limit.
    if (static_cast<Integer>(in.Pins.size()) > TUserInterfacePort::MaxChannels) {
        in.Pins.resize(TUserInterfacePort::MaxChannels);
        BuildPinList();
    }
}
