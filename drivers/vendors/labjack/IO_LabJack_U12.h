// The LabJack U12 USB box through LabJack's ActiveX control: eight analogue
// inputs (single-ended, or differential pairs with a gain), two analogue
// outputs, four IO and sixteen D lines whose directions come from pins, an
// event counter with its reset, and the LED. At most every 100 ms one transfer
// gathers every output into one combined call, then samples the inputs in
// three calls. A call that fails ends that transfer; the pins keep their values.
#pragma once

#include "hardware/framework/IO_Interface.h"

#include <array>
#include <memory>
#include <vector>

class TActiveXControl;

inline constexpr const char* LabJackU12ClassId = "{E46BCC05-8469-11D5-B00B-00008654A834}";

// The box's ports, in order.
enum class TLabJackU12PortKind : Byte {
    AIn, AOut, IOIn, IOOut, IODirection, DIn, DOut, DDirection, Control, Counter
};

class TLabJack_U12Port : public TIOPort {
    ZK_CLASS(TLabJack_U12Port, TIOPort)

public:
    explicit TLabJack_U12Port(TLabJackU12PortKind kind = TLabJackU12PortKind::AIn);

    TLabJackU12PortKind Kind = TLabJackU12PortKind::AIn;
    TActiveXControl* Control = nullptr;   // the device's control
    // The analogue port's list codes of the channels 0..3, 4..7, the four
    // pairs and the pairs' gains, fetched at every start.
    Integer CodesSE0 = 0;
    Integer CodesSE4 = 0;
    Integer CodesDiff = 0;
    Integer GainsDiff = 0;

    // The pins as bits: bit n set for a pin above 2.5.
    Cardinal HighMask() const;
    // Pin n 5.0 where bit n is set, else 0.0.
    void SetFromMask(Cardinal mask);
    // The analogue port asks the control for its list codes.
    void SimStart() override;
};

class TLabJack_U12 : public TIOInterface {
    ZK_ROW_BASE_CLASS(TLabJack_U12, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Cardinal TransferIntervalMs = 100;

    TLabJack_U12();
    explicit TLabJack_U12(const TDeviceRow& row);
    ~TLabJack_U12() override;

    Cardinal LastTransfer = 0;   // tick count of the last transfer

    TActiveXControl* Control() const { return control_.get(); }
    TLabJack_U12Port& Port(TLabJackU12PortKind kind) const
    {
        return static_cast<TLabJack_U12Port&>(*Ports[std::size_t(kind)]);
    }
    // The pin editor's configure button: mode and range of an even analogue input.
    void EditPin(TPin& channel) override;

    void updatePorts() override;
    // Without the control: the missing-driver warning, then the dialog.
    Integer showKonfigDialog() override;
    void getKonfigData() override;
    // The Local ID; one that is no decimal number is refused and nothing is taken over.
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void SimStart() override;
    void MachEsJetzt() override;

private:
    // One transfer: false where a call failed and the rest was left out.
    bool Transfer();
    bool Sample(Integer channels, Integer gains, Integer led, std::array<float, 4>& readings, Int64& stamp);

    std::unique_ptr<TActiveXControl> control_;
};

std::vector<const TDeviceRow*> LabJackU12Rows();
