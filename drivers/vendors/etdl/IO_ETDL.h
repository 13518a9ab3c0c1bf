// The ETDL Ethernet I/O modules through the maker's library: read eight
// digital inputs, write eight digital outputs, read one analogue value, each
// driver one module by IP address and module number. All share the library's
// one connection and never call it at the same time (EtdlBusy: a transfer
// that waits lets the circuit step, and another ETDL transfer then stays
// out). Outputs are written when their byte changed.
#pragma once

#include "drivers/vendors/etdl/DLL_ETDL.h"
#include "hardware/framework/LibraryInterface.h"

#include <vector>

// Set while one ETDL transfer runs.
extern bool EtdlBusy;

// "192.168.1.20" <-> the address with 192 in the most significant byte.
AnsiString IPAddressToText(Cardinal address);
// The first three dot-separated parts into the three upper bytes, the rest
// into the lowest (each part's low 8 bits); a missing dot or a part that is
// no number gives 0.
Cardinal TextToIPAddress(const AnsiString& text);

enum class TEtdlKind : Byte { ReadDI, WriteDO, ReadAI };

struct TEtdlRow {
    TDeviceRow Device;
    TEtdlKind Kind;
    const char* PortName;
    const char* PinName;    // followed by the channel number
    const char* PinShort;
    Integer Channels;
};

class TETDLPort : public TIOPort {
    ZK_CLASS(TETDLPort, TIOPort)

public:
    static constexpr Integer MaxRequestDelay = 5300;

    TETDLPort() = default;
    explicit TETDLPort(const TEtdlRow& row);

    TEtdlKind Kind = TEtdlKind::ReadDI;
    Integer RequestDelay = 0;   // ms
    Cardinal LastTick = 0;
    bool Connected = false;
    Integer Module = 0;
    Cardinal IPAddress = 0;
    Integer LastByte = -1;      // the output byte last written; -1: none yet this run
    // The analogue input's type and channel, kept in its channel's driver
    // integers so that the channel record stores them.
    Integer& AnalogType() { return ChannelAt(0).DriverInts[0]; }
    Integer& Channel() { return ChannelAt(0).DriverInts[1]; }

    void SimStart() override;
    void MachEsJetzt() override;

private:
    void Transfer();
};

class TETDLInterface : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TETDLInterface, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    TETDLInterface();
    explicit TETDLInterface(const TDeviceRow& row);

    bool Connected = false;
    TETDLPort& Port() const { return static_cast<TETDLPort&>(*Ports[0]); }

    std::span<const TDeviceField> Fields() const override;
    void getKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void SimStart() override;
    void SimStop() override;
};

std::vector<const TDeviceRow*> EtdlRows();
