// What every byte source and every door out is swept with. Received bytes:
// every byte 0x80-0xFF, and the byte 0x81 before every lead byte of UTF-8
// with the rest of its sequence, before itself and before hexadecimal
// digits (the forms a letter was kept in), each of which must come back as
// the same bytes. Texts: ten scripts as typed, with what a receiver of
// single bytes gets for each ('?' for a letter beyond Windows-1252), what a
// display of single-byte cells shows (one cell for what the user sees as
// one character) and the number it shows.
#pragma once

#include "platform/SysTypes.h"
#include "platform/Utf8Literal.h"

#include <QByteArray>

#include <string>
#include <string_view>
#include <vector>

// Bytes spelled as hexadecimal pairs ("81 C4 9B"): what a device sends, or a
// text's kept form, where a literal would spell a UTF-8 sequence.
inline std::string HexBytes(std::string_view hex)
{
    // Qt's reader skips the blanks between the pairs.
    return QByteArray::fromHex(QByteArray(hex.data(), static_cast<qsizetype>(hex.size()))).toStdString();
}

inline std::vector<std::string> ReceivedByteRuns()
{
    std::vector<std::string> runs;
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high.push_back(static_cast<char>(b));
    runs.push_back(high);
    for (int lead = 0xC2; lead <= 0xF4; ++lead) {
        const std::size_t follow = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        // The rest of a well-formed sequence, 0x81 wherever the lead allows it.
        std::string run = {'\x81', static_cast<char>(lead)};
        run.push_back(lead == 0xE0 ? '\xA0' : lead == 0xF0 ? '\x90' : '\x81');
        run.append(follow - 1, '\x81');
        runs.push_back(run + "A");
    }
    for (const std::string& run : {std::string("\x81\x81"), std::string("\x81" "1234"), std::string("\x81" "D83D\x81" "DE00"),
                                   "a" + HexBytes("81 C4 9B") + "z", HexBytes("81 CE A9"), HexBytes("81 D9 A1 81 D9 A2")})
        runs.push_back(run);
    return runs;
}

// The received runs, and runs that are well-formed UTF-8 by themselves: a
// device's or a peer's bytes stay bytes even then (a file's are read as
// UTF-8 when the whole file is, so file readers take ReceivedByteRuns).
inline std::vector<std::string> DeviceByteRuns()
{
    std::vector<std::string> runs = ReceivedByteRuns();
    for (const char* hex : {"C4 9B", "CE A9 20 D9 A1 D9 A2", "E2 82 AC 31", "F0 9F 98 80", "EF BB BF 41"})
        runs.push_back(HexBytes(hex));
    // A zero byte, and UTF-16 marks and units: bytes too, never a text's end
    // or an encoding.
    for (const char* hex : {"00 41 00", "41 00 42", "FF FE 41 00 42 00", "FE FF 00 41 04 1F"})
        runs.push_back(HexBytes(hex));
    return runs;
}

struct TSweepText {
    const char* Script;
    const char* Utf8;     // as typed
    Extended Number;      // the number it shows
    AnsiString Bytes;     // what a receiver of single bytes gets
    AnsiString Cells;     // what a display of single-byte cells shows
};

inline const TSweepText SweepTexts[] = {
    {"Latin", "Spannung 230 V", 230, "Spannung 230 V", "Spannung 230 V"},
    {"Czech", "Napětí 230 V"_utf8, 230, "Nap?t\xED 230 V", "Nap?t\xED 230 V"},
    {"Cyrillic", "Напряжение 230"_utf8, 230, "?????????? 230", "?????????? 230"},
    {"Greek", "Ωμέγα 5"_utf8, 5, "????? 5", "????? 5"},
    {"Hebrew", "שלום"_utf8, 0, "????", "????"},
    {"Arabic", "الجهد ١٢٫٥"_utf8, 12.5L, "????? ????", "????? ????"},
    {"Persian", "ولتاژ ۱۲"_utf8, 12, "????? ??", "????? ??"},
    {"CJK", "電圧 230 V"_utf8, 230, "?? 230 V", "?? 230 V"},
    {"Thai", "แรงดัน 230"_utf8, 230, "?????? 230", "????? 230"},
    {"Emoji", "⚡😀 7"_utf8, 7, "?? 7", "?? 7"},
};
