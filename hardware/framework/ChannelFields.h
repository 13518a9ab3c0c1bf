// A channel's own settings (the pin editor's "Configure") as one list: the
// page's rows come from it, OK hands the values to the channel. A family
// offers the page (TIOInterface::OfferChannelPages) and lists its fields in
// its EditPin.
#pragma once

#include "platform/SysTypes.h"

#include <span>
#include <vector>

class TPin;

// One choice row: its caption (German, English, French; German where it has
// no other), the texts to choose among for the channel (none: no row), the
// index the channel has and how the chosen one is handed over.
struct TChannelField {
    const char* Caption[3] = {};
    std::vector<AnsiString> (*Choices)(const TPin& channel) = nullptr;
    Integer (*Get)(const TPin& channel) = nullptr;
    void (*Set)(TPin& channel, Integer index) = nullptr;
    Integer Width = 150;
};

// The channel's page, captioned with its description: on OK every row's
// choice is handed over in list order; true on OK.
bool EditChannelFields(TPin& channel, std::span<const TChannelField> fields);
