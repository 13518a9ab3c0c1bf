// The MIDI devices: "MIDI OUT" sends one kind of message built from its
// inputs, "MIDI IN" puts received messages of one kind on its outputs, each
// announced by a pulse of its "|CLK" output, and "MIDI THRU" connects a MIDI
// input to a MIDI output inside the platform. A device has at most one port,
// chosen by its message type; the program-wide administrator opens every
// platform device once for all devices that use it and hands received
// messages from the platform's input thread to the receive ports' queues,
// which the step empties one message per clock pulse.
#pragma once

#include "hardware/framework/IO_Interface.h"
#include "platform/HandOffQueue.h"

#include <atomic>
#include <mutex>
#include <vector>

// Status OR data 1 shl 8 OR data 2 shl 16.
constexpr Cardinal MakeMidiShortMessage(Byte status, Byte data1, Byte data2)
{
    return Cardinal(status) | Cardinal(data1) << 8 | Cardinal(data2) << 16;
}
// Rounded half to even and clamped to 0..15, 0..127 and 0..16383.
Integer ClampMidiChannel(Extended value);
Integer ClampMidiData(Extended value);
Integer MidiValue14(Extended value);

// The message kinds a port is made for: the six channel messages and the
// system messages by the low nibble of their status byte.
enum class TMidiKind : Byte {
    Note, PolyAftertouch, ControlChange, ProgramChange, ChannelAftertouch, Pitchwheel, Others
};

// A port of a MIDI device: the channels of one message kind, the last one the
// clock. Send ports (component inputs) send on changes and on a falling
// clock; receive ports (component outputs, the filter channels inputs while
// their filter is on) announce each queued message with a clock pulse.
class TMidiPort : public TIOPort {
    ZK_CLASS(TMidiPort, TIOPort)

public:
    TMidiPort();
    // kind Others takes the system kind (the status byte's low nibble).
    TMidiPort(bool receive, TMidiKind kind, Byte systemKind = 10);

    bool ChannelFilter = false;
    bool DataFilter = false;
    Integer MidiHandle = 0;
    bool ClockEdge = false;
    bool LastClockLevel = true;
    Byte PulseCountdown = 0;
    Integer LastSent = 0;   // send ports; kept across starts

    bool IsReceive() const { return receive_; }
    TMidiKind Kind() const { return kind_; }
    Byte SystemKind() const { return systemKind_; }
    TPin* ClockPin() const { return PinAt(static_cast<Integer>(Pins.size()) - 1); }
    bool HasDataFilter() const;
    // Main thread: a new system kind rebuilds the channels and the name.
    void SetSystemKind(Byte kind);

    // The platform's input thread: the message joins the queue when this
    // port accepts it.
    virtual void QueueMessage(Cardinal message);
    // The step: the message's values onto the channels.
    virtual void OutputMessage(Cardinal message);
    virtual void SetChannelFilter(bool on);
    virtual void SetDataFilter(bool on);

    void MachEsJetzt() override;
    void SimStart() override;
    std::size_t QueuedCount() const { return Queue.Size(); }

protected:
    THandOffQueue<Cardinal> Queue;

private:
    void BuildChannels();
    void ClockStep();
    void Send();
    // What QueueMessage compares against, published by the main thread:
    // -1 lets every channel or data byte through.
    void PublishFilters();
    TPin* Channel(const char* shortName) const;
    void SetOutput(const char* shortName, Extended value, bool filtered);

    bool receive_ = false;
    TMidiKind kind_ = TMidiKind::Note;
    Byte systemKind_ = 10;
    std::atomic<int> acceptChannel_{-1};
    std::atomic<int> acceptData_{-1};
};

class TMIDIInterface;

// One user of a platform MIDI device.
struct TMidiClient {
    TMIDIInterface* Interface = nullptr;
    Integer DeviceId = 0;
    Integer Handle = 0;
};

// Opens each platform device once for all its users; the input thread hands
// received messages to the ports of the devices listening on that device.
class TMidiAdministrator {
public:
    std::vector<TMidiClient> InClients;    // guarded by the lock: Dispatch reads them
    std::vector<TMidiClient> OutClients;   // main thread only

    Integer OpenInput(TMIDIInterface* device, Integer id);
    void CloseInput(TMIDIInterface* device);
    Integer OpenOutput(TMIDIInterface* device, Integer id);
    void CloseOutput(TMIDIInterface* device);
    // The platform's input thread.
    void Dispatch(Integer id, Cardinal message);
    std::size_t InClientCount() const;

private:
    mutable std::mutex lock_;
};
TMidiAdministrator& MidiAdministrator();

// The short message handed by the platform for device id.
void MidiInputCallback(Integer id, Cardinal message);

// The three devices are rows of one class: the row tells OUT, IN and THRU.
// Its record is written by hand: the filters are stored only where the
// stored message type makes a port, so their presence depends on a value
// of the same record.
class TMIDIInterface : public TIOInterface {
    ZK_ROW_BASE_CLASS(TMIDIInterface, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    enum TRole : Byte { SendRole, ReceiveRole, ThruRole };

    TMIDIInterface();
    explicit TMIDIInterface(const TDeviceRow& row);
    ~TMIDIInterface() override;

    Byte MessageType = 1;
    std::vector<AnsiString> TypeList;
    Integer MsgIndex = 0;             // the settings' "MSG" row
    Integer InHandle = 0;
    Integer OutHandle = 0;
    Integer ThruOutput = 0;           // "Thru to": the output number, 0 = none
    bool ChannelFilterCopy = false;   // the settings' check rows
    bool DataFilterCopy = false;

    TRole Role() const { return role_; }
    TMidiPort* Port() const;

    void SetMessageType(Byte type);
    void OpenMidi();
    void CloseMidi();
    void MessageTypeChanged();

    void SimStart() override;
    void SimStop() override;
    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;

private:
    TRole role_ = SendRole;
};

constexpr Integer MidiMessageTypes = 15;
// The names of the "MSG" row, by message type.
const std::vector<AnsiString>& MidiTypeNames();
// The system kind of message types 6..14.
Byte MidiTypeKind(Byte type);

std::vector<const TDeviceRow*> MidiRows();
