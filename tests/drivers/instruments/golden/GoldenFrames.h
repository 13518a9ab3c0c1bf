// The golden frames of the meter decoders: the bytes a meter sends (one or
// more frames, fed in order to a fresh decoder the way its port brings
// them) and what the decoder shows after the last: every channel's value
// and, where it is looked at, the display text. The decoder tests, the
// decoding benchmark and the fuzz targets' way of feeding share them. A
// decoder family adds one file in this folder that registers its frames
// with TGoldenRegistration.
#pragma once

#include "drivers/instruments/MM_HIDMultimeter.h"
#include "drivers/instruments/MM_Multimeter.h"
#include "drivers/instruments/MM_MeterText.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class TMeterBus : Byte { Serial, Usb };

// Every channel holds this, and the display text UnchangedText, before the
// first frame of a preset golden frame: a frame that must change nothing
// expects them.
constexpr double Unchanged = -77.0;
inline const AnsiString UnchangedText = "unchanged";

struct TGoldenFrame {
    std::string Name;                        // unique; the test names it with "_" for what is no letter or digit
    Byte Type = 0;                           // the serial type code, or the USB decoder type
    std::vector<std::string> Frames;         // the port's bytes, or the LineTexts the cable cut out
    std::vector<double> Values;              // channels 1.. after the last frame
    std::optional<AnsiString> Display = {};  // none: not looked at
    TMeterBus Bus = TMeterBus::Serial;
    bool Preset = false;                     // Unchanged and UnchangedText before the first frame
};

// Registers a family's frames (at static initialisation).
struct TGoldenRegistration {
    explicit TGoldenRegistration(std::vector<TGoldenFrame> (*frames)());
};

// Every family's frames.
std::vector<TGoldenFrame> AllGoldenFrames();

// Per bus and type code its first golden frame that is one frame (repeated
// or not) and shows a reading: what the stream tables disturb.
std::vector<TGoldenFrame> FirstReadingFrames();

// One frame into a serial decoder by the way its port brings it: the bytes
// a receive event or a poll reads, or a frame window's text, each after
// what the decoder kept, for one that keeps it.
inline void FeedFrame(TSerialMultimeter& decoder, const std::string& bytes)
{
    const TSerialFraming framing = decoder.Row().Framing;
    if (decoder.Row().KeepFrameText || framing == TSerialFraming::Receive || framing == TSerialFraming::Polled)
        decoder.FrameText += TDeviceBytes(bytes);
    else
        decoder.FrameText = TDeviceBytes(bytes);
    decoder.Decode();
}

// A fresh decoder of a golden frame's bus and type, its timers off, after
// all the golden frame's frames.
class TGoldenDecoder {
public:
    explicit TGoldenDecoder(const TGoldenFrame& golden);
    TMultimeter& Meter() const;
    // One more frame, as the port or the cable hands it over.
    void Feed(const std::string& frame);

private:
    TDecoderPtr serial_;
    THidMeterPtr usb_;
};

// A frame decoded `repeat` times after the preset (a meter that waits for
// steady frames takes several).
inline TGoldenFrame PresetFrame(std::string name, TMeterBus bus, Byte type, const std::string& frame,
                                std::vector<double> values, AnsiString display, int repeat = 1)
{
    return {std::move(name), type, std::vector<std::string>(static_cast<std::size_t>(repeat), frame),
            std::move(values), std::move(display), bus, true};
}

// A format's frame on the serial decoder, and as the cable cuts it out
// (line) on its USB twin, named name + "_USB".
inline void AddTwin(std::vector<TGoldenFrame>& frames, const std::string& name, Byte serial, Byte usb,
                    const std::string& frame, const std::string& line, const std::vector<double>& values,
                    const AnsiString& display, int repeat = 1)
{
    frames.push_back(PresetFrame(name, TMeterBus::Serial, serial, frame, values, display, repeat));
    frames.push_back(PresetFrame(name + "_USB", TMeterBus::Usb, usb, line, values, display, repeat));
}

// A frame given as its byte values (zero bytes included).
inline std::string Bytes(std::initializer_list<int> bytes)
{
    std::string text;
    for (const int b : bytes)
        text += static_cast<char>(b);
    return text;
}
