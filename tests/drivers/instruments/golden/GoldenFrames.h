// The golden frames of the meter decoders: frames built from the meters'
// tables with the values and the display text they must give. The decoder
// tests and the decoding benchmark share them. A decoder family adds one
// file in this folder that registers its frames with TGoldenRegistration.
#pragma once

#include "drivers/instruments/MM_HIDMultimeter.h"
#include "drivers/instruments/MM_Multimeter.h"

#include <memory>
#include <string>
#include <vector>

enum class TMeterBus : Byte { Serial, Usb };

// Every channel holds this, and the display text UnchangedText, before the
// first decode: a frame that must change nothing expects them.
constexpr double Unchanged = -77.0;
inline const AnsiString UnchangedText = "unchanged";

struct TGoldenFrame {
    std::string Name;            // letters, digits and underscores
    TMeterBus Bus = TMeterBus::Serial;
    Byte Type = 0;               // the serial type code, or the USB decoder type
    std::string Frame;           // FrameText, or the LineText the cable cut out
    std::vector<double> Values;  // channels 1.. after the last decode
    AnsiString Display;
    int Repeat = 1;              // decodes of the frame (a meter that waits for steady frames)
};

// Registers a family's frames (at static initialisation).
struct TGoldenRegistration {
    explicit TGoldenRegistration(std::vector<TGoldenFrame> (*frames)());
};

// Every family's frames.
std::vector<TGoldenFrame> AllGoldenFrames();

// The decoder of a frame's bus and type, with its timers off.
class TGoldenDecoder {
public:
    explicit TGoldenDecoder(const TGoldenFrame& golden);
    TMultimeter& Meter() const;
    // The frame as the receive path hands it over, then Decode.
    void Decode(const std::string& frame);
    // Every channel Unchanged, the display UnchangedText.
    void Preset();

private:
    TDecoderPtr serial_;
    std::unique_ptr<THIDMultimeter> usb_;
};

// Bytes helpers for the families' frames.
inline std::string Bytes(std::initializer_list<int> bytes)
{
    std::string text;
    for (const int b : bytes)
        text += static_cast<char>(b);
    return text;
}
