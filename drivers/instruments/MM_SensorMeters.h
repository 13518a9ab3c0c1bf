// Decoders of instruments that are not multimeters but speak through the
// instrument device: the HYGROSENS anemometer, hygrometer, thermometers and
// one-number instruments (manometers, sound level, pH/mV), the Sartorius
// balance, the PCE-910 manometer, the PCE-T390 four-channel thermometer and
// the LX 1108 light meter. Each takes the frames of its line's frame window;
// a line row per protocol gives the line and its timer intervals. The
// instruments send text: a frame holding a zero byte, or digits that are
// not digits, is damaged and changes nothing.
#pragma once

#include "drivers/instruments/MM_Multimeter.h"

// The lines. The instruments send unasked, but for the balance.
// 2400 8N1, watched every 3 s.
extern const TMeterLineRow AnemometerLine;
// 1200 7N1, a 300 ms window, watched every 3 s.
extern const TMeterLineRow HygrometerLine;
// 2400 8N1: the thermometers 8851/8856 and the manometers 82...
extern const TMeterLineRow GaugeLine;
// 1200 7O1; asks with ESC "P" CR LF, twice when its port opens.
extern const TMeterLineRow SartoriusLine;
// 9600 8N1: the PCE-910 and the PCE-T390.
extern const TMeterLineRow PceLine;
extern const TMeterLineRow Pce910Line;
// 9600 8N1 with 2048-byte buffers, in the multimeter line mode.
extern const TMeterLineRow LX1108Line;

// The family's decoders: a number of channels with the default names.
class TSensorDecoder : public TMeterDecoder {
public:
    explicit TSensorDecoder(Integer channels) : channels_(channels) {}
    void SetChannels(TMultimeter& meter) const override;

private:
    const Integer channels_;
};

// Off the shared framer: nothing but the pause after a burst marks its frames (no length, end or
// field of its own), so the base frame window hands it each burst as one frame.
class TAnemometer8903 : public TSensorDecoder {
public:
    TAnemometer8903() : TSensorDecoder(2) {}
    // Channel 1 the number in positions 9-16; channel 2 that in 1-7 times
    // the factor of the prefix at position 7.
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
};

// Off the shared framer: nothing but the pause after a burst marks its frames (no length, end or
// field of its own), so the base frame window hands it each burst as one frame.
class THygrometer8711 : public TSensorDecoder {
public:
    THygrometer8711() : TSensorDecoder(2) {}
    // Channel 1 the number before "%" in positions 8-15, channel 2 that
    // before "C" (or "F") in positions 1-9.
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
};

// Off the shared framer: nothing but the pause after a burst marks its frames (no length, end or
// field of its own), so the base frame window hands it each burst as one frame.
// Type 16 one channel, 18 two.
class TThermometer8851 : public TSensorDecoder {
public:
    explicit TThermometer8851(Byte typeCode) : TSensorDecoder(typeCode == 18 ? 2 : 1) {}
    // Positions 1-9 and 10-23, each holding "C" or "F", in order, up to the
    // first that does not.
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
};

// Off the shared framer: nothing but the pause after a burst marks its frames (no length, end or
// field of its own), so the base frame window hands it each burst as one frame.
class TManometer82xxx : public TSensorDecoder {
public:
    TManometer82xxx() : TSensorDecoder(1) {}
    // The frame's first number, at most 8 characters of it.
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
};

// Off the shared framer: nothing but the pause after its reply marks a frame (no length, end or
// field of its own), so its frame is what the base frame window collects after its request.
class TSartoriusWaage : public TSensorDecoder {
public:
    TSartoriusWaage() : TSensorDecoder(2) {}
    // "Wert"/"Value"/"Valeur" ("Z") and "Ready" ("RDY").
    void SetChannels(TMultimeter& meter) const override;
    // The weight in positions 3-10, negative with "-" at position 1; Ready
    // while positions 12-14 hold a unit.
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
};

// Its record is what the frame window collects.
class TManometer910 : public TSensorDecoder {
public:
    TManometer910() : TSensorDecoder(2) {}
    // The first 16 characters of a frame of at least 16: unit code, sign,
    // point position, eight digits; channel 1 in Pa, channel 2 in the
    // instrument's unit. The frame is used up.
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
};

// Its bytes come through the frame window and are cut into records.
class TPCE_T390 : public TSensorDecoder {
public:
    TPCE_T390() : TSensorDecoder(4) {}
    TDeviceBytes RecordBuffer;       // received bytes not yet cut into records
    AnsiString DisplayAccumulator;   // the display text being built over the four channels

    // 16-character records, one per channel, found by their fields; each
    // adds its entry to the line, the record of channel 4 ends the line and
    // shows what came of it.
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
    // A new port starts a new line.
    void Reset() override;
};

// Off the shared framer: nothing but the pause after a burst marks its frames (no length, end or
// field of its own), so the base frame window hands it each burst as one frame.
class TLX1108 : public TSensorDecoder {
public:
    TLX1108() : TSensorDecoder(4) {}
    // "Overrange" ("O"), "Underrange" ("U") and "Lux/Fc" ("Lux") after the
    // reading.
    void SetChannels(TMultimeter& meter) const override;
    // A 16-character frame: the count in positions 12-15, its range at 7,
    // Lux or Fc at 5; under- and overrange marks in the count.
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
};
