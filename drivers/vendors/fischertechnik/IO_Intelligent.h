// The fischertechnik Intelligent Interface on a COM port, alone or with its
// extension module: every request carries the motor bits and asks for one
// analogue value (the command bytes alternate), every reply returns the
// digital inputs and that value. At most one request and one reply per
// 21 ms; the step never waits for the interface.
#pragma once

#include "drivers/vendors/SerialModule.h"
#include "hardware/framework/ReplyWait.h"

#include <optional>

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
    // The request with the command byte as it is.
    virtual void Send();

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
    // The command byte of the request the reply answers.
    Byte CommandByte = 0xC5;
    // AnalogWord to the input the request asked for: EY for the command
    // bytes C9h and CAh, else EX.
    void MachEsJetzt() override;
};

class TFT_IntelligentExtensionDOutPort : public TFT_IntelligentDOutPort {
    ZK_CLASS(TFT_IntelligentExtensionDOutPort, TFT_IntelligentDOutPort)
public:
    TFT_IntelligentExtensionDOutPort();
    Byte MainMask = 0;   // the interface's motor byte for the next request
    void MachEsJetzt() override;
    void Send() override;
};

class TFT_IntelligentExtensionDInPort : public TFT_IntelligentDInPort {
    ZK_CLASS(TFT_IntelligentExtensionDInPort, TFT_IntelligentDInPort)
public:
    TFT_IntelligentExtensionDInPort();
};

// A reply carries no frame marks and names nothing of its request, so each
// request is paired with its reply through the reply wait: the next request
// goes out once the reply came, and the analogue value goes to the input its
// own request asked for. A slow reply is then never taken for the next
// request. More bytes than one reply (a given-up answer with its re-ask's,
// noise) cannot be told apart: they are refused and asked again.
class TFT_Intelligent : public TSerialModule {
    ZK_ROW_BASE_CLASS(TFT_Intelligent, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TFT_Intelligent();
    explicit TFT_Intelligent(const TDeviceRow& row);

    Cardinal LastCycle = 0;
    // No time-out of its own, and a prompt interface: at 9600 baud the
    // longest request (3 bytes) and reply (4) take 7 ms, its measuring of
    // EX or EY some ms more; a reply that never comes whole is given up
    // after that and the machine's latency, and the same request (its motors
    // as they are now) sent again. Its replies carry no mark: their bytes
    // come at the line's pace.
    TReplyWait ReplyWait = TReplyWait::Answering(40, TReplyPace::Line());
    Byte AwaitedCommand = 0;   // the command byte of the request whose reply is awaited

    TFT_IntelligentDOutPort& Motors() const { return static_cast<TFT_IntelligentDOutPort&>(*Ports[0]); }
    TFT_IntelligentDInPort& Inputs() const { return static_cast<TFT_IntelligentDInPort&>(*Ports[1]); }
    TFT_IntelligentAInPort& Analog() const { return static_cast<TFT_IntelligentAInPort&>(*Ports.back()); }

    void MachEsJetzt() override;
    void SimStart() override;
    std::optional<TRefusedReport> RefusedReport() override;

protected:
    // The bytes of one reply.
    virtual std::size_t ReplySize() const { return 3; }
    // Sends the request (again: with the command byte of the last); its
    // command byte.
    virtual Byte Request(bool again);
    virtual void TakeReply(const TDeviceBytes& reply, Byte command);

private:
    // The awaited reply once it is whole (a request may follow in this
    // cycle); more bytes than one reply refuse it.
    void TakeAwaitedReply(TTransport& line);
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
    Byte Request(bool again) override;
    void TakeReply(const TDeviceBytes& reply, Byte command) override;
};

std::vector<const TDeviceRow*> IntelligentRows();
