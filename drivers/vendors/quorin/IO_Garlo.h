// The Garlo module: 18 digital lines in the ports B, C and D (each line's
// direction set by the circuit) and 6 analogue inputs of 10 bits. One
// protocol, a 7-byte request answered by 15 bytes, reaches it on a COM port
// (row TQUORIN_Multi) or inside the network link's data frames (row
// TQUORIN_Garlo_NET); on the network the device also reads the module's
// direction registers back, writes only what changed and can be barred from
// writing.
#pragma once

#include "drivers/vendors/quorin/QuorinModule.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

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

// The module's ports, the settings of the converter and the pace, the
// request made from the pins and the reply put onto them.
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
    TDeviceBytes Request(const TIOInterface& device) const;
    // Inputs and converter values of the first 15 bytes.
    void TakeReply(TIOInterface& device, const TDeviceBytes& reply) const;
};

// The converters' references: "EXTERNAL", "VCC", "INTERNAL 1.1 V".
const std::vector<AnsiString>& QuorinAdcSources(const TIOPort& device);

// "ADC VREF" with the source (Reference, a stored one outside the choices
// damages the record) and "VREF [mV] " (VRef, 0..5300, a stored one limited
// to them) of the protocol object Protocol of module D; the Garlo and FREQ
// modules show them alike.
template <class D, auto Protocol, auto Reference, auto VRef>
constexpr std::array<TDeviceField, 3> QuorinAdcVrefFields = {{
    {.Place = TFieldPlace::Heading, .Caption = {"ADC VREF"}},
    {.Access = FieldIn<D, Protocol, Reference>, .Caption = {"SOURCE"}, .Max = 2, .Width = 120,
     .Choices = QuorinAdcSources},
    {.Access = FieldIn<D, Protocol, VRef>, .Caption = {"VREF [mV] "}, .Max = 5300, .Width = 120, .Outside = TOutside::Clamp},
}};

// Bits of a port's pins as the module's register holds them: port D's
// lines are bits 2..7.
Byte GarloRegister(Integer port, Word mask);
Word GarloMask(Integer port, Byte reg);

class TQUORIN_Multi : public TQuorinModule {
    ZK_ROW_BASE_CLASS(TQUORIN_Multi, TSerialInterface, Row() ? &Row()->Class : nullptr)
public:
    static constexpr std::size_t ReadBackSize = 24;

    TQUORIN_Multi();
    explicit TQUORIN_Multi(const TDeviceRow& row);

    TGarloProtocol Garlo;
    TDeviceBytes Reply;           // on a COM port: the reply's bytes so far
    bool ReadBackAsked = false;   // the request in flight expects the 24-byte read-back
    std::array<Byte, 3> ReadBackDirections{};   // per port, 1 = input
    bool ReadBackFresh = false;

    void SimStart() override;
    // Running (and on a COM port, one opened): a request when the delay is
    // over, else the reply step.
    void MachEsJetzt() override;
    // "ADC VREF" with source and VREF, "Optionen" with the request delay:
    // the module's record in this order.
    std::span<const TDeviceField> Fields() const override;

protected:
    // On the network only what changed is written, and a request that
    // writes nothing reads the directions back.
    void SendStep() override;
    // On a COM port one byte a step.
    void ReceiveStep() override;
};

std::vector<const TDeviceRow*> GarloRows();
