// The base of the modules on a COM port that fix their own line settings:
// the settings of a row, the record (the device record and the COM number
// as one raw byte), and the byte stuffing of the framed protocols. Its ports
// send and receive through their line's transport (TSerialPort::Transport).
#pragma once

#include "hardware/framework/ByteStuffing.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/LineFramer.h"
#include "hardware/framework/RefusedBytes.h"
#include "hardware/framework/SerialInterface.h"
#include "hardware/framework/Transport.h"

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// What a module sets on its line when it takes its number.
struct TModuleLine {
    Cardinal Baud = 9600;
    TDataBits DataBits = TDataBits::_8;
    TParity Parity = TParity::None;
    TStopBits StopBits = TStopBits::_1;
    bool Multimeter = false;   // the meter line mode (DTR and RTS set)
};

// A module's device row: the device texts and its line. A family's row
// starts with it; its settings are the class's Fields().
struct TModuleRow {
    TDeviceRow Device;
    TModuleLine Line;
    bool ComInteger = false;   // the record keeps the COM number as a typed integer, not one raw byte
};

// The COM number between the device record and the fields after it is one
// raw byte (or a typed integer, by the row), which no field says; the rest
// of the record is the class's field list.
class TSerialModule : public TSerialInterface {
    ZK_ROW_BASE_CLASS(TSerialModule, TSerialInterface, Row() ? &Row()->Class : nullptr)

public:
    TSerialModule();
    explicit TSerialModule(const TModuleRow& row);

    const TModuleLine& Line() const { return line_; }

    // No port, then the row's line settings.
    void setDefaultComParams() override;
    // The COM row, then the rows of the fields.
    void getKonfigData() override;
    // The fields before the device record, the device record, the COM
    // number (one raw byte or a typed integer), the fields after it.
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;

protected:
    // The row's line settings on the shared object, open or not.
    void ApplyLine();

private:
    bool ComInteger() const;

    TModuleLine line_;
};

// A module's settle time at start or stop: the thread sleeps, the circuit
// does not step (the module must not be spoken to meanwhile). A test puts
// its fake clock's pause in place of the sleep; the globals' reset takes it
// back.
void ModuleSleep(Cardinal ms);
void SetModuleSleep(std::function<void(Cardinal ms)> pause);
// Pauses in slices of 5 ms (one at least) until what was written has left
// (mostMs at most): a command just before the line is purged and closed
// reaches the module.
void DrainOutput(TSerialPort& port, Cardinal mostMs);

// The index of a baud rate in BaudRateTable; 9600's for a rate not in it.
TBaudRate BaudIndex(Cardinal baud);

// The captions of the standard digital and analogue ports of the modules,
// by the program's language.
AnsiString DigitalOutputsCaption();
AnsiString DigitalInputsCaption();
AnsiString AnalogOutputsCaption();
AnsiString AnalogInputsCaption();
