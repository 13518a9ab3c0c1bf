/*
 * Holds the common behaviour of modules on a COM port: line settings, settings rows, the record,
 * pauses and port captions. The line settings are copied from the module's row at construction and
 * reach the comm object when setDefaultComParams runs. Writing and reading walk the same field
 * lists by place, so both must keep one order. Pauses go through a replaceable function shared by
 * the whole program.
 */
#include "drivers/vendors/SerialModule.h"

#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/Stream.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <thread>

TBaudRate BaudIndex(Cardinal baud)
{
    const auto at = std::find(std::begin(BaudRateTable), std::end(BaudRateTable), baud);
    // The offset from the table's start is the index. The literal 6 has to follow if rates are
    // ever inserted before 9600 in the table.
    return at != std::end(BaudRateTable) ? static_cast<TBaudRate>(at - std::begin(BaudRateTable)) : 6;
}

// ---- TSerialModule

TSerialModule::TSerialModule() = default;

TSerialModule::TSerialModule(const TModuleRow& row) : TSerialInterface(row.Device), line_(row.Line) {}

void TSerialModule::setDefaultComParams()
{
    TCate& comm = GetComm();
    if (comm.Port() != NoPort)
        comm.SetPort(NoPort);
    ApplyLine();
}

void TSerialModule::ApplyLine()
{
    TCate& comm = GetComm();
    comm.SetBaudRate(BaudIndex(line_.Baud));
    comm.SetDatabits(line_.DataBits);
    comm.SetParity(line_.Parity);
    comm.SetStopbits(line_.StopBits);
    comm.SetMultimeter(line_.Multimeter);
    comm.SetBisteGDM(false);
}

void TSerialModule::getKonfigData()
{
    TSerialInterface::getKonfigData();
    // Here, so a module's own rows follow the fields.
    AddFieldRows();
}

void TSerialModule::writeToStream(TStream& stream, TWriter& writer)
{
    WriteFields(*this, Fields(), TFieldPlace::BeforeDevice, writer);
    WriteDeviceRecord(stream, writer);
    WriteFields(*this, RepeatedComFields(ComInteger()), TFieldPlace::AfterDevice, writer);
    WriteFields(*this, Fields(), TFieldPlace::AfterDevice, writer);
}

void TSerialModule::readFromStream(TStream& stream, TReader& reader)
{
    ReadFields(*this, Fields(), TFieldPlace::BeforeDevice, reader);
    // Not the serial base's: the repeated number moves the device.
    ReadDeviceRecord(stream, reader);
    ReadFields(*this, RepeatedComFields(ComInteger()), TFieldPlace::AfterDevice, reader);
    // Runs once the COM number is known but before the last fields are read, so updatePorts does
    // not see their stored values.
    updatePorts();
    ReadFields(*this, Fields(), TFieldPlace::AfterDevice, reader);
}

bool TSerialModule::ComInteger() const
{
    // A module without a row counts as one that keeps the raw byte.
    return Row() && FamilyRow<TModuleRow>(*Row()).ComInteger;
}

// ---- Settle times

namespace {

std::function<void(Cardinal)> ModulePause;
// The variable exists only so that its initialisation registers the reset before main runs.
const bool ModulePauseResetAdded = AddGlobalsReset([] { ModulePause = nullptr; });

} // namespace

void SetModuleSleep(std::function<void(Cardinal ms)> pause)
{
    ModulePause = std::move(pause);
}

void ModuleSleep(Cardinal ms)
{
    if (ModulePause)
        ModulePause(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void DrainOutput(TSerialPort& port, Cardinal mostMs)
{
    // At least one slice: a pseudo-terminal reports its bytes as gone at once.
    TComTransport line = port.Transport();
    Cardinal waited = 0;
    // The limit is tested after each slice and counts requested time, not measured time: with
    // mostMs 12 the waits add up to 5, 10 and at most 15. A line that is closed ends the loop
    // early.
    do {
        ModuleSleep(5);
        waited += 5;
    } while (waited < mostMs && line.IsOpen() && line.Unsent() > 0);
}

// ---- Port captions

AnsiString DigitalOutputsCaption()
{
    return ByLanguage("Digitalausgänge"_ansi, "Digital outputs", "Sorties digitales");
}

AnsiString DigitalInputsCaption()
{
    return ByLanguage("Digitaleingänge"_ansi, "Digital inputs", "Entrées digitales"_ansi);
}

AnsiString AnalogOutputsCaption()
{
    return ByLanguage("Analogausgänge"_ansi, "Analogue outputs", "Sorties analogiques");
}

AnsiString AnalogInputsCaption()
{
    return ByLanguage("Analogeingänge"_ansi, "Analogue inputs", "Entrées analogiques"_ansi);
}
