#include "drivers/vendors/serai/IO_Serai812_USB.h"

#include "dialogs/DLG_Default.h"
#include "drivers/vendors/serai/IntelHex.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <algorithm>
#include <string>

namespace {

// In the language of the moment.
const std::vector<AnsiString>& SeraiDeviceList(const TIOPort&)
{
    static std::vector<AnsiString> items;
    items = {Translate("Kein")};
    for (Integer n = 1; n <= TSerai812_USB::Devices; ++n)
        items.push_back("SERAI USB #" + std::to_string(n));
    return items;
}

const std::vector<AnsiString>& SeraiDirectionList(const TIOPort&)
{
    static std::vector<AnsiString> items;
    items = {Translate("Eingang"), Translate("Ausgang")};
    return items;
}

// The record after the device's: port C's direction. The device's number
// is its address.
const TDeviceField SeraiFields[] = {
    {.Access = FieldOf<TIOPort, &TIOPort::Address>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Gerät"_ansi, "Device", "Appareil"},
     .Width = 130,
     .Choices = SeraiDeviceList},
    {.Access = FieldOf<TSerai812_USB, &TSerai812_USB::PortCOutput, &TSerai812_USB::SetPortCOutput>,
     .Caption = {"Port C", "Port C", "Port C"},
     .Width = 130,
     .Choices = SeraiDirectionList},
};

const TDeviceRow Serai812USBRowTable[] = {
    {.Class = DeviceRowClass<TSerai812_USB>("TSerai812_USB"),
     .PortName = {"SERAI 8/12 USB"},
     .Praefix = "SER",
     .BiboName = {"SERAI 8/12 USB"},
     .Beschriftung = {"SERAI 8/12 USB"},
     .HelpContext = 36805,
     .OlderName = "TBTSerai812USB"},
};

constexpr Cardinal EzUsbVendorRequest = 0x222014;
constexpr Cardinal EzUsbAnchorDownload = 0x22206D;
constexpr Byte EzUsbRequestCode = 0xA0;

// The controller's memory as the firmware lays it out.
constexpr Word SeraiCpuControl = 0x7F92;   // 1 holds the 8051 in reset, 0 runs it
constexpr Word SeraiResults = 0x0200;      // eight results, two bytes each
constexpr Word SeraiPinStates = 0x7F99;    // ports A, B, C
constexpr Word SeraiPortCOut = 0x0210;

constexpr Integer SeraiFullScale = 4095;

} // namespace

std::vector<const TDeviceRow*> Serai812USBRows()
{
    return DeviceRowList(Serai812USBRowTable);
}

TSerai812_USB::TSerai812_USB() : TSerai812_USB(Serai812USBRowTable[0]) {}

TSerai812_USB::TSerai812_USB(const TDeviceRow& row) : TIOInterface(row)
{
    auto analog = std::make_unique<TAInPort>();
    analog->PortName = ByLanguage("Analogeingänge"_ansi, "Analogue inputs", "Entrées analogiques"_ansi);
    analog->clearPins();
    const AnsiString term = ByLanguage("Analog ", "Analogue ", "Analogique ");
    for (Integer n = 0; n < 8; ++n) {
        TPin& pin = analog->AddPin(term + std::to_string(n) + " (S1-" + std::to_string(n + 1) + ")",
                                   "An" + std::to_string(n), 0, 4.095L, false);
        pin.RawMax = SeraiFullScale;   // one count is 1 mV
    }
    analog->SetInputPort(true);
    auto portA = std::make_unique<TIOPort>();
    portA->PortName = "Port A";
    for (Integer bit : {4, 5})
        portA->AddPin("Port A-Bit " + std::to_string(bit) + " (S2-" + std::to_string(bit + 7) + ")",
                      "PA" + std::to_string(bit), 0, 5, false);
    portA->SetInputPort(true);
    auto portB = std::make_unique<TIOPort>();
    portB->PortName = "Port B";
    for (Integer bit : {5, 6, 7})
        portB->AddPin("Port B-Bit " + std::to_string(bit) + " (S2-" + std::to_string(bit + 1) + ")",
                      "PB" + std::to_string(bit), 0, 5, false);
    portB->SetInputPort(true);
    auto portC = std::make_unique<TIOPort>();
    portC->PortName = "Port C";
    for (Integer bit = 0; bit < 8; ++bit)
        portC->AddPin("Port C-Bit " + std::to_string(bit) + " (S3-" + std::to_string(bit + 1) + ")",
                      "PC" + std::to_string(bit), 0, 5, false);
    Ports.push_back(std::move(analog));
    Ports.push_back(std::move(portA));
    Ports.push_back(std::move(portB));
    Ports.push_back(std::move(portC));
    Address = 0;
    AddressKey = "Device";
    AddressLimit = Devices;
    SetPortCOutput(false);
}

void TSerai812_USB::SetPortCOutput(bool output)
{
    PortCOutput = output;
    Ports[3]->SetInputPort(!output);
    FirmwareLines = IntelHexRecords(Serai812FirmwareHex[output ? 1 : 0]);
    InputCount = output ? 8 : 0;
    BuildPinList();
}

void TSerai812_USB::getKonfigData()
{
    TIOInterface::getKonfigData();
    HandPinEditorOver(Ports);
}

std::span<const TDeviceField> TSerai812_USB::Fields() const
{
    return SeraiFields;
}

void TSerai812_USB::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    // A row left without a choice is no device.
    Address = std::clamp(Address, 0, Devices);
    // The firmware and the pin list follow port C anew, as on every OK.
    SetPortCOutput(PortCOutput);
}

void TSerai812_USB::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    // The device number names a device file: outside 0..9 it is a damaged record.
    if (Address < 0 || Address > Devices)
        throw EReadError(SInvalidPropertyValue);
}

bool TSerai812_USB::VendorRequest(Word address, Word length, bool fromDevice, Byte data, std::span<Byte> out)
{
    // Value = address, index 0, length, direction, data byte; nothing else
    // is left undefined.
    const Byte request[9] = {EzUsbRequestCode, Byte(address), Byte(address >> 8), 0, 0, Byte(length),
                             Byte(length >> 8),  Byte(fromDevice ? 1 : 0), data};
    Cardinal returned = 0;
    return DeviceIoControl(Handle, EzUsbVendorRequest, request, out, returned) &&
           (!fromDevice || returned >= length);
}

bool TSerai812_USB::WriteMemoryByte(Word address, Byte b)
{
    return VendorRequest(address, 1, false, b, {});
}

bool TSerai812_USB::ReadMemory(Word address, Word n)
{
    return VendorRequest(address, n, true, 0, ReadBuffer);
}

bool TSerai812_USB::DownloadFirmware()
{
    const auto count = DecodeIntelHex(FirmwareLines, Image);
    if (!count)
        return false;
    // The image goes to the 8051's memory from this offset.
    const Byte start[2] = {0, 0};
    Cardinal returned = 0;
    DeviceIoControl(Handle, EzUsbAnchorDownload, start, std::span(Image).first(std::size_t(*count)), returned);
    return true;
}

void TSerai812_USB::SimStart()
{
    if (Address == 0)
        return;
    LastPortC = -1;
    Handle = OpenDeviceFile("\\\\.\\ezusb-" + std::to_string(Address - 1));
    WriteMemoryByte(SeraiCpuControl, 1);
    if (DownloadFirmware()) {
        WriteMemoryByte(SeraiCpuControl, 0);
    } else {
        // Refused records: the 8051 stays in reset rather than running an
        // unknown image, and the box is left alone as if it could not be
        // opened.
        CloseDeviceFile(Handle);
        Handle = InvalidDeviceHandle;
    }
    TIOInterface::SimStart();
}

void TSerai812_USB::SimStop()
{
    if (Address == 0)
        return;
    TIOInterface::SimStop();
    WriteMemoryByte(SeraiCpuControl, 1);
    const TDeviceHandle old = Handle;
    Handle = InvalidDeviceHandle;
    CloseDeviceFile(old);
}

void TSerai812_USB::MachEsJetzt()
{
    if (Address == 0)
        return;
    const Cardinal now = GetTickCount();
    if (now == LastTick)
        return;
    LastTick = now;
    // A failed or short read leaves the inputs it would have set as they were.
    if (ReadMemory(SeraiResults, 16)) {
        TIOPort& analog = *Ports[0];
        for (std::size_t i = 0; i < 8 && i < analog.Pins.size(); ++i)
            analog.ChannelAt(i).SetRawValue(std::min(ReadBuffer[2 * i] * 16 + ReadBuffer[2 * i + 1], SeraiFullScale));
    }
    const bool states = ReadMemory(SeraiPinStates, 3);
    const Byte a = ReadBuffer[0], b = ReadBuffer[1], c = ReadBuffer[2];
    TIOPort& portC = *Ports[3];
    if (PortCOutput) {
        // A write that failed is tried again at the next tick.
        const Word mask = portC.GetPinsAsMask16();
        if (mask != LastPortC && WriteMemoryByte(SeraiPortCOut, Byte(mask)))
            LastPortC = mask;
    } else if (states) {
        portC.SetPinsFromMask16(c);
    }
    if (!states)
        return;
    TIOPort& portA = *Ports[1];
    for (std::size_t i = 0; i < 2 && i < portA.Pins.size(); ++i)
        portA.ChannelAt(i).SetLogic((a >> (4 + i)) & 1);
    TIOPort& portB = *Ports[2];
    for (std::size_t i = 0; i < 3 && i < portB.Pins.size(); ++i)
        portB.ChannelAt(i).SetLogic((b >> (5 + i)) & 1);
}
