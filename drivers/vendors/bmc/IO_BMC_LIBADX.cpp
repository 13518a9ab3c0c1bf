/*
 * Offers a single call of the LIBADX control as a device with one pin. The function number chosen
 * in the settings decides the pin's name and direction and, through the switch in MachEsJetzt,
 * which call is made; index and range or line are passed on as its arguments. SimStart acquires
 * and opens the control by device name and primes the pin so that an output is written at its
 * first transfer. After that the port transfers once in 101 steps, and outputs are written only on
 * a change.
 */
#include "drivers/vendors/bmc/IO_BMC_LIBADX.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/TableTexts.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <algorithm>
#include <string>

namespace {

// Declared ahead because the field table below refers to it, while its body needs the function
// table that follows.
const std::vector<AnsiString>& LibadxFunctionTexts(const TIOPort&);

// The record after the device's; the index and the range are typed as decimal numbers.
const TDeviceField LibadxFields[] = {
    {.Access = FieldOf<TBMC_LIBADX, &TBMC_LIBADX::DeviceName>,
     .Caption = {"Open"},
     .Width = 120,
     // The row takes 255 characters; a longer stored name still reads.
     .ForModel = [](const TIOPort&, TDeviceField& row) { row.MaxLength = 255; }},
    // The function is stored as a byte. Its pin is made anew; the stored
    // value stays, so the record reads back as it was written. A row that
    // shows no choice (a stored function beyond the list) keeps it.
    {.Access = {.Get = [](const TIOPort& device) {
                    return Integer(static_cast<const TBMC_LIBADX&>(device).Port().FunctionType);
                },
                .Set = [](TIOPort& device, Integer type) {
                    // A negative number means that the page shows no choice, so the stored
                    // function and its pin stay as they are.
                    if (type < 0)
                        return;
                    TBMC_LIBADXPort& port = static_cast<TBMC_LIBADX&>(device).Port();
                    // SetFunction removes the pin and its value with it, so the value is fetched
                    // before and put into the new pin afterwards. Without a pin it is 0.
                    const Extended value = port.Pins.empty() ? 0.0L : port.ChannelAt(0).Value;
                    port.SetFunction(Byte(type));
                    port.ChannelAt(0).Value = value;
                }},
     .Caption = {"Function"},
     .Min = 0,
     .Max = 255,
     .Width = 200,
     .Choices = LibadxFunctionTexts},
    {.Access = FieldIn<TBMC_LIBADX, &TBMC_LIBADX::Port, &TBMC_LIBADXPort::ChannelIndex>,
     .Caption = {"Index"},
     .Min = AnyInteger[0],
     .Max = AnyInteger[1],
     .Width = 120,
     .MaxLength = 15,
     .FromText = DecimalFromText},
    {.Access = FieldIn<TBMC_LIBADX, &TBMC_LIBADX::Port, &TBMC_LIBADXPort::RangeLine>,
     .Caption = {"Range/Line"},
     .Min = AnyInteger[0],
     .Max = AnyInteger[1],
     .Width = 120,
     .MaxLength = 15,
     .FromText = DecimalFromText},
};

// The default constructor of TBMC_LIBADX takes the first row.
const TDeviceRow BmcLibadxRowTable[] = {
    {.Class = DeviceRowClass<TBMC_LIBADX>("TBMC_LIBADX"),
     .PortName = {"BMC-LIBADX V4"},
     .Praefix = "LibadX-",
     .BiboName = {"BMC\rLibadX"},
     .Beschriftung = {"BMC-LIBADX V4"},
     .HelpContext = 37160},
};

// What a function number means for the pin; SetFunction copies Direction and DirectionSelectable
// into it, the latter as its ChannelMode.
struct TLibadxFunction {
    const char* Text;        // the settings' combo
    const char* ShortName;
    Byte Direction;
    Byte DirectionSelectable;
};
// The position is the function number: it is stored in the record and is the case label in
// MachEsJetzt. Reordering the rows would change the meaning of saved circuits, and a new row needs
// a new case.
const TLibadxFunction LibadxFunctions[TBMC_LIBADXPort::FunctionCount] = {
    {"AnalogIn [index, range]", "AIN", PinHardwareInput, 0},
    {"AnalogOut [index, range]", "AOUT", PinHardwareOutput, 0},
    {"DigitalIn [index]", "DIN", PinHardwareInput, 1},
    {"DigitalOut [index]", "DOUT", PinHardwareOutput, 1},
    {"DigitalInLine [index, line]", "DIN", PinHardwareInput, 1},
    {"DigitalOutLine [index, line]", "DOUT", PinHardwareOutput, 1},
    {"DigitalDirection [index]", "DIR", PinHardwareOutput, 1},
};

const std::vector<AnsiString>& LibadxFunctionTexts(const TIOPort& device)
{
    return TableTexts<LibadxFunctions, &TLibadxFunction::Text>(device);
}

// Steps between two transfers, and the device's time after one.
constexpr Cardinal LibadxSkippedSteps = 100;
constexpr double LibadxTransferPauseMs = 5;

} // namespace

std::vector<const TDeviceRow*> BmcLibadxRows()
{
    return DeviceRowList(BmcLibadxRowTable);
}

// ---- TBMC_LIBADXPort

TBMC_LIBADXPort::TBMC_LIBADXPort()
{
    PortName = "LibadX";
    // A new port starts as DigitalOut.
    SetFunction(3);
}

// Accepts any byte. A number beyond the table, such as 9, is kept in FunctionType and gives a pin
// without a name, for which MachEsJetzt makes no transfer.
void TBMC_LIBADXPort::SetFunction(Byte type)
{
    FunctionType = type;
    clearPins();
    // There is exactly one pin after this call, whatever the type, which is why others can use
    // ChannelAt(0) afterwards.
    TPin& pin = AddPin("", "", 0.0L, 5.0L, false);
    if (type < FunctionCount) {
        const TLibadxFunction& function = LibadxFunctions[type];
        pin.ShortName = function.ShortName;
        pin.Direction = function.Direction;
        pin.ChannelMode = function.DirectionSelectable;
    }
    pin.Description = pin.ShortName;
}

void TBMC_LIBADXPort::MachEsJetzt()
{
    if (!Running || !Control || Pins.empty())
        return;
    // After a transfer 100 steps only count down and the next one transfers again. The counter is
    // set before the function is checked, so an unknown function passes through the same rhythm.
    if (Countdown > 0) {
        --Countdown;
        return;
    }
    Countdown = LibadxSkippedSteps;
    if (FunctionType >= FunctionCount)
        return;
    TPin& pin = ChannelAt(0);
    const Integer i = ChannelIndex;
    const Integer r = RangeLine;
    // Compared with the value noted at the end of the last transfer; only the output functions
    // make use of it.
    const bool valueChanged = pin.GetValue() != pin.LastSentValue;
    // Stays true when an output has nothing new to write, so that an unchanged output is not taken
    // for a failed call and set to 0.
    bool ok = true;
    switch (FunctionType) {
    case 0:
        // An input call returns no value on failure, which clears ok and leads to the 0.0 below.
        if (const auto value = Control->AnalogIn(i, r))
            pin.SetValue(*value);
        else
            ok = false;
        break;
    case 1:
        if (valueChanged)
            ok = Control->AnalogOut(i, r, float(pin.GetValue()));
        break;
    case 2:
        if (const auto value = Control->DigitalIn(i))
            pin.SetValue(*value);
        else
            ok = false;
        break;
    case 3:
        if (valueChanged)
            ok = Control->DigitalOut(i, pin.GetInteger());
        break;
    case 4:
        if (const auto high = Control->DigitalInLine(i, r))
            pin.SetLogic(*high);
        else
            ok = false;
        break;
    case 5:
        // Compares levels instead of values: a change of voltage that leaves the logic level the
        // same writes nothing.
        if (pin.GetLogic() != bool(pin.LastLevel))
            ok = Control->DigitalOutLine(i, r, pin.GetLogic());
        break;
    case 6:
        if (valueChanged)
            ok = Control->DigitalDirection(i, pin.GetInteger());
        break;
    }
    // A failed call reads 0.0 until the next transfer succeeds; an output
    // compares with it and so is written again.
    if (!ok)
        pin.SetValue(0.0L);
    // Has to follow the zeroing above. If writing 3 fails, the pin and LastSentValue are both 0,
    // and once the circuit drives 3 again the difference causes a new write.
    pin.LastSentValue = pin.GetValue();
    pin.LastLevel = pin.GetLogic();
    // Comes last, so a pin that changes during the pause still differs from the noted value and is
    // written at the next transfer.
    WaitMs(LibadxTransferPauseMs);
}

// ---- TBMC_LIBADX

TBMC_LIBADX::TBMC_LIBADX() : TBMC_LIBADX(BmcLibadxRowTable[0]) {}

TBMC_LIBADX::TBMC_LIBADX(const TDeviceRow& row) : TIOInterface(row)
{
    // The port must exist before updatePorts and BuildPinList, which work on the ports present.
    Ports.push_back(std::make_unique<TBMC_LIBADXPort>());
    Address = 0;
    updatePorts();
    BuildPinList();
}

std::span<const TDeviceField> TBMC_LIBADX::Fields() const
{
    return LibadxFields;
}

void TBMC_LIBADX::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    BuildPinList();
}

void TBMC_LIBADX::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    // The record may have brought another function and so another pin, hence the pin list is built
    // again.
    updatePorts();
    BuildPinList();
}

void TBMC_LIBADX::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteString(section, "Name", PortName);
    ini.WriteString(section, "ADDRESS", DeviceName);
}

void TBMC_LIBADX::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    // Only the device name is read back here; a missing entry leaves it empty.
    DeviceName = ini.ReadString(section, "ADDRESS", "");
}

void TBMC_LIBADX::SimStart()
{
    // Cleared first, so that a start that fails below leaves the port without a control and
    // MachEsJetzt returns at once.
    Port().Control = nullptr;
    TLIBADX* control = hold_.Acquire(DeviceName);
    if (!control || !control->Open(DeviceName))
        return;
    Port().Control = control;
    // Primed so that the first transfer of an output writes.
    for (const auto& pin : Port().Pins) {
        // One less than the present value, and the opposite level, make both kinds of comparison
        // see a change: a pin at 0 gets -1 as its last value and so writes its 0 too.
        pin->LastSentValue = pin->GetValue() - 1.0L;
        pin->LastLevel = !pin->GetLogic();
    }
    updatePorts();
    TIOInterface::SimStart();
}

void TBMC_LIBADX::SimStop()
{
    // The port stops and gives up its pointer before the hold on the control is released.
    TIOInterface::SimStop();
    Port().Control = nullptr;
    hold_.Release();
}
