// The port model every device driver is built from: a channel (TPin), a port
// (TIOPort: an ordered list of channels with the transfer hook, the timing
// helpers and its stream record) and the standard digital and analogue ports.
// Everything here runs on the main thread; the only interleaving is a
// driver's WaitMs, which keeps the whole circuit stepping.
#pragma once

#include "engine/DeviceInterfaces.h"
#include "engine/Publics.h"   // HexToWord, the drivers' address rows
#include "hardware/framework/RefusedBytes.h"
#include "platform/ClassRegistry.h"
#include "platform/SysTypes.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

class TDefault_Dlg;
struct TDeviceField;
class TReader;
class TStream;
class TWriter;

// Direction of a channel: what the hardware does with it.
enum : Byte {
    PinHardwareInput = 0,    // "Eingang": read onto a component output
    PinHardwareOutput = 1,   // "Ausgang": fed from a component input
};

// One channel of a port: a value in volts with its range, raw scaling, an
// optional running median and the time stamp of its last write.
class TPin {
public:
    static constexpr Integer DriverIntCount = 11;

    Integer Version = 1;
    AnsiString Description;   // "Bit 0"
    AnsiString ShortName;     // the component's pin label, "DO0"
    AnsiString Text;          // the value of a text channel
    Integer PortIndex = 0;
    Integer PinIndex = 0;
    Extended Min = 0;
    Extended Max = 0;
    bool Configurable = false;
    Extended Value = 0;
    bool Changed = false;
    // Driver scratch for sending only on change; never copied or stored.
    Extended LastSentValue = 0;
    Byte LastLevel = 0;
    AnsiString LastSentText;
    Word RawMin = 0;
    Word RawMax = 255;
    Extended Factor = 1;
    Extended Offset = 0;
    Byte Direction = PinHardwareInput;
    Byte DriverByte1 = 0;
    Byte DriverByte2 = 0;
    Byte ChannelMode = 0;     // 1: the pins editor offers the direction
    std::array<Integer, DriverIntCount> DriverInts{};
    std::vector<Extended> History;   // the last values, newest first
    Integer HistoryDepth = 0;        // values kept for the median; 0 = none
    bool Used = false;               // the component pin is wired
    Int64 TimeStamp = 0;             // performance counter of the last write

    // Stores with time stamp, Changed and history.
    void SetValue(Extended value);
    // The value, or the median of a history of more than two entries.
    Extended GetValue() const;
    void SetLogic(bool high) { SetValue(high ? 5.0L : 0.0L); }
    bool GetLogic() const { return GetValue() > 2.5L; }
    // Low only below 2.5, the reading of the active-low reset inputs: the
    // threshold itself and a value that is no number (NaN) are not low.
    bool ReadsLow() const { return GetValue() < 2.5L; }
    Integer GetInteger() const;   // rounded half to even

    Extended RawStep() const;
    // Clamped to RawMin..RawMax and rounded half to even; NaN gives RawMin.
    Integer GetRawValue() const;
    // Stores Min + RawStep * (raw - RawMin) directly: no history.
    void SetRawValue(Integer raw);

    bool TakeChanged();
    // Names, range, scaling, direction, the driver fields and the indexes;
    // not the value, text, history, depth, used flag or time stamp.
    void Assign(const TPin& other);

    // The channel record; writing turns a "^" of the description into a
    // blank, as the version mark follows it. Reading takes the names only when
    // asked (not into the present channels of a library file); it answers
    // the description and short name the record held.
    void WriteRecord(TWriter& writer);
    std::pair<AnsiString, AnsiString> ReadRecord(TReader& reader, bool takeNames);
    // Value and time stamp only: no Changed flag, no history (the masks).
    void StoreDirect(Extended value, Int64 now);

private:
    // Scratch of the median, kept so that a filtered read does not allocate.
    mutable std::vector<Extended> sorted_;
};

// A port's channels in order. A record may bring any channel count, so the
// list is reached only through guarded accessors: a channel index outside it
// gives a blank channel of the list's own, cleared at each such access, which
// reads 0 and takes what is written to nowhere. Walking the list gives each
// channel once; there is no element reference, raw iterator or index
// arithmetic that could step past its end.
class TChannelList {
public:
    class TIterator {
    public:
        using Inner = std::vector<std::unique_ptr<TPin>>::const_iterator;
        explicit TIterator(Inner at) : at_(at) {}
        TPin* operator*() const { return at_->get(); }
        TIterator& operator++()
        {
            ++at_;
            return *this;
        }
        bool operator==(const TIterator& other) const = default;

    private:
        Inner at_;
    };

    std::size_t size() const { return list_.size(); }
    bool empty() const { return list_.empty(); }
    // The channel at i, never null; the blank one outside the list.
    template <class I>
        requires std::integral<I> || std::is_enum_v<I>
    TPin* operator[](I i) const
    {
        if constexpr (std::is_enum_v<I>) {
            return (*this)[static_cast<std::underlying_type_t<I>>(i)];
        } else {
            return std::in_range<std::size_t>(i) && static_cast<std::size_t>(i) < list_.size()
                       ? list_[static_cast<std::size_t>(i)].get()
                       : Blank();
        }
    }
    template <class I>
        requires std::integral<I> || std::is_enum_v<I>
    TPin* at(I i) const
    {
        return (*this)[i];
    }
    TPin* front() const { return (*this)[0]; }
    TPin* back() const { return (*this)[static_cast<std::ptrdiff_t>(list_.size()) - 1]; }
    // The channel at i; nullptr outside the list.
    TPin* Find(Integer i) const
    {
        return i >= 0 && static_cast<std::size_t>(i) < list_.size() ? list_[static_cast<std::size_t>(i)].get() : nullptr;
    }
    TIterator begin() const { return TIterator(list_.begin()); }
    TIterator end() const { return TIterator(list_.end()); }

    void push_back(std::unique_ptr<TPin> pin) { list_.push_back(std::move(pin)); }
    void pop_back()
    {
        if (!list_.empty())
            list_.pop_back();
    }
    void clear() { list_.clear(); }
    // The channels for which pred(const TPin&) holds go.
    template <class P>
    void remove_if(P pred)
    {
        std::erase_if(list_, [&](const std::unique_ptr<TPin>& pin) { return pred(std::as_const(*pin)); });
    }
    // Fewer channels, or more blank ones.
    void resize(std::size_t n)
    {
        const std::size_t old = list_.size();
        list_.resize(n);
        for (std::size_t i = old; i < n; ++i)
            list_[i] = std::make_unique<TPin>();
    }

private:
    TPin* Blank() const
    {
        blank_ = TPin();
        return &blank_;
    }

    std::vector<std::unique_ptr<TPin>> list_;
    mutable TPin blank_;
};

// True on a falling edge of a channel's level; remembered takes the level.
inline bool TakeFallingEdge(Byte& remembered, bool high)
{
    const bool falling = remembered && !high;
    remembered = high;
    return falling;
}

// A port: channels in order, the per-step transfer hook; a hand-written record (a counted list of channel records).
class TIOPort : public TPersistent, public virtual IDevicePort {
    ZK_CLASS(TIOPort, TPersistent)

public:
    TIOPort();
    ~TIOPort() override;
    TIOPort(const TIOPort&) = delete;
    TIOPort& operator=(const TIOPort&) = delete;

    bool IsInputPort = false;
    bool IsCompiledRun = false;   // RunOnlyMode when the settings were opened
    bool IsSimulating = false;    // SimulationRunning at the same moment
    std::vector<AnsiString> Resources;
    TChannelList Pins;
    Integer Address = 0;          // I/O base, COM number, device index ... by driver
    AnsiString PortName;
    // The names the last record read held (in the language it was saved
    // in): the port's, none for a port not read from a record, and its
    // channels' descriptions and short names by index.
    std::optional<AnsiString> StoredName;
    std::vector<std::pair<AnsiString, AnsiString>> StoredPinNames;
    TDefault_Dlg* KonfigDialog = nullptr;   // while the settings dialog exists
    bool Running = false;
    bool Waiting = false;         // only inside WaitMs
    bool NoMessagePump = false;   // WaitMs lets no window message in
    Integer Version = 1;
    Integer LoadedVersion = 0;
    // The most channels a record may give the port (a record with more is
    // damaged): more than any port has, or, where the channels are the
    // device's own lines, as many as the device has.
    Integer ChannelLimit = 4096;
    Int64 IntervalMark = 0;
    Integer UsedCount = 0;

    // The driver's operations. Channel indexes outside the list read as 0.0,
    // empty or 0 and write nothing: a pin count may change during a run.
    virtual Integer getPinCount() const;
    virtual void MachEsJetzt() {}
    // What the port refused of what it received, the first time it is asked
    // after a refusal in this run (then nothing until the next run): the
    // hardware component asks after each step. Base: nothing.
    virtual std::optional<TRefusedReport> RefusedReport() { return std::nullopt; }
    virtual void setPinValue(Integer i, Extended value);
    virtual void setStringValue(Integer i, const AnsiString& text);
    virtual Extended getPinValue(Integer i);
    // The channel's logic level; an index outside the list reads low.
    bool PinHigh(Integer i) const;
    virtual Extended getOutputValue(Integer i);
    virtual AnsiString getStringInput(Integer i);
    virtual Int64 getTimeStamp(Integer i);
    virtual void resetValues();
    virtual void applyKonfigData();
    virtual void getKonfigData() {}
    // The settings that are fields of the record (DeviceFields.h): the
    // record is the fields before the port, the port's own record, the
    // fields after it. None here.
    virtual std::span<const TDeviceField> Fields() const;
    virtual void writeToStream(TStream& stream, TWriter& writer);
    virtual void readFromStream(TStream& stream, TReader& reader);
    // The port's own record: its name with the version, address, direction
    // and channels.
    void WritePortRecord(TWriter& writer);
    void ReadPortRecord(TReader& reader);
    virtual void clearPins();
    virtual void SimStart();
    virtual void SimStop();
    // Once per start, before SimStart.
    virtual void openDevice() {}
    // One line: PortName ": " and the address as 4 hex digits, or ": keine".
    virtual void getResources();
    virtual void startReceive() {}
    // 0: the I/O range is granted.
    virtual Integer claimPortRange() { return 0; }
    virtual void setInputUsed(Integer i, bool used);
    virtual void setOutputUsed(Integer i, bool used);

    // A new channel of direction 0 with value 0.0; SetInputPort afterwards
    // sets the directions of all of them.
    TPin& AddPin(const AnsiString& description, const AnsiString& shortName, Extended min, Extended max,
                 bool configurable);
    void SetInputPort(bool isInput);
    Integer CountUsedPins();
    // ms > 0: waits while the circuit keeps stepping through OnIdle and window
    // messages are processed; ms < 0: busy-waits |ms|. Returns early when the
    // port stops running.
    void WaitMs(double ms);
    // More than ms milliseconds since the mark; a true answer moves the mark.
    bool IntervalElapsed(Cardinal ms);
    void SetPinsFromMask16(Word mask);
    void SetPinsFromMask32(Cardinal mask);
    Word GetPinsAsMask16() const;
    Cardinal GetPinsAsMask32() const;
    Word GetPortChangedMask16();

    // A driver reaches its channels only through these: a record may bring
    // any channel count, and an index outside the list must not crash a run.
    // The channel at i; nullptr outside the list.
    TPin* PinAt(Integer i) const;
    // The channel at i; outside the list a blank channel of the port's own,
    // cleared at each such call: it reads 0 and what is written to it goes
    // nowhere.
    TPin& ChannelAt(Integer i) const;
    TPin& LastChannel() const { return ChannelAt(static_cast<Integer>(Pins.size()) - 1); }
};

// The standard ports; their names follow LanguageIndex when created.
class TDOutPort : public TIOPort {
    ZK_CLASS(TDOutPort, TIOPort)
public:
    TDOutPort();
};

class TDInPort : public TIOPort {
    ZK_CLASS(TDInPort, TIOPort)
public:
    TDInPort();
};

class TAOutPort : public TIOPort {
    ZK_CLASS(TAOutPort, TIOPort)
public:
    TAOutPort();
};

class TAInPort : public TIOPort {
    ZK_CLASS(TAInPort, TIOPort)
public:
    TAInPort();
};

// Driver helpers.
// An address as drivers show and store it: 4 upper-case hexadecimal digits.
AnsiString AddressHex(Integer address);
// x limited to min .. max: anything not at least min (NaN too) gives min.
Extended ClampValue(Extended x, Extended min, Extended max);
// A value for a box that takes any finite value as it is: NaN and minus
// infinity give min, plus infinity max.
Extended FiniteValue(Extended x, Extended min, Extended max);
Extended RoundToSignificant(Integer digits, Extended x);
// One byte into a reflected 0xA001 register; Modbus RTU seeds 0xFFFF.
Word Crc16ModbusStep(Byte value, Word crc);
// The warning that a vendor driver is missing, captioned with the device.
void ShowDriverMissing(const AnsiString& deviceName);
// Names a port's channels from 0: the term in the program's language and the
// number ("Ausgang 3"), the short name prefix and number ("DO3").
void NameChannels(TIOPort& port, const char* term, const char* prefix);
// Runs a rebuild of the port's pins that a stored setting asks for; the pins
// keep their stored values by position, so a record reads back as it was written.
void RebuildKeepingValues(TIOPort& port, const std::function<void()>& rebuild);
