/*
 * Warns and opens the maker's page when a card cannot be reached, and runs the A/D cycle one stage
 * a call, flags marking the stage reached.
 */
#include "drivers/vendors/kolter/KolterPortCard.h"

#include "platform/ShellExecute.h"

TKolterPortInterface::TKolterPortInterface(const TDeviceRow& row, Integer portSpan) : TTVicInterface(row, portSpan)
{
    IdleWithoutAccess = true;
}

void TKolterPortInterface::PortAccessFailed()
{
    TTVicInterface::PortAccessFailed();
    TShellRequest page;
    page.Verb = "open";
    page.File = KolterHelpPage;
    ShellExecute(page);
}

void TKolterADPort::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    const bool ready = Ready();
    if (ready && ChannelSelected && ConversionStarted) {
        ChannelSelected = false;
        ConversionStarted = false;
        const Word result = ReadResult();
        if (TPin* pin = PinAt(Channel))
            pin->SetRawValue(result);
    } else if (!ChannelSelected) {
        // Advanced before the selection, so Channel names the running conversion until its result
        // is stored; 15 wraps to 0.
        Channel = Channel >= 15 ? 0 : Byte(Channel + 1);
        ChannelSelected = true;
        SelectChannel();
    } else if (!ConversionStarted) {
        ConversionStarted = true;
        StartConversion();
    }
}
