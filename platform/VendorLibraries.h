// Vendor libraries bound by name at run time. A binding adds its release
// function here when it first loads its library; the main window releases
// every library still loaded when it is destroyed, so no binding needs a line
// of its own in the main window.
#pragma once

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
