/*
 * Runs a board's analog, digital and counter/timer subsystems through one device class, whose
 * behaviour is picked by its row in a table. The constructor builds the port's pins from that row,
 * and the field table describes the dialog rows and the record. SimStart opens the board, takes
 * the subsystem and programs it; each MachEsJetzt then makes one transfer pass for the row's kind,
 * and SimStop gives the subsystem back before the board. The two handles carry the state between
 * these calls: while the subsystem handle is 0, a step does nothing. The list of boards is shared
 * by the devices and refilled in place.
 */
#include "drivers/vendors/datatranslation/IO_DT_OpenLayer.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/Stream.h"

#include <QToolButton>

#include <algorithm>
#include <string>

namespace {

// Every subsystem's page.
constexpr Integer OlHelpContext = 36802;

// Picks the branch taken when the subsystem is configured and stepped. Base stands for no
// subsystem, so its subsystem handle stays 0.
enum class TOlKind { Base, AD, DA, DOUT, DIN, CT };

// One component's fixed data around the framework's row. A device keeps just the Device part, and
// OlRow leads from there back to the whole entry.
struct TOpenLayerRow {
    TDeviceRow Device;
    TOlKind Kind;
    Cardinal Subsystem;        // the library's subsystem type
    const char* Caption;       // the port's name and the page's caption
    const char* PinText;       // the model pin's description (before its index)
    const char* PinShort;
    // Limits a new pin starts with; on an analog subsystem the run replaces them by the range the
    // library reports.
    Extended Min, Max;
    // Also decides whether the dialog offers the channel pages.
    bool Configurable;
    bool Output;
    Integer DefaultPins;
    Integer MaxChannels;       // the channel row's maximum; 0: no such row
};

// The first entry doubles as the fallback for a device without a row and as the default
// constructor's row, so the Base entry must stay in front.
const TOpenLayerRow OpenLayerRowTable[] = {
    {.Device = {.Class = DeviceRowClass<TOpenLayerDevice>("TOpenLayerDevice"),
                .PortName = {"Data Translation Open Layers"},
                .Praefix = "DTOL-",
                .BiboName = {"Data Translation\rOpen Layers"},
                .Beschriftung = {"DT"},
                .HelpContext = OlHelpContext},
     .Kind = TOlKind::Base, .Subsystem = 0, .Caption = nullptr, .PinText = "Ausgang", .PinShort = "DO",
     .Min = 0, .Max = 5, .Configurable = false, .Output = true, .DefaultPins = 8, .MaxChannels = 0},
    {.Device = {.Class = DeviceRowClass<TOpenLayerDevice>("TOpenLayer_AD"),
                .PortName = {"Data Translation Open Layers"},
                .Praefix = "DTAD-",
                .BiboName = {"Open Layers\rAnalog IN"},
                .Beschriftung = {"A/D"},
                .HelpContext = OlHelpContext},
     .Kind = TOlKind::AD, .Subsystem = OlSubsystemAD, .Caption = "A/D Subsystem", .PinText = "Analog IN ",
     .PinShort = "AI", .Min = -10, .Max = 10, .Configurable = true, .Output = false, .DefaultPins = 8,
     .MaxChannels = 32},
    {.Device = {.Class = DeviceRowClass<TOpenLayerDevice>("TOpenLayer_DA"),
                .PortName = {"Data Translation Open Layers"},
                .Praefix = "DTDA-",
                .BiboName = {"Open Layers\rAnalog OUT"},
                .Beschriftung = {"D/A"},
                .HelpContext = OlHelpContext},
     .Kind = TOlKind::DA, .Subsystem = OlSubsystemDA, .Caption = "D/A Subsystem", .PinText = "Analog OUT ",
     .PinShort = "AO", .Min = -10, .Max = 10, .Configurable = true, .Output = true, .DefaultPins = 2,
     .MaxChannels = 32},
    {.Device = {.Class = DeviceRowClass<TOpenLayerDevice>("TOpenLayer_DOUT"),
                .PortName = {"Data Translation Open Layers"},
                .Praefix = "DTDO-",
                .BiboName = {"Open Layers\rDigital OUT"},
                .Beschriftung = {"DOUT"},
                .HelpContext = OlHelpContext},
     .Kind = TOlKind::DOUT, .Subsystem = OlSubsystemDOUT, .Caption = "Digital OUT Subsystem",
     .PinText = "Digital OUT ", .PinShort = "DO", .Min = 0, .Max = 5, .Configurable = false, .Output = true,
     .DefaultPins = 8, .MaxChannels = 16},
    {.Device = {.Class = DeviceRowClass<TOpenLayerDevice>("TOpenLayer_DIN"),
                .PortName = {"Data Translation Open Layers"},
                .Praefix = "DTDI-",
                .BiboName = {"Open Layers\rDigital IN"},
                .Beschriftung = {"DIN"},
                .HelpContext = OlHelpContext},
     .Kind = TOlKind::DIN, .Subsystem = OlSubsystemDIN, .Caption = "Digital IN Subsystem",
     .PinText = "Digital IN ", .PinShort = "DI", .Min = 0, .Max = 5, .Configurable = false, .Output = false,
     .DefaultPins = 8, .MaxChannels = 16},
    {.Device = {.Class = DeviceRowClass<TOpenLayerDevice>("TOpenLayer_CT"),
                .PortName = {"Data Translation Open Layers"},
                .Praefix = "DTCT-",
                .BiboName = {"Open Layers\rCounter/Timer"},
                .Beschriftung = {"C/T"},
                .HelpContext = OlHelpContext},
     .Kind = TOlKind::CT, .Subsystem = OlSubsystemCT, .Caption = "Counter/Timer Subsystem", .PinText = nullptr,
     .PinShort = nullptr, .Min = 0, .Max = 0, .Configurable = false, .Output = true, .DefaultPins = 3,
     .MaxChannels = 0},
};

// The cast is unchecked: the field callbacks hand in a plain TIOPort, which must be a TIOInterface
// with a row of this table or none.
const TOpenLayerRow& OlRow(const TIOPort& device)
{
    const TDeviceRow* row = static_cast<const TIOInterface&>(device).Row();
    return FamilyRow<TOpenLayerRow>(row ? *row : OpenLayerRowTable[0].Device);
}

// The counter/timer's lists with the code base of each (code = base + index).
struct TOlCounterList {
    const char* Caption;
    // The code of the list's first item. Item order is therefore part of the protocol: a new item
    // can go only where its code falls.
    Cardinal Base;
    std::vector<AnsiString> Items;
    // The library call that takes the code; ConfigureSubsystem calls it through this pointer.
    TOlError (*TOldaApiExports::*Setter)(TOlHandle, Cardinal);
};

// Built on the first call and kept, so references to the items stay valid. The position of a list
// is also its index in Counter and the argument of CounterField, so the three must be changed
// together.
const std::vector<TOlCounterList>& OlCounterLists()
{
    // Shared by both edge lists, which also share the base 750: "Clock rising" at index 2 gives
    // code 752 for either edge.
    static const std::vector<AnsiString> edges = {"Gate rising", "Gate falling", "Clock rising", "Clock falling"};
    static const std::vector<TOlCounterList> lists = [] {
        std::vector<AnsiString> clocks = {"Internal", "External"};
        // Follows the two named clocks, so "Extra 1" has index 2 and code 402, and "Extra 16" has
        // index 17 and code 417.
        for (Integer n = 1; n <= 16; ++n)
            clocks.push_back("Extra " + std::to_string(n));
        return std::vector<TOlCounterList>{
            {"Mode", 700,
             {"Event counting", "Continuous pulse output", "One-Shot", "Repetitive one-shot", "Up/down counting",
              "Edge-to-edge measurement", "Cont. Edge-to-edge measurement"},
             &TOldaApiExports::olDaSetCTMode},
            {"Clock Source", 400, clocks, &TOldaApiExports::olDaSetClockSource},
            {"Gate Type", 500,
             {"Software", "High-Level", "Low-Level", "High-Edge", "Low-Edge", "Any level", "High-Level debounced",
              "Low-Level debounced", "High-Edge debounced", "Low-Edge debounced", "Level debounced"},
             &TOldaApiExports::olDaSetGateType},
            {"Cascade", 900, {"Enabled", "Disabled"}, &TOldaApiExports::olDaSetCascadeMode},
            {"Pulse Type", 600, {"High-to-Low", "Low-to-High"}, &TOldaApiExports::olDaSetPulseType},
            {"Start Edge", 750, edges, &TOldaApiExports::olDaSetMeasureStartEdge},
            {"Stop Edge", 750, edges, &TOldaApiExports::olDaSetMeasureStopEdge},
        };
    }();
    return lists;
}

// The index is handed to the library as the channel number: "Port C" is channel 2.
const std::vector<AnsiString>& OlDigitalPortItems()
{
    static const std::vector<AnsiString> items = {"Port A", "Port B", "Port C", "Port D", "Port E", "Port F"};
    return items;
}

// One list for all devices, indexed by Address. It is empty until EnumerateBoards first runs,
// which is why the board field's setter also copes with no entries.
std::vector<AnsiString>& OlBoardList()
{
    static std::vector<AnsiString> boards;
    return boards;
}

// data carries the address of the list to fill. A null name still adds an empty entry, so the
// boards after it keep their positions.
Integer OlBoardFound(const char* boardName, const char*, std::intptr_t data)
{
    reinterpret_cast<std::vector<AnsiString>*>(data)->push_back(boardName ? boardName : "");
    return 1;
}

// Pin positions in the counter's port. They must match the order in which the constructor adds the
// three pins.
constexpr Integer CTFrequency = 0, CTPulseWidth = 1, CTCount = 2;

// The unnamed Integer is there to fit the signature that Present and OlRowWhere expect.
bool IsDigital(const TIOPort& device, Integer)
{
    return OlRow(device).Kind == TOlKind::DOUT || OlRow(device).Kind == TOlKind::DIN;
}

bool IsCounter(const TIOPort& device, Integer)
{
    return OlRow(device).Kind == TOlKind::CT;
}

const TOpenLayerDevice& OlDevice(const TIOPort& device)
{
    return static_cast<const TOpenLayerDevice&>(device);
}

// A row only where the subsystem has the setting.
template <bool (*Has)(const TIOPort&, Integer)>
void OlRowWhere(const TIOPort& device, TDeviceField& row)
{
    // Clearing the first caption is what withholds the row from the dialog.
    if (!Has(device, 0))
        row.Caption[0] = nullptr;
}

// False for the base and the counter, whose MaxChannels is 0. The same condition guards the clamp
// in applyKonfigData.
bool HasChannelRow(const TIOPort& device, Integer)
{
    return OlRow(device).MaxChannels > 0;
}

bool IsAnalogIn(const TIOPort& device, Integer)
{
    return OlRow(device).Kind == TOlKind::AD;
}

// Setting indexes both Counter and the list of choices. As a template argument it is known to the
// lambdas without a capture. The highest index follows from the list: seven modes give 0 to 6.
template <std::size_t Setting>
TDeviceField CounterField()
{
    return {
    .Access = {.Get = [](const TIOPort& device) { return OlDevice(device).Counter[Setting]; },
               .Set = [](TIOPort& device, Integer index) {
                   static_cast<TOpenLayerDevice&>(device).Counter[Setting] = index;
               }},
    .Caption = {OlCounterLists()[Setting].Caption},
    .Min = 0,
    .Max = Integer(OlCounterLists()[Setting].Items.size()) - 1,
    .Width = 180,
    .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& { return OlCounterLists()[Setting].Items; },
    .Present = IsCounter,
    .ForModel = OlRowWhere<IsCounter>,
    };
}

// The record after the device's: the subsystem, the board, three places
// kept for nothing, then a digital subsystem's port or a counter's settings.
// The numbers come from a file: each is an index into a list, refused when
// the list has no such entry. The rows: the board first; the channels and
// the channel type are the port's.
const TDeviceField OlFields[] = {
    // The board's entry in the list the library reports now; one it does not
    // list shows "Kein" and is kept while the row is left as shown.
    {.Access = {.Get = [](const TIOPort& device) {
                    const Integer board = OlDevice(device).Address;
                    return board >= 0 && board < Integer(OlBoardList().size()) ? board : 0;
                },
                .Set = [](TIOPort& device, Integer board) {
                    auto& ol = static_cast<TOpenLayerDevice&>(device);
                    const std::vector<AnsiString>& boards = OlBoardList();
                    // Index and name are stored together: SimStart uses the index to see whether a
                    // board is chosen, but opens it by name. An index outside the list falls back
                    // to entry 0.
                    ol.Address = board >= 0 && board < Integer(boards.size()) ? board : 0;
                    ol.BoardName = boards.empty() ? AnsiString() : boards[std::size_t(ol.Address)];
                }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Gerät"_ansi, "Device", "Appareil"},
     .Width = 130,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& { return OlBoardList(); }},
    {.Access = {},
     .Place = TFieldPlace::Heading,
     .ForModel = [](const TIOPort& device, TDeviceField& row) { row.Caption[0] = OlRow(device).Caption; }},
    {.Access = FieldOf<TOpenLayerDevice, &TOpenLayerDevice::SubsystemNumber>,
     .Caption = {"Subsystem #"},
     .Min = 0,
     .Max = 255,
     .Width = 60,
     .ForModel = [](const TIOPort& device, TDeviceField& row) {
         if (OlRow(device).Kind == TOlKind::Base)
             row.Caption[0] = nullptr;
     }},
    {.Access = FieldOf<TOpenLayerDevice, &TOpenLayerDevice::BoardName>},
    {.Access = ReservedInteger, .Min = AnyInteger[0], .Max = AnyInteger[1]},
    {.Access = ReservedInteger, .Min = AnyInteger[0], .Max = AnyInteger[1]},
    {.Access = ReservedInteger, .Min = AnyInteger[0], .Max = AnyInteger[1]},
    {.Access = FieldOf<TOpenLayerDevice, &TOpenLayerDevice::PortNumber>,
     .Caption = {"Port"},
     .Min = 0,
     .Max = TOpenLayerDevice::DigitalPorts - 1,
     .Width = 60,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& { return OlDigitalPortItems(); },
     .Present = IsDigital,
     .ForModel = OlRowWhere<IsDigital>},
    {.Access = {.Get = [](const TIOPort& device) { return OlDevice(device).Port().getPinCount(); },
                .Set = [](TIOPort& device, Integer count) {
                    // std::clamp needs an upper bound of at least 1; the kinds whose MaxChannels
                    // is 0 do not offer this row. A lower count drops channels from the end, so
                    // the remaining ones keep their settings.
                    static_cast<TOpenLayerDevice&>(device).Port().SetPinCount(
                        std::clamp(count, 1, OlRow(device).MaxChannels));
                }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Kanäle"_ansi, "Channels", "Canaux"},
     .Min = 1,
     .Width = 60,
     .ForModel = [](const TIOPort& device, TDeviceField& row) {
         OlRowWhere<HasChannelRow>(device, row);
         // The limit differs by kind, so it is filled in here: 32 for the analog subsystems, 16
         // for the digital ones.
         row.Max = OlRow(device).MaxChannels;
     }},
    // The channel type is the first channel's.
    {.Access = {.Get = [](const TIOPort& device) {
                    const TIOPort& port = OlDevice(device).Port();
                    // A port without pins shows as single ended, and a nonzero byte as
                    // differential.
                    return Integer(!port.Pins.empty() && port.ChannelAt(0).DriverByte1 ? 1 : 0);
                },
                .Set = [](TIOPort& device, Integer mode) {
                    TIOPort& port = static_cast<TOpenLayerDevice&>(device).Port();
                    // Writing the first channel is enough, because ConfigureAnalog takes the type
                    // for the whole subsystem from it.
                    if (!port.Pins.empty())
                        port.ChannelAt(0).DriverByte1 = mode == 1 ? 1 : 0;
                }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Modus", "Mode", "Mode"},
     .Width = 120,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& {
         // The order is the stored value: index 1 sets DriverByte1 to 1, which ConfigureAnalog
         // turns into the differential code.
         static const std::vector<AnsiString> modes = {"single ended", "differential"};
         return modes;
     },
     .ForModel = OlRowWhere<IsAnalogIn>},
    CounterField<0>(), CounterField<1>(), CounterField<2>(), CounterField<3>(), CounterField<4>(),
    {.Access = {},
     .Place = TFieldPlace::Heading,
     .Caption = {"Edge-to-edge measurement"},
     .ForModel = OlRowWhere<IsCounter>},
    CounterField<5>(), CounterField<6>(),
};
// The CounterField rows above are written out by hand and the start loop walks the lists, so
// another setting needs a list, a row and a place in Counter.
static_assert(TOpenLayerDevice::CounterSettings == 7);

} // namespace

std::vector<const TDeviceRow*> OpenLayerRows()
{
    // The base is no component of its own: it only stands for a device made
    // without a row.
    return DeviceRowList(OpenLayerRowTable, [](const TOpenLayerRow& row) { return row.Kind != TOlKind::Base; });
}

// ---- TOpenLayerPort

void TOpenLayerPort::SetPinCount(Integer count)
{
    // A negative count empties the port.
    count = std::max<Integer>(count, 0);
    // Pins go from the end, so those that stay keep their number, name and settings.
    while (Integer(Pins.size()) > count)
        Pins.pop_back();
    while (Integer(Pins.size()) < count) {
        // Taken before the pin is added, so numbering starts at 0: the first analog input becomes
        // "Analog IN 0" with the short name "AI0".
        const AnsiString index = std::to_string(Pins.size());
        TPin& pin = AddPin(ModelPin.Description + index, ModelPin.ShortName + index, ModelPin.Min, ModelPin.Max,
                           ModelPin.Configurable);
        // AddPin takes neither direction nor channel mode, so both are copied from the model pin
        // afterwards.
        pin.Direction = ModelPin.Direction;
        pin.ChannelMode = ModelPin.ChannelMode;
        // The new pin is already counted here, hence the minus 1; the index equals the number in
        // its name.
        pin.PinIndex = Integer(Pins.size()) - 1;
    }
}

// ---- TOpenLayerDevice

TOpenLayerDevice::TOpenLayerDevice() : TOpenLayerDevice(OpenLayerRowTable[0].Device) {}

// Only the kind decides the port's shape: a counter gets three named pins, the others get numbered
// copies of a model pin.
TOpenLayerDevice::TOpenLayerDevice(const TDeviceRow& row)
    : TLibraryInterface(row, {.Load = &LoadOldaApiDll,
                              .DriverName = "Data Translation",
                              .Settings = TLibraryBinding::TSettings::Warned,
                              .Files = LibraryFiles<TOldaApiExports>})
{
    const TOpenLayerRow& model = OlRow(*this);
    EnumerateBoards();
    auto port = std::make_unique<TOpenLayerPort>();
    if (model.Kind == TOlKind::CT) {
        // The order is fixed by CTFrequency, CTPulseWidth and CTCount. The limits given here also
        // bound what TransferCounter sends.
        port->AddPin("Output frequency [Hz]", "FRQ", 0, 1e12L, false).Direction = PinHardwareOutput;
        port->AddPin("Pulse width [%]", "PW", 0, 100, false).Direction = PinHardwareOutput;
        port->AddPin("Count", "CNT", 0, 1, false).Direction = PinHardwareInput;
    } else {
        TPin& pin = port->ModelPin;
        // The base's text is a plain word that gets translated and needs a blank before the index;
        // the other texts already end in one.
        pin.Description = model.Kind == TOlKind::Base ? Translate(model.PinText) + " " : AnsiString(model.PinText);
        pin.ShortName = model.PinShort;
        pin.Min = model.Min;
        pin.Max = model.Max;
        pin.Configurable = model.Configurable;
        pin.Direction = model.Output ? PinHardwareOutput : PinHardwareInput;
        pin.ChannelMode = IsDigital(*this, 0) ? 1 : 0;
        // The model pin must be complete by now, since SetPinCount copies it into each new pin.
        port->SetPinCount(model.DefaultPins);
    }
    // The base has no caption, so its port takes over the device's own name.
    port->PortName = model.Caption ? AnsiString(model.Caption) : PortName;
    Ports.push_back(std::move(port));
    BuildPinList();
}

// Starts the list anew with "Kein" at index 0, so boards count from 1 and an Address of 0 means no
// board: two reported boards get 1 and 2.
const std::vector<AnsiString>& TOpenLayerDevice::EnumerateBoards()
{
    std::vector<AnsiString>& boards = OlBoardList();
    boards = {Translate("Kein")};
    // Does not load the library itself; while it is not bound the list holds "Kein" alone. The
    // callback adds the names during the call.
    if (TOldaApi::Loaded())
        TOldaApi::Call(&TOldaApiExports::olDaEnumBoards, &OlBoardFound, reinterpret_cast<std::intptr_t>(&boards));
    return boards;
}

// ---- Settings

std::span<const TDeviceField> TOpenLayerDevice::Fields() const
{
    return OlFields;
}

void TOpenLayerDevice::getKonfigData()
{
    TIOInterface::getKonfigData();
    // The board row lists the boards the library reports now.
    LoadOldaApiDll();
    // Relies on the load attempt just before it, because the enumeration asks only a library that
    // is already bound.
    EnumerateBoards();
    const TOpenLayerRow& model = OlRow(*this);
    // The editor is this device's now: no handler of another stays in it.
    TPinEdit& editor = *PinPortDlg().PinEdit;
    editor.OnChange = nullptr;
    editor.OnConfigure = nullptr;
    if (model.Configurable)
        OfferChannelPages();
    SetPinEditorPorts(Ports);
}

// A hand page: its range and gain are decimal numbers typed as text, which a
// channel field (a choice, a tick, a whole number) does not hold.
void TOpenLayerDevice::EditPin(TPin& pin)
{
    TDefault_Dlg dialog;
    dialog.SetHelpContext(0);
    dialog.SetCaption(pin.Description);
    dialog.PinBtn->hide();
    // The dialog's rows work on these three texts, which are read back after it closes, so they
    // must live as long as it is shown.
    AnsiString from = PinRangeText(pin.Min);
    AnsiString to = PinRangeText(pin.Max);
    AnsiString gain = PinRangeText(pin.Factor);
    dialog.Props->AddRange(Translate("Bereich") + " [min/max]", from, to, 0, IsPinRangeText);
    dialog.Props->AddNumber(Translate("Verstärkung"_ansi), gain, 0, 60, IsPinRangeText);
    // Leaves the pin untouched when the dialog is cancelled.
    if (dialog.ShowModal() != mrOk)
        return;
    const auto min = ReadTypedNumber(from);
    const auto max = ReadTypedNumber(to);
    const auto factor = ReadTypedNumber(gain);
    // The three numbers count together: if one cannot be read, the other two are dropped as well
    // and the pin gets 0 to 5 with a gain of 1.
    const bool numbers = min && max && factor;
    pin.Min = numbers ? *min : 0.0L;
    pin.Max = numbers ? *max : 5.0L;
    pin.Factor = numbers ? *factor : 1.0L;
}

// The counter has no channel row and keeps its three pins. For the others the count is brought
// into range: a digital port with 20 pins is cut to 16, an empty one gets 1.
void TOpenLayerDevice::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    // A port read with no channel or more than the row offers gets them on OK.
    if (const Integer max = OlRow(*this).MaxChannels; max > 0)
        Port().SetPinCount(std::clamp(Port().getPinCount(), 1, max));
    BuildPinList();
}

// ---- Record

void TOpenLayerDevice::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    // Only a negative index is refused. One beyond the present list is kept, since the board may
    // not be reported at the moment and is opened by its name.
    if (Address < 0)
        throw EReadError(SInvalidPropertyValue);
}

// ---- Run

void TOpenLayerDevice::SimStart()
{
    // Both handles are cleared before anything can fail, so after an early return a step does
    // nothing and SimStop makes no library call.
    DeviceHandle = 0;
    SubsystemHandle = 0;
    if (!CheckDriver())
        return;
    // Address 0 is the "Kein" entry: the run goes on without a board.
    if (Address > 0) {
        TOldaApi::Call(&TOldaApiExports::olDaInitialize, BoardName.c_str(), &DeviceHandle);
        // Success is judged by the handle and not by the error code, which is why it had to be 0
        // beforehand.
        if (DeviceHandle)
            ConfigureSubsystem();
    }
    // Inputs and outputs alike start the run at 0, also when no board was opened.
    for (const auto& pin : Port().Pins)
        pin->SetValue(0.0L);
    TIOInterface::SimStart();
}

// Takes the subsystem from the opened board and programs it by kind. If the library gives no
// handle, SubsystemHandle stays 0 and the steps of this run do nothing.
void TOpenLayerDevice::ConfigureSubsystem()
{
    const TOpenLayerRow& model = OlRow(*this);
    if (model.Kind == TOlKind::Base)
        return;
    TOldaApi::Call(&TOldaApiExports::olDaGetDASS, DeviceHandle, model.Subsystem, Cardinal(SubsystemNumber),
                   &SubsystemHandle);
    if (!SubsystemHandle)
        return;
    const TOlHandle hss = SubsystemHandle;
    switch (model.Kind) {
    case TOlKind::AD:
    case TOlKind::DA:
        // Both analog directions share the setup; the channel type is set for inputs alone.
        ConfigureAnalog(model.Kind == TOlKind::AD);
        break;
    case TOlKind::DOUT:
        TOldaApi::Call(&TOldaApiExports::olDaSetDataFlow, hss, Cardinal(OlSingleValueFlow));
        // Settings take effect with olDaConfig, so it has to follow them and come before the first
        // transfer.
        TOldaApi::Call(&TOldaApiExports::olDaConfig, hss);
        // The complement of the present pattern: the first step writes.
        LastMask = Word(~Port().GetPinsAsMask16());
        break;
    case TOlKind::DIN:
        TOldaApi::Call(&TOldaApiExports::olDaSetDataFlow, hss, Cardinal(OlSingleValueFlow));
        TOldaApi::Call(&TOldaApiExports::olDaConfig, hss);
        break;
    case TOlKind::CT: {
        const auto& lists = OlCounterLists();
        // Each setting goes out as base plus chosen index: Counter[2] = 3 gives 500 + 3 = 503, the
        // gate type "High-Edge".
        for (std::size_t i = 0; i < lists.size(); ++i)
            TOldaApi::Call(lists[i].Setter, hss, lists[i].Base + Cardinal(Counter[i]));
        TOldaApi::Call(&TOldaApiExports::olDaConfig, hss);
        // The counter runs on its own from here until olDaStop, whereas the other kinds transfer
        // single values and are not started.
        TOldaApi::Call(&TOldaApiExports::olDaStart, hss);
        break;
    }
    case TOlKind::Base:
        break;
    }
}

// Order matters: resolution and encoding first, then the range of the whole subsystem, then the
// channels one by one. Each range is read back after it is set, because the board may grant
// another than the one asked for.
void TOpenLayerDevice::ConfigureAnalog(bool withChannelType)
{
    const TOlHandle hss = SubsystemHandle;
    TOldaApi::Call(&TOldaApiExports::olDaSetDataFlow, hss, Cardinal(OlSingleValueFlow));
    TOldaApi::Call(&TOldaApiExports::olDaConfig, hss);
    // Preset with the stored resolution, which therefore stays in force when the call delivers
    // nothing.
    Cardinal bits = Cardinal(Resolution);
    TOldaApi::Call(&TOldaApiExports::olDaGetResolution, hss, &bits);
    // The raw range is a 16-bit word: a resolution the library reports
    // beyond it is taken as 16 bits.
    Resolution = Integer(std::clamp<Cardinal>(bits, 1, 16));
    TOldaApi::Call(&TOldaApiExports::olDaGetEncoding, hss, &Encoding);
    TIOPort& pins = Port();
    if (pins.Pins.empty())
        return;
    // The first channel's limits stand for the subsystem as a whole.
    TPin& first = pins.ChannelAt(0);
    TOldaApi::Call(&TOldaApiExports::olDaSetRange, hss, double(first.Max), double(first.Min));
    TOldaApi::Call(&TOldaApiExports::olDaConfig, hss);
    // Preset with the requested limits, so that they remain if the library reports none.
    double max = double(first.Max), min = double(first.Min);
    TOldaApi::Call(&TOldaApiExports::olDaGetRange, hss, &max, &min);
    first.Max = max;
    first.Min = min;
    if (withChannelType) {
        TOldaApi::Call(&TOldaApiExports::olDaSetChannelType, hss,
                       Cardinal(first.DriverByte1 ? OlDifferential : OlSingleEnded));
        Cardinal type = 0;
        TOldaApi::Call(&TOldaApiExports::olDaGetChannelType, hss, &type);
    }
    for (std::size_t i = 0; i < pins.Pins.size(); ++i) {
        TPin& pin = pins.ChannelAt(i);
        pin.RawMin = 0;
        // The highest raw number: 12 bits give 4095, and 16 bits give 65535, the most a Word can
        // hold.
        pin.RawMax = Word((1u << Resolution) - 1);
        const Cardinal channel = Cardinal(i);
        TOldaApi::Call(&TOldaApiExports::olDaSetChannelRange, hss, channel, double(pin.Max), double(pin.Min));
        TOldaApi::Call(&TOldaApiExports::olDaConfig, hss);
        max = double(pin.Max);
        min = double(pin.Min);
        // A call that could not be made counts as an error through value_or(1). In either case the
        // subsystem's range is taken for the channel.
        if (TOldaApi::Call(&TOldaApiExports::olDaGetChannelRange, hss, channel, &max, &min).value_or(1) != 0)
            TOldaApi::Call(&TOldaApiExports::olDaGetRange, hss, &max, &min);
        // The pin keeps the granted range, so the conversion between raw number and value matches
        // what the board really uses.
        pin.Max = max;
        pin.Min = min;
    }
    // The device's channel list shows the ranges the library gave.
    BuildPinList();
}

// The state is looked at after the wait, since the run may have ended meanwhile. On false the
// caller must not use the subsystem handle again in this pass.
bool TOpenLayerDevice::Pause()
{
    WaitMs(1);
    return Running && SubsystemHandle;
}

void TOpenLayerDevice::MachEsJetzt()
{
    // A step that arrives while another is still in its pause is dropped, so passes do not nest.
    if (!SubsystemHandle || IsWaiting())
        return;
    TOpenLayerPort& port = Port();
    switch (OlRow(*this).Kind) {
    case TOlKind::AD:
        ReadAnalog();
        break;
    case TOlKind::DA:
        WriteAnalog();
        break;
    case TOlKind::DOUT: {
        const Word mask = port.GetPinsAsMask16();
        // An unchanged pattern costs neither a library call nor a pause.
        if (mask == LastMask)
            return;
        LastMask = mask;
        // The whole pattern goes out as one value; the chosen port takes the place of the channel.
        TOldaApi::Call(&TOldaApiExports::olDaPutSingleValue, SubsystemHandle, Integer(mask), Cardinal(PortNumber),
                       1.0);
        Pause();
        break;
    }
    case TOlKind::DIN: {
        Integer value = 0;
        if (TOldaApi::Call(&TOldaApiExports::olDaGetSingleValue, SubsystemHandle, &value, Cardinal(PortNumber), 1.0))
            port.SetPinsFromMask16(Word(value));
        Pause();
        break;
    }
    case TOlKind::CT:
        TransferCounter();
        break;
    case TOlKind::Base:
        break;
    }
}

// Reads the channels one after another, with a pause after each, and turns the sample into the
// pin's value.
void TOpenLayerDevice::ReadAnalog()
{
    // The sign bit of a sample: 2048 for 12 bits, where rawMax is 4095.
    const Cardinal half = 1u << (Resolution - 1);
    const Cardinal rawMax = (1u << Resolution) - 1;
    for (std::size_t i = 0; i < Port().Pins.size(); ++i) {
        TPin& pin = Port().ChannelAt(i);
        Integer sample = 0;
        if (TOldaApi::Call(&TOldaApiExports::olDaGetSingleValue, SubsystemHandle, &sample, Cardinal(i),
                           double(pin.Factor))) {
            // Two's complement: the sign bit flipped gives the offset binary
            // the raw range counts in.
            if (Encoding != OlStraightBinary)
                sample = Integer((Cardinal(sample) ^ half) & rawMax);
            // Expects offset binary. With 12 bits a two's complement -2048 has become 0, -1 has
            // become 2047 and 0 has become 2048; the mask removes the extended sign bits.
            pin.SetRawValue(sample);
            // The library applies the gain to the input, so it is divided out again: a converted 5
            // at gain 2 shows as 2.5. A gain of 0 leaves the value as converted.
            if (pin.Factor != 0)
                pin.SetValue(pin.Value / pin.Factor);
        }
        // When the run ended during the pause, the remaining channels are left alone.
        if (!Pause())
            return;
    }
}

void TOpenLayerDevice::WriteAnalog()
{
    const Cardinal half = 1u << (Resolution - 1);
    const Cardinal rawMax = (1u << Resolution) - 1;
    for (std::size_t i = 0; i < Port().Pins.size(); ++i) {
        TPin& pin = Port().ChannelAt(i);
        // A value that is no number or infinite goes as a limit, once.
        const Extended value = FiniteValue(pin.Value, pin.Min, pin.Max);
        // An unchanged channel is skipped without a call or a pause.
        if (value == pin.LastSentValue)
            continue;
        // Remembered before the gain is divided out, because the comparison above is made on the
        // pin's own scale.
        pin.LastSentValue = value;
        // A gain of 0 would divide by zero: it counts as 1.
        const Extended gain = pin.Factor != 0 ? pin.Factor : 1.0L;
        // GetRawValue converts what stands in pin.Value, so the divided value is put there for the
        // conversion and the given one restored. A wanted 8 at gain 2 is converted as 4, which the
        // gain brings back to 8.
        const Extended given = pin.Value;
        pin.Value = value / gain;
        Cardinal raw = Cardinal(pin.GetRawValue());
        pin.Value = given;
        // The reverse of the flip in ReadAnalog: with 12 bits, raw 2048 goes out as 0 and 4095 as
        // 2047.
        if (Encoding != OlStraightBinary)
            raw = (raw ^ half) & rawMax;
        TOldaApi::Call(&TOldaApiExports::olDaPutSingleValue, SubsystemHandle, Integer(raw), Cardinal(i),
                       double(gain));
        if (!Pause())
            return;
    }
}

// Sends frequency and pulse width if they changed, then reads the count.
void TOpenLayerDevice::TransferCounter()
{
    TIOPort& pins = Port();
    // Answers whether the pass may go on: true at once for an unchanged value, otherwise whatever
    // the pause finds.
    const auto reprogram = [this](TPin& pin, TOlError (*TOldaApiExports::*set)(TOlHandle, double)) {
        // A value that is no number or infinite goes as a limit, once.
        const Extended value = FiniteValue(pin.Value, pin.Min, pin.Max);
        if (value == pin.LastSentValue)
            return true;
        pin.LastSentValue = value;
        // The counter is halted for the new value, then configured and started again. Doing this
        // only on a change keeps it running undisturbed in between.
        TOldaApi::Call(&TOldaApiExports::olDaStop, SubsystemHandle);
        TOldaApi::Call(set, SubsystemHandle, double(value));
        TOldaApi::Call(&TOldaApiExports::olDaConfig, SubsystemHandle);
        TOldaApi::Call(&TOldaApiExports::olDaStart, SubsystemHandle);
        return Pause();
    };
    // The || ends the pass as soon as one of the two says stop, so no further call uses a released
    // subsystem.
    if (!reprogram(pins.ChannelAt(CTFrequency), &TOldaApiExports::olDaSetClockFrequency) ||
        !reprogram(pins.ChannelAt(CTPulseWidth), &TOldaApiExports::olDaSetPulseWidth))
        return;
    Cardinal count = 0;
    if (TOldaApi::Call(&TOldaApiExports::olDaReadEvents, SubsystemHandle, &count))
        pins.ChannelAt(CTCount).SetValue(Extended(count));
    Pause();
}

void TOpenLayerDevice::SimStop()
{
    TIOInterface::SimStop();
    // Nothing was opened, or an earlier stop has already closed it.
    if (!TOldaApi::Loaded() || !DeviceHandle)
        return;
    if (SubsystemHandle) {
        // Undoes what the start did in reverse order: the counter is stopped, the subsystem
        // released, and the board closed last.
        if (OlRow(*this).Kind == TOlKind::CT)
            TOldaApi::Call(&TOldaApiExports::olDaStop, SubsystemHandle);
        TOldaApi::Call(&TOldaApiExports::olDaReleaseDASS, SubsystemHandle);
    }
    TOldaApi::Call(&TOldaApiExports::olDaTerminate, DeviceHandle);
    // With the handles at 0 a pass still in its pause ends on return, later steps do nothing, and
    // a second stop closes nothing twice.
    DeviceHandle = 0;
    SubsystemHandle = 0;
}
