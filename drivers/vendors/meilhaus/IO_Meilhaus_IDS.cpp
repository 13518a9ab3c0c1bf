/*
 * Runs one subdevice of a Meilhaus card, be it analogue, digital or a counter, with pins, ranges
 * and directions built from what the IDS library reports. On the settings page a new device
 * refills the subdevice list, and a new subdevice rebuilds the pins and shows the rows that suit
 * it. ConfigureSubdevice, called after reading a record and at the start of a run, sends the
 * stored settings and notes the bus and subdevice types. MachEsJetzt depends on both: it runs a
 * counter by edges and moves the other channels in lists or one by one.
 */
#include "drivers/vendors/meilhaus/IO_Meilhaus_IDS.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "drivers/vendors/meilhaus/DLL_meIDS.h"
#include "engine/Language.h"
#include "hardware/framework/ChannelFields.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/AnsiText.h"
#include "platform/Stream.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

const TDeviceRow IDSRowTable[] = {
    {.Class = DeviceRowClass<TIDSInterface>("TIDSInterface"),
     .PortName = {"IDS"},
     .Praefix = "IDS",
     .BiboName = {"Meilhaus\rKarten mit IDS", "Meilhaus\rCards with IDS", "Meilhaus\rCartes avec IDS"},
     .Beschriftung = {"IDS"},
     .HelpContext = 36018},
};

constexpr Integer IdsHelpContext = 36018;
constexpr Integer AnyInteger = std::numeric_limits<Integer>::max();
// A bus that wants one transfer per channel wants this pause after each.
constexpr double IdsChannelPauseMs = 0.1;
constexpr const char* IdsDriverName = "Meilhaus IDS (meIDSmain.dll)";

template <Integer TIDSInterface::*Value>
constexpr TFieldAccess IdsField = FieldOf<TIDSInterface, Value>;
// A choice row left without a choice (an empty list) keeps to its first
// entry: the value is held within 0..Max as it is set, so such a row changes
// nothing that was within them.
template <Integer TIDSInterface::*Value, Integer Max>
constexpr TFieldAccess IdsChoice = {
    [](const TIOPort& device) { return static_cast<const TIDSInterface&>(device).*Value; },
    [](TIOPort& device, Integer value) { static_cast<TIDSInterface&>(device).*Value = std::clamp(value, 0, Max); },
};
// A pointer to member cannot name one element of an array, so the four directions get their access
// by index. Values are held to 0 or 1: a stored 5 becomes 1.
template <std::size_t I>
constexpr TFieldAccess IdsDir = {
    [](const TIOPort& device) { return static_cast<const TIDSInterface&>(device).Dir[I]; },
    [](TIOPort& device, Integer value) { static_cast<TIDSInterface&>(device).Dir[I] = std::clamp(value, 0, 1); },
};

// Every row only with the library: without it the page has none.
void IdsRowWithLibrary(const TIOPort&, TDeviceField& row)
{
    if (!TMeIds::Loaded())
        row.Caption[0] = nullptr;
}

constexpr const char* IdsDirections[] = {"INPUT", "OUTPUT"};
// The order must match DriveCodes, which ConfigureSubdevice reads with the same index.
constexpr const char* IdsDriveModes[] = {"SINK", "SOURCE", "HIGH IMPEDANCE"};
// The position is added to MeCounterMode0 when the counter is configured, so the texts must stay
// in the order of the modes 0 to 5.
constexpr const char* IdsCounterModes[] = {
    "MODE 0: INTERRUPT ON TERMINAL COUNT", "MODE 1: HARDWARE RETRIGGERABLE ONE-SHOT",
    "MODE 2: RATE GENERATOR",              "MODE 3: SQUARE WAVE MODE",
    "MODE 4: SOFTWARE TRIGGERED STROBE",   "MODE 5: HARDWARE TRIGGERED STROBE"};

// The array is taken by reference as a template argument, so its length stays known and each array
// gets a list of its own, built once on first use.
template <const auto& Texts>
const std::vector<AnsiString>& IdsChoices(const TIOPort&)
{
    static const std::vector<AnsiString> choices(std::begin(Texts), std::end(Texts));
    return choices;
}

// A choice filled while the page is open (the subdevices, the clocks): none at first.
const std::vector<AnsiString>& IdsFilledLater(const TIOPort&)
{
    // The row still gets a combo box, which FillSubdeviceList and UpdateSubdeviceRows fill
    // directly.
    static const std::vector<AnsiString> none;
    return none;
}

template <std::size_t I>
constexpr TDeviceField IdsDirRow = {
    .Access = IdsDir<I>,
    .Place = TFieldPlace::BeforeDevice,
    .Caption = {I == 0 ? "Dir0" : I == 1 ? "Dir1" : I == 2 ? "Dir2" : "Dir3"},
    .Max = 1,
    .Width = 300,
    .Choices = IdsChoices<IdsDirections>,
    .RowOrder = 1,
    .ForModel = IdsRowWithLibrary,
};

// Positions in IDSFields, used by FieldRow. The four directions take 2 to 5, which puts the drive
// mode at 6, the counter mode at 7, the clock reference at 8 and the clock at 9; a field inserted
// into the table must shift these too.
enum IdsRowField : std::size_t { IdsDeviceField, IdsSubdeviceField, IdsDirField, IdsDriveField = IdsDirField + 4, IdsCounterModeField,
                              IdsClockReferenceField, IdsClockField };

// The record's sixteen integers before the device record. The rows: device,
// subdevice and the drive mode, then the directions, the counter mode and
// the clock; each follows the device and subdevice chosen at once (their
// lists, shown or hidden, the directions' captions).
const TDeviceField IDSFields[] = {
    {.Access = IdsChoice<&TIDSInterface::Device, IdsMaxDevices>, .Place = TFieldPlace::BeforeDevice, .Caption = {"Device"},
     .Max = IdsMaxDevices, .Width = 300,
     .Choices = [](const TIOPort& device) -> const std::vector<AnsiString>& {
         return static_cast<const TIDSInterface&>(device).DevicesFound();
     },
     .ForModel = IdsRowWithLibrary,
     .Changed = [](TIOPort& device, Integer) { static_cast<TIDSInterface&>(device).DeviceChanged(); }},
    {.Access = IdsChoice<&TIDSInterface::Subdevice, IdsMaxSubdevices - 1>, .Place = TFieldPlace::BeforeDevice, .Caption = {"Subdevice"},
     .Max = IdsMaxSubdevices - 1, .Width = 300, .Choices = IdsFilledLater, .ForModel = IdsRowWithLibrary,
     .Changed = [](TIOPort& device, Integer) { static_cast<TIDSInterface&>(device).SubdeviceChanged(); }},
    IdsDirRow<0>,
    IdsDirRow<1>,
    IdsDirRow<2>,
    IdsDirRow<3>,
    {.Access = IdsChoice<&TIDSInterface::DriveMode, 2>, .Place = TFieldPlace::BeforeDevice, .Caption = {"Mode"},
     .Max = 2, .Width = 300,
     .Choices = IdsChoices<IdsDriveModes>,
     .ForModel = IdsRowWithLibrary},
    {.Access = IdsChoice<&TIDSInterface::CounterMode, 5>, .Place = TFieldPlace::BeforeDevice, .Caption = {"Mode"},
     .Max = 5, .Width = 300,
     .Choices = IdsChoices<IdsCounterModes>,
     .RowOrder = 2, .ForModel = IdsRowWithLibrary},
    {.Access = IdsField<&TIDSInterface::ClockReference>, .Place = TFieldPlace::BeforeDevice, .Min = -AnyInteger - 1,
     .Max = AnyInteger},
    {.Access = IdsChoice<&TIDSInterface::ClockIndex, 3>, .Place = TFieldPlace::BeforeDevice, .Caption = {"Clock source"},
     .Max = 3, .Width = 300, .Choices = IdsFilledLater, .RowOrder = 2, .ForModel = IdsRowWithLibrary,
     .Changed = [](TIOPort& device, Integer) { static_cast<TIDSInterface&>(device).ClockSourceChanged(); }},
    {.Access = IdsField<&TIDSInterface::Reserved>, .Place = TFieldPlace::BeforeDevice, .Min = -AnyInteger - 1,
     .Max = AnyInteger},
    {.Access = IdsField<&TIDSInterface::TriggerChannel>, .Place = TFieldPlace::BeforeDevice, .Min = -AnyInteger - 1,
     .Max = AnyInteger},
    {.Access = IdsField<&TIDSInterface::TriggerType>, .Place = TFieldPlace::BeforeDevice, .Min = -AnyInteger - 1,
     .Max = AnyInteger},
    {.Access = IdsField<&TIDSInterface::TriggerEdge>, .Place = TFieldPlace::BeforeDevice, .Min = -AnyInteger - 1,
     .Max = AnyInteger},
    {.Access = IdsField<&TIDSInterface::ConfigFlags>, .Place = TFieldPlace::BeforeDevice, .Min = -AnyInteger - 1,
     .Max = AnyInteger},
    {.Access = IdsField<&TIDSInterface::IOFlags>, .Place = TFieldPlace::BeforeDevice, .Min = -AnyInteger - 1,
     .Max = AnyInteger},
};

constexpr Integer DriveCodes[] = {MeDriveSink, MeDriveSource, MeDriveHighImpedance};

bool IsDigital(const TPin& pin)
{
    // BuildPins stores 1 here for a digital row and 0 for another; the run and the pin page branch
    // on it.
    return pin.ChannelMode == 1;
}

void ShowRow(TPropEditor* row, bool shown)
{
    if (row)
        row->setVisible(shown);
}

} // namespace

std::span<const TDeviceField> TIDSInterface::Fields() const
{
    return IDSFields;
}

std::vector<const TDeviceRow*> IDSRows()
{
    return DeviceRowList(IDSRowTable);
}

// ---- TIDSPort

TIDSPort::TIDSPort()
{
    // A port without a chosen subdevice shows this single pin until BuildPins replaces it.
    PortName = "Not defined";
    AddPin("Not defined", "nc", 0.0L, 5.0L, false);
    SetInputPort(true);
}

// Replaces the port's pins with those for n channels of SubdeviceType, which the caller must set
// first because it selects the pin rows.
void TIDSPort::BuildPins(Integer n)
{
    clearPins();
    bool inputs = true;
    for (const TIdsPinRow& row : IdsPinRows({SubdeviceType, 0, n, 0})) {
        TPin& pin = AddPin(row.Description, row.ShortName, 0.0L, 5.0L, row.Configurable);
        pin.ChannelMode = row.Digital ? 1 : 0;
        pin.Direction = row.Output ? PinHardwareOutput : PinHardwareInput;
        inputs = inputs && !row.Output;
    }
    // One output is enough to make this no input port; with no rows at all it stays an input port.
    IsInputPort = inputs;
}

// ---- TIDSInterface

TIDSInterface::TIDSInterface() : TIDSInterface(IDSRowTable[0]) {}

TIDSInterface::TIDSInterface(const TDeviceRow& row)
    : TMeilhausCard(row, {.Load = &LoadMeIdsDll, .DriverName = IdsDriverName, .Files = LibraryFiles<TMeIdsExports>})
{
    Ports.push_back(std::make_unique<TIDSPort>());
    BuildPinList();
}

TComboPropEditor* TIDSInterface::FieldRow(std::size_t field) const
{
    return FieldEditor<TComboPropEditor>(IDSFields[field]);
}

Integer TIDSInterface::ChosenDevice() const
{
    const TComboPropEditor* row = FieldRow(IdsDeviceField);
    // While the page is open its choice counts, even before it is applied. Index 0 is NONE and
    // device 0 of the library is index 1, hence the subtraction of 1 before library calls.
    return row ? row->Combo->currentIndex() : Device;
}

Integer TIDSInterface::ChosenSubdevice() const
{
    const TComboPropEditor* row = FieldRow(IdsSubdeviceField);
    return row ? row->Combo->currentIndex() : Subdevice;
}

bool TIDSInterface::Describe(TIdsSubdevice& description) const
{
    const Integer d = ChosenDevice() - 1;
    const Integer s = ChosenSubdevice();
    // NONE gives d = -1 and an empty subdevice list gives s = -1; in both cases the description
    // stays as the caller made it.
    if (d < 0 || s < 0 || !TMeIds::Loaded())
        return false;
    TMeIds::Call(&TMeIdsExports::meQuerySubdeviceType, d, s, &description.Type, &description.Subtype);
    TMeIds::Call(&TMeIdsExports::meQueryNumberChannels, d, s, &description.Channels);
    TMeIds::Call(&TMeIdsExports::meQuerySubdeviceCaps, d, s, &description.Caps);
    description.Channels = IdsCount(description.Channels, IdsMaxChannels);
    return true;
}

void TIDSInterface::TakeRange(TPin& pin, Integer range) const
{
    // A range the library does not list (digital and counter subdevices
    // list none) leaves the pin's limits.
    const Integer d = ChosenDevice() - 1;
    const Integer s = ChosenSubdevice();
    Integer ranges = 0;
    // ranges starts at 0, so a call that writes nothing makes each range count as unlisted, and
    // the pin is left as it was.
    TMeIds::Call(&TMeIdsExports::meQueryNumberRanges, d, s, MeUnitAny, &ranges);
    Integer unit = 0;
    Integer maxData = 0;
    double min = 0;
    double max = 0;
    if (range < 0 || range >= IdsCount(ranges, IdsMaxRanges) ||
        !TMeIds::Call(&TMeIdsExports::meQueryRangeInfo, d, s, range, &unit, &min, &max, &maxData))
        return;
    // Limits that are no numbers keep the pin's own.
    if (std::isfinite(min) && std::isfinite(max)) {
        pin.Min = min;
        pin.Max = max;
    }
    // The conversions between physical and raw values need maxData together with Min and Max, so
    // it is kept with the pin.
    pin.DriverInts[RangeMaxData] = maxData;
}

// ---- Settings

void TIDSInterface::getKonfigData()
{
    TIOInterface::getKonfigData();
    // Opening the page loads the library by itself; if that fails, the page stays with what the
    // base class put there.
    if (!KonfigDialog || !LoadMeIdsDll())
        return;
    Integer devices = 0;
    TMeIds::Call(&TMeIdsExports::meQueryNumberDevices, &devices);
    // NONE takes position 0, so device i of the library stands at i + 1.
    devicesFound_ = {"NONE"};
    for (Integer i = 0; i < IdsCount(devices, IdsMaxDevices); ++i) {
        char name[256] = {};
        // One byte less than the buffer is offered, so with the zeroed array the last byte stays 0
        // and ends the text.
        TMeIds::Call(&TMeIdsExports::meQueryNameDevice, i, name, Integer(sizeof name - 1), 100);
        devicesFound_.push_back("DEVICE " + std::to_string(i) + ": " + IdsName(name, sizeof name));
    }
    // A stored device beyond the list is drawn back to its last entry: with two devices found the
    // list has three entries, and 5 becomes 2.
    Device = std::clamp(Device, 0, Integer(devicesFound_.size()) - 1);
    // The order matters: the device list must exist before the rows are made, the rows before the
    // subdevice list can go into its combo box, and that list before the rows for the chosen
    // subdevice can be picked.
    AddFieldRows();
    FillSubdeviceList();
    UpdateSubdeviceRows();
    UpdateCaption();
    LinkPinEditor();
}

void TIDSInterface::UpdateCaption()
{
    if (const TComboPropEditor* row = FieldRow(IdsDeviceField); KonfigDialog && row)
        KonfigDialog->SetCaption(ChosenDevice() > 0 ? "IDS " + QStringToAnsi(row->Combo->currentText())
                                                    : AnsiString("Meilhaus IDS"));
}

void TIDSInterface::FillSubdeviceList()
{
    TComboPropEditor* row = FieldRow(IdsSubdeviceField);
    if (!row)
        return;
    QComboBox& combo = *row->Combo;
    // Clearing and refilling would otherwise report changes of the index and run SubdeviceChanged
    // on a half-filled list.
    const QSignalBlocker quiet(combo);
    // An empty box, as on the first filling, takes the stored subdevice; otherwise the position
    // shown is kept.
    const Integer chosen = combo.count() ? combo.currentIndex() : Subdevice;
    combo.clear();
    const Integer d = ChosenDevice() - 1;
    // NONE leaves the box empty, so its index is -1 and Describe reports no subdevice.
    if (d < 0)
        return;
    Integer count = 0;
    TMeIds::Call(&TMeIdsExports::meQueryNumberSubdevices, d, &count);
    for (Integer s = 0; s < IdsCount(count, IdsMaxSubdevices); ++s) {
        TIdsSubdevice description;
        TMeIds::Call(&TMeIdsExports::meQuerySubdeviceType, d, s, &description.Type, &description.Subtype);
        TMeIds::Call(&TMeIdsExports::meQueryNumberChannels, d, s, &description.Channels);
        combo.addItem(AnsiToQString(IdsSubdeviceEntry(s, description)));
    }
    // A position the new device does not have falls back to the first: 3 with just two subdevices
    // becomes 0.
    combo.setCurrentIndex(chosen >= 0 && chosen < combo.count() ? chosen : 0);
}

void TIDSInterface::UpdateSubdeviceRows()
{
    if (!FieldRow(IdsSubdeviceField))
        return;
    // Hides the rows from the directions to the clock first, so that those of the former subdevice
    // do not linger; the branches below show again what the type at hand needs.
    for (std::size_t field = IdsDirField; field <= IdsClockField; ++field)
        ShowRow(FieldRow(field), false);
    TIdsSubdevice description;
    const bool chosen = Describe(description);
    if (chosen && description.Type == MeTypeDIO) {
        const std::vector<AnsiString> captions = IdsDirectionCaptions(description.Caps, description.Channels);
        for (std::size_t i = 0; i < Dir.size(); ++i) {
            TComboPropEditor* row = FieldRow(IdsDirField + i);
            // An empty caption marks a direction the subdevice does not have; its row stays
            // hidden.
            if (captions[i].empty() || !row)
                continue;
            // The text is held twice, in the page's row and in the label beside the box, and both
            // must change together.
            for (const auto& prop : KonfigDialog->Props->Rows)
                if (prop->Editor == row)
                    prop->Caption = captions[i];
            row->NameLabel->setText(AnsiToQString(captions[i]));
            row->NameLabel->adjustSize();
            ShowRow(row, true);
        }
        // With a width of 1 each channel has its own direction, set on the pin's page; wider
        // groups take it from the rows above.
        if (IdsDirectionWidth(description.Caps) == 1)
            for (const auto& pin : Port().Pins)
                pin->Configurable = true;
    } else if (chosen && description.Type == MeTypeDO && (description.Caps & 0x10)) {
        ShowRow(FieldRow(IdsDriveField), true);
    } else if (chosen && description.Type == MeTypeCounter && description.Subtype == MeSubtypeCounter8254) {
        ShowRow(FieldRow(IdsCounterModeField), true);
        QComboBox& clocks = *FieldRow(IdsClockField)->Combo;
        const QSignalBlocker quiet(clocks);
        const Integer kept = ClockIndex;
        clocks.clear();
        clockCodes_.clear();
        for (const auto& [text, code] : IdsClocks(description.Caps)) {
            clocks.addItem(AnsiToQString(text));
            // Codes and box entries share their positions, which ClockSourceChanged relies on to
            // look up the code.
            clockCodes_.push_back(code);
        }
        clocks.setCurrentIndex(kept >= 0 && kept < clocks.count() ? kept : 0);
        ShowRow(FieldRow(IdsClockField), true);
    }
    TPropScrollbox& props = *KonfigDialog->Props;
    props.AlignCaptions();
    props.Relayout();
    props.FitWidth();
    KonfigDialog->FitToRows();
    KonfigDialog->PinBtn->setEnabled(chosen);
}

void TIDSInterface::DeviceChanged()
{
    UpdateCaption();
    FillSubdeviceList();
    // FillSubdeviceList works with the box's signals blocked, so the follow-up has to be called by
    // hand.
    SubdeviceChanged();
}

void TIDSInterface::SubdeviceChanged()
{
    TIdsSubdevice description;
    const bool chosen = Describe(description);
    if (chosen) {
        Port().SubdeviceType = description.Type;
        // The type set above selects the pins. The new pins do not have the library's limits yet,
        // so each starts with range 0.
        Port().BuildPins(description.Channels);
        for (const auto& pin : Port().Pins)
            TakeRange(*pin, 0);
    }
    // The port takes the name of a subdevice chosen on the page; opening the
    // page leaves the name the device has.
    Port().PortName = IdsPortName(std::max(ChosenSubdevice(), 0), chosen ? &description : nullptr);
    // Must follow BuildPins, as it marks the new pins configurable where each channel has its own
    // direction.
    UpdateSubdeviceRows();
    BuildPinList();
    LinkPinEditor();
}

void TIDSInterface::ClockSourceChanged()
{
    const TComboPropEditor* row = FieldRow(IdsClockField);
    const Integer index = row ? row->Combo->currentIndex() : -1;
    // The index is -1 without a row or a choice, and the size check keeps the lookup within the
    // codes filled for this subdevice. The code, not the index, is what the library gets.
    if (Port().SubdeviceType == MeTypeCounter && index >= 0 && index < Integer(clockCodes_.size()))
        ClockReference = clockCodes_[std::size_t(index)];
}

namespace {

// A line's page: its direction.
const TChannelField IdsLineFields[] = {
    {.Caption = {"Richtung", "Direction", "Direction"},
     .Choices = [](const TIOPort&, const TPin&) { return std::vector<AnsiString>{"INPUT", "OUTPUT"}; },
     .Get = [](const TPin& channel) { return Integer(channel.Direction); },
     .Set = [](TPin& channel, Integer direction) {
         channel.Direction = direction == 1 ? PinHardwareOutput : PinHardwareInput;
     },
     .Width = 200},
};

} // namespace

void TIDSInterface::EditPin(TPin& channel)
{
    if (IsDigital(channel)) {
        if (EditChannelFields(*this, channel, IdsLineFields, IdsHelpContext))
            BuildPinList();
        return;
    }
    // An analogue channel's page by hand: its ranges and the hand-over of
    // the chosen one come from the library's subdevice, which a field's
    // hand-over (the channel alone) does not reach.
    const Integer d = ChosenDevice() - 1;
    const Integer s = ChosenSubdevice();
    Integer count = 0;
    TMeIds::Call(&TMeIdsExports::meQueryNumberRanges, d, s, MeUnitAny, &count);
    std::vector<AnsiString> ranges;
    for (Integer r = 0; r < IdsCount(count, IdsMaxRanges); ++r) {
        Integer unit = 0;
        Integer maxData = 0;
        double min = 0;
        double max = 0;
        TMeIds::Call(&TMeIdsExports::meQueryRangeInfo, d, s, r, &unit, &min, &max, &maxData);
        ranges.push_back(IdsRangeText(unit, min, max));
    }
    const bool input = channel.Direction == PinHardwareInput;
    // Differential inputs pair the first half of the channels with the second, so the choice is
    // offered in the first half alone: with 16 pins, on channels 0 to 7.
    const bool modeRow = input && channel.PinIndex < Integer(Port().Pins.size()) / 2;
    // The page works on copies, so a cancelled page leaves the channel untouched.
    Integer range = channel.DriverInts[RangeIndex];
    Integer mode = channel.DriverByte1;
    const bool ok = RunPinPage(
        channel,
        [&](TDefault_Dlg& page) {
            page.Props->AddCombo(Translate("Bereich"), range, ranges, 200);
            if (modeRow)
                page.Props->AddCombo(Translate("Modus"), mode,
                                     {"SINGLE ENDED (all devices)", "DIFFERENTIAL (if supported by device)"}, 200);
        },
        IdsHelpContext);
    if (!ok || ranges.empty())
        return;
    channel.DriverInts[RangeIndex] = std::clamp(range, 0, Integer(ranges.size()) - 1);
    // Limits and maxData must follow the new index, or the conversions would go on using those of
    // the old range.
    TakeRange(channel, channel.DriverInts[RangeIndex]);
    if (input)
        channel.DriverByte1 = Byte(std::clamp(mode, 0, 1));
}

void TIDSInterface::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    // Changed settings give the channels the ranges and directions they name.
    if (TMeIds::Loaded() && KonfigChanged()) {
        TIdsSubdevice description;
        Describe(description);
        if (Port().SubdeviceType == MeTypeAI)
            for (const auto& pin : Port().Pins)
                TakeRange(*pin, pin->DriverInts[RangeIndex]);
        const Integer width = IdsDirectionWidth(description.Caps);
        // The direction rows count for groups of more than one channel. With a width of 8, channel
        // 17 gives 17 / 8 = 2 and takes Dir[2]; group 4 and above share Dir[3]. With a width of 1
        // the directions set on the pins stay.
        if (Port().SubdeviceType == MeTypeDIO && width > 1)
            for (std::size_t i = 0; i < Port().Pins.size(); ++i)
                Port().ChannelAt(i).Direction = Dir[std::min<std::size_t>(i / std::size_t(width), 3)] == 1
                                                ? PinHardwareOutput
                                                : PinHardwareInput;
    }
    BuildPinList();
}

// ---- Record

void TIDSInterface::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    // Makes the bus and subdevice types known as soon as the device is read, if the library is
    // already loaded; SimStart does it again for a library loaded later.
    ConfigureSubdevice();
}

// ---- Run

void TIDSInterface::SimStart()
{
    CheckDriver();
    // Needs no result of CheckDriver, as it tests the library by itself. It comes before the base
    // class's start so that the channels are configured first.
    ConfigureSubdevice();
    TIOInterface::SimStart();
}

// Works from the stored Device and Subdevice, asks the library for bus, type and capabilities, and
// sends the configuration the type needs. Nothing is done, and the former types stay, without the
// library or with NONE chosen.
void TIDSInterface::ConfigureSubdevice()
{
    if (!TMeIds::Loaded() || Device <= 0)
        return;
    const Integer d = Device - 1;
    const Integer s = Subdevice;
    Integer unused = 0;
    TMeIds::Call(&TMeIdsExports::meQueryInfoDevice, d, &unused, &unused, &unused, &BusType, &unused, &unused,
                 &unused, &unused);
    Integer caps = 0;
    Integer type = 0;
    Integer subtype = 0;
    TMeIds::Call(&TMeIdsExports::meQuerySubdeviceCaps, d, s, &caps);
    TMeIds::Call(&TMeIdsExports::meQuerySubdeviceType, d, s, &type, &subtype);
    Port().SubdeviceType = type;
    TIOPort& pins = Port();
    switch (type) {
    case MeTypeAO:
    case MeTypeAI:
        TriggerChannel = MeTriggerChannel;
        TriggerType = MeTriggerType;
        TriggerEdge = 0;
        for (std::size_t i = 0; i < pins.Pins.size(); ++i) {
            TPin& pin = pins.ChannelAt(i);
            Integer reference = type == MeTypeAO ? MeRefAnalogOut : MeRefSingleEnded;
            // A differential input pairs a channel of the first half with
            // one of the second; its ranges are the even ones.
            if (type == MeTypeAI && i < pins.Pins.size() / 2 && pin.DriverByte1 == 1) {
                reference = MeRefDifferential;
                // Range 1 becomes 0 and 3 becomes 2. This has to happen before TakeRange, so that
                // the pin's limits agree with the range sent to the card.
                if (pin.DriverInts[RangeIndex] == 1 || pin.DriverInts[RangeIndex] == 3)
                    --pin.DriverInts[RangeIndex];
            }
            TakeRange(pin, pin.DriverInts[RangeIndex]);
            TMeIds::Call(&TMeIdsExports::meIOSingleConfig, d, s, Integer(i), pin.DriverInts[RangeIndex], reference,
                         TriggerChannel, TriggerType, TriggerEdge, ConfigFlags);
        }
        break;
    case MeTypeCounter:
        if (subtype == MeSubtypeCounter8254) {
            TMeIds::Call(&TMeIdsExports::meIOSingleConfig, d, s, 0, MeCounterMode0 + CounterMode, ClockReference,
                         Integer(MeTriggerChannel), 0, 0, 0);
            ConfigFlags = 0;
        }
        break;
    case MeTypeDIO:
    case MeTypeDO:
    case MeTypeDI: {
        const Integer width = IdsDirectionWidth(caps);
        for (std::size_t i = 0; i < pins.Pins.size(); ++i) {
            if (!IsDigital(pins.ChannelAt(i)))
                continue;
            if (caps & 0x10)
                TMeIds::Call(&TMeIdsExports::meIOSingleConfig, d, s, 0, DriveCodes[std::clamp(DriveMode, 0, 2)], 0,
                             0, 0, 0, 0);
            // Directions are configured by group: with a width of 8, channels 8 to 15 give group
            // 1. A width of 0 sends no direction and also keeps the division from running.
            if (width)
                TMeIds::Call(&TMeIdsExports::meIOSingleConfig, d, s, Integer(i) / width,
                             pins.ChannelAt(i).Direction == PinHardwareOutput ? Integer(MeConfigOutput)
                                                                     : Integer(MeConfigInput),
                             0, 0, 0, 0, 0);
        }
        break;
    }
    default:
        break;
    }
}

void TIDSInterface::MachEsJetzt()
{
    if (!TMeIds::Loaded() || Device <= 0 || IsWaiting())
        return;
    const Integer type = Port().SubdeviceType;
    if (type == MeTypeCounter) {
        CounterStep();
        return;
    }
    if (type == MeTypeExtIrq || (BusType != MeBusList && BusType != MeBusSingle))
        return;
    TIOPort& pins = Port();
    std::vector<TMeIOSingle> entries(pins.Pins.size());
    for (std::size_t i = 0; i < pins.Pins.size(); ++i) {
        const TPin& pin = pins.ChannelAt(i);
        TMeIOSingle& entry = entries[i];
        // Entry i stands for pin i, which lets Transfer find the pin again. For an input the value
        // stays 0 until the library fills it.
        entry = {Device - 1, Subdevice, Integer(i), pin.Direction == PinHardwareOutput ? MeDirOutput : MeDirInput,
                 0, 0, IsDigital(pin) ? 1 : 0, 0};
        if (pin.Direction != PinHardwareOutput)
            continue;
        if (IsDigital(pin)) {
            entry.Value = pin.GetLogic() ? 1 : 0;
        } else {
            // raw goes out as 0 if the conversion writes nothing. The limits and maxData are those
            // TakeRange stored in the pin.
            Integer raw = 0;
            TMeIds::Call(&TMeIdsExports::meUtilityPhysicalToDigital, double(pin.Min), double(pin.Max),
                         pin.DriverInts[RangeMaxData], double(pin.GetValue()), &raw);
            entry.Value = raw;
        }
    }
    // More channels than one list holds go in several lists.
    const std::size_t chunk = BusType == MeBusList ? IdsListEntries : 1;
    for (std::size_t first = 0; first < entries.size(); first += chunk) {
        // The last list may be shorter: if a list held 16, 40 entries would go as 16, 16 and 8.
        Transfer(&entries[first], std::min(chunk, entries.size() - first), first);
        if (BusType == MeBusSingle) {
            Port().WaitMs(IdsChannelPauseMs);
            // The run may have ended during the pause; then the remaining channels are left out.
            if (!Running)
                return;
        }
    }
}

void TIDSInterface::Transfer(TMeIOSingle* entries, std::size_t count, std::size_t firstPin)
{
    // When the transfer fails, the input pins keep their values.
    if (!TMeIds::Call(&TMeIdsExports::meIOSingle, entries, Integer(count), IOFlags))
        return;
    TIOPort& pins = Port();
    // firstPin turns the position in this list into the pin: entry 2 of a list starting at 16
    // belongs to pin 18. Outputs are passed over, as they were sent and not read.
    for (std::size_t i = 0; i < count && firstPin + i < pins.Pins.size(); ++i)
        if (pins.ChannelAt(firstPin + i).Direction != PinHardwareOutput)
            TakeInput(pins.ChannelAt(firstPin + i), entries[i]);
}

void TIDSInterface::TakeInput(TPin& pin, const TMeIOSingle& entry) const
{
    if (IsDigital(pin)) {
        pin.SetLogic(entry.Value & 1);
        return;
    }
    double physical = 0;
    // A failed conversion leaves the last value on the pin.
    if (TMeIds::Call(&TMeIdsExports::meUtilityDigitalToPhysical, double(pin.Min), double(pin.Max),
                     pin.DriverInts[RangeMaxData], entry.Value, 0, 0.0, &physical))
        pin.SetValue(physical);
}

// Works by pin position: 0 is the start value, 1 the count, 2 the load input and 3 the reset
// input, so fewer than four pins end the step. Both inputs act on the falling edge, and the count
// is not read in a step that acts on one.
void TIDSInterface::CounterStep()
{
    TIOPort& pins = Port();
    if (pins.Pins.size() < 4)
        return;
    const bool reset = pins.ChannelAt(3).GetLogic();
    // Reset comes before load. If both fall in one step, the return leaves lastLoad_ unchanged, so
    // the load edge is still seen in the next step if the input stays low.
    if (reset != lastReset_) {
        lastReset_ = reset;
        if (!reset) {
            TMeIds::Call(&TMeIdsExports::meIOResetSubdevice, Device - 1, Subdevice, 0);
            WriteCounter(0xFFFF);
            return;
        }
    }
    const bool load = pins.ChannelAt(2).GetLogic();
    if (load != lastLoad_) {
        lastLoad_ = load;
        if (!load) {
            // The low 16 bits are kept, so 65537 loads 1.
            WriteCounter(pins.ChannelAt(0).GetInteger() & 0xFFFF);
            return;
        }
    }
    TMeIOSingle entry{Device - 1, Subdevice, 0, MeDirInput, 0, 0, 0, 0};
    if (TMeIds::Call(&TMeIdsExports::meIOSingle, &entry, 1, 0))
        pins.ChannelAt(1).SetValue(entry.Value);
}

void TIDSInterface::WriteCounter(Integer value) const
{
    TMeIOSingle entry{Device - 1, Subdevice, 0, MeDirOutput, value & 0xFFFF, 0, 0, 0};
    TMeIds::Call(&TMeIdsExports::meIOSingle, &entry, 1, 0);
}
