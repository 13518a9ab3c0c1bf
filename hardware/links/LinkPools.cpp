/*
 * Shares TCP servers and clients among the devices and carries records from the network threads to
 * the simulation step. TPLServer::Execute and TPLClient::Receive cut the input into records and
 * put each value into its channel's cell, where the devices' steps read it. Devices first fill the
 * pools through GetServer and GetClient, then StartLinkServers activates the servers, and
 * StopLinkPools ends everything. Pool and devices own the objects jointly, so emptying a pool need
 * not destroy them.
 */
#include "hardware/links/LinkPools.h"

#include "engine/Globals.h"
#include "hardware/framework/LineFramer.h"
#include "hardware/links/PureTcpPools.h"

#include <algorithm>

namespace {

constexpr int ReadTimeout = 1000;
const TLineFramer LinkRecords{.Length = TLinkRecord::Size};

// The variable exists only so that the reset is registered during static initialisation.
const bool PoolsReset = AddGlobalsReset([] { StopLinkPools(); });

// Stores the whole records of the input; a partial one waits for its rest.
template <class Store>
void TakeRecords(TDeviceBytes& input, Store store)
{
    // With 40 bytes of input, two records are stored and 8 bytes stay.
    while (const std::optional<TDeviceBytes> record = LinkRecords.Take(input))
        store(TLinkRecord::Decode(record->begin()));
}

} // namespace

// ---- Server

TPLServer::TPLServer(Word port)
    : TcpServer(port, {.Connect = {},
                       .Execute = [this](TTcpConnection& connection) { Execute(connection); },
                       .Disconnect = {}})
{
}

void TPLServer::Execute(TTcpConnection& connection)
{
    if (!connection.Wait(TTcpConnection::TWait::Data, -1) || !connection.ReceiveNow(LinkRecords.Span()))
        return;
    // A request only marks its channel here; the device's ServerStep sends the answer.
    TakeRecords(connection.Input, [this](const TLinkRecord& record) {
        if (record.Kind == TLinkRecord::ValueKind)
            Values[record.Channel].Put(static_cast<double>(record.Value));
        else if (record.Kind == TLinkRecord::RequestKind)
            Requested[record.Channel].Put(true);
    });
}

bool TPLServer::TakeRequest(Byte channel)
{
    // Only the fact of a new write counts, so the value taken is ignored. The seen counters belong
    // to the server: of two devices on one channel, the first to ask takes the request.
    bool asked = false;
    return Requested[channel].TakeChanged(asked, requestsSeen_[channel]);
}

void TPLServer::SendToAll(const TLinkRecord& record)
{
    const auto bytes = record.Encode();
    TcpServer.ForEachConnection([&bytes](TTcpConnection& connection) { connection.Write(TDeviceBytes(bytes.data(), bytes.size())); });
}

// ---- Client

TPLClient::TPLClient(Word port, const AnsiString& host) : Connection(host, port, ReadTimeout)
{
    Connection.OnConnected = [this] {
        // Taking the lock before notifying keeps the wakeup from falling between the receive
        // thread's test of the condition and its sleep.
        std::lock_guard lock(lock_);
        connected_.notify_all();
    };
}

TPLClient::~TPLClient()
{
    // The thread uses this object's members, and destroying a joinable std::thread would terminate
    // the program.
    StopReceiveThread();
    Connection.Disconnect();
}

void TPLClient::StartReceiveThread()
{
    // A thread whose function has ended stays joinable until it is joined, so a new one starts
    // only after StopReceiveThread.
    if (receiver_.joinable())
        return;
    stop_ = false;
    receiver_ = std::thread([this] {
        try {
            Receive();
        } catch (...) {
            // The thread ends; the values keep what they have.
        }
    });
}

void TPLClient::StopReceiveThread()
{
    if (!receiver_.joinable())
        return;
    {
        // Confined to this block: the thread needs the lock to see stop_, so holding it during the
        // join would deadlock.
        std::lock_guard lock(lock_);
        stop_ = true;
        connected_.notify_all();
    }
    // The notification reaches only a thread sleeping on the condition; this is for one waiting
    // for data.
    if (const auto connection = Connection.Connection())
        connection->Wake();
    receiver_.join();
}

void TPLClient::Receive()
{
    for (;;) {
        std::shared_ptr<TTcpConnection> connection;
        {
            // Down: the thread sleeps until a connect or the stop.
            std::unique_lock lock(lock_);
            // The test also fetches the connection, so the code below works with the very object
            // that was found connected.
            connected_.wait(lock, [&] {
                connection = Connection.Connection();
                return stop_ || (connection && connection->Connected());
            });
            if (stop_)
                return;
        }
        // After a timeout or failed read the loop returns to the top, where the stop and a
        // replaced connection are noticed.
        if (!connection->Wait(TTcpConnection::TWait::Data, Connection.ReadTimeout) || !connection->ReceiveNow(LinkRecords.Span()))
            continue;
        TakeRecords(connection->Input, [this](const TLinkRecord& record) {
            if (record.Kind == TLinkRecord::ValueKind)
                Values[record.Channel].Put(static_cast<double>(record.Value));
        });
    }
}

// ---- Pools

std::shared_ptr<TPLServer> TServers::GetServer(Word port)
{
    const auto it = std::find_if(servers_.begin(), servers_.end(),
                                 [port](const auto& server) { return server->TcpServer.DefaultPort == port; });
    if (it != servers_.end())
        return *it;
    return servers_.emplace_back(std::make_shared<TPLServer>(port));
}

void TServers::SetActive(bool active)
{
    // Reaches only servers already in the pool, so the devices must have fetched theirs before
    // this call.
    Active = active;
    for (const auto& server : servers_)
        server->TcpServer.SetActive(active);
}

void TServers::Clear()
{
    // A device may still hold its server after the pool lets go, so listening is ended explicitly
    // rather than left to the destructor.
    for (const auto& server : servers_)
        server->TcpServer.SetActive(false);
    servers_.clear();
}

std::shared_ptr<TPLClient> TClients::GetClient(Word port, const AnsiString& host)
{
    auto it = std::find_if(clients_.begin(), clients_.end(), [&](const auto& client) {
        return client->Connection.Port == port && client->Connection.Host == host;
    });
    if (it == clients_.end())
        it = clients_.insert(clients_.end(), std::make_shared<TPLClient>(port, host));
    (*it)->Connection.ReadTimeout = ReadTimeout;
    (*it)->StartReceiveThread();
    return *it;
}

void TClients::StopThread(TPLClient& client)
{
    client.StopReceiveThread();
}

void TClients::Clear()
{
    for (const auto& client : clients_) {
        client->StopReceiveThread();
        client->Connection.Disconnect();
    }
    clients_.clear();
}

TServers& Servers()
{
    static TServers servers;
    return servers;
}

TClients& Clients()
{
    static TClients clients;
    return clients;
}

void StartLinkServers()
{
    Servers().SetActive(true);
    PureServers().SetActive(true);
}

void StopLinkPools()
{
    PureServers().SetActive(false);
    PureServers().Clear();
    PureClients().Clear();
    // Clear also deactivates the servers, but only SetActive puts the pool's own Active flag back
    // to false.
    Servers().SetActive(false);
    Servers().Clear();
    Clients().Clear();
}
