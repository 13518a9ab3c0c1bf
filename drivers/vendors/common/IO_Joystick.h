// The joystick (three axes, four buttons) and the game pad (six axes, the
// point-of-view hat and up to 32 buttons as one number): devices with input
// ports only, each port polling the controller itself at most every 25 ms.
// Address is the joystick's number (platform/Joystick.h; 0 = none).
#pragma once

#include "hardware/framework/DeviceChoices.h"
#include "hardware/framework/IO_Interface.h"
#include "platform/Joystick.h"

// What every joystick port keeps: disabled for the whole run when its
// joystick did not answer at the start, and the tick of its last poll.
struct TJoystickPortState {
    bool Disabled = true;
    Cardinal LastPoll = 0;
};

// A port of the given standard port class that polls joystick Address and
// shows what it read through Apply.
template <class Base>
class TJoystickPolledPort : public Base {
public:
    static constexpr Cardinal PollMs = 25;

    TJoystickPortState State;

    void SimStart() override;
    void MachEsJetzt() override;

protected:
    virtual void Apply(const TJoystickPosition& position) = 0;
};

class TJoystickAInPort : public TJoystickPolledPort<TAInPort> {
    ZK_CLASS(TJoystickAInPort, TAInPort)
public:
    TJoystickAInPort();

protected:
    void Apply(const TJoystickPosition& position) override;
};

class TJoystickDInPort : public TJoystickPolledPort<TDInPort> {
    ZK_CLASS(TJoystickDInPort, TDInPort)
public:
    TJoystickDInPort();

protected:
    void Apply(const TJoystickPosition& position) override;
};

class TGamePadAchsenPort : public TJoystickPolledPort<TAInPort> {
    ZK_CLASS(TGamePadAchsenPort, TAInPort)
public:
    TGamePadAchsenPort();

protected:
    void Apply(const TJoystickPosition& position) override;
};

class TGamePadSteuerPort : public TJoystickPolledPort<TDInPort> {
    ZK_CLASS(TGamePadSteuerPort, TDInPort)
public:
    TGamePadSteuerPort();

protected:
    void Apply(const TJoystickPosition& position) override;
};

class TGamePadButtonPort : public TJoystickPolledPort<TDInPort> {
    ZK_CLASS(TGamePadButtonPort, TDInPort)
public:
    TGamePadButtonPort();

protected:
    void Apply(const TJoystickPosition& position) override;
};

// The joystick; the game pad is the same device with its own ports.
class TJoystick : public TIOInterface {
    ZK_ROW_BASE_CLASS(TJoystick, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    TJoystick();
    explicit TJoystick(const TDeviceRow& row);

    // The choices of the settings, built on first use and kept; each entry
    // carries its joystick's number.
    std::vector<TDeviceChoice> JoystickList;

    void getKonfigData() override;
    // The entry of Address among the joysticks; OK takes the number behind the chosen one.
    std::span<const TDeviceField> Fields() const override;
    // "Joystick#": the number.
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;

protected:
    // A device of the row with these ports, in channel order.
    TJoystick(const TDeviceRow& row, std::vector<std::unique_ptr<TIOPort>> ports);
};

class TGamePad : public TJoystick {
    ZK_ROW_BASE_CLASS(TGamePad, TJoystick, Row() ? &Row()->Class : nullptr)

public:
    TGamePad();
    explicit TGamePad(const TDeviceRow& row);
};

// "TJoystick" and "TGamePad".
std::vector<const TDeviceRow*> JoystickRows();
