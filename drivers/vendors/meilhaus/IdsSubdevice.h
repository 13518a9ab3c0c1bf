// What the driver system reports of a subdevice, turned into the device's
// pins, rows and texts. Everything the library reports is outside data:
// counts are limited here before anything is built from them.
#pragma once

#include "platform/SysTypes.h"

#include <utility>
#include <vector>

inline constexpr Integer IdsMaxDevices = 64;
inline constexpr Integer IdsMaxSubdevices = 64;
inline constexpr Integer IdsMaxChannels = 256;
inline constexpr Integer IdsMaxRanges = 32;
// The entries of one meIOSingle list.
inline constexpr Integer IdsListEntries = 32;
// The device and subdevice names shown are cut at this length.
inline constexpr Integer IdsMaxNameLength = 64;

struct TIdsSubdevice {
    Integer Type = 0;
    Integer Subtype = 0;
    Integer Channels = 0;
    Integer Caps = 0;
};

// One pin of a subdevice: its names, whether the pin editor configures it,
// whether it is a digital line, and its direction.
struct TIdsPinRow {
    AnsiString Description;
    AnsiString ShortName;
    bool Configurable = false;
    bool Digital = false;
    bool Output = false;
};

// A reported count limited to 0 .. max.
Integer IdsCount(Integer reported, Integer max);
// The pins of a subdevice: by its type, one per channel (at most
// IdsMaxChannels), or the counter's four fixed pins.
std::vector<TIdsPinRow> IdsPinRows(const TIdsSubdevice& subdevice);
// Pins per direction group of a digital subdevice by its capabilities: 1, 8,
// 16 or 32 (the lowest bit set decides), 0 without a direction bit.
Integer IdsDirectionWidth(Integer caps);
// The captions of the direction rows Dir0 .. Dir3 shown for the pins; one per
// row, empty for a hidden row.
std::vector<AnsiString> IdsDirectionCaptions(Integer caps, Integer pins);
// "DAC OUT", "ADC IN", ... ; empty for a type the program does not serve.
AnsiString IdsTypeText(Integer type);
// The subdevice list's entry: "SUBDEVICE 2: DIGITAL I/O; CHANNELS: 16".
AnsiString IdsSubdeviceEntry(Integer subdevice, const TIdsSubdevice& description);
// The port's name; no description: no subdevice chosen.
AnsiString IdsPortName(Integer subdevice, const TIdsSubdevice* description);
// The clock sources a counter offers by its capabilities, with their codes.
std::vector<std::pair<AnsiString, Integer>> IdsClocks(Integer caps);
// A range as the pin page lists it: "-10.00V ... 10.00V".
AnsiString IdsRangeText(Integer unit, double min, double max);
// A name the library wrote into a buffer of that size: up to its first zero
// byte, within the buffer, cut at IdsMaxNameLength.
AnsiString IdsName(const char* buffer, std::size_t size);
