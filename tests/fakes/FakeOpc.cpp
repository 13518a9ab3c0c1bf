/*
 * Serves OPC items from a map that the test fills and may change at any time. The platform hands
 * out a server by ProgID, the server makes groups, and each group reads and writes the server's
 * items through handles that the server numbers for all its groups together. A handle leads to an
 * item id, which is looked up again on each access, so a changed value shows at once and a removed
 * item turns its handle invalid.
 */
#include "FakeOpc.h"

#include <algorithm>

namespace {

class TFakeOpcGroup : public IOpcGroup {
public:
    // The reference points into the server itself; the shared pointer beside it keeps that list
    // alive as long as the group.
    explicit TFakeOpcGroup(std::shared_ptr<TFakeOpcServer> server, std::vector<AnsiString>& handles)
        : server_(std::move(server)), handles_(handles)
    {
    }
    HRESULT AddItem(const AnsiString& itemId, Integer, Word, Integer& serverHandle, Word& canonicalType) override
    {
        const auto it = server_->Items.find(itemId);
        if (it == server_->Items.end())
            return OPC_E_UNKNOWNITEMID;
        // Handles are list positions plus one, so the first item added gets 1. Adding the same id
        // again gives a second handle to the same item.
        handles_.push_back(itemId);
        serverHandle = static_cast<Integer>(handles_.size());
        canonicalType = it->second.Type;
        return S_OK;
    }
    HRESULT Read(Integer serverHandle, AnsiString& value, Word& quality) override
    {
        // Counted before the handle is checked, so failed reads count too.
        ++server_->Reads;
        TFakeOpcServer::TItem* item = server_->ItemOf(serverHandle);
        if (!item)
            return OPC_E_INVALIDHANDLE;
        value = item->Value;
        quality = OPC_QUALITY_GOOD;
        return S_OK;
    }
    HRESULT Write(Integer serverHandle, const AnsiString& value) override
    {
        TFakeOpcServer::TItem* item = server_->ItemOf(serverHandle);
        if (!item)
            return OPC_E_INVALIDHANDLE;
        item->Writes.push_back(value);
        item->Value = value;
        return S_OK;
    }

private:
    std::shared_ptr<TFakeOpcServer> server_;
    std::vector<AnsiString>& handles_;
};

} // namespace

HRESULT TFakeOpcServer::AddGroup(const AnsiString& name, bool, Integer updateRate, Integer,
                                 std::shared_ptr<IOpcGroup>& group, Integer& groupHandle)
{
    UpdateRateAsked = updateRate;
    // shared_from_this needs the server to be owned by a shared_ptr already, as those in the
    // platform's Servers are.
    group = std::make_shared<TFakeOpcGroup>(shared_from_this(), handles_);
    groupHandle = ++lastGroup_;
    groups_[groupHandle] = name;
    GroupNames.push_back(name);
    return S_OK;
}

HRESULT TFakeOpcServer::RemoveGroup(Integer groupHandle, bool)
{
    const auto it = groups_.find(groupHandle);
    if (it == groups_.end())
        return E_FAIL;
    // The name goes first because it is read through the iterator that the next erase invalidates.
    // Of several groups with one name, one entry goes.
    GroupNames.erase(std::find(GroupNames.begin(), GroupNames.end(), it->second));
    groups_.erase(it);
    return S_OK;
}

HRESULT TFakeOpcServer::BrowseFlat(std::vector<AnsiString>& itemIds)
{
    itemIds.clear();
    for (const auto& [id, item] : Items)
        itemIds.push_back(id);
    return S_OK;
}

TFakeOpcServer::TItem* TFakeOpcServer::ItemOf(Integer serverHandle)
{
    if (serverHandle < 1 || serverHandle > static_cast<Integer>(handles_.size()))
        return nullptr;
    const auto it = Items.find(handles_[static_cast<std::size_t>(serverHandle - 1)]);
    return it == Items.end() ? nullptr : &it->second;
}

TFakeOpcPlatform::TFakeOpcPlatform()
{
    SetOpcPlatform(this);
}

TFakeOpcPlatform::~TFakeOpcPlatform()
{
    SetOpcPlatform(nullptr);
}

bool TFakeOpcPlatform::RegisteredServers(const AnsiString&, std::vector<TOpcServerClass>& servers)
{
    servers.clear();
    Integer n = 0;
    // Class ids follow the map's ProgID order, so adding a server can renumber those sorted after
    // it.
    for (const auto& [progId, server] : Servers)
        servers.push_back({progId, "{CLSID-" + std::to_string(++n) + "}", progId + " server", "Fake"});
    return true;
}

std::vector<TOpcServerClass> TFakeOpcPlatform::ListedServers(const AnsiString&, const std::vector<AnsiString>&)
{
    std::vector<TOpcServerClass> servers;
    RegisteredServers({}, servers);
    return servers;
}

std::shared_ptr<IOpcServer> TFakeOpcPlatform::CreateServer(const AnsiString&, const AnsiString& progId)
{
    const auto it = Servers.find(progId);
    if (it == Servers.end())
        throw EOleSysError(static_cast<HRESULT>(0x800401F3u), "Invalid class string");
    ++Creations;
    // Each call for a ProgID returns the same object, so its items, writes and counters carry over
    // from one creation to the next.
    return it->second;
}
