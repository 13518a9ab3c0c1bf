// The Phidgets USB devices, each kind through its own control of the
// vendor's library and addressed by its serial number. A port's pin set
// depends on the device kind it belongs to and on the channel count the
// connected device reports, so each port is rebuilt by SetPinCount rather
// than built once; the ports carry no transfer of their own, the device
// exchanges every channel once per step and then waits the kind's time.
#pragma once

#include "hardware/framework/IO_Interface.h"

#include <memory>
#include <vector>

class TActiveXControl;

// Created only to learn whether the vendor's library is installed.
inline constexpr const char* PhidgetManagerClassId = "{50484945-4745-5453-3000-000000000002}";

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

struct TPhidgetsRow;

// One class for every kind; a row names the kind, its control and its counts.
class TPhidgets : public TIOInterface {
    ZK_ROW_BASE_CLASS(TPhidgets, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer AttachTimeoutMs = 1000;

    TPhidgets();
    explicit TPhidgets(const TDeviceRow& row);
    ~TPhidgets() override;

    Byte Kind = PhidgetInterfaceKit;
    // The ports of the kind; nullptr where it has none.
    TPhidgets_DOutPort* DOutPort = nullptr;
    TPhidgets_DInPort* DInPort = nullptr;
    TPhidgets_Sensors* SensorPort = nullptr;
    TPhidgets_Encoders* EncoderPort = nullptr;

    // Set by the start: the first transfer writes every output, whatever
    // its level was when the run started.
    bool FirstTransfer = false;

    TActiveXControl* Control() const { return control_.get(); }

    // With a serial number and the control: opens the device, reads its
    // channel counts, closes it again and rebuilds the ports with them. A
    // device that does not attach or answer leaves the ports as they are,
    // with a message naming it; without a number or control the motor
    // control has one of each.
    void SetDevicePins();

    // The install warning without the vendor's library, then the page.
    Integer showKonfigDialog() override;
    // The serial number; one that is no decimal number is refused and nothing is taken over.
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    // "Name" and "SerialNo" in decimal; a store without "SerialNo" keeps the number.
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void SimStart() override;
    void SimStop() override;
    // Every channel once, then the kind's wait; nothing inside that wait. A
    // call that fails leaves its pin as it was and the rest goes on.
    void MachEsJetzt() override;

private:
    void TransferMotors();

    const TPhidgetsRow& kindRow_;
    std::unique_ptr<TActiveXControl> control_;
};

std::vector<const TDeviceRow*> PhidgetsRows();
