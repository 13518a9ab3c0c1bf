// A channel's own settings (the pin editor's "Configure") as one list: the
// page's rows come from it, OK hands the values to the channel. A family
// offers the page (TIOInterface::OfferChannelPages) and lists its fields in
// its EditPin.
#pragma once

#include "engine/AnsiLiteral.h"
#include "hardware/framework/IO_Port.h"
#include "platform/SysTypes.h"

#include <optional>
#include <span>
#include <vector>

// A row: a choice among texts (its index), a tick (0 or 1) or a whole
// number within limits.
enum class TChannelRowKind { Choice, Tick, Number };

// The rows' values while the page is open, by the fields' places in the list
// (a family names the places with an enum beside its list).
class TChannelPage {
public:
    explicit TChannelPage(std::vector<Integer> values) : values_(std::move(values)) {}
    Integer operator[](std::size_t field) const { return field < values_.size() ? values_[field] : 0; }

private:
    std::vector<Integer> values_;
};

// How a row follows the others while the page is open: enabled or not, and
// a value it is set to.
struct TChannelRowState {
    bool Enabled = true;
    std::optional<Integer> Value;
};

// One row: its caption (German, English, French; German where it has no
// other), for a choice the texts to choose among, the value the channel has
// and how the chosen one is handed over.
struct TChannelField {
    const char* Caption[3] = {};
    TChannelRowKind Kind = TChannelRowKind::Choice;
    std::vector<AnsiString> (*Choices)(const TIOPort& device, const TPin& channel) = nullptr;
    Integer (*Get)(const TPin& channel) = nullptr;
    void (*Set)(TPin& channel, Integer value) = nullptr;
    Integer Width = 150;
    Integer Min = 0;   // a number's limits
    Integer Max = 0;
    // Whether the channel has the row at all; nullptr: every channel.
    bool (*Shown)(const TIOPort& device, const TPin& channel) = nullptr;
    // How the row follows the choices and ticks of the page; nullptr: it
    // stays enabled and as the user leaves it.
    TChannelRowState (*Follow)(const TChannelPage& page) = nullptr;
};

// The channel's page, captioned with its description: on OK every shown
// row's value is handed over in list order, but for a choice that shows none
// (a stored number outside its texts); true on OK.
bool EditChannelFields(const TIOPort& device, TPin& channel, std::span<const TChannelField> fields,
                       Integer helpContext = 0);

// A line's direction: "Eingang" or "Ausgang" in the program's language.
TChannelField LineDirectionField(Integer width = 150);

// The "Kanal deaktivieren" tick of a channel whose DriverInts[I] holds it (1: off).
template <std::size_t I>
inline constexpr TChannelField DisableChannelTick = {
    .Caption = {"Kanal deaktivieren", "Disable channel", "Canal désactiver"_ansi},
    .Kind = TChannelRowKind::Tick,
    .Get = [](const TPin& channel) { return Integer(channel.DriverInts[I] != 0); },
    .Set = [](TPin& channel, Integer off) { channel.DriverInts[I] = off; },
};
