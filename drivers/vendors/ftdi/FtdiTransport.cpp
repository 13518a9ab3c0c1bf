#include "drivers/vendors/ftdi/FtdiTransport.h"

#include <algorithm>

bool TFtdiTransport::Write(const TDeviceBytes& bytes)
{
    DWORD written = 0;
    return D2xx::FT_Write(handle_, bytes.Data(), DWORD(bytes.Size()), &written) == FT_OK && written == bytes.Size();
}

Integer TFtdiTransport::Available(int waitMs)
{
    return PollAvailable(waitMs, [this] {
        DWORD waiting = 0;
        if (!handle_ || D2xx::FT_GetQueueStatus(handle_, &waiting) != FT_OK)
            return Integer(-1);
        return Integer(waiting);
    });
}

TDeviceBytes TFtdiTransport::Read(std::size_t max)
{
    // Never more than waits: the read would wait for the rest.
    const Integer waiting = Available();
    std::string bytes;
    if (waiting > 0 && max > 0)
        ReadWithin(bytes, std::min(max, std::size_t(waiting)));
    return TDeviceBytes(std::move(bytes));
}

bool TFtdiTransport::ReadWithin(std::string& into, std::size_t max)
{
    const std::size_t start = into.size();
    into.resize(start + max);
    DWORD received = 0;
    const bool read = D2xx::FT_Read(handle_, into.data() + start, DWORD(max), &received) == FT_OK;
    const std::size_t got = read ? std::min<std::size_t>(received, max) : 0;
    into.resize(start + got);
    read_ += got;
    return read;
}

void TFtdiTransport::Purge()
{
    if (handle_)
        D2xx::FT_Purge(handle_, FT_PURGE_RX);
}

void TFtdiTransport::PurgeOut()
{
    if (handle_)
        D2xx::FT_Purge(handle_, FT_PURGE_TX);
}

void TFtdiTransport::PurgeAll()
{
    if (handle_)
        D2xx::FT_Purge(handle_, FT_PURGE_RX | FT_PURGE_TX);
}

std::size_t TFtdiTransport::Arrived()
{
    return read_ + std::size_t(std::max<Integer>(Available(), 0));
}
