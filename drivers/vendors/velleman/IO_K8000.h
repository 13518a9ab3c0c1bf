// The Velleman K8000 I2C card on a printer port through "K8D.dll": 16 digital
// outputs and inputs, 4 analogue inputs, 8 six-bit analogue outputs and one
// eight-bit output; up to four cards share the bus. All ports are transferred
// at most once every 500 ms; an output is sent only when it changed. Two
// drivers: TK8000 packs the printer port (bits 0..3) and the card number
// (bits 4..7) in its address; TK8000N takes the port's base address and keeps
// the card number with its first digital input.
#pragma once

#include "hardware/framework/PortAccess.h"

#include <array>
#include <vector>

// The card number and printer-port index packed in a K8000 address.
constexpr Integer K8000Card(Integer address) { return address >> 4 & 0x0F; }
constexpr Integer K8000PrinterPort(Integer address) { return address & 0x0F; }

// A port of the card: it reaches the chips and channels of CardNumber.
class TK8000Port : public TIOPort {
    ZK_ABSTRACT_CLASS(TK8000Port, TIOPort)

public:
    Integer CardNumber = 0;
};

class TK8000_DOutPort : public TK8000Port {
    ZK_ABSTRACT_CLASS(TK8000_DOutPort, TK8000Port)

public:
    TK8000_DOutPort();
    // The bytes last sent to the two I/O chips; -1: none since the start, so
    // the first transfer of a run sends both whatever they hold.
    std::array<Integer, 2> LastBytes{-1, -1};
    void SimStart() override;
    void MachEsJetzt() override;
};

class TK8000_DInPort : public TK8000Port {
    ZK_ABSTRACT_CLASS(TK8000_DInPort, TK8000Port)

public:
    TK8000_DInPort();
    void MachEsJetzt() override;
};

class TK8000_AInPort : public TK8000Port {
    ZK_ABSTRACT_CLASS(TK8000_AInPort, TK8000Port)

public:
    TK8000_AInPort();
    void MachEsJetzt() override;
};

class TK8000_AOutPort : public TK8000Port {
    ZK_ABSTRACT_CLASS(TK8000_AOutPort, TK8000Port)

public:
    TK8000_AOutPort();
    // The counts last sent (8 DAC outputs, then DA1); -1: none since the
    // start, as the card's own start set its outputs anew.
    std::array<Integer, 9> LastCounts{};
    void SimStart() override;
    void MachEsJetzt() override;
};

class TK8000 : public TTVicInterface {
    ZK_ROW_BASE_CLASS(TK8000, TTVicInterface, Row() ? &Row()->Class : nullptr)

public:
    // The card's library and the port driver it runs on, with the maker's tool beside them.
    std::span<const char* const> CompiledFiles() const override;
    static constexpr Integer PrinterPorts = 3;   // LPT 1 .. LPT 3
    static constexpr Integer CardNumbers = 4;
    static constexpr Cardinal TransferSlotMs = 500;
    // An address a record or a connection entry may hold: one of the cards
    // and any printer-port index (one beyond LPT 3 selects and claims no
    // port).
    static constexpr bool AddressKept(Integer address)
    {
        return address >= 0 && address <= 0xFF && K8000Card(address) < CardNumbers;
    }

    TK8000();
    explicit TK8000(const TDeviceRow& row);

    Cardinal LastTransfer = 0;   // tick count of the last transfer

    // The printer port's four registers; any other index claims nothing.
    Integer claimPortRange() override;
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;
    // The printer port and the card, both parts of the address.
    std::span<const TDeviceField> Fields() const override;
    // The record's address comes from a file: a port or card the device does
    // not have is a damaged record.
    void readFromStream(TStream& stream, TReader& reader) override;
    // "Device": the packed address as two hexadecimal digits.
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    // The address into every port, the card number from it.
    void updatePorts() override;

protected:
    // Tells the library where the card is, after its start.
    virtual void SelectPrinterPort();
    void SetCardNumber(Integer card);
};

class TK8000N : public TK8000 {
    ZK_ROW_BASE_CLASS(TK8000N, TK8000, Row() ? &Row()->Class : nullptr)

public:
    TK8000N();
    explicit TK8000N(const TDeviceRow& row);

    // The card number, kept in the first digital input's record.
    static constexpr Integer CardNumberInt = 9;
    Integer StoredCardNumber() const;

    // The printer port's four registers from the address on.
    Integer claimPortRange() override;
    // The base address as hex and the card number.
    std::span<const TDeviceField> Fields() const override;
    // A card number the bus does not have is a damaged record.
    void readFromStream(TStream& stream, TReader& reader) override;
    // The base address under the framework's key.
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void updatePorts() override;

protected:
    void SelectPrinterPort() override;
};

std::vector<const TDeviceRow*> K8000Rows();
std::vector<const TDeviceRow*> K8000NRows();
