// The BMC meM-ADDA, USB-AD12 and meM-ADfo boxes through BMC's control of each
// model, which addresses a box by its card number (0 included). The meM-ADDA
// and the USB-AD12 have 16 analogue inputs, one analogue output and four
// digital inputs and outputs; the meM-ADfo has 8 relays, 8 opto inputs, 16
// analogue inputs and one analogue output. Inputs are read every step,
// outputs written only when they change (the analogue output after clamping
// to the box's +-5 V) and always in a run's first step; a control call that
// fails changes no pin, and a failed write is tried again at the next step.
#pragma once

#include "hardware/framework/IO_Interface.h"

#include <memory>
#include <vector>

class TActiveXControl;

inline constexpr const char* MemADDAClassId = "{5653F80C-009B-11D4-831F-00105A3831C1}";
inline constexpr const char* MemADfoClassId = "{119E24F6-A019-11D4-83B3-00105A3831C1}";

// The 16 analogue inputs, -5 .. 5 V.
class TBMCMEMADDA_AIN : public TAInPort {
    ZK_CLASS(TBMCMEMADDA_AIN, TAInPort)

public:
    explicit TBMCMEMADDA_AIN(TActiveXControl* control = nullptr);
    TActiveXControl* Control = nullptr;   // the device's
    void MachEsJetzt() override;
};

// The analogue output, written clamped to -5 .. 5 V when that value changed.
class TBMCMEMADDA_AOUT : public TAOutPort {
    ZK_CLASS(TBMCMEMADDA_AOUT, TAOutPort)

public:
    static constexpr Extended NotWritten = -99.0L;   // never a clamped value

    explicit TBMCMEMADDA_AOUT(TActiveXControl* control = nullptr);
    TActiveXControl* Control = nullptr;
    Extended LastWritten = NotWritten;
    void SimStart() override;
    void MachEsJetzt() override;
};

// Digital inputs (meM-ADDA: 4 "DIn", meM-ADfo: 8 opto inputs) from the
// box's digital port 1; only the bits of inputMask reach the pins.
class TBMCMEMADDA_DIN : public TDInPort {
    ZK_CLASS(TBMCMEMADDA_DIN, TDInPort)

public:
    explicit TBMCMEMADDA_DIN(TActiveXControl* control = nullptr, Word inputMask = 0xFF);
    TActiveXControl* Control = nullptr;
    Word InputMask = 0xFF;
    void MachEsJetzt() override;
};

// Digital outputs (meM-ADDA: 4 "DOut", meM-ADfo: 8 relays) as the mask of
// the box's digital port 2.
class TBMCMEMADDA_DOUT : public TDOutPort {
    ZK_CLASS(TBMCMEMADDA_DOUT, TDOutPort)

public:
    static constexpr Word NotWritten = 0xFFFF;   // more lines than the port has

    explicit TBMCMEMADDA_DOUT(TActiveXControl* control = nullptr);
    TActiveXControl* Control = nullptr;
    Word LastWritten = NotWritten;
    void SimStart() override;
    void MachEsJetzt() override;
};

// The meM-ADfo's eight relays: the digital output port under their names.
class TBMCMEMADFO_Relais : public TBMCMEMADDA_DOUT {
    ZK_CLASS(TBMCMEMADFO_Relais, TBMCMEMADDA_DOUT)

public:
    explicit TBMCMEMADFO_Relais(TActiveXControl* control = nullptr);
};

// The meM-ADfo's eight opto inputs: the digital input port, every bit read.
class TBMCMEMADFO_Opto : public TBMCMEMADDA_DIN {
    ZK_CLASS(TBMCMEMADFO_Opto, TBMCMEMADDA_DIN)

public:
    explicit TBMCMEMADFO_Opto(TActiveXControl* control = nullptr);
};

// One class for the three boxes; a row names the model's control and ports.
class TBMCMEMADDA : public TIOInterface {
    ZK_ROW_BASE_CLASS(TBMCMEMADDA, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    TBMCMEMADDA();
    explicit TBMCMEMADDA(const TDeviceRow& row);
    ~TBMCMEMADDA() override;

    TActiveXControl* Control() const { return control_.get(); }

    // The ports keep address 0: the control holds the card number.
    void updatePorts() override {}
    // Without the control: the missing-driver warning and no dialog.
    Integer showKonfigDialog() override;
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    // Tells the control the card number; every pin starts at 0.0 and the
    // first step writes every output.
    void SimStart() override;
    // The control's periodic method at most every 50 ms, then the ports.
    void MachEsJetzt() override;

private:
    std::unique_ptr<TActiveXControl> control_;
};

std::vector<const TDeviceRow*> MemADDARows();
