#include "drivers/vendors/ftdi/D2xxLibFtdi.h"

#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <vector>

namespace {

// An open board: its own libftdi context and what it received but nobody
// read yet (libftdi has no queue count: what is waiting is fetched into it).
struct TLibFtdiHandle {
    ftdi_context* Context = nullptr;
    std::deque<std::uint8_t> Received;
    ULONG ReadTimeout = 0;
};

constexpr std::uint16_t FtdiVendorId = 0x0403;
// What a board may have sent unread; more is dropped, as the chip's driver
// drops what overflows its buffer.
constexpr std::size_t LibFtdiReceiveLimit = 65536;

constexpr unsigned char LibFtdiLatencyMs = 1;
// libftdi's write time-out while the program sets none; D2XX would wait for
// ever.
constexpr int LibFtdiWriteTimeoutMs = 5000;

class TLibFtdiBackend final : public TD2xxBackend {
public:
    explicit TLibFtdiBackend(ftdi_context* list) : list_(list) {}
    ~TLibFtdiBackend() override
    {
        Forget();
        ftdi_free(list_);
    }

    FT_STATUS Count(DWORD& count) override
    {
        Forget();
        // Every device of FTDI's vendor id: the boards' makers give their own
        // product ids.
        libusb_device** devices = nullptr;
        const ssize_t found = libusb_get_device_list(list_->usb_ctx, &devices);
        if (found < 0)
            return FT_IO_ERROR;
        for (ssize_t i = 0; i < found; ++i) {
            libusb_device_descriptor descriptor{};
            if (libusb_get_device_descriptor(devices[i], &descriptor) < 0 || descriptor.idVendor != FtdiVendorId)
                continue;
            // The strings need the device opened for a moment; a board the user
            // may not open is listed without them.
            std::array<char, FT_STRING_LENGTH + 1> description{}, serial{};
            ftdi_usb_get_strings(list_, devices[i], nullptr, 0, description.data(), int(FT_STRING_LENGTH),
                                 serial.data(), int(FT_STRING_LENGTH));
            description.back() = serial.back() = '\0';
            listed_.push_back({{description.data(), serial.data()}, libusb_ref_device(devices[i])});
        }
        libusb_free_device_list(devices, 1);
        counted_ = true;
        count = DWORD(listed_.size());
        return FT_OK;
    }
    FT_STATUS Device(DWORD index, TD2xxDevice& device) override
    {
        if (!counted_) {
            DWORD count = 0;
            if (const FT_STATUS status = Count(count))
                return status;
        }
        if (index >= listed_.size())
            return FT_DEVICE_NOT_FOUND;
        device = listed_[index].Device;
        return FT_OK;
    }
    FT_STATUS Open(DWORD index, THandle& handle) override
    {
        DWORD count = 0;
        if (const FT_STATUS status = Count(count))
            return status;
        if (index >= count)
            return FT_DEVICE_NOT_FOUND;
        return OpenDevice(listed_[index].UsbDevice, handle);
    }
    FT_STATUS OpenEx(const std::string& key, DWORD by, THandle& handle) override
    {
        DWORD count = 0;
        if (const FT_STATUS status = Count(count))
            return status;
        for (const TListed& listed : listed_)
            if ((by == FT_OPEN_BY_SERIAL_NUMBER ? listed.Device.SerialNumber : listed.Device.Description) == key)
                return OpenDevice(listed.UsbDevice, handle);
        return FT_DEVICE_NOT_FOUND;
    }
    FT_STATUS Close(THandle handle) override
    {
        auto* board = Board(handle);
        const int result = ftdi_usb_close(board->Context);
        ftdi_free(board->Context);
        delete board;
        return result < 0 ? FT_IO_ERROR : FT_OK;
    }
    FT_STATUS ResetDevice(THandle handle) override
    {
        Board(handle)->Received.clear();
        return Status(ftdi_usb_reset(Context(handle)));
    }
    FT_STATUS SetBaudRate(THandle handle, ULONG baud) override
    {
        if (baud == 0 || baud > 12000000)
            return FT_INVALID_BAUD_RATE;
        const int result = ftdi_set_baudrate(Context(handle), int(baud));
        return result == -1 ? FT_INVALID_BAUD_RATE : Status(result);
    }
    FT_STATUS SetDataCharacteristics(THandle handle, UCHAR bits, UCHAR stopBits, UCHAR parity) override
    {
        if ((bits != FT_BITS_7 && bits != FT_BITS_8) || (stopBits != FT_STOP_BITS_1 && stopBits != FT_STOP_BITS_2) ||
            parity > FT_PARITY_SPACE)
            return FT_INVALID_PARAMETER;
        // libftdi numbers bits, stop bits and parity as D2XX does.
        return Status(ftdi_set_line_property(Context(handle), ftdi_bits_type(bits), ftdi_stopbits_type(stopBits),
                                             ftdi_parity_type(parity)));
    }
    FT_STATUS SetFlowControl(THandle handle, USHORT flow, UCHAR xon, UCHAR xoff) override
    {
        if (flow != FT_FLOW_NONE && flow != FT_FLOW_RTS_CTS && flow != FT_FLOW_DTR_DSR && flow != FT_FLOW_XON_XOFF)
            return FT_INVALID_PARAMETER;
        // The chip's request takes the same flags as D2XX.
        if (flow == FT_FLOW_XON_XOFF)
            return Status(ftdi_setflowctrl_xonxoff(Context(handle), xon, xoff));
        return Status(ftdi_setflowctrl(Context(handle), flow));
    }
    FT_STATUS SetChars(THandle handle, UCHAR eventChar, UCHAR eventEnabled, UCHAR errorChar,
                       UCHAR errorEnabled) override
    {
        const FT_STATUS status = Status(ftdi_set_event_char(Context(handle), eventChar, eventEnabled != 0));
        return status != FT_OK ? status : Status(ftdi_set_error_char(Context(handle), errorChar, errorEnabled != 0));
    }
    FT_STATUS SetTimeouts(THandle handle, ULONG readMs, ULONG writeMs) override
    {
        auto* board = Board(handle);
        board->ReadTimeout = readMs;
        board->Context->usb_write_timeout = writeMs ? int(std::min<ULONG>(writeMs, 0x7FFFFFFF)) : LibFtdiWriteTimeoutMs;
        return FT_OK;
    }
    FT_STATUS SetLatencyTimer(THandle handle, UCHAR ms) override
    {
        return ms == 0 ? FT_INVALID_PARAMETER : Status(ftdi_set_latency_timer(Context(handle), ms));
    }
    FT_STATUS Purge(THandle handle, ULONG mask) override
    {
        FT_STATUS status = FT_OK;
        if (mask & FT_PURGE_RX) {
            Board(handle)->Received.clear();
            status = Status(ftdi_tciflush(Context(handle)));
        }
        if (status == FT_OK && (mask & FT_PURGE_TX))
            status = Status(ftdi_tcoflush(Context(handle)));
        return status;
    }
    FT_STATUS Write(THandle handle, const void* buffer, DWORD length, DWORD& written) override
    {
        if (length == 0)
            return FT_OK;
        const int result = ftdi_write_data(Context(handle), static_cast<const unsigned char*>(buffer),
                                           int(std::min<DWORD>(length, 0x7FFFFFFF)));
        if (result < 0)
            return FT_IO_ERROR;
        written = DWORD(result);
        return FT_OK;
    }
    // Waits at most the read time-out; without one, takes what is there: an
    // unset time-out must not hang the program on a silent board.
    FT_STATUS Read(THandle handle, void* buffer, DWORD length, DWORD& received) override
    {
        auto* board = Board(handle);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(board->ReadTimeout);
        bool first = true;
        while (board->Received.size() < length && (first || std::chrono::steady_clock::now() < deadline)) {
            first = false;
            if (const FT_STATUS status = Fetch(*board))
                return status;
        }
        auto* bytes = static_cast<std::uint8_t*>(buffer);
        while (received < length && !board->Received.empty()) {
            bytes[received++] = board->Received.front();
            board->Received.pop_front();
        }
        return FT_OK;
    }
    FT_STATUS GetQueueStatus(THandle handle, DWORD& waiting) override
    {
        auto* board = Board(handle);
        const FT_STATUS status = Fetch(*board);
        waiting = DWORD(board->Received.size());
        return status;
    }
    FT_STATUS SetBitMode(THandle handle, UCHAR mask, UCHAR mode) override
    {
        // The chip's modes carry the same numbers as D2XX's.
        return Status(ftdi_set_bitmode(Context(handle), mask, mode));
    }
    FT_STATUS GetBitMode(THandle handle, UCHAR& pins) override
    {
        return Status(ftdi_read_pins(Context(handle), &pins));
    }

private:
    struct TListed {
        TD2xxDevice Device;
        libusb_device* UsbDevice = nullptr;
    };

    static TLibFtdiHandle* Board(THandle handle) { return static_cast<TLibFtdiHandle*>(handle); }
    static ftdi_context* Context(THandle handle) { return Board(handle)->Context; }
    // A failed call on an open board: the board is gone or does not answer.
    static FT_STATUS Status(int result) { return result < 0 ? FT_IO_ERROR : FT_OK; }

    FT_STATUS OpenDevice(libusb_device* device, THandle& handle)
    {
        ftdi_context* context = ftdi_new();
        if (!context)
            return FT_INSUFFICIENT_RESOURCES;
        // The kernel's serial driver leaves the board while it is open here
        // and takes it back at the close.
        context->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
        context->usb_write_timeout = LibFtdiWriteTimeoutMs;
        if (ftdi_usb_open_dev(context, device) < 0) {
            ftdi_free(context);
            // In use, or not the user's to open.
            return FT_DEVICE_NOT_OPENED;
        }
        // A fetch waits up to the chip's latency time when nothing came: the
        // shortest keeps a queue count that polls each step from stalling it.
        ftdi_set_latency_timer(context, LibFtdiLatencyMs);
        handle = new TLibFtdiHandle{context, {}, 0};
        return FT_OK;
    }
    // Whatever the board sent since: one transfer, back within the chip's
    // latency time when nothing came.
    static FT_STATUS Fetch(TLibFtdiHandle& board)
    {
        std::array<unsigned char, 4096> chunk;
        const int result = ftdi_read_data(board.Context, chunk.data(), int(chunk.size()));
        if (result < 0)
            return FT_IO_ERROR;
        const std::size_t room = LibFtdiReceiveLimit - std::min(LibFtdiReceiveLimit, board.Received.size());
        board.Received.insert(board.Received.end(), chunk.begin(), chunk.begin() + std::min<std::size_t>(result, room));
        return FT_OK;
    }

    void Forget()
    {
        for (const TListed& listed : listed_)
            libusb_unref_device(listed.UsbDevice);
        listed_.clear();
    }

    ftdi_context* list_;   // libusb's context of the listing
    std::vector<TListed> listed_;
    bool counted_ = false;
};

} // namespace

std::unique_ptr<TD2xxBackend> LibFtdiBackend()
{
    // ftdi_new initialises libusb; without a USB stack there is nothing.
    ftdi_context* list = ftdi_new();
    if (!list)
        return nullptr;
    return std::make_unique<TLibFtdiBackend>(list);
}
