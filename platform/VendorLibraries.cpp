#include "platform/VendorLibraries.h"

#include "platform/AnsiText.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<void (*)()>& Loaded()
{
    static std::vector<void (*)()> loaded;
    return loaded;
}

// "X" of "X.dll" (the name may come without the extension).
std::string BaseName(std::string_view dllName)
{
    std::string name(dllName);
    if (name.size() > 4 && AnsiSameText(std::string_view(name).substr(name.size() - 4), ".dll"))
        name.resize(name.size() - 4);
    return name;
}

} // namespace

void AddVendorLibrary(void (*release)())
{
    auto& loaded = Loaded();
    if (release && std::find(loaded.begin(), loaded.end(), release) == loaded.end())
        loaded.push_back(release);
}

void ReleaseVendorLibraries()
{
    // Taken out first: a release function may load or add again.
    const std::vector<void (*)()> loaded = std::move(Loaded());
    Loaded().clear();
    for (const auto release : loaded)
        release();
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

bool BindVendorExports(void* handle, std::span<const TVendorExport> exports)
{
    bool all = handle != nullptr;
    for (const TVendorExport& entry : exports) {
        *entry.Entry = all ? dlsym(handle, entry.Name) : nullptr;
        all = all && *entry.Entry;
    }
    if (!all)
        for (const TVendorExport& entry : exports)
            *entry.Entry = nullptr;
    return all;
}

void* BindVendorLibrary(std::string_view dllName, std::span<const TVendorExport> exports)
{
    void* library = LoadVendorLibrary(dllName);
    if (library && !BindVendorExports(library, exports)) {
        FreeVendorLibrary(library);
        return nullptr;
    }
    return library;
}
