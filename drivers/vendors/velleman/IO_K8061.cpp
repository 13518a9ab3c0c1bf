/*
 * Serves one K8061 card through five ports that name the card by its address in their library
 * calls. Opening and closing work without an address and so concern all cards: a start tries to
 * open every possible card, and a stop closes them together and frees the library. Since another
 * card's stop can therefore take the library away, the device asks whether it is still loaded
 * before it steps or closes. Output ports compare with what they last sent, a memory their
 * SimStart clears.
 */
#include "drivers/vendors/velleman/IO_K8061.h"

#include "dialogs/DLG_Default.h"
#include "drivers/vendors/velleman/DLL_K8061.h"
#include "drivers/vendors/velleman/VellemanPins.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/Stream.h"

#include <algorithm>

namespace {

const TDeviceRow K8061RowTable[] = {
    {.Class = DeviceRowClass<TK8061>("TK8061"),
     .PortName = {"Velleman K8061"},
     .Praefix = "K8061-",
     .BiboName = {"Velleman K8061\rUSB-Interface"},
     .Beschriftung = {"Velleman K8061"},
     .HelpContext = 48220},
};

// The library and the USB library it loads beside it.
constexpr const char* K8061Files[] = {TK8061Exports::DllName, "MPUSBAPI.DLL"};

// Loaded at the start; a missing library leaves the box stopped without a word.
constexpr TLibraryBinding K8061Library = {.Load = &LoadK8061Dll,
                                          .Settings = TLibraryBinding::TSettings::Shown,
                                          .LoadWhenPlaced = false,
                                          .Files = K8061Files};

// The card's address is the device's.
const TDeviceField K8061Fields[] = {
    {.Access = FieldOf<TIOPort, &TIOPort::Address>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Adresse [0..7]", "Address [0..7]", "Adresse [0..7]"},
     .Min = 0,
     .Max = TK8061::CardAddresses - 1,
     .Width = 50},
};

} // namespace

std::vector<const TDeviceRow*> K8061Rows()
{
    return DeviceRowList(K8061RowTable);
}

// ---- Ports

TK8061_AInPort::TK8061_AInPort()
{
    PortName = ByLanguage("Analogeingänge"_ansi, "Analogue inputs", "Entrées analogiques"_ansi);
    // The analogue inputs count to 1023 for 10 V, unlike the analogue outputs, which keep the
    // helper's 255 for the same voltage.
    AddVellemanPins(*this, 8, ByLanguage("Analogeingang ", "Analogue input ", "Entrée analogique "_ansi), "AI",
                    10.0L, true, 1023);
    SetInputPort(true);
}

void TK8061_AInPort::MachEsJetzt()
{
    // The library writes one count per channel through the pointer, so the array must have room
    // for all K8061Channels. Each count is cut to 16 bits and then limited: 1030 becomes 1023, and
    // -1 becomes 65535 and then 1023 as well.
    std::array<Integer, K8061Channels> counts{};
    // The counts are the library's: anything outside 0..1023 is limited.
    if (TK8061Lib::Call(&TK8061Exports::ReadAllAnalog, Address, counts.data()))
        for (Integer i = 0; i < K8061Channels; ++i)
            ChannelAt(i).SetRawValue(std::clamp<Integer>(counts[i] & 0xFFFF, 0, ChannelAt(i).RawMax));
    WaitMs(K8061WaitMs);
}

TK8061_DInPort::TK8061_DInPort()
{
    PortName = ByLanguage("Digitaleingänge"_ansi, "Digital inputs", "Entrées digitales"_ansi);
    AddVellemanPins(*this, 8, ByLanguage("Digitaleingang ", "Digital input ", "Entrée digitale "_ansi), "DI", 5.0L,
                    false);
    SetInputPort(true);
}

void TK8061_DInPort::MachEsJetzt()
{
    // A failed call gives no value and the pins keep their levels; a mask of 0 is a valid answer
    // and sets them all low.
    if (const auto inputs = TK8061Lib::Call(&TK8061Exports::ReadAllDigital, Address))
        SetPinsFromMask16(Word(*inputs));
    WaitMs(K8061WaitMs);
}

TK8061_AOutPort::TK8061_AOutPort()
{
    PortName = ByLanguage("Analogausgänge"_ansi, "Analogue outputs", "Sorties analogiques");
    AddVellemanPins(*this, 8, ByLanguage("Analogausgang ", "Analogue output ", "Sortie analogique "), "AO", 10.0L,
                    true);
    SetInputPort(false);
}

void TK8061_AOutPort::SimStart()
{
    TIOPort::SimStart();
    // The array is created with zeros, which would pass for outputs already written at count 0.
    // Filling it with -1 makes the first step of a run write even then.
    LastCounts.fill(-1);
}

void TK8061_AOutPort::MachEsJetzt()
{
    // All channels are gathered first, so the comparison and the call work on the same set of
    // counts.
    std::array<Integer, K8061Channels> counts{};
    for (Integer i = 0; i < K8061Channels; ++i)
        counts[i] = ChannelAt(i).GetRawValue();
    if (counts != LastCounts) {
        LastCounts = counts;
        TK8061Lib::Call(&TK8061Exports::OutputAllAnalog, Address, counts.data());
    }
    // The pause belongs to the step here, not to the write: it is taken even when the counts are
    // unchanged, whereas the digital and PWM ports return without it.
    WaitMs(K8061WaitMs);
}

TK8061_DOutPort::TK8061_DOutPort()
{
    PortName = ByLanguage("Digitalausgänge"_ansi, "Digital outputs", "Sorties digitales");
    AddVellemanPins(*this, 8, ByLanguage("Digitalausgang ", "Digital output ", "Sortie digitale "), "DO", 5.0L,
                    false);
    SetInputPort(false);
}

void TK8061_DOutPort::SimStart()
{
    TIOPort::SimStart();
    // Forces one write in the new run, even if the pins still give the mask that ended the last
    // one.
    LastMask = -1;
}

void TK8061_DOutPort::MachEsJetzt()
{
    const Integer mask = GetPinsAsMask16();
    if (mask == LastMask)
        return;
    TK8061Lib::Call(&TK8061Exports::OutputAllDigital, Address, mask);
    LastMask = mask;
    WaitMs(K8061WaitMs);
}

TK8061_PWMPort::TK8061_PWMPort()
{
    PortName = "PWM";
    // Added directly because the helper would number the single pin and allow only one naming
    // scheme. Its range is a percentage, with 1023 as the raw count of 100 %.
    AddPin("Pulse width [%]", "PWM", 0.0L, 100.0L, false)
        .RawMax = 1023;
    SetInputPort(false);
}

void TK8061_PWMPort::SimStart()
{
    TIOPort::SimStart();
    // A count of 0 is a real pulse width, so the mark for "nothing sent" has to lie outside
    // 0..1023.
    LastCount = -1;
}

void TK8061_PWMPort::MachEsJetzt()
{
    const Integer count = ChannelAt(0).GetRawValue();
    if (count == LastCount)
        return;
    LastCount = count;
    TK8061Lib::Call(&TK8061Exports::OutputPWM, Address, count);
    WaitMs(K8061WaitMs);
}

// ---- Device

TK8061::TK8061() : TK8061(K8061RowTable[0]) {}

TK8061::TK8061(const TDeviceRow& row) : TLibraryInterface(row, K8061Library)
{
    Ports.push_back(std::make_unique<TK8061_AInPort>());
    Ports.push_back(std::make_unique<TK8061_DInPort>());
    Ports.push_back(std::make_unique<TK8061_AOutPort>());
    Ports.push_back(std::make_unique<TK8061_DOutPort>());
    Ports.push_back(std::make_unique<TK8061_PWMPort>());
    Address = 0;
    AddressKey = "Device";
    updatePorts();
    // The pins the circuit drives: 8 analogue outputs, 8 digital outputs and the PWM pin make 17.
    // It must follow any change to those ports.
    InputCount = 17;
    BuildPinList();
}

std::span<const TDeviceField> TK8061::Fields() const
{
    return K8061Fields;
}

// The constructor ran updatePorts with address 0. The stored address is known only after the base
// class has read its record, so the call is repeated then.
void TK8061::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    updatePorts();
}

void TK8061::SimStart()
{
    if (!LoadLibrary())
        return;
    // OpenDevice takes no address, so it is called once for each address a card can have. The
    // results are not looked at: fewer than eight cards is the normal case and does not end the
    // start.
    for (Integer card = 0; card < CardAddresses; ++card)
        TK8061Lib::Call(&TK8061Exports::OpenDevice);
    updatePorts();
    TIOInterface::SimStart();
}

void TK8061::SimStop()
{
    // The base class stops first, while the library is still bound.
    TIOInterface::SimStop();
    // Another card's stop may have closed the cards and freed the library already, or the start
    // never loaded it; either way nothing is left to close.
    if (!K8061DllLoaded())
        return;
    // Closing has to come before freeing, since the call goes through the library.
    TK8061Lib::Call(&TK8061Exports::CloseDevices);
    FreeK8061Dll();
}

void TK8061::MachEsJetzt()
{
    // A card that stopped before this one took the library with it.
    if (K8061DllLoaded())
        TIOInterface::MachEsJetzt();
}
