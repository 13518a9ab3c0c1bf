// The Modbus list device: runs its whole request sequence each time "|CLK"
// falls (or, with AutoWrite, a "$W" text changes). Every read request has a
// text output "$R<n>" that receives its result, every write request a text
// input "$W<n>" whose text is written. One request at a time runs on a
// worker; the step starts the next one after it has put the last result on
// the channels, so the circuit keeps stepping while devices answer.
#pragma once

#include "hardware/framework/IO_Interface.h"
#include "hardware/links/ModbusRequest.h"

// "|CLK" (component input), "BSY", "ERR", "$ERR" (component outputs).
class TMB_ControlPort : public TIOPort {
    ZK_CLASS(TMB_ControlPort, TIOPort)
public:
    enum : Integer { CLK, BSY, ERR, ERRTEXT };
    TMB_ControlPort();
    void Build();
    Byte ClockLevel = 0;
};

// One text output per read request.
class TMB_ReadPort : public TIOPort {
    ZK_CLASS(TMB_ReadPort, TIOPort)
public:
    TMB_ReadPort();
};

// One text input per write request.
class TMB_WritePort : public TIOPort {
    ZK_CLASS(TMB_WritePort, TIOPort)
public:
    TMB_WritePort();
};

// Its record is written by hand: the device, preset and sequence lists are
// counted lists of requests.
class TModbusList : public TIOInterface {
    ZK_ROW_BASE_CLASS(TModbusList, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    TModbusList();
    explicit TModbusList(const TDeviceRow& row);
    // Ends a running worker first: its result is dropped.
    ~TModbusList() override;

    TModbusRequestList Sequence;
    TModbusRequestList Presets;
    TModbusConnectDataList Devices;
    Integer NextIndex = 0;
    Integer ReadIndex = 0;
    Integer WriteIndex = 0;
    bool AutoWrite = false;

    TMB_ReadPort& ReadPort() const { return static_cast<TMB_ReadPort&>(*Ports[1]); }
    TMB_WritePort& WritePort() const { return static_cast<TMB_WritePort&>(*Ports[2]); }
    TMB_ControlPort& ControlPort() const { return static_cast<TMB_ControlPort&>(*Ports[0]); }
    bool WorkerRunning() const { return Worker != nullptr; }

    void MachEsJetzt() override;
    void applyKonfigData() override;
    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void SimStart() override;
    void SimStop() override;
    AnsiString BiboName() const override;
    AnsiString Beschriftung() const override;
    virtual bool IsTriggered();

    // The channels from the sequence: "$R<n>" and "$W<n>", counted apart.
    void RebuildPorts();
    // The request-list editor on the device's own lists; OK rebuilds the
    // channels. Its Cancel keeps what was changed: the settings dialog's
    // Cancel restores the whole device.
    void EditRequestList();

private:
    // The worker's result onto the channels, on the main thread.
    void RequestDone();

    std::unique_ptr<TModbusThread> Worker;
    Integer EditorResult = 0;   // the settings row's last editor result
    bool currentIsRead_ = false;
    Integer targetChannel_ = -1;   // read channel of the running request
    AnsiString currentName_;
};

std::vector<const TDeviceRow*> ModbusListRows();
