/*
 * Operates three lab instruments on serial lines: a two-channel power supply, a frequency counter
 * and a second supply. Ports that set values remember what they sent last and write a command only
 * when a channel differs, while the reading ports send a query, collect lines in LineBuffer and
 * let ReplyWait track whether an answer is still due. The LPS control and status ports share one
 * line, so TMotech_LPS305 lets them work in turn; replies to the control port's commands arrive at
 * the status port, which sorts them out. The other two devices have a single port, made by the
 * function in their table row.
 */
#include "drivers/vendors/common/IO_LabInstruments.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "hardware/framework/RefusedBytes.h"
#include "platform/Clock.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace {

// The constructor of TLabInstrument gets from a device row back to this one, so the row handed to
// it has to be an entry of Rows.
struct TLabInstrumentRow {
    TModuleRow Module;
    std::unique_ptr<TSerialPort> (*MakePort)() = nullptr;
};

// A plain function per port class, so that its address fits MakePort; the pointer returned
// converts to the base class.
template <class Port>
std::unique_ptr<TSerialPort> Make()
{
    return std::make_unique<Port>();
}

const TModuleRow LpsRowTable[] = {
    {.Device = {.Class = DeviceRowClass<TMotech_LPS305>("TMotech_LPS305"),
                .PortName = {"MOTECH LPS-300 Serie", "MOTECH LPS-300 Series", "Série MOTECH LPS-300"_ansi},
                .Praefix = "LPS",
                .BiboName = {"MOTECH LPS\r300 Serie", "MOTECH LPS\r300 Series", "Série 300\rMOTECH LPS"_ansi},
                .Beschriftung = {"MOTECH LPS-300 Serie", "MOTECH LPS-300 Series", "Série MOTECH LPS-300"_ansi},
                .ListAtEnd = 1,
                .OlderName = "TBTMotech300"},
     .Line = {.Baud = 2400}},
};

const TLabInstrumentRow Rows[] = {
    {.Module = {.Device = {.Class = DeviceRowClass<TLabInstrument>("TVoltcraft_MXG9810A"),
                           .PortName = {"Voltcraft MXG-9810A"},
                           .Praefix = "MXG",
                           .BiboName = {"Voltcraft\rMXG-9810A"},
                           .Beschriftung = {"MXG-9810A"},
                           .OlderName = "TBTVoltcraft_MXG9810A"},
                .Line = {.Baud = 9600, .Multimeter = true}},
     .MakePort = &Make<TVoltcraft_MXG9810AStatusPort>},
    {.Module = {.Device = {.Class = DeviceRowClass<TLabInstrument>("TVoltcraft_Digi35CPU"),
                           .PortName = {"Voltcraft DIGI 35 CPU"},
                           .Praefix = "PS",
                           .BiboName = {"Voltcraft\rDIGI 35 CPU"},
                           .Beschriftung = {"DIGI 35"},
                           .ListAtEnd = 1,
                           .OlderName = "TBTVoltcraft_DIGI_35_CPU"},
                .Line = {.Baud = 9600}},
     .MakePort = &Make<TVoltcraft_Digi35CPUStatusPort>},
};

// The supply's resolution: 10 mV and 1 mA.
constexpr int VoltageDecimals = 2;
constexpr int CurrentDecimals = 3;

Extended ValueOf(TIOPort& port, Integer i)
{
    return port.getPinValue(i);
}

// A value to send when it differs from the one sent last; a NaN never does.
bool Differs(Extended value, Extended last)
{
    return !std::isnan(value) && value != last;
}

struct TChannelText {
    const char* Names[3];
    const char* ShortName;
};

// SendChanges addresses these channels by position, so an entry put in between would shift the
// commands of those behind it. The constructor picks the ranges by position as well.
const TChannelText ControlChannels[] = {
    {{"Spannung V1(+)", "Voltage V1(+)", "Tension V1(+)"}, "V1+"},
    {{"Spannung V2(-)", "Voltage V2(-)", "Tension V2(-)"}, "V2-"},
    {{"Ausgänge ein/aus"_ansi, "Output Enable", "Sortie activée"_ansi}, "OE"},
    {{"Strom I1", "Current I1", "Courant I1"}, "I1+"},
    {{"Strom I2", "Current I2", "Courant I2"}, "I2-"},
    {{"Tracking K1", "Tracking CH1", "Tracking CH1"}, "TR1"},
    {{"Tracking K2", "Tracking CH2", "Tracking CH2"}, "TR2"},
    {{"Digitalausgang 3.3 V", "Digital voltage 3.3 V", "Tension digitale 3.3 V"}, "VD3"},
    {{"Digitalausgang 5 V", "Digital voltage 5 V", "Tension digitale 5 V"}, "VD5"},
    {{"Signalton ein/aus", "Beeper enable", "Bip activé"_ansi}, "BPE"},
    {{"CC Kompens. ein/aus", "CC output compensation", "Compensation sortie CC"}, "LOW"},
};

// Positions count here too: ParseReply writes the voltages to 0 and 1 and the status bits from 2
// on.
const TChannelText StatusChannels[] = {
    {{"Spannung V1(+)", "Voltage V1(+)", "Tension V1(+)"}, "V1+"},
    {{"Spannung V2(-)", "Voltage V2(-)", "Tension V2(-)"}, "V2-"},
    {{"CC/CV Modus K1", "CC/CV Mode CH1", "CC/CV Mode CH1"}, "CC1"},
    {{"CC/CV Modus K2", "CC/CV Mode CH2", "CC/CV Mode CH2"}, "CC2"},
    {{"Tracking K1", "Tracking CH1", "Tracking CH1"}, "TR1"},
    {{"Tracking K2", "Tracking CH2", "Tracking CH2"}, "TR2"},
    {{"Digitalausgang ein/aus", "Digital output enabled", "Sortie digital activée"_ansi}, "VDE"},
    {{"Digitalausgang 3.3 V/5 V", "Digital voltage 3.3 V/5 V", "Tension digitale 3.3 V/5 V"}, "VD3"},
    {{"Ausgang ein/aus", "Output enabled", "Sortie activée"_ansi}, "OE"},
    {{"Digital Überlast"_ansi, "Digital overload", "Surcharge digitale"}, "DOL"},
    {{"Lüfter ein/aus"_ansi, "Fan on/off", "Ventilateur on/off"}, "FAN"},
    {{"Signalton ein/aus", "Beeper enabled", "Bip activé"_ansi}, "BPE"},
    {{"CC Kompens. ein/aus", "CC output compensation", "Compensation sortie CC"}, "CCC"},
};

AnsiString ChannelName(const TChannelText& channel)
{
    return RowText(channel.Names);
}

Extended VoltageMax()
{
    // Called from the port constructors, so the language at that time fixes the range the voltage
    // pins start with.
    return LanguageChoice() == 0 ? 30.0L : 32.0L;
}

Extended Flag(bool on)
{
    return on ? 5.0L : 0.0L;
}

} // namespace

std::vector<const TDeviceRow*> LabInstrumentRows()
{
    std::vector<const TDeviceRow*> rows = DeviceRowList(LpsRowTable);
    for (const TDeviceRow* row : DeviceRowList(Rows))
        rows.push_back(row);
    return rows;
}

namespace {

bool IsDigit(Byte b)
{
    return b >= '0' && b <= '9';
}

// Where the number at the start of a field stands: from its sign (after
// blanks and control characters) to the end of its digits, points and
// commas.
struct TNumberAtStart {
    std::size_t First = 0;
    std::size_t End = 0;
    bool Digits = false;
};

// For "  +12.5V" First is 2, at the sign, and End is 7, at the V. Digits stays false for a field
// such as "+.", which has the marks of a number but no figure. Repeated points and commas are let
// through, so whether the text is a valid number is left to ParseValueText.
TNumberAtStart NumberAtStart(const TDeviceBytes& field)
{
    TNumberAtStart number;
    std::size_t at = 0;
    while (at < field.Size() && field[at] <= ' ')
        ++at;
    number.First = at;
    if (at < field.Size() && (field[at] == '+' || field[at] == '-'))
        ++at;
    for (; at < field.Size() && (IsDigit(field[at]) || field[at] == '.' || field[at] == ','); ++at)
        number.Digits = number.Digits || IsDigit(field[at]);
    number.End = at;
    return number;
}

} // namespace

Extended LeadingNumber(const TDeviceBytes& field)
{
    const TNumberAtStart number = NumberAtStart(field);
    // A field without digits gives 0, which looks like a measured zero; the LPS status port
    // therefore tests IsReplyShape first.
    if (!number.Digits)
        return 0.0L;
    // Digits beyond what a value holds read as none.
    const Extended value = ParseValueText(field.Part(number.First, number.End - number.First));
    return std::isfinite(value) ? value : 0.0L;
}

// ---- The LPS control port

TMotech_LPS305ControlPort::TMotech_LPS305ControlPort()
{
    PortName = ByLanguage("Steuerregister", "Control register", "Registre contôle"_ansi);
    for (std::size_t i = 0; i < std::size(ControlChannels); ++i) {
        const Extended max = i < 2 ? VoltageMax() : (i == 3 || i == 4) ? 2.5L : 5.0L;
        AddPin(ChannelName(ControlChannels[i]), ControlChannels[i].ShortName, 0.0L, max, false);
    }
    SetInputPort(false);
}

// The decimals apply only to texts with an exponent: 1.2345 goes out with all its digits, while a
// value like 1e-6 with two decimals becomes 0.00. The comma is replaced because the formatted text
// may follow the locale.
AnsiString TMotech_LPS305ControlPort::NumberText(Extended x, int decimals)
{
    AnsiString text = FormatGeneral(x, 15, 1);
    const auto comma = text.find(',');
    if (comma != AnsiString::npos)
        text[comma] = '.';
    if (text.find('E') == AnsiString::npos)
        return text;
    // The device reads a point, whatever the locale.
    char fixed[5000];
    // The buffer is large enough: the largest 80-bit long double has 4933 digits before the point,
    // and sign, point and three decimals make that 4938 of 5000.
    return AnsiString(fixed, std::to_chars(fixed, fixed + sizeof fixed, x, std::chars_format::fixed, decimals).ptr);
}

// Two helpers do the comparing: setting for numbers, state for switches whose code is an index
// into a command table. Both store the new value before they write and wait, so a channel that
// changes during the wait is seen as different at the next call.
void TMotech_LPS305ControlPort::SendChanges()
{
    const auto setting = [this](Extended& last, Integer channel, const char* command, int decimals) {
        // An infinite value would go out as a text the supply cannot read:
        // it sets the channel's limit.
        const Extended given = ValueOf(*this, channel);
        const TPin* pin = PinAt(channel);
        // An infinite value is replaced before the comparison, so last holds the limit and a
        // channel that stays infinite is sent once.
        const Extended value = std::isinf(given) && pin ? ClampValue(given, pin->Min, pin->Max) : given;
        if (!Differs(value, last))
            return;
        last = value;
        Transport().Write(TDeviceBytes::FromText(std::string(command) + NumberText(value, decimals) + "\r"));
        WaitMs(100);
    };
    const auto state = [this](Integer& last, Integer code, bool force, const char* const* commands) {
        if (code == last && !force)
            return;
        last = code;
        Transport().Write(TDeviceBytes::FromText(commands[code]));
        WaitMs(80);
    };
    setting(V1, 0, "VSET1 ", VoltageDecimals);
    setting(V2, 1, "VSET2 ", VoltageDecimals);
    static const char* const Out[] = {"OUT0\r", "OUT1\r"};
    // Kept because state overwrites OutputEnable. With VDD3 chosen and the outputs going from 0 to
    // 1, the code of the digital supply is unchanged, and only the force flag makes VDD3 go out
    // again.
    const Integer outputBefore = OutputEnable;
    state(OutputEnable, PinHigh(2) ? 1 : 0, false, Out);
    // The supply forgets its digital output when the outputs come on.
    const bool outputJustOn = OutputEnable != outputBefore && OutputEnable == 1;
    setting(I1, 3, "ISET1 ", CurrentDecimals);
    setting(I2, 4, "ISET2 ", CurrentDecimals);
    static const char* const Track[] = {"TRACK0\r", "TRACK1\r", "TRACK2\r", "TRACK0\r"};
    // The two pins make a code from 0 to 3. Both high gives 3, which sends TRACK0 just as no pin
    // does; the table repeats its first command for that, and so does Vdd.
    state(Tracking, (PinHigh(5) ? 1 : 0) + (PinHigh(6) ? 2 : 0), false, Track);
    static const char* const Vdd[] = {"VDD0\r", "VDD3\r", "VDD5\r", "VDD0\r"};
    state(DigitalSupply, (PinHigh(7) ? 1 : 0) + (PinHigh(8) ? 2 : 0), outputJustOn, Vdd);
    static const char* const Beep[] = {"BEEP0\r", "BEEP1\r"};
    state(Beeper, PinHigh(9) ? 1 : 0, false, Beep);
    static const char* const Low[] = {"LOWA0\r", "LOWA1\r"};
    state(LowCurrent, PinHigh(10) ? 1 : 0, false, Low);
}

void TMotech_LPS305ControlPort::MachEsJetzt()
{
    if (Transport().IsOpen())
        SendChanges();
}

void TMotech_LPS305ControlPort::SimStart()
{
    TSerialPort::SimStart();
    if (!Transport().IsOpen())
        return;
    // Forgetting what was sent makes the first SendChanges write the settings again instead of
    // relying on what the supply kept from the last run. A channel that is NaN is still left out.
    V1 = V2 = I1 = I2 = Unsent;
    OutputEnable = Tracking = DigitalSupply = Beeper = LowCurrent = Unsent;
    SendChanges();
}

// ---- The LPS status port

TMotech_LPS305StatusPort::TMotech_LPS305StatusPort()
{
    PortName = ByLanguage("Statusregister", "Status register", "Registre état"_ansi);
    for (std::size_t i = 0; i < std::size(StatusChannels); ++i)
        AddPin(ChannelName(StatusChannels[i]), StatusChannels[i].ShortName, 0.0L, i < 2 ? VoltageMax() : 5.0L, false);
    SetInputPort(true);
}

void TMotech_LPS305StatusPort::SimStart()
{
    TSerialPort::SimStart();
    ReplyWait.Start();
}

void TMotech_LPS305StatusPort::SendQuery()
{
    static const char* const Queries[] = {"VOUT1\r", "VOUT2\r", "STATUS\r"};
    // A part of a line left from before answers no query.
    ReplyWait.Dropped(LineBuffer.Size());
    LineBuffer.Clear();
    // QueryState moves on only when ParseReply accepts an answer, so a query that was refused or
    // got none is repeated. The clamp keeps the index inside the three queries.
    Transport().Write(TDeviceBytes::FromText(Queries[std::clamp(QueryState, 0, 2)]));
    ReplyWait.Await();
    WaitMs(QueryAnswerMs);
}

namespace {

// Whether a line answers a query: the set commands' "OK" and "ERROR" lines
// (and empty ones) answer none.
bool AnswersQuery(const TDeviceBytes& line)
{
    const std::string_view bytes = line.View();
    return !bytes.empty() && bytes.find("ERROR") == std::string_view::npos &&
           bytes.find("OK") == std::string_view::npos;
}

bool IsLetter(Byte b)
{
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// Whether a line has a query's reply's shape: a decimal number, blanks (and
// the line feed of the CR LF before) around it and at most a unit of letters
// after it. Line noise that ended in a CR has other bytes.
bool IsReplyShape(const TDeviceBytes& line)
{
    // NumberAtStart skips control characters of every kind, so the bytes before First are checked
    // again here. A line feed, a blank and "12.05V" pass; "12.05V3" fails at the 3, since only
    // blanks and letters may follow the number.
    const TNumberAtStart number = NumberAtStart(line);
    const auto blank = [](Byte b) { return b == ' ' || b == '\t'; };
    for (std::size_t at = 0; at < number.First; ++at)
        if (!blank(line[at]) && line[at] != '\n')
            return false;
    for (std::size_t at = number.End; at < line.Size(); ++at)
        if (!blank(line[at]) && !IsLetter(line[at]))
            return false;
    return number.Digits;
}

} // namespace

void TMotech_LPS305StatusPort::ParseReply(const TDeviceBytes& reply)
{
    if (!AnswersQuery(reply))
        return;
    if (!ReplyWait.Awaiting()) {
        ReplyWait.Dropped(reply.Size() + 2);   // with its CR and LF
        return;
    }
    if (!IsReplyShape(reply)) {
        // Never shown as a value: refused, told, and the query asked again.
        ReplyWait.Refuse();
        return;
    }
    switch (QueryState) {
    case 0:
        ChannelAt(0).SetValue(LeadingNumber(reply));
        QueryState = 1;
        break;
    case 1:
        ChannelAt(1).SetValue(LeadingNumber(reply));
        QueryState = 2;
        break;
    default: {
        const Extended number = LeadingNumber(reply);
        // The clamp keeps the conversion to an integer defined for any number on the line, and
        // Word then keeps the low 16 bits. For 1032, bits 10 and 3 are set: bit 10 switches on
        // channel 12, and the tracking field is 2, so channel 4 is on and channel 5 off.
        const Word w = static_cast<Word>(static_cast<int64_t>(std::trunc(std::clamp(number, -1e9L, 1e9L))));
        const auto bit = [w](int n) { return ((w >> n) & 1u) != 0; };
        // Entry i belongs to channel i + 2. The two entries of -1 are the tracking channels, set
        // below from a field of two bits instead of a bit each.
        static constexpr int Bits[] = {0, 1, -1, -1, 4, 5, 6, 7, 8, 9, 10};
        for (std::size_t i = 0; i < std::size(Bits); ++i)
            if (Bits[i] >= 0)
                ChannelAt(i + 2).SetValue(Flag(bit(Bits[i])));
        const int tracking = (w >> 2) & 3;   // bits 3 and 2
        ChannelAt(4).SetValue(Flag(tracking == 2));
        ChannelAt(5).SetValue(Flag(tracking == 3));
        QueryState = 0;
        break;
    }
    }
    ReplyWait.Taken();
}

void TMotech_LPS305StatusPort::TakeLines()
{
    TComTransport line = Transport();
    // What a line past its limit loses is passed over, counted: a line that
    // never ends (another module's traffic) does not hold the query's wait.
    TRefusedBytes passed;
    Lines.FeedText(line, LineBuffer, &passed);
    // Two answers for one query: which of them answers it is unknown (the
    // other is a late one), so both go and the query is asked again. The
    // same answer again (the supply sent it twice) is no other.
    std::optional<TDeviceBytes> reply;
    // 12.00 twice in one turn is kept as one answer; 12.00 and 11.90 are both counted as dropped,
    // and this flag stops a third line from being taken in their place.
    bool twice = false;
    while (const std::optional<TDeviceBytes> line = Lines.Take(LineBuffer, &passed)) {
        if (!AnswersQuery(*line))
            continue;
        // While no query is open, no line becomes the reply and each goes to the count below.
        if (ReplyWait.Awaiting() && !reply && !twice) {
            reply = *line;
            continue;
        }
        ReplyWait.Dropped(line->Size() + 2);   // with its CR and LF
        if (ReplyWait.Awaiting() && reply && *line != *reply) {
            ReplyWait.Dropped(reply->Size() + 2);
            reply.reset();
            twice = true;
        }
    }
    // Added after the loop because both FeedText and Take add to passed.
    ReplyWait.Dropped(passed.Count());
    if (twice)
        ReplyWait.Refuse();
    else if (reply)
        ParseReply(*reply);
}

void TMotech_LPS305StatusPort::MachEsJetzt()
{
    TComTransport line = Transport();
    if (!line.IsOpen())
        return;
    // What came since the last turn first: the reply, or the set commands' answers.
    ReplyWait.Turn(
        line, [this] { TakeLines(); },
        [this] {
            // SendQuery ends with a wait, so an answer that came during it is taken in the same
            // turn.
            SendQuery();
            TakeLines();
        });
}

// ---- TMotech_LPS305

TMotech_LPS305::TMotech_LPS305() : TMotech_LPS305(LpsRowTable[0].Device) {}

TMotech_LPS305::TMotech_LPS305(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    Ports.push_back(std::make_unique<TMotech_LPS305ControlPort>());
    Ports.push_back(std::make_unique<TMotech_LPS305StatusPort>());
    BuildPinList();
    updatePorts();
}

void TMotech_LPS305::MachEsJetzt()
{
    PortCursor = std::clamp(PortCursor, 0, 1);
    TIOPort& port = *Ports[static_cast<std::size_t>(PortCursor)];
    // A port that is still waiting keeps its turn: PortCursor stays, so the other port does not
    // write to the shared line meanwhile.
    if (port.Waiting)
        return;
    port.MachEsJetzt();
    PortCursor = (PortCursor + 1) % 2;
}

// ---- The frequency counter

std::optional<TMXGReading> DecodeMXGLine(const TDeviceBytes& line)
{
    // The columns are fixed: the number in 0 to 9, its prefix at 10, the channel at 13, the gate
    // time at 15 and 16, FRQ from 17, hold and attenuator from 20. The size is tested first
    // because all later indexes rely on it. "  1234.500" followed by K gives 1234500; a character
    // other than G, K or M leaves the factor at 1.
    if (line.Size() != 23 || line.View().substr(17, 3) != "FRQ")
        return std::nullopt;
    Extended prefix = 1;
    switch (line[10]) {
    case 'G':
        prefix = 1e9L;
        break;
    case 'K':
        prefix = 1e3L;
        break;
    case 'M':
        prefix = 1e6L;
        break;
    default:
        break;
    }
    TMXGReading reading;
    reading.Frequency = LeadingNumber(line.Part(0, 10)) * prefix;
    reading.GateTime = LeadingNumber(line.Part(15, 2));
    reading.ChannelAB = line[13] == 'A';
    reading.Hold = line[20] == 'H';
    reading.Attenuator = line[21] == 'A' || line[22] == 'B';
    return reading;
}

TVoltcraft_MXG9810AStatusPort::TVoltcraft_MXG9810AStatusPort()
{
    PortName = "Status";
    AddPin(ByLanguage("Frequenz", "Frequency", "Fréquence"_ansi), "FRQ", 0.0L, 0.0L, false);
    AddPin(ByLanguage("Torzeit", "Gate time", "Gate time"), "GT", 0.0L, 10.0L, false);
    AddPin(ByLanguage("Kanal A/B", "Channel A/B", "Canal A/B"), "A/B", 0.0L, 5.0L, false);
    AddPin(ByLanguage("Halten", "Hold", "Hold"), "HLD", 0.0L, 5.0L, false);
    AddPin(ByLanguage("Abschwächer"_ansi, "Attenuator", "Atténuateur"_ansi), "ATT", 0.0L, 5.0L, false);
    SetInputPort(true);
}

void TVoltcraft_MXG9810AStatusPort::SimStart()
{
    TSerialPort::SimStart();
    LastRead = 0;
    // No gate time is known yet, so the wait allows for the longest; ParseReply replaces it with
    // the one a reading carries.
    ReplyWait.Measuring(LongestGateMs);
    ReplyWait.Start();
}

void TVoltcraft_MXG9810AStatusPort::SendRequest()
{
    // A part of a line left from before answers no request.
    ReplyWait.Dropped(LineBuffer.Size());
    LineBuffer.Clear();
    Transport().Write(TDeviceBytes::FromText("D"));
    ReplyWait.Await(ReadingLength + 1);   // and its CR
}

void TVoltcraft_MXG9810AStatusPort::ParseReply(const TDeviceBytes& line)
{
    if (!ReplyWait.Awaiting() || line.Size() != ReadingLength) {
        ReplyWait.Dropped(line.Size() + 1);   // with its CR
        return;
    }
    if (const std::optional<TMXGReading> reading = DecodeMXGLine(line)) {
        // Taken once, ahead of the loop, so that all channels of one reading carry the same time.
        const Int64 stamp = QueryPerformanceCounter();
        const Extended values[] = {reading->Frequency, reading->GateTime, Flag(reading->ChannelAB),
                                   Flag(reading->Hold), Flag(reading->Attenuator)};
        for (std::size_t i = 0; i < std::size(values) && i < Pins.size(); ++i) {
            ChannelAt(i).SetValue(values[i]);
            ChannelAt(i).TimeStamp = stamp;
        }
        // A gate time of 2 is passed on as 2000 ms, or as LongestGateMs if that is less. The clamp
        // also keeps the conversion to the unsigned type in range.
        ReplyWait.Measuring(Cardinal(std::clamp(reading->GateTime * 1000, 0.0L, Extended(LongestGateMs))));
    }
    // Also reached by a line of the right length that does not decode: the channels keep their
    // values and the next request can go out.
    ReplyWait.Taken();
}

void TVoltcraft_MXG9810AStatusPort::MachEsJetzt()
{
    TComTransport line = Transport();
    if (!line.IsOpen())
        return;
    const Cardinal now = GetTickCount();
    // A counter that never answers is asked again after the time-out; the
    // run keeps stepping meanwhile.
    ReplyWait.Turn(line, [&] {
        if (!ReplyWait.Awaiting())
            SendRequest();
        // The pause limits reading only; a request that is due goes out without regard to it.
        if (now - LastRead >= ReadPauseMs) {
            LastRead = now;
            // Lines of another length answer no request: dropped, the wait goes on.
            if (const std::optional<TDeviceBytes> reply = ReplyWait.AnswerFrame(
                    line, Lines, LineBuffer, [](const TDeviceBytes& frame) { return frame.Size() == ReadingLength; }))
                ParseReply(*reply);
        }
    });
}

// ---- The DIGI 35 CPU

TVoltcraft_Digi35CPUStatusPort::TVoltcraft_Digi35CPUStatusPort()
{
    PortName = ByLanguage("Steuerport", "Control port", "Contrôle port"_ansi);
    AddPin(ByLanguage("Ausgangsspannung", "Output voltage", "Tension sortie"), "U", 0.0L, 35.0L, false);
    AddPin(ByLanguage("Strombegrenzung", "Current control", "Contrôle ampérage"_ansi), "I", 0.0L, 2.5L, false);
    AddPin(ByLanguage("Tastaturentriegelung", "Keyboard enable", "Clavier actif"), "EN", 0.0L, 5.0L, false);
    SetInputPort(false);
}

// Gives tenths, rounded and filled up with zeros: 5 becomes 050 and 12.5 becomes 125. SendChanges
// limits its values to between 0 and 35 beforehand, so neither a fourth digit nor a sign comes up.
// A value that is not finite gives 000.
std::string TVoltcraft_Digi35CPUStatusPort::ThreeDigits(Extended x)
{
    const Extended t = std::nearbyint(x * 10);
    std::string text = std::isfinite(t) ? std::to_string(static_cast<long long>(std::clamp(t, -1e15L, 1e15L))) : "0";
    if (text.size() < 3)
        text.insert(0, 3 - text.size(), '0');
    return text;
}

void TVoltcraft_Digi35CPUStatusPort::SendChanges()
{
    const auto setting = [this](Extended& last, Integer channel, Extended max, Extended scale, char command) {
        const Extended value = ValueOf(*this, channel);
        // A NaN goes out once, as 0.0, like the other values below the range.
        if (value == last || (std::isnan(value) && std::isnan(last)))
            return;
        // The current is scaled by 10, so its three digits are hundredths: 1.25 becomes 12.5 and
        // goes out as C125, while a voltage of 12.5 goes out as V125.
        const Extended limited = ClampValue(value, 0.0L, max);
        Transport().Write(TDeviceBytes::FromText(command + ThreeDigits(limited * scale) + "\r\n"));
        // The value as it was, so an out-of-range one is not sent again.
        last = value;
        WaitMs(75);
    };
    setting(U, 0, 35.0L, 1.0L, 'V');
    setting(I, 1, 2.5L, 10.0L, 'C');
    const Integer keyboard = PinHigh(2) ? 1 : 0;
    if (keyboard != Keyboard) {
        Keyboard = keyboard;
        Transport().Write(TDeviceBytes::FromText(keyboard ? "E\r" : "L\r"));
        WaitMs(75);
    }
}

void TVoltcraft_Digi35CPUStatusPort::MachEsJetzt()
{
    if (Transport().IsOpen())
        SendChanges();
}

void TVoltcraft_Digi35CPUStatusPort::SimStart()
{
    TSerialPort::SimStart();
    TComTransport line = Transport();
    if (!line.IsOpen())
        return;
    line.SetRTS(false);
    line.SetDTR(false);
    U = I = Unsent;
    Keyboard = Unsent;
    SendChanges();
}

void TVoltcraft_Digi35CPUStatusPort::SimStop()
{
    // Sent whatever channel 2 says, so the supply's keyboard is not left locked after the run; it
    // goes out ahead of the base class's stop.
    Transport().Write(TDeviceBytes::FromText("E\r"));
    TSerialPort::SimStop();
}

// ---- TLabInstrument

TLabInstrument::TLabInstrument() : TLabInstrument(Rows[0].Module.Device) {}

TLabInstrument::TLabInstrument(const TDeviceRow& row) : TSerialModule(FamilyRow<TLabInstrumentRow>(row).Module)
{
    Ports.push_back(FamilyRow<TLabInstrumentRow>(row).MakePort());
    BuildPinList();
    updatePorts();
}
