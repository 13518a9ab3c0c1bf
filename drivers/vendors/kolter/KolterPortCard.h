// What the Kolter plug-in cards on direct port I/O share: the device base,
// which sends the user to the maker's pages when the card cannot be reached,
// and the converter cycle of their A/D ports, which spreads one conversion
// over steps (select a channel, start, poll until complete and read) so that
// no step waits for the converter.
#pragma once

#include "hardware/framework/HexAddressField.h"
#include "hardware/framework/PortAccess.h"

// The maker's page shown when a card cannot be reached.
inline constexpr const char* KolterHelpPage = "https://www.kolter.de/";


class TKolterPortInterface : public TTVicInterface {
    ZK_ROW_BASE_CLASS(TKolterPortInterface, TTVicInterface, Row() ? &Row()->Class : nullptr)

public:
    TKolterPortInterface() = default;
    // A card that cannot be reached transfers nothing.
    TKolterPortInterface(const TDeviceRow& row, Integer portSpan);

protected:
    // The warning, then the maker's page.
    void PortAccessFailed() override;
};

// 16 multiplexed channels converted one after the other, the first after
// creation being channel 1. A conversion that never completes keeps the port
// polling; each channel's pin keeps its value between its conversions.
class TKolterADPort : public TAInPort {
    ZK_ABSTRACT_CLASS(TKolterADPort, TAInPort)

public:
    explicit TKolterADPort(const TPortAccess& access) : Access(access) {}

    Byte Channel = 0;   // of the conversion in progress
    bool ChannelSelected = false;
    bool ConversionStarted = false;

    // Nothing while the address is below LowestPort; the status is read in
    // every other step.
    void MachEsJetzt() override;

protected:
    virtual bool Ready() = 0;
    virtual void SelectChannel() = 0;   // Channel to the multiplexer
    virtual void StartConversion() = 0;
    virtual Word ReadResult() = 0;
    const TPortAccess& Access;
};
