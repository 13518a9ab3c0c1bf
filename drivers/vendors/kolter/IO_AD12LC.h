// The Kolter AD12LC card at a base address B by direct port I/O: a 12-bit
// converter behind a 16-channel multiplexer, and an 8255 whose port A is the
// card's digital port, port B the multiplexer and port C's bit 7 the
// converter's busy line.
#pragma once

#include "drivers/vendors/common/IO_8255.h"
#include "drivers/vendors/kolter/KolterPortCard.h"

#include <vector>

// Its record is the converter's record, then its field list's: unipolar or
// not.
class TAD12AInPort : public TKolterADPort {
    ZK_ABSTRACT_CLASS(TAD12AInPort, TKolterADPort)

public:
    explicit TAD12AInPort(const TPortAccess& access);

    bool Unipolar = true;   // 0 .. 5 V, else -2.5 .. +2.5 V

    void SetRange(bool unipolar);
    std::span<const TDeviceField> Fields() const override;

protected:
    bool Ready() override;
    void SelectChannel() override;
    void StartConversion() override;
    Word ReadResult() override;
};

// The chip's port A under the card's names: "IO-Port", P1 .. P8.
class TAD12DigitalPort : public T8255Port {
    ZK_ABSTRACT_CLASS(TAD12DigitalPort, T8255Port)

public:
    explicit TAD12DigitalPort(const TPortAccess& access);
    void SetAsInput() override;
    void SetAsOutput() override;

private:
    void CardNames();
};

class TAD12LC : public TKolterPortInterface {
    ZK_ROW_BASE_CLASS(TAD12LC, TKolterPortInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Byte DigitalIn = 0x98;    // port A input, B output, C high input
    static constexpr Byte DigitalOut = 0x88;   // port A output

    TAD12LC();
    explicit TAD12LC(const TDeviceRow& row);

    Byte ControlWord = DigitalIn;

    TAD12AInPort& AnalogPort() const { return static_cast<TAD12AInPort&>(*Ports[0]); }
    TAD12DigitalPort& DigitalPort() const { return static_cast<TAD12DigitalPort&>(*Ports[1]); }

    // While running with an address: the conversion in progress dropped, the
    // control word to the card, every pin 0.
    void resetValues() override;
    void SimStart() override;
    std::span<const TDeviceField> Fields() const override;
    // During a run the new control word reaches the card at once.
    void applyKonfigData() override;
    // The control word rules the digital port's direction; one outside a
    // byte is a damaged record.
    void readFromStream(TStream& stream, TReader& reader) override;
};

std::vector<const TDeviceRow*> AD12LCRows();
