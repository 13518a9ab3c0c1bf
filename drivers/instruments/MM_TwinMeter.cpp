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

// ---- TTwinSerialMeter

TTwinSerialMeter::TTwinSerialMeter(const TMeterFormat& format) : decoder_(format, format.SerialMoreThan)
{
    SetLine(format.Baud, format.DataBits, format.Parity, format.StopBits);
    decoder_.SetChannels(*this);
    KeepFrameText = format.KeepFrameText;
}

void TTwinSerialMeter::Decode()
{
    decoder_.Decode(FrameText, *this);
}

void TTwinSerialMeter::Request()
{
    if (!decoder_.Format().LinePower || !Comm.IsOpen())
        return;
    Comm.SetDTR(true);
    Comm.SetRTS(false);
}
