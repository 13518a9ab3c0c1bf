// The Kalvo module's channel configuration: twelve channels on ports B and C
// and four difference channels of C, their limits, alarms and scaling, the
// record that carries them in project and configuration files, the 21-byte
// blocks that upload them to the module (over a COM port or the network
// link) and the module's value line. The serial and network devices and
// both configuration dialogs each own one.
#pragma once

#include "platform/DeviceBytes.h"
#include "platform/SysTypes.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class TComTransport;
class TReader;
class TStream;
class TUdpTransport;
class TWriter;

constexpr Integer KalvoChannels = 16;
constexpr Integer KalvoPortChannels = 12;   // B0-B5, C0-C5
constexpr std::size_t KalvoBlockSize = 21;
constexpr std::size_t KalvoLineSize = 226;  // 16 groups of 14, CR, LF

using TKalvoBlock = std::array<Byte, KalvoBlockSize>;

enum TKalvoMode : Byte { kmDisabled, kmDS18B20, kmDigitalIn, kmDigitalOut, kmAlarm, kmAdc };
constexpr Integer KalvoModes = 6;

class TChannelData {
public:
    explicit TChannelData(Integer number);

    Integer Number;
    Byte Mode = kmDisabled;
    AnsiString Name;
    double HighLimit = 22.0;
    double LowLimit = 0.0;
    Byte AlarmCondition = 0;   // kind x 16 + watched channel
    Byte AlarmMode = 0;        // 0 normal, 1 blink
    float Factor = 1.0f;
    float Offset = 0.0f;
    AnsiString SensorUnit;
    Byte VrefSource = 2;       // 0 external, 1 internal 1.1 V, 2 supply
    Integer VrefMillivolts = 5000;
    AnsiString LiveText;       // never stored

    AnsiString DefaultName() const;
    // "°" for the DS18B20, "V" for the converter; unit as passed otherwise.
    void DefaultUnit(AnsiString& unit) const;
    double DefaultHighLimit() const;
    double DefaultLowLimit() const;
    double ToSensor(double display) const;
    double FromSensor(double sensor) const;
    // The module's counts of a display value: 1/16 °C steps or converter
    // steps, rounded half to even; 0 for the other modes. Not yet limited.
    Int64 SensorCounts(double display) const;
    // SensorCounts limited to -32768..32767 (the converter's too, so a
    // value beyond the range never wraps round to the other sign).
    SmallInt ClampedCounts(double display) const;
    bool SameScaling(const TChannelData& other) const;
    void TakeScaling(const TChannelData& source);

    // orderMark: Number written as -1, which marks the record order that
    // starts with the difference channels.
    void WriteToStream(TWriter& writer, bool orderMark = false) const;
    // The stored values limited to what the module takes (mode 0..5,
    // condition 0..47, VREF source 0..2, 1..5500 mV).
    void ReadFromStream(TReader& reader);
};

// The list text of a mode by language (0 German, else English).
AnsiString KalvoModeName(Integer mode, Integer language);

class TKalvoConfig {
public:
    TKalvoConfig();
    TKalvoConfig(const TKalvoConfig&) = delete;
    TKalvoConfig& operator=(const TKalvoConfig&) = delete;

    std::array<std::unique_ptr<TChannelData>, KalvoChannels> Channels;
    bool Failed = false;
    std::function<void()> OnProgress;

    TChannelData& Channel(Integer number) { return *Channels[std::size_t(number)]; }
    const TChannelData& Channel(Integer number) const { return *Channels[std::size_t(number)]; }

    void WriteToStream(TWriter& writer) const;
    // Either order; a read error leaves the channels read so far.
    void ReadFromStream(TReader& reader);
    void Assign(const TKalvoConfig& source);
    void DeriveDiffChannels();

    // The blocks of an upload in sending order, with the clock bytes of
    // time (a TDateTime).
    std::vector<TKalvoBlock> UploadBlocks(bool permanent, TDateTime time) const;
    // Every block, each after the reply to the one before; true when no reply
    // was missed. A closed port fails at once, nothing sent.
    bool Upload(TComTransport& port, bool permanent);
    // Over the network link; a block that cannot be sent fails the upload.
    bool Upload(TUdpTransport& link, bool permanent);
    bool SendBlock(const TKalvoBlock& block, TComTransport& port);
    bool SendBlock(const TKalvoBlock& block, TUdpTransport& link);
    // A line up to its LF within 2000 ms, else "Timeout" and Failed.
    AnsiString ReadReplyLine(TComTransport& port);
    // Exactly 226 bytes within the link's answer time, else empty and Failed.
    AnsiString ReceiveReply(TUdpTransport& link);
    void ParseValueLine(const TDeviceBytes& line);

    static AnsiString EncodeLcdText(AnsiString text);
    static AnsiString DecodeLcdText(AnsiString text);

private:
    template <class TLink>
    bool SendAll(TLink& link, bool permanent);
};

// What a configuration file ("*.KALVO") holds after the configuration: the
// COM number (0 in the network dialog's files), the language, the memory
// choice (0 RAM, 1 EEPROM) and, from the network dialog, host and port texts.
struct TKalvoFileTrailer {
    Integer Com = 3;
    Integer Language = 0;
    Integer Memory = 0;
    std::optional<AnsiString> Host;
    std::optional<AnsiString> Port;
};

// The configuration record, then the trailer (host and port only where given).
void WriteKalvoFile(TStream& stream, const TKalvoConfig& config, const TKalvoFileTrailer& trailer);
// A damaged configuration record raises the stream's error and changes
// nothing; a file that ends after it gives the trailer's defaults (the three
// numbers together, host and port together). Language and memory choice
// outside their lists count as missing.
TKalvoFileTrailer ReadKalvoFile(TStream& stream, TKalvoConfig& config);

// The bytes of a poll: "B", the twelve output characters, eight "-".
TKalvoBlock KalvoPoll(std::string_view outputs);

// Whether line is a whole value line: 226 characters, CR in its place.
bool IsKalvoValueLine(const TDeviceBytes& line);

// A channel's value text as a pin takes it: "AUS"/"OFF" false, "EIN"/"ON"
// true, "ERR" 1e12, a number read as one; text keeps the replaced form.
Extended KalvoValue(AnsiString& text);
