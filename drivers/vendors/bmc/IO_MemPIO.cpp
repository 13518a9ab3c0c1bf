#include "drivers/vendors/bmc/IO_MemPIO.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/HexAddressField.h"
#include "platform/ActiveXControl.h"
#include "platform/Stream.h"

#include <iterator>
#include <string>

namespace {

const TDeviceRow MemPIORowTable[] = {
    {.Class = DeviceRowClass<TBMCMEMPIO>("TBMCMEMPIO"),
     .PortName = {"BMC meM-PIO"},
     .Praefix = "meM-PIO-",
     .BiboName = {"BMC\rmeM-PIO"},
     .Beschriftung = {"BMC meM-PIO"},
     .ListAtEnd = 1,
     .OlderName = "TBTMemPIO"},
    {.Class = DeviceRowClass<TBMCMEMPIO>("TBMCUSBPIO"),
     .PortName = {"BMC USB-PIO"},
     .Praefix = "USB-PIO-",
     .BiboName = {"BMC\rUSB-PIO"},
     .Beschriftung = {"BMC USB-PIO"},
     .ListAtEnd = 1},
};

// What the driver calls of the meM-PIO control.
enum : Integer {
    MemPIOCardId = 3,
    MemPIODisableErrors = 9,
    MemPIOPortWrite = 14,   // [port number] := value
    MemPIOPoll = 15,        // the control's periodic work
    MemPIOPortRead = 17,    // [port number]
};
constexpr Cardinal MemPIOPollMs = 50;
constexpr Word MemPIONotWritten = 0xFFFF;

// The four groups in port order: port number, their first bit and count of
// lines in that port, the bit of the control word set while the group is an
// input, the control's direction property, the captions' port and bit texts.
struct TMemPIOGroupRow {
    SmallInt PortNumber;
    Integer FirstBit;
    Integer Lines;
    Byte InputBit;
    Integer DirectionId;
    const char* Letter;
    const char* Bits;
    const char* DirectionRow;
};

constexpr TMemPIOGroupRow MemPIOGroups[] = {
    {1, 0, 8, 0x10, 5, "A", "", "Port A"},
    {2, 0, 8, 0x02, 6, "B", "", "Port B"},
    {3, 0, 4, 0x01, 7, "C", " (Bit 0..3)", "Port CL"},
    {3, 4, 4, 0x08, 8, "C", " (Bit 4..7)", "Port CH"},
};

const TMemPIOGroupRow& MemPIOGroup(Integer group)
{
    return MemPIOGroups[std::size_t(group) % std::size(MemPIOGroups)];
}

// The input bits of every group; a direction chosen on the page makes the
// control word anew from them and the mode bit.
constexpr Byte MemPIOInputBits = [] {
    Byte bits = 0;
    for (const TMemPIOGroupRow& row : MemPIOGroups)
        bits |= row.InputBit;
    return bits;
}();
constexpr Byte MemPIOModeBit = 0x80;

const std::vector<AnsiString>& MemPIODirections(const TIOPort&)
{
    static std::vector<AnsiString> items;
    items = {Translate("Eingang"), Translate("Ausgang")};
    return items;
}

// A group's direction row: its bit of the control word (0 input, 1 output);
// a change shows at once in the port's pins.
template <Integer Group>
constexpr TDeviceField MemPIODirectionRow = {
    .Access = {.Get = [](const TIOPort& device) -> Integer {
                   return static_cast<const TBMCMEMPIO&>(device).ControlWord & MemPIOGroups[Group].InputBit ? 0 : 1;
               },
               .Set =
                   [](TIOPort& device, Integer output) {
                       Byte& word = static_cast<TBMCMEMPIO&>(device).ControlWord;
                       const Byte bit = MemPIOGroups[Group].InputBit;
                       word = Byte(MemPIOModeBit | (word & MemPIOInputBits & ~bit) | (output == 0 ? bit : 0));
                   }},
    .Place = TFieldPlace::InBaseRecord,
    .Caption = {MemPIOGroups[Group].DirectionRow},
    .Width = 100,
    .StoppedOnly = true,
    .Choices = MemPIODirections,
    .Changed = [](TIOPort& device, Integer output) {
        auto& box = static_cast<TBMCMEMPIO&>(device);
        if (output == 0)
            box.Port(Group).SetAsInput();
        else
            box.Port(Group).SetAsOutput();
        SetPinEditorPorts(box.Ports);
    }};

// The record after the device's: the control word; the address's row first,
// then the directions.
const TDeviceField MemPioFields[] = {
    {.Access = HexAddressText,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Gerät [hex]"_ansi, "Device [hex]", "Appareil [hex]"},
     .Width = 50,
     .MaxLength = 4},
    {.Access = FieldOf<TBMCMEMPIO, &TBMCMEMPIO::ControlWord>, .Min = 0, .Max = 0xFF},
    {.Place = TFieldPlace::Heading, .Caption = {"Richtung", "Direction", "Direction"}, .StoppedOnly = true},
    MemPIODirectionRow<0>,
    MemPIODirectionRow<1>,
    MemPIODirectionRow<2>,
    MemPIODirectionRow<3>,
};

Word MemPIOLineMask(const TMemPIOGroupRow& row)
{
    return Word((1u << row.Lines) - 1);
}

} // namespace

std::vector<const TDeviceRow*> MemPIORows()
{
    return DeviceRowList(MemPIORowTable);
}

// ---- TMEMPIOPort

TMEMPIOPort::TMEMPIOPort(Integer group, TActiveXControl* control) : Group(group), Control(control)
{
    const TMemPIOGroupRow& row = MemPIOGroup(group);
    for (Integer bit = row.FirstBit; bit < row.FirstBit + row.Lines; ++bit) {
        const AnsiString number = std::to_string(bit);
        AddPin("Port " + AnsiString(row.Letter) + " - Bit " + number, row.Letter + number, 0.0L, 5.0L, false);
    }
}

Byte TMEMPIOPort::InputBit() const
{
    return MemPIOGroup(Group).InputBit;
}

void TMEMPIOPort::SetDirection(bool input)
{
    const TMemPIOGroupRow& row = MemPIOGroup(Group);
    SetInputPort(input);
    if (Control && Address > 0)
        Control->Put(row.DirectionId, Integer(input ? 0 : 1));
    const AnsiString way = input ? ByLanguage(" als Eingang"_ansi, " as input", " en entrée"_ansi)
                                 : ByLanguage(" als Ausgang"_ansi, " as output", " en sortie");
    PortName = "Port " + AnsiString(row.Letter) + way + row.Bits;
}

void TMEMPIOPort::ReadInputs()
{
    const TMemPIOGroupRow& row = MemPIOGroup(Group);
    // The box's answer may carry any bits: only the group's lines count.
    if (const auto value = Control->Get(MemPIOPortRead, OleInt16(row.PortNumber)).As<Integer>())
        SetPinsFromMask16(Word((Cardinal(*value) >> row.FirstBit) & MemPIOLineMask(row)));
}

Word TMEMPIOPort::OutputLines() const
{
    const TMemPIOGroupRow& row = MemPIOGroup(Group);
    return Word((GetPinsAsMask16() & MemPIOLineMask(row)) << row.FirstBit);
}

void TMEMPIOPort::WriteChanged(Word bits)
{
    if (bits != LastWritten && Control->Put(MemPIOPortWrite, OleInt16(MemPIOGroup(Group).PortNumber), Integer(bits)))
        LastWritten = bits;
}

void TMEMPIOPort::MachEsJetzt()
{
    if (!Transfers())
        return;
    if (IsInputPort)
        ReadInputs();
    else
        WriteChanged(OutputLines());
}

void TMEMPIOPortCL::MachEsJetzt()
{
    if (!Transfers())
        return;
    if (IsInputPort)
        ReadInputs();
    else
        OutputBits = OutputLines();
}

void TMEMPIOPortCH::MachEsJetzt()
{
    if (!Transfers())
        return;
    Word bits = 0;
    if (IsInputPort)
        ReadInputs();
    else
        bits = OutputLines();
    // The low half keeps its last output bits, even while it is an input.
    WriteChanged(Word(bits | (Low ? Low->OutputBits : 0)));
}

// ---- TBMCMEMPIO

TBMCMEMPIO::TBMCMEMPIO() : TBMCMEMPIO(MemPIORowTable[0]) {}

TBMCMEMPIO::TBMCMEMPIO(const TDeviceRow& row) : TIOInterface(row)
{
    // A control that will not take DisableErrors is as good as none.
    control_ = TActiveXControl::Create(MemPIOClassId);
    if (control_ && !control_->Put(MemPIODisableErrors, true))
        control_.reset();
    TActiveXControl* control = control_.get();
    Ports.push_back(std::make_unique<TMEMPIOPort>(0, control));
    Ports.push_back(std::make_unique<TMEMPIOPort>(1, control));
    auto low = std::make_unique<TMEMPIOPortCL>(control);
    auto high = std::make_unique<TMEMPIOPortCH>(control, low.get());
    Ports.push_back(std::move(low));
    Ports.push_back(std::move(high));
    Address = 0;
    if (control_)
        control_->Put(MemPIOCardId, Integer(0));
    updatePorts();
    BuildPinList();
}

TBMCMEMPIO::~TBMCMEMPIO() = default;

void TBMCMEMPIO::updatePorts()
{
    TIOInterface::updatePorts();
    for (std::size_t group = 0; group < Ports.size(); ++group) {
        TMEMPIOPort& port = Port(Integer(group));
        if (ControlWord & port.InputBit())
            port.SetAsInput();
        else
            port.SetAsOutput();
    }
}

Integer TBMCMEMPIO::showKonfigDialog()
{
    if (!control_) {
        ShowDriverMissing(PortName);
        return mrNone;
    }
    return TIOInterface::showKonfigDialog();
}

std::span<const TDeviceField> TBMCMEMPIO::Fields() const
{
    return MemPioFields;
}

void TBMCMEMPIO::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    BuildPinList();
}

void TBMCMEMPIO::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    // The stored ports may disagree with the control word, which rules.
    updatePorts();
    BuildPinList();
}

void TBMCMEMPIO::SimStart()
{
    TIOInterface::SimStart();
    if (control_)
        control_->Put(MemPIOCardId, Integer(Address));
    updatePorts();
    TIOInterface::resetValues();
    // No port byte is 0xFFFF: the first step writes every output, whatever
    // the last run left.
    for (std::size_t group = 0; group < Ports.size(); ++group)
        Port(Integer(group)).LastWritten = MemPIONotWritten;
    IntervalElapsed(0);
}

void TBMCMEMPIO::MachEsJetzt()
{
    if (!control_ || Address == 0)
        return;
    if (IntervalElapsed(MemPIOPollMs))
        control_->Call(MemPIOPoll);
    TIOInterface::MachEsJetzt();
}
