// OPC Data Access 2.0 as far as the program's client uses it: the servers a
// host offers, a server object with groups, items added to a group, and
// synchronous reads and writes of one item. COM and DCOM do not exist on
// this desktop: its platform knows no server, and creating one fails with
// the COM layer's error. Tests install a platform of their own.
#pragma once

#include "platform/SysTypes.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using HRESULT = Integer;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT OPC_E_INVALIDHANDLE = static_cast<HRESULT>(0xC0040001u);
constexpr HRESULT OPC_E_UNKNOWNITEMID = static_cast<HRESULT>(0xC0040007u);
constexpr Word VT_EMPTY = 0;
constexpr Word VT_R8 = 5;
constexpr Word VT_BSTR = 8;
constexpr Word OPC_QUALITY_GOOD = 0xC0;

// The COM layer's error, its message in the platform's text language.
class EOleSysError : public std::runtime_error {
public:
    EOleSysError(HRESULT code, const std::string& message) : std::runtime_error(message), Code(code) {}
    HRESULT Code;
};

// A group's item management and synchronous I/O (IOPCItemMgt, IOPCSyncIO).
class IOpcGroup {
public:
    virtual ~IOpcGroup() = default;
    // One active item with an empty access path.
    virtual HRESULT AddItem(const AnsiString& itemId, Integer clientHandle, Word requestedType,
                            Integer& serverHandle, Word& canonicalType) = 0;
    // From the cache; the value as text.
    virtual HRESULT Read(Integer serverHandle, AnsiString& value, Word& quality) = 0;
    // One string variant.
    virtual HRESULT Write(Integer serverHandle, const AnsiString& value) = 0;
};

// IOPCServer with its address-space browser.
class IOpcServer {
public:
    virtual ~IOpcServer() = default;
    virtual HRESULT AddGroup(const AnsiString& name, bool active, Integer updateRate, Integer clientHandle,
                             std::shared_ptr<IOpcGroup>& group, Integer& groupHandle) = 0;
    virtual HRESULT RemoveGroup(Integer groupHandle, bool force) = 0;
    // BrowseOPCItemIDs with the flat filter and criteria "*".
    virtual HRESULT BrowseFlat(std::vector<AnsiString>& itemIds) = 0;
};

// A registered server class.
struct TOpcServerClass {
    AnsiString ProgId;
    AnsiString ClassId;
    AnsiString Description;
    AnsiString Vendor;
};

class TOpcPlatform {
public:
    virtual ~TOpcPlatform() = default;
    // CoInitializeSecurity for the process; a failure is ignored.
    virtual void InitializeSecurity() {}
    // The classes under HKEY_CLASSES_ROOT of the host that have an "OPC"
    // key; false when that registry cannot be reached.
    virtual bool RegisteredServers(const AnsiString& host, std::vector<TOpcServerClass>& servers) = 0;
    // The server-list component's classes of the categories.
    virtual std::vector<TOpcServerClass> ListedServers(const AnsiString& host,
                                                       const std::vector<AnsiString>& categories) = 0;
    // The server object on the host ("" this computer); throws EOleSysError.
    virtual std::shared_ptr<IOpcServer> CreateServer(const AnsiString& host, const AnsiString& progId) = 0;
};

// The installed platform, else the desktop's (no COM).
TOpcPlatform& OpcPlatform();
void SetOpcPlatform(TOpcPlatform* platform);
