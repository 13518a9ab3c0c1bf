/*
 * Runs six box models with one interface class and one port class, the differences held in a table
 * of models. The constructor builds a model's ports from its row; applied settings and a start
 * then bring pins, directions and the analogue mode in line and pass them to the box through
 * ApplyMode. In a run, MachEsJetzt walks the ports in the row's transfer order, and a port
 * dispatches on its kind to read or write. Transfers pause while the circuit steps on, so a pass
 * must not be entered twice; a shared flag also keeps certain boxes from overlapping.
 */
#include "drivers/vendors/meilhaus/IO_PMD.h"

#include "drivers/vendors/meilhaus/DLL_UniLab.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "drivers/vendors/meilhaus/MeilhausCard.h"
#include "hardware/framework/ChannelFields.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <string>

// Shared by the boxes whose row sets OneAtATime: one of them holds it for a whole pass, pauses
// included, and the others skip their step meanwhile.
bool PMDTransferBusy = false;

namespace {

const bool PMDGlobalsReset = AddGlobalsReset([] { PMDTransferBusy = false; });

using K = TPMDPortKind;

// Ports gives the order in which the ports are made, and so their index; Transfer lists those
// indices in the order of a pass. For the first model 8, 4, 5 means Control, BitDirection, PortA,
// and BitOut (3) comes after the directions, so a line is turned to output before its level is
// written. A port added or moved in Ports needs Transfer and PortCount changed with it.
const TPMDRow PMDRowTable[] = {
    {.Device = {.Class = DeviceRowClass<TPMD1008>("TPMD1008"),
                .PortName = {"PMD-1008"},
                .Praefix = "PMD",
                .BiboName = {"Meilhaus\rPMD-1008"},
                .Beschriftung = {"PMD-1008"},
                .HelpContext = 18832,
                .PraefixOther = "mLb"},
     .PortCount = 10,
     .Ports = {K::AIn, K::AOut, K::BitIn, K::BitOut, K::BitDirection, K::PortA, K::PortB, K::PortC, K::Control,
               K::Counter},
     .Transfer = {8, 4, 5, 6, 7, 3, 1, 9, 0, 2},
     .Modes = true,
     .OneAtATime = true},
    {.Device = {.Class = DeviceRowClass<TPMD1008>("TPMD1208LS"),
                .PortName = {"PMD-1208LS"},
                .Praefix = "1208LS-",
                .BiboName = {"Meilhaus\rPMD-1208LS"},
                .Beschriftung = {"PMD-1208LS"}},
     .PortCount = 6,
     .Ports = {K::AIn, K::AOut, K::PortA, K::PortB, K::Control, K::Counter},
     .Transfer = {4, 2, 3, 1, 5, 0},
     .AnalogIn = TPMDAnalogIn::Volts,
     .AnalogOut = TPMDAnalogOut::Volts,
     .Modes = true},
    {.Device = {.Class = DeviceRowClass<TPMD1008>("TPMD1208FS"),
                .PortName = {"PMD-1208FS"},
                .Praefix = "1208FS-",
                .BiboName = {"Meilhaus\rPMD-1208FS"},
                .Beschriftung = {"PMD-1208FS"}},
     .PortCount = 6,
     .Ports = {K::AIn, K::AOut, K::PortA, K::PortB, K::Control, K::Counter},
     .Transfer = {4, 2, 3, 1, 5, 0},
     .AnalogIn = TPMDAnalogIn::Volts,
     .AnalogOut = TPMDAnalogOut::Volts,
     .OutRange = UNI4VOLTS,
     .Modes = true},
    {.Device = {.Class = DeviceRowClass<TPMD1008>("TPMD1408FS"),
                .PortName = {"PMD-1408FS"},
                .Praefix = "1408FS-",
                .BiboName = {"Meilhaus\rPMD-1408FS"},
                .Beschriftung = {"PMD-1408FS"}},
     .PortCount = 6,
     .Ports = {K::AIn, K::AOut, K::PortA, K::PortB, K::Control, K::Counter},
     .Transfer = {4, 2, 3, 1, 5, 0},
     .AnalogIn = TPMDAnalogIn::Volts,
     .AnalogOut = TPMDAnalogOut::Volts,
     .OutRange = UNI4VOLTS,
     .Modes = true},
    {.Device = {.Class = DeviceRowClass<TPMD1008>("TPMD1608"),
                .PortName = {"PMD-1608FS"},
                .Praefix = "1608FS-",
                .BiboName = {"Meilhaus\rPMD-1608FS"},
                .Beschriftung = {"PMD-1608FS"}},
     .PortCount = 4,
     .Ports = {K::AIn, K::Control, K::Counter, K::Lines},
     .Transfer = {1, 3, 2, 0},
     .AnalogIn = TPMDAnalogIn::Raw16},
    {.Device = {.Class = DeviceRowClass<TPMD1008>("TPMD1024"),
                .PortName = {"PMD-1024"},
                .Praefix = "1024-",
                .BiboName = {"Meilhaus\rPMD-1024"},
                .Beschriftung = {"PMD-1024"}},
     .PortCount = 5,
     .Ports = {K::PortA, K::PortB, K::PortC, K::Control, K::Counter},
     .Transfer = {3, 0, 1, 2, 4}},
};

// The box needs this pause after a call; the circuit steps meanwhile.
constexpr double PMDCallPauseMs = 2;

// The differential ranges of the 12-bit boxes, by the channel's range index.
struct TPMDRange {
    // Code goes to the library, Volts becomes the channel's span and Text is the choice shown.
    Integer Code;
    Extended Volts;
    const char* Text;
};
// The position is what a channel keeps in DriverInts[1], so moving an entry changes the range of
// stored channels. Index 1 must stay +/- 10 V, the range SetDiffInputs gives new pins.
constexpr TPMDRange PMDDiffRanges[] = {
    {BIP20VOLTS, 20, "+/- 20.0 V"},  {BIP10VOLTS, 10, "+/- 10.0 V"},   {BIP5VOLTS, 5, "+/- 5.00 V"},
    {BIP4VOLTS, 4, "+/- 4.00 V"},    {BIP2PT5VOLTS, 2.5, "+/- 2.50 V"}, {BIP2VOLTS, 2, "+/- 2.00 V"},
    {BIP1PT25VOLTS, 1.25, "+/- 1.25 V"}, {BIP1VOLTS, 1, "+/- 1.00 V"},
};
// The PMD-1608FS's four ranges.
constexpr TPMDRange PMD1608Ranges[] = {
    {BIP10VOLTS, 10, "+/- 10 V"}, {BIP5VOLTS, 5, "+/- 5 V"}, {BIP2VOLTS, 2, "+/- 2 V"}, {BIP1VOLTS, 1, "+/- 1 V"}};

// An index outside the table takes the nearest end: with eight ranges, -3 gives entry 0 and 99
// gives entry 7.
template <std::size_t N>
const TPMDRange& PMDRangeAt(const TPMDRange (&ranges)[N], Integer index)
{
    // A stored index is outside data.
    return ranges[std::size_t(std::clamp<Integer>(index, 0, Integer(N) - 1))];
}

AnsiString PMDNumber(Integer i)
{
    return std::to_string(i);
}

// A digital port's direction row, on a box with that port: the input first.
template <TPMDPortKind Kind>
constexpr TDeviceField PmdDirectionRow(const char* caption)
{
    // Both accessors need the port to exist; on a model without it PortOf gives null, and ForModel
    // below clears the row's caption.
    return {.Access = {[](const TIOPort& device) {
                           return Integer(static_cast<const TPMD1008&>(device).PortOf(Kind)->IsInputPort ? 0 : 1);
                       },
                       [](TIOPort& device, Integer choice) {
                           static_cast<TPMD1008&>(device).PortOf(Kind)->SetInputPort(choice == 0);
                       }},
            .Place = TFieldPlace::InBaseRecord,
            .Caption = {caption},
            .Width = 120,
            .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& {
                // The list is returned by reference and so must outlive the call; it is filled
                // anew at each call, so the texts follow the present language.
                static std::vector<AnsiString> items;
                items = {Translate("Eingang"), Translate("Ausgang")};
                return items;
            },
            .ForModel = [](const TIOPort& device, TDeviceField& row) {
                if (!static_cast<const TPMD1008&>(device).PortOf(Kind))
                    row.Caption[0] = nullptr;
            }};
}

void NoRowWithoutModes(const TIOPort& device, TDeviceField& row)
{
    if (!static_cast<const TPMD1008&>(device).Model().Modes)
        row.Caption[0] = nullptr;
}

// The rows after the board's: the digital ports' directions under their
// heading (on a box with digital ports), then the analogue inputs' mode.
const TDeviceField PmdRows[] = {
    InstaCalBoardRow,
    {.Place = TFieldPlace::Heading,
     .Caption = {"Digital", "Digital", "Digitale"},
     .ForModel = [](const TIOPort& device, TDeviceField& row) {
         const auto& box = static_cast<const TPMD1008&>(device);
         // A model with Lines as its sole digital port, like the PMD-1608FS, has none of these
         // three and loses the heading.
         if (!box.PortOf(K::PortA) && !box.PortOf(K::PortB) && !box.PortOf(K::PortC))
             row.Caption[0] = nullptr;
     }},
    PmdDirectionRow<K::PortA>("Port A"),
    PmdDirectionRow<K::PortB>("Port B"),
    PmdDirectionRow<K::PortC>("Port C"),
    // On a model with modes, whose record holds the mode before the device
    // record: differential inputs or not. The channels follow the mode at
    // once (before their records are read); the box is told by OK's apply
    // and at the next start.
    {.Place = TFieldPlace::Heading, .Caption = {"Analog", "Analogue", "Analogique"}, .ForModel = NoRowWithoutModes},
    {.Access = {.Get = [](const TIOPort& device) { return Integer(static_cast<const TPMD1008&>(device).DiffMode); },
                .Set = [](TIOPort& device, Integer diff) {
                    // Goes round SetDiffMode, which would also call the library and rebuild the
                    // pin list.
                    auto& box = static_cast<TPMD1008&>(device);
                    box.DiffMode = diff != 0;
                    if (TPMDPort* analog = box.PortOf(K::AIn))
                        analog->SetDiffInputs(box.DiffMode);
                },
                .Kind = TFieldKind::Boolean},
     .Place = TFieldPlace::BeforeDevice,
     .Caption = {"Modus", "Mode", "Mode"},
     .Width = 120,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& {
         static const std::vector<AnsiString> modes = {"Single-ended", "Differential"};
         return modes;
     },
     .Present = [](const TIOPort& device, Integer) { return static_cast<const TPMD1008&>(device).Model().Modes; },
     .ForModel = NoRowWithoutModes,
     .Changed = [](TIOPort& device, Integer diff) { static_cast<TPMD1008&>(device).ModeChanged(diff != 0); }},
};

} // namespace

std::vector<const TDeviceRow*> PMDRows()
{
    return DeviceRowList(PMDRowTable);
}

// ---- TPMDPort

TPMDPort::TPMDPort(const TPMDRow& row, TPMDPortKind kind) : Row(&row), Kind(kind)
{
    // Makes a port of 5 V lines numbered from 0: the short name "A" with eight lines gives A0 ..
    // A7.
    const auto digital = [this](const AnsiString& name, const AnsiString& pin, const AnsiString& shortName,
                                Integer lines, bool input) {
        PortName = name;
        for (Integer i = 0; i < lines; ++i)
            AddPin(pin + PMDNumber(i), shortName + PMDNumber(i), 0.0L, 5.0L, false);
        SetInputPort(input);
    };
    switch (kind) {
    case K::AIn:
        PortName = ByLanguage<AnsiString>("Analog IN", "Analogue IN", "Analogique IN");
        SetInputPort(true);
        if (row.AnalogIn == TPMDAnalogIn::Raw16) {
            for (Integer i = 0; i < 8; ++i) {
                // Sixteen-bit counts over 20 V, so one count is about 0.3 mV; ReadAnalog clamps
                // its counts to these raw limits.
                TPin& pin = AddPin(PortName + PMDNumber(i), "CH" + PMDNumber(i), -10.0L, 10.0L, true);
                pin.RawMin = 0;
                pin.RawMax = 65535;
            }
        } else {
            // PortName must be set by now, as the pins take their names from it; with no pins yet,
            // the call makes the eight single-ended ones.
            SetDiffInputs(false);
        }
        break;
    case K::AOut:
        PortName = ByLanguage<AnsiString>("Analog OUT", "Analogue OUT", "Analogique OUT");
        for (Integer i = 0; i < 2; ++i) {
            TPin& pin = AddPin(PortName + PMDNumber(i), "DA" + PMDNumber(i), 0.0L, 5.0L, false);
            if (row.AnalogOut == TPMDAnalogOut::Raw10) {
                // Ten bits over 0 .. 5 V, about 4.9 mV a count; WriteAnalog sends the raw value
                // itself.
                pin.RawMin = 0;
                pin.RawMax = 1023;
            }
        }
        SetInputPort(false);
        break;
    case K::BitIn:
        digital("Digital IN DI0..DI3", "Digital IN", "DI", 4, true);
        break;
    case K::BitOut:
        digital("Digital OUT DO0..DO3", "Digital OUT", "DO", 4, false);
        break;
    case K::BitDirection:
        digital(ByLanguage<AnsiString>("Richtung DR0..DR3 (Low=Ausgang)", "Direction DR0..DR3 (Low=Output)",
                                       "Direction DR0..DR3 (Bas=Sortie)"),
                ByLanguage<AnsiString>("Richtung DR", "Direction DR", "Direction DR"), "DR", 4, false);
        break;
    case K::PortA:
        digital("Digital Port A", "Digital A", "A", 8, true);
        break;
    case K::PortB:
        digital("Digital Port B", "Digital B", "B", 8, true);
        break;
    case K::PortC:
        digital("Digital Port C", "Digital C", "C", 8, true);
        break;
    case K::Lines:
        digital("Digital I/O", "DIO ", "DIO", 8, true);
        for (const auto& pin : Pins) {
            pin->Configurable = true;
            // Mode 1 makes EditPin offer the direction page instead of a range.
            pin->ChannelMode = 1;
        }
        break;
    case K::Control:
        PortName = ByLanguage<AnsiString>("Steuerung", "Control", "Commande");
        AddPin("Reset counter", "/RES", 0.0L, 5.0L, false).ChannelMode = row.AnalogIn == TPMDAnalogIn::Raw16;
        SetInputPort(false);
        break;
    case K::Counter:
        PortName = ByLanguage<AnsiString>("Zähler"_ansi, "Counter", "Compteur");
        AddPin(ByLanguage<AnsiString>("Zählerstand"_ansi, "Count", "Compteur"), "CNT", 0.0L, 0.0L, false);
        SetInputPort(true);
        break;
    }
}

// Rebuilds the inputs as four differential or eight single-ended channels. When the number already
// fits, the pins stay, and with them their chosen ranges, so ApplyMode can repeat the call at each
// start; a change of number drops them and begins again at +/- 10 V.
void TPMDPort::SetDiffInputs(bool diff)
{
    const std::size_t count = diff ? 4 : 8;
    if (Pins.size() == count)
        return;
    clearPins();
    for (std::size_t i = 0; i < count; ++i) {
        TPin& pin = AddPin(PortName + PMDNumber(Integer(i)), "CH" + PMDNumber(Integer(i)), -10.0L, 10.0L, diff);
        pin.RawMin = 0;
        pin.RawMax = 4095;
        // RangeCode looks at this mark: on a 12-bit input without it, the range index is passed
        // over and +/- 10 V is used.
        pin.DriverByte1 = diff;
        pin.DriverInts[1] = 1;
    }
    SetInputPort(true);
}

// Tells the box the direction of a digital port, and does nothing while the library is absent.
// Port C is two halves for the library, both set alike; the pins of Lines go one by one, each by
// its own direction. The other kinds have nothing to set here: BitDirection turns its lines during
// the run, in TransferDirections.
void TPMDPort::ConfigurePort()
{
    if (!UniLabLoaded())
        return;
    const Integer direction = IsInputPort ? DIGITALIN : DIGITALOUT;
    switch (Kind) {
    case K::PortA:
        UniLabCall(&TUniLabExports::cbDConfigPort, Address, FIRSTPORTA, direction);
        break;
    case K::PortB:
        UniLabCall(&TUniLabExports::cbDConfigPort, Address, FIRSTPORTB, direction);
        break;
    case K::PortC:
        UniLabCall(&TUniLabExports::cbDConfigPort, Address, FIRSTPORTCL, direction);
        UniLabCall(&TUniLabExports::cbDConfigPort, Address, FIRSTPORTCH, direction);
        break;
    case K::Lines:
        for (std::size_t i = 0; i < Pins.size(); ++i)
            UniLabCall(&TUniLabExports::cbDConfigBit, Address, AUXPORT, Integer(i),
                    ChannelAt(i).Direction == PinHardwareOutput ? DIGITALOUT : DIGITALIN);
        break;
    default:
        break;
    }
}

// Picks the library's range code for a channel. On a Raw16 box the index chooses among four
// ranges; elsewhere it counts for differential channels, and a single-ended one gets +/- 10 V
// whatever is stored. A differential channel with index 2 gives BIP5VOLTS.
Integer TPMDPort::RangeCode(const TPin& channel) const
{
    if (Row && Row->AnalogIn == TPMDAnalogIn::Raw16)
        return PMDRangeAt(PMD1608Ranges, channel.DriverInts[1]).Code;
    if (!channel.DriverByte1)
        return BIP10VOLTS;
    return PMDRangeAt(PMDDiffRanges, channel.DriverInts[1]).Code;
}

void TPMDPort::SimStart()
{
    TIOPort::SimStart();
    // The first step after a start writes every output port and takes "/RES"
    // as low: no port's byte nor half of port C matches the unwritten mark.
    KeptMask = Unwritten;
    // With the level taken as low, a "/RES" that is low from the start is no falling edge; it must
    // go high first.
    KeptLevel = 0;
}

// One transfer of this port, chosen by kind; without a row or the library it does nothing. Ports A
// to C read or write by their present direction, while BitIn, BitOut and Lines share one loop that
// looks at each pin.
void TPMDPort::MachEsJetzt()
{
    if (!Row || !UniLabLoaded())
        return;
    switch (Kind) {
    case K::AIn:
        ReadAnalog();
        break;
    case K::AOut:
        WriteAnalog();
        break;
    case K::BitIn:
    case K::BitOut:
    case K::Lines:
        TransferLines();
        break;
    case K::BitDirection:
        TransferDirections();
        break;
    case K::PortA:
    case K::PortB:
    case K::PortC:
        if (IsInputPort)
            ReadPort();
        else
            WritePort();
        break;
    case K::Control:
        // The counter is cleared once, at the change from high to low; holding the pin low does
        // not clear it again, and no pause is spent without an edge.
        if (TakeFallingEdge(KeptLevel, !ChannelAt(0).ReadsLow())) {
            UniLabCall(&TUniLabExports::cbCLoad32, Address, 1, 0u);
            WaitMs(PMDCallPauseMs);
        }
        break;
    case K::Counter: {
        Cardinal count = 0;
        // A failed call leaves the last count on the pin, and a port without pins has nowhere to
        // show it.
        if (UniLabCall(&TUniLabExports::cbCIn32, Address, 1, &count) && !Pins.empty())
            ChannelAt(0).SetValue(count);
        WaitMs(PMDCallPauseMs);
        break;
    }
    }
}

// Reads the channels one after another with a pause after each, so eight inputs take about 16 ms
// or more and are not sampled at the same moment. A channel whose call fails keeps its former
// value.
void TPMDPort::ReadAnalog()
{
    for (std::size_t i = 0; i < Pins.size(); ++i) {
        TPin& pin = ChannelAt(i);
        const Integer code = RangeCode(pin);
        Word count = 0;
        if (UniLabCall(&TUniLabExports::cbAIn, Address, Integer(i), code, &count)) {
            if (Row->AnalogIn == TPMDAnalogIn::Volts) {
                float volts = 0;
                // The conversion needs the range the count was read with: one step of the count is
                // half as many volts on +/- 5 V as on +/- 10 V. A result that is not finite is
                // dropped.
                if (UniLabCall(&TUniLabExports::cbToEngUnits, Address, code, count, &volts) && std::isfinite(volts))
                    pin.SetValue(volts);
            } else {
                // The pin's raw limits bound the count: with a RawMax of 4095, 5000 becomes 4095.
                pin.SetRawValue(std::clamp<Integer>(count, pin.RawMin, pin.RawMax));
            }
        }
        WaitMs(PMDCallPauseMs);
    }
}

// Sends the outputs at each pass, changed or not, with a pause per output. A Raw10 box takes the
// pin's raw value as the count; otherwise the library makes the count from the volts, for the same
// OutRange the output is then written with.
void TPMDPort::WriteAnalog()
{
    for (std::size_t i = 0; i < Pins.size(); ++i) {
        const TPin& pin = ChannelAt(i);
        if (Row->AnalogOut == TPMDAnalogOut::Raw10) {
            UniLabCall(&TUniLabExports::cbAOut, Address, Integer(i), Row->OutRange, Word(pin.GetRawValue()));
        } else {
            // A value a float cannot hold is not sent: the output keeps its level.
            const Extended value = pin.GetValue();
            // The clamp brings a finite Extended beyond FLT_MAX into a float's range before the
            // cast, and cbAOut runs only once a count has been made.
            Word count = 0;
            if (std::isfinite(value) &&
                UniLabCall(&TUniLabExports::cbFromEngUnits, Address, Row->OutRange,
                        float(std::clamp<Extended>(value, -FLT_MAX, FLT_MAX)), &count))
                UniLabCall(&TUniLabExports::cbAOut, Address, Integer(i), Row->OutRange, count);
        }
        WaitMs(PMDCallPauseMs);
    }
}

// Moves the single lines of AUXPORT, the direction taken pin by pin, with a call and a pause for
// each. A line that cannot be read keeps its level.
void TPMDPort::TransferLines()
{
    const Int64 now = QueryPerformanceCounter();
    for (std::size_t i = 0; i < Pins.size(); ++i) {
        TPin& pin = ChannelAt(i);
        if (pin.Direction == PinHardwareOutput) {
            UniLabCall(&TUniLabExports::cbDBitOut, Address, AUXPORT, Integer(i), Word(pin.GetLogic() ? 1 : 0));
        } else {
            Word value = 0;
            if (UniLabCall(&TUniLabExports::cbDBitIn, Address, AUXPORT, Integer(i), &value)) {
                // The DI lines get plain volts and a time stamp, the same one for the whole pass
                // although the pauses set the reads apart; the pins of Lines take their level
                // through SetLogic.
                if (Kind == K::BitIn) {
                    pin.SetValue(value == 1 ? 5.0L : 0.0L);
                    pin.TimeStamp = now;
                } else {
                    pin.SetLogic(value != 0);
                }
            }
        }
        WaitMs(PMDCallPauseMs);
    }
}

void TPMDPort::TransferDirections()
{
    Word mask = 0;
    for (std::size_t i = 0; i < Pins.size() && i < LineIsInput.size(); ++i)
        if (ChannelAt(i).GetLogic())
            mask |= Word(1u << i);
    if (mask == KeptDirections)
        return;
    KeptDirections = mask;
    for (std::size_t i = 0; i < LineIsInput.size(); ++i) {
        const bool high = (mask >> i) & 1;
        if (high != LineIsInput[i]) {
            UniLabCall(&TUniLabExports::cbDConfigBit, Address, AUXPORT, Integer(i), high ? DIGITALIN : DIGITALOUT);
            WaitMs(PMDCallPauseMs);
        }
        LineIsInput[i] = high;
    }
}

// Pauses even after a failed call; the answer lets WritePort keep the mask only when the box took
// it.
bool TPMDPort::WriteMask(Integer port, Word mask)
{
    const bool written = UniLabCall(&TUniLabExports::cbDOut, Address, port, mask);
    WaitMs(PMDCallPauseMs);
    return written;
}

// Reads an input port into its pins. Port C comes in two halves, joined as the high and low four
// bits: 0xA and 0x5 give 0xA5. If either call fails the pins stay as they are, so a byte made of
// one new and one old half does not appear.
void TPMDPort::ReadPort()
{
    Word value = 0;
    if (Kind != K::PortC) {
        if (UniLabCall(&TUniLabExports::cbDIn, Address, Kind == K::PortA ? FIRSTPORTA : FIRSTPORTB, &value))
            SetPinsFromMask16(Word(value & 0xFF));
        return;
    }
    Word low = 0;
    if (UniLabCall(&TUniLabExports::cbDIn, Address, FIRSTPORTCH, &value) &&
        UniLabCall(&TUniLabExports::cbDIn, Address, FIRSTPORTCL, &low))
        SetPinsFromMask16(Word(((value << 4) & 0xF0) | (low & 0x0F)));
}

// Writes the pins when they changed. For ports A and B KeptMask is the byte last written; for port
// C its upper byte holds the high half and its lower byte the low half, so 0xA5 is kept as 0x0A05
// and a change to 0xA7 writes the low half alone. Since each half is noted on its own success, a
// failed one is retried without repeating the other.
void TPMDPort::WritePort()
{
    const Word mask = Word(GetPinsAsMask16() & 0xFF);
    // A write that fails is tried again at the next step.
    if (Kind != K::PortC) {
        if (mask != KeptMask && WriteMask(Kind == K::PortA ? FIRSTPORTA : FIRSTPORTB, mask))
            KeptMask = mask;
        return;
    }
    const Word high = Word(mask >> 4);
    const Word low = Word(mask & 0x0F);
    if (high != Word(KeptMask >> 8) && WriteMask(FIRSTPORTCH, high))
        KeptMask = Word((KeptMask & 0x00FF) | (high << 8));
    if (low != Word(KeptMask & 0xFF) && WriteMask(FIRSTPORTCL, low))
        KeptMask = Word((KeptMask & 0xFF00) | low);
}

// ---- TPMD1008

TPMD1008::TPMD1008() : TPMD1008(PMDRowTable[0].Device) {}

TPMD1008::TPMD1008(const TDeviceRow& row) : TLibraryInterface(row, &LoadUniLabDll, LibraryFiles<TUniLabExports>)
{
    AddressKey = "Device";
    const TPMDRow& model = Model();
    for (Integer p = 0; p < model.PortCount; ++p)
        Ports.push_back(std::make_unique<TPMDPort>(model, model.Ports[std::size_t(p)]));
    // Set before SetDiffMode, which passes Address to the library at once.
    Address = 0;
    // The boxes with a mode tell it to the box when made; the others at apply and start.
    if (model.Modes) {
        SetDiffMode(false);
    } else {
        updatePorts();
        BuildPinList();
    }
}

// Finds the first port of a kind, or null when the model has none. The cast holds because the
// constructor makes every port a TPMDPort.
TPMDPort* TPMD1008::PortOf(TPMDPortKind kind) const
{
    for (const auto& port : Ports)
        if (static_cast<TPMDPort&>(*port).Kind == kind)
            return &static_cast<TPMDPort&>(*port);
    return nullptr;
}

// Keeps DiffMode false on a model without modes, whatever is asked, so ApplyMode then reports
// eight channels.
void TPMD1008::SetDiffMode(bool diff)
{
    DiffMode = diff && Model().Modes;
    ApplyMode();
}

// Brings pins, ports and box in line with DiffMode, in that order: the inputs are rebuilt first,
// the library is told next, and the pin list comes last since it must hold the new pins. Without
// the library the pins still change.
void TPMD1008::ApplyMode()
{
    TPMDPort* analog = PortOf(K::AIn);
    if (analog && Model().Modes)
        analog->SetDiffInputs(DiffMode);
    updatePorts();
    if (UniLabLoaded()) {
        // The box's answer changes nothing here: every start tells it again.
        if (analog)
            UniLabCall(&TUniLabExports::cbSetConfig, BOARDINFO, Address, 0, BINUMADCHANS, DiffMode ? 4 : 8);
        for (const auto& port : Ports)
            static_cast<TPMDPort&>(*port).ConfigurePort();
    }
    BuildPinList();
}

// The new mode may have replaced the input pins, so the editor is given the ports again, after
// SetDiffMode and not before.
void TPMD1008::ModeChanged(bool diff)
{
    SetDiffMode(diff);
    SetPinEditorPorts(Ports);
}

namespace {

// A line's page: its direction.
const TChannelField PMDLineFields[] = {LineDirectionField()};

// An analogue input's page: its range out of the model's table, which
// gives the channel its span.
template <const auto& Ranges>
const TChannelField PMDRangeFields[] = {
    {.Caption = {"Bereich", "Range", "Gamme"},
     .Choices = [](const TIOPort&, const TPin&) {
         std::vector<AnsiString> items;
         // Choices and Set use the same table, so the position of a text is the index stored.
         for (const TPMDRange& range : Ranges)
             items.emplace_back(range.Text);
         return items;
     },
     .Get = [](const TPin& channel) { return channel.DriverInts[1]; },
     .Set = [](TPin& channel, Integer index) {
         channel.DriverInts[1] = std::clamp<Integer>(index, 0, Integer(std::size(Ranges)) - 1);
         // The span follows the range: index 4 of PMDDiffRanges gives Max 2.5 and Min -2.5. The
         // raw limits stay as they are, so the same counts then cover fewer volts.
         channel.Max = PMDRangeAt(Ranges, index).Volts;
         channel.Min = -channel.Max;
     },
     .Width = 100},
};

} // namespace

// The mode is asked first because a PMD-1608FS has both kinds of pin: its Lines carry mode 1,
// while its inputs go on to the page with four ranges.
void TPMD1008::EditPin(TPin& channel)
{
    if (channel.ChannelMode == 1)
        EditChannelFields(*this, channel, PMDLineFields);
    else if (Model().AnalogIn == TPMDAnalogIn::Raw16)
        EditChannelFields(*this, channel, PMDRangeFields<PMD1608Ranges>);
    else
        EditChannelFields(*this, channel, PMDRangeFields<PMDDiffRanges>);
}

void TPMD1008::getKonfigData()
{
    TIOInterface::getKonfigData();
    OfferChannelPages();
}

std::span<const TDeviceField> TPMD1008::Fields() const
{
    return PmdRows;
}

// The base takes over the settings first; SetDiffMode then gets the mode already chosen, which
// leaves the pins alone if their number fits.
void TPMD1008::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    // Changed settings tell the box its channels and directions again.
    if (KonfigChanged())
        SetDiffMode(DiffMode);
}

// Reading may change the pins, so the list is built again afterwards. The box is not told here;
// ApplyMode does that at the start.
void TPMD1008::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    updatePorts();
    BuildPinList();
}

// The box gets its mode and directions before the base start, so they are in place when the first
// transfer comes.
void TPMD1008::SimStart()
{
    updatePorts();
    ApplyMode();
    TIOInterface::SimStart();
    CheckDriver();
}

// Makes one pass over the ports. The pauses let the circuit step, so a call can come while a pass
// is still under way; IsWaiting turns it away for this box, and PMDTransferBusy for another box
// with OneAtATime. A skipped step is not made up: the next free one starts a new pass with the
// pins as they are then.
void TPMD1008::MachEsJetzt()
{
    const TPMDRow& model = Model();
    if ((model.OneAtATime && PMDTransferBusy) || IsWaiting())
        return;
    // Holds the flag for the scope, so it is released even when a port throws. A box without
    // OneAtATime passes false: the |= leaves a flag held by another box as it is, and so does the
    // destructor.
    struct TBusy {
        bool Held;
        explicit TBusy(bool held) : Held(held) { PMDTransferBusy |= held; }
        ~TBusy()
        {
            if (Held)
                PMDTransferBusy = false;
        }
    } busy(model.OneAtATime);
    for (Integer t = 0; t < model.PortCount; ++t) {
        const std::size_t p = model.Transfer[std::size_t(t)];
        if (p < Ports.size())
            Ports[p]->MachEsJetzt();
    }
}
