// The shared connections of the raw TCP devices and the devices built on
// them: one client per host and port (TPureClients) and one listening server
// per port (TPureServers), each pool one program-wide list. The pools are
// filled by the devices' starts and emptied at every stop, so each run builds
// its connections anew; servers listen only between SetActive(true) and
// SetActive(false).
#pragma once

#include "hardware/links/TcpFraming.h"
#include "hardware/links/TcpServer.h"
#include "platform/HandOffQueue.h"

#include <memory>
#include <vector>

// What a pooled client's bytes are: the devices of one protocol share a
// connection, a device of another protocol on the same host and port has one
// of its own (on a shared one each would take the other's replies).
enum class TPureProtocol : Byte { Text, Modbus, AvrNetIo };

class TPureClient {
public:
    TPureClient(Word port, const AnsiString& host, TPureProtocol protocol);
    const TPureProtocol Protocol;
    // Handed over by every device that connects the client.
    TLineFramer Framer;
    TTcpClient Client;
};

class TPureServer {
public:
    explicit TPureServer(Word port);
    TTcpServer TcpServer;

    // What the devices give and take, across the connection threads.
    void SetFramer(const TLineFramer& framer);
    // Arms the reception of one frame; the first connection with one takes it.
    void Arm();
    bool Armed() const;
    // The last frame received; each device on the server keeps the version
    // it showed.
    THandOffCell<TDeviceBytes> Received;

private:
    void Execute(TTcpConnection& connection);

    mutable std::mutex lock_;
    TLineFramer framer_;
    bool armed_ = false;
};

class TPureClients {
public:
    // The first client of that port, host text and protocol; a new one when
    // there is none, or in place of the present one when recreate is set (its
    // present holders keep the old one until they take the client again).
    std::shared_ptr<TPureClient> GetClient(Word port, const AnsiString& host, TPureProtocol protocol,
                                           bool recreate = false);
    void Clear();
    std::size_t Count() const { return clients_.size(); }

private:
    std::vector<std::shared_ptr<TPureClient>> clients_;
};

class TPureServers {
public:
    std::shared_ptr<TPureServer> GetServer(Word port);
    void SetActive(bool active);
    bool Active = false;
    void Clear();
    std::size_t Count() const { return servers_.size(); }

private:
    std::vector<std::shared_ptr<TPureServer>> servers_;
};

TPureClients& PureClients();
TPureServers& PureServers();
