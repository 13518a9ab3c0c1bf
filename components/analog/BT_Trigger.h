// The trigger: output A is high while input E lies above the threshold
// (equal is low), written in every step.
#pragma once

#include "components/analog/AnalogBT.h"

class TBTTrigger : public TAnalogBT {
public:
    explicit TBTTrigger(const TComponentRow& row);

    Extended Schwelle = 0.0L;

    void Draw(TCanvas& canvas) override;
    // After the base record: the threshold's 10 bytes.
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    // The threshold is taken from its row whatever the result: after Cancel
    // it is the value as the row printed it.
    Integer EditProperties() override;
    AnsiString GetHintText() override;
    void Calculate() override;
    void ResetForStart() override;
};

// TBTTrigger.
TRowList TriggerRows();
