// The platform's MIDI ports: the devices it offers for input and output,
// opened by device id (the position in its list), short messages in and out
// as 32-bit words (byte 0 status, byte 1 data 1, byte 2 data 2), and a
// connection of an input to an output inside the platform (MIDI thru).
// The desktop's own backend is the ALSA sequencer; tests install a fake.
#pragma once

#include "platform/SysTypes.h"

#include <functional>
#include <vector>

// Runs on the backend's input thread, never on the main thread.
using TMidiInputHandler = std::function<void(Cardinal message)>;

class TMidiBackend {
public:
    virtual ~TMidiBackend() = default;
    virtual std::vector<AnsiString> InputNames() = 0;
    virtual std::vector<AnsiString> OutputNames() = 0;
    // A handle above 0, or 0 when the device cannot be opened. The handler
    // runs until CloseInput has returned, never after.
    virtual Integer OpenInput(Integer id, TMidiInputHandler handler) = 0;
    virtual void CloseInput(Integer handle) = 0;
    virtual Integer OpenOutput(Integer id) = 0;
    virtual void CloseOutput(Integer handle) = 0;
    // A handle of 0 or one not open sends nothing.
    virtual void SendShort(Integer handle, Cardinal message) = 0;
    // Everything arriving at the input goes to the output, without the program.
    virtual void Connect(Integer input, Integer output) = 0;
    virtual void Disconnect(Integer input, Integer output) = 0;
};

// The installed backend, else the ALSA sequencer's.
TMidiBackend& MidiBackend();
// Tests install their own; nullptr goes back to the platform's.
void SetMidiBackend(TMidiBackend* backend);

// The number of data bytes that follow a status byte (0, 1 or 2); -1 for a
// byte that is no status byte of a short message (data, 0xF0 and 0xF7).
int MidiDataBytes(Byte status);

// Cuts a byte stream from a MIDI port into short messages: running status,
// real-time bytes (0xF8 and above) between the data of another message, and
// system-exclusive blocks and stray data bytes skipped.
class TMidiByteParser {
public:
    // Calls deliver for every complete short message the bytes finish.
    void Feed(const Byte* bytes, std::size_t count, const std::function<void(Cardinal)>& deliver);
    void Reset();

private:
    Byte status_ = 0;         // the running status; 0 = none
    Byte data_[2] = {};
    int have_ = 0;
    bool inSysEx_ = false;
};

// The bytes of a short message as they go on the wire: the status and its
// data bytes (1 to 3 bytes); none for a word whose status byte is no status.
std::vector<Byte> MidiMessageBytes(Cardinal message);
