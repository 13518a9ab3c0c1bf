// Vendor libraries bound by name at run time. A binding adds its release
// function here when it first loads its library; the main window releases
// every library still loaded when it is destroyed, so no binding needs a line
// of its own in the main window.
#pragma once

#include <array>
#include <span>
#include <string_view>

// Adds the release function of a loaded library; adding it again changes
// nothing until it has been released.
void AddVendorLibrary(void (*release)());
// Calls every added release function once, in the order they were added, and
// empties the table.
void ReleaseVendorLibraries();

// A library by its Windows name ("X.dll"): "libX.so" or "X.so" in any letter
// case in ProgramFolder, else "libX.so" on the system's library path;
// nullptr when none loads.
void* LoadVendorLibrary(std::string_view dllName);
void FreeVendorLibrary(void* handle);
// A library by the path a user chose: the file itself, or for a Windows name
// ("X.dll") "X.so" or "libX.so" in its folder; nullptr when none loads.
void* LoadLibraryFile(std::string_view path);
// An export of a loaded library; nullptr when it has none of that name.
void* LibraryExport(void* handle, const char* name);

// One entry point of a binding's table: its export name and the function
// pointer it fills.
struct TVendorExport {
    const char* Name;
    void** Entry;
};
// The address of a function pointer as a table slot.
template <class F>
void** ExportSlot(F*& entry)
{
    return reinterpret_cast<void**>(&entry);
}
// Fills every entry of the table; when one export is missing, every entry is
// cleared and the result is false.
bool BindVendorExports(void* handle, std::span<const TVendorExport> exports);
// Loads the library (LoadVendorLibrary) and fills every entry of the table:
// its handle, or nullptr with the library freed when the file or one export
// is missing.
void* BindVendorLibrary(std::string_view dllName, std::span<const TVendorExport> exports);

// ---- A vendor library from one export list
// The list names each entry point with its result and arguments:
//   #define TVICPORT_EXPORTS(X) X(OpenTVicPort, int, ()) X(ReadPort, Byte, (Word port))
//   ZK_VENDOR_EXPORTS(TTVicPortExports, "TVicPort.dll", TVICPORT_EXPORTS);
//   using TTVicPort = TVendorLibrary<TTVicPortExports>;
// The typed entries (TTVicPort::Entries().ReadPort(port)), the binder's table
// and the loader all come from the list, and so does the fake library of the
// tests (tests/fakes/FakeVendorLibrary.h): a fake that lacks an export or
// gives it another signature does not build.

#define ZK_VENDOR_ENTRY(name, result, arguments) result(*name) arguments = nullptr;
#define ZK_VENDOR_SLOT(name, result, arguments) TVendorExport{#name, ExportSlot(name)},

// The typed entries of a library's export list and the binder's table of them.
#define ZK_VENDOR_EXPORTS(Type, dllName, LIST)                          \
    struct Type {                                                      \
        static constexpr const char* DllName = dllName;                \
        LIST(ZK_VENDOR_ENTRY)                                          \
        auto Table() { return std::array{LIST(ZK_VENDOR_SLOT)}; }      \
    }

// The library of an export list, bound once by the first Load that finds it
// and released with the others at the end (ReleaseVendorLibraries).
template <class Exports>
class TVendorLibrary {
public:
    // True when the library is bound (at once when it already was); false
    // when the file or one export is missing, and the next call tries again.
    // release is what the end calls for it: a binding whose users keep the
    // library's own resources open passes a function that closes them, then
    // calls Release.
    static bool Load(void (*release)() = &Release)
    {
        if (!handle_ && (handle_ = BindVendorLibrary(Exports::DllName, exports_.Table())))
            AddVendorLibrary(release);
        return handle_ != nullptr;
    }
    static bool Loaded() { return handle_ != nullptr; }
    // Frees the library and clears its entries; nothing when it is not bound.
    static void Release()
    {
        FreeVendorLibrary(handle_);
        handle_ = nullptr;
        exports_ = Exports();
    }
    // The bound entries: every one set while Loaded(), none otherwise.
    static const Exports& Entries() { return exports_; }

private:
    static inline Exports exports_;
    static inline void* handle_ = nullptr;
};
