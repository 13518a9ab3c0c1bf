// The Meilhaus ME-4600 card through "ME4000.dll": 1 .. 32 analogue inputs,
// each with its range, polarity and input mode; four analogue outputs of
// ±10 V written when they change; four 8-bit digital ports A .. D, each an
// input or an output, written when their byte changes.
#pragma once

#include "drivers/vendors/meilhaus/MeilhausCard.h"

// Per channel: DriverByte1 the input mode (0 single-ended, 1 differential),
// DriverByte2 the polarity (0 unipolar, 1 bipolar), DriverInts[0] the range
// (0 2.5 V, 1 10 V); DriverInts[1] and [2] the library's range and mode
// codes, taken at the start.
class TME4600AInPort : public TAInPort {
    ZK_CLASS(TME4600AInPort, TAInPort)

public:
    static constexpr Integer MaxChannels = 32;

    TME4600AInPort();
    // Removes channels from the end or appends new ones (2.5 V, unipolar,
    // single-ended); the others keep their settings.
    void SetChannelCount(Integer n);
    void SimStart() override;
    void MachEsJetzt() override;
    // More channels than the card has is a damaged record.
    void readFromStream(TStream& stream, TReader& reader) override;
};

// LastSentValue of each channel: the value last written.
class TME4600AOutPort : public TAOutPort {
    ZK_CLASS(TME4600AOutPort, TAOutPort)

public:
    TME4600AOutPort();
    void SimStart() override;
    void MachEsJetzt() override;
};

// Its record is the port record, then its field list's: the direction (input
// or output).
class TME4600DPort : public TIOPort {
    ZK_CLASS(TME4600DPort, TIOPort)

public:
    TME4600DPort() = default;

    char Letter = 'A';
    Byte Direction = 0;      // 0 input, 1 output
    Word LastByte = 0;       // the byte last written; kept across runs
    Cardinal PortNumber = 0;

    void SetPortLetter(char letter);
    // The pins' directions and the port's name follow.
    void SetDirection(Byte direction);
    void SimStart() override;
    void MachEsJetzt() override;
    std::span<const TDeviceField> Fields() const override;
    void readFromStream(TStream& stream, TReader& reader) override;
};

class TME4600 : public TMeilhausCard {
    ZK_ROW_BASE_CLASS(TME4600, TMeilhausCard, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer DigitalPorts = 4;

    TME4600();
    explicit TME4600(const TDeviceRow& row);

    TME4600AInPort& AnalogIn() const { return static_cast<TME4600AInPort&>(*Ports[0]); }
    TME4600DPort& DigitalPort(Integer i) const { return static_cast<TME4600DPort&>(*Ports[std::size_t(2 + i)]); }

    // Limited to 1 .. 32; the pin list follows.
    void SetChannels(Integer n);
    // 4 + 8 for each output port.
    Integer CountOutputPins() const;
    // The open channel count and direction rows, taken at once.
    void ChannelsChanged(Integer count);
    void DirectionChanged(Integer port, Integer direction);
    // The ports' names and the pins as the open rows set them.
    void ShowPorts();

    // Warns without the library, yet shows the settings.
    Integer showKonfigDialog() override;
    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    void SimStart() override;

protected:
    bool PinPages() const override { return true; }
    void EditPin(TPin& channel) override;
    AnsiString DescribePin(const TPin& channel) const override;
};

std::vector<const TDeviceRow*> ME4600Rows();
