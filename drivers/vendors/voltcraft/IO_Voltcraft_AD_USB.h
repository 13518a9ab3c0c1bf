// The Voltcraft AD-USB 3 and AD-USB 4 boxes (8 analogue inputs, 2 analogue
// outputs, 8 digital inputs, 8 digital outputs) through the vendor's control
// of each model, which addresses a box by its device number. The box is
// opened at each start; each step serves one port in turn, and each port
// waits 3 ms after every control call (the circuit steps meanwhile), so a
// round over the four ports spreads over four steps. A control call that
// fails changes no pin and the run goes on.
#pragma once

#include "hardware/framework/IO_Interface.h"

#include <memory>
#include <vector>

class TActiveXControl;

inline constexpr const char* AD_USB3ClassId = "{3FA65AAD-3DF5-4D30-8FA7-799205B01C91}";
inline constexpr const char* AD_USB4ClassId = "{A65DC4E4-C4EE-11D3-B92D-F8F51A18FC47}";

struct TVoltcraftControlIds;

// One port of the box by its kind: 0 analogue inputs, 1 analogue outputs,
// 2 digital inputs, 3 digital outputs. Its address is the device number.
class TVoltcraft_AD_USB3Port : public TIOPort {
    ZK_CLASS(TVoltcraft_AD_USB3Port, TIOPort)

public:
    explicit TVoltcraft_AD_USB3Port(Integer kind = 0, const TVoltcraftControlIds* ids = nullptr);

    Integer Kind = 0;
    TActiveXControl* Control = nullptr;   // the device's
    const TVoltcraftControlIds* Ids = nullptr;

    void MachEsJetzt() override;
};

// One class for both models; a row names the model's control.
class TVoltcraft_AD_USB3 : public TIOInterface {
    ZK_ROW_BASE_CLASS(TVoltcraft_AD_USB3, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer LastDevice = 126;

    TVoltcraft_AD_USB3();
    explicit TVoltcraft_AD_USB3(const TDeviceRow& row);
    ~TVoltcraft_AD_USB3() override;

    bool Opened = false;   // the open call of this run answered true
    Byte NextPort = 0;     // the port the next step serves

    TActiveXControl* Control() const { return control_.get(); }

    // Every port gets the control and the device number.
    void updatePorts() override;
    // Without the control: the missing-driver warning and no dialog.
    Integer showKonfigDialog() override;
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    // Opens the box; a box that does not open stays stopped for the run.
    void SimStart() override;
    // Only an opened box is stopped (and closed where the control can).
    void SimStop() override;
    // The next port in turn; nothing while a port waits.
    void MachEsJetzt() override;

private:
    const TVoltcraftControlIds& ids_;
    std::unique_ptr<TActiveXControl> control_;
};

std::vector<const TDeviceRow*> VoltcraftADUSBRows();
