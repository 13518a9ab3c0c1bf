// Intel-HEX text: one record per line, ":" followed by the data length, the
// 16-bit address (high byte first), the record type, the data and a checksum,
// all as pairs of hexadecimal digits.
#pragma once

#include "platform/SysTypes.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The records of a text: its lines that start with ':', without the line
// end. Other lines (a note above the records) are not part of the image.
std::vector<AnsiString> IntelHexRecords(std::string_view text);

// The byte of two hexadecimal digits (either case); false for any other
// character.
bool HexPairToByte(char high, char low, Byte& value);

// Decodes the data records in order into image until the end record and
// returns the byte count to download (the highest address written + 1; 0
// when no data came). Any fault refuses the whole text and leaves image as it
// was: a record that is not an even run of hexadecimal digits, a length that
// does not match the data, a checksum that does not add up, a type other than
// data (0) or end (1), data past the image's end, or no end record.
std::optional<Integer> DecodeIntelHex(const std::vector<AnsiString>& records, std::span<Byte> image);
