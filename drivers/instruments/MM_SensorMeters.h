// Decoders of instruments that are not multimeters but speak through the
// instrument device: the HYGROSENS anemometer, hygrometer, thermometers and
// one-number instruments (manometers, sound level, pH/mV), the Sartorius
// balance, the PCE-910 manometer, the PCE-T390 four-channel thermometer and
// the LX 1108 light meter. Each takes its frames from the base frame window;
// a row gives its line, channels, names and timer intervals.
#pragma once

#include "drivers/instruments/MM_StreamMultimeter.h"

#include <array>

// A channel with names of its own (counted from 1; 0 ends the list).
struct TChannelName {
    Integer Channel = 0;
    const char* Long = nullptr;
    const char* Short = nullptr;
};

struct TSensorRow {
    TMeterLine Line;
    Integer Channels = 1;
    Cardinal WatchdogMs = 2000;
    Cardinal WindowMs = 200;
    Integer BufferSize = 256;
    std::array<TChannelName, 3> Names = {};
};

// The family's base: the row applied, no request (the instruments only
// listen).
class TSensorMeter : public TSerialMultimeter {
public:
    explicit TSensorMeter(const TSensorRow& row);
    void Request() override {}
};

class TAnemometer8903 : public TSensorMeter {
public:
    TAnemometer8903();
    // Channel 1 the number in positions 9-16; channel 2 that in 1-7 times
    // the factor of the prefix at position 7.
    void Decode() override;
};

class THygrometer8711 : public TSensorMeter {
public:
    THygrometer8711();
    // Channel 1 the number before "%" in positions 8-15, channel 2 that
    // before "C" (or "F") in positions 1-9.
    void Decode() override;
};

// Type 16 one channel, 18 two.
class TThermometer8851 : public TSensorMeter {
public:
    explicit TThermometer8851(Byte typeCode);
    // Positions 1-9 and 10-23, each holding "C" or "F", in order, up to the
    // first that does not.
    void Decode() override;
};

class TManometer82xxx : public TSensorMeter {
public:
    TManometer82xxx();
    // The frame's first number, at most 8 characters of it.
    void Decode() override;
};

class TSartoriusWaage : public TSensorMeter {
public:
    TSartoriusWaage();
    // With two channels or more: "Wert"/"Value"/"Valeur" ("Z") and "Ready" ("RDY").
    void SetKanalAnz(Integer n) override;
    // The first request, then one more.
    void SetPort(Integer n) override;
    // The weight in positions 3-10, negative with "-" at position 1; Ready
    // while positions 12-14 hold a unit.
    void Decode() override;
    // ESC "P" CR LF.
    void Request() override;
};

class TManometer910 : public TSensorMeter {
public:
    TManometer910();
    // A 16-character record: unit code, sign, point position, eight digits;
    // channel 1 in Pa, channel 2 in the instrument's unit.
    void Decode() override;
};

class TPCE_T390 : public TSensorMeter {
public:
    TPCE_T390();
    AnsiString RecordBuffer;         // received characters not yet cut into records
    AnsiString DisplayAccumulator;   // the display text being built over the four channels

    // A new port starts a new line of records.
    void SetPort(Integer n) override;
    // 16-character records, one per channel, each adding its entry to the
    // line; the record of channel 4 ends the line and shows it.
    void Decode() override;
};

class TLX1108 : public TSensorMeter {
public:
    TLX1108();
    // A 16-character frame: the count in positions 12-15, its range at 7,
    // Lux or Fc at 5; under- and overrange marks in the count.
    void Decode() override;
};
