/*
 * Drives DEDITEC modules through the DELIB library: digital and analogue in and out, an output
 * time-out and free special commands. The table row of a device gives its kind; kind and chosen
 * function together decide which pins the port builds and which library entry a transfer calls.
 * SimStart opens the module and hands its handle to the port, MachEsJetzt then lets one device of
 * a shared rotation transfer per call, and SimStop closes the module. The device list and the
 * handle list are common to these devices, so starting, stopping or freeing one touches the
 * others.
 */
#include "drivers/vendors/deditec/IO_DEDITEC.h"

#include "drivers/vendors/deditec/DLL_Delib.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Rounding.h"
#include "platform/Stream.h"

#include <algorithm>
#include <string>

namespace {

// One model of the family. Heading doubles as the test for functions: HasFunctions and
// readFromStream look only at whether it is null, so a model with entries in Functions needs a
// heading as well.
struct TDelibRow {
    TDeviceRow Device;
    TDelibKind Kind;
    const char* PortTitle;
    const char* Heading;                  // the page's first heading; none without functions
    std::vector<AnsiString> Functions;
    Byte DefaultFunction;
};

constexpr Integer DelibHelpContext = 36011;

// The position of a name in Functions is the FunctionIndex kept in the record, and it also indexes
// the pin counts in Build and the entries in MachEsJetzt. For ReadDI, index 2 is DapiDIGet16 with
// 16 pins. Changing the order gives saved records another meaning, and a new name needs its place
// in those tables too. The first row also serves a device made without one.
const TDelibRow DelibRowTable[] = {
    {.Device = {.Class = DeviceRowClass<TDEDITECInterface>("TDEDITEC_ReadDI"),
                .PortName = {"DELIB - Digital In"},
                .Praefix = "DELIB",
                .BiboName = {"DELIB\rDigital In"},
                .Beschriftung = {"DELIB"},
                .HelpContext = DelibHelpContext},
     .Kind = TDelibKind::ReadDI, .PortTitle = "DIN", .Heading = "DEDITEC DELIB",
     .Functions = {"DapiDIGet1", "DapiDIGet8", "DapiDIGet16", "DapiDIGet32", "DapiDOReadback32"},
     .DefaultFunction = 1},
    {.Device = {.Class = DeviceRowClass<TDEDITECInterface>("TDEDITEC_WriteDO"),
                .PortName = {"DELIB - DapiDOSet"},
                .Praefix = "DELIB",
                .BiboName = {"DELIB\rDigital Out"},
                .Beschriftung = {"DELIB"},
                .HelpContext = DelibHelpContext},
     .Kind = TDelibKind::WriteDO, .PortTitle = "DOUT", .Heading = "DEDITEC DELIB API",
     .Functions = {"DapiDOSet1", "DapiDOSet8", "DapiDOSet16", "DapiDOSet32"}, .DefaultFunction = 1},
    {.Device = {.Class = DeviceRowClass<TDEDITECInterface>("TDEDITEC_WriteDA"),
                .PortName = {"DELIB - Analog Out"},
                .Praefix = "DELIB",
                .BiboName = {"DELIB\rAnalog Out"},
                .Beschriftung = {"DELIB"},
                .HelpContext = DelibHelpContext},
     .Kind = TDelibKind::WriteDA, .PortTitle = "DA", .Heading = "DEDITEC DELIB",
     .Functions = {"DASet", "DASetVolt", "DASetmA", "DASetMode"}, .DefaultFunction = 0},
    {.Device = {.Class = DeviceRowClass<TDEDITECInterface>("TDEDITEC_ReadAD"),
                .PortName = {"DELIB - Analogue In"},
                .Praefix = "DELIB",
                .BiboName = {"DELIB\rAnalog In"},
                .Beschriftung = {"DELIB"},
                .HelpContext = DelibHelpContext},
     .Kind = TDelibKind::ReadAD, .PortTitle = "AD", .Heading = "DEDITEC DELIB",
     .Functions = {"ADGet", "ADGetVolt", "ADGetmA"}, .DefaultFunction = 0},
    {.Device = {.Class = DeviceRowClass<TDEDITECInterface>("TDEDITEC_Timeout"),
                .PortName = {"DELIB - Timeout"},
                .Praefix = "DELIB",
                .BiboName = {"DELIB\rTimeout"},
                .Beschriftung = {"DELIB"},
                .HelpContext = DelibHelpContext},
     .Kind = TDelibKind::Timeout, .PortTitle = "Timeout", .Heading = nullptr, .Functions = {},
     .DefaultFunction = 0},
    {.Device = {.Class = DeviceRowClass<TDEDITECInterface>("TDEDITEC_SpecialCmd"),
                .PortName = {"DELIB - Special Command"},
                .Praefix = "DELIB",
                .BiboName = {"DELIB\rSpecial Command"},
                .Beschriftung = {"DELIB"},
                .HelpContext = DelibHelpContext},
     .Kind = TDelibKind::SpecialCmd, .PortTitle = "Special Command", .Heading = nullptr, .Functions = {},
     .DefaultFunction = 0},
};

// Finds the family row around the device row the port's interface holds. The cast is unchecked, so
// only devices of this family may be passed; one without a row counts as the first model.
const TDelibRow& DelibRow(const TIOPort& device)
{
    const TDeviceRow* row = static_cast<const TIOInterface&>(device).Row();
    return FamilyRow<TDelibRow>(row ? *row : DelibRowTable[0].Device);
}

// The devices of the present run in rotation order, and every distinct
// module handle opened, so that a handle two devices share closes once.
std::vector<TDEDITECInterface*> DelibDeviceList;
std::vector<Cardinal> DelibHandleList;
const bool DelibGlobalsReset = AddGlobalsReset([] {
    DelibDeviceList.clear();
    DelibHandleList.clear();
});

// Fills the shared list afresh on each call, so that the word for "none" follows the present
// language. The index of an entry is the module number DapiOpenModule gets, and 0 stands for no
// module.
const std::vector<AnsiString>& DelibModuleList()
{
    static std::vector<AnsiString> modules;
    modules = {"0 = " + Translate("Kein")};
    static const char* const names[] = {
        "USB-Interface 8", "USB-CAN-Stick", "USB-LOGI-500", "USB-SER-DEBUG", "RO-SER", "USB-BITP-200", "RO-USB",
        "RO-ETH", "USB-MINI-STICK", "USB-LOGI-18", "RO-CAN", "USB-SPI-MON", "USB-WATCHDOG",
        "USB-OPTOIN8/USB-RELAIS-8", "USB-OPTOIN-8-RELAIS-8/BS-USB-8", "USB-OPTOIN-16-RELAIS-16/BS-USB-16",
        "USB-OPTOIN-32/64-RELAIS-32/64/BS-USB-8", "USB-TTL-32/64", "RO-ETH-INTERN", "BS-SER", "BS-CAN", "BS-ETH",
        "NET-ETH", "RO-CAN2", "RO-USB2", "RO-ETH-LC"};
    for (const char* name : names)
        modules.push_back(std::to_string(modules.size()) + " = " + name);
    // The names above end at index 26, so 27 to 32 become "Reserved" and the list has 33 entries,
    // which DelibModules must match.
    while (modules.size() < 33)
        modules.push_back(std::to_string(modules.size()) + " = Reserved");
    return modules;
}
constexpr Integer DelibModules = 33;

// Entry for entry in the order of the table DelibRangeMode reads, since RangeIndex is used for
// both. A range added to one has to be added to the other at the same place. As a function's
// static it is also ready when the field table below asks for its size.
const std::vector<AnsiString>& DelibRangeList()
{
    static const std::vector<AnsiString> ranges = {"0V...10V",      "0V...5V", "0V...2,5V", "-10V...+10V",
                                                   "-5V...+5V",     "-2,5V...+2,5V", "0-20mA", "4-20mA",
                                                   "0-24mA",        "0-25mA",  "0-50mA"};
    return ranges;
}

// For the entries that take just a handle and a channel. The result may be empty when the call
// failed, so callers test it before use; a reading of 0 is still a result.
template <class F>
auto DelibCall(F entry, Cardinal handle, Cardinal channel)
{
    return TDelib::Call(entry, handle, channel);
}


// The unused second parameter gives it the form the fields' Present asks for; DelibWithFunctions
// wraps it for DelibRowWhere.
bool HasFunctions(const TIOPort& device, Integer)
{
    return DelibRow(device).Heading != nullptr;
}

bool DelibAnalog(const TIOPort& device)
{
    return DelibRow(device).Kind == TDelibKind::WriteDA || DelibRow(device).Kind == TDelibKind::ReadAD;
}

const TDEDITECInterface& Delib(const TIOPort& device)
{
    return static_cast<const TDEDITECInterface&>(device);
}

void DelibWidth(const TIOPort& device, TDeviceField& row)
{
    row.Width = DelibRow(device).Kind == TDelibKind::ReadAD ? 100 : 110;
}

// A row only where the model's kind has the setting.
template <bool (*Has)(const TIOPort&)>
void DelibRowWhere(const TIOPort& device, TDeviceField& row)
{
    DelibWidth(device, row);
    // A row with a null first caption is the one the page leaves out, so the same field table
    // serves every model.
    if (!Has(device))
        row.Caption[0] = nullptr;
}

bool DelibWithFunctions(const TIOPort& device)
{
    return HasFunctions(device, 0);
}

bool DelibTimeout(const TIOPort& device)
{
    return DelibRow(device).Kind == TDelibKind::Timeout;
}

bool DelibDelayed(const TIOPort& device)
{
    return DelibRow(device).Kind != TDelibKind::SpecialCmd;
}

// The record after the device's: the module and its number, then what the
// model has (a function, its channel and an analogue model's range, or a
// timeout). Every number comes from a file: one the lists do not have is a
// damaged record. The rows: the model's functions first, the request delay
// (in the first channel's record) last.
const TDeviceField DelibFields[] = {
    {.Access = {},
     .Place = TFieldPlace::Heading,
     .ForModel = [](const TIOPort& device, TDeviceField& row) { row.Caption[0] = DelibRow(device).Heading; }},
    // The row's choice rebuilds the pins; the record's function follows below.
    {.Access = {.Get = [](const TIOPort& device) { return Integer(Delib(device).Port().FunctionIndex); },
                .Set = [](TIOPort& device, Integer index) {
                    // Goes through SetFunction and not straight to the index, because another
                    // function can need another number of pins.
                    static_cast<TDEDITECInterface&>(device).SetFunction(index);
                }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Funktion", "Function", "Fonction"},
     .Choices = [](const TIOPort& device) -> const std::vector<AnsiString>& { return DelibRow(device).Functions; },
     .ForModel = DelibRowWhere<DelibWithFunctions>},
    {.Access = {},
     .Place = TFieldPlace::Heading,
     .Caption = {"Parameter (DELIB)", "Parameter (DELIB)", "Paramètres (DELIB)"_ansi}},
    {.Access = FieldOf<TDEDITECInterface, &TDEDITECInterface::ModuleType>,
     .Caption = {"Interface"},
     .Min = 0,
     .Max = DelibModules - 1,
     .Width = 350,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& { return DelibModuleList(); }},
    {.Access = FieldOf<TDEDITECInterface, &TDEDITECInterface::DevNo>,
     .Caption = {"DevNo"},
     .Min = 0,
     .Max = 255,
     .ForModel = DelibWidth},
    // Within the model's functions, checked once the record is read.
    {.Access = FieldIn<TDEDITECInterface, &TDEDITECInterface::Port, &TDEDITECPort::FunctionIndex>,
     .Min = 0,
     .Max = 255,
     .Present = HasFunctions},
    {.Access = FieldIn<TDEDITECInterface, &TDEDITECInterface::Port, &TDEDITECPort::Channel>,
     .Caption = {"Channel"},
     .Min = 0,
     .Max = 255,
     .Present = HasFunctions,
     .ForModel = DelibRowWhere<DelibWithFunctions>},
    {.Access = FieldIn<TDEDITECInterface, &TDEDITECInterface::Port, &TDEDITECPort::RangeIndex>,
     .Caption = {"Mode"},
     .Min = 0,
     .Max = Integer(DelibRangeList().size()) - 1,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& { return DelibRangeList(); },
     .Present = [](const TIOPort& device, Integer) { return DelibAnalog(device); },
     .ForModel = DelibRowWhere<DelibAnalog>},
    // The row starts at 1 s; a stored 0 still reads.
    {.Access = FieldIn<TDEDITECInterface, &TDEDITECInterface::Port, &TDEDITECPort::TimeoutSeconds>,
     .Caption = {"Timeout [s]"},
     .Min = 0,
     .Max = 30000,
     .Present = [](const TIOPort& device, Integer) { return DelibTimeout(device); },
     .ForModel = [](const TIOPort& device, TDeviceField& row) {
         DelibRowWhere<DelibTimeout>(device, row);
         // Only the page's row is narrowed. The field itself keeps 0 as its minimum, so reading a
         // record with 0 does not fail.
         row.Min = 1;
     }},
    {.Access = {},
     .Place = TFieldPlace::Heading,
     .Caption = {"Optionen", "Options", "Options"},
     .ForModel = DelibRowWhere<DelibDelayed>},
    {.Access = {.Get = [](const TIOPort& device) { return Delib(device).Port().RequestDelay(); },
                .Set = [](TIOPort& device, Integer ms) {
                    static_cast<TDEDITECInterface&>(device).Port().SetRequestDelay(ms);
                }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Request Delay [ms]"},
     .Min = 0,
     .Max = 1000,
     .ForModel = DelibRowWhere<DelibDelayed>},
};

} // namespace

std::vector<const TDeviceRow*> DeditecRows()
{
    return DeviceRowList(DelibRowTable);
}

// ---- TDEDITECPort

Integer TDEDITECPort::RequestDelay() const
{
    // The delay lives in the first channel and not in the port, so a port without pins answers 0
    // and clearing the pins loses the value.
    return Pins.empty() ? 0 : ChannelAt(0).DriverInts[DelayInt];
}

void TDEDITECPort::SetRequestDelay(Integer ms)
{
    if (!Pins.empty())
        ChannelAt(0).DriverInts[DelayInt] = ms;
}

// Makes the pins anew for a kind and function. The indexes of the pins are fixed by the order they
// are added in, and MachEsJetzt relies on them.
void TDEDITECPort::Build(TDelibKind kind, Byte function)
{
    const bool rebuilt = !Pins.empty();
    // Read before clearPins, which removes the channel that holds it.
    const Integer delay = RequestDelay();
    Kind = kind;
    FunctionIndex = function;
    clearPins();
    const auto numbered = [this](const char* description, const char* shortName, Integer count) {
        for (Integer n = 1; n <= count; ++n)
            AddPin(description + std::to_string(n), shortName + std::to_string(n), 0, 5, false);
    };
    switch (kind) {
    case TDelibKind::ReadDI: {
        static constexpr Integer counts[] = {1, 8, 16, 32, 32};
        // An index beyond the table takes the last entry. Function 1 gives 8 pins, "DIN1" to
        // "DIN8"; function 4, the readback of the outputs, gives 32.
        numbered("DIN", "IN", counts[std::min<std::size_t>(function, 4)]);
        SetInputPort(true);
        break;
    }
    case TDelibKind::WriteDO: {
        static constexpr Integer counts[] = {1, 8, 16, 32};
        numbered("DOUT", "DO", counts[std::min<std::size_t>(function, 3)]);
        SetInputPort(false);
        break;
    }
    case TDelibKind::WriteDA:
        AddPin("DA", "DA", 0, 5, false);
        SetInputPort(false);
        break;
    case TDelibKind::ReadAD:
        AddPin("AD", "AD", 0, 5, false);
        SetInputPort(true);
        break;
    case TDelibKind::Timeout:
        AddPin("Timeout enable", "EN", 0, 5, false);
        SetInputPort(false);
        return;   // created without a request delay
    case TDelibKind::SpecialCmd:
        // Pins 0 to 3 are the command and its three parameters, pin 4 is the clock.
        for (const auto& [description, shortName] :
             {std::pair{"Special Command No.", "cmd"}, {"Special Param 1", "par1"}, {"Special Param 2", "par2"},
              {"Special Param 3", "par3"}, {"Clock", "|clk"}})
            AddPin(description, shortName, 0, 5, false);
        SetInputPort(false);
        // Pin 5 is the one input on an output port. Its direction is set after SetInputPort, so
        // that the setting for the whole port does not stand against it.
        AddPin("Result", "res", 0, 5, false).Direction = PinHardwareInput;
        return;
    }
    // A rebuild keeps the user's delay; the first build starts with 5 ms.
    SetRequestDelay(rebuilt ? delay : 5);
}

void TDEDITECPort::Delay()
{
    WaitMs(RequestDelay());
}

// One transfer of this port with its module. Without a handle, before SimStart or when the module
// did not open, it does nothing and does not wait either. Kinds that leave the switch by break end
// with the request delay.
void TDEDITECPort::MachEsJetzt()
{
    if (!ModuleHandle)
        return;
    switch (Kind) {
    case TDelibKind::ReadDI: {
        // In the order of the model's functions. The index is limited to the last entry as in
        // Build, so pins and entry stay in step.
        static constexpr Cardinal (*TDelibExports::*reads[])(Cardinal, Cardinal) = {
            &TDelibExports::DapiDIGet1, &TDelibExports::DapiDIGet8, &TDelibExports::DapiDIGet16,
            &TDelibExports::DapiDIGet32, &TDelibExports::DapiDOReadback32};
        // Bit i goes to pin i: an answer of 5 from DapiDIGet8 sets pins 0 and 2 high and the other
        // six low. A failed call leaves the pins at their last levels.
        if (const auto bits = DelibCall(reads[std::min<std::size_t>(FunctionIndex, 4)], ModuleHandle,
                                        Cardinal(Channel)))
            for (std::size_t i = 0; i < Pins.size() && i < 32; ++i)
                ChannelAt(i).SetLogic((*bits >> i) & 1);
        break;
    }
    case TDelibKind::WriteDO: {
        // Pin i becomes bit i, so pins 0 and 3 high give 9. The module is written only when the
        // mask differs from the one sent last.
        std::uint64_t mask = 0;
        for (std::size_t i = 0; i < Pins.size() && i < 64; ++i)
            if (ChannelAt(i).GetLogic())
                mask |= std::uint64_t(1) << i;
        if (mask != LastMask) {
            LastMask = mask;
            static constexpr void (*TDelibExports::*writes[])(Cardinal, Cardinal, Cardinal) = {
                &TDelibExports::DapiDOSet1, &TDelibExports::DapiDOSet8, &TDelibExports::DapiDOSet16,
                &TDelibExports::DapiDOSet32};
            TDelib::Call(writes[std::min<std::size_t>(FunctionIndex, 3)], ModuleHandle, Cardinal(Channel),
                         Cardinal(mask));
        }
        break;
    }
    case TDelibKind::WriteDA:
        TransferDA();
        break;
    case TDelibKind::ReadAD: {
        TPin& pin = ChannelAt(0);
        // Function 0 passes on the converter's count as it is; the other two give volts or
        // milliamperes. When the call fails the pin keeps its last value.
        if (FunctionIndex == 0) {
            if (const auto count = DelibCall(&TDelibExports::DapiADGet, ModuleHandle, Cardinal(Channel)))
                pin.SetValue(*count);
        } else if (const auto value = DelibCall(FunctionIndex == 1 ? &TDelibExports::DapiADGetVolt
                                                                   : &TDelibExports::DapiADGetmA,
                                                ModuleHandle, Cardinal(Channel))) {
            pin.SetValue(*value);
        }
        break;
    }
    case TDelibKind::Timeout: {
        const Cardinal now = GetTickCount();
        // The tick count returns to 0 after about 49.7 days. A last tick that lies ahead of now is
        // therefore set to now, and the half time-out is counted from there.
        if (now < LastSendTick)
            LastSendTick = now;
        TPin& enable = ChannelAt(0);
        const bool high = enable.GetLogic();
        // The enable state repeated every half time-out keeps the outputs alive.
        if (Byte(high) != enable.LastLevel || now - LastSendTick > Cardinal(TimeoutSeconds) * 1000 / 2) {
            enable.LastLevel = high;
            // Command 2 with 2 reports the enable pin high, with 3 low. A time-out of 10 s repeats
            // it once more than 5000 ms have passed, and a change of the pin sends it at once.
            TDelib::Call(&TDelibExports::DapiSpecialCommand, ModuleHandle, 2u, high ? 2u : 3u, 0u, 0u);
            LastSendTick = now;
        }
        break;
    }
    case TDelibKind::SpecialCmd: {
        TPin& clock = ChannelAt(4);
        // Runs on the falling edge. TakeChanged comes first so that the rise is used up too; only
        // a change that leaves the clock low goes on to the call.
        if (!clock.TakeChanged() || clock.GetLogic())
            return;
        // Rounds a pin's value to a whole number and holds it within the 32 bits of a parameter:
        // -3 becomes 0, and 5e9 becomes 4294967295.
        const auto argument = [this](std::size_t i) {
            const Extended value = ChannelAt(i).GetValue();
            return SaturatedRound<Cardinal>(value, 0, 4294967295u);
        };
        if (const auto result = TDelib::Call(&TDelibExports::DapiSpecialCommand, ModuleHandle, argument(0),
                                             argument(1), argument(2), argument(3)))
            ChannelAt(5).SetValue(Integer(*result));
        return;   // no request delay
    }
    }
    Delay();
}

// Writes the single analogue output, as volts, milliamperes, a raw number or a mode, depending on
// the function. Each form remembers what it sent, in the pin's LastSentValue or in LastInteger, so
// that an unchanged value costs no call.
void TDEDITECPort::TransferDA()
{
    TPin& pin = ChannelAt(0);
    // Limits to the range chosen in the settings, not to one read from the module. The wide clamp
    // first keeps huge inputs within what a float can hold.
    const auto clampToRange = [this](Extended value) {
        float min = 0, max = 0;
        DelibRangeLimits(DelibRangeMode(RangeIndex), min, max);
        return std::clamp(float(ClampValue(value, -1e13L, 1e13L)), min, max);
    };
    switch (FunctionIndex) {
    case 1: {
        const float volts = clampToRange(pin.GetValue());
        // Compared after clamping: in the range 0 to 10 V an input of 12 sends 10 once, and a
        // later 13 sends nothing.
        if (volts != pin.LastSentValue) {
            TDelib::Call(&TDelibExports::DapiDASetVolt, ModuleHandle, Cardinal(Channel), volts);
            pin.LastSentValue = volts;
        }
        break;
    }
    case 2: {
        // Compared unclamped, as the module's makers do: an input outside
        // the range is sent again every transfer.
        const float milliamperes = clampToRange(pin.GetValue());
        // With 4-20 mA and an input of 2, 4 is sent and remembered; 2 still differs from 4, so the
        // next transfer sends 4 again.
        if (pin.GetValue() != pin.LastSentValue) {
            TDelib::Call(&TDelibExports::DapiDASetmA, ModuleHandle, Cardinal(Channel), milliamperes);
            pin.LastSentValue = milliamperes;
        }
        break;
    }
    // Functions 0 and 3 share this path. With function 3 the pin's value is the mode code itself,
    // which replaces the one SimStart set from RangeIndex.
    default: {
        // Nearest integer, halves to even, limited to 32 bits; NaN sends 0.
        const Integer n = SaturatedRound<Integer>(pin.GetValue());
        if (n == LastInteger)
            break;
        if (FunctionIndex == 3)
            TDelib::Call(&TDelibExports::DapiDASetMode, ModuleHandle, Cardinal(Channel), Cardinal(n));
        else
            TDelib::Call(&TDelibExports::DapiDASet, ModuleHandle, Cardinal(Channel), Cardinal(n));
        LastInteger = n;
        break;
    }
    }
}

// ---- TDEDITECInterface

TDEDITECInterface::TDEDITECInterface() : TDEDITECInterface(DelibRowTable[0].Device) {}

TDEDITECInterface::TDEDITECInterface(const TDeviceRow& row)
    : TLibraryInterface(row, {.Load = &LoadDelibDll,
                              .DriverName = "DELIB",
                              .Settings = TLibraryBinding::TSettings::Warned,
                              .Files = LibraryFiles<TDelibExports>})
{
    // The port needs the model's pins before BuildPinList gathers them, so it is built and added
    // to Ports first.
    const TDelibRow& model = DelibRow(*this);
    auto port = std::make_unique<TDEDITECPort>();
    port->PortName = model.PortTitle;
    port->Build(model.Kind, model.DefaultFunction);
    Ports.push_back(std::move(port));
    AddressKey = "Device";
    BuildPinList();
}

// The rotation holds plain pointers, and MachEsJetzt of another device would otherwise follow one
// to a freed object.
TDEDITECInterface::~TDEDITECInterface()
{
    // A device freed during a run leaves the rotation.
    std::erase(DelibDeviceList, this);
}

TDelibKind TDEDITECInterface::Kind() const
{
    return DelibRow(*this).Kind;
}

// Limits the index to the model's functions and rebuilds the port. A model without functions
// always gets 0. The interface's pin list is renewed afterwards because Build replaced the pins.
void TDEDITECInterface::SetFunction(Integer index)
{
    const auto& functions = DelibRow(*this).Functions;
    const Integer last = std::max<Integer>(Integer(functions.size()) - 1, 0);
    Port().Build(Kind(), Byte(std::clamp(index, 0, last)));
    BuildPinList();
}

std::span<const TDeviceField> TDEDITECInterface::Fields() const
{
    return DelibFields;
}

void TDEDITECInterface::getKonfigData()
{
    TIOInterface::getKonfigData();
    HandPinEditorOver(Ports);
}

// The module number is used as an index and as an argument, so anything outside 0 to 32 is brought
// to the nearest end.
void TDEDITECInterface::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    ModuleType = std::clamp(ModuleType, 0, DelibModules - 1);
}

// The base class reads the fields first; the function index can be checked against the model only
// after that, since its field allows up to 255. An index the model lacks ends the reading with an
// error.
void TDEDITECInterface::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    const TDelibRow& model = DelibRow(*this);
    if (model.Heading) {
        TDEDITECPort& port = Port();
        if (std::size_t(port.FunctionIndex) >= model.Functions.size())
            throw EReadError(SInvalidPropertyValue);
        // The pins made by the constructor belong to the default function. They are rebuilt for
        // the one just read, with their values carried over.
        RebuildKeepingValues(port, [&] { SetFunction(port.FunctionIndex); });
        BuildPinList();
    }
}

void TDEDITECInterface::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteString(section, "Name", PortName);
    ini.WriteString(section, "Device", AddressHex(DevNo));
}

// The number is stored as hexadecimal. A missing key gives 0, and a larger one such as "0100",
// 256, becomes 255, the upper end of the DevNo field.
void TDEDITECInterface::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    DevNo = std::min<Integer>(HexToWord(ini.ReadString(section, "Device", "0000")), 255);
}

// Enters the device in the rotation once, opens its module and prepares the port. The handle stays
// 0 without the library, without a chosen module or when opening fails; the base class is started
// even so, but no settings are sent.
void TDEDITECInterface::SimStart()
{
    if (std::find(DelibDeviceList.begin(), DelibDeviceList.end(), this) == DelibDeviceList.end())
        DelibDeviceList.push_back(this);
    ModuleHandle = 0;
    if (CheckDriver() && ModuleType > 0)
        ModuleHandle = TDelib::Call(&TDelibExports::DapiOpenModule, Cardinal(ModuleType), Cardinal(DevNo)).value_or(0);
    // Two devices set to the same module can get the same handle. It is noted once, so that
    // SimStop closes it once.
    if (ModuleHandle &&
        std::find(DelibHandleList.begin(), DelibHandleList.end(), ModuleHandle) == DelibHandleList.end())
        DelibHandleList.push_back(ModuleHandle);
    TDEDITECPort& port = Port();
    port.ModuleHandle = ModuleHandle;
    // Complements of what was sent: the first transfer writes.
    if (Kind() == TDelibKind::WriteDO)
        port.LastMask = ~port.LastMask;
    if (Kind() == TDelibKind::WriteDA) {
        port.LastInteger = ~port.LastInteger;
        port.ChannelAt(0).LastSentValue = port.ChannelAt(0).Value + 1.0L;
    }
    TIOInterface::SimStart();
    if (!ModuleHandle)
        return;
    // The range goes to the module before the first transfer, for outputs as well as inputs,
    // because the conversion depends on it.
    const Cardinal mode = DelibRangeMode(port.RangeIndex);
    if (Kind() == TDelibKind::WriteDA)
        TDelib::Call(&TDelibExports::DapiDASetMode, ModuleHandle, Cardinal(port.Channel), mode);
    if (Kind() == TDelibKind::ReadAD)
        TDelib::Call(&TDelibExports::DapiADSetMode, ModuleHandle, Cardinal(port.Channel), mode);
    if (Kind() == TDelibKind::Timeout) {
        // Hands over the time-out in seconds, then reports the state sent for a low enable pin, so
        // that monitoring begins only when the pin goes high.
        TDelib::Call(&TDelibExports::DapiSpecialCommand, ModuleHandle, 2u, 1u, Cardinal(port.TimeoutSeconds), 0u);
        TDelib::Call(&TDelibExports::DapiSpecialCommand, ModuleHandle, 2u, 3u, 0u, 0u);
    }
}

// Ends the rotation for all devices at the first stop, so that none transfers while modules are
// being closed.
void TDEDITECInterface::SimStop()
{
    TIOInterface::SimStop();
    DelibDeviceList.clear();
    if (TDelib::Loaded() && ModuleHandle) {
        const auto shared = std::find(DelibHandleList.begin(), DelibHandleList.end(), ModuleHandle);
        // The first device to stop closes a shared handle and takes it from the list; the next one
        // with the same handle finds nothing and leaves it alone.
        if (shared != DelibHandleList.end()) {
            TDelib::Call(&TDelibExports::DapiCloseModule, ModuleHandle);
            DelibHandleList.erase(shared);
        }
    }
    // The port keeps its own copy, and that copy is what its MachEsJetzt tests, so both are set to
    // 0.
    ModuleHandle = 0;
    Port().ModuleHandle = 0;
}

// Serves the rotation, not necessarily the device it is called on. The last in the list is the one
// served last, and while its port is still waiting the whole call is dropped.
void TDEDITECInterface::MachEsJetzt()
{
    if (DelibDeviceList.empty() || DelibDeviceList.back()->Port().Waiting)
        return;
    // Brings the front to the back and lets it transfer: A, B, C becomes B, C, A and A is served.
    // Three calls thus serve three devices once each, with one request delay per call at most.
    std::rotate(DelibDeviceList.begin(), DelibDeviceList.begin() + 1, DelibDeviceList.end());
    DelibDeviceList.back()->Port().MachEsJetzt();
}
