// An OPC Data Access server as a test installs it: items with a canonical
// type and a value text, the writes they received, and a platform that lists
// and creates the servers it holds (any other ProgID fails as COM fails).
// Installed for its life.
#pragma once

#include "platform/Opc.h"

#include <map>
#include <memory>
#include <vector>

class TFakeOpcServer : public IOpcServer, public std::enable_shared_from_this<TFakeOpcServer> {
public:
    struct TItem {
        Word Type = VT_R8;
        AnsiString Value = "0";
        std::vector<AnsiString> Writes;
    };
    std::map<AnsiString, TItem> Items;     // by item id
    std::vector<AnsiString> GroupNames;    // the groups that exist now
    Integer UpdateRateAsked = 0;
    Integer Reads = 0;

    HRESULT AddGroup(const AnsiString& name, bool active, Integer updateRate, Integer clientHandle,
                     std::shared_ptr<IOpcGroup>& group, Integer& groupHandle) override;
    HRESULT RemoveGroup(Integer groupHandle, bool force) override;
    HRESULT BrowseFlat(std::vector<AnsiString>& itemIds) override;

    // The item behind a server handle; nullptr for an unknown handle.
    TItem* ItemOf(Integer serverHandle);

private:
    std::vector<AnsiString> handles_;   // server handle - 1 -> item id
    std::map<Integer, AnsiString> groups_;
    Integer lastGroup_ = 0;
};

class TFakeOpcPlatform : public TOpcPlatform {
public:
    TFakeOpcPlatform();
    ~TFakeOpcPlatform() override;

    std::map<AnsiString, std::shared_ptr<TFakeOpcServer>> Servers;   // by ProgID
    Integer Creations = 0;

    bool RegisteredServers(const AnsiString& host, std::vector<TOpcServerClass>& servers) override;
    std::vector<TOpcServerClass> ListedServers(const AnsiString& host,
                                               const std::vector<AnsiString>& categories) override;
    std::shared_ptr<IOpcServer> CreateServer(const AnsiString& host, const AnsiString& progId) override;
};
