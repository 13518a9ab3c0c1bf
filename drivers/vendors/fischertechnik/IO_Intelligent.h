// The fischertechnik Intelligent Interface on a COM port, alone or with its
// extension module: every request carries the motor bits and asks for one
// analogue value (the command bytes alternate), every reply returns the
// digital inputs and that value. At most one request and one reply per
// 21 ms; the step never waits for the interface.
#pragma once

#include "drivers/vendors/SerialModule.h"

#include <string>
#include <vector>

// The motor byte of eight channels M1L, M1R, ..: bit i for channel i above
// 2.5.
class TFT_IntelligentDOutPort : public TSerialDOutPort {
    ZK_CLASS(TFT_IntelligentDOutPort, TSerialDOutPort)
public:
    TFT_IntelligentDOutPort();
    Byte CommandByte = 0xC5;
    Byte MotorByte() const;
    // The next command byte of the pair, then the request.
    void MachEsJetzt() override;

protected:
    void NameMotors(Integer firstMotor, const char* frenchMotor);
};

class TFT_IntelligentDInPort : public TSerialDInPort {
    ZK_CLASS(TFT_IntelligentDInPort, TSerialDInPort)
public:
    TFT_IntelligentDInPort();
    // Every input from its bit, with one time stamp.
    void TakeByte(Byte bits);

protected:
    void NameInputs(Integer first);
};

class TFT_IntelligentAInPort : public TSerialPort {
    ZK_CLASS(TFT_IntelligentAInPort, TSerialPort)
public:
    TFT_IntelligentAInPort();
    Word AnalogWord = 0;
    Byte CommandByte = 0xC5;
    // AnalogWord to EY for the command bytes C5h and CAh, else to EX.
    void MachEsJetzt() override;
};

class TFT_IntelligentExtensionDOutPort : public TFT_IntelligentDOutPort {
    ZK_CLASS(TFT_IntelligentExtensionDOutPort, TFT_IntelligentDOutPort)
public:
    TFT_IntelligentExtensionDOutPort();
    Byte MainMask = 0;   // the interface's motor byte for the next request
    void MachEsJetzt() override;
};

class TFT_IntelligentExtensionDInPort : public TFT_IntelligentDInPort {
    ZK_CLASS(TFT_IntelligentExtensionDInPort, TFT_IntelligentDInPort)
public:
    TFT_IntelligentExtensionDInPort();
};

// Off the shared reply pairing: it sends a request every cycle whatever came
// (the interface answers each within the cycle) and lines its fixed-size
// replies up by their count.
class TFT_Intelligent : public TSerialModule {
    ZK_ROW_BASE_CLASS(TFT_Intelligent, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TFT_Intelligent();
    explicit TFT_Intelligent(const TDeviceRow& row);

    Cardinal LastCycle = 0;
    // A reply carries no frame marks, so a lost byte would shift every
    // later reply. The interface answers each request well within a cycle:
    // a cycle that starts with part of a reply in the queue, twice in a
    // row, makes the device skip one request; when nothing more arrived by
    // the next cycle, the leftover bytes before the last whole replies are
    // dropped and the replies line up again.
    Integer FragmentCycles = 0;
    Integer ResyncQueue = -1;   // the queue seen at the skipped request; -1: none

    TFT_IntelligentDOutPort& Motors() const { return static_cast<TFT_IntelligentDOutPort&>(*Ports[0]); }
    TFT_IntelligentDInPort& Inputs() const { return static_cast<TFT_IntelligentDInPort&>(*Ports[1]); }
    TFT_IntelligentAInPort& Analog() const { return static_cast<TFT_IntelligentAInPort&>(*Ports.back()); }

    void MachEsJetzt() override;
    void SimStart() override;

protected:
    // The bytes of one reply, and how many must wait before one is read.
    virtual std::size_t ReplySize() const { return 3; }
    virtual Integer ReadAbove() const { return 2; }
    virtual void Request();
    virtual void TakeReply(const std::string& reply);
};

class TFT_IntelligentExtension : public TFT_Intelligent {
    ZK_ROW_BASE_CLASS(TFT_IntelligentExtension, TFT_Intelligent, Row() ? &Row()->Class : nullptr)

public:
    TFT_IntelligentExtension();
    explicit TFT_IntelligentExtension(const TDeviceRow& row);

    TFT_IntelligentExtensionDInPort& ExtensionInputs() const
    {
        return static_cast<TFT_IntelligentExtensionDInPort&>(*Ports[2]);
    }
    TFT_IntelligentExtensionDOutPort& ExtensionMotors() const
    {
        return static_cast<TFT_IntelligentExtensionDOutPort&>(*Ports[3]);
    }

protected:
    std::size_t ReplySize() const override { return 4; }
    Integer ReadAbove() const override { return 4; }
    void Request() override;
    void TakeReply(const std::string& reply) override;
};

std::vector<const TDeviceRow*> IntelligentRows();
