#include "drivers/instruments/MM_TwinMeter.h"

void SetFormatChannels(TMultimeter& meter, const TMeterFormat& format)
{
    meter.SetKanalAnz(format.Channels);
    if (!format.Overrange)
        return;
    meter.LongNames.back() = "Overrange";
    meter.ShortNames.back() = "OL";
}

// ---- Serial

TTwinSerialMeter::TTwinSerialMeter(const TMeterFormat& format) : format_(format)
{
    SetLine(format.Baud, format.DataBits, format.Parity, format.StopBits);
    SetFormatChannels(*this, format);
    KeepFrameText = format.KeepFrameText;
}

void TTwinSerialMeter::Decode()
{
    if (FrameText.size() > format_.SerialMoreThan)
        format_.Decode(FrameText, *this, memory_);
}

void TTwinSerialMeter::Request()
{
    if (!format_.LinePower || !Comm.IsOpen())
        return;
    Comm.SetDTR(true);
    Comm.SetRTS(false);
}

// ---- USB

TTwinUsbMeter::TTwinUsbMeter(const TMeterFormat& format)
    : THIDCableMultimeter(CableRow(format.Cable)), format_(format)
{
    SetFormatChannels(*this, format);
}

void TTwinUsbMeter::Decode()
{
    if (LineText.size() > format_.UsbMoreThan)
        format_.Decode(LineText, *this, memory_);
}
