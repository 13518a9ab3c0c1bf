// A register of a WASCO PCI card through the maker's library: one device
// reads or writes one register of one board, 8, 16 or 32 bits wide, at each
// falling edge of its clock input. The board is the library's board number
// (0: none), the register chosen by its name.
#pragma once

#include "hardware/framework/LibraryInterface.h"

#include <vector>

class TWascoFunctionPort : public TIOPort {
    ZK_ABSTRACT_CLASS(TWascoFunctionPort, TIOPort)

public:
    // Read byte, word, double word; write byte, word, double word.
    static constexpr Integer Functions = 6;
    static constexpr Integer Registers = 129;

    TWascoFunctionPort();

    Byte Function = 0;
    Byte RegisterIndex = 15;   // "OPTO_IN_A"
    bool LastClock = false;

    // The data pins of a function (none for one outside the table, 0..255),
    // then the clock, always driven by the circuit.
    void SetFunction(Integer function);
    // One transfer on a falling clock; nothing without the library or an
    // open board.
    void MachEsJetzt() override;
    // A clock that is low at the start transfers in the first step.
    void SimStart() override;

private:
    TPin* Clock() const;
};

class TWasco : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TWasco, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    TWasco();
    explicit TWasco(const TDeviceRow& row);

    TWascoFunctionPort& Port() const;

    // The boards the library reports now, "Kein" first; the board row's choices.
    const std::vector<AnsiString>& Boards() const { return boards_; }

    Integer showKonfigDialog() override;
    // Board, function and register, after the sheet's run-time row.
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    // Opens the board when the library reports it; board 0 opens nothing.
    void SimStart() override;
    void writeToStream(TStream& stream, TWriter& writer) override;
    // A function or register outside the tables is kept (only the clock
    // pin, register number 0); one beyond a byte is a damaged record.
    void readFromStream(TStream& stream, TReader& reader) override;

private:
    std::vector<AnsiString> boards_;
};

// The register number of a "Port" row index; 0 outside the table.
Integer WascoRegisterNumber(Integer index);
// The "Port" row's names, in their order.
const std::vector<AnsiString>& WascoRegisterNames();

std::vector<const TDeviceRow*> WascoRows();
