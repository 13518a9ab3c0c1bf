// The PMD USB boxes through the Universal Library, addressed by their board
// number: PMD-1008, PMD-1208LS/FS, PMD-1408FS, PMD-1608FS and PMD-1024. They
// differ only in which ports they have, how the analogue channels are
// converted and the order of their transfer, so every box is a row of one
// class. Each library call but a port read is followed by a 2 ms wait in
// which the circuit steps on; a call that fails leaves the pins as they were.
#pragma once

#include "hardware/framework/LibraryInterface.h"

#include <array>
#include <vector>

// One PMD-1008 transfers at a time: a step nested in a wait of any of them
// skips its own transfer.
extern bool PMDTransferBusy;

// How a box's analogue inputs are read.
enum class TPMDAnalogIn : Byte {
    Raw12,   // cbAIn counts 0..4095 over the channel's range; the range per channel in differential mode
    Volts,   // cbAIn, then cbToEngUnits: the library's volts
    Raw16,   // cbAIn counts 0..65535; four ranges, each channel always configurable
};
// How its analogue outputs are written.
enum class TPMDAnalogOut : Byte {
    Raw10,   // the pin's count 0..1023 over 0..5 V
    Volts,   // cbFromEngUnits of the pin's volts, then cbAOut
};

// The ports a box may have, as its rows list them.
enum class TPMDPortKind : Byte { AIn, AOut, BitIn, BitOut, BitDirection, PortA, PortB, PortC, Lines, Control, Counter };

struct TPMDRow {
    TDeviceRow Device;
    Integer PortCount = 0;
    std::array<TPMDPortKind, 10> Ports{};   // in record order
    std::array<Byte, 10> Transfer{};        // port indexes in transfer order
    TPMDAnalogIn AnalogIn = TPMDAnalogIn::Raw12;
    TPMDAnalogOut AnalogOut = TPMDAnalogOut::Raw10;
    Integer OutRange = 101;             // range code of the analogue outputs
    bool Modes = false;                 // single-ended / differential, stored first in the record
    bool OneAtATime = false;            // the transfer holds PMDTransferBusy
};

// Every port of a box: which box it belongs to and what it is.
class TPMDPort : public TIOPort {
    ZK_CLASS(TPMDPort, TIOPort)

public:
    TPMDPort() = default;
    TPMDPort(const TPMDRow& row, TPMDPortKind kind);

    const TPMDRow* Row = nullptr;
    TPMDPortKind Kind = TPMDPortKind::AIn;
    // Kept between steps, not stored.
    static constexpr Word Unwritten = 0xFFFF;
    Word KeptMask = Unwritten;            // ports A, B: last written; port C: last halves (high << 8 | low)
    Word KeptDirections = 0x0F;           // the direction lines' last mask
    std::array<bool, 4> LineIsInput{true, true, true, true};
    Byte KeptLevel = 0;                   // "/RES" high at the last step

    // The analogue channels for the mode: 4 differential or 8 single-ended,
    // each at ±10 V; nothing happens when the count already fits.
    void SetDiffInputs(bool diff);
    // The direction of a digital port, or of every line, told to the box.
    void ConfigurePort();
    // The library's range code of analogue channel i.
    Integer RangeCode(const TPin& channel) const;
    void SimStart() override;
    void MachEsJetzt() override;

private:
    bool WriteMask(Integer port, Word mask);
    void ReadAnalog();
    void WriteAnalog();
    void ReadPort();
    void WritePort();
    void TransferLines();
    void TransferDirections();
};

class TPMD1008 : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TPMD1008, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    TPMD1008();
    explicit TPMD1008(const TDeviceRow& row);

    bool DiffMode = false;

    const TPMDRow& Model() const { return FamilyRow<TPMDRow>(*Row()); }
    // The port of a kind; nullptr where the box has none.
    TPMDPort* PortOf(TPMDPortKind kind) const;

    void SetDiffMode(bool diff);
    // Channels for the mode, then the box told its channel count and the
    // directions of its ports and lines.
    void ApplyMode();
    // The open "Modus" row: the channels change at once.
    void ModeChanged(bool diff);
    // The pin editor's configure button: the range of an analogue channel or
    // the direction of a digital line.
    void EditPin(TPin& channel) override;

    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void SimStart() override;
    void MachEsJetzt() override;
};

std::vector<const TDeviceRow*> PMDRows();
