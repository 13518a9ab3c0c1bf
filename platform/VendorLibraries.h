// Vendor libraries bound by name at run time. A binding adds its release
// function here when it first loads its library; the main window releases
// every library still loaded when it is destroyed, so no binding needs a line
// of its own in the main window.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// Adds the release function of a loaded library; adding it again changes
// nothing until it has been released. place: its place in the main window's
// release order, from 1; 0 for a library the main window does not free by name.
void AddVendorLibrary(void (*release)(), std::size_t place = 0);
// Calls every added release function once and empties the table: first the
// libraries with a place, by place, then the others in the order they were
// added.
void ReleaseVendorLibraries();

// The main window's release order at its end (see AddVendorLibrary).
enum TReleasePlace : std::size_t {
    ReleaseUniLab = 1,
    ReleaseMe4000,
    ReleaseMe630,
    ReleaseMe9x,
    ReleaseGradient,
    ReleaseIOWarrior,
    ReleaseMe1400,
    ReleaseMe8100,
    ReleaseUsbRelayCard,
    ReleaseUsb32Io,
    ReleaseWasco,
    ReleaseEtdl,
    ReleasePortAccess,
    ReleaseFtd2xx,
};

// The place of a binding's library in that order: a binding the main window
// frees by name declares it beside its export list,
//   template <> inline constexpr std::size_t ReleasePlace<TMe630Exports> = ReleaseMe630;
template <class Exports>
inline constexpr std::size_t ReleasePlace = 0;

// Told every library name a loader asks for, before it is looked for; none
// by default. The tests' witness of what a device's binding loads.
extern void (*VendorLibraryAsked)(std::string_view dllName);

// The Linux names of a library known by its Windows name ("X.dll", or a
// maker's driver file "X.drv", in any letter case), in the order they are
// looked for: "libX.so", "X.so". None for another name ("K8E.exe"), which
// is no library. The loader and the compiler, which takes the libraries
// along, both go by this.
std::vector<std::string> VendorLibraryNames(std::string_view dllName);
// The files in the folder that stand for a library's Windows name: its Linux
// names in their order, each in any letter case. Empty when none exists.
std::vector<std::string> FindVendorLibraries(std::string_view folder, std::string_view dllName);
// The files a library path chosen by a user stands for, in the order they
// are tried: the file itself, then for a Windows name its Linux names in its
// folder. Only files that exist.
std::vector<std::string> LibraryFileCandidates(std::string_view path);

// A library by its Windows name: FindVendorLibraries in ProgramFolder, else
// "libX.so" on the system's library path; nullptr when none loads.
void* LoadVendorLibrary(std::string_view dllName);
void FreeVendorLibrary(void* handle);
// A library of the program's own by its path: the first of
// LibraryFileCandidates that loads; nullptr when none does. A user's library
// is loaded from the bytes let in (platform/LibraryFiles.h).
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
// How a binding takes a library that lacks some of its exports.
enum class TExportPolicy {
    EveryExport,   // refused: nothing is bound
    AsFound,       // bound: each missing export leaves its entry empty
};
// Fills every entry of the table. Without a handle, or when one export is
// missing under EveryExport, every entry is cleared and the result is false.
bool BindVendorExports(void* handle, std::span<const TVendorExport> exports,
                       TExportPolicy policy = TExportPolicy::EveryExport);
// Loads the library (LoadVendorLibrary) and fills the entries of the table:
// its handle, or nullptr with the library freed when the file is missing or
// the policy refuses its exports.
void* BindVendorLibrary(std::string_view dllName, std::span<const TVendorExport> exports,
                        TExportPolicy policy = TExportPolicy::EveryExport);

// ---- A vendor library from one export list
// The list names each entry point with its result and arguments:
//   #define TVICPORT_EXPORTS(X) X(OpenTVicPort, int, ()) X(ReadPort, Byte, (Word port))
//   ZK_VENDOR_EXPORTS(TTVicPortExports, "TVicPort.dll", TVICPORT_EXPORTS);
//   using TTVicPort = TVendorLibrary<TTVicPortExports>;
// The typed entries (TTVicPort::Entries().ReadPort(port)), the binder's table
// and the loader all come from the list, and so does the fake library of the
// tests (tests/fakes/FakeVendorLibrary.h): a fake that lacks an export or
// gives it another signature does not build. A library whose binding takes
// what it finds (ZK_VENDOR_EXPORTS_AS_FOUND) may lack entries; its callers go
// through Call, which makes a call through an empty entry a failed call.

#define ZK_VENDOR_ENTRY(name, result, arguments) result(*name) arguments = nullptr;
#define ZK_VENDOR_SLOT(name, result, arguments) TVendorExport{#name, ExportSlot(name)},

// The typed entries of a library's export list and the binder's table of them.
#define ZK_VENDOR_EXPORTS_WITH(Type, dllName, policy, LIST)              \
    struct Type {                                                      \
        static constexpr const char* DllName = dllName;                \
        static constexpr TExportPolicy Policy = policy;                \
        LIST(ZK_VENDOR_ENTRY)                                          \
        auto Table() { return std::array{LIST(ZK_VENDOR_SLOT)}; }      \
    }
// Every export is needed: a library that lacks one is not bound.
#define ZK_VENDOR_EXPORTS(Type, dllName, LIST) \
    ZK_VENDOR_EXPORTS_WITH(Type, dllName, TExportPolicy::EveryExport, LIST)
// Bound with the exports it has, in the list's order.
#define ZK_VENDOR_EXPORTS_AS_FOUND(Type, dllName, LIST) \
    ZK_VENDOR_EXPORTS_WITH(Type, dllName, TExportPolicy::AsFound, LIST)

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
        if (!handle_ && (handle_ = BindVendorLibrary(Exports::DllName, exports_.Table(), Exports::Policy)))
            AddVendorLibrary(release, ReleasePlace<Exports>);
        return handle_ != nullptr;
    }
    static bool Loaded() { return handle_ != nullptr; }
    static void* Handle() { return handle_; }
    // Frees the library and clears its entries; nothing when it is not bound.
    static void Release()
    {
        FreeVendorLibrary(handle_);
        handle_ = nullptr;
        exports_ = Exports();
    }
    // The bound entries: every one set while Loaded() (only those found for
    // AsFound), none otherwise.
    static const Exports& Entries() { return exports_; }
    // A call of one entry (Call(&TExports::cbAIn, board, ...)) that is a
    // failed call while the entry is empty: false, or no result, instead of
    // a jump through null.
    template <class R, class... P, class... A>
    static auto Call(R (*Exports::*entry)(P...), A&&... arguments)
    {
        const auto function = exports_.*entry;
        if constexpr (std::is_void_v<R>) {
            if (function)
                function(std::forward<A>(arguments)...);
            return function != nullptr;
        } else {
            return function ? std::optional<R>(function(std::forward<A>(arguments)...)) : std::optional<R>();
        }
    }

private:
    static inline Exports exports_;
    static inline void* handle_ = nullptr;
};
