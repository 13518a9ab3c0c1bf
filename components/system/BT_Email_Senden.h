// The e-mail component: each fall of "|SND" from high to low sends one
// message. Recipients, subject and text parts come from text pins ("$P1" ..
// "$Pk" replace their placeholders in the text). Plain SMTP goes through the
// program's SMTP client (AUTH LOGIN), TLS through the mail library
// "SSLMAIL.DLL" beside the program. The message is put together in the step
// and sent by the component's mail worker, so the step and the window never
// wait for a server; a message that fails, over SMTP or as the TLS library
// gives it back, is told once per run, after the step that learns of it (a
// failure after the run's end at the next start). Without a sender
// address the message goes with the empty reverse path. A message handed to the
// worker still goes out when the component ends (its end waits, at most for
// the transfer's time-out).
#pragma once

#include "components/analog/AnalogBT.h"
#include "components/system/MailWorker.h"
#include "dialogs/SettingFields.h"
#include "engine/RunReport.h"
#include "platform/HandOffQueue.h"

#include <atomic>
#include <span>
#include <string>
#include <vector>

class TBTEmailSenden : public TAnalogBT {
public:
    static constexpr Integer MaxTextInputs = 20;
    static constexpr Integer FirstTextInput = 3;
    // How long the component's end waits for the messages handed over.
    static constexpr Integer EndWaitSeconds = 60;

    explicit TBTEmailSenden(const TComponentRow& row);
    // Its settings before the account: the text inputs.
    static std::span<const TSettingField> Settings();

    AnsiString Host;
    Integer Port = 25;
    AnsiString User;
    AnsiString Password;
    AnsiString SenderAddress;
    std::vector<AnsiString> Recipients;
    std::vector<AnsiString> TextLines;
    std::vector<AnsiString> Attachments;
    Integer Encryption = 0;   // 1: TLS
    bool LastSendLevel = false;
    // The reason the last message failed, from the worker (before the worker,
    // which is joined first).
    THandOffCell<AnsiString> Failure;
    TMailWorker Worker;

    Integer TextInputCount() const { return InputCount - FirstTextInput; }
    // The text lines with "$Pj" replaced by input j's text, highest j first.
    std::vector<AnsiString> MessageLines() const;
    // The addresses of a "$TO" text: trimmed, then cut at every ";".
    static std::vector<AnsiString> SplitAddresses(const AnsiString& text);

    void SendMail();

    void Draw(TCanvas& canvas) override;
    Integer EditProperties() override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    void Calculate() override;
    void ResetForStart() override;
    void InputsCreated() override;

private:
    // The failure's box, unless one was shown in this run.
    void ReportFailure();
    void SendSmtp();
    void SendTls();
    // Hands a message's failure to the report (from the worker).
    void PutFailure(const AnsiString& host, Integer port, const std::string& error, const std::atomic<bool>& cancel);
    // The attachments that name an existing file, as the system's calls
    // take their paths (LocalFileName).
    std::vector<std::string> ExistingAttachments() const;

    TRunReport report_;
    unsigned failureSeen_ = 0;
};

// The row of TBTEmailSenden.
TRowList EmailRows();
