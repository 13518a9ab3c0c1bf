/*
 * Holds the channel values of a device port and turns them into volts, raw counts, logic levels,
 * bit masks and stream records. Values enter a channel through SetValue, which feeds the median
 * history, or through StoreDirect, which does not; readings leave through GetValue, on which the
 * integer, raw and mask readings are built. Saving and loading walk the same fields in the same
 * order, with a version number deciding whether the later channel fields are present. A run starts
 * with SimStart, which counts the wired channels before it sets Running, the flag that WaitMs also
 * watches.
 */
#include "hardware/framework/IO_Port.h"

#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FlagScope.h"
#include "platform/Messages.h"
#include "platform/Stream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>
#include <utility>

namespace {

// The channel and port records' history: version 1 brought the channels'
// scaling and driver fields (factor, offset, direction, driver bytes and
// numbers, mode); a port of an older record takes its channels' direction
// from the port's.
constexpr Integer ChannelFieldsVersion = 1;

// Reads of the performance counter a busy wait allows per millisecond: a read
// takes some 20 ns, so a running counter always ends the wait first.
constexpr double BusyWaitReadsPerMs = 200000;

// NaN sorts last, so a history holding one still has a strict order.
bool ValueBefore(Extended a, Extended b)
{
    // With one NaN the number comes first: (1, NaN) is true and (NaN, 1) false. Two NaNs give
    // false both ways, so they count as equal, as nth_element requires.
    return a < b || (!std::isnan(a) && std::isnan(b));
}

// The text before the first "^" and the decimal number after it (0 without).
std::pair<AnsiString, Integer> SplitVersion(const AnsiString& text)
{
    const std::size_t mark = text.find('^');
    if (mark == AnsiString::npos)
        return {text, 0};
    // "Bit 0^1" gives {"Bit 0", 1}. strtol answers 0 where no digits follow the mark, so such a
    // record is treated as version 0.
    return {text.substr(0, mark), static_cast<Integer>(std::strtol(text.c_str() + mark + 1, nullptr, 10))};
}

// The first "^" becomes a blank in the text itself, so the stored version
// mark stays the only one.
AnsiString WithVersion(AnsiString& text, Integer version)
{
    if (const std::size_t mark = text.find('^'); mark != AnsiString::npos)
        text[mark] = ' ';
    return text + "^" + std::to_string(version);
}

// Devices whose name the user chooses keep the stored one (a driver-system
// port is named after the subdevice chosen; a Phidgets port after the
// device's kind and counts when it was stored, with the pins stored).
bool KeepsStoredName(std::string_view className)
{
    static constexpr std::string_view named[] = {"TDMMInterface", "TDMMStringInterface", "THygrotecInterface",
                                                 "THID_DMM", "TSartoriusInterface", "TMIDIInterface",
                                                 "TMIDIReceiveInterface", "TMIDIThruInterface", "TTrumeter",
                                                 "TPCEInterface", "TIDSPort", "TPhidgets_DOutPort",
                                                 "TPhidgets_DInPort", "TPhidgets_Sensors", "TPhidgets_Encoders"};
    // A class not listed keeps the PortName it already has when a record is read; the stored name
    // then goes to StoredName alone.
    return std::find(std::begin(named), std::end(named), className) != std::end(named);
}

} // namespace

// ---- TPin

void TPin::StoreDirect(Extended value, Int64 now)
{
    TimeStamp = now;
    Value = value;
}

// Changed compares against the last written Value, not against the median, and is only ever set
// here; TakeChanged clears it. With a NaN on either side both comparisons are false, so the flag
// stays as it was.
void TPin::SetValue(Extended value)
{
    TimeStamp = QueryPerformanceCounter();
    if (value < Value || value > Value)
        Changed = true;
    Value = value;
    const auto depth = static_cast<std::size_t>(std::max<Integer>(HistoryDepth, 0));
    // The added places take the new value, so a filter switched on with depth 5 starts with five
    // equal entries and its median is right at once instead of climbing from 0.
    if (History.size() < depth)
        History.resize(depth, value);
    else if (History.size() > depth)
        History.erase(History.begin(), History.begin() + static_cast<std::ptrdiff_t>(History.size() - depth));
    if (!History.empty()) {
        // Turning the list by one brings the oldest entry to the front, where it is overwritten:
        // [3, 2, 1] with 4 becomes [1, 3, 2] and then [4, 3, 2].
        std::rotate(History.begin(), History.end() - 1, History.end());
        History.front() = value;
    }
}

// With a filter on, a single outlier vanishes: a history of 9, 1, 2 reads as 2. Each such read
// rewrites the shared scratch list, so it relies on all calls coming from one thread.
Extended TPin::GetValue() const
{
    if (History.size() <= 2)
        return Value;
    // nth_element reorders what it works on, and History must stay in order of time, so the median
    // is taken from a copy.
    sorted_.assign(History.begin(), History.end());
    // For an even count this is the upper of the two middle values: index 2 of 4, with no
    // averaging.
    const auto middle = sorted_.begin() + static_cast<std::ptrdiff_t>(sorted_.size() / 2);
    std::nth_element(sorted_.begin(), middle, sorted_.end(), ValueBefore);
    return *middle;
}

Integer TPin::GetInteger() const
{
    const Extended value = std::nearbyint(GetValue());
    // clamp does not catch NaN, and converting NaN to an integer is undefined, so it is answered
    // here.
    if (std::isnan(value))
        return 0;
    // The limits are applied before the cast because converting a value outside the integer's
    // range is undefined; 1e12 and plus infinity both give the largest Integer.
    return static_cast<Integer>(std::clamp<Extended>(value, std::numeric_limits<Integer>::min(),
                                                      std::numeric_limits<Integer>::max()));
}

// Value change per raw count: 0..5 on 0..255 gives 5/255, about 0.0196. RawMax must differ from
// RawMin, as their difference is the divisor.
Extended TPin::RawStep() const
{
    return (Max - Min) / (static_cast<Extended>(RawMax) - static_cast<Extended>(RawMin));
}

Integer TPin::GetRawValue() const
{
    // (value - Min) / RawStep with the step's division last, so that a value
    // halfway between two counts stays exactly halfway (2.5 V of 0..5 V on
    // 0..255 is 127.5 and rounds to 128).
    const Extended raw = (GetValue() - Min) * (static_cast<Extended>(RawMax) - RawMin) / (Max - Min) + RawMin;
    // Besides a NaN value, this catches 0/0: a new channel has Min, Max and Value at 0 and so
    // gives RawMin.
    if (std::isnan(raw))
        return RawMin;
    // Clamping needs RawMin not above RawMax. It comes before the cast, so an infinite quotient
    // ends at one of the limits.
    return static_cast<Integer>(std::nearbyint(std::clamp<Extended>(raw, RawMin, RawMax)));
}

// The raw count is not limited to RawMin..RawMax: 128 on 0..255 for 0..5 gives about 2.51, and 510
// would give 10. While History holds more than two entries, GetValue goes on answering its median,
// not the value stored here.
void TPin::SetRawValue(Integer raw)
{
    const Extended value = Min + RawStep() * (static_cast<Extended>(raw) - RawMin);
    // StoreDirect leaves Changed alone, so the comparison has to be made here, before Value is
    // overwritten.
    if (value < Value || value > Value)
        Changed = true;
    StoreDirect(value, QueryPerformanceCounter());
}

// Reads and clears in one step, so a change is reported once, to whichever caller asks first.
bool TPin::TakeChanged()
{
    const bool changed = Changed;
    Changed = false;
    return changed;
}

// The range is replaced while Value stays, so the value can lie outside the new Min..Max until the
// next write; GetRawValue limits its result in that case.
void TPin::Assign(const TPin& other)
{
    Description = other.Description;
    ShortName = other.ShortName;
    Min = other.Min;
    Max = other.Max;
    Configurable = other.Configurable;
    RawMin = other.RawMin;
    RawMax = other.RawMax;
    Factor = other.Factor;
    Offset = other.Offset;
    Direction = other.Direction;
    DriverByte1 = other.DriverByte1;
    DriverByte2 = other.DriverByte2;
    ChannelMode = other.ChannelMode;
    DriverInts = other.DriverInts;
    PinIndex = other.PinIndex;
    PortIndex = other.PortIndex;
}

// The order of these calls is the stream format and must match ReadRecord. Everything after RawMax
// belongs to version 1 records; a further field needs a higher version and its own check when
// reading.
void TPin::WriteRecord(TWriter& writer)
{
    writer.WriteString(WithVersion(Description, Version));
    writer.WriteString(ShortName);
    writer.WriteInteger(PortIndex);
    writer.WriteInteger(PinIndex);
    writer.WriteFloat(Min);
    writer.WriteFloat(Max);
    writer.WriteBoolean(Configurable);
    // With a filter on, the median is what gets stored; the history itself is not part of the
    // record.
    writer.WriteFloat(GetValue());
    writer.WriteInteger(RawMin);
    writer.WriteInteger(RawMax);
    writer.WriteFloat(Factor);
    writer.WriteFloat(Offset);
    writer.WriteInteger(Direction);
    writer.WriteInteger(DriverByte1);
    writer.WriteInteger(DriverByte2);
    writer.WriteInteger(ChannelMode);
    // No count is written ahead of these numbers, so a different DriverIntCount would shift
    // everything that follows in the stream.
    for (const Integer value : DriverInts)
        writer.WriteInteger(value);
}

std::pair<AnsiString, AnsiString> TPin::ReadRecord(TReader& reader, bool takeNames)
{
    auto [description, version] = SplitVersion(reader.ReadString());
    AnsiString shortName = reader.ReadString();
    // Must be copied before the names are moved into the channel below, or the answer would hold
    // emptied strings.
    std::pair<AnsiString, AnsiString> stored{description, shortName};
    if (takeNames) {
        Description = std::move(description);
        ShortName = std::move(shortName);
    }
    // Both numbers are dropped, but they have to be read to bring the reader to Min.
    reader.ReadInteger();   // port and pin index follow from the place of the record
    reader.ReadInteger();
    Min = reader.ReadFloat();
    Max = reader.ReadFloat();
    Configurable = reader.ReadBoolean();
    // Goes through SetValue, so a value that differs from the present one marks the channel as
    // changed and enters its history.
    SetValue(reader.ReadFloat());
    RawMin = static_cast<Word>(reader.ReadInteger());
    RawMax = static_cast<Word>(reader.ReadInteger());
    // A version 0 record ends at RawMax. Reading on would consume the start of the next channel,
    // so the remaining fields get their defaults and the method returns.
    if (version < ChannelFieldsVersion) {
        Factor = 1;
        Offset = 0;
        Direction = DriverByte1 = DriverByte2 = ChannelMode = 0;
        DriverInts.fill(0);
        return stored;
    }
    Factor = reader.ReadFloat();
    Offset = reader.ReadFloat();
    Direction = static_cast<Byte>(reader.ReadInteger());
    DriverByte1 = static_cast<Byte>(reader.ReadInteger());
    DriverByte2 = static_cast<Byte>(reader.ReadInteger());
    ChannelMode = static_cast<Byte>(reader.ReadInteger());
    for (Integer& value : DriverInts)
        value = reader.ReadInteger();
    return stored;
}

// ---- TIOPort

TIOPort::TIOPort() = default;

TIOPort::~TIOPort()
{
    // In a destructor the virtual call reaches this class's own clearPins, not an override.
    clearPins();
}

TPin* TIOPort::PinAt(Integer i) const
{
    return Pins.Find(i);
}

// All indexes outside the list share one blank channel, so a reference kept from such a call is
// wiped by the next one.
TPin& TIOPort::ChannelAt(Integer i) const
{
    return *Pins[i];
}

Integer TIOPort::getPinCount() const
{
    return static_cast<Integer>(Pins.size());
}

void TIOPort::setPinValue(Integer i, Extended value)
{
    if (TPin* pin = PinAt(i))
        pin->SetValue(value);
}

void TIOPort::setStringValue(Integer i, const AnsiString& text)
{
    if (TPin* pin = PinAt(i))
        pin->Text = text;
}

Extended TIOPort::getPinValue(Integer i)
{
    const TPin* pin = PinAt(i);
    return pin ? pin->GetValue() : 0.0L;
}

bool TIOPort::PinHigh(Integer i) const
{
    const TPin* pin = PinAt(i);
    return pin && pin->GetLogic();
}

// Goes through the virtual getPinValue, so a driver that overrides that one changes this answer as
// well.
Extended TIOPort::getOutputValue(Integer i)
{
    return getPinValue(i);
}

AnsiString TIOPort::getStringInput(Integer i)
{
    const TPin* pin = PinAt(i);
    return pin ? pin->Text : AnsiString();
}

Int64 TIOPort::getTimeStamp(Integer i)
{
    const TPin* pin = PinAt(i);
    return pin ? pin->TimeStamp : 0;
}

// Both the count and the write are virtual, so a driver's overrides see each zero. The count is
// asked again on each pass, as it may change meanwhile.
void TIOPort::resetValues()
{
    for (Integer i = 0; i < getPinCount(); ++i)
        setPinValue(i, 0.0L);
}

// The resource line is built from PortName and Address, so it is renewed once settings have been
// applied.
void TIOPort::applyKonfigData()
{
    getResources();
}

std::span<const TDeviceField> TIOPort::Fields() const
{
    return {};
}

void TIOPort::writeToStream(TStream&, TWriter& writer)
{
    WriteFields(*this, Fields(), TFieldPlace::BeforeDevice, writer);
    WritePortRecord(writer);
    WriteFields(*this, Fields(), TFieldPlace::AfterDevice, writer);
}

// Mirrors the three steps of writeToStream; a change of order in one needs the same change in the
// other.
void TIOPort::readFromStream(TStream&, TReader& reader)
{
    ReadFields(*this, Fields(), TFieldPlace::BeforeDevice, reader);
    ReadPortRecord(reader);
    ReadFields(*this, Fields(), TFieldPlace::AfterDevice, reader);
}

void TIOPort::WritePortRecord(TWriter& writer)
{
    writer.WriteString(WithVersion(PortName, Version));
    writer.WriteInteger(Address);
    writer.WriteBoolean(IsInputPort);
    // The count of the list written below, not getPinCount(), which a driver may override with
    // another number.
    writer.WriteInteger(static_cast<Integer>(Pins.size()));
    for (const auto& pin : Pins)
        pin->WriteRecord(writer);
}

void TIOPort::ReadPortRecord(TReader& reader)
{
    auto [name, version] = SplitVersion(reader.ReadString());
    LoadedVersion = version;
    // Copied first, because the name may be moved into PortName just below.
    StoredName = name;
    if (KeepsStoredName(ClassName()))
        PortName = std::move(name);
    Address = reader.ReadInteger();
    SetInputPort(reader.ReadBoolean());
    const Integer count = reader.ReadIntegerWithin(0, ChannelLimit, [this] {
        return PortName + ByLanguage(": Kanäle"_ansi, ": channels", " : canaux");
    });
    // A library file with the same channels keeps the names of the current
    // language; everything else takes the stored ones. The record is read into
    // this port's own list, so its own size decides: a device's getPinCount()
    // sums its ports, which a reader may have rebuilt while the list was freed.
    const bool takeNames = count != static_cast<Integer>(Pins.size()) || !LibraryLoading;
    // With 8 channels present and 8 in a library record, the channel objects stay and only their
    // settings are read. In all other cases they are destroyed and made anew, so pointers to them
    // end here and Used and HistoryDepth return to their defaults.
    if (takeNames) {
        clearPins();
        for (Integer i = 0; i < count; ++i)
            Pins.push_back(std::make_unique<TPin>());
    }
    StoredPinNames.clear();
    for (Integer i = 0; i < count; ++i) {
        TPin& pin = *Pins[static_cast<std::size_t>(i)];
        StoredPinNames.push_back(pin.ReadRecord(reader, takeNames));
        pin.PinIndex = i;
    }
    // Channels of an old record come out of ReadRecord with direction 0, input. Applying the
    // port's direction again after the loop turns those of an output port to 1.
    if (LoadedVersion < ChannelFieldsVersion)
        SetInputPort(IsInputPort);
}

void TIOPort::clearPins()
{
    Pins.clear();
}

// The count must come before Running is set, since CountUsedPins only answers the old number
// during a run. The last call moves the interval mark to the present, so the first interval is
// measured from the start.
void TIOPort::SimStart()
{
    CountUsedPins();
    Running = true;
    IntervalElapsed(0);
}

void TIOPort::SimStop()
{
    Running = false;
}

void TIOPort::getResources()
{
    // assign replaces the earlier lines, so repeated calls leave one. Address 888 shows as "0378";
    // 254 and below show "keine".
    Resources.assign(1, Address > 254 ? PortName + ": " + AddressHex(Address) : PortName + ": keine");
}

// Sets the same flag as setOutputUsed; neither looks at the channel's direction.
void TIOPort::setInputUsed(Integer i, bool used)
{
    if (TPin* pin = PinAt(i))
        pin->Used = used;
}

void TIOPort::setOutputUsed(Integer i, bool used)
{
    if (TPin* pin = PinAt(i))
        pin->Used = used;
}

// The channel lives on the heap, so the returned reference stays valid while more are added; it
// ends when the channel is removed or the list cleared.
TPin& TIOPort::AddPin(const AnsiString& description, const AnsiString& shortName, Extended min, Extended max,
                      bool configurable)
{
    auto pin = std::make_unique<TPin>();
    pin->Description = description;
    pin->ShortName = shortName;
    pin->Min = min;
    pin->Max = max;
    pin->Configurable = configurable;
    pin->SetValue(0.0L);
    Pins.push_back(std::move(pin));
    return *Pins.back();
}

void TIOPort::SetInputPort(bool isInput)
{
    IsInputPort = isInput;
    for (const auto& pin : Pins)
        pin->Direction = isInput ? PinHardwareInput : PinHardwareOutput;
}

Integer TIOPort::CountUsedPins()
{
    // During a run the count from the start is kept, and no channel is zeroed.
    if (Running)
        return UsedCount;
    UsedCount = 0;
    for (const auto& pin : Pins) {
        // An unwired channel that is not an output is set to 0, so a reading from an earlier run
        // does not linger; unwired outputs keep their value.
        if (pin->Used)
            ++UsedCount;
        else if (pin->Direction != PinHardwareOutput)
            pin->SetValue(0.0L);
    }
    return UsedCount;
}

// The first check is made with no time elapsed, so 0 ms returns at once, as does any call while
// Running is false.
void TIOPort::WaitMs(double ms)
{
    TFlagScope waiting(Waiting, true);
    const Int64 frequency = QueryPerformanceFrequency();
    const Int64 start = QueryPerformanceCounter();
    const double span = std::fabs(ms);
    // A busy wait also counts its reads of the counter, far more than a real
    // counter allows in the time: a counter that stands still ends it too.
    const double spins = span * BusyWaitReadsPerMs + 1;
    double spun = 0;
    for (Int64 now = start; static_cast<double>(now - start) / static_cast<double>(frequency) * 1000.0 < span && Running;
         now = QueryPerformanceCounter()) {
        // The busy wait skips idle work, messages and sleep, so the circuit stands still
        // meanwhile.
        if (ms <= 0) {
            if (++spun > spins)
                break;
            continue;
        }
        // Code reached from here runs in the middle of the driver's own call: it may stop the port
        // or change its channels before WaitMs returns, so the driver should look them up again
        // afterwards.
        if (OnIdle)
            OnIdle();
        if (!NoMessagePump)
            ProcessMessages();
        // Gives up the processor between rounds; in fast mode the loop runs without the pause.
        if (!SimSpeedFast)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// There is one mark per port, so two different intervals timed with it would disturb each other.
bool TIOPort::IntervalElapsed(Cardinal ms)
{
    const Int64 now = QueryPerformanceCounter();
    // A mark ahead of the counter would make the elapsed time negative and keep the answer false
    // until the counter caught up.
    if (IntervalMark > now)
        IntervalMark = now;
    const long double elapsedMs = static_cast<long double>(now - IntervalMark) * 1000.0L /
                                  static_cast<long double>(QueryPerformanceFrequency());
    if (elapsedMs <= ms)
        return false;
    // The mark moves to the present, not by ms, so a late call is not made up for: with 100 ms, a
    // true answer at 130 makes the next one possible only after 230.
    IntervalMark = now;
    return true;
}

// The upper half of the widened mask is 0, so channels 16 to 31 are set low.
void TIOPort::SetPinsFromMask16(Word mask)
{
    SetPinsFromMask32(mask);
}

void TIOPort::SetPinsFromMask32(Cardinal mask)
{
    // One reading of the clock gives all channels of the mask the same time stamp.
    const Int64 now = QueryPerformanceCounter();
    // Shifting a 32-bit value by 32 or more is undefined; the remainder avoids this, and channel
    // 32 takes bit 0 again.
    for (std::size_t i = 0; i < Pins.size(); ++i)
        Pins[i]->StoreDirect((mask >> (i % 32)) & 1u ? 5.0L : 0.0L, now);
}

Word TIOPort::GetPinsAsMask16() const
{
    return static_cast<Word>(GetPinsAsMask32() & 0xFFFFu);
}

Cardinal TIOPort::GetPinsAsMask32() const
{
    Cardinal mask = 0;
    // Channels from 32 on have no bit and are left out. A channel at exactly 2.5 gives 0, and a
    // filtered one counts with its median.
    for (std::size_t i = 0; i < Pins.size() && i < 32; ++i)
        if (Pins[i]->GetValue() > 2.5L)
            mask |= 1u << i;
    return mask;
}

// Asking clears the flags of the first 16 channels, so a second call right after gives 0; later
// channels keep theirs.
Word TIOPort::GetPortChangedMask16()
{
    Word mask = 0;
    for (std::size_t i = 0; i < Pins.size() && i < 16; ++i)
        if (Pins[i]->TakeChanged())
            mask |= static_cast<Word>(1u << i);
    return mask;
}

// ---- Standard ports

namespace {

void AddBits(TIOPort& port, const char* prefix)
{
    for (int n = 0; n < 8; ++n)
        port.AddPin("Bit " + std::to_string(n), prefix + std::to_string(n), 0.0L, 5.0L, false);
}

} // namespace

TDOutPort::TDOutPort()
{
    PortName = ByLanguage("Digitalausgänge"_ansi, "Digital outputs", "Sorties digitales");
    AddBits(*this, "DO");
    // Has to follow AddBits: AddPin creates channels as inputs, and this call turns those already
    // in the list.
    SetInputPort(false);
}

TDInPort::TDInPort()
{
    PortName = ByLanguage("Digitaleingänge"_ansi, "Digital inputs", "Entrées digitales"_ansi);
    AddBits(*this, "DI");
    SetInputPort(true);
}

// Starts without channels, so the direction set here reaches only the port. Channels added later
// are inputs until SetInputPort is called again.
TAOutPort::TAOutPort()
{
    PortName = ByLanguage("Analogausgänge"_ansi, "Analogue outputs", "Sorties analogiques");
    SetInputPort(false);
}

TAInPort::TAInPort()
{
    PortName = ByLanguage("Analogeingänge"_ansi, "Analogue inputs", "Entrées analogiques"_ansi);
    SetInputPort(true);
}

// ---- Helpers

void NameChannels(TIOPort& port, const char* term, const char* prefix)
{
    const AnsiString word = Translate(term);
    for (std::size_t n = 0; n < port.Pins.size(); ++n) {
        port.Pins[n]->Description = word + " " + std::to_string(n);
        port.Pins[n]->ShortName = prefix + std::to_string(n);
    }
}

// Values are saved first because the rebuild may destroy the channels. They are put back without
// touching Changed, time stamp or history. Going from 8 channels to 4 drops the last four values;
// going to 16 leaves the new eight as the rebuild made them.
void RebuildKeepingValues(TIOPort& port, const std::function<void()>& rebuild)
{
    std::vector<Extended> values;
    for (const auto& pin : port.Pins)
        values.push_back(pin->Value);
    rebuild();
    for (std::size_t i = 0; i < values.size() && i < port.Pins.size(); ++i)
        port.Pins[i]->Value = values[i];
}

AnsiString AddressHex(Integer address)
{
    char text[16];
    // Four digits is a minimum width: 888 gives "0378", while 0x12345 shows all five digits.
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(address));
    return text;
}


Extended ClampValue(Extended x, Extended min, Extended max)
{
    if (x > max)
        return max;
    // The negated test also holds for NaN, which x < min would let through.
    if (!(x >= min))
        return min;
    return x;
}

Extended FiniteValue(Extended x, Extended min, Extended max)
{
    return std::isfinite(x) ? x : ClampValue(x, min, max);
}

// Brings x to one digit before the point, rounds there and scales back: 1234.5 with 3 digits
// becomes 1.2345 with exponent 3, then 123 / 100 = 1.23, then 1230. Zero is returned early, as
// multiplying it by 10 would never reach 1; digits outside 1..11 leave x as it is.
Extended RoundToSignificant(Integer digits, Extended x)
{
    // An infinite or NaN value has no digits to keep: scaling it would never end.
    if (digits < 1 || digits > 11 || x == 0 || !std::isfinite(x))
        return x;
    int exponent = 0;
    while (std::fabs(x) >= 10) {
        x /= 10;
        ++exponent;
    }
    while (std::fabs(x) < 1) {
        x *= 10;
        --exponent;
    }
    const Extended scale = std::pow(10.0L, digits - 1);
    x = std::nearbyint(x * scale) / scale;
    return x * std::pow(10.0L, exponent);
}

// Feed the bytes in order, passing each result on as the next crc. The lowest bit goes first:
// value 1 with crc 0 gives 0xA001 after the first bit, 0xF001 after the second and 0xC0C1 after
// all eight.
Word Crc16ModbusStep(Byte value, Word crc)
{
    crc ^= value;
    for (int bit = 0; bit < 8; ++bit)
        crc = (crc & 1u) ? static_cast<Word>((crc >> 1) ^ 0xA001u) : static_cast<Word>(crc >> 1);
    return crc;
}

void ShowDriverMissing(const AnsiString& deviceName)
{
    MessageBox(ByLanguage<const char*>(
                   "Für dieses Gerät ist der Treiber des Herstellers erforderlich.\rInstallieren Sie die Software des "
                   "Geräteherstellers"_ansi,
                   "This device needs a device driver.\rInstall the software delivered from the device manufacturer.",
                   "Installez le logiciel depuis le CD livré avec le module."_ansi),
               deviceName, MB_OK | MB_ICONWARNING);
}
