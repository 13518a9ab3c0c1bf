// The bytes of an FTDI board through D2XX, as every line's transport gives
// them. The device opens the board, sets its line and closes it again; the
// transport follows the device's handle (0: not open), so Open only says
// whether the board is open and Close leaves it to the device.
#pragma once

#include "drivers/vendors/ftdi/D2xx.h"
#include "hardware/framework/Transport.h"

#include <cstddef>
#include <string>
#include <string_view>

class TFtdiTransport : public TTransport {
public:
    explicit TFtdiTransport(const FT_HANDLE& handle) : handle_(handle) {}
    // It follows its owner's handle: a copy would follow the original's.
    TFtdiTransport(const TFtdiTransport&) = delete;
    TFtdiTransport& operator=(const TFtdiTransport&) = delete;

    bool Open() override { return IsOpen(); }
    void Close() override {}
    bool IsOpen() override { return handle_ != 0; }
    // All bytes in one write of the board.
    bool Write(const TDeviceBytes& bytes) override;
    // -1 when the board is not open or gives no count.
    Integer Available(int waitMs = 0) override;
    TDeviceBytes Read(std::size_t max) override;
    // One read of up to max bytes, appended to into, which waits for them
    // as long as the board's read time-out (the device sets it): for a
    // device that takes what came of a reply within that time. False when
    // the read failed (nothing is kept then).
    bool ReadWithin(TDeviceBytes& into, std::size_t max);
    // Drops the bytes waiting (the receive side of the board).
    void Purge() override;
    // Drops the bytes not yet sent (the transmit side of the board).
    void PurgeOut();
    // Both sides in one call: for a board's start, whose line belongs to it.
    void PurgeAll();
    // Every byte read through the transport since it was made.
    std::size_t BytesRead() const { return read_; }
    std::size_t Arrived() override;

private:
    const FT_HANDLE& handle_;
    std::size_t read_ = 0;
};
