/*
 * Reads three kinds of serial instruments and puts their readings on input channels. A table row
 * ties a device's line settings to the function that makes its port, and the device object builds
 * its one port from that row. Two of the ports alternate between sending a request and gathering
 * the answer over several steps; the third sends nothing and cuts records out of the incoming
 * stream. In all three, ReplyBytes carries unfinished input from step to step, and free functions
 * decode it without touching the port. Decoded values reach the pins by index, so a constructor's
 * pin order and its decoder's order must change together.
 */
#include "drivers/vendors/common/IO_SerialMeters.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/Clock.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// A function template gives each port type a plain function of the same signature, so a constant
// table row can hold it as a pointer in MakePort.
template <class Port>
std::unique_ptr<TSerialPort> Make()
{
    return std::make_unique<Port>();
}

// The first row is also the device that the default constructor of TSerialMeterInterface builds,
// so putting another row in front changes that default.
const TSerialMeterRow Rows[] = {
    {.Module = {.Device = {.Class = DeviceRowClass<TSerialMeterInterface>("TLCR4080"),
                           .PortName = {"Voltcraft LCR 4080"},
                           .Praefix = "LCR4080-",
                           .BiboName = {"Voltcraft\rLCR 4080"},
                           .Beschriftung = {"Voltcraft LCR 4080"},
                           .HelpContext = 37040},
                .Line = {.Baud = 1200, .DataBits = TDataBits::_7, .Parity = TParity::Even}},
     .MakePort = &Make<TLCR4080DataPort>},
    {.Module = {.Device = {.Class = DeviceRowClass<TSerialMeterInterface>("TAN80"),
                           .PortName = {"Voltcraft AN-80"},
                           .Praefix = "AN80-",
                           .BiboName = {"Voltcraft AN-80\rAnemometer"},
                           .Beschriftung = {"Voltcraft AN-80"},
                           .HelpContext = 37040,
                           .ListAtEnd = 1},
                .Line = {.Baud = 9600}},
     .MakePort = &Make<TAN80Port>},
    {.Module = {.Device = {.Class = DeviceRowClass<TSerialMeterInterface>("THTronic_USB_Modul"),
                           .PortName = {"H-TRONIC USB"},
                           .Praefix = "HTR",
                           .BiboName = {"H-TRONIC USB"},
                           .Beschriftung = {"H-TRONIC USB"},
                           .HelpContext = 37040,
                           .ListAtEnd = 1},
                .Line = {.Baud = 115200}},
     .MakePort = &Make<THTronic_USB_ModulAInPort>},
};

// At most this many bytes are taken from the line in one step.
constexpr std::size_t StepReadLimit = 101;

// ---- The LCR meter's reply

Byte At(const TDeviceBytes& reply, std::size_t i)
{
    // Lets the decoders use fixed offsets without length checks of their own. A missing byte
    // counts as 0, which matches no code letter, so the flags made from it come out as off.
    return i < reply.Size() ? reply[i] : 0;
}

// Digits (low nibbles) of bytes first..first+count-1 with the point standing
// as character p of the text (p = 1 before the first digit, beyond the last
// digit no point).
Extended Reading(const TDeviceBytes& reply, std::size_t first, std::size_t count, Integer p)
{
    // The low nibble turns an ASCII digit into its value ('7' is 0x37, giving 7). A byte that is
    // no digit is not rejected: its nibble, up to 15, is added like a digit.
    Extended digits = 0;
    for (std::size_t i = 0; i < count; ++i)
        digits = digits * 10 + (At(reply, first + i) & 0x0F);
    // With five digits 12345 and p = 3 there are 5 + 1 - 3 = 3 decimals, so the result is 12.345;
    // p = 6 leaves none and gives 12345.
    const Integer decimals = static_cast<Integer>(count) + 1 - p;
    return decimals > 0 ? digits / std::pow(10.0L, decimals) : digits;
}

// The point of a four-digit reading by its code character.
Integer SubPoint(Byte code)
{
    // For the digits 1234 the codes '1', '2' and '3' give 123.4, 12.34 and 1.234. Any other code,
    // the overload code '9' included, puts the point in front: 0.1234.
    switch (code) {
    case '1':
        return 4;
    case '2':
        return 3;
    case '3':
        return 2;
    default:
        return 1;
    }
}

// Gives the point position for the five main digits, as Reading expects it. The tables are indexed
// by range and belong with those in MainFactor: when the point jumps back to the left, the factor
// steps up. For 'A' and 'C' with digits 12345, range 3 gives 1234.5 * 1E-9 and range 4 gives
// 12.345 * 1E-6.
Integer MainPoint(Byte frequency, Byte function, Integer range)
{
    static constexpr Integer ALC[] = {5, 3, 4, 5, 3, 4, 5};
    static constexpr Integer AR[] = {3, 4, 5, 3, 4, 5, 3};
    static constexpr Integer BL[] = {3, 4, 5, 3, 4, 5, 6};
    static constexpr Integer BCR[] = {3, 4, 5, 3, 4, 5, 3};
    // The range comes from a low nibble and can be as high as 15, so this check keeps the table
    // access in bounds. MainFactor has the same one; together they turn the digits 12345 into
    // 0.12345.
    if (range < 0 || range > 6)
        return 1;
    if (frequency == 'A' && (function == 'L' || function == 'C'))
        return ALC[range];
    if (frequency == 'A' && function == 'R')
        return AR[range];
    if (frequency == 'B' && function == 'L')
        return BL[range];
    if (frequency == 'B' && (function == 'C' || function == 'R'))
        return BCR[range];
    return 1;
}

Extended MainFactor(Byte frequency, Byte function, Integer range)
{
    // By range group: 0, 1..2, 3, 4..5, 6.
    static constexpr Extended AC[] = {1E-12L, 1E-9L, 1E-9L, 1E-6L, 1E-6L};
    static constexpr Extended AL[] = {1E-6L, 1E-3L, 1E-3L, 1, 1};
    static constexpr Extended R[] = {1, 1, 1E3L, 1E3L, 1E6L};
    static constexpr Extended BC[] = {1E-9L, 1E-9L, 1E-6L, 1E-6L, 1E-3L};
    static constexpr Extended BL[] = {1E-3L, 1E-3L, 1, 1, 1};
    // Seven ranges share five factors. Range 5 falls in group 3, so a resistance there is scaled
    // by 1E3: the digits 12345 with the point at 5 become 1234.5 * 1E3.
    static constexpr Integer Group[] = {0, 1, 1, 2, 3, 3, 4};
    if (range < 0 || range > 6)
        return 1;
    const Integer g = Group[range];
    const bool a = frequency == 'A';
    const bool b = frequency == 'B';
    if (a && function == 'C')
        return AC[g];
    if (a && function == 'L')
        return AL[g];
    if ((a || b) && function == 'R')
        return R[g];
    if (b && function == 'C')
        return BC[g];
    if (b && function == 'L')
        return BL[g];
    return 1;
}

// On/off states are shown as 5 or 0, matching the 0 to 5 span the port gives those pins.
Extended Flag(bool on)
{
    return on ? 5.0L : 0.0L;
}

} // namespace

std::vector<const TDeviceRow*> SerialMeterRows()
{
    return DeviceRowList(Rows);
}

// The index in the result is the pin number in TLCR4080DataPort, so an entry cannot move without
// its name there. Number fields are followed directly by their code: main digits at 5 to 9 with
// the range at 10, then four digits at 11, 17 and 22 with codes at 15, 21 and 26.
TLCRValues DecodeLCRReply(const TDeviceBytes& reply)
{
    const Byte function = At(reply, 0);
    const Byte secondary = At(reply, 1);
    const Byte frequency = At(reply, 2);
    const Integer range = At(reply, 10) & 0x0F;
    const Byte subCode = At(reply, 15);
    const Byte dCode = At(reply, 21);
    const Byte qCode = At(reply, 26);

    TLCRValues v{};
    v[0] = Reading(reply, 5, 5, MainPoint(frequency, function, range)) * MainFactor(frequency, function, range);
    // A leading main digit of 9 marks the overload. The main value is still computed from the same
    // digits, so a reader has to look at this flag as well.
    v[1] = Flag((At(reply, 5) & 0x0F) == 9);
    v[2] = Flag(function == 'L');
    v[3] = Flag(function == 'C');
    v[4] = Flag(function == 'R');
    v[5] = Reading(reply, 11, 4, SubPoint(subCode));
    // With these codes a secondary resistance is scaled by a thousand: digits 1234 with code '3'
    // read 1.234 and become 1234.
    if (secondary == 'R' && subCode >= '3' && subCode <= '5')
        v[5] *= 1000;
    v[6] = Flag(subCode == '9');
    v[7] = Flag(secondary == 'Q');
    v[8] = Flag(secondary == 'D');
    v[9] = Flag(secondary == 'R');
    v[10] = Reading(reply, 22, 4, SubPoint(qCode));
    v[11] = Flag(qCode == '9');
    v[12] = Reading(reply, 17, 4, SubPoint(dCode));
    v[13] = Flag(dCode == '9');
    v[14] = Flag(frequency == 'A');
    v[15] = Flag(At(reply, 3) == 'P');
    v[16] = Flag(At(reply, 4) == 'A');
    v[17] = Flag(At(reply, 27) == 'S');
    v[18] = Flag(At(reply, 28) == 'F');
    v[19] = Flag(At(reply, 29) == 'H');
    // This entry and the ones at 21 and 23 pass the character code itself on, not a 0 or 5 flag.
    v[20] = At(reply, 30);
    v[21] = At(reply, 31);
    v[22] = Flag(At(reply, 32) == 'L');
    v[23] = At(reply, 33);
    v[24] = Flag(At(reply, 34) == 'B');
    v[25] = Flag(At(reply, 35) == 'A');
    v[26] = Flag(At(reply, 36) == 'B');
    return v;
}

namespace {

// Characters counted from 1: 4..5 the code, 6 the sign, 7 the decimals,
// 8..15 the value; what an anemometer record holds.
constexpr std::size_t AN80Fields = 15;

// The whole field has to be a number. from_chars stops at the first character it cannot use, so
// the end check is what rejects "12 4"; an empty field, a leading space or a plus sign fails too,
// while a leading minus is accepted.
std::optional<Integer> DecimalField(std::string_view field)
{
    Integer value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return value;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// The length test must come first, since the indexing and substr after it rely on it. The size and
// value tests cover both cases in which DecodeAN80Record returns nothing; TAN80Port depends on
// that when it uses the decoded record unchecked.
bool AN80RecordFits(std::string_view record)
{
    return record.size() >= AN80Fields && IsDigit(record[3]) && IsDigit(record[4]) &&
           DecimalField(record.substr(7, 8)).has_value();
}

std::optional<TAN80Record> DecodeAN80Record(const TDeviceBytes& bytes)
{
    const std::string_view record = bytes.View();
    if (record.size() < AN80Fields)
        return std::nullopt;
    const std::optional<Integer> value = DecimalField(record.substr(7, 8));
    if (!value)
        return std::nullopt;
    // A code that is no number does not reject the record here; it becomes -1, which
    // TAN80Port::Show ignores.
    const Integer code = DecimalField(record.substr(3, 2)).value_or(-1);
    Extended result = *value;
    // The value is an integer and this character says how many decimals it has: "00000215" with
    // '1' is 21.5, and the sign character '1' then makes it -21.5. Other characters leave the
    // integer as it is.
    switch (record[6]) {
    case '1':
        result /= 10;
        break;
    case '2':
        result /= 100;
        break;
    case '3':
        result /= 1000;
        break;
    case '4':
        result /= 10000;
        break;
    default:
        break;
    }
    if (record[5] == '1')
        result = -result;
    return TAN80Record{code, result};
}

// A count takes two bytes, high part first, and only the two low bits of the first are used: 0x02
// 0x10 gives 2 * 256 + 16 = 528. The eight pairs fill bytes 0 to 15; the last byte of the reply is
// not looked at.
std::array<Integer, 8> DecodeHTronicReply(const TDeviceBytes& reply)
{
    std::array<Integer, 8> counts{};
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = (At(reply, 2 * i) & 3) * 256 + At(reply, 2 * i + 1);
    return counts;
}

// ---- TLCR4080DataPort

TLCR4080DataPort::TLCR4080DataPort()
{
    PortName = "Data";
    static constexpr const char* Names[27][2] = {
        {"Main value", "MV"}, {"Main value OL", "MOL"}, {"L  mode", "L"},    {"C  mode", "C"},
        {"R  mode", "R"},     {"Sub value", "SV"},      {"Sub value OL", "SOL"}, {"Q  mode", "Q"},
        {"D  mode", "D"},     {"R  mode", "R"},         {"Q value", "QV"},   {"Q value OL", "QOL"},
        {"D value", "DV"},    {"D value OL", "DOL"},    {"A(1kHz)/B(120Hz)", "A/B"}, {"PAL/SER", "P/S"},
        {"AUTO/MENU", "A/M"}, {"SET", "SET"},           {"FUSE", "FUSE"},    {"HOLD", "HOLD"},
        {"VALUE TYPE", "VT"}, {"REL", "REL"},           {"LIMITS", "LIM"},   {"TOL", "TOL"},
        {"BACKLIGHT", "BKL"}, {"ADAPTER INSERT", "AI"}, {"LOW BAT", "BAT"},
    };
    for (std::size_t i = 0; i < std::size(Names); ++i) {
        // Indexes 0, 5, 10 and 12 are the measured numbers in TLCRValues; the rest get the span of
        // a flag.
        const Extended max = i == 0 ? 10000.0L : (i == 5 || i == 10 || i == 12) ? 1000.0L : 5.0L;
        AddPin(Names[i][0], Names[i][1], 0.0L, max, false);
    }
    SetInputPort(true);
}

// Bytes left from an earlier run must go, both those gathered here and those still queued on the
// line, or they would be counted into the first reply.
void TLCR4080DataPort::SimStart()
{
    TSerialPort::SimStart();
    ReplyBytes.Clear();
    ReplyWait.Start();
    if (Transport().IsOpen())
        Transport().Purge();
}

void TLCR4080DataPort::MachEsJetzt()
{
    TComTransport line = Transport();
    if (!line.IsOpen())
        return;
    // Exchange runs from inside Turn. When the wait is refused, the partial reply is dropped so
    // that its bytes cannot become the start of the next one.
    if (ReplyWait.Turn(line, [this] { Exchange(); }) == TReplyWait::TTurn::Refused)
        ReplyBytes.Clear();
}

// One call does one half of the exchange: without a pending request it sends one and returns,
// otherwise it adds what has arrived and decodes once exactly one reply is there.
void TLCR4080DataPort::Exchange()
{
    if (!ReplyWait.Awaiting()) {
        ReplyBytes.Clear();
        Transport().Write(TDeviceBytes::FromText("N\r\n"));
        ReplyWait.Await(ReplyLength);
        // Starts the limit of 3 * 2000 = 6000 ms after which an incomplete reply is given up,
        // however steadily bytes keep coming.
        askedAt_ = GetTickCount();
        return;
    }
    ReplyBytes += Transport().Read(StepReadLimit);
    if (ReplyBytes.Size() < ReplyLength) {
        // Stray bytes each within its silence of the last are no reply: the
        // wait on them ends three silences after the request, so they are
        // never read as one once 39 came.
        if (!ReplyBytes.Empty() && GetTickCount() - askedAt_ > 3 * SilenceMs) {
            // The count has to be reported before the buffer is cleared, or it would be 0.
            ReplyWait.Dropped(ReplyBytes.Size());
            ReplyBytes.Clear();
            ReplyWait.Refuse();
        }
        return;
    }
    // The reply sent twice answers this request each time.
    if (TReplyWait::Copies(ReplyBytes.View(), ReplyLength)) {
        // Two copies are 78 bytes: 39 are counted as dropped and the first 39 stay, so the length
        // test below lets them through to the decoder.
        ReplyWait.Dropped(ReplyBytes.Size() - ReplyLength);
        ReplyBytes.Erase(ReplyLength, ReplyLength);
    }
    if (ReplyBytes.Size() > ReplyLength) {
        // More than one reply's bytes: which of them answer this request is
        // unknown, so it is asked again once the line is quiet.
        ReplyBytes.Clear();
        ReplyWait.Refuse();
        return;
    }
    const TLCRValues values = DecodeLCRReply(ReplyBytes);
    for (std::size_t i = 0; i < values.size() && i < Pins.size(); ++i)
        ChannelAt(i).SetValue(values[i]);
    ReplyBytes.Clear();
    ReplyWait.Taken();
    WaitMs(100);
}

// ---- TAN80Port

TAN80Port::TAN80Port()
{
    // Show addresses these pins by number: 0 speed, 1 temperature, 2 speed unit, 3 temperature
    // unit.
    PortName = "Data";
    for (const auto& [name, shortName] :
         {std::pair{"Speed", "V"}, {"Temp.", "T"}, {"Unit", "U"}, {"°C/F"_ansi, "°C/F"_ansi}})
        AddPin(name, shortName, 0.0L, 10000.0L, false);
    SetInputPort(true);
}

void TAN80Port::SimStart()
{
    TSerialPort::SimStart();
    ReplyBytes.Clear();
    Refused.Start();
    Transport().Purge();
}

void TAN80Port::MachEsJetzt()
{
    // One framer can serve all ports of this class because it is constant; the bytes and the loss
    // count belong to the port.
    static const TLineFramer records{.Length = RecordLength, .Fits = AN80RecordFits, .Loose = 1};
    records.Feed(ReplyBytes, Transport().Read(StepReadLimit));
    // Takes all complete records waiting, so after a step the channels hold the latest ones. The
    // dereference relies on AN80RecordFits having accepted the record.
    while (const std::optional<TDeviceBytes> record = records.Take(ReplyBytes, &Refused))
        Show(*DecodeAN80Record(*record));
}

std::optional<TRefusedReport> TAN80Port::RefusedReport()
{
    return Refused.Report(ByLanguage<const char*>("des Anemometers", "of the anemometer", "de l'anémomètre"_ansi));
}

// A record carries either a speed or a temperature. Each kind sets its own value and unit pins and
// leaves the other pair at its last reading; an unknown code changes nothing.
void TAN80Port::Show(const TAN80Record& record)
{
    if (Pins.size() < 4)
        return;
    const auto speed = [this, &record](Extended unit) {
        ChannelAt(0).SetValue(record.Value);
        ChannelAt(2).SetValue(unit);
    };
    switch (record.Code) {
    case 1:
    case 2:
        ChannelAt(1).SetValue(record.Value);
        // Code 1 shows as 5 and code 2 as 0 on the temperature unit pin.
        ChannelAt(3).SetValue(record.Code == 1 ? 5.0L : 0.0L);
        break;
    // Codes 8 to 12 select the speed unit number, which does not follow the code order: 8, 12, 11,
    // 9, 10 give 0, 1, 2, 3, 4.
    case 8:
        speed(0);
        break;
    case 9:
        speed(3);
        break;
    case 10:
        speed(4);
        break;
    case 11:
        speed(2);
        break;
    case 12:
        speed(1);
        break;
    default:
        break;
    }
}

// ---- THTronic_USB_ModulAInPort

THTronic_USB_ModulAInPort::THTronic_USB_ModulAInPort()
{
    PortName = AnalogInputsCaption();
    const AnsiString word = ByLanguage("Kanal ", "Channel ", "Canal ");
    for (Integer n = 0; n < 8; ++n) {
        TPin& pin = AddPin(word + std::to_string(n), "IN" + std::to_string(n), 0.0L, 2.047L, false);
        // The largest count DecodeHTronicReply can return, 3 * 256 + 255; it has to stay in step
        // with the mask there.
        pin.RawMax = 1023;
    }
    SetInputPort(true);
}

void THTronic_USB_ModulAInPort::SimStart()
{
    ReplyBytes.Clear();
    TSerialPort::SimStart();
    if (Transport().IsOpen())
        Transport().Purge();
    ReplyWait.Start();
}

void THTronic_USB_ModulAInPort::MachEsJetzt()
{
    TComTransport line = Transport();
    if (!line.IsOpen())
        return;
    if (ReplyWait.Turn(line, [this] { Exchange(); }) == TReplyWait::TTurn::Refused)
        ReplyBytes.Clear();
}

// Sends the request on one turn and gathers the reply on later ones. A short part stays in
// ReplyBytes until all 17 bytes are there, because the decoder works from fixed offsets.
void THTronic_USB_ModulAInPort::Exchange()
{
    if (!ReplyWait.Awaiting()) {
        Transport().Write(TDeviceBytes::FromText("s9"));
        ReplyWait.Await();
        return;
    }
    TComTransport line = Transport();
    const std::optional<TDeviceBytes> bytes = ReplyWait.ReadRest(line, ReplyBytes, ReplyLength, ReplyLength);
    if (!bytes)
        return;
    ReplyBytes += *bytes;
    if (ReplyBytes.Size() < ReplyLength)
        return;
    const std::array<Integer, 8> counts = DecodeHTronicReply(ReplyBytes);
    for (std::size_t i = 0; i < counts.size() && i < Pins.size(); ++i)
        ChannelAt(i).SetRawValue(counts[i]);
    // The next reply has to start at offset 0 of an empty buffer, or its byte pairs would be read
    // out of place.
    ReplyBytes.Clear();
    ReplyWait.Taken();
}

// ---- TSerialMeterInterface

TSerialMeterInterface::TSerialMeterInterface() : TSerialMeterInterface(Rows[0].Module.Device) {}

// The row passed in has to be the device part of a TSerialMeterRow, since the module settings and
// MakePort are taken from the row around it. The port goes into Ports before the pin list is
// built, and Port() expects it at index 0.
TSerialMeterInterface::TSerialMeterInterface(const TDeviceRow& row)
    : TSerialModule(FamilyRow<TSerialMeterRow>(row).Module)
{
    Ports.push_back(FamilyRow<TSerialMeterRow>(row).MakePort());
    BuildPinList();
    InputCount = 0;
    updatePorts();
}
