/*
 * Drives a box through its model's ActiveX control, using dispatch ids taken from a model table.
 * The device owns the control and lends it to four ports, one per port kind, together with the box
 * number as their address. A start opens the box first; after that each step lets one port talk to
 * the control. The ports wait between calls while the circuit goes on stepping, so the device
 * starts no port while another still waits. A failed open leaves the steps and the stop without
 * effect.
 */
#include "drivers/vendors/voltcraft/IO_Voltcraft_AD_USB.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "engine/AnsiLiteral.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/ActiveXControl.h"

#include <algorithm>
#include <string>

// A model's control: its class id and dispatch ids (Close 0: it has none).
struct TVoltcraftControlIds {
    const char* ClassId;
    Integer Open;
    Integer Close;
    Integer Analog;    // [device, channel]: read an input, write an output
    Integer Digital;   // [device]: read the input byte, write the output byte
};

namespace {

// Pairs the general device row with the control ids of the same model. The device constructor gets
// from the first to the second, so the row it is given must be the Device member of an entry in
// this table.
struct TVoltcraftRow {
    TDeviceRow Device;
    TVoltcraftControlIds Ids;
};

// Both entries create the same class, and only the ids differ at run time. Entry 0 also serves the
// default constructor.
const TVoltcraftRow VoltcraftRowTable[] = {
    {{.Class = DeviceRowClass<TVoltcraft_AD_USB3>("TVoltcraft_AD_USB3"),
      .PortName = {"Voltcraft AD-USB 3"},
      .Praefix = "AD-USB3-",
      .BiboName = {"Voltcraft\rAD-USB 3"},
      .Beschriftung = {"Voltcraft AD-USB 3"},
      .ListAtEnd = 1},
     {AD_USB3ClassId, 1, 12, 13, 14}},
    {{.Class = DeviceRowClass<TVoltcraft_AD_USB3>("TVoltcraft_AD_USB4"),
      .PortName = {"Voltcraft AD-USB 4"},
      .Praefix = "AD-USB4-",
      .BiboName = {"Voltcraft\rAD-USB 4"},
      .Beschriftung = {"Voltcraft AD-USB 4"},
      .ListAtEnd = 1},
     {AD_USB4ClassId, 1, 0, 10, 8}},
};

// The port kinds in port order: caption per language, pins, short name,
// range, direction.
struct TVoltcraftPortRow {
    const char* Caption[3];
    Integer Pins;
    const char* Short;
    Extended Min, Max;
    bool Input;
};
// The index here is the port's Kind, and the switch in the port's step relies on this order: entry
// 2, for example, must stay the digital inputs.
const TVoltcraftPortRow VoltcraftPorts[] = {
    {{"Analog IN", "Analogue IN", "Analogique IN"}, 8, "AI", -10.0L, 10.0L, true},
    {{"Analog OUT", "Analogue OUT", "Analogique OUT"}, 2, "AO", -10.0L, 10.0L, false},
    {{"Digital IN"}, 8, "DI", 0.0L, 5.0L, true},
    {{"Digital OUT"}, 8, "DO", 0.0L, 5.0L, false},
};
constexpr double VoltcraftCallPauseMs = 3;

// The device's number is its address.
const TDeviceField VoltcraftADUSBFields[] = {
    {.Access = FieldOf<TIOPort, &TIOPort::Address>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Gerät #"_ansi, "Device #", "Appareil #"},
     .Min = 0,
     .Max = TVoltcraft_AD_USB3::LastDevice,
     .Width = 50,
     .Outside = TOutside::Clamp},
};

} // namespace

std::vector<const TDeviceRow*> VoltcraftADUSBRows()
{
    return DeviceRowList(VoltcraftRowTable);
}

// ---- TVoltcraft_AD_USB3Port

TVoltcraft_AD_USB3Port::TVoltcraft_AD_USB3Port(Integer kind, const TVoltcraftControlIds* ids)
    : Kind(std::clamp<Integer>(kind, 0, Integer(std::size(VoltcraftPorts)) - 1)), Ids(ids)
{
    const TVoltcraftPortRow& row = VoltcraftPorts[std::size_t(Kind)];
    PortName = RowText(row.Caption);
    for (Integer n = 0; n < row.Pins; ++n)
        AddPin(PortName + std::to_string(n), row.Short + std::to_string(n), row.Min, row.Max, false);
    SetInputPort(row.Input);
}

void TVoltcraft_AD_USB3Port::MachEsJetzt()
{
    if (!Control || !Ids)
        return;
    const TOleValue device = OleInt16(SmallInt(Address));
    switch (Kind) {
    case 0:
        // Eight channels with a 3 ms pause each make this port's turn last about 24 ms. A reading
        // that does not arrive as a number leaves its pin as it was, and the pause still follows.
        for (std::size_t n = 0; n < Pins.size(); ++n) {
            if (const auto volts = Control->Get(Ids->Analog, device, OleInt16(SmallInt(n))).As<double>())
                ChannelAt(n).SetValue(*volts);
            WaitMs(VoltcraftCallPauseMs);
        }
        break;
    case 1:
        for (std::size_t n = 0; n < Pins.size(); ++n) {
            // The box takes a finite value as it is; one that is none goes as a limit.
            const TPin& pin = ChannelAt(n);
            Control->Put(Ids->Analog, device, OleInt16(SmallInt(n)), double(FiniteValue(pin.GetValue(), pin.Min, pin.Max)));
            WaitMs(VoltcraftCallPauseMs);
        }
        break;
    case 2:
        // The cast to Word and the mask leave just the eight input bits of the signed result: -1
        // becomes 0xFFFF and then 0xFF, all eight pins high.
        if (const auto bits = Control->Get(Ids->Digital, device).As<SmallInt>())
            SetPinsFromMask16(Word(*bits) & 0xFF);
        WaitMs(VoltcraftCallPauseMs);
        break;
    default:
        Control->Put(Ids->Digital, device, OleInt16(SmallInt(GetPinsAsMask16())));
        WaitMs(VoltcraftCallPauseMs);
        break;
    }
}

// ---- TVoltcraft_AD_USB3

TVoltcraft_AD_USB3::TVoltcraft_AD_USB3() : TVoltcraft_AD_USB3(VoltcraftRowTable[0].Device) {}

// The ids are declared before the control in the class, so they are bound by the time the control
// is created from their class id. The control may come out null, which the other methods check
// for.
TVoltcraft_AD_USB3::TVoltcraft_AD_USB3(const TDeviceRow& row)
    : TIOInterface(row), ids_(FamilyRow<TVoltcraftRow>(row).Ids), control_(TActiveXControl::Create(ids_.ClassId))
{
    // The connection store names the box by its number as the settings do.
    AddressKey = "Device";
    for (Integer kind = 0; kind < Integer(std::size(VoltcraftPorts)); ++kind)
        Ports.push_back(std::make_unique<TVoltcraft_AD_USB3Port>(kind, &ids_));
    Address = 0;
    updatePorts();
    BuildPinList();
}

// Defined here because the header only declares the control's type, and the owning pointer needs
// the complete type to delete it.
TVoltcraft_AD_USB3::~TVoltcraft_AD_USB3() = default;

void TVoltcraft_AD_USB3::updatePorts()
{
    TIOInterface::updatePorts();
    for (const auto& port : Ports) {
        // The port gets a plain pointer; the device keeps ownership, and a missing control arrives
        // as null, which makes the port's step return at once.
        static_cast<TVoltcraft_AD_USB3Port&>(*port).Control = control_.get();
        port->Address = Address;
    }
}

Integer TVoltcraft_AD_USB3::showKonfigDialog()
{
    if (!control_) {
        ShowDriverMissing(PortName);
        return mrCancel;
    }
    return TIOInterface::showKonfigDialog();
}

std::span<const TDeviceField> TVoltcraft_AD_USB3::Fields() const
{
    return VoltcraftADUSBFields;
}

void TVoltcraft_AD_USB3::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    BuildPinList();
}

void TVoltcraft_AD_USB3::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    // The ports still carry the address from construction until the number just read is handed on
    // to them.
    updatePorts();
    BuildPinList();
}

void TVoltcraft_AD_USB3::SimStart()
{
    if (!control_)
        return;
    NextPort = 0;
    // An answer that is no boolean counts as not opened.
    Opened = control_->Call(ids_.Open, OleInt16(SmallInt(Address))).As<bool>().value_or(false);
    if (!Opened)
        return;
    updatePorts();
    TIOInterface::SimStart();
}

void TVoltcraft_AD_USB3::SimStop()
{
    if (!control_ || !Opened)
        return;
    TIOInterface::SimStop();
    // An id of 0 stands for no close call, as with the AD-USB 4; the run still ends for the ports
    // and the flag.
    if (ids_.Close)
        control_->Call(ids_.Close);
    Opened = false;
}

void TVoltcraft_AD_USB3::MachEsJetzt()
{
    // A port's wait lets the circuit step, which can lead back here before that port has finished;
    // returning keeps a second port from calling the control in between.
    if (!Opened || std::any_of(Ports.begin(), Ports.end(), [](const auto& port) { return port->Waiting; }))
        return;
    if (NextPort < Ports.size())
        Ports[NextPort]->MachEsJetzt();
    // The turn moves on only after the port has returned, and wraps at the end: 0, 1, 2, 3, then 0
    // again.
    NextPort = Byte(std::size_t(NextPort) + 1 < Ports.size() ? NextPort + 1 : 0);
}
