/*
 * Ties each device to one row of QLibRowTable, which gives its kind, port title and list of
 * functions. From these, the constructor and SetFunction let TQuancomPort::Build lay out the pins,
 * whose order the transfer methods rely on. SimStart opens the card and copies its handle into the
 * port; from then on each step of MachEsJetzt makes the library call of the port's kind and waits.
 * Records and the settings dialog share the field list QLibFields, and a function read from a
 * record is checked before the pins are rebuilt. SimStop closes the card and clears both copies of
 * the handle.
 */
#include "drivers/vendors/quancom/IO_QuancomFunctions.h"

#include "drivers/vendors/quancom/DLL_QLib.h"
#include "engine/AnsiLiteral.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/IniFile.h"
#include "platform/Rounding.h"
#include "platform/Stream.h"

#include <algorithm>
#include <string>

namespace {

// One model of the family. A device refers to the Device part only; QLibRow leads from there back
// to the whole entry.
struct TQLibRow {
    TDeviceRow Device;
    TQuancomKind Kind;
    // Becomes the name of the device's single port.
    const char* PortTitle;
    std::vector<AnsiString> Functions;   // none: the special function, function 0 only
    // An index into Functions, not a bit count: the 1 of the digital rows selects the 8-bit call.
    Byte DefaultFunction;
};

constexpr Integer QLibHelpContext = 36014;

// The position in Functions is what FunctionIndex holds and what records store, so reordering
// names would change existing files. The digital lists must also keep the order of
// QLibDigitalWidths and of the call tables in ReadInputs and WriteOutputs. The first entry doubles
// as the default model.
const TQLibRow QLibRowTable[] = {
    {.Device = {.Class = DeviceRowClass<TQuancomInterface>("TQuancom_ReadDI"),
                .PortName = {"QLIB - Read Digital Inputs"},
                .Praefix = "QLIB",
                .BiboName = {"QLIB\rRead DI"},
                .Beschriftung = {"QLIB"},
                .HelpContext = QLibHelpContext},
     .Kind = TQuancomKind::ReadDI, .PortTitle = "DIN",
     .Functions = {"ReadDI1", "ReadDI8", "ReadDI16", "ReadDI32", "ReadDI64"}, .DefaultFunction = 1},
    {.Device = {.Class = DeviceRowClass<TQuancomInterface>("TQuancom_WriteDO"),
                .PortName = {"QLIB - Write Digital Outputs"},
                .Praefix = "QLIB",
                .BiboName = {"QLIB\rWrite DO"},
                .Beschriftung = {"QLIB"},
                .HelpContext = QLibHelpContext},
     .Kind = TQuancomKind::WriteDO, .PortTitle = "DOUT",
     .Functions = {"WriteDO1", "WriteDO8", "WriteDO16", "WriteDO32", "WriteDO64"}, .DefaultFunction = 1},
    {.Device = {.Class = DeviceRowClass<TQuancomInterface>("TQuancom_WriteDA"),
                .PortName = {"QLIB - Write Analogue Output"},
                .Praefix = "QLIB",
                .BiboName = {"QLIB\rWrite DA"},
                .Beschriftung = {"QLIB"},
                .HelpContext = QLibHelpContext},
     .Kind = TQuancomKind::WriteDA, .PortTitle = "DA", .Functions = {"WriteDA", "WriteDA + LatchDA"},
     .DefaultFunction = 0},
    {.Device = {.Class = DeviceRowClass<TQuancomInterface>("TQuancom_ReadAD"),
                .PortName = {"QLIB - Read Analogue Input"},
                .Praefix = "QLIB",
                .BiboName = {"QLIB\rRead AD"},
                .Beschriftung = {"QLIB"},
                .HelpContext = QLibHelpContext},
     .Kind = TQuancomKind::ReadAD, .PortTitle = "AD", .Functions = {"ReadAD"}, .DefaultFunction = 0},
    {.Device = {.Class = DeviceRowClass<TQuancomInterface>("TQuancom_SpecialFunc"),
                .PortName = {"QLIB - Special Function"},
                .Praefix = "QLIB",
                .BiboName = {"QLIB\rSpecial Command"},
                .Beschriftung = {"QLIB"},
                .HelpContext = QLibHelpContext},
     .Kind = TQuancomKind::Special, .PortTitle = "Special Function", .Functions = {}, .DefaultFunction = 0},
};

// The cast requires the device to be a TIOInterface, as the field callbacks pass it only as a
// TIOPort. A device without a row is treated as the first entry, ReadDI.
const TQLibRow& QLibRow(const TIOPort& device)
{
    const TDeviceRow* row = static_cast<const TIOInterface&>(device).Row();
    return FamilyRow<TQLibRow>(row ? *row : QLibRowTable[0].Device);
}

// The digital functions by index: 1, 8, 16, 32 and 64 bits.
constexpr Integer QLibDigitalWidths[] = {1, 8, 16, 32, 64};
// The index of the 64-bit functions. Their calls have another signature, so they stay out of the
// call tables, which end at index 3.
constexpr Byte QLibWideFunction = 4;
// The card needs the pause after each transfer; the circuit steps meanwhile.
constexpr double QLibTransferPauseMs = 10;

// Built at the first call and kept, because the Choices callbacks return a reference that must
// outlive them. Entry n describes card type n, so the chosen position can be stored as CardID
// unchanged.
const std::vector<AnsiString>& QLibCardList()
{
    static const std::vector<AnsiString> cards = [] {
        std::vector<AnsiString> list;
        for (Integer id = 0; id < TQuancomInterface::CardIds; ++id)
            list.push_back(std::to_string(id) + " = " + QuancomCardTypeName(id));
        return list;
    }();
    return cards;
}

// Entry n is card number n, so here too the chosen position is the value of DevNo.
const std::vector<AnsiString>& QLibCardNumberList()
{
    static const std::vector<AnsiString> numbers = [] {
        std::vector<AnsiString> list;
        for (Integer n = 0; n < TQuancomInterface::CardNumbers; ++n)
            list.push_back("Device #" + std::to_string(n));
        return list;
    }();
    return numbers;
}


// Used twice for the channel and mode: as Present it decides whether the record holds them, and
// through QLibChannelRow whether the dialog shows them. Changing it therefore changes the file
// format as well.
bool QLibChannels(const TIOPort& device, Integer = 0)
{
    return QLibRow(device).Kind != TQuancomKind::Special;
}

// A row only where the model has a function and channels.
void QLibChannelRow(const TIOPort& device, TDeviceField& row)
{
    // A row without a first caption is left out of the dialog.
    if (!QLibChannels(device))
        row.Caption[0] = nullptr;
}

// The record after the device's: the card type and number, the function,
// then (but for the special functions) the channel and the mode. Every
// number comes from a file: one the lists do not have is a damaged record.
// The function's row comes first.
const TDeviceField QLibFields[] = {
    {.Access = {}, .Place = TFieldPlace::Heading, .Caption = {"QUANCOM QLIB"}},
    // The row's choice rebuilds the pins; the record's function follows below.
    {.Access = {.Get = [](const TIOPort& device) {
                    return Integer(static_cast<const TQuancomInterface&>(device).Port().FunctionIndex);
                },
                .Set = [](TIOPort& device, Integer index) {
                    static_cast<TQuancomInterface&>(device).SetFunction(index);
                }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Funktion", "Function", "Fonction"},
     .Width = 200,
     .Choices = [](const TIOPort& device) -> const std::vector<AnsiString>& { return QLibRow(device).Functions; },
     .ForModel = QLibChannelRow},
    {.Access = {},
     .Place = TFieldPlace::Heading,
     .Caption = {"Parameter (QLIB)", "Parameter (QLIB)", "Paramètres (QLIB)"_ansi},
     .ForModel = QLibChannelRow},
    {.Access = FieldOf<TQuancomInterface, &TQuancomInterface::CardID>,
     .Caption = {"CardID"},
     .Min = 0,
     .Max = TQuancomInterface::CardIds - 1,
     .Width = 200,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& { return QLibCardList(); }},
    {.Access = FieldOf<TQuancomInterface, &TQuancomInterface::DevNo>,
     .Caption = {"DevNo"},
     .Min = 0,
     .Max = TQuancomInterface::CardNumbers - 1,
     .Width = 200,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& { return QLibCardNumberList(); }},
    // Within the model's functions, checked once the record is read.
    {.Access = FieldIn<TQuancomInterface, &TQuancomInterface::Port, &TQuancomPort::FunctionIndex>,
     .Min = 0,
     .Max = 255},
    {.Access = FieldIn<TQuancomInterface, &TQuancomInterface::Port, &TQuancomPort::Channel>,
     .Caption = {"Channel"},
     .Min = 0,
     .Max = 255,
     .Width = 50,
     .Present = QLibChannels,
     .ForModel = QLibChannelRow},
    {.Access = FieldIn<TQuancomInterface, &TQuancomInterface::Port, &TQuancomPort::Mode>,
     .Caption = {"Mode"},
     .Min = 0,
     .Max = 255,
     .Width = 50,
     .Present = QLibChannels,
     .ForModel = QLibChannelRow},
    {.Access = {},
     .Place = TFieldPlace::Heading,
     .Caption = {"Optionen", "Options", "Options"},
     .ForModel = QLibChannelRow},
};

} // namespace

std::vector<const TDeviceRow*> QuancomFunctionRows()
{
    return DeviceRowList(QLibRowTable);
}

// ---- TQuancomPort

void TQuancomPort::Build(TQuancomKind kind, Byte function)
{
    // Both are set before any pin is made, since the numbered lambda reads FunctionIndex.
    Kind = kind;
    FunctionIndex = function;
    clearPins();
    // Makes one pin for each bit of the function: index 2 gives 16 pins, DIN1 to DIN16. Names
    // count from 1 while bits count from 0, so DIN1 carries bit 0. An index above 4 is held at the
    // 64-bit entry and cannot read past the table.
    const auto numbered = [this](const char* description, const char* shortName) {
        for (Integer n = 1; n <= QLibDigitalWidths[std::min<std::size_t>(FunctionIndex, QLibWideFunction)]; ++n)
            AddPin(description + std::to_string(n), shortName + std::to_string(n), 0, 5, false);
    };
    switch (kind) {
    case TQuancomKind::ReadDI:
        numbered("DIN", "IN");
        SetInputPort(true);
        break;
    case TQuancomKind::WriteDO:
        numbered("DOUT", "DO");
        SetInputPort(false);
        break;
    case TQuancomKind::WriteDA:
        AddPin("DA", "DA", 0, 5, false);
        SetInputPort(false);
        break;
    case TQuancomKind::ReadAD:
        AddPin("AD", "AD", 0, 5, false);
        SetInputPort(true);
        break;
    case TQuancomKind::Special:
        // RunSpecial finds the pins by position: 0 to 2 are the arguments, 3 is the clock and 4
        // the result added below. A new pin must not shift them.
        for (const auto& [description, shortName] :
             {std::pair{"Job", "JOB"}, {"Param1", "P1"}, {"Param2", "P2"}, {"Clock", "|CLK"}})
            AddPin(description, shortName, 0, 5, false);
        // The direction of the port is set while it has only its four outputs; the result pin
        // comes after it and gets its own direction as the one input.
        SetInputPort(false);
        AddPin("Result", "RES", 0, 5, false).Direction = PinHardwareInput;
        break;
    }
}

// One step of the port. For every kind but the special function the pause follows even when a
// write was skipped as unchanged or a read failed, so the pace of the steps does not depend on the
// data.
void TQuancomPort::MachEsJetzt()
{
    if (!CardHandle)
        return;
    switch (Kind) {
    case TQuancomKind::ReadDI:
        ReadInputs();
        break;
    case TQuancomKind::WriteDO:
        WriteOutputs();
        break;
    case TQuancomKind::WriteDA:
        WriteAnalogue();
        break;
    case TQuancomKind::ReadAD:
        // A failed call leaves the input as it was.
        if (const auto value =
                TQLib::Call(&TQLibExports::QAPIExtReadAD, CardHandle, Cardinal(Channel), Cardinal(Mode)))
            ChannelAt(0).SetValue(*value);
        break;
    case TQuancomKind::Special:
        RunSpecial();
        return;   // no pause
    }
    WaitMs(QLibTransferPauseMs);
}

// Collects the result of any width in 64 bits and spreads it over the pins, bit i to pin i. An
// 8-bit result of 5 sets DIN1 and DIN3 and clears the other six. When the call yields nothing, the
// pins keep their levels.
void TQuancomPort::ReadInputs()
{
    std::optional<std::uint64_t> bits;
    if (FunctionIndex >= QLibWideFunction) {
        bits = TQLib::Call(&TQLibExports::QAPIExtReadDI64, CardHandle, Cardinal(Channel), Cardinal(Mode));
    } else {
        // Indexed by FunctionIndex 0 to 3; the branch above has already taken everything from 4
        // on.
        static constexpr Cardinal (*TQLibExports::*reads[])(Cardinal, Cardinal, Cardinal) = {
            &TQLibExports::QAPIExtReadDI1, &TQLibExports::QAPIExtReadDI8, &TQLibExports::QAPIExtReadDI16,
            &TQLibExports::QAPIExtReadDI32};
        if (const auto read = TQLib::Call(reads[FunctionIndex], CardHandle, Cardinal(Channel), Cardinal(Mode)))
            bits = *read;
    }
    if (!bits)
        return;
    // The limit of 64 keeps the shift defined, as shifting a 64-bit value by 64 or more is not.
    for (std::size_t i = 0; i < Pins.size() && i < 64; ++i)
        ChannelAt(i).SetLogic((*bits >> i) & 1);
}

// Packs the pins into a mask, the first pin in bit 0: DOUT1 and DOUT4 high give 1 + 8 = 9. The
// card is called only when the mask differs from the last one.
void TQuancomPort::WriteOutputs()
{
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < Pins.size() && i < 64; ++i)
        if (ChannelAt(i).GetLogic())
            mask |= std::uint64_t(1) << i;
    // An empty optional is unequal to every number, so after a start even a mask of 0 goes out.
    if (mask == LastMask)
        return;
    LastMask = mask;
    if (FunctionIndex >= QLibWideFunction) {
        TQLib::Call(&TQLibExports::QAPIExtWriteDO64, CardHandle, Cardinal(Channel), mask, Cardinal(Mode));
        return;
    }
    static constexpr void (*TQLibExports::*writes[])(Cardinal, Cardinal, Cardinal, Cardinal) = {
        &TQLibExports::QAPIExtWriteDO1, &TQLibExports::QAPIExtWriteDO8, &TQLibExports::QAPIExtWriteDO16,
        &TQLibExports::QAPIExtWriteDO32};
    // Narrowing the mask loses nothing, as functions 0 to 3 have at most 32 pins.
    TQLib::Call(writes[FunctionIndex], CardHandle, Cardinal(Channel), Cardinal(mask), Cardinal(Mode));
}

void TQuancomPort::WriteAnalogue()
{
    // Nearest integer, halves to even, limited to 32 bits; NaN sends 0.
    const Integer value = SaturatedRound<Integer>(ChannelAt(0).GetValue());
    // The rounded values are compared, so a change from 2.3 to 2.4 causes no second call.
    if (value == LastValue)
        return;
    LastValue = value;
    // A negative value goes out as its two's complement: -1 becomes 4294967295.
    TQLib::Call(&TQLibExports::QAPIExtWriteDA, CardHandle, Cardinal(Channel), Cardinal(value), Cardinal(Mode));
    // Index 1 is "WriteDA + LatchDA": the latch follows the write and, like it, is skipped while
    // the value stays the same.
    if (FunctionIndex == 1)
        TQLib::Call(&TQLibExports::QAPIExtLatchDA, CardHandle);
}

// Runs the function once for each falling clock edge. A rising edge is a change too, but the level
// test ends the step there.
void TQuancomPort::RunSpecial()
{
    TPin& clock = ChannelAt(3);
    if (!clock.TakeChanged() || clock.GetLogic())
        return;
    // Limits an argument to the non-negative 32-bit range before the cast: -5 is passed as 0.
    const auto argument = [this](std::size_t i) {
        return Cardinal(SaturatedRound(ChannelAt(i).GetValue(), 0, 2147483647));
    };
    // Without a result the output pin keeps the value of the previous run.
    if (const auto result =
            TQLib::Call(&TQLibExports::QAPIExtSpecial, CardHandle, argument(0), argument(1), argument(2)))
        ChannelAt(4).SetValue(*result);
}

// ---- TQuancomInterface

TQuancomInterface::TQuancomInterface() : TQuancomInterface(QLibRowTable[0].Device) {}

TQuancomInterface::TQuancomInterface(const TDeviceRow& row)
    : TLibraryInterface(row, {.Load = &LoadQLibDll,
                              .DriverName = "QLIB",
                              .Settings = TLibraryBinding::TSettings::Warned,
                              .Files = LibraryFiles<TQLibExports>})
{
    // The base class already has the row at this point, which QLibRow needs to find the model.
    const TQLibRow& model = QLibRow(*this);
    auto port = std::make_unique<TQuancomPort>();
    port->PortName = model.PortTitle;
    port->Build(model.Kind, model.DefaultFunction);
    // The port has to be in the list before BuildPinList and before any use of Port(), which takes
    // Ports[0].
    Ports.push_back(std::move(port));
    AddressKey = "Device";
    AddressLimit = CardNumbers - 1;
    BuildPinList();
}

TQuancomKind TQuancomInterface::Kind() const
{
    return QLibRow(*this).Kind;
}

void TQuancomInterface::SetFunction(Integer index)
{
    // The size is converted before 1 is taken off, since an unsigned 0 - 1 would wrap to a huge
    // number. The special function's empty list thus gives -1, raised to 0; for WriteDA the last
    // index is 1, so 7 becomes 1.
    const Integer last = std::max<Integer>(Integer(QLibRow(*this).Functions.size()) - 1, 0);
    Port().Build(Kind(), Byte(std::clamp(index, 0, last)));
    BuildPinList();
}

std::span<const TDeviceField> TQuancomInterface::Fields() const
{
    return QLibFields;
}

void TQuancomInterface::getKonfigData()
{
    TIOInterface::getKonfigData();
    HandPinEditorOver(Ports);
}

void TQuancomInterface::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    // A list left without a choice keeps to its first entry.
    CardID = std::clamp(CardID, 0, CardIds - 1);
    DevNo = std::clamp(DevNo, 0, CardNumbers - 1);
}

void TQuancomInterface::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    TQuancomPort& port = Port();
    // The field itself admits 0 to 255, so the model's own limit is tested here. It must come
    // before SetFunction, which would quietly turn a wrong index into a valid one.
    if (port.FunctionIndex > std::max<Integer>(Integer(QLibRow(*this).Functions.size()) - 1, 0))
        throw EReadError(SInvalidPropertyValue);
    // The record put the index straight into the port, so the pins still belong to the function
    // built earlier and have to be made anew.
    RebuildKeepingValues(port, [&] { SetFunction(port.FunctionIndex); });
    BuildPinList();
}

void TQuancomInterface::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteString(section, "Name", PortName);
    ini.WriteString(section, "Device", AddressHex(DevNo));
}

void TQuancomInterface::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    // The text is hexadecimal: "000A" selects card 10, "0012" is 18 and is limited to 15. A
    // missing entry gives card 0.
    DevNo = std::min<Integer>(HexToWord(ini.ReadString(section, "Device", "0000")), CardNumbers - 1);
}

void TQuancomInterface::SimStart()
{
    TQuancomPort& port = Port();
    // Forgets the values of the previous run, because the card may have been changed or switched
    // off in between.
    port.LastMask.reset();
    port.LastValue.reset();
    CardHandle = 0;
    // Card-type id 0 is a card like any other: only a 0 handle means none.
    if (CheckDriver())
        CardHandle = TQLib::Call(&TQLibExports::QAPIExtOpenCard, Cardinal(CardID), Cardinal(DevNo)).value_or(0);
    // The port works with its own copy, so it is set here and cleared in SimStop together with the
    // device's.
    port.CardHandle = CardHandle;
    TIOInterface::SimStart();
}

void TQuancomInterface::SimStop()
{
    // The ports stop before the card is closed under them.
    TIOInterface::SimStop();
    if (TQLib::Loaded() && CardHandle)
        TQLib::Call(&TQLibExports::QAPIExtCloseCard, CardHandle);
    // Cleared even when the library is gone, so a step or a second stop afterwards makes no call
    // with an old handle.
    CardHandle = 0;
    Port().CardHandle = 0;
}
