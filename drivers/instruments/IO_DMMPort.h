// The port of a meter device, on either transport: it owns the meter (the
// serial or the HID frame assembly with its decoder) and shows one pin per
// channel (its long and short name, 0.0 .. 5.0, configurable), then
// "Error"/"ERR". Before it has a meter it holds the single pin
// "DMM-Kanal" ("Kx").
#pragma once

#include "drivers/instruments/MM_Multimeter.h"
#include "hardware/framework/IO_Port.h"

class TDMMInPort : public TIOPort {
    ZK_CLASS(TDMMInPort, TIOPort)
public:
    TDMMInPort();
    TMeterPtr Decoder;

    // The pins of the meter's channels; the placeholder pin while there is
    // no meter.
    virtual void setKanalPins();
    // The meter's last values, not scaled or filtered; the error pin 5.0
    // while no data arrives or the display shows "O.L".
    Extended getOutputValue(Integer i) override;
    Int64 getTimeStamp(Integer i) override;
};

// Adds "$Data"/"$D": the display text, "Error" while the error pin is high.
class TDMMStringPort : public TDMMInPort {
    ZK_CLASS(TDMMStringPort, TDMMInPort)
public:
    void setKanalPins() override;
    AnsiString getStringInput(Integer i) override;
};
