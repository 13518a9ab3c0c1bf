// The BMC PC16 and PC20 plug-in cards through BMC's PC20 control: 16 analogue
// inputs, 2 analogue outputs and 32 digital lines in four groups of 8, each
// group an input or an output. The card number, input range and directions
// reach the control at the start; then every port transfers all its channels
// in every step, each after a 0.1 ms wait in which the circuit steps on. A
// card whose number is below 1 is not started and transfers nothing.
#pragma once

#include "hardware/framework/IO_Interface.h"

#include <array>
#include <memory>
#include <vector>

class TActiveXControl;

inline constexpr const char* PC20ClassId = "{E827D883-C8F2-11CF-BC1A-0080489D4CB5}";

// One port of the card, by its row: the analogue inputs, the analogue
// outputs or one group of eight digital lines.
class TBMC_PC20Port : public TIOPort {
    ZK_CLASS(TBMC_PC20Port, TIOPort)

public:
    // kind: the port's row (0 analogue inputs, 1 analogue outputs, 2..5 the
    // digital groups from line 1, 9, 17, 25).
    explicit TBMC_PC20Port(Integer kind = 0);

    Integer Kind = 0;
    TActiveXControl* Karte = nullptr;   // the device's control

    void MachEsJetzt() override;
};

class TBMC_PC20 : public TIOInterface {
    ZK_ROW_BASE_CLASS(TBMC_PC20, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer DigitalGroups = 4;
    static constexpr Integer Ranges = 4;   // "10 V", " 5 V", " 2 V", " 1 V"

    TBMC_PC20();
    explicit TBMC_PC20(const TDeviceRow& row);
    ~TBMC_PC20() override;

    Integer RangeIndex = 0;   // set by the card's jumpers

    TActiveXControl* Control() const { return control_.get(); }
    TBMC_PC20Port& DigitalPort(Integer group) const
    {
        return static_cast<TBMC_PC20Port&>(*Ports[std::size_t(2 + group)]);
    }

    // Every port's Karte is the control.
    void updatePorts() override;
    // Without the control: the missing-driver warning, then the dialog.
    Integer showKonfigDialog() override;
    std::span<const TDeviceField> Fields() const override;
    // A card number that is no decimal number changes nothing (the stream of
    // the settings is restored) and raises the conversion error.
    void applyKonfigData() override;
    // A range index the card does not have is a damaged record.
    void readFromStream(TStream& stream, TReader& reader) override;
    // Card number, range and directions to the control, then the run; none of
    // it below card 1 or without the control.
    void SimStart() override;

private:
    std::unique_ptr<TActiveXControl> control_;
};

std::vector<const TDeviceRow*> PC20Rows();
