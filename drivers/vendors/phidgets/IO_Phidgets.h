// The ports of the Phidgets devices. A port's pin set depends on the device
// kind it belongs to and on the channel count the connected device reports,
// so each port is rebuilt by SetPinCount rather than built once; the ports
// carry no transfer of their own.
#pragma once

#include "hardware/framework/IO_Interface.h"

// The device kinds, in the order of the Phidgets families.
enum : Byte {
    PhidgetInterfaceKit = 0,
    PhidgetAccelerometer = 1,
    PhidgetTemperature = 2,
    PhidgetRFID = 3,
    PhidgetServo = 4,
    PhidgetEncoder = 5,
    PhidgetSpatial = 6,
    PhidgetMotorControl = 7,
    PhidgetAdvancedServo = 8,
};

class TPhidgets_Port : public TIOPort {
    ZK_CLASS(TPhidgets_Port, TIOPort)

public:
    Byte Kind = PhidgetInterfaceKit;   // the device's kind
    // Clears the pins and builds count of them as the kind wants.
    virtual void SetPinCount(Byte count) {}
};

// Outputs: motor positions of the servos, four pins per motor of a motor
// control (velocity, acceleration and braking out, current in), digital
// outputs otherwise.
class TPhidgets_DOutPort : public TPhidgets_Port {
    ZK_CLASS(TPhidgets_DOutPort, TPhidgets_Port)

public:
    void SetPinCount(Byte count) override;
    // Each pin's last sent level is primed with the inverse of its state, so
    // the first transfer writes every output.
    void SimStart() override;
};

class TPhidgets_DInPort : public TPhidgets_Port {
    ZK_CLASS(TPhidgets_DInPort, TPhidgets_Port)

public:
    void SetPinCount(Byte count) override;
};

// Sensor inputs: temperatures (pin 0 the ambient one), servo positions, the
// nine axes of the spatial sensor whatever the count, analogue sensors
// otherwise.
class TPhidgets_Sensors : public TPhidgets_Port {
    ZK_CLASS(TPhidgets_Sensors, TPhidgets_Port)

public:
    void SetPinCount(Byte count) override;
};

class TPhidgets_Encoders : public TPhidgets_Port {
    ZK_CLASS(TPhidgets_Encoders, TPhidgets_Port)

public:
    void SetPinCount(Byte count) override;
};
