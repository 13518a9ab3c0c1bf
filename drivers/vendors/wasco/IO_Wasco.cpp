/*
 * Moves one register value between a WASCO card and the circuit's pins at each falling clock edge.
 * The settings sheet or the stored record picks board, function and register, and the function
 * decides which data pins exist in front of the clock pin. At the start the device has the library
 * open the board and write its handle into a table shared by the WASCO devices. In each step the
 * port looks up that handle by its address and transfers nothing without one. Changing the
 * function replaces the pins, so the device's pin list has to be built again afterwards.
 */
#include "drivers/vendors/wasco/IO_Wasco.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/Props.h"
#include "drivers/vendors/wasco/DLL_Wasco.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/Stream.h"

#include <array>
#include <iterator>
#include <optional>
#include <string>

namespace {

// The record after the device's: the function, then the register, each a
// byte of the device. A function the row does not offer leaves only the clock
// pin and a register outside the table is register number 0, so such stored
// bytes are taken as they are.
const TDeviceField WascoFields[] = {
    // The stored pins give way to the function's own; their values stay.
    {.Access = {.Get = [](const TIOPort& device) { return Integer(static_cast<const TWasco&>(device).Port().Function); },
                .Set = [](TIOPort& device, Integer function) {
                    // Changing the function destroys the pins, so their values are copied out
                    // first and put back by position. Where the old and new counts differ, only
                    // the positions both have are restored.
                    TWascoFunctionPort& port = static_cast<TWasco&>(device).Port();
                    std::vector<Extended> values;
                    for (const auto& pin : port.Pins)
                        values.push_back(pin->GetValue());
                    port.SetFunction(function);
                    for (std::size_t i = 0; i < values.size() && i < port.Pins.size(); ++i)
                        port.ChannelAt(i).SetValue(values[i]);
                }},
     .Min = 0,
     .Max = TWascoFunctionPort::Functions - 1,
     .RecordMax = 255},
    {.Access = FieldIn<TWasco, &TWasco::Port, &TWascoFunctionPort::RegisterIndex>,
     .Min = 0,
     .Max = TWascoFunctionPort::Registers - 1,
     .RecordMax = 255},
};

const TDeviceRow WascoRowTable[] = {
    {.Class = DeviceRowClass<TWasco>("TWasco"),
     .PortName = {"WASCO PCI PORT"},
     .Praefix = "WSCO-",
     .BiboName = {"WASCO\rPCI PORT"},
     .Beschriftung = {"WASCO PCI PORT"}},
};

// The library and the 64-bit one that goes with it.
constexpr const char* WascoFiles[] = {TWascoExports::DllName, "Wasco64.DLL"};

// Loaded at the settings and the start, each warning while it is missing.
constexpr TLibraryBinding WascoLibrary = {.Load = &LoadWascoDll,
                                          .DriverName = "Wasco",
                                          .Settings = TLibraryBinding::TSettings::Warned,
                                          .LoadWhenPlaced = false,
                                          .Files = WascoFiles};

// The index of an entry is what gets stored and chosen, not its number: several names share a
// number (AD_CON_1 and OPTO_IN_A are both 0), so the number alone could not bring the name back.
// Reordering or inserting entries would change the meaning of stored devices.
struct TWascoRegister {
    const char* Name;
    Integer Number;
};

// The names the "Port" row offers and the register number each gives.
constexpr TWascoRegister WascoRegisterTable[] = {
    {"AD_CON_1", 0}, {"AD_CON_2", 1}, {"AD_CON_3", 2}, {"AD_CON_4", 3}, {"AD_CON_5", 14}, {"PIO_PORT_A", 4},
    {"PIO_PORT_B", 5}, {"PIO_PORT_C", 6}, {"PIO_CTRL", 7}, {"TIMER_0", 8}, {"TIMER_1", 9}, {"TIMER_2", 10},
    {"TIMER_CTRL", 11}, {"DA_LOW", 12}, {"DA_HIGH", 13}, {"OPTO_IN_A", 0}, {"OPTO_IN_B", 1}, {"OPTO_OUT_A", 2},
    {"OPTO_OUT_B", 3}, {"OPTO_INPUT", 14}, {"OPTO_INT_CTRL", 33}, {"OPT0_INT_RESET", 32}, {"OPT1_INT_RESET", 33},
    {"OPT2_INT_RESET", 34}, {"OPT3_INT_RESET", 35}, {"OPT4_INT_RESET", 36}, {"OPT5_INT_RESET", 37},
    {"OPT6_INT_RESET", 38}, {"OPT7_INT_RESET", 39}, {"TIMER_INT_CTRL", 34}, {"TIMER_INT_RESET", 40},
    {"PIO1_PORT_A", 0}, {"PIO1_PORT_B", 1}, {"PIO1_PORT_C", 2}, {"PIO1_CTRL", 3}, {"PIO2_PORT_A", 4},
    {"PIO2_PORT_B", 5}, {"PIO2_PORT_C", 6}, {"PIO2_CTRL", 7}, {"PIO3_PORT_A", 12}, {"PIO3_PORT_B", 13},
    {"PIO3_PORT_C", 14}, {"PIO3_CTRL", 15}, {"PIO4_PORT_A", 16}, {"PIO4_PORT_B", 17}, {"PIO4_PORT_C", 18},
    {"PIO4_CTRL", 19}, {"PIO5_PORT_A", 20}, {"PIO5_PORT_B", 21}, {"PIO5_PORT_C", 22}, {"PIO5_CTRL", 23},
    {"PIO6_PORT_A", 24}, {"PIO6_PORT_B", 25}, {"PIO6_PORT_C", 26}, {"PIO6_CTRL", 27}, {"PIO7_PORT_A", 28},
    {"PIO7_PORT_B", 29}, {"PIO7_PORT_C", 30}, {"PIO7_CTRL", 31}, {"PIO_RESET", 47}, {"AD_SWTRIG", 0}, {"AD_ADDAT", 0},
    {"AD_ADRANGE", 2}, {"AD_ADCONT", 4}, {"AD_ADSTAT", 6}, {"AD_STARTCH", 6}, {"AD_STOPCH", 8}, {"INTCONT", 10},
    {"RESETINT", 12}, {"RESETFIFO", 14}, {"RESETERRORFLAG", 16}, {"DAOUT1", 32}, {"DAOUT2", 34}, {"DAOUT3", 36},
    {"DAOUT4", 38}, {"DAOUT1_16", 0}, {"DAOUT2_16", 2}, {"DAOUT3_16", 4}, {"DAOUT4_16", 6}, {"DAOUT5_16", 8},
    {"DAOUT6_16", 10}, {"DAOUT7_16", 12}, {"DAOUT8_16", 14}, {"DAOUT9_16", 16}, {"DAOUT10_16", 18},
    {"DAOUT11_16", 20}, {"DAOUT12_16", 22}, {"DAOUT13_16", 24}, {"DAOUT14_16", 26}, {"DAOUT15_16", 28},
    {"DAOUT16_16", 30}, {"OPTO_IN_A_16", 0}, {"OPTO_IN_B_16", 2}, {"OPTO_IN_C_16", 4}, {"OPTO_IN_D_16", 6},
    {"OPTO_OUT_A_16", 32}, {"OPTO_OUT_B_16", 34}, {"OPTO_OUT_C_16", 36}, {"OPTO_OUT_D_16", 38}, {"TTL_IN_16", 64},
    {"TTL_OUT_16", 96}, {"TIMER_0_16", 128}, {"TIMER_1_16", 130}, {"TIMER_2_16", 132}, {"TIMER_CTRL_16", 134},
    {"INT_CTRL_16", 160}, {"TIMER_INT_RESET_16", 190}, {"OPTOIN_MASK_16", 162}, {"OPTOIN_INPUT_16", 176},
    {"OPTOIN_RESET_16", 192}, {"TTL_IN_A_32", 64}, {"TTL_IN_B_32", 68}, {"TTL_IN_C_32", 72}, {"TTL_IN_D_32", 76},
    {"TTL_IN_E_32", 80}, {"TTL_OUT_A_32", 96}, {"TTL_OUT_B_32", 100}, {"TTL_OUT_C_32", 104}, {"TTL_OUT_D_32", 108},
    {"TTL_OUT_E_32", 112}, {"TIMER_0_32", 128}, {"TIMER_1_32", 132}, {"TIMER_2_32", 136}, {"TIMER_CTRL_32", 140},
    {"INT_CTRL_32", 160}, {"TIMER_INT_RESET_32", 188}, {"DIGIN_MASK_32", 164}, {"DIGIN_INPUT_32", 176},
    {"DIGIN_RESET_32", 192},
};
// The lookup and the field limits check against Registers, so the constant has to match the
// table's length.
static_assert(std::size(WascoRegisterTable) == TWascoFunctionPort::Registers);

// The position is the function number: the three reads come first, then the three writes, each in
// the order 8, 16, 32 bits. The width and direction helpers below calculate from that order.
constexpr const char* WascoFunctionTexts[TWascoFunctionPort::Functions] = {
    "Read Port (BYTE)", "Read Port (WORD)", "Read Port (DWORD)",
    "Write Port (BYTE)", "Write Port (WORD)", "Write Port (DWORD)",
};

// Of a function in the table: 8, 16 or 32 bits.
Integer WascoWidth(Integer function)
{
    // The remainder picks the width within either group of three: function 4 gives 8 << 1, so 16
    // bits, and function 5 gives 32.
    return 8 << (function % 3);
}

bool WascoReads(Integer function)
{
    return function < 3;
}

} // namespace

std::vector<const TDeviceRow*> WascoRows()
{
    return DeviceRowList(WascoRowTable);
}

Integer WascoRegisterNumber(Integer index)
{
    // The index is a position in the name table: 4 (AD_CON_5) gives register 14, while 15
    // (OPTO_IN_A) gives 0. An index past the end also gives 0, so the transfer then goes to
    // register 0 and is not skipped.
    return index >= 0 && index < TWascoFunctionPort::Registers ? WascoRegisterTable[index].Number : 0;
}

const std::vector<AnsiString>& WascoRegisterNames()
{
    // Built at the first call and kept, because callers receive a reference to the list.
    static const std::vector<AnsiString> names = [] {
        std::vector<AnsiString> list;
        for (const TWascoRegister& entry : WascoRegisterTable)
            list.push_back(entry.Name);
        return list;
    }();
    return names;
}

// ---- Port

TWascoFunctionPort::TWascoFunctionPort()
{
    PortName = "WASCO Port";
    SetFunction(0);
}

// Builds the pins anew, so pointers to the earlier ones are no longer valid. Data bit n becomes
// pin n and the clock always comes last: function 1 gives pins 0 to 15 and the clock as pin 16,
// and a function outside the table gives the clock alone as pin 0.
void TWascoFunctionPort::SetFunction(Integer function)
{
    clearPins();
    Function = Byte(function);
    if (function >= 0 && function < Functions) {
        const bool reads = WascoReads(function);
        for (Integer bit = 0; bit < WascoWidth(function); ++bit)
            AddPin((reads ? "Read Bit" : "Write Bit") + std::to_string(bit),
                   (reads ? "RB" : "WB") + std::to_string(bit), 0, 5, false);
        SetInputPort(reads);
    }
    // Added after the port's direction is set and given its own, so that the circuit drives the
    // clock even when the data pins are inputs read from the card.
    AddPin("Clock", "|CLK", 0, 5, false).Direction = PinHardwareOutput;
}

TPin* TWascoFunctionPort::Clock() const
{
    // Relies on the clock being the last pin added; a pin added behind it would be taken for the
    // clock.
    return PinAt(static_cast<Integer>(Pins.size()) - 1);
}

void TWascoFunctionPort::SimStart()
{
    const TPin* clock = Clock();
    // Remembers the opposite of the present level, so the first step sees a change. A low clock
    // then looks like a falling edge and transfers, while a high clock looks like a rising one and
    // is only noted.
    LastClock = !(clock && clock->GetLogic());
    TIOPort::SimStart();
}

void TWascoFunctionPort::MachEsJetzt()
{
    const Word handle = WascoHandle(Address);
    const TPin* clock = Clock();
    // These checks come before the clock is compared, so while no board is open the remembered
    // level does not follow the clock.
    if (!WascoDllLoaded() || handle == 0 || !clock)
        return;
    const bool level = clock->GetLogic();
    if (level == LastClock)
        return;
    // The level is noted before the direction of the edge is tested. Rising edges must be recorded
    // too, or the next fall would not show up as a change.
    LastClock = level;
    if (level || Function >= Functions)
        return;
    const Integer reg = WascoRegisterNumber(RegisterIndex);
    // Stays empty when a read call gives no result, which is kept apart from a register that
    // really reads 0.
    std::optional<Cardinal> value;
    switch (Function) {
    case 0:
        value = TWascoLib::Call(&TWascoExports::wasco_inportB, handle, reg);
        break;
    case 1:
        value = TWascoLib::Call(&TWascoExports::wasco_inportW, handle, reg);
        break;
    case 2:
        value = TWascoLib::Call(&TWascoExports::wasco_inportD, handle, reg);
        break;
    case 3:
        // With 8 data bits the clock is pin 8; the cast to a byte keeps the mask to the data pins
        // 0 to 7.
        TWascoLib::Call(&TWascoExports::wasco_outportB, handle, reg, Byte(GetPinsAsMask16()));
        return;
    case 4:
        TWascoLib::Call(&TWascoExports::wasco_outportW, handle, reg, GetPinsAsMask16());
        return;
    // Only function 5 gets here, since larger values have already returned above.
    default:
        TWascoLib::Call(&TWascoExports::wasco_outportD, handle, reg, GetPinsAsMask32());
        return;
    }
    // After a failed read the pins keep their last levels.
    if (!value)
        return;
    // Bit 0 goes to pin 0, so a value of 5 sets pins 0 and 2 high and the other data pins low. The
    // loop ends before the clock pin.
    for (Integer bit = 0; bit < WascoWidth(Function); ++bit)
        if (TPin* pin = PinAt(bit))
            pin->SetLogic((*value >> bit & 1) != 0);
}

// The rows stand after the sheet's run-time row; a function or register row
// that shows no choice (a stored value outside its list) keeps the value.
const TDeviceField WascoSheetRows[] = {
    {.Access = {.Get = [](const TIOPort& device) { return device.Address; },
                .Set = [](TIOPort& device, Integer board) { device.Address = board; }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Board"},
     .Width = 200,
     .Choices = [](const TIOPort& device) -> const std::vector<AnsiString>& {
         // The position in this list is used directly as the board number, with the entry for no
         // board at 0.
         return static_cast<const TWasco&>(device).Boards();
     },
     .RowOrder = RowsAfterSheet,
     .OutsideShowsFirst = true},
    {.Access = {.Get = [](const TIOPort& device) { return Integer(static_cast<const TWasco&>(device).Port().Function); },
                .Set = [](TIOPort& device, Integer function) { static_cast<TWasco&>(device).Port().SetFunction(function); }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Funktion", "Function", "Fonction"},
     .Width = 200,
     .Outside = TOutside::Keep,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& {
         static const std::vector<AnsiString> functions(std::begin(WascoFunctionTexts), std::end(WascoFunctionTexts));
         return functions;
     },
     .RowOrder = RowsAfterSheet},
    {.Access = FieldIn<TWasco, &TWasco::Port, &TWascoFunctionPort::RegisterIndex>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Port"},
     .Width = 200,
     .Outside = TOutside::Keep,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& { return WascoRegisterNames(); },
     .RowOrder = RowsAfterSheet},
};

// ---- Device

TWasco::TWasco() : TWasco(WascoRowTable[0]) {}

// The port is created before the pin list is built and before the address is handed on, as both
// work on the ports present. The rest of the class counts on this one port being at index 0.
TWasco::TWasco(const TDeviceRow& row) : TLibraryInterface(row, WascoLibrary)
{
    Ports.push_back(std::make_unique<TWascoFunctionPort>());
    BuildPinList();
    Address = 0;
    updatePorts();
}

TWascoFunctionPort& TWasco::Port() const
{
    return static_cast<TWascoFunctionPort&>(*Ports[0]);
}

Integer TWasco::showKonfigDialog()
{
    // The result is not used: the dialog opens without the library as well, and then offers only
    // the entry for no board.
    CheckDriver();
    boards_ = {Translate("Kein")};
    std::array<char, WascoBoardInfoSize> info{};
    // Stops at the first number the library does not report. As no number is skipped, the entry at
    // position 3 is board 3, which the board row depends on.
    for (Integer board = 1; board < WascoBoards && WascoDllLoaded() && WascoBoardInfo(board, info); ++board)
        boards_.push_back(info.data());
    SetPinEditorPorts(Ports);
    return TIOInterface::showKonfigDialog();
}

std::span<const TDeviceField> TWasco::Fields() const
{
    return WascoSheetRows;
}

void TWasco::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    // The sheet may have set another function and with it new pins, which the list has to take up.
    BuildPinList();
}

// Runs at each start and lets the library write the handle straight into the board's shared slot,
// so devices set to the same board use the same handle. When the board is not reported, the slot
// keeps what it held.
void TWasco::SimStart()
{
    TIOInterface::SimStart();
    updatePorts();
    // Board numbers 1 to 15 pass; 0 means no board, and 16 would lie outside the handle table.
    if (!CheckDriver() || Address <= 0 || Address >= WascoBoards)
        return;
    std::array<char, WascoBoardInfoSize> info{};
    // The record filled by the query is what the open call takes, so the query has to come first.
    if (WascoBoardInfo(Address, info))
        TWascoLib::Call(&TWascoExports::wasco_openBoard, &WascoBoardHandles[std::size_t(Address)], info.data());
}

void TWasco::writeToStream(TStream& stream, TWriter& writer)
{
    TIOInterface::writeToStream(stream, writer);
    // The function and register follow the base record, in the order of the field table; reading
    // uses the same table and the same order, so the two must change together.
    WriteFields(*this, WascoFields, TFieldPlace::AfterDevice, writer);
}

void TWasco::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    ReadFields(*this, WascoFields, TFieldPlace::AfterDevice, reader);
    // Reading the function has replaced the pins that the base class read, so the list is built
    // only after both fields are in.
    BuildPinList();
}
