// The fischertechnik ROBO Interface on USB with up to three extension
// modules, through "FTLib.dll": the library finds and opens the interface and
// starts its transfer area; each step then reads the inputs from the area and
// writes the outputs into it, without a library call. The interface is opened
// at every start and closed at every stop.
#pragma once

#include "drivers/vendors/fischertechnik/DLL_FtLib.h"
#include "hardware/framework/LibraryInterface.h"

#include <vector>

// A port over one stretch of the transfer area.
class TRoboInterfacePort : public TIOPort {
    ZK_ABSTRACT_CLASS(TRoboInterfacePort, TIOPort)

public:
    TFtTransferArea Area;   // the device's, while it is connected
};

// Eight digital inputs, bit 0 of the byte at Offset the first.
class TRoboInterfaceDINPort : public TRoboInterfacePort {
    ZK_ABSTRACT_CLASS(TRoboInterfaceDINPort, TRoboInterfacePort)

public:
    TRoboInterfaceDINPort(const AnsiString& caption, Integer firstInput, Byte offset);
    Byte Offset;
    void MachEsJetzt() override;
};

// Eight digital outputs (four motors), written as the byte at Offset in every step.
class TRoboInterfaceDOUTPort : public TRoboInterfacePort {
    ZK_ABSTRACT_CLASS(TRoboInterfaceDOUTPort, TRoboInterfacePort)

public:
    TRoboInterfaceDOUTPort(const AnsiString& caption, Integer firstOutput, Byte offset);
    Byte Offset;
    void MachEsJetzt() override;
};

// The sixteen analogue words from 0x10, scaled by each pin's range over 0..1023.
class TRoboInterfaceAINPort : public TRoboInterfacePort {
    ZK_ABSTRACT_CLASS(TRoboInterfaceAINPort, TRoboInterfacePort)

public:
    TRoboInterfaceAINPort();
    void MachEsJetzt() override;
};

// The infrared remote control's keys T0..T3 and C.
class TRoboInterfaceRFPort : public TRoboInterfacePort {
    ZK_ABSTRACT_CLASS(TRoboInterfaceRFPort, TRoboInterfacePort)

public:
    TRoboInterfaceRFPort();
    void MachEsJetzt() override;
};

// The PWM level 0..7 of each of the 32 outputs from a value 0..100.
class TRoboInterfacePWMPort : public TRoboInterfacePort {
    ZK_ABSTRACT_CLASS(TRoboInterfacePWMPort, TRoboInterfacePort)

public:
    static constexpr Byte Offset = 0x50;
    TRoboInterfacePWMPort();
    void MachEsJetzt() override;
};

// The interface's six timers as plain counts.
class TRoboInterfaceTimerPort : public TRoboInterfacePort {
    ZK_ABSTRACT_CLASS(TRoboInterfaceTimerPort, TRoboInterfacePort)

public:
    TRoboInterfaceTimerPort();
    void MachEsJetzt() override;
};

// A value 0..100 as a PWM level 0..7, halves to even; outside values are
// limited and NaN is 0.
Byte RoboPwmLevel(Extended value);

class TRoboInterface : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TRoboInterface, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    TRoboInterface();
    explicit TRoboInterface(const TDeviceRow& row);
    // A device freed while it runs closes its interface first: the library
    // never keeps exchanging an area that nobody stops.
    ~TRoboInterface() override;

    Cardinal Handle = 0;
    TFtTransferArea Area;
    bool Connected = false;   // opened at this run's start

    void MachEsJetzt() override;
    // "Kein", then the interfaces the library found when the settings first opened.
    const std::vector<AnsiString>& DeviceItems() const { return deviceItems_; }
    std::span<const TDeviceField> Fields() const override;
    void getKonfigData() override;
    // Cancel without a dialog while the library is missing (its settings warned).
    Integer showKonfigDialog() override;
    void applyKonfigData() override;
    void updatePorts() override;
    void SimStart() override;
    void SimStop() override;

private:
    // Stops and closes the interface opened at the start.
    void Disconnect();
    std::vector<AnsiString> deviceItems_;   // built once, when the settings first open
};

std::vector<const TDeviceRow*> RoboInterfaceRows();
