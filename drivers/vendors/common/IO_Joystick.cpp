/*
 * Turns a controller's position into the values of input channels. The ports inherit their
 * stepping from TJoystickPolledPort: SimStart decides once whether the joystick answers,
 * MachEsJetzt reads it at intervals and hands the position to the port's own Apply. Apply writes
 * channels by index, so its order must match the pins added in the constructor. TJoystick owns the
 * ports and holds the joystick number in Address, which the settings field and the connection
 * record change; TGamePad differs in its ports and its device row.
 */
#include "drivers/vendors/common/IO_Joystick.h"

#include "dialogs/DLG_Default.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"

#include <initializer_list>
#include <string>

namespace {

// The axes of a port: raw 0..65535 over -100..100, up counting positive.
void AddAxes(TIOPort& port, std::initializer_list<std::pair<const char*, AnsiString>> axes)
{
    for (const auto& [shortName, description] : axes) {
        TPin& pin = port.AddPin(description, shortName, -100, 100, true);
        pin.RawMax = 65535;
    }
    port.SetInputPort(true);
}

// Values go to the channels in list order, and surplus ones are passed over. The second has to be
// the Y axis, because it is turned round: raw 0 becomes -100 and is then negated to 100.
void SetAxes(TIOPort& port, std::initializer_list<Cardinal> raw)
{
    std::size_t i = 0;
    for (const Cardinal value : raw) {
        if (i < port.Pins.size())
            port.ChannelAt(i).SetRawValue(Integer(value));
        ++i;
    }
    if (port.Pins.size() > 1) {
        TPin& y = port.ChannelAt(1);
        y.SetValue(-y.Value);
    }
}

} // namespace

// ---- Polling

template <class Base>
void TJoystickPolledPort<Base>::SimStart()
{
    Base::SimStart();
    TJoystickPosition position;
    // Address is tested first, so no joystick is read for 0 or below. The position read here only
    // shows that the joystick answers and is thrown away; the first values come with a poll at
    // least 25 ms later.
    State.Disabled = this->Address <= 0 || !ReadJoystick(this->Address, position);
    State.LastPoll = GetTickCount();
}

template <class Base>
void TJoystickPolledPort<Base>::MachEsJetzt()
{
    if (State.Disabled)
        return;
    const Cardinal now = GetTickCount();
    // Unsigned: right across the wrap of the tick count.
    if (now - State.LastPoll < PollMs)
        return;
    // Set before the read, so a joystick that fails to answer is also asked no more often than
    // every 25 ms.
    State.LastPoll = now;
    TJoystickPosition position;
    // A joystick gone during the run leaves the channels as they were.
    if (ReadJoystick(this->Address, position))
        Apply(position);
}

// The template's bodies are visible in this unit only; these instantiations give other units that
// include the header something to link against.
template class TJoystickPolledPort<TAInPort>;
template class TJoystickPolledPort<TDInPort>;

// ---- The joystick's ports

TJoystickAInPort::TJoystickAInPort()
{
    PortName = ByLanguage<AnsiString>("Joystick-Achsen", "Joystick axes", "Axes joystick");
    AddAxes(*this, {{"X", ByLanguage<AnsiString>("X-Achse", "x-axis", "Axe-x")},
                    {"Y", ByLanguage<AnsiString>("Y-Achse", "y-axis", "Axe-y")},
                    {"Z", ByLanguage<AnsiString>("Z-Achse", "z-axis", "Axe-Z")}});
}

void TJoystickAInPort::Apply(const TJoystickPosition& position)
{
    SetAxes(*this, {position.Xpos, position.Ypos, position.Zpos});
}

TJoystickDInPort::TJoystickDInPort()
{
    PortName = ByLanguage<AnsiString>("Joystick-Buttons", "Joystick buttons", "Boutons joystick");
    clearPins();
    for (int b = 0; b < 4; ++b)
        AddPin("Button " + std::to_string(b + 1), "B" + std::to_string(b), 0, 5, false);
    SetInputPort(true);
}

void TJoystickDInPort::Apply(const TJoystickPosition& position)
{
    // Bit b of Buttons drives pin b: the value 5 sets the first and the third button, whose short
    // names are B0 and B2.
    for (std::size_t b = 0; b < Pins.size(); ++b)
        ChannelAt(b).SetLogic(position.Buttons & (Cardinal{1} << b));
}

// ---- The game pad's ports

TGamePadAchsenPort::TGamePadAchsenPort()
{
    PortName = Translate("Achsen");
    AddAxes(*this, {{"X", "X"}, {"Y", "Y"}, {"Z", "Z"}, {"U", "U"}, {"V", "V"}, {"R", "R"}});
}

void TGamePadAchsenPort::Apply(const TJoystickPosition& position)
{
    SetAxes(*this, {position.Xpos, position.Ypos, position.Zpos, position.Upos, position.Vpos, position.Rpos});
}

namespace {

enum : Cardinal { PovLeft = 27000, PovRight = 9000, PovUp = 0, PovDown = 18000 };

} // namespace

TGamePadSteuerPort::TGamePadSteuerPort()
{
    PortName = ByLanguage<AnsiString>("Steuerkreuz", "Point of view", "Position");
    clearPins();
    AddPin(Translate("Links"), "PL", 0, 5, false);
    AddPin(Translate("Rechts"), "PR", 0, 5, false);
    AddPin(Translate("Auf"), "PU", 0, 5, false);
    AddPin(Translate("Ab"), "PD", 0, 5, false);
    AddPin(Translate("Point of view"), "POV", 0, 5, false);
    SetInputPort(true);
}

void TGamePadSteuerPort::Apply(const TJoystickPosition& position)
{
    const Cardinal pov = position.POV;
    // The four directions match exact angles only: at 4500, between up and right, none of them is
    // on and the last channel shows 45.
    ChannelAt(0).SetLogic(pov == PovLeft);
    ChannelAt(1).SetLogic(pov == PovRight);
    ChannelAt(2).SetLogic(pov == PovUp);
    ChannelAt(3).SetLogic(pov == PovDown);
    // The angle in degrees; 655.35 while the hat is centred.
    ChannelAt(4).SetValue(Extended(pov) / 100);
}

TGamePadButtonPort::TGamePadButtonPort()
{
    PortName = Translate("Knöpfe"_ansi);
    clearPins();
    AddPin(Translate("Knöpfe"_ansi), "BTN", 0, 5, false);
    SetInputPort(true);
}

void TGamePadButtonPort::Apply(const TJoystickPosition& position)
{
    // Button 1 = 1, button 2 = 2, button 3 = 4 ...
    ChannelAt(0).SetValue(position.Buttons);
}

// ---- The devices

namespace {

const TDeviceRow Rows[] = {
    {.Class = DeviceRowClass<TJoystick>("TJoystick"),
     .PortName = {"Joystick-Interface", "Joystick interface", "Interface joystick"},
     .Praefix = "JS",
     .BiboName = {"Joystick"},
     .Beschriftung = {"Joystick"},
     .HelpContext = 18775,
     .OlderName = "TBTJoystick"},
    {.Class = DeviceRowClass<TGamePad>("TGamePad"),
     .PortName = {"GamePad"},
     .Praefix = "JS",
     .BiboName = {"GamePad"},
     .Beschriftung = {"GamePad"},
     .HelpContext = 18776},
};

template <class... Ports>
std::vector<std::unique_ptr<TIOPort>> MakePorts()
{
    // The comma fold adds the ports in the order of the template arguments, which becomes the
    // channel order. An initializer list would not do, since a unique_ptr cannot be copied out of
    // one.
    std::vector<std::unique_ptr<TIOPort>> ports;
    (ports.push_back(std::make_unique<Ports>()), ...);
    return ports;
}

// The joysticks found now by name; the record keeps the number behind the
// entry. A number whose joystick is absent shows no entry and is kept.
const std::vector<AnsiString>& JoystickChoices(const TIOPort& device)
{
    // One list serves all devices: the returned reference holds the names of the device asked last
    // and changes with the next call. The names keep the order of JoystickList, because the
    // field's Get and Set use the same index.
    static std::vector<AnsiString> names;
    names.clear();
    for (const TDeviceChoice& choice : static_cast<const TJoystick&>(device).JoystickList)
        names.push_back(choice.Name);
    return names;
}

const TDeviceField JoystickFields[] = {
    {.Access = {.Get = [](const TIOPort& device) -> Integer {
                    const std::vector<TDeviceChoice>& list = static_cast<const TJoystick&>(device).JoystickList;
                    for (std::size_t i = 0; i < list.size(); ++i)
                        if (list[i].Number == device.Address)
                            return Integer(i);
                    // An absent joystick matches no entry. Set ignores -1, so handing it back
                    // leaves the number as it was.
                    return -1;
                },
                .Set =
                    [](TIOPort& device, Integer entry) {
                        const std::vector<TDeviceChoice>& list = static_cast<TJoystick&>(device).JoystickList;
                        if (entry >= 0 && entry < Integer(list.size()))
                            device.Address = list[std::size_t(entry)].Number;
                    }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Joystick"},
     .Width = 130,
     .Choices = JoystickChoices},
};

} // namespace

std::vector<const TDeviceRow*> JoystickRows()
{
    return DeviceRowList(Rows);
}

TJoystick::TJoystick() : TJoystick(Rows[0]) {}

TJoystick::TJoystick(const TDeviceRow& row) : TJoystick(row, MakePorts<TJoystickAInPort, TJoystickDInPort>()) {}

TJoystick::TJoystick(const TDeviceRow& row, std::vector<std::unique_ptr<TIOPort>> ports) : TIOInterface(row)
{
    // The ports must be in place before the pin list is built. Address 0 leaves polling disabled
    // until a joystick is chosen.
    Ports = std::move(ports);
    BuildPinList();
    InputCount = 0;
    Address = 0;
    updatePorts();
}

void TJoystick::getKonfigData()
{
    TIOInterface::getKonfigData();
    // The member hides the function of the same name, hence the leading colons. While no joystick
    // is found the list stays empty, and the search is repeated at the next call.
    if (JoystickList.empty())
        JoystickList = ::JoystickList();
    std::vector<TIOPort*> ports;
    for (const auto& port : Ports)
        ports.push_back(port.get());
    PinPortDlg().PinEdit->SetPortliste(ports);
}

std::span<const TDeviceField> TJoystick::Fields() const
{
    return JoystickFields;
}

void TJoystick::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteString(section, "Name", PortName);
    ini.WriteInteger(section, "Joystick#", Address);
}

void TJoystick::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    // A record without the key gives 0, no joystick.
    Address = ini.ReadInteger(section, "Joystick#", 0);
    updatePorts();
}

TGamePad::TGamePad() : TGamePad(Rows[1]) {}

TGamePad::TGamePad(const TDeviceRow& row)
    : TJoystick(row, MakePorts<TGamePadAchsenPort, TGamePadSteuerPort, TGamePadButtonPort>())
{
}
