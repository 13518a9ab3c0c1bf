/*
 * Runs one format row's decode for either transport: a frame passes only when it is longer than
 * the limit given at construction, and memory_ carries the format's state between frames.
 */
#include "drivers/instruments/MM_TwinMeter.h"

// ---- TFormatDecoder

TFormatDecoder::TFormatDecoder(const TMeterFormat& format, std::size_t moreThan)
    : format_(format), moreThan_(moreThan)
{
}

void TFormatDecoder::SetChannels(TMultimeter& meter) const
{
    if (format_.Overrange)
        SetOverrangeChannels(meter, format_.Channels);
    else
        meter.SetKanalAnz(format_.Channels);
}

void TFormatDecoder::Decode(TDeviceBytes& frame, TMultimeter& meter)
{
    if (frame.Size() > moreThan_)
        format_.Decode(frame, meter, memory_);
}
