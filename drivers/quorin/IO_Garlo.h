// The Garlo module: 18 digital lines in the ports B, C and D (each line's
// direction set by the circuit) and 6 analogue inputs of 10 bits. One
// protocol, a 7-byte request answered by 15 bytes, reaches it on a COM port
// (TQUORIN_Multi) or inside the network link's data frames
// (TQUORIN_Garlo_NET); the network twin also reads the module's direction
// registers back, writes only what changed and can be barred from writing.
#pragma once

#include "drivers/quorin/RavlinNetDevice.h"
#include "hardware/framework/SerialInterface.h"

#include <array>
#include <string>
#include <string_view>

class TPropScrollbox;

// A digital port of the module: six lines, B0..B5, C0..C5 or D2..D7.
class TGarloDigitalPort : public TSerialPort {
    ZK_CLASS(TGarloDigitalPort, TSerialPort)
public:
    // "B".."D" read ports, "H".."J" write ports, "K".."M" direction ports.
    void SetLetter(char letter);
};

// The six converter inputs, 0..1023 each.
class TGarloAnalogPort : public TSerialPort {
    ZK_CLASS(TGarloAnalogPort, TSerialPort)
public:
    TGarloAnalogPort();
};

// What both twins share: the ports of a device, the settings of the
// converter and the pace, the request made from the pins and the reply put
// onto them.
class TGarloProtocol {
public:
    static constexpr std::size_t RequestSize = 7;
    static constexpr std::size_t ReplySize = 15;
    enum : Integer { ReadB = 0, WriteB = 3, DirectionB = 6, Analog = 9 };

    Integer Reference = 2;      // 0 EXTERNAL, 1 VCC, 2 INTERNAL 1.1 V
    Integer VRefMv = 1100;
    Integer RequestDelay = 0;   // ms

    // The module's ports in their order, then the device's pin list.
    static void MakePorts(TIOInterface& device);
    // The code of the reference on the wire (EXTERNAL 0, VCC 1, INTERNAL 3).
    Byte ReferenceCode() const;
    // Reference, directions (a module bit is 1 for an output) and outputs of
    // the ports as the pins stand.
    std::string Request(const TIOInterface& device) const;
    // Inputs and converter values of the first 15 bytes.
    void TakeReply(TIOInterface& device, std::string_view reply) const;
    // "ADC VREF" with source and VREF, "Optionen" with the request delay.
    void AddRows(TPropScrollbox& props);
    // Reference, VREF and delay as stored values within their ranges; a
    // reference outside them damages the record.
    void Write(TWriter& writer) const;
    void Read(TReader& reader);
};

// Bits of a port's pins as the module's register holds them: port D's
// lines are bits 2..7.
Byte GarloRegister(Integer port, Word mask);
Word GarloMask(Integer port, Byte reg);

// The line of the family's serial twins: 57600 baud, 8N1, no multimeter mode.
void SetUlmoLine(TCate& comm);

class TQUORIN_Multi : public TSerialInterface {
    ZK_ROW_BASE_CLASS(TQUORIN_Multi, TSerialInterface, Row() ? &Row()->Class : nullptr)
public:
    TQUORIN_Multi();
    explicit TQUORIN_Multi(const TDeviceRow& row);

    TGarloProtocol Garlo;
    bool Awaiting = false;
    Cardinal LastRequest = 0;   // tick count of the last request
    std::string Reply;          // the reply's bytes so far

    // 57600 baud 8N1.
    void setDefaultComParams() override;
    void SimStart() override;
    // A request when the delay is over, else one byte of the reply per step.
    void MachEsJetzt() override;
    void getKonfigData() override;
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;
};

class TQUORIN_Garlo_NET : public TRavlinNetDevice {
    ZK_ROW_BASE_CLASS(TQUORIN_Garlo_NET, TIOInterface, Row() ? &Row()->Class : nullptr)
public:
    static constexpr std::size_t ReadBackSize = 24;

    TQUORIN_Garlo_NET();
    explicit TQUORIN_Garlo_NET(const TDeviceRow& row);

    TGarloProtocol Garlo;
    bool ReadBackAsked = false;   // the request in flight expects the 24-byte read-back
    std::array<Byte, 3> ReadBackDirections{};   // per port, 1 = input
    bool ReadBackFresh = false;

protected:
    void AddProtocolRows(TPropScrollbox& props) override;
    void WriteProtocol(TWriter& writer) const override;
    void ReadProtocol(TReader& reader) override;
    void SendStep() override;
    void ReceiveStep() override;
};

std::vector<const TDeviceRow*> GarloRows();
