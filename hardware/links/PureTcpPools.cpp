#include "hardware/links/PureTcpPools.h"

#include <algorithm>

namespace {

constexpr int DefaultReadTimeout = 1000;
// An armed connection looks at the server's state again after this long.
constexpr int ArmedWaitMs = 1000;

} // namespace

TPureClient::TPureClient(Word port, const AnsiString& host, TPureProtocol protocol)
    : Protocol(protocol), Client(host, port, DefaultReadTimeout)
{
}

TPureServer::TPureServer(Word port)
    : TcpServer(port, {.Connect = {},
                       .Execute = [this](TTcpConnection& connection) { Execute(connection); },
                       .Disconnect = {}})
{
}

void TPureServer::SetFramer(const TLineFramer& framer)
{
    std::lock_guard lock(lock_);
    framer_ = framer;
}

void TPureServer::Arm()
{
    {
        std::lock_guard lock(lock_);
        armed_ = true;
    }
    TcpServer.ForEachConnection([](TTcpConnection& connection) { connection.Wake(); });
}

bool TPureServer::Armed() const
{
    std::lock_guard lock(lock_);
    return armed_;
}

void TPureServer::Execute(TTcpConnection& connection)
{
    bool armed = false;
    std::size_t span = 0;
    {
        std::lock_guard lock(lock_);
        std::optional<TDeviceBytes> frame;
        if (armed_ && (frame = framer_.Take(connection.Input))) {
            // Handed over before the arming ends: a step that finds the
            // server unarmed finds the frame.
            Received.Put(std::move(*frame));
            armed_ = false;
            return;
        }
        armed = armed_;
        span = framer_.Span();
    }
    // Bytes wait in the socket while no reception is armed; the thread then
    // waits for the arming (a wake that comes meanwhile is kept) or the
    // peer's hang-up only.
    if (!armed)
        connection.Wait(TTcpConnection::TWait::HangUp, -1);
    else if (connection.Wait(TTcpConnection::TWait::Data, ArmedWaitMs))
        connection.ReceiveNow(span);
}

std::shared_ptr<TPureClient> TPureClients::GetClient(Word port, const AnsiString& host, TPureProtocol protocol,
                                                     bool recreate)
{
    const auto it = std::find_if(clients_.begin(), clients_.end(), [&](const auto& client) {
        return client->Client.Port == port && client->Client.Host == host && client->Protocol == protocol;
    });
    if (it == clients_.end())
        return clients_.emplace_back(std::make_shared<TPureClient>(port, host, protocol));
    if (recreate)
        *it = std::make_shared<TPureClient>(port, host, protocol);
    return *it;
}

void TPureClients::Clear()
{
    // A device may still hold its client: it is closed all the same.
    for (const auto& client : clients_)
        client->Client.Disconnect();
    clients_.clear();
}

std::shared_ptr<TPureServer> TPureServers::GetServer(Word port)
{
    const auto it = std::find_if(servers_.begin(), servers_.end(),
                                 [port](const auto& server) { return server->TcpServer.DefaultPort == port; });
    if (it != servers_.end())
        return *it;
    return servers_.emplace_back(std::make_shared<TPureServer>(port));
}

void TPureServers::SetActive(bool active)
{
    Active = active;
    for (const auto& server : servers_)
        server->TcpServer.SetActive(active);
}

void TPureServers::Clear()
{
    for (const auto& server : servers_)
        server->TcpServer.SetActive(false);
    servers_.clear();
}

TPureClients& PureClients()
{
    static TPureClients clients;
    return clients;
}

TPureServers& PureServers()
{
    static TPureServers servers;
    return servers;
}
