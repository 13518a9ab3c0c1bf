/*
 * Exchanges pin values with a K8055 board, each port using its own library calls. The device loads
 * the library and opens the board at the start, and hands steps on only while the library is
 * loaded. Input ports take over a result only when the call delivered one, so a failed read leaves
 * the pins as they were. Output ports remember what they last sent and stay quiet while nothing
 * changes; their SimStart forgets it, so a new run writes again.
 */
#include "drivers/vendors/velleman/IO_K8055.h"

#include "dialogs/DLG_Default.h"
#include "drivers/vendors/velleman/DLL_K8055D.h"
#include "drivers/vendors/velleman/VellemanPins.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"

#include <algorithm>
#include <string>

namespace {

// The default constructor builds from the first entry, so the table must keep at least one.
const TDeviceRow K8055RowTable[] = {
    {.Class = DeviceRowClass<TK8055>("TK8055"),
     .PortName = {"Velleman K8055"},
     .Praefix = "UIO",
     .BiboName = {"Velleman K8055\rUSB-Interface"},
     .Beschriftung = {"Velleman K8055"},
     .HelpContext = 48210},
};

// Loaded at the start; a missing library leaves the box stopped without a word.
constexpr TLibraryBinding K8055Library = {.Load = &LoadK8055Dll,
                                          .Settings = TLibraryBinding::TSettings::Shown,
                                          .LoadWhenPlaced = false,
                                          .Files = LibraryFiles<TK8055DExports>};

// The card's address is the device's.
const TDeviceField K8055Fields[] = {
    {.Access = FieldOf<TIOPort, &TIOPort::Address>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Adresse [0..3]", "Address [0..3]", "Adresse [0..3]"},
     .Min = 0,
     .Max = 3,
     .Width = 50,
     .Outside = TOutside::Keep},   // a stored address is passed to the library as it is
};

} // namespace

std::vector<const TDeviceRow*> K8055Rows()
{
    return DeviceRowList(K8055RowTable);
}

// ---- Ports

TK8055_AInPort::TK8055_AInPort()
{
    PortName = ByLanguage("Analogeingänge"_ansi, "Analogue inputs", "Entrées analogiques"_ansi);
    // The raw range is left at the helper's default, so a count of 255 stands for the full 5 V.
    AddVellemanPins(*this, 2, ByLanguage("Analogeingang ", "Analogue input ", "Entrée analogique "_ansi), "AI", 5.0L,
                 true);
    SetInputPort(true);
}

void TK8055_AInPort::MachEsJetzt()
{
    // The library fills both counts through pointers. Only their low 16 bits are used, and the
    // mask comes before the limit: -1 turns into 65535 and ends as 255, not as 0.
    Integer data[2] = {};
    // The counts are the library's: anything outside 0..255 is limited.
    if (TK8055D::Call(&TK8055DExports::ReadAllAnalog, &data[0], &data[1]))
        for (Integer i = 0; i < 2; ++i)
            ChannelAt(i).SetRawValue(std::clamp<Integer>(data[i] & 0xFFFF, 0, ChannelAt(i).RawMax));
    // The pause is taken after a failed read too, so a board that does not answer is not asked
    // without a break.
    WaitMs(K8055WaitMs);
}

TK8055_DInPort::TK8055_DInPort()
{
    PortName = ByLanguage("Digitaleingänge"_ansi, "Digital inputs", "Entrées digitales"_ansi);
    AddVellemanPins(*this, 5, ByLanguage("Digitaleingang ", "Digital input ", "Entrée digitale "_ansi), "DI", 5.0L,
                 false);
    SetInputPort(true);
}

void TK8055_DInPort::MachEsJetzt()
{
    // An empty result skips the pins, which is different from a result of 0, where every input is
    // low.
    if (const auto inputs = TK8055D::Call(&TK8055DExports::ReadAllDigital))
        SetPinsFromMask16(Word(*inputs));
    WaitMs(K8055WaitMs);
}

TK8055_AOutPort::TK8055_AOutPort()
{
    PortName = ByLanguage("Analogausgänge"_ansi, "Analogue outputs", "Sorties analogiques");
    AddVellemanPins(*this, 2, ByLanguage("Analogausgang ", "Analogue output ", "Sortie analogique "), "AO", 5.0L, true);
    SetInputPort(false);
}

void TK8055_AOutPort::SimStart()
{
    TIOPort::SimStart();
    // Without this, outputs that start a run with the counts that ended the last one would not be
    // written.
    LastCounts = {-1, -1};
}

void TK8055_AOutPort::MachEsJetzt()
{
    const std::array<Integer, 2> counts = {ChannelAt(0).GetRawValue(), ChannelAt(1).GetRawValue()};
    // Leaving here also skips the pause, so unchanged outputs cost the step no time.
    if (counts == LastCounts)
        return;
    // One call carries both channels, so a change on one sends the other's count again.
    TK8055D::Call(&TK8055DExports::OutputAllAnalog, counts[0], counts[1]);
    LastCounts = counts;
    WaitMs(K8055WaitMs);
}

TK8055_DOutPort::TK8055_DOutPort()
{
    PortName = ByLanguage("Digitalausgänge"_ansi, "Digital outputs", "Sorties digitales");
    AddVellemanPins(*this, 8, ByLanguage("Digitalausgang ", "Digital output ", "Sortie digitale "), "DO", 5.0L, false);
    SetInputPort(false);
}

void TK8055_DOutPort::SimStart()
{
    TIOPort::SimStart();
    LastMask = -1;
}

void TK8055_DOutPort::MachEsJetzt()
{
    const Integer mask = GetPinsAsMask16();
    if (mask == LastMask)
        return;
    TK8055D::Call(&TK8055DExports::WriteAllDigital, mask);
    LastMask = mask;
    WaitMs(K8055WaitMs);
}

TK8055_CInPort::TK8055_CInPort()
{
    PortName = ByLanguage("Zähler"_ansi, "Counter", "Compteur");
    // Here the pin's range is the count itself, 0..65535, and the step sets it with SetValue
    // instead of going through a raw value.
    AddVellemanPins(*this, 2, ByLanguage("Zähler "_ansi, "Counter ", "Compteur "), "C", 65535.0L, true);
    SetInputPort(true);
}

void TK8055_CInPort::MachEsJetzt()
{
    // The library numbers the counters from 1, the pins from 0. Each counter is taken over on its
    // own, so one failed read does not hold back the other.
    for (Integer i = 0; i < 2; ++i)
        if (const auto count = TK8055D::Call(&TK8055DExports::ReadCounter, i + 1))
            ChannelAt(i).SetValue(*count);
    WaitMs(K8055WaitMs);
}

TK8055_CCPort::TK8055_CCPort()
{
    PortName = ByLanguage("Zähler Reset"_ansi, "Counter control", "Compteur reset");
    AddVellemanPins(*this, 2, ByLanguage("Reset Zähler"_ansi, "Reset counter ", "Compteur reset "), "/RC", 5.0L, false);
    SetInputPort(false);
}

void TK8055_CCPort::SimStart()
{
    TIOPort::SimStart();
    // Both inputs count as high before the first step, which makes an input that is already low
    // look like a falling edge.
    WasLow = {};
}

void TK8055_CCPort::MachEsJetzt()
{
    for (Integer i = 0; i < 2; ++i) {
        // Only the change to low resets. For the levels high, low, low, high the second step calls
        // the library, the third does nothing and the fourth merely notes the new level.
        const bool low = ChannelAt(i).ReadsLow();
        if (low == WasLow[i])
            continue;
        if (low)
            TK8055D::Call(&TK8055DExports::ResetCounter, i + 1);
        // The level noted is the one sampled before the pause, so a change during the pause is
        // seen at the next step.
        WasLow[i] = low;
        WaitMs(K8055WaitMs);
    }
}

// ---- Device

TK8055::TK8055() : TK8055(K8055RowTable[0]) {}

// The ports must all be in the list before updatePorts and BuildPinList run over it.
TK8055::TK8055(const TDeviceRow& row) : TLibraryInterface(row, K8055Library)
{
    Ports.push_back(std::make_unique<TK8055_AInPort>());
    Ports.push_back(std::make_unique<TK8055_DInPort>());
    Ports.push_back(std::make_unique<TK8055_AOutPort>());
    Ports.push_back(std::make_unique<TK8055_DOutPort>());
    Ports.push_back(std::make_unique<TK8055_CInPort>());
    Ports.push_back(std::make_unique<TK8055_CCPort>());
    Address = 0;
    AddressKey = "Device";
    updatePorts();
    // The pins the circuit drives: 2 analogue outputs, 8 digital outputs and 2 counter resets make
    // 12. A changed pin count in one of these ports has to be followed here.
    InputCount = 12;
    BuildPinList();
}

std::span<const TDeviceField> TK8055::Fields() const
{
    return K8055Fields;
}

void TK8055::SimStart()
{
    // Leaving early also skips the base class's start.
    if (!LoadLibrary())
        return;
    // A stored address outside 0..3 is the library's to judge.
    TK8055D::Call(&TK8055DExports::OpenDevice, Address);
    updatePorts();
    TIOInterface::SimStart();
}

void TK8055::SimStop()
{
    // The base class stops first, while the board is still open.
    TIOInterface::SimStop();
    if (K8055DllLoaded())
        TK8055D::Call(&TK8055DExports::CloseDevice);
}

void TK8055::MachEsJetzt()
{
    if (K8055DllLoaded())
        TIOInterface::MachEsJetzt();
}
