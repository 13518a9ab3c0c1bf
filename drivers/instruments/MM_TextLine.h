// The meters that send their display as a short text line other than the
// fixed 14-character record: TPR506 blank-separated words, TVC350 an
// 11-character line in the meter's own character set after a two-byte
// request, TVC6x5 a line up to CR LF that it gathers itself, TGDM70x a
// stream of STX-delimited two-channel frames polled every 10 ms.
#pragma once

#include "drivers/instruments/MM_Multimeter.h"

// Type 2: 1200 7N2; the reading and "Overrange".
class TPR506 : public TSerialMultimeter {
public:
    TPR506();
    void Decode() override;
};

// Types 6 (request E0h FFh) and 8 (E0h 0Dh): 1200 8N1; the reading and
// "Overrange". The first request shortens the watchdog to 300 ms.
class TVC350 : public TSerialMultimeter {
public:
    explicit TVC350(Byte typeCode);
    void Decode() override;
    void Request() override;
    const Byte TypeCode;
};

// Type 13: 2400 8N1; one channel. The receive event gathers the line up to
// LF and decodes it at once, on the main thread.
class TVC6x5 : public TSerialMultimeter {
public:
    explicit TVC6x5(Byte typeCode);
    void Decode() override;
    void Request() override;
    void RxChar(Integer count) override;
};

// Types 3 (RTS on) and 19: 9600 8N1, 2048-byte buffers; two channels. No
// receive event: the watchdog turns every 10 ms, reads what came and decodes
// the newest complete frame between two STX; the values stay while the meter
// is silent, HasData falls after 1 s.
class TGDM70x : public TSerialMultimeter {
public:
    explicit TGDM70x(Byte typeCode);
    void Decode() override;
    void Request() override;
    void WatchdogTick() override;
    const Byte TypeCode;
    Integer SilentTicks = 0;
    AnsiString PollBuffer;   // from the last STX on
};
