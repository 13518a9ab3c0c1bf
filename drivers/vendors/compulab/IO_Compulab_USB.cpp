/*
 * Runs a USB measuring box through its device file, with one exchange that sends the output bits
 * and brings back inputs and conversion results. SimStart opens the file and selects the first
 * analogue group; MachEsJetzt then decodes a reply, hands the results to the channels of the group
 * in AnalogGroup and selects the next group. AnalogGroup must therefore name the group selected
 * last, or results would land on the wrong channels. Address is the device number, and 0 means
 * that no device is chosen and nothing is opened.
 */
#include "drivers/vendors/compulab/IO_Compulab_USB.h"

#include "dialogs/DLG_Default.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <algorithm>
#include <string>

namespace {

// In the language of the moment.
const std::vector<AnsiString>& CompulabModeList(const TIOPort&)
{
    // Static because the caller gets a reference; the next call replaces the contents.
    static std::vector<AnsiString> items;
    items = {Translate("Digital"), Translate("Analog")};
    return items;
}

const std::vector<AnsiString>& CompulabDeviceList(const TIOPort&)
{
    static std::vector<AnsiString> items;
    // The position in the list is the device number, so the entry for no device must stay first.
    items = {Translate("Kein")};
    for (Integer n = 1; n <= TCompulab_USB::Devices; ++n)
        items.push_back("CompuLAB USB #" + std::to_string(n));
    return items;
}

// The record after the device's: which groups are analogue. The device's
// number is its address.
const TDeviceField CompulabFields[] = {
    {.Access = FieldOf<TIOPort, &TIOPort::Address>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Gerät"_ansi, "Device", "Appareil"},
     .Width = 130,
     .Choices = CompulabDeviceList},
    {.Place = TFieldPlace::Heading, .Caption = {"Modus", "Mode", "Mode"}},
    {.Access = FieldOf<TCompulab_USB, &TCompulab_USB::LowGroupAnalog>,
     .Caption = {"DI0 .. DI3"},
     .Width = 130,
     .Choices = CompulabModeList},
    {.Access = FieldOf<TCompulab_USB, &TCompulab_USB::HighGroupAnalog>,
     .Caption = {"DI4 .. DI7"},
     .Width = 130,
     .Choices = CompulabModeList},
};

const TDeviceRow CompulabUSBRowTable[] = {
    {.Class = DeviceRowClass<TCompulab_USB>("TCompulab_USB"),
     .PortName = {"CompuLAB USB"},
     .Praefix = "CLAB",
     .BiboName = {"CompuLAB USB"},
     .Beschriftung = {"CompuLAB USB"},
     .HelpContext = 36804,
     .OlderName = "TBTCompuLabUSB"},
};

constexpr Cardinal CompulabSelect = 4;
constexpr Cardinal CompulabExchange = 8;
constexpr double CompulabPauseMs = 5;

} // namespace

std::vector<const TDeviceRow*> CompulabUSBRows()
{
    return DeviceRowList(CompulabUSBRowTable);
}

TCompulabReply DecodeCompulabReply(std::span<const Byte, 8> r)
{
    TCompulabReply reply;
    reply.Inputs = r[1];
    // Each count has its high bits in a byte of its own and its low bits in half of a shared byte:
    // r[2] = 0x80 with a low half of 2 in r[4] gives 128 * 4 + 2 = 514. The half can hold 15, so
    // 255 * 4 + 15 = 1035 is possible, which the limit below catches.
    const Integer counts[] = {r[2] * 4 + (r[4] & 0x0F), r[3] * 4 + (r[4] >> 4), r[5] * 4 + (r[7] & 0x0F),
                              r[6] * 4 + (r[7] >> 4)};
    for (std::size_t i = 0; i < reply.Counts.size(); ++i)
        reply.Counts[i] = std::min(counts[i], 1023);
    return reply;
}

Extended CompulabVolts(Integer count)
{
    return Extended(count) / 1023 * 5.0L;
}

TCompulab_USB::TCompulab_USB() : TCompulab_USB(CompulabUSBRowTable[0]) {}

TCompulab_USB::TCompulab_USB(const TDeviceRow& row) : TIOInterface(row)
{
    auto outputs = std::make_unique<TDOutPort>();
    outputs->PortName = ByLanguage("Digitalausgänge"_ansi, "Digital outputs", "Sorties digitales");
    auto inputs = std::make_unique<TDInPort>();
    inputs->PortName = ByLanguage("Digitaleingänge"_ansi, "Digital inputs", "Entrées digitales"_ansi);
    auto analog = std::make_unique<TAInPort>();
    analog->PortName = ByLanguage("Analogeingänge"_ansi, "Analogue inputs", "Entrées analogiques"_ansi);
    analog->clearPins();
    const AnsiString term = ByLanguage("Analog ", "Analogue ", "Analogique ");
    for (const char* letter : {"A", "B", "C"})
        analog->AddPin(term + letter, letter, 0, 5, false);
    analog->SetInputPort(true);
    // MachEsJetzt finds the ports by position: 0 outputs, 1 digital inputs, 2 analogue inputs.
    Ports.push_back(std::move(outputs));
    Ports.push_back(std::move(inputs));
    Ports.push_back(std::move(analog));
    Address = 0;
    AddressKey = "Device";
    AddressLimit = Devices;
    InputCount = 8;
    BuildPinList();
}

void TCompulab_USB::getKonfigData()
{
    TIOInterface::getKonfigData();
    HandPinEditorOver(Ports);
}

std::span<const TDeviceField> TCompulab_USB::Fields() const
{
    return CompulabFields;
}

void TCompulab_USB::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    // A row left without a choice is no device.
    Address = std::clamp(Address, 0, Devices);
}

void TCompulab_USB::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    // The device number names a device file: outside 0..9 it is a damaged record.
    if (Address < 0 || Address > Devices)
        throw EReadError(SInvalidPropertyValue);
}

void TCompulab_USB::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteString(section, "Name", PortName);
    ini.WriteString(section, "Device", AddressHex(Address));
}

void TCompulab_USB::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    // A missing entry gives 0, no device, and a number that is too large becomes the last one:
    // 000C ends as 9.
    Address = std::min<Integer>(HexToWord(ini.ReadString(section, "Device", "0000")), Devices);
    updatePorts();
}

void TCompulab_USB::SelectAnalogGroup(Byte group)
{
    // The undefined request bytes go out as zero.
    const Byte request[4] = {0x17, 0x34, group, 0};
    Byte reply[8] = {};
    Cardinal returned = 0;
    // The reply is not used here; the group's results arrive with the next exchange.
    DeviceIoControl(Handle, CompulabSelect, request, reply, returned);
}

void TCompulab_USB::SimStart()
{
    if (Address == 0)
        return;
    AnalogGroup = GroupABC;
    // Device numbers count from 1 and device files from 0, so device 1 opens CompuLABusb_0. The
    // file must be open before the group is selected.
    Handle = OpenDeviceFile("\\\\.\\CompuLABusb_" + std::to_string(Address - 1));
    TIOInterface::SimStart();
    SelectAnalogGroup(GroupABC);
}

void TCompulab_USB::SimStop()
{
    if (Address == 0)
        return;
    TIOInterface::SimStop();
    CloseDeviceFile(Handle);
    Handle = InvalidDeviceHandle;
}

void TCompulab_USB::MachEsJetzt()
{
    TIOPort& outputs = *Ports[0];
    if (Address == 0 || outputs.Waiting)
        return;
    // The pause is set before the exchange, so a failed one is not repeated until it has passed
    // either.
    outputs.WaitMs(CompulabPauseMs);
    Byte mask = 0;
    for (std::size_t i = 0; i < 8 && i < outputs.Pins.size(); ++i)
        if (outputs.ChannelAt(i).GetValue() > 2.5L)
            mask |= Byte(1u << i);
    const Byte request[4] = {0x06, mask, 0, 0};
    std::array<Byte, 8> bytes{};
    Cardinal returned = 0;
    // A failed exchange or a short reply leaves every input as it was.
    if (!DeviceIoControl(Handle, CompulabExchange, request, bytes, returned) || returned < bytes.size())
        return;
    const TCompulabReply reply = DecodeCompulabReply(bytes);
    TIOPort& digital = *Ports[1];
    TIOPort& analog = *Ports[2];
    // Channels of an analogue half are left out, since a 0 or 5 V here would overwrite their
    // converted voltage.
    for (std::size_t i = 0; i < 8 && i < digital.Pins.size(); ++i)
        if (!(i < 4 ? LowGroupAnalog : HighGroupAnalog))
            digital.ChannelAt(i).SetValue((reply.Inputs >> i) & 1 ? 5.0L : 0.0L);
    // With both halves analogue the order is ABC, low, high and ABC again; with the high half
    // alone, low is skipped.
    Byte next = AnalogGroup;
    switch (AnalogGroup) {
    case GroupABC:
        for (std::size_t i = 0; i < 3 && i < analog.Pins.size(); ++i)
            analog.ChannelAt(i).SetValue(CompulabVolts(reply.Counts[i]));
        next = LowGroupAnalog ? GroupLow : HighGroupAnalog ? GroupHigh : GroupABC;
        break;
    case GroupLow:
    case GroupHigh: {
        // The four results belong to DI0 .. DI3 or DI4 .. DI7, so Counts[0] goes to DI4 for the
        // high group.
        const std::size_t first = AnalogGroup == GroupLow ? 0 : 4;
        for (std::size_t i = 0; i < 4 && first + i < digital.Pins.size(); ++i)
            digital.ChannelAt(first + i).SetValue(CompulabVolts(reply.Counts[i]));
        next = AnalogGroup == GroupLow && HighGroupAnalog ? GroupHigh : GroupABC;
        break;
    }
    default:
        break;
    }
    // With no analogue half the selection stays the same and needs no new request.
    if (next == AnalogGroup && AnalogGroup == GroupABC)
        return;
    AnalogGroup = next;
    SelectAnalogGroup(next);
}
