/*
 * Drives the analogue outputs, digital lines and counter of a RedLab box through Universal Library
 * calls. The counter and analogue ports do their transfers in their own MachEsJetzt. A channel's
 * range index in DriverInts[2] ties the analogue side together: the settings page stores it,
 * SetRange turns it into limits and the output step turns it into the library's code. At a start
 * the line directions go to the box first, then the ports start, and the driver is checked last.
 */
#include "drivers/vendors/meilhaus/IO_PMD_31xx.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/ChannelFields.h"

#include <string>

namespace {

const TDeviceRow PMD31xxRowTable[] = {
    {.Class = DeviceRowClass<TPMD_31xx>("TPMD_31xx"),
     .PortName = {"RedLab PMD 31xx"},
     .Praefix = "PMD31xx-",
     .BiboName = {"Meilhaus\rRedLab PMD 31xx"},
     .Beschriftung = {"RedLab PMD 31xx"},
     .HelpContext = 37170},
};

constexpr double PMD31xxPauseMs = 2;
constexpr Integer PMD31xxCounter = 1;

struct TPMD31xxRange {
    Integer Code;
    Extended Min;
    Extended Max;
    const char* Text;
};
// The position in this table is the range index kept in DriverInts[2], so reordering the rows
// would change the meaning of stored settings.
constexpr TPMD31xxRange PMD31xxRanges[TPMD_UOutPort::Ranges] = {
    {100, 0, 10, "0...10V"},
    {BIP10VOLTS, -10, 10, "+/- 10V"},
    {204, 0, 20, "0...20 mA"},
};

const TPMD31xxRange& PMD31xxRange(Integer index)
{
    // An index outside 0..2, such as -1 or 3 from a record, falls back to row 0 with code 100 and
    // limits 0..10.
    return PMD31xxRanges[index >= 0 && index < TPMD_UOutPort::Ranges ? index : 0];
}

} // namespace

std::vector<const TDeviceRow*> PMD31xxRows()
{
    return DeviceRowList(PMD31xxRowTable);
}

// ---- TPMDCounterControlPort

TPMDCounterControlPort::TPMDCounterControlPort()
{
    PortName = ByLanguage("Steuerung", "Control", "Commande");
    AddPin("Reset counter", "/RES", 0, 5, false);
    SetInputPort(false);
}

void TPMDCounterControlPort::SimStart()
{
    TIOPort::SimStart();
    // Starting from low means a line that is low at the start gives no edge; it must go high and
    // fall again before the counter is cleared.
    LastReset = 0;
}

void TPMDCounterControlPort::MachEsJetzt()
{
    if (!UniLabLoaded() || Pins.empty())
        return;
    if (TakeFallingEdge(LastReset, !ChannelAt(0).ReadsLow())) {
        TUniLab::Call(&TUniLabExports::cbCLoad32, Address, PMD31xxCounter, 0u);
        WaitMs(PMD31xxPauseMs);
    }
}

// ---- TPMDCounterPort

TPMDCounterPort::TPMDCounterPort()
{
    PortName = ByLanguage("Zähler"_ansi, "Counter", "Compteur");
    AddPin(ByLanguage("Zählerstand"_ansi, "Count", "Compteur"), "CNT", 0, 0, false);
    SetInputPort(true);
}

void TPMDCounterPort::MachEsJetzt()
{
    if (!UniLabLoaded() || Pins.empty())
        return;
    Cardinal count = 0;
    // A failed read leaves the pin at its last count, but the pause below runs either way.
    if (UniLabCall(&TUniLabExports::cbCIn32, Address, PMD31xxCounter, &count))
        ChannelAt(0).SetValue(count);
    WaitMs(PMD31xxPauseMs);
}

// ---- TPMD_UOutPort

TPMD_UOutPort::TPMD_UOutPort(Integer channels)
{
    PortName = Translate("Analog");
    for (Integer i = 0; i < channels; ++i)
        AddPin(Translate("Kanal") + " " + std::to_string(i), "CH" + std::to_string(i), 0, 10, true);
    SetInputPort(false);
}

Integer TPMD_UOutPort::RangeCode(Integer index)
{
    return PMD31xxRange(index).Code;
}

void TPMD_UOutPort::SetRange(TPin& channel)
{
    const TPMD31xxRange& range = PMD31xxRange(channel.DriverInts[2]);
    channel.Min = range.Min;
    channel.Max = range.Max;
}

void TPMD_UOutPort::MachEsJetzt()
{
    if (!UniLabLoaded())
        return;
    // Only changed channels cost a conversion, an output and a pause, so sixteen changes in one
    // step ask for 16 x 2 = 32 ms of waiting.
    for (std::size_t i = 0; i < Pins.size(); ++i) {
        TPin& channel = ChannelAt(i);
        // The library converts any finite value; one that is none goes as a limit.
        const Extended value = FiniteValue(channel.GetValue(), channel.Min, channel.Max);
        if (value == channel.LastSentValue)
            continue;
        const Integer code = RangeCode(channel.DriverInts[2]);
        Word raw = 0;
        // Without a conversion nothing is sent; the next step tries again.
        if (!UniLabCall(&TUniLabExports::cbFromEngUnits, Address, code, float(value), &raw))
            continue;
        // Noted before the wait, so a step nested in that wait finds the value unchanged and does
        // not send it again.
        channel.LastSentValue = value;
        TUniLab::Call(&TUniLabExports::cbAOut, Address, Integer(i), code, raw);
        WaitMs(PMD31xxPauseMs);
    }
}

// ---- TPMD_31xx

TPMD_31xx::TPMD_31xx() : TPMD_31xx(PMD31xxRowTable[0]) {}

TPMD_31xx::TPMD_31xx(const TDeviceRow& row) : TUniLabBox(row)
{
    auto lines = std::make_unique<TUniLabLinesPort>(Translate("Digital"), "DIO");
    // The plain pointer is taken before the move below; Ports owns the object, so lines_ is valid
    // only while that port stays in the list.
    lines_ = lines.get();
    Ports.push_back(std::make_unique<TPMDCounterControlPort>());
    Ports.push_back(std::make_unique<TPMDCounterPort>());
    Ports.push_back(std::make_unique<TPMD_UOutPort>());
    Ports.push_back(std::move(lines));
    updatePorts();
    BuildPinList();
}

void TPMD_31xx::ApplyDirections()
{
    updatePorts();
    lines_->SetConfig();
    BuildPinList();
}

void TPMD_31xx::applyKonfigData()
{
    TUniLabBox::applyKonfigData();
    if (KonfigChanged())
        ApplyDirections();
}

void TPMD_31xx::readFromStream(TStream& stream, TReader& reader)
{
    // Loading rebuilds the ports and the pin list but sends no directions; SimStart does that
    // through ApplyDirections.
    TIOInterface::readFromStream(stream, reader);
    updatePorts();
    BuildPinList();
}

void TPMD_31xx::SimStart()
{
    ApplyDirections();
    TIOInterface::SimStart();
    CheckDriver();
}

namespace {

// An output's page: its range as set in InstaCal.
const TChannelField PMD31xxChannelFields[] = {
    {.Caption = {"Bereich ( InstaCal )", "Range ( InstaCal )", "Gamme ( InstaCal )"},
     .Choices = [](const TIOPort&, const TPin&) {
         // Listed in table order, so the chosen position can be stored directly as the range
         // index.
         std::vector<AnsiString> ranges;
         for (const auto& range : PMD31xxRanges)
             ranges.push_back(range.Text);
         return ranges;
     },
     .Get = [](const TPin& channel) { return channel.DriverInts[2]; },
     .Set = [](TPin& channel, Integer range) { channel.DriverInts[2] = range; },
     .Width = 120},
};

} // namespace

void TPMD_31xx::ConfigurePin(TPin& channel)
{
    EditChannelFields(*this, channel, PMD31xxChannelFields);
    // The page stores only the index; the limits must follow it, for example -10..10 after index 1
    // is chosen.
    TPMD_UOutPort::SetRange(channel);
}
