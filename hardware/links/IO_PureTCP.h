// The raw TCP device: text frames with a TCP peer, as a client of a host and
// port or as a server on a port. A falling "|SND" sends the prefix, the text
// of "$TX" and the suffix; a falling "|REC" raises BSY and arms the reception
// of one frame (cut at the delimiter or at a fixed length), which then
// appears on "$RX" with BSY low. Connections are shared through the pools.
#pragma once

#include "engine/ByteDefinition.h"
#include "hardware/framework/IO_Interface.h"
#include "hardware/framework/TcpSocket.h"
#include "hardware/links/PureTcpPools.h"
#include "platform/DeviceBytes.h"

#include <memory>
#include <vector>

// Remembers the levels of the send and the receive clock.
class TPureTCPPort : public TIOPort {
    ZK_CLASS(TPureTCPPort, TIOPort)
public:
    Byte SendLevel = 0;
    Byte ReceiveLevel = 0;
};

// "$TX", "|SND", "|REC": component inputs.
class TPureTCPOutPort : public TPureTCPPort {
    ZK_CLASS(TPureTCPOutPort, TPureTCPPort)
public:
    enum : Integer { TX, SND, REC };
    TPureTCPOutPort();
};

// "$RX", "CN", "BSY": component outputs.
class TPureTCPInPort : public TPureTCPPort {
    ZK_CLASS(TPureTCPInPort, TPureTCPPort)
public:
    enum : Integer { RX, CN, BSY };
    TPureTCPInPort();
};

class TPureTCP : public TIOInterface {
    ZK_ROW_BASE_CLASS(TPureTCP, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    enum : Byte { ClientRole = 0, ServerRole = 1 };

    TPureTCP();
    explicit TPureTCP(const TDeviceRow& row);

    std::vector<AnsiString> RoleList{"Client", "Server"};
    Byte FramingMode = TFraming::Delimited;
    AnsiString Prefix;
    AnsiString Suffix;
    AnsiString Delimiter = "13";
    TByteDefinitionBuffer PrefixBytes{};
    TByteDefinitionBuffer SuffixBytes{};
    TByteDefinitionBuffer DelimiterBytes{};
    Integer PrefixLength = 0;
    Integer SuffixLength = 0;
    Integer FixedLength = 1;
    std::shared_ptr<TPureServer> Server;
    std::shared_ptr<TPureClient> Connection;
    // A lost connection is tried again in seconds 0 and 30 of each minute.
    TRetrySlot Reconnect{30};
    Byte Role = ClientRole;
    AnsiString Host = "127.0.0.1";
    Word PortNumber = 31000;
    Integer Timeout = 1000;

    TPureTCPOutPort& TransmitPort() const { return static_cast<TPureTCPOutPort&>(*Ports[0]); }
    TPureTCPInPort& ReceivePort() const { return static_cast<TPureTCPInPort&>(*Ports[1]); }

    void MachEsJetzt() override;
    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;
    // The connection's fields after the device record, whatever Fields() a
    // derived family gives its page; then that list's own fields.
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void SimStart() override;
    void SimStop() override;
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    // The rows the role and the framing shown enable, and the pins.
    void UpdateRows();

protected:
    // The stored ports are the ones the steps address by place.
    virtual bool PortsFit() const;
    // What the device's connection carries: its client is shared only with
    // devices of the same protocol.
    virtual TPureProtocol Protocol() const { return TPureProtocol::Text; }
    // Connects the pool's client unless it is connected (or connecting).
    void ConnectClient(int timeoutMs, bool wait);
    // The start of a client: takes the pool's client of the host and port
    // and connects it, waiting up to the start's time-out.
    void StartClient();

private:
    void ClientStep();
    void ServerStep();
    TLineFramer Framer() const;
    // The prefix, the text of "$TX" and the suffix.
    TDeviceBytes Frame() const;
    bool SendEdge();
    bool ReceiveEdge();

    unsigned frameVersion_ = 0;   // the version of the server's frame last shown
    bool clientArmed_ = false;  // the client role waits for a frame
};

// The host's and the port's rows (the port typed as text), for the pages of
// the families on this device.
inline constexpr TDeviceField PureTcpHostRow = {
    .Access = FieldOf<TPureTCP, &TPureTCP::Host>,
    .Place = TFieldPlace::InBaseRecord,
    .Caption = {"Host [IP]"},
    .Width = 120,
};
inline constexpr TDeviceField PureTcpPortRow = {
    .Access = FieldOf<TPureTCP, &TPureTCP::PortNumber>,
    .Place = TFieldPlace::InBaseRecord,
    .Caption = {"Port [TCP]"},
    .Min = 0,
    .Max = 65535,
    .Width = 60,
    .MaxLength = 6,
    .FromText = [](const AnsiString& text) -> Integer { return PortNumberFromText(text); },
};

std::vector<const TDeviceRow*> PureTcpRows();
