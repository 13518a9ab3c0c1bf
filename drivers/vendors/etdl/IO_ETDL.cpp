/*
 * Runs digital reads, digital writes and analogue reads of Ethernet modules as devices of the
 * circuit. A TETDLInterface takes a row of EtdlRowTable, builds one TETDLPort from it, opens or
 * joins the library's connection in SimStart and hands the connected flag to the port. From then
 * on the port's MachEsJetzt starts a Transfer once the request delay is over, and Transfer moves
 * data between the library and the pins or the analogue channel. EtdlBusy is one flag for all
 * ports, so a transfer of one device holds back those of the others.
 */
#include "drivers/vendors/etdl/IO_ETDL.h"

#include "dialogs/DLG_Default.h"
#include "drivers/vendors/SerialModule.h"
#include "engine/Globals.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <algorithm>
#include <charconv>
#include <string>

bool EtdlBusy = false;

namespace {

// The cast is unchecked, so the device must be a TETDLInterface. Port() hands out a mutable port
// even from a const device, which the setters in EtdlFields rely on.
TETDLPort& EtdlPortOf(const TIOPort& device)
{
    return static_cast<const TETDLInterface&>(device).Port();
}

// The row takes at most 15 characters; a stored text of any length reads.
void EtdlIpRow(const TIOPort&, TDeviceField& row)
{
    row.MaxLength = 15;
}

// An analogue input's type and channel rows; the other kinds have none.
void EtdlAnalogRow(const TIOPort& device, TDeviceField& row)
{
    if (EtdlPortOf(device).Kind != TEtdlKind::ReadAI)
        row.Caption[0] = nullptr;
}

// The record after the device's: the module's address, its number and the
// request delay. An analogue input's type and channel are its channel's
// driver integers, which the channel record holds.
const TDeviceField EtdlFields[] = {
    {.Place = TFieldPlace::Heading, .Caption = {"ETDL", "ETDL", "ETDL"}},
    // The address as text, held as the number it stands for.
    {.Access = {.GetText = [](const TIOPort& device) { return IPAddressToText(EtdlPortOf(device).IPAddress); },
                .SetText = [](TIOPort& device, const AnsiString& text) {
                    // Text that is no address is stored as 0, and the row then shows 0.0.0.0.
                    EtdlPortOf(device).IPAddress = TextToIPAddress(text);
                },
                .Kind = TFieldKind::Text},
     .Caption = {"IP", "IP", "IP"},
     .Width = 120,
     .ForModel = EtdlIpRow},
    {.Access = FieldIn<TETDLInterface, &TETDLInterface::Port, &TETDLPort::Module>,
     .Caption = {"Module", "Module", "Module"},
     .Min = 0,
     .Max = 255,
     .Width = 120},
    {.Access = {.Get = [](const TIOPort& device) { return EtdlPortOf(device).AnalogType(); },
                .Set = [](TIOPort& device, Integer type) { EtdlPortOf(device).AnalogType() = type; }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Type", "Type", "Type"},
     .Min = 0,
     .Max = 255,
     .Width = 120,
     .ForModel = EtdlAnalogRow},
    {.Access = {.Get = [](const TIOPort& device) { return EtdlPortOf(device).Channel(); },
                .Set = [](TIOPort& device, Integer channel) { EtdlPortOf(device).Channel() = channel; }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Channel", "Channel", "Channel"},
     .Min = 0,
     .Max = 255,
     .Width = 120,
     .ForModel = EtdlAnalogRow},
    {.Place = TFieldPlace::Heading, .Caption = {"Optionen", "Options", "Options"}},
    {.Access = FieldIn<TETDLInterface, &TETDLInterface::Port, &TETDLPort::RequestDelay>,
     .Caption = {"Request Delay [ms] ", "Request Delay [ms] ", "Request Delay [ms] "},
     .Min = 0,
     .Max = TETDLPort::MaxRequestDelay,
     .Width = 120},
};

// The constant exists so that the reset is registered while the globals are initialised.
const bool EtdlBusyReset = AddGlobalsReset([] { EtdlBusy = false; });

// Kind selects the branch in Transfer, and Channels sets how many pins the port gets. The first
// row is also the one the default constructor uses, so its place matters.
const TEtdlRow EtdlRowTable[] = {
    {.Device = {.Class = DeviceRowClass<TETDLInterface>("TETDL_ReadDI"),
                .PortName = {"ETDL - Read Digital Inputs"},
                .Praefix = "ETDL",
                .BiboName = {"ETDL\rRead DI"},
                .Beschriftung = {"ETDL Read DI"},
                .HelpContext = 37320},
     .Kind = TEtdlKind::ReadDI,
     .PortName = "Read Data",
     .PinName = "DATA IN",
     .PinShort = "DI",
     .Channels = 8},
    {.Device = {.Class = DeviceRowClass<TETDLInterface>("TETDL_WriteDO"),
                .PortName = {"ETDL - Write Digital Outputs"},
                .Praefix = "ETDL",
                .BiboName = {"ETDL\rWrite DO"},
                .Beschriftung = {"ETDL Write DO"},
                .HelpContext = 37320},
     .Kind = TEtdlKind::WriteDO,
     .PortName = "Write Data",
     .PinName = "DATA OUT",
     .PinShort = "DO",
     .Channels = 8},
    {.Device = {.Class = DeviceRowClass<TETDLInterface>("TETDL_ReadAI"),
                .PortName = {"ETDL - Read Analog Inputs"},
                .Praefix = "ETDL",
                .BiboName = {"ETDL\rRead AIN"},
                .Beschriftung = {"ETDL Read AIN"},
                .HelpContext = 37320},
     .Kind = TEtdlKind::ReadAI,
     .PortName = "Read Analog",
     .PinName = "Analog IN",
     .PinShort = "AI",
     .Channels = 1},
};

// Waited after each library call while EtdlBusy stays set. A digital transfer makes two calls and
// so takes at least 4 ms.
constexpr double EtdlDigitalPauseMs = 2;
constexpr double EtdlAnalogPauseMs = 10;
// A stopping device lets a transfer under way end before it disconnects.
constexpr Cardinal EtdlStopPauseMs = 100;

// The whole text must be one decimal number: empty text, a blank, trailing characters or a value
// too large for Integer give none.
std::optional<Integer> EtdlNumber(std::string_view text)
{
    Integer value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

std::vector<const TDeviceRow*> EtdlRows()
{
    return DeviceRowList(EtdlRowTable);
}

AnsiString IPAddressToText(Cardinal address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

Cardinal TextToIPAddress(const AnsiString& text)
{
    Cardinal address = 0;
    std::string_view rest = text;
    for (int i = 0; i < 3; ++i) {
        const std::size_t dot = rest.find('.');
        const auto part = dot == std::string_view::npos ? std::nullopt : EtdlNumber(rest.substr(0, dot));
        if (!part)
            return 0;
        address = (address << 8) | (Cardinal(*part) & 0xFF);
        rest.remove_prefix(dot + 1);
    }
    // Whatever follows the third dot must be a number as a whole, so a fifth part gives 0.
    const auto last = EtdlNumber(rest);
    return last ? (address << 8) | (Cardinal(*last) & 0xFF) : 0;
}

// ---- Port

TETDLPort::TETDLPort(const TEtdlRow& row) : Kind(row.Kind)
{
    PortName = row.PortName;
    for (Integer i = 0; i < row.Channels; ++i)
        AddPin(row.PinName + std::to_string(i), row.PinShort + std::to_string(i), 0, 5, false);
    SetInputPort(row.Kind != TEtdlKind::WriteDO);
}

void TETDLPort::SimStart()
{
    // No byte of 0 to 255 equals -1, so the first transfer of a run writes the outputs even when
    // all are low.
    LastByte = -1;
    if (Kind == TEtdlKind::ReadAI)
        EtdlBusy = false;
    TIOPort::SimStart();
}

void TETDLPort::MachEsJetzt()
{
    // The interval compared as a difference: no sum to run over.
    if (!Connected || !Running || EtdlBusy || GetTickCount() - LastTick < Cardinal(RequestDelay) || !TEtdl::Loaded())
        return;
    // Taken before the transfer, so the delay counts from start to start and includes the pauses.
    // The unsigned difference holds across the wrap of the tick count: from 0xFFFFFFF0 to 0x10 is
    // 32 ms.
    LastTick = GetTickCount();
    EtdlBusy = true;
    Transfer();
    EtdlBusy = false;
}

// Expects EtdlBusy to be set by MachEsJetzt, because the circuit can step during the pauses. A
// read that fails, or whose entry point is not there, leaves the pins or the channel at their last
// value.
void TETDLPort::Transfer()
{
    const Byte module = Byte(Module);
    switch (Kind) {
    case TEtdlKind::ReadDI: {
        Cardinal data = 0;
        TEtdl::Call(&TEtdlExports::ReadDigital, IPAddress, 0, module, &data);
        WaitMs(EtdlDigitalPauseMs);
        // Only the status of this second read decides whether the pins are set; that of the first
        // is ignored.
        const auto status = TEtdl::Call(&TEtdlExports::ReadDigital, IPAddress, 0, module, &data);
        WaitMs(EtdlDigitalPauseMs);
        if (status == Word(0))
            SetPinsFromMask16(Word(data & 0xFF));
        break;
    }
    case TEtdlKind::WriteDO: {
        // Taken once, so both writes send the same byte even if the pins change during the pause;
        // the next transfer picks up such a change.
        const Byte data = Byte(GetPinsAsMask16() & 0xFF);
        if (data == LastByte)
            break;
        LastByte = data;
        for (int i = 0; i < 2; ++i) {
            TEtdl::Call(&TEtdlExports::WriteDigital, IPAddress, 0, module, data);
            WaitMs(EtdlDigitalPauseMs);
        }
        break;
    }
    case TEtdlKind::ReadAI: {
        float value = 0;
        // The type comes before the module here, unlike the order of the setting rows.
        const auto status = TEtdl::Call(&TEtdlExports::ReadAnalog, IPAddress, 0, Byte(AnalogType()), module,
                                        Byte(Channel()), &value);
        WaitMs(EtdlAnalogPauseMs);
        if (status == Word(0))
            ChannelAt(0).SetValue(value);
        break;
    }
    }
}

// ---- Device

TETDLInterface::TETDLInterface() : TETDLInterface(EtdlRowTable[0].Device) {}

TETDLInterface::TETDLInterface(const TDeviceRow& row)
    : TLibraryInterface(row, {.Load = &LoadEtdlDll,
                              .DriverName = "ETDL",
                              .Settings = TLibraryBinding::TSettings::Warned,
                              .Files = LibraryFiles<TEtdlExports>})
{
    // The port needs the full ETDL row for its kind, pin names and channel count. It must be the
    // first port, since Port() casts Ports[0].
    Ports.push_back(std::make_unique<TETDLPort>(FamilyRow<TEtdlRow>(row)));
    BuildPinList();
    updatePorts();
}

void TETDLInterface::getKonfigData()
{
    TIOInterface::getKonfigData();
}

std::span<const TDeviceField> TETDLInterface::Fields() const
{
    return EtdlFields;
}

void TETDLInterface::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    TETDLPort& port = Port();
    if (port.Kind == TEtdlKind::ReadAI) {
        // Transfer narrows both numbers to a byte, so a stored 300 is limited to 255 here instead
        // of wrapping to 44. This has to follow the base class's reading, which fills them.
        port.AnalogType() = std::clamp<Integer>(port.AnalogType(), 0, 255);
        port.Channel() = std::clamp<Integer>(port.Channel(), 0, 255);
    }
}

void TETDLInterface::SimStart()
{
    if (!Connected && CheckDriver()) {
        // Another ETDL device may hold the one connection already.
        const auto status = TEtdl::Call(&TEtdlExports::ETDL_Status);
        // The two calls report in opposite senses: a status other than 0 means connected, while
        // ETDL_Connect returns 0 for success. Without an answer to the status call, connecting is
        // tried.
        Connected = status && *status != 0;
        if (!Connected)
            Connected = TEtdl::Call(&TEtdlExports::ETDL_Connect, Port().IPAddress) == Word(0);
        // The module takes its request delay before the first request.
        ModuleSleep(Cardinal(Port().RequestDelay));
    }
    // MachEsJetzt transfers nothing until the port has this flag. With the tick set to now, the
    // first request comes a full request delay after the start.
    Port().Connected = Connected;
    Port().LastTick = GetTickCount();
    TIOInterface::SimStart();
}

void TETDLInterface::SimStop()
{
    TIOInterface::SimStop();
    if (!TEtdl::Loaded() || !Connected)
        return;
    // Cleared first, so a second stop returns above without disconnecting again. The port's flag
    // goes before the connection does, so that no new request starts on a closed one.
    Connected = false;
    ModuleSleep(EtdlStopPauseMs);
    Port().Connected = false;
    TEtdl::Call(&TEtdlExports::ETDL_Disconnect);
}
