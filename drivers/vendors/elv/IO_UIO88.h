// The ELV UIO88: eight digital outputs and eight digital inputs behind an
// FTDI chip, framed as STX, command, data, ETX at 9600 baud. The module is
// found by its serial number, which the project remembers, so the same
// module opens whatever the order of the attached ones; a replaced module is
// found by its place in the list instead and becomes the remembered one.
// Outputs and inputs take turns, one step each; each turn waits 10 ms.
// Without the library the device stays inactive, without a warning.
#pragma once

#include "drivers/vendors/ftdi/D2xx.h"
#include "drivers/vendors/ftdi/FtdiTransport.h"
#include "hardware/framework/IO_Interface.h"
#include "hardware/framework/ReplyWait.h"

#include <vector>

class TCustomIniFile;

class TUIO88DOutPort : public TDOutPort {
    ZK_CLASS(TUIO88DOutPort, TDOutPort)

public:
    TUIO88DOutPort();

    FT_HANDLE Handle = 0;
    TFtdiTransport Line{Handle};
    Byte LastSent = 0;   // kept between runs: an unchanged byte is not sent again
    // The output byte when it changed, then the turn's wait.
    void MachEsJetzt() override;
};

class TUIO88DInPort : public TDInPort {
    ZK_CLASS(TUIO88DInPort, TDInPort)

public:
    TUIO88DInPort();

    FT_HANDLE Handle = 0;
    TFtdiTransport Line{Handle};
    TDeviceBytes ReplyBytes;   // the reply frame begun
    // No time-out of its own, and a prompt module: at 9600 baud the request
    // (3 bytes) and reply (up to 5) take 9 ms, each turn's wait 10 ms, the
    // FTDI chip's latency timer 16 ms; a reply that stays incomplete is given
    // up after that and the machine's latency, and the inputs asked again.
    TReplyWait ReplyWait = TReplyWait::Answering(40);
    void SimStart() override;
    // The request (and the turn's wait), or what came of its reply.
    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override { return ReplyWait.RefusedReport(); }

private:
    void ReadReply();
};

class TUIO88 : public TIOInterface {
    ZK_ROW_BASE_CLASS(TUIO88, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    // The USB chip's library, which the device loads itself.
    std::span<const char* const> CompiledFiles() const override;
    TUIO88();
    explicit TUIO88(const TDeviceRow& row);

    AnsiString PreferedSerialNo;
    std::vector<AnsiString> SerialList;   // the modules' serial numbers in D2XX order
    FT_HANDLE Handle = 0;
    bool OutputTurn = false;   // kept between runs

    TUIO88DOutPort& OutPort() const { return static_cast<TUIO88DOutPort&>(*Ports[0]); }
    TUIO88DInPort& InPort() const { return static_cast<TUIO88DInPort&>(*Ports[1]); }

    void ListSerials();
    // "Kein", then the modules found when the settings first opened.
    const std::vector<AnsiString>& DeviceItems() const { return deviceItems_; }
    // The remembered serial number (the record's) and the module row.
    std::span<const TDeviceField> Fields() const override;
    void getKonfigData() override;
    // A module chosen anew: its serial number becomes the remembered one.
    void applyKonfigData() override;
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void SimStart() override;
    void SimStop() override;
    // The output port and the input port in alternate steps.
    void MachEsJetzt() override;

private:
    bool Open(const AnsiString& serialNo);
    std::vector<AnsiString> deviceItems_;
};

std::vector<const TDeviceRow*> UIO88Rows();
