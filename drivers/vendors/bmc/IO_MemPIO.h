// The BMC meM-PIO and USB-PIO digital boxes through BMC's meM-PIO control: an
// 8255-style interface with ports A and B of 8 lines and port C in a low and a
// high half of 4 lines, each group an input or an output. The directions are
// kept as an 8255 mode-0 control word; the box is addressed by its card
// number, and card 0 leaves the device idle. Outputs are written only when
// their byte changed; a control call that fails changes no pin.
#pragma once

#include "hardware/framework/IO_Interface.h"

#include <memory>
#include <vector>

class TActiveXControl;

inline constexpr const char* MemPIOClassId = "{EF954698-F5A8-11D3-8314-00105A3831C1}";

// Ports A and B: all eight lines one way; the base of the two halves of C.
class TMEMPIOPort : public TIOPort {
    ZK_CLASS(TMEMPIOPort, TIOPort)

public:
    // group: 0 A, 1 B, 2 C low, 3 C high (the rows of the group table).
    explicit TMEMPIOPort(Integer group = 0, TActiveXControl* control = nullptr);

    Integer Group = 0;
    TActiveXControl* Control = nullptr;   // the device's
    Word LastWritten = 0;                 // the byte last written to the box

    // The direction, told to the control once the card number is known, with
    // the caption of that direction in the current language.
    void SetAsInput() { SetDirection(true); }
    void SetAsOutput() { SetDirection(false); }
    Byte InputBit() const;   // the group's bit of the control word
    void MachEsJetzt() override;

protected:
    bool Transfers() const { return Control && Address != 0; }
    // The group's pins from its lines of the port read; a failed read leaves
    // them as they are.
    void ReadInputs();
    // The group's pins as its bits of the port byte.
    Word OutputLines() const;
    // The byte written when it differs from the last one; a failed write is
    // tried again at the next step.
    void WriteChanged(Word bits);

private:
    void SetDirection(bool input);
};

// C low: its output bits wait for C high, which writes port C as one byte.
class TMEMPIOPortCL : public TMEMPIOPort {
    ZK_CLASS(TMEMPIOPortCL, TMEMPIOPort)

public:
    explicit TMEMPIOPortCL(TActiveXControl* control = nullptr) : TMEMPIOPort(2, control) {}
    Word OutputBits = 0;   // bits 0..3 of port C while C low is an output
    void MachEsJetzt() override;
};

// C high: writes port C with its own bits 4..7 (0 while an input) and C low's.
class TMEMPIOPortCH : public TMEMPIOPort {
    ZK_CLASS(TMEMPIOPortCH, TMEMPIOPort)

public:
    explicit TMEMPIOPortCH(TActiveXControl* control = nullptr, const TMEMPIOPortCL* low = nullptr)
        : TMEMPIOPort(3, control), Low(low)
    {
    }
    const TMEMPIOPortCL* Low = nullptr;
    void MachEsJetzt() override;
};

class TBMCMEMPIO : public TIOInterface {
    ZK_ROW_BASE_CLASS(TBMCMEMPIO, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Byte NewControlWord = 0x8A;   // A and C low outputs, B and C high inputs

    TBMCMEMPIO();
    explicit TBMCMEMPIO(const TDeviceRow& row);
    ~TBMCMEMPIO() override;

    Byte ControlWord = NewControlWord;

    TActiveXControl* Control() const { return control_.get(); }
    TMEMPIOPort& Port(Integer group) const { return static_cast<TMEMPIOPort&>(*Ports[std::size_t(group)]); }

    // Each port's direction from the control word.
    void updatePorts() override;
    // Without the control: the missing-driver warning and no dialog.
    Integer showKonfigDialog() override;
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    // A control word outside a byte is a damaged record.
    void readFromStream(TStream& stream, TReader& reader) override;
    // Tells the control the card number and directions; the first step
    // writes every output.
    void SimStart() override;
    // The control's periodic method at most every 50 ms, then the ports.
    void MachEsJetzt() override;

private:
    std::unique_ptr<TActiveXControl> control_;
};

std::vector<const TDeviceRow*> MemPIORows();
