/*
 * Gives out integer handles for HID devices and routes each call on a handle to the connection
 * behind it. One shared state under one lock holds the backend, the map of open connections and
 * the next handle number. HidOpen asks the backend for a connection and files it under a new
 * handle; later calls find it again through WithDevice, which answers -1 for a handle that is not
 * open. Connections taken out of the map are destroyed after the lock is released.
 */
#include "platform/Hid.h"

#include "platform/AnsiText.h"
#include "platform/VendorLibraries.h"

#include <hidapi/hidapi.h>

#include <QString>

#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

namespace {

AnsiString WideText(const wchar_t* text)
{
    return text ? QStringToAnsi(QString::fromWCharArray(text)) : AnsiString();
}

// hidraw shows a device's report descriptor in sysfs beside its node.
bool HidrawNumbersReports(const AnsiString& path)
{
    // The node name is what follows the last slash: /dev/hidraw3 leads to
    // /sys/class/hidraw/hidraw3/device/report_descriptor. If that cannot be read, the descriptor
    // is empty and the device counts as one without report numbers.
    const std::size_t slash = path.rfind('/');
    const AnsiString node = slash == AnsiString::npos ? path : path.substr(slash + 1);
    std::ifstream file("/sys/class/hidraw/" + node + "/device/report_descriptor", std::ios::binary);
    const std::vector<Byte> descriptor{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return HidDescriptorNumbersReports(descriptor.data(), descriptor.size());
}

// Owns the hidapi device: the destructor closes it, and copying is deleted because a second owner
// would close it twice.
class THidapiConnection : public THidConnection {
public:
    THidapiConnection(hid_device* device, bool numbered) : device_(device), numbered_(numbered) {}
    ~THidapiConnection() override { hid_close(device_); }
    THidapiConnection(const THidapiConnection&) = delete;
    THidapiConnection& operator=(const THidapiConnection&) = delete;

    bool GetAttributes(Word& vendorId, Word& productId) override
    {
        const hid_device_info* info = hid_get_device_info(device_);
        if (!info)
            return false;
        vendorId = info->vendor_id;
        productId = info->product_id;
        return true;
    }
    AnsiString ProductString() override
    {
        // The 255 bytes the device's string may take, in wide characters.
        wchar_t text[128] = {};
        // One element less than the array holds, so the last one keeps its zero and ends the text
        // even at full length.
        if (hid_get_product_string(device_, text, std::size(text) - 1) != 0)
            return {};
        return WideText(text);
    }
    int Read(Byte* buffer, std::size_t size) override { return hid_read(device_, buffer, size); }
    int Write(const Byte* data, std::size_t size) override { return hid_write(device_, data, size); }
    int GetFeature(Byte* buffer, std::size_t size) override
    {
        return hid_get_feature_report(device_, buffer, size);
    }
    int SetFeature(const Byte* data, std::size_t size) override
    {
        return hid_send_feature_report(device_, data, size);
    }
    bool NumberedReports() override { return numbered_; }

private:
    hid_device* device_;
    bool numbered_;
};

class THidapiBackend : public THidBackend {
public:
    std::vector<THidInterfaceEntry> Enumerate() override
    {
        std::vector<THidInterfaceEntry> entries;
        hid_device_info* const first = hid_enumerate(0, 0);
        for (const hid_device_info* info = first; info; info = info->next)
            entries.push_back({info->path ? info->path : "", WideText(info->manufacturer_string)});
        hid_free_enumeration(first);
        return entries;
    }
    std::unique_ptr<THidConnection> Open(const AnsiString& path) override
    {
        hid_device* device = hid_open_path(path.c_str());
        if (!device)
            return nullptr;
        // Reads return at once, with or without a report.
        hid_set_nonblocking(device, 1);
        return std::make_unique<THidapiConnection>(device, HidrawNumbersReports(path));
    }
};

// The open devices by handle. Every call holds the lock for its whole
// operation (none of them waits), so a device is never closed under a read
// of another thread.
struct THidState {
    std::mutex Lock;
    std::unique_ptr<THidBackend> Hidapi;   // while bound
    THidBackend* Installed = nullptr;      // a test's backend, in place of hidapi
    std::map<THidHandle, std::unique_ptr<THidConnection>> Open;
    THidHandle Next = 1;

    THidBackend* Backend() const { return Installed ? Installed : Hidapi.get(); }
    THidConnection* Find(THidHandle handle) const
    {
        const auto it = Open.find(handle);
        return it == Open.end() ? nullptr : it->second.get();
    }
    // The caller holds the lock. Numbers run from 1 to INT_MAX and start again at 1, so neither 0
    // nor InvalidHidHandle is given out; those still in use are skipped. With Next at INT_MAX and
    // handle 1 open, this call gives INT_MAX and the following one gives 2.
    THidHandle Add(std::unique_ptr<THidConnection> connection)
    {
        while (Open.count(Next))
            Next = Next == INT_MAX ? 1 : Next + 1;
        const THidHandle handle = Next;
        Next = Next == INT_MAX ? 1 : Next + 1;
        Open.emplace(handle, std::move(connection));
        return handle;
    }
};

THidState& State()
{
    static THidState state;
    return state;
}

// Runs f on the connection of the handle under the lock; -1 without one.
template <class F>
int WithDevice(THidHandle handle, F&& f)
{
    THidState& state = State();
    const std::lock_guard lock(state.Lock);
    THidConnection* connection = state.Find(handle);
    // f runs with the lock held, and the lock is not recursive: f must not call a function that
    // takes it again.
    return connection ? f(*connection) : -1;
}

// Taken out under the lock, closed after it.
std::map<THidHandle, std::unique_ptr<THidConnection>> TakeOpen(THidState& state)
{
    return std::exchange(state.Open, {});
}

} // namespace

bool LoadHidApi()
{
    THidState& state = State();
    {
        const std::lock_guard lock(state.Lock);
        if (state.Hidapi)
            return true;
        if (hid_init() != 0)
            return false;
        state.Hidapi = std::make_unique<THidapiBackend>();
    }
    // Done with the lock released, since the registered function takes the same lock.
    AddVendorLibrary(&UnloadHidApi);
    return true;
}

void UnloadHidApi()
{
    THidState& state = State();
    std::map<THidHandle, std::unique_ptr<THidConnection>> closing;
    {
        const std::lock_guard lock(state.Lock);
        if (!state.Hidapi)
            return;
        if (!state.Installed)
            closing = TakeOpen(state);
    }
    // Closes the devices now: left to the end of the function, the map would be destroyed after
    // hid_exit, and hid_close would run on a library already shut down.
    closing.clear();
    const std::lock_guard lock(state.Lock);
    state.Hidapi.reset();
    hid_exit();
}

// The backend is not owned and must live until it is replaced or removed. Locals are destroyed in
// reverse order, so the map, declared before the guard, closes the old connections after the
// unlock but before this returns.
void SetHidBackend(THidBackend* backend)
{
    THidState& state = State();
    std::map<THidHandle, std::unique_ptr<THidConnection>> closing;
    const std::lock_guard lock(state.Lock);
    closing = TakeOpen(state);
    state.Installed = backend;
}

bool HidApiBound()
{
    THidState& state = State();
    const std::lock_guard lock(state.Lock);
    return state.Backend() != nullptr;
}

std::vector<THidInterfaceEntry> HidEnumerate()
{
    THidState& state = State();
    const std::lock_guard lock(state.Lock);
    THidBackend* backend = state.Backend();
    return backend ? backend->Enumerate() : std::vector<THidInterfaceEntry>{};
}

THidHandle HidOpen(const AnsiString& path)
{
    THidState& state = State();
    const std::lock_guard lock(state.Lock);
    THidBackend* backend = state.Backend();
    std::unique_ptr<THidConnection> connection = backend ? backend->Open(path) : nullptr;
    return connection ? state.Add(std::move(connection)) : InvalidHidHandle;
}

void HidClose(THidHandle handle)
{
    THidState& state = State();
    std::unique_ptr<THidConnection> closing;
    const std::lock_guard lock(state.Lock);
    const auto it = state.Open.find(handle);
    if (it == state.Open.end())
        return;
    closing = std::move(it->second);
    state.Open.erase(it);
}

bool HidGetAttributes(THidHandle handle, Word& vendorId, Word& productId)
{
    return WithDevice(handle, [&](THidConnection& c) { return c.GetAttributes(vendorId, productId) ? 1 : -1; }) == 1;
}

AnsiString HidGetProductString(THidHandle handle)
{
    AnsiString text;
    WithDevice(handle, [&](THidConnection& c) {
        text = c.ProductString();
        return 0;
    });
    return text;
}

// An empty buffer reads nothing and is no error; the writes and feature calls refuse size 0, as
// even the report number in byte 0 would be missing.
int HidRead(THidHandle handle, Byte* buffer, std::size_t size)
{
    if (size == 0)
        return 0;
    return WithDevice(handle, [&](THidConnection& c) { return c.Read(buffer, size); });
}

int HidWrite(THidHandle handle, const Byte* data, std::size_t size)
{
    if (size == 0)
        return -1;
    return WithDevice(handle, [&](THidConnection& c) { return c.Write(data, size); });
}

int HidGetFeature(THidHandle handle, Byte* buffer, std::size_t size)
{
    if (size == 0)
        return -1;
    return WithDevice(handle, [&](THidConnection& c) { return c.GetFeature(buffer, size); });
}

int HidSetFeature(THidHandle handle, const Byte* data, std::size_t size)
{
    if (size == 0)
        return -1;
    return WithDevice(handle, [&](THidConnection& c) { return c.SetFeature(data, size); });
}

int HidReadReport(THidHandle handle, Byte* buffer, std::size_t size, int timeoutMs)
{
    if (size < 2)
        return size == 0 ? 0 : -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Each try takes the lock anew, so a handle closed during the sleep gives -1 at the next
        // try and ends the wait. The deadline is checked after the read, so a timeout of 0 still
        // makes one attempt.
        const int read = WithDevice(handle, [&](THidConnection& c) {
            if (c.NumberedReports())
                return c.Read(buffer, size);
            // With a 9-byte buffer and an 8-byte report, Read fills buffer[1] to buffer[8] and
            // returns 8; buffer[0] becomes 0 and the result is 9. 0 and -1 pass unchanged, or an
            // empty queue would look like a one-byte report.
            const int n = c.Read(buffer + 1, size - 1);
            buffer[0] = 0;
            return n > 0 ? n + 1 : n;
        });
        if (read != 0 || std::chrono::steady_clock::now() >= deadline)
            return read;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool HidDescriptorNumbersReports(const Byte* descriptor, std::size_t size)
{
    std::size_t i = 0;
    // Walks item by item instead of searching the bytes, because a data byte may have the value of
    // a Report ID prefix. An item cut off at the end moves i past size and ends the walk.
    while (i < size) {
        const Byte prefix = descriptor[i];
        if (prefix == 0xFE) {
            // A long item: its data size, its tag, its data.
            if (i + 1 >= size)
                return false;
            i += 3 + std::size_t(descriptor[i + 1]);
            continue;
        }
        // The Report ID item of the global items.
        if ((prefix & 0xFC) == 0x84)
            return true;
        // The low two bits give the data size, 3 meaning 4 bytes: after 0x05 comes 1 byte, so i
        // advances by 2; after 0x27 come 4, so it advances by 5.
        const std::size_t dataSize = (prefix & 3) == 3 ? 4 : prefix & 3;
        i += 1 + dataSize;
    }
    return false;
}

void HidFlushQueue(THidHandle handle)
{
    WithDevice(handle, [](THidConnection& c) {
        // Bounded: a device that sends without pause cannot hold the caller.
        Byte report[256];
        for (int i = 0; i < 1024 && c.Read(report, sizeof report) > 0; ++i) {
        }
        return 0;
    });
}
