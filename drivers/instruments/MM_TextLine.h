// The meters that send their display as a short text line other than the
// fixed 14-character record: TPR506 blank-separated words, TVC350 an
// 11-character line in the meter's own character set after a two-byte
// request, TVC6x5 lines up to CR LF on the receive event, TGDM70x a stream
// of STX-delimited two-channel frames polled every 10 ms.
#pragma once

#include "drivers/instruments/MM_Multimeter.h"

// Off the shared framer: its lines have no length and only CR ends them, so
// a lost or garbled CR would join two lines into one its decode reads; its
// frame is the reply the base frame window collects after its request.
// Type 2: 1200 7N2, asked with "D"; the reading and "Overrange".
class TPR506 : public TMeterDecoder {
public:
    void SetChannels(TMultimeter& meter) const override;
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
};

// Its answer is what the base frame window collects after its request:
// longer than 11 characters, the 11th a blank or "z".
// Types 6 (request E0h FFh) and 8 (E0h 0Dh): 1200 8N1, watched every
// 300 ms; the reading and "Overrange".
class TVC350 : public TMeterDecoder {
public:
    void SetChannels(TMultimeter& meter) const override;
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
};

// Off the shared framer: a line longer than its limit is dropped whole, which no framer mode does.
// Type 13: 2400 8N1, never asked; one channel. Every line up to LF is a
// frame, read on the main thread as it comes; what follows the last LF is
// the start of the next line.
class TVC6x5 : public TMeterDecoder {
public:
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
};

// Off the shared framer: each poll reads only the newest frame between two STX, older ones are skipped.
// Types 3 (RTS on) and 19: 9600 8N1, 2048-byte buffers, never asked; two
// channels. Polled every 10 ms: the newest complete frame between two STX
// is decoded, the bytes from the last STX on wait for the next poll. The
// values stay while the meter is silent, HasData falls after 1 s.
class TGDM70x : public TMeterDecoder {
public:
    void SetChannels(TMultimeter& meter) const override;
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
};

// The lines, by type code.
extern const TMeterLineRow PR506Line;       // 2
extern const TMeterLineRow VC350OldLine;    // 6
extern const TMeterLineRow VC350NewLine;    // 8
extern const TMeterLineRow VC6x5Line;       // 13
extern const TMeterLineRow GDM703Line;      // 3
extern const TMeterLineRow GDM70xLine;      // 19
