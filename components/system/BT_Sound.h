// The sound module: a falling edge of "|E" plays its wave file once, without
// waiting for it. Beside it the loudspeaker figure that the sound components
// and the window-message component draw.
#pragma once

#include "components/analog/AnalogBT.h"

class TLoudspeakerBT : public TAnalogBT {
public:
    void Draw(TCanvas& canvas) override;

protected:
    explicit TLoudspeakerBT(const TComponentRow& row) : TAnalogBT(row) {}
};

class TBTSound : public TLoudspeakerBT {
public:
    static constexpr std::size_t MaxNameLength = 255;

    explicit TBTSound(const TComponentRow& row) : TLoudspeakerBT(row) {}
    AnsiString WaveFile;        // at most MaxNameLength characters
    AnsiString PlayedFile;      // the name taken at the start
    bool LastLevel = false;

    AnsiString GetHintText() override;
    Integer EditProperties() override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    void ResetForStart() override;
    void Calculate() override;
};

// The row of TBTSound.
TRowList SoundRows();
