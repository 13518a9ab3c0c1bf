/*
 * Answers D2XX calls from boards held in memory. The hook makes a TBackend when the layer loads;
 * the backend keeps little itself and works on the fake's boards, handles and queued failures.
 * Opening gives out a numbered handle, and most later calls go through On, which checks the
 * handle, logs the call, takes an injected status and only then touches the board. Handle records
 * are kept after closing, which is how HandleFault can report missing and repeated closes at the
 * end of a test.
 */
#include "fakes/FakeD2xx.h"

#include <algorithm>
#include <cstdio>

namespace {

// The hook's finder captures nothing and reaches the fake through this pointer, so only one fake
// may live at a time.
TFakeD2xx* CurrentFakeD2xx = nullptr;

std::string FakeD2xxHex(const void* buffer, DWORD length)
{
    std::string text;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    for (DWORD i = 0; i < length; ++i) {
        // Room for a space, two digits and the terminator; the bytes 2, 73, 3 become "02 49 03".
        char digits[4];
        std::snprintf(digits, sizeof digits, i ? " %02X" : "%02X", bytes[i]);
        text += digits;
    }
    return text;
}

} // namespace

class TFakeD2xx::TBackend final : public TD2xxBackend {
public:
    explicit TBackend(TFakeD2xx& fake) : fake_(fake) {}

    FT_STATUS Count(DWORD& count) override
    {
        // Count and Device draw on the same "FT_ListDevices" queue, so a failure injected twice
        // can hit one of each.
        if (const FT_STATUS status = fake_.Injected("FT_ListDevices"))
            return status;
        // Device and Open use this copy, so their indexes keep their meaning until the next Count
        // even if boards come or go. Before the first Count every index is unknown.
        listed_ = fake_.order_;
        count = DWORD(listed_.size());
        return FT_OK;
    }
    FT_STATUS Device(DWORD index, TD2xxDevice& device) override
    {
        if (const FT_STATUS status = fake_.Injected("FT_ListDevices"))
            return status;
        if (index >= listed_.size())
            return FT_DEVICE_NOT_FOUND;
        const TFakeD2xxBoard& board = *fake_.boards_[listed_[index]];
        device = {board.Description, board.SerialNumber};
        return FT_OK;
    }
    FT_STATUS Open(DWORD index, THandle& handle) override
    {
        if (const FT_STATUS status = fake_.Injected("FT_Open"))
            return status;
        // The copy may name a board unplugged since. With boards 0 and 1 counted and 0 then
        // unplugged, index 0 is not found while index 1 still opens board 1.
        if (index >= listed_.size() || !fake_.boards_[listed_[index]]->Plugged)
            return FT_DEVICE_NOT_FOUND;
        return OpenBoard(listed_[index], handle);
    }
    FT_STATUS OpenEx(const std::string& key, DWORD by, THandle& handle) override
    {
        if (const FT_STATUS status = fake_.Injected("FT_OpenEx"))
            return status;
        // Searches the current order, not the copy from Count, so no Count is needed first. The
        // first match decides: if that board is already open the call fails, even when a later
        // board has the same description.
        for (const std::size_t board : fake_.order_) {
            const TFakeD2xxBoard& b = *fake_.boards_[board];
            if ((by == FT_OPEN_BY_SERIAL_NUMBER ? b.SerialNumber : b.Description) == key)
                return OpenBoard(board, handle);
        }
        return FT_DEVICE_NOT_FOUND;
    }
    FT_STATUS Close(THandle handle) override
    {
        const auto found = fake_.handles_.find(Key(handle));
        if (found == fake_.handles_.end())
            return FT_INVALID_HANDLE;
        // Counted and logged before any failure is looked up, so a close that returns an error
        // still counts as one. A second close is counted too and left for HandleFault to report.
        ++found->second.Closes;
        fake_.HandleLog.push_back("close " + std::to_string(Key(handle)));
        const FT_STATUS injected = fake_.Injected("FT_Close");
        return injected ? injected : fake_.boards_[found->second.Board]->Plugged ? FT_OK : FT_IO_ERROR;
    }
    FT_STATUS ResetDevice(THandle handle) override
    {
        return On(handle, "FT_ResetDevice", "", [](TFakeD2xxBoard&) {});
    }
    FT_STATUS SetBaudRate(THandle handle, ULONG baud) override
    {
        return On(handle, "FT_SetBaudRate", std::to_string(baud), [&](TFakeD2xxBoard& b) { b.BaudRate = baud; });
    }
    FT_STATUS SetDataCharacteristics(THandle handle, UCHAR bits, UCHAR stopBits, UCHAR parity) override
    {
        return On(handle, "FT_SetDataCharacteristics", List({bits, stopBits, parity}), [&](TFakeD2xxBoard& b) {
            b.Bits = bits;
            b.StopBits = stopBits;
            b.Parity = parity;
        });
    }
    FT_STATUS SetFlowControl(THandle handle, USHORT flow, UCHAR xon, UCHAR xoff) override
    {
        return On(handle, "FT_SetFlowControl", List({flow, xon, xoff}), [&](TFakeD2xxBoard& b) {
            b.Flow = flow;
            b.Xon = xon;
            b.Xoff = xoff;
        });
    }
    FT_STATUS SetChars(THandle handle, UCHAR eventChar, UCHAR eventEnabled, UCHAR errorChar,
                       UCHAR errorEnabled) override
    {
        return On(handle, "FT_SetChars", List({eventChar, eventEnabled, errorChar, errorEnabled}),
                  [&](TFakeD2xxBoard& b) {
                      b.EventChar = eventChar;
                      b.EventEnabled = eventEnabled;
                      b.ErrorChar = errorChar;
                      b.ErrorEnabled = errorEnabled;
                  });
    }
    FT_STATUS SetTimeouts(THandle handle, ULONG readMs, ULONG writeMs) override
    {
        return On(handle, "FT_SetTimeouts", List({readMs, writeMs}), [&](TFakeD2xxBoard& b) {
            b.ReadTimeout = readMs;
            b.WriteTimeout = writeMs;
        });
    }
    FT_STATUS SetLatencyTimer(THandle handle, UCHAR ms) override
    {
        return On(handle, "FT_SetLatencyTimer", std::to_string(ms), [&](TFakeD2xxBoard& b) { b.Latency = ms; });
    }
    FT_STATUS Purge(THandle handle, ULONG mask) override
    {
        return On(handle, "FT_Purge", std::to_string(mask), [&](TFakeD2xxBoard& b) {
            // Only the receive side has a queue to empty; other mask bits show up in the call log
            // alone.
            if (mask & FT_PURGE_RX)
                b.Replies.clear();
        });
    }
    FT_STATUS Write(THandle handle, const void* buffer, DWORD length, DWORD& written) override
    {
        return On(handle, "FT_Write", FakeD2xxHex(buffer, length), [&](TFakeD2xxBoard& b) {
            const auto* bytes = static_cast<const std::uint8_t*>(buffer);
            const TFakeBytes frame(bytes, bytes + length);
            b.Written.insert(b.Written.end(), frame.begin(), frame.end());
            // The whole write must equal the request, so a request split over two writes gets no
            // reply. Several entries with the same request all queue their replies, in the order
            // they were added.
            for (const auto& [request, reply] : b.Answers)
                if (request == frame)
                    b.Reply(reply);
            written = length;
        });
    }
    FT_STATUS Read(THandle handle, void* buffer, DWORD length, DWORD& received) override
    {
        return On(handle, "FT_Read", std::to_string(length), [&](TFakeD2xxBoard& b) {
            auto* bytes = static_cast<std::uint8_t*>(buffer);
            // Counts up from the value passed in, so received must arrive as 0. The read never
            // waits: with 3 bytes queued and 5 asked for, it returns 3 and FT_OK, whatever the
            // timeouts are.
            while (received < length && !b.Replies.empty()) {
                bytes[received++] = b.Replies.front();
                b.Replies.pop_front();
            }
        });
    }
    FT_STATUS GetQueueStatus(THandle handle, DWORD& waiting) override
    {
        return On(handle, "FT_GetQueueStatus", "", [&](TFakeD2xxBoard& b) { waiting = DWORD(b.Replies.size()); });
    }
    FT_STATUS SetBitMode(THandle handle, UCHAR mask, UCHAR mode) override
    {
        return On(handle, "FT_SetBitMode", List({mask, mode}), [&](TFakeD2xxBoard& b) {
            b.BitMask = mask;
            b.BitMode = mode;
        });
    }
    FT_STATUS GetBitMode(THandle handle, UCHAR& pins) override
    {
        return On(handle, "FT_GetBitMode", "", [&](TFakeD2xxBoard& b) { pins = b.Pins; });
    }

private:
    // A handle is a number cast to a pointer and is never dereferenced. Numbering starts at 1, so
    // no handle is null.
    static std::uintptr_t Key(THandle handle) { return reinterpret_cast<std::uintptr_t>(handle); }
    // Widening to ULONG makes byte values print as numbers, not characters: 8, 0, 0 gives "8,0,0".
    static std::string List(std::initializer_list<ULONG> values)
    {
        std::string text;
        for (const ULONG value : values)
            text += (text.empty() ? "" : ",") + std::to_string(value);
        return text;
    }

    FT_STATUS OpenBoard(std::size_t board, THandle& handle)
    {
        // As the library: a board open already does not open again.
        for (const auto& [key, state] : fake_.handles_)
            if (state.Board == board && state.Closes == 0)
                return FT_DEVICE_NOT_OPENED;
        // Numbers are not reused, so a handle from before a reopen stays invalid instead of
        // reaching the board again.
        const std::uintptr_t key = fake_.nextHandle_++;
        fake_.handles_[key] = {board, 0};
        fake_.HandleLog.push_back("open " + std::to_string(key) + " board " + std::to_string(board));
        handle = reinterpret_cast<THandle>(key);
        return FT_OK;
    }

    // A call on a handle of a board: logged on the board; an injected status,
    // a closed handle or an unplugged board answer without doing it.
    template <class Action>
    FT_STATUS On(THandle handle, const char* call, const std::string& arguments, Action action)
    {
        const auto found = fake_.handles_.find(Key(handle));
        // A bad handle returns before the log and the failure queue, so it uses up no injected
        // status.
        if (found == fake_.handles_.end() || found->second.Closes)
            return FT_INVALID_HANDLE;
        TFakeD2xxBoard& board = *fake_.boards_[found->second.Board];
        board.Calls.push_back(std::string(call) + "(" + arguments + ")");
        // Comes before the plug check, so an injected status wins over FT_IO_ERROR and is used up
        // even on an unplugged board.
        if (const FT_STATUS status = fake_.Injected(call))
            return status;
        if (!board.Plugged)
            return FT_IO_ERROR;
        action(board);
        return FT_OK;
    }

    TFakeD2xx& fake_;
    std::vector<std::size_t> listed_;   // the boards of the last count
};

TFakeD2xx::TFakeD2xx()
{
    CurrentFakeD2xx = this;
    hook_ = std::make_unique<TD2xxHook>([]() -> std::unique_ptr<TD2xxBackend> {
        // Read each time the finder runs, so setting Missing affects later loads and not a backend
        // already made.
        if (!CurrentFakeD2xx || CurrentFakeD2xx->Missing)
            return nullptr;
        return std::make_unique<TBackend>(*CurrentFakeD2xx);
    });
}

TFakeD2xx::~TFakeD2xx()
{
    // The hook goes first, while the pointer and the maps a backend refers to still exist.
    hook_.reset();
    CurrentFakeD2xx = nullptr;
}

TFakeD2xxBoard& TFakeD2xx::Attach(const std::string& description, const std::string& serialNumber)
{
    // Each board has its own allocation, so references returned earlier stay valid as the vector
    // grows. Boards are never removed from it, which keeps a board's number fixed for Unplug and
    // Replug.
    boards_.push_back(std::make_unique<TFakeD2xxBoard>());
    boards_.back()->Description = description;
    boards_.back()->SerialNumber = serialNumber;
    order_.push_back(boards_.size() - 1);
    return *boards_.back();
}

void TFakeD2xx::Unplug(std::size_t index)
{
    boards_.at(index)->Plugged = false;
    // Later boards move up one D2XX index. The board and its handles remain, so open handles can
    // still be closed.
    order_.erase(std::remove(order_.begin(), order_.end(), index), order_.end());
}

void TFakeD2xx::Replug(std::size_t index)
{
    // Without this check a plugged board would be listed twice. Unplugging and replugging board 0
    // of three gives the order 1, 2, 0.
    if (boards_.at(index)->Plugged)
        return;
    boards_[index]->Plugged = true;
    order_.push_back(index);
}

void TFakeD2xx::Fail(const std::string& call, FT_STATUS status, int times)
{
    // Appends, so failures set up in turn are answered in turn; a negative count adds none. Queued
    // FT_OK entries let calls through, so two of them followed by an error make the third call
    // fail.
    failures_[call].insert(failures_[call].end(), std::size_t(std::max(times, 0)), status);
}

FT_STATUS TFakeD2xx::Injected(const std::string& call)
{
    auto& queue = failures_[call];
    if (queue.empty())
        return FT_OK;
    const FT_STATUS status = queue.front();
    queue.pop_front();
    return status;
}

std::string TFakeD2xx::HandleFault() const
{
    std::string fault;
    // The map runs in handle order, which is opening order. Closing handle 1 twice and handle 2
    // not at all gives "handle 1 closed 2 times, handle 2 not closed".
    for (const auto& [key, state] : handles_)
        if (state.Closes != 1)
            fault += (fault.empty() ? "" : ", ") +
                     ("handle " + std::to_string(key) +
                      (state.Closes ? " closed " + std::to_string(state.Closes) + " times" : " not closed"));
    return fault;
}

int TFakeD2xx::OpenHandles() const
{
    return int(std::count_if(handles_.begin(), handles_.end(),
                             [](const auto& entry) { return entry.second.Closes == 0; }));
}
