// The meters that answer the request "D" with fixed 14-character text
// records, each one reading as the display shows it: mode letters (1-2),
// number (3-9), unit (10-13), carriage return. TMetex reads one or four
// records and an overrange channel; TME32 sends every request 400 ms late
// for the models that need a pause; TVC6x0 reads one record with its
// frequency quirk. The line, the channels and the frame window of every
// type code are a row.
#pragma once

#include "drivers/instruments/MM_Multimeter.h"

#include <mutex>

class TMetex : public TSerialMultimeter {
public:
    // Type 0: one record and "Overrange"; type 1: four records and
    // "Overrange"; any other code keeps the base decoder's line and channel.
    explicit TMetex(Byte typeCode);

    // Opens the port, then asks once more: two "D" go out.
    void SetPort(Integer n) override;
    // (KanalAnz - 1) records; an "OL" display keeps the readings and sets
    // the overrange channel.
    void Decode() override;
};

// Types 4, 5 and 11: one record and "Overrange"; the request goes out 400 ms
// after the last call, each call starting the pause anew.
class TME32 : public TMetex {
public:
    explicit TME32(Byte typeCode);
    ~TME32() override;

    void Request() override;

    TMMTimer RequestDelayTimer;

private:
    void SendDelayedRequest();

    // Requests come from the frame window's thread and the main thread; the
    // timer is restarted by one at a time. The handler sends the armed
    // request and stops the timer only when no restart is under way, so a
    // restart may wait for it.
    std::mutex delayLock_;
    std::atomic<bool> armed_{false};
};

// Type 7: one record, no overrange channel; "Hz" reads as "kHz" unless the
// mode is "FG".
class TVC6x0 : public TMetex {
public:
    explicit TVC6x0(Byte typeCode);
    void Decode() override;
};
