/*
 * Drives a card with digital lines and an I2C converter, reusing the relay card's digital ports
 * with another library's exchange call. The mode table decides which analogue pins exist, how they
 * are scaled and whether their bytes are signed. SetMode turns a table row into pins, and SimStart
 * turns the same mode number into the control byte. The analogue output port sends that byte with
 * its value, while the analogue input port only reads. The digital output port and both converter
 * ports each pace their transfers with a gate of their own.
 */
#include "drivers/vendors/hygrosens/IO_HT_USB_8841.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/TableTexts.h"
#include "platform/Stream.h"

#include <algorithm>
#include <array>

namespace {

const TDeviceRow HT8841RowTable[] = {
    {.Class = DeviceRowClass<THT_USB_8841>("THT_USB_8841"),
     .PortName = {"OUT8-IN8-AD4-DA"},
     .Praefix = "HSADDA-",
     .BiboName = {"HYGROSENS\rOUT8-IN8-AD4-DA"},
     .Beschriftung = {"HYGROSENS OUT8-IN8-AD4-DA"},
     .HelpContext = 48230},
};

// The converter on the card's I2C bus (8-bit address form).
constexpr Integer HT8841ConverterAddress = 0x90;
// Upper limit for the mode table and for the read buffer, which has one byte more.
constexpr std::size_t HT8841Channels = 4;

struct THT8841Channel {
    const char* Description;
    const char* ShortName;
    bool Signed;   // a differential channel: two's complement
};

// Only the first Count entries of Channels are filled; the rest have null names and must not be
// made into pins.
struct THT8841Mode {
    const char* Name;
    std::size_t Count;
    std::array<THT8841Channel, HT8841Channels> Channels;
};

// The position of a row is the mode number, which is stored in the settings and also shifted into
// the control byte, so the rows cannot be reordered freely.
constexpr THT8841Mode HT8841Modes[] = {
    {"4 SINGLE ENDED",
     4,
     {{{"AD0", "AD0", false}, {"AD1", "AD1", false}, {"AD2", "AD2", false}, {"AD3", "AD3", false}}}},
    {"3 DIFFERENTIAL", 3, {{{"AD0-AD3", "AD03", true}, {"AD1-AD3", "AD13", true}, {"AD2-AD3", "AD23", true}}}},
    {"2 SE / 1 DIFF", 3, {{{"AD0", "AD0", false}, {"AD1", "AD1", false}, {"AD2-AD3", "AD23", true}}}},
    {"2 DIFFERENTIAL", 2, {{{"AD0-AD1", "AD01", true}, {"AD2-AD3", "AD23", true}}}},
};
constexpr Integer HT8841LastMode = Integer(std::size(HT8841Modes)) - 1;

// The mode after the device record; stored pins that are not the mode's are
// made anew, so a read never asks for more channels than the converter has.
// Its row makes the mode's pins at once, so the pins editor shows them
// before the settings are confirmed (Cancel brings the old ones back); the
// present pins keep what the pins editor set on them while the mode stays.
const TDeviceField HT8841Fields[] = {
    {.Access = {[](const TIOPort& device) { return Integer(static_cast<const THT_USB_8841&>(device).AIn().Mode); },
                [](TIOPort& device, Integer mode) {
                    // A mode beyond the list is no mode: the record refuses it before.
                    if (mode < 0 || mode > HT8841LastMode)
                        return;
                    // When Changed has already made the pins for this mode, their count agrees and
                    // they are kept with their edits. Stored pins of another count, such as four
                    // pins with mode 3, which has two, are replaced.
                    THT_USB_8841AInPort& port = static_cast<THT_USB_8841&>(device).AIn();
                    port.Mode = Byte(mode);
                    if (port.Pins.size() != HT8841Modes[mode].Count) {
                        port.SetMode(mode);
                        static_cast<THT_USB_8841&>(device).BuildPinList();
                    }
                }},
     .Caption = {"Modus", "Mode", "Mode"},
     .Max = HT8841LastMode,
     .Width = 180,
     .Choices = TableTexts<HT8841Modes, &THT8841Mode::Name>,
     .Changed =
         [](TIOPort& device, Integer mode) {
             auto& card = static_cast<THT_USB_8841&>(device);
             // The same mode again leaves the pins alone. A number outside the list is turned away
             // here because SetMode would clamp it to a valid mode instead.
             if (mode < 0 || mode > HT8841LastMode || mode == card.AIn().Mode)
                 return;
             card.AIn().SetMode(mode);
             card.BuildPinList();
             // Comes after the new pins are made and listed, so that the editor is handed the pins
             // now in use.
             SetPinEditorPorts(card.Ports);
         }},
};

} // namespace

std::vector<const TDeviceRow*> HT_USB_8841Rows()
{
    return DeviceRowList(HT8841RowTable);
}

// ---- Converter ports

THT_USB_8841AInPort::THT_USB_8841AInPort(const Byte& slot) : slot_(slot)
{
    PortName = ByLanguage("Analogeingänge"_ansi, "Analogue inputs", "Entrées analogiques"_ansi);
    SetMode(0);
}

// Clamps instead of refusing: 7 becomes mode 3 and -1 becomes mode 0, so the table index is valid
// for any argument. The old pins are dropped with their settings, and a caller on a complete card
// must run BuildPinList afterwards.
void THT_USB_8841AInPort::SetMode(Integer mode)
{
    Mode = Byte(std::clamp<Integer>(mode, 0, HT8841LastMode));
    const THT8841Mode& table = HT8841Modes[Mode];
    clearPins();
    for (std::size_t i = 0; i < table.Count; ++i) {
        const THT8841Channel& channel = table.Channels[i];
        TPin& pin = channel.Signed ? AddPin(channel.Description, channel.ShortName, -128.0L, 127.0L, true)
                                   : AddPin(channel.Description, channel.ShortName, 0.0L, 255.0L, true);
        // The read goes by this mark on the pin and does not look into the mode table again.
        pin.DriverByte1 = channel.Signed ? 1 : 0;
    }
    SetInputPort(true);
    // Signed channels use the raw range 0..255 too, because the read shifts their bytes into it.
    for (const auto& pin : Pins) {
        pin->RawMin = 0;
        pin->RawMax = 255;
    }
}

void THT_USB_8841AInPort::MachEsJetzt()
{
    if (!Running || !Gate.Due() || slot_ == NoHygrosensSlot)
        return;
    // Bounds the read by the buffer: at most 4 channels and 5 bytes. Mode 1 has three pins, so
    // four bytes are read and bytes[1] to bytes[3] are used.
    const std::size_t count = std::min(Pins.size(), HT8841Channels);
    // The converter sends the byte of the previous conversion first.
    std::array<Byte, HT8841Channels + 1> bytes{};
    if (!TUsb8IoAdd::Call(&TUsb8IoAddExports::I2C_ReadBlock, slot_, HT8841ConverterAddress, bytes.data(),
                          Integer(count + 1)) ||
        !Usb8IoAddLibrary.Succeeded(slot_))
        return;
    for (std::size_t i = 0; i < count; ++i) {
        TPin& pin = ChannelAt(i);
        // A signed byte becomes an excess-128 count.
        pin.SetRawValue(pin.DriverByte1 ? bytes[i + 1] ^ 0x80 : bytes[i + 1]);
    }
}

THT_USB_8841AOutPort::THT_USB_8841AOutPort(const Byte& controlByte, const Byte& slot)
    : controlByte_(controlByte), slot_(slot)
{
    PortName = ByLanguage("Analogausgänge"_ansi, "Analogue outputs", "Sorties analogiques");
    AddPin("DA", "DA", 0.0L, 2.5L, true);
    SetInputPort(false);
}

void THT_USB_8841AOutPort::MachEsJetzt()
{
    const TPin* pin = PinAt(0);
    // The pin is checked before Due, so a port without a pin neither moves its mark nor reads a
    // null pointer.
    if (!Running || !pin || !Gate.Due() || slot_ == NoHygrosensSlot)
        return;
    // The control byte goes first, then the count. The read sends no control byte, so the input
    // mode reaches the converter with this write.
    const std::array<Byte, 2> bytes = {controlByte_, Byte(pin->GetRawValue())};
    TUsb8IoAdd::Call(&TUsb8IoAddExports::I2C_WriteBlock, slot_, HT8841ConverterAddress, bytes.data(),
                     Integer(bytes.size()));
}

// ---- Device

THT_USB_8841::THT_USB_8841() : THT_USB_8841(HT8841RowTable[0]) {}

THT_USB_8841::THT_USB_8841(const TDeviceRow& row) : THygrosensUSB(row, Usb8IoAddLibrary)
{
    // The ports refer to each other's members, so the digital inputs need the outputs first and
    // the analogue output needs the converter first. The references are taken before the moves and
    // stay valid, as the port objects do not move.
    auto outputs = std::make_unique<THT_USB_RELDOutPort>(Usb8IoAddExchange, HygrosensSlot);
    outputs->PortName = ByLanguage("Digitalausgänge"_ansi, "Digital outputs", "Sorties digitales");
    AddHygrosensPins(*outputs, 1, 8, "DO ", "DO");
    outputs->SetInputPort(false);
    auto inputs = std::make_unique<THT_USB_RELDInPort>(outputs->InputByte);
    inputs->PortName = ByLanguage("Digitaleingänge"_ansi, "Digital inputs", "Entrées digitales"_ansi);
    AddHygrosensPins(*inputs, 0, 7, "DI ", "DI");
    inputs->SetInputPort(true);
    auto converter = std::make_unique<THT_USB_8841AInPort>(HygrosensSlot);
    auto output = std::make_unique<THT_USB_8841AOutPort>(converter->ControlByte, HygrosensSlot);
    Ports.push_back(std::move(outputs));
    Ports.push_back(std::move(inputs));
    // Must remain the third entry: AIn casts Ports[2] without a check.
    Ports.push_back(std::move(converter));
    Ports.push_back(std::move(output));
    BuildPinList();
    updatePorts();
}

THT_USB_8841AInPort& THT_USB_8841::AIn() const
{
    return static_cast<THT_USB_8841AInPort&>(*Ports[2]);
}

std::span<const TDeviceField> THT_USB_8841::Fields() const
{
    return HT8841Fields;
}

void THT_USB_8841::applyKonfigData()
{
    // The list is built after the base has applied the record, so it is made from the pins the
    // card has then.
    THygrosensUSB::applyKonfigData();
    BuildPinList();
}

void THT_USB_8841::SimStart()
{
    // Set before the start so that the first analogue write already carries the mode, which lies
    // in bits 4 and 5: mode 2 gives 0x44 | 0x20 = 0x64. A mode set during a run takes effect in
    // this byte at the next start.
    AIn().ControlByte = Byte(0x44 | AIn().Mode << 4);
    THygrosensUSB::SimStart();
}

void THT_USB_8841::SimStop()
{
    TIOInterface::SimStop();
}
