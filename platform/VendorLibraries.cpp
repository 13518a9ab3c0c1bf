#include "platform/VendorLibraries.h"

#include "platform/AnsiText.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

struct TLoaded {
    void (*Release)();
    std::size_t Place;   // in the main window's order from 1; 0: after those
};

std::vector<TLoaded>& Loaded()
{
    static std::vector<TLoaded> loaded;
    return loaded;
}

// "X" of "X.dll" (the name may come without the extension).
std::string BaseName(std::string_view dllName)
{
    std::string name(dllName);
    // A maker's driver file ("B32E.drv") is a library under another extension.
    if (name.size() > 4) {
        const std::string_view extension = std::string_view(name).substr(name.size() - 4);
        if (AnsiSameText(extension, ".dll") || AnsiSameText(extension, ".drv"))
            name.resize(name.size() - 4);
    }
    return name;
}

} // namespace

void AddVendorLibrary(void (*release)(), std::size_t place)
{
    auto& loaded = Loaded();
    if (release && std::none_of(loaded.begin(), loaded.end(), [&](const TLoaded& l) { return l.Release == release; }))
        loaded.push_back({release, place});
}

void ReleaseVendorLibraries()
{
    // Taken out first: a release function may load or add again.
    std::vector<TLoaded> loaded = std::move(Loaded());
    Loaded().clear();
    const auto order = [](const TLoaded& l) { return l.Place ? l.Place : std::numeric_limits<std::size_t>::max(); };
    std::stable_sort(loaded.begin(), loaded.end(),
                     [&](const TLoaded& a, const TLoaded& b) { return order(a) < order(b); });
    for (const TLoaded& library : loaded)
        library.Release();
}

void* LoadVendorLibrary(std::string_view dllName)
{
    const std::string base = BaseName(dllName);
    if (base.empty() || base.find('/') != std::string::npos)
        return nullptr;
    const QDir folder(QtFileName(ProgramFolder()));
    for (const std::string& candidate : {"lib" + base + ".so", base + ".so"}) {
        for (const QString& entry : folder.entryList(QDir::Files)) {
            if (!AnsiSameText(QStringToAnsi(entry), candidate))
                continue;
            if (void* handle = dlopen(QFile::encodeName(folder.filePath(entry)).constData(), RTLD_NOW | RTLD_LOCAL))
                return handle;
        }
    }
    return dlopen(("lib" + base + ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
}

void FreeVendorLibrary(void* handle)
{
    if (handle)
        dlclose(handle);
}

void* LoadLibraryFile(std::string_view path)
{
    if (path.empty())
        return nullptr;
    const QFileInfo info(QtFileName(ResolvePath(path)));
    QStringList candidates{info.absoluteFilePath()};
    const std::string base = BaseName(QStringToAnsi(info.fileName()));
    if (base.size() != std::size_t(info.fileName().size()))
        for (const std::string& name : {base + ".so", "lib" + base + ".so"})
            candidates << QtFileName(ResolvePath(QStringToAnsi(info.dir().filePath(AnsiToQString(name)))));
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile())
            if (void* handle = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL))
                return handle;
    return nullptr;
}

void* LibraryExport(void* handle, const char* name)
{
    return handle ? dlsym(handle, name) : nullptr;
}

bool BindVendorExports(void* handle, std::span<const TVendorExport> exports, TExportPolicy policy)
{
    bool all = handle != nullptr;
    for (const TVendorExport& entry : exports) {
        *entry.Entry = handle ? dlsym(handle, entry.Name) : nullptr;
        all = all && *entry.Entry;
    }
    const bool bound = handle && (all || policy == TExportPolicy::AsFound);
    if (!bound)
        for (const TVendorExport& entry : exports)
            *entry.Entry = nullptr;
    return bound;
}

void* BindVendorLibrary(std::string_view dllName, std::span<const TVendorExport> exports, TExportPolicy policy)
{
    void* library = LoadVendorLibrary(dllName);
    if (library && !BindVendorExports(library, exports, policy)) {
        FreeVendorLibrary(library);
        return nullptr;
    }
    return library;
}
