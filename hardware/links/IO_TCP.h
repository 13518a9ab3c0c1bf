// The channel link between running instances of the program: a device sends
// the value of its "TX" channel (or sixteen digital levels packed into one
// value) on a channel 0..255 and receives the value of the same channel. The
// server role keeps the last value of every channel and sends its own to
// every client; the client role connects to a server. Devices on one port
// (server) or host and port (client) share one server or one connection.
#pragma once

#include "hardware/framework/IO_Interface.h"
#include "hardware/links/LinkPools.h"

#include <memory>
#include <vector>

// "TX" or "TX0".."TX15", then "EN": component inputs.
class TTCPOutPort : public TIOPort {
    ZK_CLASS(TTCPOutPort, TIOPort)
public:
    explicit TTCPOutPort(Byte signalType = 0);
    Extended LastSent = 0;
};

// "RX" or "RX0".."RX15", then "CN": component outputs.
class TTCPInPort : public TIOPort {
    ZK_CLASS(TTCPInPort, TIOPort)
public:
    explicit TTCPInPort(Byte signalType = 0);
};

class TTCP : public TIOInterface {
    ZK_ROW_BASE_CLASS(TTCP, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    enum : Byte { ClientRole = 0, ServerRole = 1 };
    enum : Byte { AnalogSignal = 0, DigitalSignal = 1 };

    TTCP();
    explicit TTCP(const TDeviceRow& row);

    Byte SignalType = AnalogSignal;
    std::vector<AnsiString> RoleList{"Client", "Server"};
    std::shared_ptr<TPLServer> Server;
    std::shared_ptr<TPLClient> Client;
    Byte Role = ClientRole;
    AnsiString Host = "127.0.0.1";
    Word PortNumber = 30000;
    Byte Channel = 0;
    bool FirstSend = false;
    TRetrySlot Reconnect{20};

    TTCPOutPort& TransmitPort() const { return static_cast<TTCPOutPort&>(*Ports[0]); }
    TTCPInPort& ReceivePort() const { return static_cast<TTCPInPort&>(*Ports[1]); }

    void MachEsJetzt() override;
    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void SimStart() override;
    void SimStop() override;

    void SetSignalType(Byte type);
    // The host row while the page is open follows the role; the pins editor the channels.
    void UpdateRows();
    void ServerStep();
    void ClientStep();

private:
    void BuildPorts();
    // The value to send: "TX", or the mask of the sixteen "TX" + i plus 0.1.
    Extended Value() const;
    // The received value onto "RX", or its rounded mask onto "RX" + i.
    void Show(double value);
    bool Enabled() const;
    void SetConnected(bool connected);
    // Makes the next comparison find a change.
    void ForceSend();
    void Send(TTcpConnection& connection, const TLinkRecord& record);
};

// True while a device waits after sending: every channel-link step does nothing.
extern bool LinkSending;

std::vector<const TDeviceRow*> LinkTcpRows();
