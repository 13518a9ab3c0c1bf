// The HYGROSENS OUT8-IN8-AD4-DA card through "USB8IOADD.DLL": eight digital
// outputs and inputs exchanged in one call as on the relay card, and the
// card's I2C converter with four analogue inputs, wired in one of four modes
// (single-ended or differential; a differential channel reads signed counts),
// and one analogue output.
#pragma once

#include "drivers/vendors/hygrosens/IO_HT_USB.h"

#include <vector>

// The converter's channels in the mode's order; the mode decides how many
// there are and which read signed bytes (marked in DriverByte1).
class THT_USB_8841AInPort : public TIOPort {
    ZK_ABSTRACT_CLASS(THT_USB_8841AInPort, TIOPort)

public:
    explicit THT_USB_8841AInPort(const Byte& slot);

    Byte Mode = 0;           // 0..3
    Byte ControlByte = 0;    // the converter's control byte, set at the start
    THygrosensGate Gate;

    // The mode's pins in place of the present ones.
    void SetMode(Integer mode);
    // A read the library reports as failed leaves the pins as they were.
    void MachEsJetzt() override;

private:
    const Byte& slot_;
};

// The converter's output "DA", 0..2.5 V in 256 counts, written with the
// control byte.
class THT_USB_8841AOutPort : public TIOPort {
    ZK_ABSTRACT_CLASS(THT_USB_8841AOutPort, TIOPort)

public:
    THT_USB_8841AOutPort(const Byte& controlByte, const Byte& slot);
    void MachEsJetzt() override;

    THygrosensGate Gate;

private:
    const Byte& controlByte_;
    const Byte& slot_;
};

class THT_USB_8841 : public THygrosensUSB {
    ZK_ROW_BASE_CLASS(THT_USB_8841, THygrosensUSB, Row() ? &Row()->Class : nullptr)

public:
    THT_USB_8841();
    explicit THT_USB_8841(const TDeviceRow& row);

    THT_USB_8841AInPort& AIn() const;

    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    // The control byte of the mode, then the card's start.
    void SimStart() override;
    // The card stays open.
    void SimStop() override;
};

std::vector<const TDeviceRow*> HT_USB_8841Rows();
