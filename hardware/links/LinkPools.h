// The shared connections of the channel link between program instances: one
// listening server per port, which keeps the last value received for every
// channel (TServers), and one client per host and port, whose receive thread
// keeps the last value received for every channel (TClients). Like the raw
// TCP pools they are filled by the devices' starts and emptied at every stop;
// StartLinkServers and StopLinkPools are the run's calls for all four pools.
#pragma once

#include "hardware/links/LinkRecord.h"
#include "hardware/links/TcpServer.h"
#include "platform/HandOffQueue.h"

#include <array>
#include <memory>
#include <vector>

// The last value of every channel, written by a connection thread and read
// by the step: each value whole, without a lock.
using TChannelValues = std::array<THandOffCell<double>, 256>;

class TPLServer {
public:
    explicit TPLServer(Word port);
    TTcpServer TcpServer;
    TChannelValues Values{};
    // The channels a client asked for, each answered by its own device: a
    // request for a channel no device serves holds up no other channel.
    std::array<THandOffCell<bool>, 256> Requested{};

    // Whether a client asked for the channel since the step last took it.
    bool TakeRequest(Byte channel);
    // Sends the record to every connection (the list locked meanwhile).
    void SendToAll(const TLinkRecord& record);

private:
    void Execute(TTcpConnection& connection);

    std::array<unsigned, 256> requestsSeen_{};   // the step's
};

class TPLClient {
public:
    TPLClient(Word port, const AnsiString& host);
    ~TPLClient();   // ends the receive thread first
    TTcpClient Connection;
    TChannelValues Values{};

    bool HasReceiveThread() const { return receiver_.joinable(); }
    void StartReceiveThread();
    void StopReceiveThread();

private:
    void Receive();

    std::mutex lock_;
    std::condition_variable connected_;
    bool stop_ = false;
    std::thread receiver_;
};

class TServers {
public:
    std::shared_ptr<TPLServer> GetServer(Word port);
    void SetActive(bool active);
    bool Active = false;
    void Clear();

private:
    std::vector<std::shared_ptr<TPLServer>> servers_;
};

class TClients {
public:
    // The client of that port and exactly that host text, with a receive
    // thread: a new one when there is none.
    std::shared_ptr<TPLClient> GetClient(Word port, const AnsiString& host);
    // Ends the client's receive thread (every device on the client sees it gone).
    void StopThread(TPLClient& client);
    void Clear();

private:
    std::vector<std::shared_ptr<TPLClient>> clients_;
};

TServers& Servers();
TClients& Clients();

// After every device's start: the servers of both kinds listen.
void StartLinkServers();
// At the stop: every server stops listening, every connection closes, every
// thread is joined, and all four pools are emptied.
void StopLinkPools();
