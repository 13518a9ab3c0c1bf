// Wave input as the system's wave-input service offers it: devices by
// number, an open device records into the buffers queued to it, one after the
// other, and marks each full one done; the caller polls the flags (no
// callback). The backend is replaceable (tests feed samples through a fake
// capture source); the desktop's records through Qt Multimedia. Everything
// runs on the main thread: the recorded data arrives through the event loop.
#pragma once

#include "platform/SysTypes.h"

#include <memory>
#include <vector>

// Buffer flags (Windows numbers).
inline constexpr Cardinal WHDR_DONE = 0x01;
inline constexpr Cardinal WHDR_PREPARED = 0x02;
inline constexpr Cardinal WHDR_INQUEUE = 0x10;

// 16-bit PCM samples, interleaved.
struct TWaveFormat {
    Word Channels = 2;
    Cardinal SamplesPerSec = 44100;
    Word BitsPerSample = 16;
    Word BlockAlign() const { return Word(Channels * BitsPerSample / 8); }
    Cardinal AvgBytesPerSec() const { return SamplesPerSec * BlockAlign(); }
};

struct TWaveHeader {
    Byte* Data = nullptr;
    Cardinal BufferLength = 0;    // bytes to record
    Cardinal BytesRecorded = 0;
    Cardinal Flags = 0;
};

// An open device; destroying it resets and closes the device.
class TWaveInDevice {
public:
    virtual ~TWaveInDevice() = default;
    // Queues a prepared buffer (sets WHDR_INQUEUE, clears WHDR_DONE); false
    // for one that is not prepared or already queued.
    virtual bool AddBuffer(TWaveHeader& header) = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // Stops and hands back every queued buffer marked done.
    virtual void Reset() = 0;
};

class TWaveInBackend {
public:
    virtual ~TWaveInBackend() = default;
    // The product names, in device-number order.
    virtual std::vector<AnsiString> DeviceNames() = 0;
    // nullptr and the reason when the device cannot be opened.
    virtual std::unique_ptr<TWaveInDevice> Open(Integer device, const TWaveFormat& format, AnsiString& error) = 0;
};

// The backend while set (tests); nullptr restores the desktop's.
void SetWaveInBackend(TWaveInBackend* backend);
TWaveInBackend& WaveInBackend();

// What the devices share: the queue that recorded bytes fill in order.
class TWaveInQueue : public TWaveInDevice {
public:
    ~TWaveInQueue() override;
    bool AddBuffer(TWaveHeader& header) override;
    void Reset() override;
    // Bytes recorded: they fill the queued buffers in order; what finds no
    // buffer is lost, as with the service.
    void Deliver(const Byte* data, std::size_t size);

private:
    std::vector<TWaveHeader*> queue_;
};

// Marking a buffer prepared, and unprepared again (not while it is queued).
void PrepareWaveHeader(TWaveHeader& header);
bool UnprepareWaveHeader(TWaveHeader& header);
