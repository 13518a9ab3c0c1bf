/*
 * Runs the FREQ module by polling: a turn of the device either sends a request built from the
 * output pins and settings or spreads a complete reply over the input pins. The constructor builds
 * the port list, and the request and reply code then finds its ports by position, so the order of
 * creation and the port enumerators must stay in step. Building a request also uses up falling
 * edges and refreshes the generators' calculated pins, so it happens just when a request is due.
 * The tables at the top supply the rounding digits and clock rates for these calculations.
 */
#include "drivers/vendors/quorin/IO_Freq.h"

#include "drivers/vendors/quorin/IO_Garlo.h"
#include "drivers/vendors/quorin/Ravlin.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The default constructor takes the first row. The serial row sets no RequestDelay, while the
// network row starts with 200 ms.
const TQuorinRow FreqRowTable[] = {
    {.Device = {.Class = DeviceRowClass<TQuorinFreq>("TQuorinFreq"),
                .PortName = {"QUORIN Ulmo / FREQ"},
                .Praefix = "Ulmo",
                .BiboName = {"Ulmo / FREQ"},
                .Beschriftung = {"Ulmo / FREQ"},
                .HelpContext = 18863},
     .Link = TQuorinLink::Serial,
     .Com = TQuorinComRecord::Integer},
    {.Device = {.Class = DeviceRowClass<TQuorinFreq>("TQuorinFreqNet"),
                .PortName = {"Ravlin / FREQ"},
                .Praefix = "Ravlin",
                .BiboName = {"Ravlin / FREQ"},
                .Beschriftung = {"Ravlin / FREQ"},
                .HelpContext = 18863},
     .ModuleType = rmtFrequency,
     .WriteBar = true,
     .RequestDelay = 200},
};

constexpr Integer FreqMaxSetting = 5300;   // VREF and request delay

// A row after those of a lower order (the record keeps the list's order).
constexpr TDeviceField InRowGroup(TDeviceField field, Integer order)
{
    // Works on a copy passed by value, so a shared constant such as QuorinOptionsHeading keeps its
    // own order.
    field.RowOrder = order;
    return field;
}

template <auto Switch>
constexpr TDeviceField FreqSwitch(const char* caption)
{
    return {.Access = FieldIn<TQuorinFreq, &TQuorinFreq::Freq, Switch>, .Caption = {caption}, .RowOrder = 1};
}

// The rows go "ADC VREF", "Konfiguration", "Optionen"; the record holds the
// switches and the delay before the reference.
constexpr auto FreqFields = JoinFields(
    std::array{
        TDeviceField{.Place = TFieldPlace::Heading,
                     .Caption = {"Konfiguration", "Configuration", "Configuration"},
                     .RowOrder = 1},
        FreqSwitch<&TFreqProtocol::ResetInput>("B0 = RESET input (Counter)"),
        FreqSwitch<&TFreqProtocol::EnableInput>("B4 = ENABLE input (Counter) "),
        FreqSwitch<&TFreqProtocol::SyncInput>("B1 = SYNC/TRG input (Generator 2)"),
        FreqSwitch<&TFreqProtocol::ClockOutput>("D7 = CLOCK output (Gate)"),
        InRowGroup(QuorinOptionsHeading, 2),
        InRowGroup(QuorinDelayField(FieldIn<TQuorinFreq, &TQuorinFreq::Freq, &TFreqProtocol::RequestDelay>,
                                    FreqMaxSetting, 90),
                   2),
    },
    QuorinAdcVrefFields<TQuorinFreq, &TQuorinFreq::Freq, &TFreqProtocol::Reference, &TFreqProtocol::VRefMv>);

// Rows: below 0.1, then the decades up to 10^6 and above; columns: the gate
// codes 0, 3, 7, 15, 31, 63, 127, 255. 0: no rounding. Every other gate
// code keeps 7 digits.
constexpr Integer FreqGates[] = {0, 3, 7, 15, 31, 63, 127, 255};
// Nine rows for eight limits, because a value can lie below the first or reach the last. Gate 15
// is column 3, and 12345 lies between 10^4 and 10^5, which is row 6: three digits, so 12300.
constexpr Integer FreqDigits[9][8] = {
    {7, 7, 7, 7, 7, 7, 7, 7}, {0, 5, 5, 5, 5, 5, 5, 5}, {0, 4, 4, 4, 4, 4, 4, 4},
    {0, 3, 3, 3, 3, 3, 3, 3}, {0, 2, 2, 2, 2, 3, 3, 3}, {0, 2, 2, 2, 2, 3, 3, 4},
    {0, 3, 3, 3, 4, 4, 4, 5}, {0, 3, 3, 4, 4, 5, 5, 6}, {0, 3, 3, 4, 4, 4, 5, 7},
};

// Generator 1's clock by its source select.
constexpr double FreqGen1Clock[8] = {0, 18432000, 2304000, 288000, 72000, 18000, 0, 0};
// Generator 2's time base by its select.
constexpr double FreqGen2Base[4] = {0.000125, 0.0005, 0.005, 0.5};

// Low byte first: 0x10 0x27 0 0 gives 10000. Each byte is widened to Cardinal before its shift, so
// the top byte can't overflow a signed int. The reply must hold at least at + 4 bytes.
Cardinal FreqLong(const TDeviceBytes& reply, std::size_t at)
{
    return Cardinal(reply[at]) | Cardinal(reply[at + 1]) << 8 | Cardinal(reply[at + 2]) << 16 |
           Cardinal(reply[at + 3]) << 24;
}

} // namespace

std::vector<const TDeviceRow*> FreqRows()
{
    return DeviceRowList(FreqRowTable);
}

Extended RoundSignificant(Integer gate, Extended x)
{
    const auto column = std::find(std::begin(FreqGates), std::end(FreqGates), gate);
    static constexpr Extended decades[] = {0.1L, 1, 10, 100, 1e3L, 1e4L, 1e5L, 1e6L};
    // The first limit greater than x picks the row, so a value equal to a limit belongs to the
    // higher decade: 9.99 gives row 2, 10 gives row 3.
    const auto row = std::upper_bound(std::begin(decades), std::end(decades), x) - std::begin(decades);
    const Integer digits = column == std::end(FreqGates) ? 7 : FreqDigits[row][column - std::begin(FreqGates)];
    return digits == 0 ? x : RoundToSignificant(digits, x);
}

bool FreqReplyDue(Int64& mark)
{
    const Int64 now = QueryPerformanceCounter();
    // A mark ahead of the counter would hold back the checks until the counter caught up with it.
    if (now < mark)
        mark = now;
    // Multiplying instead of dividing loses no ticks: at 10,000,000 ticks a second the limit is
    // reached at exactly 150,000 ticks.
    if ((now - mark) * 1000 < TQuorinFreq::ReplyCheckMs * QueryPerformanceFrequency())
        return false;
    // Set to the present time and not advanced by a fixed step, so a long pause is followed by one
    // check, not by a burst.
    mark = now;
    return true;
}

// ---- Ports

void TFreqPort::Build(const AnsiString& name, std::initializer_list<TPinRow> rows)
{
    clearPins();
    PortName = name;
    for (const TPinRow& row : rows)
        AddPin(row.Description, row.ShortName, 0.0L, row.Max, false).Direction =
            row.Output ? PinHardwareOutput : PinHardwareInput;
}

// ---- The protocol

void TFreqProtocol::MakePorts(TIOInterface& device)
{
    const auto add = [&](const AnsiString& name, std::initializer_list<TFreqPort::TPinRow> rows) {
        auto port = std::make_unique<TFreqPort>();
        port->Build(name, rows);
        device.Ports.push_back(std::move(port));
        return device.Ports.back().get();
    };
    add(Translate("Zähler"_ansi), {{"Frequency value [Hz]", "F", 5, false},
                              {"Period [s]", "T", 5, false},
                              {"Time ellapsed [s]", "TE", 5, false},
                              {"Counter value", "CNT", 5, false},
                              {"Gate select", "GT", 5, true},
                              {"Counter Reset", "|RES", 5, true}});
    // Created empty and filled by hand, because a pin row has no place for RawMax. The maximum of
    // 1.1 is a start value that a reply replaces with the VREF setting.
    TIOPort* adc = add("ADC", {});
    for (Integer i = 0; i < 6; ++i)
        adc->AddPin("ADC " + std::to_string(i), "ADC" + std::to_string(i), 0.0L, 1.1L, false).RawMax = 1023;
    adc->SetInputPort(true);
    for (const char letter : {'B', 'C', 'D'}) {
        auto port = std::make_unique<TGarloDigitalPort>();
        port->SetLetter(letter);
        device.Ports.push_back(std::move(port));
    }
    add("Digital OUT", {{"DOUT B2", "B2", 5, true},
                        {"DOUT B3", "B3", 5, true},
                        {"DOUT B5", "B5", 5, true},
                        {"DOUT D3", "D3", 5, true},
                        {"DOUT D6", "D6", 5, true},
                        {"DOUT D7", "D7", 5, true}});
    add("Generator 1 @D6", {{"Clock Source select", "SC1", 7, true},
                            {"Mode select", "MD1", 3, true},
                            {"Compare value", "CP1", 255, true},
                            {"Ext. clock enable", "EC1", 255, true},
                            {"Frequency {Hz]", "F1", 255, false},
                            {"Pulse width [%]", "PW1", 255, false}});
    add("Generator 2 @D3 Pulse", {{"Timebase select", "TB2", 3, true},
                                  {"Time High", "TH2", 65535, true},
                                  {"Time Low", "TL2", 65535, true},
                                  {"Cont./Single shot", "CT2", 5, true},
                                  {"Trigger/ Sync", "|TG2", 5, true},
                                  {"Time high [s]", "TH2", 5, false},
                                  {"Time low [s]", "TL2", 5, false},
                                  {"Pulse width [%]", "PW2", 255, false}});
    add("Generator 3 @B3) 72KHz PWM", {{"Compare value", "CP3", 255, true}, {"Pulse width [%]", "PW3", 255, false}});
    device.BuildPinList();
    device.updatePorts();
}

// Although const, it moves on the stored levels of two pins. A second call at the same levels
// finds no edge, so a request that is built and then dropped loses a reset or trigger.
TDeviceBytes TFreqProtocol::Request(TIOInterface& device, bool prohibitWrite) const
{
    const auto pin = [&](Integer port, Integer i) -> TPin& { return device.Ports[std::size_t(port)]->ChannelAt(i); };
    const auto integer = [&](Integer port, Integer i) { return Cardinal(pin(port, i).GetInteger()); };
    const Word outputs = device.Ports[DigitalOut]->GetPinsAsMask16();
    const bool resetFell = TakeFallingEdge(pin(Counter, CounterReset).LastLevel, pin(Counter, CounterReset).GetLogic());
    const bool triggerFell = TakeFallingEdge(pin(Gen2, 4).LastLevel, pin(Gen2, 4).GetLogic());
    // Masking fits each select to its field in the request and also keeps it inside the clock and
    // time base tables: a source of 9 becomes 1.
    const Cardinal sc1 = integer(Gen1, 0) & 7;
    const Cardinal md1 = integer(Gen1, 1) & 3;
    const Byte cp1 = Byte(integer(Gen1, 2));
    const Cardinal tb2 = integer(Gen2, 0) & 3;
    const Word th2 = Word(integer(Gen2, 1));
    const Word tl2 = Word(integer(Gen2, 2));
    const Byte cp3 = Byte(integer(Gen3, 0));

    Byte request[RequestSize] = {};
    // The output pins B2, B3, B5, D3 and D6 land on bits 3 to 7. D7 (0x20) would move to bit 8 and
    // is cut off here; it travels as bit 7 of byte 8.
    request[0] = char(Byte(((outputs * 8) & 0xF8) + integer(Counter, GateSelect)));
    request[1] = char(cp1);
    request[2] = char(cp3);
    // Source in bits 0 to 2, reset in bit 3, mode in bits 4 and 5, time base in bits 6 and 7:
    // source 3, mode 2 and time base 1 without a reset give 3 + 32 + 64 = 99.
    request[3] = char(sc1 | md1 << 4 | tb2 << 6 | (resetFell ? 0x08 : 0));
    request[4] = char(th2 & 0xFF);
    request[5] = char(th2 >> 8);
    request[6] = char(tl2 & 0xFF);
    request[7] = char(tl2 >> 8);
    // Bit 5 is the inverse of its pin: a high "Ext. clock enable" clears it.
    request[8] = char((ResetInput ? 0x01 : 0) | (SyncInput ? 0x02 : 0) | (EnableInput ? 0x04 : 0) |
                      (pin(Gen2, 3).GetLogic() ? 0x08 : 0) | (triggerFell ? 0x10 : 0) |
                      (pin(Gen1, 3).GetLogic() ? 0 : 0x20) | (ClockOutput ? 0x40 : 0) | (outputs & 0x20 ? 0x80 : 0));
    static constexpr Byte codes[] = {0, 1, 3};
    request[9] = char(codes[std::clamp(Reference, 0, 2)] | (prohibitWrite ? 0x80 : 0));

    // What the generators make of it.
    const double clock = FreqGen1Clock[sc1];
    // A compare value of 255 shows 0 whatever the mode. Source 2 in mode 2 with compare value 99
    // gives 2304000 / 2 / 100 = 11520 Hz.
    const double f1 = cp1 == 255 ? 0
                      : md1 == 0 ? clock / 512
                      : md1 == 1 ? clock / 2 / 255
                      : md1 == 2 ? clock / 2 / (cp1 + 1)
                                 : clock / 256;
    pin(Gen1, 4).SetValue(f1);
    // The compare value sets the width in modes 1 and 3, where 64 gives 25 %; modes 0 and 2 show a
    // fixed 50.
    pin(Gen1, 5).SetValue(md1 == 1 || md1 == 3 ? std::nearbyint(cp1 / 255.0 * 100) : 50);
    // If either time is 0, all three pins show 0, which also avoids dividing 0 by 0. High 100 and
    // low 300 on time base 2 give 0.5 s, 1.5 s and 25 %.
    const bool pulses = th2 != 0 && tl2 != 0;
    pin(Gen2, 5).SetValue(pulses ? th2 * FreqGen2Base[tb2] : 0);
    pin(Gen2, 6).SetValue(pulses ? tl2 * FreqGen2Base[tb2] : 0);
    pin(Gen2, 7).SetValue(pulses ? std::nearbyint(double(th2) / (th2 + tl2) * 100) : 0);
    pin(Gen3, 1).SetValue(std::nearbyint(cp3 / 255.0 * 100));
    return TDeviceBytes(request, RequestSize);
}

// Expects a whole reply, as no length is checked here: four 32-bit values from byte 0, the port
// bytes at 16 to 18, the gate at 19 and the converter words at 20 to 31.
void TFreqProtocol::TakeReply(TIOInterface& device, const TDeviceBytes& reply) const
{
    TIOPort& counter = *device.Ports[Counter];
    const Cardinal a = FreqLong(reply, 0);
    const Cardinal b = FreqLong(reply, 4);
    const Cardinal c = FreqLong(reply, 8);
    const Cardinal n = FreqLong(reply, 12);
    const Integer gate = reply[19];
    // The gate counts steps of 10 ms: 310 pulses at gate 31 are 310 / 0.31 = 1000 Hz. Gate 0 would
    // divide by zero and gives no rate from the count.
    Extended rate = gate != 0 ? n / (gate / 100.0L) : 0;
    // The stamps advance 18432000 / 256 = 72000 times a second, so a difference of 72 is 1 ms, or
    // 1000 Hz. Subtracting as Cardinal keeps the difference right across a wrap of the counter.
    const Extended period = Cardinal(b - a) / Extended(TimerHz) * 256;
    const Extended elapsed = Cardinal(c - b) / Extended(TimerHz) * 256;
    if (period > 0)
        rate = 1 / period;
    // A signal that stopped leaves its last period far behind.
    counter.ChannelAt(Frequency).SetValue(elapsed > 10 * period ? 0 : RoundSignificant(gate, rate));
    counter.ChannelAt(Count).SetValue(gate == 0 ? n : 0);
    // Tests the rate and not the Frequency pin: once a signal has stopped, Frequency shows 0 while
    // Period still shows the last period, unrounded.
    if (rate != 0) {
        counter.ChannelAt(Period).SetValue(1 / rate);
        counter.ChannelAt(Elapsed).SetValue(elapsed);
    } else {
        counter.ChannelAt(Period).SetValue(0);
    }
    TIOPort& adc = *device.Ports[Adc];
    for (std::size_t i = 0; i < 6; ++i) {
        TPin& pin = adc.ChannelAt(i);
        // Renewed with each reply, so a changed VREF setting takes effect without rebuilding the
        // ports.
        pin.Max = Extended(VRefMv) / 1000;
        pin.SetRawValue(Integer(Word(Byte(reply[20 + 2 * i]) | Byte(reply[21 + 2 * i]) << 8)));
    }
    for (Integer k = 0; k < 3; ++k)
        device.Ports[std::size_t(ReadB + k)]->SetPinsFromMask16(GarloMask(k, Byte(reply[16 + std::size_t(k)])));
}

// ---- The device

TQuorinFreq::TQuorinFreq() : TQuorinFreq(FreqRowTable[0].Device) {}

TQuorinFreq::TQuorinFreq(const TDeviceRow& row) : TQuorinModule(row)
{
    Freq.RequestDelay = FamilyRow<TQuorinRow>(row).RequestDelay;
    // No time-out of its own; the patient wait also covers its gate time,
    // 255 x 10 ms at the longest.
    SetSerialWait(TReplyWait::Patient());
    TFreqProtocol::MakePorts(*this);
}

void TQuorinFreq::MachEsJetzt()
{
    if (IsWaiting() || (Serial() && GetComm().Port() == NoPort))
        return;
    ExchangeTurn();
}

void TQuorinFreq::SendStep()
{
    Cardinal now = 0;
    // Returns before the request is built, which leaves the edges for the request that is really
    // sent. The delay runs from request to request, not from the reply.
    if (!RequestDue(Freq.RequestDelay, now))
        return;
    LastRequest = now;
    SendRequest(Freq.Request(*this, ProhibitWrite), TFreqProtocol::ReplySize);
}

void TQuorinFreq::ReceiveStep()
{
    if (!FreqReplyDue(ReplyMark))
        return;
    if (const auto reply = TakeReply(TFreqProtocol::ReplySize))
        Freq.TakeReply(*this, *reply);
}

std::span<const TDeviceField> TQuorinFreq::Fields() const
{
    return FreqFields;
}
