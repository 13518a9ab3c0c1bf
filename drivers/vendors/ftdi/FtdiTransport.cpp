/*
 * Moves bytes between callers and the board through a D2XX handle that it only refers to. Read
 * asks Available how many bytes wait and hands the smaller count to ReadWithin, which makes the
 * FT_Read call and adds to read_; Arrived builds its total from that sum.
 */
#include "drivers/vendors/ftdi/FtdiTransport.h"

#include <algorithm>

bool TFtdiTransport::Write(const TDeviceBytes& bytes)
{
    DWORD written = 0;
    // FT_OK alone does not show that all bytes went, so a short count is a failure too.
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
    TDeviceBytes bytes;
    if (waiting > 0 && max > 0)
        ReadWithin(bytes, std::min(max, std::size_t(waiting)));
    return bytes;
}

bool TFtdiTransport::ReadWithin(TDeviceBytes& into, std::size_t max)
{
    bool read = false;
    const int got = into.ReceiveMore(max, [&](Byte* place) {
        DWORD received = 0;
        read = D2xx::FT_Read(handle_, place, DWORD(max), &received) == FT_OK;
        return read ? int(std::min<std::size_t>(received, max)) : 0;
    });
    read_ += std::size_t(got);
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
    // With 10 bytes read and 3 waiting this gives 13; a -1 from Available counts as 0.
    return read_ + std::size_t(std::max<Integer>(Available(), 0));
}
