#include "hardware/links/PureTcpPools.h"

#include <algorithm>

namespace {

constexpr int DefaultReadTimeout = 1000;
// An armed connection looks at the server's state again after this long.
constexpr int ArmedWaitMs = 1000;

} // namespace

TPureClient::TPureClient(Word port, const AnsiString& host) : Client(host, port, DefaultReadTimeout) {}

TPureServer::TPureServer(Word port)
    : TcpServer(port, {.Connect = {},
                       .Execute = [this](TTcpConnection& connection) { Execute(connection); },
                       .Disconnect = {}})
{
}

void TPureServer::SetFraming(const TFraming& framing)
{
    std::lock_guard lock(lock_);
    framing_ = framing;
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

AnsiString TPureServer::LastFrame() const
{
    std::lock_guard lock(lock_);
    return lastFrame_;
}

void TPureServer::Execute(TTcpConnection& connection)
{
    bool armed = false;
    {
        std::lock_guard lock(lock_);
        std::string frame;
        if (armed_ && framing_.TakeFrame(connection.Input, frame)) {
            lastFrame_ = std::move(frame);
            armed_ = false;
            frameCount_.fetch_add(1, std::memory_order_release);
            return;
        }
        armed = armed_;
    }
    // Bytes wait in the socket while no reception is armed; the thread then
    // waits for the arming (a wake that comes meanwhile is kept) or the
    // peer's hang-up only.
    if (!armed)
        connection.Wait(TTcpConnection::TWait::HangUp, -1);
    else if (connection.Wait(TTcpConnection::TWait::Data, ArmedWaitMs))
        connection.ReceiveNow();
}

std::shared_ptr<TPureClient> TPureClients::GetClient(Word port, const AnsiString& host, bool recreate)
{
    const auto it = std::find_if(clients_.begin(), clients_.end(), [&](const auto& client) {
        return client->Client.Port == port && client->Client.Host == host;
    });
    if (it == clients_.end())
        return clients_.emplace_back(std::make_shared<TPureClient>(port, host));
    if (recreate)
        *it = std::make_shared<TPureClient>(port, host);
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
