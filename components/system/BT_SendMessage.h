// Remote control of the sibling audio program: whenever the input changes,
// its main window (class "TSonvela") gets the message WM_USER with the chosen
// function code as wParam and the rounded value as lParam. Values outside
// -65535 .. 65535 are remembered but not sent.
#pragma once

#include "components/system/BT_Sound.h"

class TBtSendMessage : public TLoudspeakerBT {
public:
    static constexpr const char* WindowClass = "TSonvela";
    static constexpr Extended NotSent = -30000;

    explicit TBtSendMessage(const TComponentRow& row) : TLoudspeakerBT(row) {}
    Word FunctionCode = 33;
    Extended LastValue = NotSent;

    // The 54 functions of the codes, in the language of the texts.
    static std::vector<AnsiString> FunctionNames();

    AnsiString GetHintText() override;
    Integer EditProperties() override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    void ResetForStart() override { LastValue = NotSent; }
    void Calculate() override;
};

// The row of TBtSendMessage.
TRowList SendMessageRows();
