#include "drivers/instruments/MM_TwinMeter.h"

// ---- TFormatDecoder

TFormatDecoder::TFormatDecoder(const TMeterFormat& format, std::size_t moreThan)
    : format_(format), moreThan_(moreThan)
{
}

void TFormatDecoder::SetChannels(TMultimeter& meter) const
{
    meter.SetKanalAnz(format_.Channels);
    if (!format_.Overrange)
        return;
    meter.LongNames.back() = "Overrange";
    meter.ShortNames.back() = "OL";
}

void TFormatDecoder::Decode(AnsiString& frame, TMultimeter& meter)
{
    if (frame.size() > moreThan_)
        format_.Decode(frame, meter, memory_);
}
