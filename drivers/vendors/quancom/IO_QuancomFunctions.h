// A Quancom card (PCI, USB and the maker's other cards) through "QLIB32.dll",
// one library function per device: digital inputs, digital outputs, one
// analogue output with an optional latch, one analogue input and a special
// function started by a falling clock. One class; the function is the row.
// The card is opened by its card-type id and card number at the start.
#pragma once

#include "hardware/framework/LibraryInterface.h"

#include <cstdint>
#include <optional>
#include <vector>

enum class TQuancomKind : Byte { ReadDI, WriteDO, WriteDA, ReadAD, Special };

class TQuancomPort : public TIOPort {
    ZK_CLASS(TQuancomPort, TIOPort)

public:
    TQuancomKind Kind = TQuancomKind::ReadDI;
    Cardinal CardHandle = 0;   // 0: the port does nothing
    Byte FunctionIndex = 0;
    Integer Channel = 0;
    Integer Mode = 0;
    // What was last written; none after a start, so the first transfer
    // writes whatever the pattern or value is.
    std::optional<std::uint64_t> LastMask;
    std::optional<Integer> LastValue;

    // The pins of the kind and function.
    void Build(TQuancomKind kind, Byte function);
    void MachEsJetzt() override;

private:
    void ReadInputs();
    void WriteOutputs();
    void WriteAnalogue();
    void RunSpecial();
};

class TQuancomInterface : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TQuancomInterface, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer CardIds = 256;
    static constexpr Integer CardNumbers = 16;

    TQuancomInterface();
    explicit TQuancomInterface(const TDeviceRow& row);

    Integer CardID = 0;        // the QLIB card-type id
    Integer DevNo = 0;         // the card number
    Cardinal CardHandle = 0;   // 0: not open

    TQuancomPort& Port() const { return static_cast<TQuancomPort&>(*Ports[0]); }
    TQuancomKind Kind() const;
    // The function limited to the row's list; pins rebuilt.
    void SetFunction(Integer index);
    std::span<const TDeviceField> Fields() const override;
    void getKonfigData() override;
    void applyKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    // Opens the card when the library is there; a 0 handle leaves the device inactive.
    void SimStart() override;
    void SimStop() override;
};

std::vector<const TDeviceRow*> QuancomFunctionRows();
