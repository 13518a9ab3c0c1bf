/*
 * Uses the control lines of a serial port as plain digital pins: three outputs and four inputs,
 * with no data bytes sent or received. The device owns the open line in PortHandle and lends a
 * bare pointer to both ports through SetLine, from SimStart until SimStop. Each step the output
 * port sets its lines and the input port reads the modem status. Address holds the COM number,
 * where 0 means no port, and the ways it can be set from stored data bring it into the allowed
 * range.
 */
#include "drivers/vendors/common/COM_D.h"

#include "dialogs/DLG_Default.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/Comm.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/SerialInterface.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <iterator>

namespace {

const TDeviceRow ComDirectRowTable[] = {
    {.Class = DeviceRowClass<TCOM_D>("TCOM_D"),
     .PortName = {"COM-Port"},
     .Praefix = "COMD",
     .BiboName = {"COM-Port\r(direkt)", "COM-Port\r(direct)", "Port COM\r(direct)"},
     .Beschriftung = {"COM"},
     .HelpContext = 18755,
     .ListAtEnd = 1,
     .OlderName = "TBTCOMD"},
};

// The highest COM number the device's row offers; every door keeps to it.
constexpr Integer MaxComNumber = HighestListedCom;

// The classic base addresses of COM 1 .. COM 4 that older records stored.
constexpr Integer ClassicBases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

// The COM number among the lines found now; a row without a choice (a number
// the list does not hold) keeps the present one.
const TDeviceField ComDirectFields[] = {
    {.Access = {.Get = [](const TIOPort& device) { return device.Address; },
                .Set =
                    [](TIOPort& device, Integer com) {
                        // A choice of -1 leaves Address alone, so a COM number that is not in the
                        // list survives the dialog.
                        if (com >= 0)
                            device.Address = com;
                    }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"COM"},
     .Width = 130,
     .Choices = [](const TIOPort& device) -> const std::vector<AnsiString>& {
         return static_cast<const TCOM_D&>(device).ComList;
     }},
};

} // namespace

std::vector<const TDeviceRow*> ComDirectRows()
{
    return DeviceRowList(ComDirectRowTable);
}

// ---- Ports

TCOM_DOutPort::TCOM_DOutPort()
{
    // The order of the pins is the one MachEsJetzt relies on: index 0 is DTR, 1 is RTS and 2 is
    // TXD.
    PortName = ByLanguage("COM-Ausgänge"_ansi, "COM outputs", "Sorties COM");
    clearPins();
    AddPin("Data terminal ready", "DTR", 0.0L, 5.0L, false);
    AddPin("Ready to send", "RTS", 0.0L, 5.0L, false);
    AddPin("Transmit data", "TXD", 0.0L, 5.0L, false);
    SetInputPort(false);
}

void TCOM_DOutPort::MachEsJetzt()
{
    if (Address == 0 || !Line)
        return;
    Line->Escape(PinHigh(0) ? SETDTR : CLRDTR);
    Line->Escape(PinHigh(1) ? SETRTS : CLRRTS);
    // TXD is switched through the break state, which holds the line at a steady level; without it
    // the line would idle at the opposite level.
    Line->Escape(PinHigh(2) ? SETBREAK : CLRBREAK);
}

TCOM_DInPort::TCOM_DInPort()
{
    PortName = ByLanguage("COM-Eingänge"_ansi, "COM inputs", "Entrées COM"_ansi);
    clearPins();
    AddPin("Clear to send", "CTS", 0.0L, 5.0L, false);
    AddPin("Data set ready", "DSR", 0.0L, 5.0L, false);
    AddPin("Ring indicator", "RI", 0.0L, 5.0L, false);
    AddPin("Data carrier detect", "DCD", 0.0L, 5.0L, false);
    SetInputPort(true);
}

void TCOM_DInPort::MachEsJetzt()
{
    // With no COM number the pins keep their values, unlike a line that failed to open, which sets
    // them low.
    if (Address == 0)
        return;
    // A line that could not be opened or read shows every input low.
    Cardinal bits = 0;
    // Cleared again here because a failed read may have left something in bits.
    if (!Line || !Line->ModemStatus(bits))
        bits = 0;
    // In the order of the constructor's pins; MS_RLSD_ON is the carrier detect signal. A status of
    // MS_CTS_ON | MS_RING_ON gives 5, 0, 5, 0 volts.
    static constexpr Cardinal Masks[] = {MS_CTS_ON, MS_DSR_ON, MS_RING_ON, MS_RLSD_ON};
    for (std::size_t i = 0; i < std::size(Masks) && i < Pins.size(); ++i)
        ChannelAt(i).SetValue(bits & Masks[i] ? 5.0L : 0.0L);
}

// ---- TCOM_D

TCOM_D::TCOM_D() : TCOM_D(ComDirectRowTable[0]) {}

TCOM_D::TCOM_D(const TDeviceRow& row) : TIOInterface(row)
{
    // OutPort() and InPort() depend on these positions, the outputs first.
    Ports.push_back(std::make_unique<TCOM_DOutPort>());
    Ports.push_back(std::make_unique<TCOM_DInPort>());
    BuildPinList();
    InputCount = 3;
    Address = 0;
    updatePorts();
}

void TCOM_D::SetLine(TSerialLine* line)
{
    OutPort().Line = line;
    InPort().Line = line;
}

void TCOM_D::SimStart()
{
    TIOInterface::SimStart();
    // The ports lose their pointer before the handle is destroyed, so neither is left with a
    // dangling one. The old handle must also go before the new open, since Windows opens a COM
    // port for one handle at a time and a line still held would refuse it.
    SetLine(nullptr);
    PortHandle.reset();
    if (Address > 0 && Address <= MaxComNumber) {
        int error = 0;
        // A port that is missing or in use stays closed without a message.
        PortHandle = OpenSerialLine(Address, error);
    }
    // Null when the number is out of range or the open failed; the outputs then do nothing and the
    // inputs read low.
    SetLine(PortHandle.get());
}

void TCOM_D::SimStop()
{
    TIOInterface::SimStop();
    // Same order as in SimStart: first the borrowed pointers, then the handle that owns the line.
    SetLine(nullptr);
    PortHandle.reset();
}

void TCOM_D::resetValues()
{
    ResetThroughRestart();
}

void TCOM_D::getKonfigData()
{
    TIOInterface::getKonfigData();
    // Gathered while still empty and then kept in the device, because the field's Choices hands
    // out a reference to this member.
    if (ComList.empty())
        ComList = BuildComList();
    if (!KonfigDialog)
        return;
}

std::span<const TDeviceField> TCOM_D::Fields() const
{
    return ComDirectFields;
}

void TCOM_D::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    // A changed number opens the line anew.
    if (KonfigChanged())
        resetValues();
}

void TCOM_D::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteString(section, "Name", PortName);
    ini.WriteInteger(section, "COM", Address);
}

void TCOM_D::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    const Integer number = ini.ReadInteger(section, "COM", 0);
    // A missing entry, a negative number or one above the limit all end as 0, which leaves the
    // device without a port.
    Address = number >= 0 && number <= MaxComNumber ? number : 0;
    updatePorts();
}

void TCOM_D::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    // A stored base address is turned into its COM number: 0x2F8 is found at index 1 and becomes
    // COM 2. Other values pass on to the range check, which turns what it rejects into 0.
    const auto classic = std::find(std::begin(ClassicBases), std::end(ClassicBases), Address);
    if (classic != std::end(ClassicBases))
        Address = static_cast<Integer>(classic - std::begin(ClassicBases)) + 1;
    else if (Address < 0 || Address > MaxComNumber)
        Address = 0;
    TIOPort& out = OutPort();
    // A record with only DTR and RTS gets its TXD pin here, since MachEsJetzt reads the pin at
    // index 2. The pin comes after the constructor's SetInputPort, so its direction is set by
    // hand, and the device's pin list is built again to include it.
    if (out.Pins.size() <= 2) {
        TPin& txd = out.AddPin("TXD", "TXD", 0.0L, 5.0L, false);
        txd.Direction = PinHardwareOutput;
        BuildPinList();
    }
    updatePorts();
}
