/*
 * Maps a meter's channels and state onto port pins. setKanalPins lays the pins out from the
 * decoder, and getOutputValue reads them by the same order, so both must agree.
 */
#include "drivers/instruments/IO_DMMPort.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/Clock.h"

namespace {

void SetPlaceholderPin(TIOPort& port)
{
    // The old pins go first, so repeated calls do not pile up pins.
    port.clearPins();
    port.AddPin(ByLanguage("DMM-Kanal", "DMM channel", "Canal DMM"), "Kx", 0.0L, 5.0L, true);
    port.SetInputPort(true);
}

} // namespace

TDMMInPort::TDMMInPort()
{
    PortName = ByLanguage("DMM-Kanäle"_ansi, "DMM channels", "Canaux DMM");
    SetPlaceholderPin(*this);
}

void TDMMInPort::setKanalPins()
{
    if (!Decoder) {
        SetPlaceholderPin(*this);
        return;
    }
    clearPins();
    for (Integer k = 0; k < Decoder->KanalAnz(); ++k)
        AddPin(Decoder->LongNames[static_cast<std::size_t>(k)], Decoder->ShortNames[static_cast<std::size_t>(k)],
               0.0L, 5.0L, true);
    AddPin("Error", "ERR", 0.0L, 5.0L, true);
    SetInputPort(true);
}

Extended TDMMInPort::getOutputValue(Integer i)
{
    if (!Decoder)
        return 0.0L;
    // Pins count from 0, meter values from 1: with two channels, pins 0 and 1 read values 1 and 2,
    // and pin 2 is the error pin.
    if (i != Decoder->KanalAnz())
        return Decoder->GetValue(i + 1);
    // Refused frames raise the error pin too.
    return !Decoder->HasData() || Decoder->FramesRefused() || Decoder->Overload() ? 5.0L : 0.0L;
}

Int64 TDMMInPort::getTimeStamp(Integer)
{
    return QueryPerformanceCounter();
}

void TDMMStringPort::setKanalPins()
{
    // The base lays out its pins first, which keeps the error pin's index at KanalAnz().
    TDMMInPort::setKanalPins();
    AddPin("$Data", "$D", 0.0L, 5.0L, false);
    SetInputPort(true);
}

AnsiString TDMMStringPort::getStringInput(Integer)
{
    if (!Decoder)
        return {};
    return getOutputValue(Decoder->KanalAnz()) == 5.0L ? AnsiString("Error") : Decoder->DisplayText();
}
