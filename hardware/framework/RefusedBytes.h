// What a device refused of what it received: bytes that made no record of
// its protocol (a reception that started inside one, a byte lost, added or
// garbled), replies it gave up on, bytes that answered nothing. The device
// counts in its step and goes on; the hardware component asks after the
// step and tells once per run, so a report never cuts a step.
#pragma once

#include "platform/SysTypes.h"

#include <cstddef>
#include <optional>

// The text the hardware component shows under the device's name.
struct TRefusedReport {
    enum class TSource : unsigned char {
        Line,      // a line or a cable the device listens to
        Network,   // a peer on the network
    };
    TSource Source = TSource::Line;
    // What happened: the text names the reason.
    enum class TReason : unsigned char {
        Damaged,    // bytes that made no reply or record: incomplete or surplus
        NoAnswer,   // requests whose answer did not come at all
        NoPort,     // no line behind the device's COM number
    };
    TReason Reason = TReason::Damaged;
    AnsiString Detail;
};

class TRefusedBytes {
public:
    // A new run: nothing dropped, nothing told.
    void Start();
    void Add(std::size_t bytes) { count_ += bytes; }
    std::size_t Count() const { return count_; }
    // The report the first time it is asked after bytes were dropped in this
    // run, then none; record names the device's record ("of the anemometer").
    std::optional<TRefusedReport> Report(const char* record);

private:
    std::size_t count_ = 0;
    bool told_ = false;
};
