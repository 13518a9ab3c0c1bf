// The meters that answer the request "D" with fixed 14-character text
// records, each one reading as the display shows it: mode letters (1-2),
// number (3-9), unit (10-13), carriage return. TMetex reads one or four
// records and an overrange channel; TVC6x0 reads one record with its
// frequency quirk. Every one of them is asked twice when its port opens;
// the ME-22/32/42 (types 4, 5, 11) get every request 400 ms after the last
// call, each call starting the pause anew. The line of each type code is a
// row.
#pragma once

#include "drivers/instruments/MM_Multimeter.h"

// An answer is what one frame window collects; one of another length than
// its records changes nothing.
// Type 0: one record and "Overrange"; type 1: four records and "Overrange";
// types 4, 5 and 11: one record and "Overrange".
class TMetex : public TMeterDecoder {
public:
    explicit TMetex(Byte typeCode);
    void SetChannels(TMultimeter& meter) const override;
    // A frame of exactly the records; an "OL" display keeps the readings and
    // sets the overrange channel.
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;

private:
    const Integer records_;
};

// Type 7: one record, no overrange channel; "Hz" reads as "kHz" unless the
// mode is "FG".
class TVC6x0 : public TMeterDecoder {
public:
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
};

// The lines, by type code.
extern const TMeterLineRow MetexLine;        // 0: 1200 baud
extern const TMeterLineRow Metex4660Line;    // 1: 9600 baud
extern const TMeterLineRow ME22Line;         // 4: 2400 baud, the pause
extern const TMeterLineRow ME32Line;         // 5 and 11: 600 baud, the pause, a 400 ms window
extern const TMeterLineRow VC6x0Line;        // 7: 4800 baud
