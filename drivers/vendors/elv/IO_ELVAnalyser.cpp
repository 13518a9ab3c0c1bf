/*
 * Drives twelve outputs and twelve inputs through latches behind one parallel port. Outputs and
 * input selection share the data and control lines, so the device runs its two ports in turn,
 * switched by Phase, and does not start one while the other is still waiting. Both ports send
 * their bytes through AnalyserLatch and put the data lines back to 0 afterwards. SimStart clears
 * the output latches, and SimStop leaves the control register at its stop value.
 */
#include "drivers/vendors/elv/IO_ELVAnalyser.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"

#include <string>

namespace {

const TDeviceRow ELVAnalyserRowTable[] = {
    {.Class = DeviceRowClass<TELVAnalyser>("TELVAnalyser"),
     .PortName = {"ELV-Analyzer"},
     .Praefix = "Analyzer",
     .BiboName = {"ELV-Analyzer"},
     .Beschriftung = {"ELV-Analyzer"},
     .HelpContext = 18750,
     .ListAtEnd = 1,
     .OlderName = "TBTELV_Analyzer"},
};

// Control register values: 0 then 6 strobes the low output latch (A1 .. A8)
// and the multiplexer, 5 then 6 the high one (A9 .. A12).
constexpr Byte AnalyserLowStrobe = 0, AnalyserHighStrobe = 5, AnalyserIdle = 6, AnalyserStopped = 4;

// The data must be on the lines before the strobe, and the return to idle ends the strobe so that
// later data does not reach the latch.
void AnalyserLatch(const TPortAccess& access, Integer base, Byte data, Byte strobe)
{
    access.PortWriteByte(base, data);
    access.PortWriteByte(base + 2, strobe);
    access.PortWriteByte(base + 2, AnalyserIdle);
}

// The multiplexer address of input n (0..11, E1 .. E12).
Byte AnalyserSelect(Integer n)
{
    // Inputs 0 to 7 give 0x80 to 0x87, with the number in the low bits. Inputs 8 to 11 give 0x08,
    // 0x18, 0x28 and 0x38, with the number from bit 4 up.
    return n < 8 ? Byte(0x80 + n) : Byte(0x08 + (n - 8) * 0x10);
}

} // namespace

std::vector<const TDeviceRow*> ELVAnalyserRows()
{
    return DeviceRowList(ELVAnalyserRowTable);
}

// ---- Ports

TELVAnalyserDOutPort::TELVAnalyserDOutPort(const TPortAccess& access) : access_(access)
{
    clearPins();
    PortName = ByLanguage("Digitalausgänge"_ansi, "Digital outputs", "Sorties digitales");
    for (Integer n = 1; n <= 12; ++n)
        AddPin(Translate("Ausgang") + " A" + std::to_string(n), "A" + std::to_string(n), 0.0L, 5.0L, false);
    SetInputPort(false);
}

void TELVAnalyserDOutPort::MachEsJetzt()
{
    if (!Running || Address < LowestPort)
        return;
    // Twelve outputs need two latches: a mask of 0xABC sends 0xBC to the low one and 0x0A to the
    // high one.
    const Word mask = GetPinsAsMask16() & 0x0FFF;
    AnalyserLatch(access_, Address, Byte(mask), AnalyserLowStrobe);
    AnalyserLatch(access_, Address, Byte(mask >> 8), AnalyserHighStrobe);
    WaitMs(1.0);
    access_.PortWriteByte(Address, 0);
}

TELVAnalyserDInPort::TELVAnalyserDInPort(const TPortAccess& access) : access_(access)
{
    clearPins();
    PortName = ByLanguage("Digitaleingänge"_ansi, "Digital inputs", "Entrées digitales"_ansi);
    for (Integer n = 1; n <= 12; ++n)
        AddPin(Translate("Eingang") + " E" + std::to_string(n), "E" + std::to_string(n), 0.0L, 5.0L, false);
    SetInputPort(true);
}

void TELVAnalyserDInPort::MachEsJetzt()
{
    if (!Running || Address < LowestPort)
        return;
    Word result = 0;
    // Counting down brings E12 in first, and the shifts leave E1 in bit 0. With 1 ms for each
    // input, a full pass takes at least 12 ms.
    for (Integer n = 11; n >= 0; --n) {
        AnalyserLatch(access_, Address, AnalyserSelect(n), AnalyserLowStrobe);
        WaitMs(1.0);
        // ACK low: the selected input is high.
        result = Word(result * 2 + ((access_.PortReadByte(Address + 1) & 0x40) == 0 ? 1 : 0));
        access_.PortWriteByte(Address, 0);
    }
    SetPinsFromMask16(result);
}

// ---- Device

TELVAnalyser::TELVAnalyser() : TELVAnalyser(ELVAnalyserRowTable[0]) {}

TELVAnalyser::TELVAnalyser(const TDeviceRow& row) : TLPTInterface(row)
{
    clearPorts();
    Ports.push_back(std::make_unique<TELVAnalyserDOutPort>(Access));
    Ports.push_back(std::make_unique<TELVAnalyserDInPort>(Access));
    BuildPinList();
    InputCount = 12;
    Address = 0;
    updatePorts();
}

// Can be called again while a port sits in WaitMs. Phase still names that port and its Waiting
// flag is set, so such a call does nothing. Phase turns only after the port's pass has returned,
// which keeps the two from mixing their bytes on the shared lines.
void TELVAnalyser::MachEsJetzt()
{
    // A board that cannot be reached stays idle.
    if (!Access.Reaches())
        return;
    TIOPort& outputs = *Ports.at(0);
    TIOPort& inputs = *Ports.at(1);
    // A transfer waiting inside its strobes is not started again.
    if (Phase && !outputs.Waiting) {
        outputs.MachEsJetzt();
        Phase = !Phase;
    } else if (!Phase && !inputs.Waiting) {
        inputs.MachEsJetzt();
        Phase = !Phase;
    }
}

void TELVAnalyser::SimStart()
{
    TLPTInterface::SimStart();
    if (Address < LowestPort || !Access.Reaches())
        return;
    // Both latches are cleared, so outputs A1 to A12 start at 0 whatever an earlier run left in
    // them.
    AnalyserLatch(Access, Address, 0, AnalyserLowStrobe);
    AnalyserLatch(Access, Address, 0, AnalyserHighStrobe);
    WaitMs(1.0);
    Access.PortWriteByte(Address, 0);
}

void TELVAnalyser::SimStop()
{
    // A second stop, or one without a start, writes nothing to the port.
    if (!Running)
        return;
    // Written while the ports are still granted.
    if (Address >= LowestPort)
        Access.PortWriteByte(Address + 2, AnalyserStopped);
    TLPTInterface::SimStop();
}

void TELVAnalyser::resetValues()
{
    // A stopped board is started just for the reset and stopped again afterwards; one that was
    // running goes on running.
    const bool wasRunning = Running;
    if (!wasRunning)
        SimStart();
    TIOInterface::resetValues();
    if (!wasRunning)
        SimStop();
}
