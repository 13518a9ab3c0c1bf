/*
 * Reads sixteen 12-bit analogue inputs and runs one digital port on a card reached by direct port
 * I/O. The input port overrides the steps of its converter base class: busy test, channel choice,
 * start and result. The device owns both ports and the control word that sets the digital
 * direction, so the settings and the stream reader change word and port together. A run's start
 * and a settings change during it go through resetValues, which drops the conversion and writes
 * the control word.
 */
#include "drivers/vendors/kolter/IO_AD12LC.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/Stream.h"

#include <string>

namespace {

// The texts are translated again on each call, so they follow the current language. The static
// list is shared, and the returned reference sees the next refill.
const std::vector<AnsiString>& AD12Polarities(const TIOPort&)
{
    static std::vector<AnsiString> items;
    items = {Translate("Unipolar"), Translate("Bipolar")};
    return items;
}

const std::vector<AnsiString>& AD12Directions(const TIOPort&)
{
    static std::vector<AnsiString> items;
    items = {Translate("Eingang"), Translate("Ausgang")};
    return items;
}

// The record after the device's: the control word (only its port A
// direction counts). The rows: the address, the inputs' range (the port's
// record holds it) and the digital port's direction, each first choice 0.
const TDeviceField AD12LCFields[] = {
    BaseAddressHexField,
    {.Access = {.Get = [](const TIOPort& device) {
                    // Choice 0 is unipolar here and in the setter; the order of AD12Polarities
                    // must agree.
                    return Integer(static_cast<const TAD12LC&>(device).AnalogPort().Unipolar ? 0 : 1);
                },
                .Set = [](TIOPort& device, Integer choice) {
                    static_cast<TAD12LC&>(device).AnalogPort().SetRange(choice == 0);
                }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Analog", "Analogue", "Analogique"},
     .Width = 100,
     .Choices = AD12Polarities},
    {.Access = {.Get = [](const TIOPort& device) {
                    // Bit 4 tells the directions apart: it is set in DigitalIn (0x98) and clear in
                    // DigitalOut (0x88).
                    return Integer(static_cast<const TAD12LC&>(device).ControlWord & 0x10 ? 0 : 1);
                },
                .Set = [](TIOPort& device, Integer choice) {
                    auto& card = static_cast<TAD12LC&>(device);
                    // Word and port direction change together; if only one did, the card and the
                    // pins would disagree about who drives port A.
                    card.ControlWord = choice == 0 ? TAD12LC::DigitalIn : TAD12LC::DigitalOut;
                    if (choice == 0)
                        card.DigitalPort().SetAsInput();
                    else
                        card.DigitalPort().SetAsOutput();
                }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Digital", "Digital", "Digitale"},
     .Width = 100,
     .Choices = AD12Directions},
    {.Access = FieldOf<TAD12LC, &TAD12LC::ControlWord>, .Min = 0, .Max = 0xFF},
};

const TDeviceRow AD12LCRowTable[] = {
    {.Class = DeviceRowClass<TAD12LC>("TAD12LC"),
     .PortName = {"Kolter AD12LC"},
     .Praefix = "AD12-",
     .BiboName = {"Kolter\rAD12LC"},
     .Beschriftung = {"Kolter - AD12LC"},
     .OlderName = "TBTAD12"},
};

// Registers, offsets from B.
enum : Integer {
    AD12Mux = 1,       // 8255 port B
    AD12Status = 2,    // 8255 port C, bit 7: busy
    AD12Control = 3,   // 8255 control register
    AD12Start = 4,     // read: starts a conversion
    AD12High = 6,      // result bits 11..4
    AD12Low = 7,       // result bits 3..0 in 7..4
    AD12Span = 8,
};

// The inputs' record after the port's: the range (the stored pins keep theirs).
const TDeviceField AD12InFields[] = {
    {.Access = FieldOf<TAD12AInPort, &TAD12AInPort::Unipolar>},
};

} // namespace

std::vector<const TDeviceRow*> AD12LCRows()
{
    return DeviceRowList(AD12LCRowTable);
}

// ---- Ports

TAD12AInPort::TAD12AInPort(const TPortAccess& access) : TKolterADPort(access)
{
    clearPins();
    const AnsiString description = ByLanguage("Analog ", "Analogue ", "Analogique ");
    for (Integer n = 0; n < 16; ++n)
        AddPin(description + std::to_string(n), "A" + std::to_string(n), 0, 5, false);
    SetRange(true);
    SetInputPort(true);
}

void TAD12AInPort::SetRange(bool unipolar)
{
    // The raw span is the same for both polarities and only the voltage ends move: raw 0 means 0 V
    // unipolar and -2.5 V bipolar, raw 4095 means 5 V or 2.5 V.
    Unipolar = unipolar;
    for (const auto& pin : Pins) {
        pin->RawMin = 0;
        pin->RawMax = 4095;
        pin->Min = unipolar ? 0.0L : -2.5L;
        pin->Max = unipolar ? 5.0L : 2.5L;
    }
}

std::span<const TDeviceField> TAD12AInPort::Fields() const
{
    return AD12InFields;
}

bool TAD12AInPort::Ready()
{
    return (Access.PortReadByte(Address + AD12Status) & 0x80) == 0;
}

void TAD12AInPort::SelectChannel()
{
    Access.PortWriteByte(Address + AD12Mux, Channel);
}

void TAD12AInPort::StartConversion()
{
    // The read itself starts the conversion; its value is dropped.
    Access.PortReadByte(Address + AD12Start);
}

Word TAD12AInPort::ReadResult()
{
    // The high byte holds bits 11..4 and the upper half of the low byte bits 3..0: 0xAB and 0xC0
    // give 0xAB0 | 0xC = 0xABC.
    const Byte high = Access.PortReadByte(Address + AD12High);
    const Byte low = Access.PortReadByte(Address + AD12Low);
    return Word(high << 4 | low >> 4);
}

TAD12DigitalPort::TAD12DigitalPort(const TPortAccess& access) : T8255Port(PortA, access)
{
    CardNames();
}

void TAD12DigitalPort::SetAsInput()
{
    T8255Port::SetAsInput();
    // Names are set after the base call, so the card's own names stand whatever the base call did
    // to them.
    CardNames();
}

void TAD12DigitalPort::SetAsOutput()
{
    T8255Port::SetAsOutput();
    CardNames();
}

void TAD12DigitalPort::CardNames()
{
    PortName = "IO-Port";
    for (std::size_t i = 0; i < Pins.size(); ++i)
        ChannelAt(i).ShortName = "P" + std::to_string(i + 1);
}

// ---- Device

TAD12LC::TAD12LC() : TAD12LC(AD12LCRowTable[0]) {}

TAD12LC::TAD12LC(const TDeviceRow& row) : TKolterPortInterface(row, AD12Span)
{
    // AnalogPort and DigitalPort cast Ports[0] and Ports[1] without a check, so this order is
    // fixed.
    Ports.push_back(std::make_unique<TAD12AInPort>(Access));
    Ports.push_back(std::make_unique<TAD12DigitalPort>(Access));
    // Matches the initial ControlWord, DigitalIn.
    DigitalPort().SetAsInput();
    Address = 0;
    updatePorts();
    BuildPinList();
}

void TAD12LC::resetValues()
{
    // Outside a run or without a usable address nothing happens at all, and the pins keep their
    // values too.
    if (!Running || Address < LowestPort)
        return;
    AnalogPort().ChannelSelected = false;
    AnalogPort().ConversionStarted = false;
    // A mode word also clears the output latches of an 8255, the multiplexer's port B included, so
    // the channel must be selected anew afterwards.
    Access.PortWriteByte(Address + AD12Control, ControlWord);
    TKolterPortInterface::resetValues();
}

void TAD12LC::SimStart()
{
    TKolterPortInterface::SimStart();
    // Has to follow the base call, because resetValues returns at once unless Running is set.
    resetValues();
}

std::span<const TDeviceField> TAD12LC::Fields() const
{
    return AD12LCFields;
}

void TAD12LC::applyKonfigData()
{
    TKolterPortInterface::applyKonfigData();
    BuildPinList();
    // An OK without a change leaves a running conversion and the card's outputs alone.
    if (KonfigChanged())
        resetValues();
}

void TAD12LC::readFromStream(TStream& stream, TReader& reader)
{
    TKolterPortInterface::readFromStream(stream, reader);
    // A stored word is reduced to one of the two known ones by bit 4: 0x9B becomes 0x98, 0x80
    // becomes 0x88. The port's direction then follows the word.
    ControlWord = ControlWord & 0x10 ? DigitalIn : DigitalOut;
    if (ControlWord == DigitalIn)
        DigitalPort().SetAsInput();
    else
        DigitalPort().SetAsOutput();
    BuildPinList();
}
