// The hotkey components: a receiver whose output is high while its key
// combination is held on the running front panel, and a sender that types
// its combination into the front-panel window (pressed on a falling edge of
// "|SND", released on a rising one). Both keep one hotkey, edited in the same
// sheet and stored in the same record.
#pragma once

#include "components/analog/AnalogBT.h"
#include "engine/Hotkey.h"

class THotkeyBT : public TAnalogBT {
public:
    THotkey Hotkey;

    void Draw(TCanvas& canvas) override;
    Integer EditProperties() override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;

protected:
    explicit THotkeyBT(const TComponentRow& row) : TAnalogBT(row) {}
};

// A member of HotkeyReceivers from construction to destruction: the window
// hands it every key in run mode, so the output changes between steps.
class TBTHotkey_Empfangen : public THotkeyBT {
public:
    explicit TBTHotkey_Empfangen(const TComponentRow& row);
    ~TBTHotkey_Empfangen() override;

    void ResetForStart() override { SetOutputLogic(0, false); }
    void OutputsCreated() override;
};

class TBTHotkey_Senden : public THotkeyBT {
public:
    explicit TBTHotkey_Senden(const TComponentRow& row);
    // Kept from run to run.
    bool LastLevel = false;

    void Calculate() override;
};

// The rows of TBTHotkey_Senden and TBTHotkey_Empfangen.
TRowList HotkeyRows();
