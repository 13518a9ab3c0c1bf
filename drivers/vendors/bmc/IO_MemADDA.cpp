/*
 * Runs the three boxes from one device class: a table row picks the control's class id and the set
 * of ports, and the constructor builds both. The device owns the control and each port keeps a
 * plain pointer to it, so all ports of a box talk through the same object. In a run, SimStart
 * hands over the card number, then each step polls the control when the interval is up and lets
 * the ports transfer their pins. The output ports remember the last value the control accepted and
 * skip equal ones.
 */
#include "drivers/vendors/bmc/IO_MemADDA.h"

#include "dialogs/ModalForm.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/HexAddressField.h"
#include "platform/ActiveXControl.h"

#include <string>

namespace {

const TDeviceField MemADDAFields[] = {
    {.Access = HexAddressText,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Gerät [hex]"_ansi, "Device [hex]", "Appareil [hex]"},
     .Width = 50,
     .MaxLength = 4},
};

// A model: its control and whether it is the relay box.
struct TMemADDARow {
    // The constructor is given only this part and gets back to the whole row through FamilyRow, so
    // a row passed to it must come from this table.
    TDeviceRow Device;
    const char* ClassId;
    bool Relays;
};

// The first two models differ only in their names and share control and ports. The first row is
// also the one the default constructor uses.
const TMemADDARow MemADDARowTable[] = {
    {{.Class = DeviceRowClass<TBMCMEMADDA>("TBMCMEMADDA"),
      .PortName = {"BMC\rmeM-ADDA"},
      .Praefix = "meM-ADDA-",
      .BiboName = {"BMC\rmeM-ADDA"},
      .Beschriftung = {"BMC meM-ADDA"},
      .ListAtEnd = 1},
     MemADDAClassId, false},
    {{.Class = DeviceRowClass<TBMCMEMADDA>("TBMC_USB_AD12"),
      .PortName = {"BMC\rUSB-AD12"},
      .Praefix = "USB-AD12-",
      .BiboName = {"BMC\rUSB-AD12"},
      .Beschriftung = {"BMC USB-AD12"},
      .ListAtEnd = 1},
     MemADDAClassId, false},
    {{.Class = DeviceRowClass<TBMCMEMADDA>("TBMCMEMADFO"),
      .PortName = {"BMC meM-ADfo"},
      .Praefix = "meM-ADfo-",
      .BiboName = {"BMC\rmeM-ADfo"},
      .Beschriftung = {"BMC meM-ADfo"},
      .ListAtEnd = 1},
     MemADfoClassId, true},
};

// What the drivers call of both controls.
enum : Integer {
    MemADDACardId = 1,
    MemADDADisableErrors = 5,
    MemADDAPoll = 8,
    MemADDAAnalogIn = 9,     // [channel from 1]
    MemADDAAnalogOut = 10,   // [channel from 1] := volts
    MemADDADigitalOut = 14,  // [port] := mask
    MemADDADigitalIn = 16,   // [port]
};
constexpr Cardinal MemADDAPollMs = 50;
// Port numbers go to the control as 16-bit values through OleInt16, unlike the analogue channels,
// which go as Integer.
constexpr SmallInt MemADDAInputPort = 1;
constexpr SmallInt MemADDAOutputPort = 2;
constexpr Extended MemADDAVolts = 5.0L;

// Replaces a standard port's eight bits by count pins "<name>n", "<prefix>n".
void MemADDAPins(TIOPort& port, Integer count, const AnsiString& name, const char* prefix, Extended min,
                 Extended max)
{
    // The direction is read before the old pins go and set again once the new ones exist. A count
    // of 4 with "DIn " and "DI" gives "DIn 1", "DI1" up to "DIn 4", "DI4".
    const bool input = port.IsInputPort;
    port.Pins.clear();
    for (Integer n = 1; n <= count; ++n)
        port.AddPin(name + std::to_string(n), prefix + std::to_string(n), min, max, false);
    port.SetInputPort(input);
}

} // namespace

std::vector<const TDeviceRow*> MemADDARows()
{
    return DeviceRowList(MemADDARowTable);
}

// ---- Ports

TBMCMEMADDA_AIN::TBMCMEMADDA_AIN(TActiveXControl* control) : Control(control)
{
    MemADDAPins(*this, 16, ByLanguage("Analog IN", "Analogue IN", "Analogue IN"), "AI", -MemADDAVolts,
                MemADDAVolts);
}

// Control is used without a null test here and in the other ports: the device's MachEsJetzt
// returns before it reaches them when there is no control.
void TBMCMEMADDA_AIN::MachEsJetzt()
{
    // Pin 0 is channel 1 of the control. A failed read skips just its own pin, and the remaining
    // channels are still asked.
    for (std::size_t k = 0; k < Pins.size(); ++k)
        if (const auto volts = Control->Get(MemADDAAnalogIn, Integer(k + 1)).As<float>())
            ChannelAt(k).SetValue(*volts);
}

TBMCMEMADDA_AOUT::TBMCMEMADDA_AOUT(TActiveXControl* control) : Control(control)
{
    AddPin(ByLanguage("Analog OUT1", "Analogue OUT1", "Analogique OUT1"), "AO1", -MemADDAVolts, MemADDAVolts,
           false);
    SetInputPort(false);
}

void TBMCMEMADDA_AOUT::SimStart()
{
    TAOutPort::SimStart();
    // Without this, an output equal to the last one of the previous run would not be written in
    // the new run's first step.
    LastWritten = NotWritten;
}

void TBMCMEMADDA_AOUT::MachEsJetzt()
{
    if (Pins.empty())
        return;
    // Clamping comes before the comparison, so a change from 6 V to 7 V gives 5 V twice and causes
    // no second write.
    const Extended volts = ClampValue(ChannelAt(0).GetValue(), -MemADDAVolts, MemADDAVolts);
    // LastWritten keeps the unrounded value, not the float that was sent: 0.1 rounded to float
    // would differ from the pin's 0.1 and be written again at each step.
    if (volts != LastWritten && Control->Put(MemADDAAnalogOut, Integer(1), float(volts)))
        LastWritten = volts;
}

TBMCMEMADDA_DIN::TBMCMEMADDA_DIN(TActiveXControl* control, Word inputMask) : Control(control), InputMask(inputMask)
{
    MemADDAPins(*this, 4, "DIn ", "DI", 0.0L, 5.0L);
}

void TBMCMEMADDA_DIN::MachEsJetzt()
{
    // The cast to Cardinal makes a negative answer a plain bit pattern before masking: -1 gives
    // 0xFF with the default mask and 0xFFFF with the opto port's.
    if (const auto bits = Control->Get(MemADDADigitalIn, OleInt16(MemADDAInputPort)).As<Integer>())
        SetPinsFromMask16(Word(Cardinal(*bits) & InputMask));
}

TBMCMEMADDA_DOUT::TBMCMEMADDA_DOUT(TActiveXControl* control) : Control(control)
{
    MemADDAPins(*this, 4, "DOut ", "DO", 0.0L, 5.0L);
}

void TBMCMEMADDA_DOUT::SimStart()
{
    TDOutPort::SimStart();
    LastWritten = NotWritten;
}

void TBMCMEMADDA_DOUT::MachEsJetzt()
{
    // Four pins give at most 0x0F and eight at most 0xFF, so the mask of the pins made here cannot
    // equal NotWritten.
    const Word bits = GetPinsAsMask16();
    if (bits != LastWritten && Control->Put(MemADDADigitalOut, OleInt16(MemADDAOutputPort), Integer(bits)))
        LastWritten = bits;
}

// The base constructor has already made four "DOut" pins; MemADDAPins clears them before adding
// the eight relays. Writing stays with the base class.
TBMCMEMADFO_Relais::TBMCMEMADFO_Relais(TActiveXControl* control) : TBMCMEMADDA_DOUT(control)
{
    PortName = ByLanguage("Relais", "Relays", "Relais");
    MemADDAPins(*this, 8, ByLanguage("Relais ", "Relay ", "Relais "), "R", 0.0L, 5.0L);
}

TBMCMEMADFO_Opto::TBMCMEMADFO_Opto(TActiveXControl* control) : TBMCMEMADDA_DIN(control, 0xFFFF)
{
    PortName = ByLanguage("Optoeingänge"_ansi, "Opto inputs", "Entrées opto"_ansi);
    MemADDAPins(*this, 8, "Opto IN", "D", 0.0L, 5.0L);
}

// ---- TBMCMEMADDA

TBMCMEMADDA::TBMCMEMADDA() : TBMCMEMADDA(MemADDARowTable[0].Device) {}

TBMCMEMADDA::TBMCMEMADDA(const TDeviceRow& row) : TIOInterface(row)
{
    const TMemADDARow& model = FamilyRow<TMemADDARow>(row);
    // A control that will not take DisableErrors is as good as none.
    control_ = TActiveXControl::Create(model.ClassId);
    if (control_ && !control_->Put(MemADDADisableErrors, true))
        control_.reset();
    // Taken after the possible reset above, so the ports get null and not a pointer to a destroyed
    // control.
    TActiveXControl* control = control_.get();
    if (model.Relays) {
        Ports.push_back(std::make_unique<TBMCMEMADFO_Relais>(control));
        Ports.push_back(std::make_unique<TBMCMEMADFO_Opto>(control));
        Ports.push_back(std::make_unique<TBMCMEMADDA_AIN>(control));
        Ports.push_back(std::make_unique<TBMCMEMADDA_AOUT>(control));
    } else {
        Ports.push_back(std::make_unique<TBMCMEMADDA_AIN>(control));
        Ports.push_back(std::make_unique<TBMCMEMADDA_AOUT>(control));
        Ports.push_back(std::make_unique<TBMCMEMADDA_DIN>(control));
        Ports.push_back(std::make_unique<TBMCMEMADDA_DOUT>(control));
    }
    Address = 0;
    if (control_)
        control_->Put(MemADDACardId, Integer(0));
    updatePorts();
    BuildPinList();
}

// Defined here because the header only declares TActiveXControl, and the unique_ptr needs the
// complete type to delete it.
TBMCMEMADDA::~TBMCMEMADDA() = default;

Integer TBMCMEMADDA::showKonfigDialog()
{
    if (!control_) {
        ShowDriverMissing(PortName);
        return mrNone;
    }
    return TIOInterface::showKonfigDialog();
}

std::span<const TDeviceField> TBMCMEMADDA::Fields() const
{
    return MemADDAFields;
}

void TBMCMEMADDA::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    BuildPinList();
}

void TBMCMEMADDA::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    updatePorts();
}

void TBMCMEMADDA::SimStart()
{
    TIOInterface::SimStart();
    if (control_)
        control_->Put(MemADDACardId, Integer(Address));
    updatePorts();
    TIOInterface::resetValues();
    // The result is dropped: the call matters for its effect on the interval that MachEsJetzt asks
    // about with 50 ms.
    IntervalElapsed(0);
}

void TBMCMEMADDA::MachEsJetzt()
{
    if (!control_)
        return;
    // Only the poll is held back by the interval; the ports below run at each step, also when no
    // poll was due.
    if (IntervalElapsed(MemADDAPollMs))
        control_->Call(MemADDAPoll);
    TIOInterface::MachEsJetzt();
}
