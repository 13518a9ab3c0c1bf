// The Meilhaus cards whose component uses one port of the card: the ME-1400
// (8-bit ports A .. F through "ME1400.dll"), the ME-8100 (16-bit ports A, B
// through "ME8100.dll", with a sink/source output driver and an output-enable
// pin "OE") and the ME-1000 (32-bit ports A .. D through "ME1000.dll"). The
// settings choose the card, the port letter and the direction; the pins
// follow the rows at once. An output is written when its word changed.
#pragma once

#include "drivers/vendors/meilhaus/MeilhausCard.h"

enum class TME8100Model : Byte { ME1400, ME8100, ME1000 };

struct TME8100Row {
    TDeviceRow Device;
    TME8100Model Model = TME8100Model::ME8100;
};

// Its record is written by hand: the stored letter (a text) must be one the
// card has, a check a field's limits cannot say; then the sink/source switch.
class TME8100DIOPort : public TIOPort {
    ZK_CLASS(TME8100DIOPort, TIOPort)

public:
    TME8100DIOPort() = default;
    explicit TME8100DIOPort(TME8100Model model);

    TME8100Model Model = TME8100Model::ME8100;
    char Letter = 'A';
    Integer LastMask = 0;     // the word last written
    Byte SinkSource = 0;      // ME-8100: 0 "Sink", 1 "Source"
    bool LastEnable = false;  // ME-8100: the output enable last passed; kept across runs

    // The port's name and bit pins for the letter (and "OE" on an ME-8100
    // output port), in the port's present direction.
    void SetPortLetter(char letter);
    // The library's number of the letter.
    Cardinal PortNumber() const;
    void SimStart() override;
    void MachEsJetzt() override;
    void writeToStream(TStream& stream, TWriter& writer) override;
    // A letter the card has not, or pins that do not fit it, damage the record.
    void readFromStream(TStream& stream, TReader& reader) override;

private:
    void WriteOutputs();
    void ReadInputs();
};

class TME8100 : public TMeilhausCard {
    ZK_ROW_BASE_CLASS(TME8100, TMeilhausCard, Row() ? &Row()->Class : nullptr)

public:
    TME8100() : TME8100(*DefaultRow()) {}
    explicit TME8100(const TDeviceRow& row);

    TME8100Model Model = TME8100Model::ME8100;

    TME8100DIOPort& Port() const { return static_cast<TME8100DIOPort&>(*Ports[0]); }
    // The open port row takes its letter at once; the direction row, taken
    // with OK, shows or hides the ME-8100's mode row.
    void LetterChanged(Integer letter);
    void DirectionChanged(Integer direction);

    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    void SimStart() override;

private:
    static const TDeviceRow* DefaultRow();
    // The pins for the letter, the mode row shown for an output.
    void ShowPort(Integer letter, bool output);
    // A choice row's index as shown, -1 without the row.
    Integer ShownChoice(std::size_t field) const;
};

std::vector<const TDeviceRow*> ME8100Rows();
