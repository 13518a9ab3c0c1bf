#include "platform/Opc.h"

#include "platform/TextLanguage.h"
#include "platform/Utf8Literal.h"

namespace {

constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);

// No COM here: no registry of server classes and no object to create.
class TNoComPlatform : public TOpcPlatform {
public:
    bool RegisteredServers(const AnsiString&, std::vector<TOpcServerClass>& servers) override
    {
        // Emptied so that entries from an earlier call don't survive beside the false result.
        servers.clear();
        return false;
    }
    std::vector<TOpcServerClass> ListedServers(const AnsiString&, const std::vector<AnsiString>&) override
    {
        return {};
    }
    std::shared_ptr<IOpcServer> CreateServer(const AnsiString&, const AnsiString&) override
    {
        throw EOleSysError(CO_E_CLASSSTRING, PlatformText<std::string>("Ungültige Klassenzeichenfolge"_utf8,
                                                                       "Invalid class string",
                                                                       "Chaîne de classe non valide"_utf8));
    }
};

// Borrowed, never deleted here: whoever installs a platform keeps it alive until another, or null,
// replaces it.
TOpcPlatform* Installed = nullptr;

} // namespace

TOpcPlatform& OpcPlatform()
{
    static TNoComPlatform none;
    return Installed ? *Installed : none;
}

void SetOpcPlatform(TOpcPlatform* platform)
{
    // Null brings the built-in platform back.
    Installed = platform;
}
