// USB HID devices behind one small backend: hidapi (hidraw) in the program,
// a scripted backend in tests. Drivers keep an open device as an integer
// handle (-1: none), as they keep any device handle; every call is safe from
// any thread, and a handle that is not open reads as a failing device.
#pragma once

#include "platform/SysTypes.h"

#include <cstddef>
#include <memory>
#include <vector>

// One HID interface as enumeration finds it.
struct THidInterfaceEntry {
    AnsiString Path;          // what HidOpen takes
    AnsiString Description;   // the device's own description (its maker's name on hidraw)
};

// An open device; destroying it closes the device.
class THidConnection {
public:
    virtual ~THidConnection() = default;
    // False when the device does not tell them.
    virtual bool GetAttributes(Word& vendorId, Word& productId) = 0;
    // Empty when the device has none.
    virtual AnsiString ProductString() = 0;
    // Never waits: the bytes of the next input report (at most size), 0 when
    // none waits, -1 on an error. A device that numbers its reports gives the
    // number first.
    virtual int Read(Byte* buffer, std::size_t size) = 0;
    // data[0] is the report number, 0 for a device without numbers.
    virtual int Write(const Byte* data, std::size_t size) = 0;
    // buffer[0] names the report on entry; bytes read (number first) or -1.
    virtual int GetFeature(Byte* buffer, std::size_t size) = 0;
    virtual int SetFeature(const Byte* data, std::size_t size) = 0;
    // The device sends numbered reports (its descriptor names report ids).
    virtual bool NumberedReports() = 0;
};

class THidBackend {
public:
    virtual ~THidBackend() = default;
    virtual std::vector<THidInterfaceEntry> Enumerate() = 0;
    // nullptr when the path cannot be opened.
    virtual std::unique_ptr<THidConnection> Open(const AnsiString& path) = 0;
};

// Binds hidapi once; false when it cannot be initialised (then no device is
// listed or opened). Its release joins the vendor-library table, so the end
// of the main window releases it.
bool LoadHidApi();
void UnloadHidApi();
// A backend in place of hidapi while it is set (tests); nullptr removes it.
// Either way every open handle is closed first.
void SetHidBackend(THidBackend* backend);
// hidapi is bound or a backend is set.
bool HidApiBound();

using THidHandle = Integer;
constexpr THidHandle InvalidHidHandle = -1;

// Every present interface; none without a bound backend.
std::vector<THidInterfaceEntry> HidEnumerate();
// InvalidHidHandle when the path cannot be opened.
THidHandle HidOpen(const AnsiString& path);
void HidClose(THidHandle handle);
bool HidGetAttributes(THidHandle handle, Word& vendorId, Word& productId);
AnsiString HidGetProductString(THidHandle handle);
// The connection's operations on the device of a handle; -1 for a handle
// that is not open.
int HidRead(THidHandle handle, Byte* buffer, std::size_t size);
int HidWrite(THidHandle handle, const Byte* data, std::size_t size);
int HidGetFeature(THidHandle handle, Byte* buffer, std::size_t size);
int HidSetFeature(THidHandle handle, const Byte* data, std::size_t size);
// One input report with its number first on every device: hidraw leaves
// the number out for a device without numbered reports, so there byte 0 is
// 0 and the report follows; offsets then count the same as in writes and
// feature reports, whose byte 0 is the report number. Waits up to timeoutMs
// for a report (the lock is not held while it waits); 0 when none came, -1
// on an error.
int HidReadReport(THidHandle handle, Byte* buffer, std::size_t size, int timeoutMs = 0);
// Whether a report descriptor names report ids (then every report starts
// with its number).
bool HidDescriptorNumbersReports(const Byte* descriptor, std::size_t size);
// Drops every input report waiting.
void HidFlushQueue(THidHandle handle);
