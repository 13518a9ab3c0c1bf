// The A/D converter boxes that hang on a PC serial port and are clocked bit
// by bit through the UART's registers at its base address B by direct port
// I/O, not through the serial layer: DTR and RTS in the modem control
// register, the break state in the line control register, the converter's
// answer on CTS (and DSR) in the modem status register. One device class;
// each box is a row with its port and the number of ports it claims, kept
// beside its maker's port.
#pragma once

#include "hardware/framework/PortAccess.h"

#include <memory>
#include <span>
#include <vector>

// UART register offsets from B and the bits the boxes use.
inline constexpr Integer UartRbr = 0, UartIer = 1, UartLcr = 3, UartMcr = 4, UartMsr = 6;
inline constexpr Byte UartDtr = 0x01, UartRts = 0x02, UartBreak = 0x40, UartDlab = 0x80;
inline constexpr Byte UartCts = 0x10, UartDsr = 0x20;

// A converter's input port: register access at the port's address through
// the device's access, which reaches nothing below LowestPort.
class TUartConverterPort : public TAInPort {
    ZK_ABSTRACT_CLASS(TUartConverterPort, TAInPort)

public:
    explicit TUartConverterPort(const TPortAccess& access);

protected:
    Byte In(Integer offset) const { return access_.PortReadByte(Address + offset); }
    void Out(Integer offset, Byte value, Integer times = 1) const;
    // Reads the register once, sets or clears the bits and writes the byte
    // back times times (repeated writes are some boxes' bit timing).
    void Change(Integer offset, Byte bits, bool on, Integer times = 1) const;
    // Two ignored reads of the receiver buffer: the short delay of a clock edge.
    void Pause() const;
    bool Cts() const { return (In(UartMsr) & UartCts) != 0; }
    bool Dsr() const { return (In(UartMsr) & UartDsr) != 0; }
    // Nothing is reached: the address is below LowestPort or the start got
    // neither the ports nor the port library.
    bool Idle() const { return !access_.Reaches(); }
    TPin& AddInput(const AnsiString& description, const AnsiString& shortName, Extended min, Extended max,
                   Word rawMax, bool configurable = true);

private:
    const TPortAccess& access_;
};

struct TUartConverterRow {
    TDeviceRow Device;
    Integer PortSpan;   // ports claimed from B on
    std::unique_ptr<TUartConverterPort> (*MakePort)(const TPortAccess& access);
};

// A maker's converter rows as the device rows the registry lists.
std::vector<const TDeviceRow*> UartConverterDeviceRows(std::span<const TUartConverterRow> table);

template <class Port>
std::unique_ptr<TUartConverterPort> MakeUartConverterPort(const TPortAccess& access)
{
    return std::make_unique<Port>(access);
}

class TUartConverter : public TTVicInterface {
    ZK_ROW_BASE_CLASS(TUartConverter, TTVicInterface, Row() ? &Row()->Class : nullptr)

public:
    // The family's first row, SERAI 1-8 (defined beside its row).
    TUartConverter();
    explicit TUartConverter(const TDeviceRow& row);

    TUartConverterPort& Port() const { return static_cast<TUartConverterPort&>(*Ports.at(0)); }
    // The COM ports' addresses as a heading, then "Adresse [COM]".
    std::span<const TDeviceField> BaseFields() const override;
};
