#include "drivers/vendors/bmc/IO_PC20.h"

#include "dialogs/DLG_Default.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/ActiveXControl.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace {

const TDeviceRow PC20RowTable[] = {
    {.Class = DeviceRowClass<TBMC_PC20>("TBMC_PC20"),
     .PortName = {"BMC-PC20"},
     .Praefix = "PC20-",
     .BiboName = {"BMC\rPC16/PC20"},
     .Beschriftung = {"BMC-PC16/PC20"},
     .ListAtEnd = 1,
     .OlderName = "TBTBMC_PC20"},
};

// What the driver calls of the PC20 control.
enum : Integer {
    PC20CardId = 2,
    PC20AnalogIn = 3,    // [channel from 1]
    PC20AnalogOut = 4,   // [channel from 1] := value
    PC20Digital = 5,     // [line from 1], read and written
    PC20FirstDirection = 6,   // Dir_Pin01to08 .. Dir_Pin25to32 at 6 .. 9
    PC20AnalogInRange = 10,
};
// The wait before each port's transfer; the circuit steps meanwhile.
constexpr double PC20TransferWaitMs = 0.1;

enum class TPC20PortKind : Byte { AnalogIn, AnalogOut, Digital };

// The ports in order: caption, pin description and short name, the first
// channel or line number and the channel count, the range, the kind.
struct TPC20PortRow {
    const char* Caption[3];
    const char* Description[3];
    const char* ShortName;
    Integer First;
    Integer Count;
    Extended Max;
    TPC20PortKind Kind;
};

const TPC20PortRow PC20Ports[] = {
    {{"Analogeingänge"_ansi, "Analogue inputs", "Entrées analogiques"_ansi}, {"Analog In", "Analogue In", "Analogique In"},
     "An", 1, 16, 10.0L, TPC20PortKind::AnalogIn},
    {{"Analogausgänge"_ansi, "Analogue outputs", "Sorties analogiques"}, {"Analog Out", "Analogue Out", "Analogique Out"},
     "AO", 1, 2, 10.0L, TPC20PortKind::AnalogOut},
    {{"Digital 1..8", "Digital 1..8", "Digitale 1..8"}, {"Digital ", "Digital ", "Digitale "}, "D", 1, 8, 5.0L,
     TPC20PortKind::Digital},
    {{"Digital 9..16", "Digital 9..16", "Digitale 9..16"}, {"Digital ", "Digital ", "Digitale "}, "D", 9, 8, 5.0L,
     TPC20PortKind::Digital},
    {{"Digital 17..24", "Digital 17..24", "Digitale 17..24"}, {"Digital ", "Digital ", "Digitale "}, "D", 17, 8,
     5.0L, TPC20PortKind::Digital},
    {{"Digital 25..32", "Digital 25..32", "Digitale 25..32"}, {"Digital ", "Digital ", "Digitale "}, "D", 25, 8,
     5.0L, TPC20PortKind::Digital},
};

const TPC20PortRow& PC20Port(Integer kind)
{
    return PC20Ports[std::size_t(kind) % std::size(PC20Ports)];
}


template <Integer Group>
constexpr TFieldAccess GroupIsInput = {
    .Get = [](const TIOPort& device) {
        return Integer(static_cast<const TBMC_PC20&>(device).DigitalPort(Group).IsInputPort);
    },
    .Set = [](TIOPort& device, Integer input) {
        static_cast<TBMC_PC20&>(device).DigitalPort(Group).SetInputPort(input != 0);
    },
    .Kind = TFieldKind::Boolean,
};

// A group's direction row offers the input first: its choice is 0 for an
// input, where the record keeps whether the group is one.
template <Integer Group>
constexpr TFieldAccess GroupIsOutput = {
    .Get = [](const TIOPort& device) { return 1 - GroupIsInput<Group>.Get(device); },
    .Set = [](TIOPort& device, Integer output) { GroupIsInput<Group>.Set(device, output == 0); },
};

const std::vector<AnsiString>& PC20Directions(const TIOPort&)
{
    static std::vector<AnsiString> items;
    items = {Translate("Eingang"), Translate("Ausgang")};
    return items;
}

template <Integer Group>
constexpr TDeviceField PC20DirectionRow(const char* german, const char* french)
{
    return {.Access = GroupIsOutput<Group>,
            .Place = TFieldPlace::InBaseRecord,
            .Caption = {german, german, french},
            .Width = 130,
            .StoppedOnly = true,
            .Choices = PC20Directions};
}

// The card number's row (typed as a decimal number), then the record after
// the device's: the range, then each digital group's direction. The rows of
// the directions follow, their values the record's.
const TDeviceField PC20Fields[] = {
    {.Access = FieldOf<TIOPort, &TIOPort::Address>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Gerät"_ansi, "Device", "Appareil"},
     .Min = AnyInteger[0],
     .Max = AnyInteger[1],
     .Width = 50,
     .MaxLength = 4,
     .FromText = DecimalFromText},
    {.Place = TFieldPlace::Heading, .Caption = {"Spannung", "Voltage", "Tension"}},
    {.Access = FieldOf<TBMC_PC20, &TBMC_PC20::RangeIndex>,
     .Caption = {"Bereich [Jumper]", "Range [Jumper]", "Gamme [Jumper]"},
     .Min = 0,
     .Max = TBMC_PC20::Ranges - 1,
     .Width = 130,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& {
         static const std::vector<AnsiString> items = {"10 V", " 5 V", " 2 V", " 1 V"};
         return items;
     }},
    {.Access = GroupIsInput<0>},
    {.Access = GroupIsInput<1>},
    {.Access = GroupIsInput<2>},
    {.Access = GroupIsInput<3>},
    {.Place = TFieldPlace::Heading, .Caption = {"Richtung", "Direction", "Direction"}, .StoppedOnly = true},
    PC20DirectionRow<0>("Digital [01..08]", "Digitale [01..08]"),
    PC20DirectionRow<1>("Digital [09..16]", "Digitale [09..16]"),
    PC20DirectionRow<2>("Digital [17..24]", "Digitale [17..24]"),
    PC20DirectionRow<3>("Digital [25..32]", "Digitale [25..32]"),
};
static_assert(TBMC_PC20::DigitalGroups == 4);

} // namespace

std::vector<const TDeviceRow*> PC20Rows()
{
    return DeviceRowList(PC20RowTable);
}

// ---- TBMC_PC20Port

TBMC_PC20Port::TBMC_PC20Port(Integer kind) : Kind(kind)
{
    const TPC20PortRow& row = PC20Port(kind);
    PortName = RowText(row.Caption);
    const AnsiString description = RowText(row.Description);
    for (Integer n = row.First; n < row.First + row.Count; ++n)
        AddPin(description + std::to_string(n), row.ShortName + std::to_string(n), 0.0L, row.Max, false);
    SetInputPort(row.Kind != TPC20PortKind::AnalogOut);
}

void TBMC_PC20Port::MachEsJetzt()
{
    // A card that was not started has no card number, range or directions:
    // nothing goes through the control.
    if (!Karte || !Running)
        return;
    WaitMs(PC20TransferWaitMs);
    if (!Running)
        return;
    const TPC20PortRow& row = PC20Port(Kind);
    // A record may bring other pin counts: only the port's channels are asked for.
    const Integer count = std::min<Integer>(Integer(Pins.size()), row.Count);
    for (Integer k = 0; k < count; ++k) {
        TPin& pin = ChannelAt(k);
        const TOleValue channel = OleInt16(SmallInt(row.First + k));
        switch (row.Kind) {
        case TPC20PortKind::AnalogIn:
            // A failed read or a value that is no number leaves the pin as it was.
            if (const auto value = Karte->Get(PC20AnalogIn, channel).As<double>(); value && std::isfinite(*value))
                pin.SetValue(*value);
            break;
        case TPC20PortKind::AnalogOut:
            // The card takes a finite value as it is; one that is none goes as a limit.
            Karte->Put(PC20AnalogOut, channel, double(FiniteValue(pin.GetValue(), pin.Min, pin.Max)));
            break;
        case TPC20PortKind::Digital:
            if (!IsInputPort)
                Karte->Put(PC20Digital, channel, Integer(pin.GetLogic() ? 1 : 0));
            else if (const auto level = Karte->Get(PC20Digital, channel).As<Integer>())
                pin.SetLogic(*level > 0);
            break;
        }
    }
}

// ---- TBMC_PC20

TBMC_PC20::TBMC_PC20() : TBMC_PC20(PC20RowTable[0]) {}

TBMC_PC20::TBMC_PC20(const TDeviceRow& row) : TIOInterface(row), control_(TActiveXControl::Create(PC20ClassId))
{
    for (Integer kind = 0; kind < Integer(std::size(PC20Ports)); ++kind)
        Ports.push_back(std::make_unique<TBMC_PC20Port>(kind));
    RangeIndex = 0;
    Address = 0;
    updatePorts();
    BuildPinList();
}

TBMC_PC20::~TBMC_PC20() = default;

void TBMC_PC20::updatePorts()
{
    TIOInterface::updatePorts();
    for (const auto& port : Ports)
        static_cast<TBMC_PC20Port&>(*port).Karte = control_.get();
}

Integer TBMC_PC20::showKonfigDialog()
{
    if (!control_)
        ShowDriverMissing(PortName);
    return TIOInterface::showKonfigDialog();
}

std::span<const TDeviceField> TBMC_PC20::Fields() const
{
    return PC20Fields;
}

void TBMC_PC20::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    BuildPinList();
}

void TBMC_PC20::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    updatePorts();
    BuildPinList();
}

void TBMC_PC20::SimStart()
{
    if (Address < 1 || !control_)
        return;
    control_->Put(PC20CardId, Integer(Address));
    control_->Put(PC20AnalogInRange, Integer(RangeIndex));
    for (Integer group = 0; group < DigitalGroups; ++group)
        control_->Put(PC20FirstDirection + group, Integer(DigitalPort(group).IsInputPort ? 0 : 1));
    updatePorts();
    TIOInterface::SimStart();
}
