/*
 * Turns a library's Windows name into Linux file names, loads the first file that dlopen accepts
 * and fills a binding's function pointers from its exports. BindVendorLibrary runs that whole
 * path, while LoadLibraryFile starts from a path instead of a name. Separately, a process-wide
 * table collects release functions, which ReleaseVendorLibraries calls in order. Loading adds
 * nothing to that table: whoever binds a library registers it through AddVendorLibrary.
 */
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

// The function pointer is also the entry's identity when duplicates are looked for.
struct TLoaded {
    void (*Release)();
    std::size_t Place;   // in the main window's order from 1; 0: after those
};

// A local static is built at first use, so it is ready even for a call made during static
// initialisation.
std::vector<TLoaded>& Loaded()
{
    static std::vector<TLoaded> loaded;
    return loaded;
}

// The folder's entries that are the name in any letter case.
std::vector<std::string> EntriesNamed(const QDir& folder, const std::string& name)
{
    // On a case-sensitive file system several files can match, such as libfoo.so and libFoo.so;
    // all are returned.
    std::vector<std::string> found;
    for (const QString& entry : folder.entryList(QDir::Files))
        if (AnsiSameText(QStringToAnsi(entry), name))
            found.push_back(QStringToAnsi(folder.filePath(entry)));
    return found;
}

} // namespace

void AddVendorLibrary(void (*release)(), std::size_t place)
{
    auto& loaded = Loaded();
    // A repeated function keeps its first place, even if another is given now.
    if (release && std::none_of(loaded.begin(), loaded.end(), [&](const TLoaded& l) { return l.Release == release; }))
        loaded.push_back({release, place});
}

void ReleaseVendorLibraries()
{
    // Taken out first: a release function may load or add again.
    std::vector<TLoaded> loaded = std::move(Loaded());
    // A moved-from vector has unspecified contents, so it is emptied explicitly. What a release
    // function adds goes into this table and waits for the next call.
    Loaded().clear();
    // Place 0 becomes the largest key: places 0, 2, 1 are released as 1, 2, 0. The stable sort
    // keeps equal keys in the order they were added.
    const auto order = [](const TLoaded& l) { return l.Place ? l.Place : std::numeric_limits<std::size_t>::max(); };
    std::stable_sort(loaded.begin(), loaded.end(),
                     [&](const TLoaded& a, const TLoaded& b) { return order(a) < order(b); });
    for (const TLoaded& library : loaded)
        library.Release();
}

std::vector<std::string> VendorLibraryNames(std::string_view dllName)
{
    const std::size_t dot = dllName.rfind('.');
    // A separator is refused, so the result is a bare file name; a name that is only an extension
    // has no base.
    if (dot == std::string_view::npos || dot == 0 || dllName.find_first_of("/\\") != std::string_view::npos)
        return {};
    const std::string_view extension = dllName.substr(dot);
    if (!AnsiSameText(extension, ".dll") && !AnsiSameText(extension, ".drv"))
        return {};
    const std::string base(dllName.substr(0, dot));
    return {"lib" + base + ".so", base + ".so"};
}

std::vector<std::string> FindVendorLibraries(std::string_view folder, std::string_view dllName)
{
    const QDir dir(QtFileName(folder));
    std::vector<std::string> found;
    // Every spelling of "libX.so" comes before any of "X.so".
    for (const std::string& name : VendorLibraryNames(dllName))
        for (std::string& file : EntriesNamed(dir, name))
            found.push_back(std::move(file));
    return found;
}

std::vector<std::string> LibraryFileCandidates(std::string_view path)
{
    if (path.empty())
        return {};
    const QFileInfo info(QtFileName(ResolvePath(path)));
    std::vector<std::string> candidates;
    if (info.isFile())
        candidates.push_back(QStringToAnsi(info.absoluteFilePath()));
    // The Linux names end in ".so", never in the Windows name's extension:
    // none of them is the file itself.
    for (std::string& file : FindVendorLibraries(QStringToAnsi(info.absolutePath()), QStringToAnsi(info.fileName())))
        candidates.push_back(std::move(file));
    return candidates;
}

void (*VendorLibraryAsked)(std::string_view dllName) = nullptr;

void* LoadVendorLibrary(std::string_view dllName)
{
    if (VendorLibraryAsked)
        VendorLibraryAsked(dllName);
    const std::vector<std::string> names = VendorLibraryNames(dllName);
    if (names.empty())
        return nullptr;
    // A file that exists but does not load is passed over. RTLD_NOW makes an unresolved function
    // fail here, not at its first call; RTLD_LOCAL keeps the library's symbols from resolving
    // those of libraries loaded later.
    for (const std::string& file : FindVendorLibraries(ProgramFolder(), dllName))
        if (void* handle = dlopen(LocalFileName(file).c_str(), RTLD_NOW | RTLD_LOCAL))
            return handle;
    // Without a slash in the name, dlopen searches the system's library path, here in the exact
    // letter case given.
    return dlopen(names.front().c_str(), RTLD_NOW | RTLD_LOCAL);
}

void FreeVendorLibrary(void* handle)
{
    if (handle)
        dlclose(handle);
}

void* LoadLibraryFile(std::string_view path)
{
    for (const std::string& file : LibraryFileCandidates(path))
        if (void* handle = dlopen(LocalFileName(file).c_str(), RTLD_NOW | RTLD_LOCAL))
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
    // The loop goes on after a missing export, because AsFound needs the remaining entries filled.
    for (const TVendorExport& entry : exports) {
        *entry.Entry = handle ? dlsym(handle, entry.Name) : nullptr;
        all = all && *entry.Entry;
    }
    // Under AsFound a library counts as bound even if none of the exports was found.
    const bool bound = handle && (all || policy == TExportPolicy::AsFound);
    // Entries already filled are cleared too, so none points into a library the caller is about to
    // free.
    if (!bound)
        for (const TVendorExport& entry : exports)
            *entry.Entry = nullptr;
    return bound;
}

void* BindVendorLibrary(std::string_view dllName, std::span<const TVendorExport> exports, TExportPolicy policy)
{
    void* library = LoadVendorLibrary(dllName);
    // On refusal BindVendorExports has cleared the entries before the library is freed. When
    // nothing loads it is not called, and the entries keep their earlier values.
    if (library && !BindVendorExports(library, exports, policy)) {
        FreeVendorLibrary(library);
        return nullptr;
    }
    return library;
}
