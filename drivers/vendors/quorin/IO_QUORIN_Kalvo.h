// The Kalvo module on the board: twelve measured values (ports B and C) as
// component outputs and twelve digital outputs of the module as component
// inputs. The device polls the module with a "B" block and takes the value
// line of its reply; its channel configuration travels in the project and
// goes to the module's RAM when the run starts. It sits on a COM port (row
// TQUORIN_Kalvo) or on the network link (row TQUORIN_KalvoNET).
#pragma once

#include "drivers/vendors/quorin/KalvoConfig.h"
#include "drivers/vendors/quorin/QuorinModule.h"

class TKalvoConfigForm;
class TPropScrollbox;

// "Read B"/"Read C" (letters D and E) or "Digital Out B"/"Digital Out C"
// (letters B and C) with six pins.
class TQUORIN_KalvoDigitalPort : public TSerialPort {
    ZK_CLASS(TQUORIN_KalvoDigitalPort, TSerialPort)
public:
    TQUORIN_KalvoDigitalPort();
    void SetPortLetter(char letter);
};

// The module's configuration, the pace, the ports, the poll made from the
// pins, the value line put onto them, the settings and the record's values.
class TKalvoProtocol {
public:
    enum : Integer { ReadB, ReadC, OutB, OutC };
    static constexpr Integer MaxDelay = 5300;

    TKalvoConfig Config;
    bool AutoUpload = true;
    Integer RequestDelay = 0;
    Integer DialogResult = 0;   // of the configuration dialog while the settings are open

    static void MakePorts(TIOInterface& device);
    // Output pins as "1"/"0", or all "x" where the module must not be written.
    static TKalvoBlock Poll(TIOInterface& device, bool prohibitWrite);
    // A whole value line onto the Read pins; false (pins kept) for another line.
    bool TakeLine(TIOInterface& device, const TDeviceBytes& line);
    // The configuration dialog's row (before: the form takes the device's
    // configuration; after OK: the device takes the form's).
    void AddConfigRow(TPropScrollbox& props, TKalvoConfigForm& form, std::function<void()> beforeShow,
                 std::function<void()> afterOk);
    // Request delay, configuration, auto-upload.
    void Write(TWriter& writer) const;
    // A damaged configuration leaves the device's as it was.
    void Read(TReader& reader);
};

class TQUORIN_Kalvo : public TQuorinModule {
    ZK_ROW_BASE_CLASS(TQUORIN_Kalvo, TSerialInterface, Row() ? &Row()->Class : nullptr)
public:
    TQUORIN_Kalvo();
    explicit TQUORIN_Kalvo(const TDeviceRow& row);

    TKalvoProtocol Kalvo;
    TDeviceBytes ReplyBytes;   // on a COM port: the reply line so far

    // Running, not waiting (and on a COM port, one opened): a poll when the
    // delay passed, or the look for its line, which the reply wait gives up
    // 2000 ms after the poll on a COM port (the board stepping meanwhile,
    // the line read as it comes) and after 3000 ms on the network.
    void MachEsJetzt() override;
    // The dialog's host and port; a port text that is no decimal number
    // keeps the port as it was.
    void TakeAddress(const AnsiString& host, const AnsiString& port);
    // The base's rows, then the configuration dialog of the link (on a COM
    // port it shows the COM number, on the network host and port).
    void getKonfigData() override;
    // "Auto-Upload", "Optionen" with the request delay (the record is the
    // module's own: the configuration stands between them).
    std::span<const TDeviceField> Fields() const override;

protected:
    // The configuration uploaded to RAM, or the line left to settle.
    void StartModule() override;
    void SendStep() override;
    void ReceiveStep() override;
    void WriteProtocol(TWriter& writer) const override;
    void ReadProtocol(TReader& reader) override;
};

std::vector<const TDeviceRow*> KalvoRows();
