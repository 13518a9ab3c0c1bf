/*
 * Turns the text lines of serial sensors into pin values. In each step a port feeds received bytes
 * into its LineBuffer, takes at most one complete line and decodes it: the HYGROSENS ports read
 * hex digits at fixed places, the thermometer port a number as text. The HYGROSENS ports only
 * listen, while the thermometer is asked by a timer that runs from SimStart to SimStop. The
 * temperature system also keeps state between lines, because an 'I' line chooses the channel for
 * the 'V' lines after it. The device classes put the matching port at the head of Ports and
 * rebuild the pin list whenever pins change.
 */
#include "drivers/vendors/common/IO_SensorSystems.h"

#include "dialogs/PropEditors.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/AnsiUtf8.h"
#include "platform/DeviceBytes.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr TModuleLine HygrosensLine = {.Baud = 4800};

const char* SensorLineRecord()
{
    return ByLanguage<const char*>("des Sensorsystems", "of the sensor system", "du système de capteurs"_ansi);
}

// The channel count (the port's record holds the channels): its row makes
// the channels at once, so the pins editor shows them before the settings
// are confirmed; Cancel brings the old ones back.
const TDeviceField HT_Temp16Fields[] = {
    {.Access = {.Get = [](const TIOPort& device) {
                    // The number of pins is itself the setting; no second count exists that could
                    // disagree with it.
                    return Integer(static_cast<const THT_Temp16&>(device).Port().Pins.size());
                },
                .Set = [](TIOPort& device, Integer count) {
                    static_cast<THT_Temp16&>(device).Port().SetChannelCount(count);
                }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Kanäle"_ansi, "Channels", "Canaux"},
     .Min = 1,
     .Max = THT_Temp16AInPort::MaxChannels,
     .Changed =
         [](TIOPort& device, Integer count) {
             auto& system = static_cast<THT_Temp16&>(device);
             system.Port().SetChannelCount(count);
             // The pins have just been added or removed, so the list is rebuilt before the editor
             // is given the ports.
             system.BuildPinList();
             SetPinEditorPorts(system.Ports);
         }},
};

// The default constructors pick their row by index, Rows[0] to Rows[3], so a row moved or inserted
// here needs those indexes changed too.
const TModuleRow Rows[] = {
    {.Device = {.Class = DeviceRowClass<THT_Temp16>("THT_Temp16"),
                .PortName = {"HYGROSENS\rTemperatursystem", "HYGROSENS\rtemperature system",
                             "Température sys.\rHYGROSENS"_ansi},
                .Praefix = "Tmp",
                .BiboName = {"HYGROSENS\rTemperatursystem", "HYGROSENS\rtemperature system",
                             "Température sys.\rHYGROSENS"_ansi},
                .Beschriftung = {"HYGROSENS Temp."},
                .HelpContext = 18830,
                .OlderName = "TBTHT_Temp16"},
     .Line = HygrosensLine},
    {.Device = {.Class = DeviceRowClass<THT_Feuchte>("THT_Feuchte"),
                .PortName = {"HYGROSENS"},
                .Praefix = "HTF",
                .BiboName = {"HYGROSENS Feuchte-\rTemperatursensor", "HYGROSENS humidity-\rtemperature sens.",
                             "Capteur humidité-\rtempérature HYGROSENS"_ansi},
                .Beschriftung = {"HTF"},
                .HelpContext = 18830,
                .OlderName = "TBTHT_Feuchte"},
     .Line = HygrosensLine},
    {.Device = {.Class = DeviceRowClass<THT_Wetter>("THT_Wetter"),
                .PortName = {"HYGROSENS Wetter", "HYGROSENS Weather", "HYGROSENS Météo"_ansi},
                .Praefix = "HSW",
                .BiboName = {"HYGROSENS\rWetter", "HYGROSENS\rWeather", "HYGROSENS\rMétéo"_ansi},
                .Beschriftung = {"HYGROSENS Wetter", "HYGROSENS Weather", "HYGROSENS Météo"_ansi},
                .ListAtEnd = 1},
     .Line = HygrosensLine},
    {.Device = {.Class = DeviceRowClass<TP500>("TP500"),
                .PortName = {"Dostmann Thermometer", "Dostmann thermometer", "Thermomètre Dostmann"_ansi},
                .Praefix = "TMP-",
                .BiboName = {"Dostmann\rThermometer", "Dostmann\rthermometer", "Thermomètre\rDostmann"_ansi},
                .Beschriftung = {"TMP"},
                .ListAtEnd = 1,
                .OlderName = "TBTP500"},
     .Line = {.Baud = 2400, .StopBits = TStopBits::_2}},
};

// Four hex digits from character `from` (counted from 1) as a number; digits
// past the end of the line count as none.
Word HexAt(const TDeviceBytes& line, std::size_t from, std::size_t count)
{
    // The start is checked before Part is called. HexAt(line, 4, 4) reads line[3] to line[6],
    // which is why the parsers ask for at least seven characters.
    return from - 1 < line.Size() ? HexToWord(line.Part(from - 1, count).Text()) : 0;
}

Extended Signed(Word w)
{
    // The word is read as two's complement: FF38 is 65336 unsigned but -200 here. The result is an
    // Extended, so the callers' divisions keep their fraction.
    return static_cast<int16_t>(w);
}

struct TWeatherChannel {
    const char* Description;
    const char* ShortName;
    Extended Min;
    Extended Max;
};

// The order is the station's channel numbering: channel n of a 'V' line goes to entry n - 1, and
// the switch in ParseLine scales by the same numbers.
const TWeatherChannel WeatherChannels[] = {
    {"Air temperature [°C]"_ansi, "TA", -300, 300},
    {"Rel. humidity [%]", "RH", 0, 100},
    {"Dew point [°C]"_ansi, "TD", -300, 300},
    {"Abs. humidity [g/m3]", "AH", 0, 100},
    {"Light1/AUX1 [Lx]", "L1", 0, 65535},
    {"Light2/AUX2 [Lx]", "L2", 0, 65535},
    {"Light3/AUX3 [Lx]", "L3", 0, 65535},
    {"Light4/AUX4 [Lx]", "L4", 0, 65535},
    {"Air pressure [Pa]", "PA", 0, 1000000},
};

} // namespace

std::vector<const TDeviceRow*> SensorSystemRows()
{
    return DeviceRowList(Rows);
}

// ---- Line assembly

void THygrosensLinePort::MachEsJetzt()
{
    TComTransport line = Transport();
    if (!line.IsOpen())
        return;
    // A line already complete is parsed also in a step that brings no new
    // bytes: it would otherwise wait for the sensor's next line.
    Lines.FeedText(line, LineBuffer, &Refused);
    // One line is taken per step, so further complete lines wait in the buffer for the following
    // steps. Inside this block the name stands for the text line and hides the transport.
    if (const std::optional<TDeviceBytes> line = Lines.Take(LineBuffer, &Refused))
        ParseLine(*line);
}

void THygrosensLinePort::SimStart()
{
    TSerialPort::SimStart();
    Refused.Start();
}

std::optional<TRefusedReport> THygrosensLinePort::RefusedReport()
{
    return Refused.Report(SensorLineRecord());
}

// A port type without its own ParseLine takes its lines off the buffer and drops them.
void THygrosensLinePort::ParseLine(const TDeviceBytes&) {}

// ---- The temperature system

THT_Temp16AInPort::THT_Temp16AInPort()
{
    PortName = ByLanguage("Temperatursensoren", "Temperature sensors", "Capteurs température"_ansi);
    SetChannelCount(20);
}

// Pins are added and removed only at the end, so the channels that remain keep their descriptions
// and with them their sensor ids. Going from 20 to 22 adds T21 and T22.
void THT_Temp16AInPort::SetChannelCount(Integer n)
{
    while (static_cast<Integer>(Pins.size()) < n) {
        const std::string k = std::to_string(Pins.size() + 1);
        TPin& pin = AddPin("Sensor " + k, "T" + k, -55.0L, 125.0L, false);
        pin.RawMax = 65535;
    }
    // The lower bound of 0 ends the loop for a negative count, which would otherwise call pop_back
    // on an empty list.
    while (static_cast<Integer>(Pins.size()) > std::max(n, 0))
        Pins.pop_back();
    SetInputPort(true);
}

void THT_Temp16AInPort::SimStart()
{
    // With -1 no sensor is chosen, so values that arrive before the first 'I' line of a run are
    // not credited to the last sensor of the run before.
    CurrentSensor = -1;
    THygrosensLinePort::SimStart();
}

// An 'I' line names a sensor and sets CurrentSensor; a 'V' line carries a value but is not matched
// to a sensor by itself, so it belongs to the latest 'I' line. A '#' in a description marks the
// channel as taken.
void THT_Temp16AInPort::ParseLine(const TDeviceBytes& line)
{
    if (line.Size() < 7)
        return;
    if (line[0] == 'I') {
        // The sensor's id is kept in its channel's description: shown text.
        const AnsiString id = line.Part(7, 12).Text();
        // Cleared before the search, so that if the id gets no channel, its values do not land on
        // the previous sensor's pin.
        CurrentSensor = -1;
        // A line without an id names no sensor (an empty id would be found
        // in every description).
        if (id.empty())
            return;
        // All channels are searched for the id before a free one is given away, so a known sensor
        // keeps its place even when an earlier channel is free. The id may stand anywhere within
        // the description.
        for (std::size_t i = 0; i < Pins.size(); ++i) {
            AnsiString& description = ChannelAt(i).Description;
            if (description.find(id) == AnsiString::npos)
                continue;
            // A '?' leaves the channel open to other sensors; now that its sensor has reported,
            // the '#' keeps the second loop from giving it away.
            std::replace(description.begin(), description.end(), '?', '#');
            CurrentSensor = static_cast<Integer>(i);
            return;
        }
        // A new sensor takes the first channel without '#', and its whole description is replaced.
        // When every channel is taken, CurrentSensor stays -1 and the sensor's values are dropped.
        for (std::size_t i = 0; i < Pins.size(); ++i) {
            if (ChannelAt(i).Description.find('#') != AnsiString::npos)
                continue;
            ChannelAt(i).Description = "#" + id;
            CurrentSensor = static_cast<Integer>(i);
            return;
        }
    } else if (line[0] == 'V') {
        // The value is in signed hundredths of a degree: 0929 is 2345 and gives 23.45, FF38 gives
        // -2.
        if (TPin* pin = PinAt(CurrentSensor))
            pin->SetValue(Signed(HexAt(line, 4, 4)) / 100);
    }
}

THT_FeuchteAInPort::THT_FeuchteAInPort()
{
    PortName = ByLanguage("Feuchte/Temperatursensor", "Humidity/temperature sensor",
                          "Capteur Humidité/température"_ansi);
    clearPins();
    // ParseLine addresses these pins by position, temperature at 0 and humidity at 1, so their
    // order must stay.
    AddPin(ByLanguage("Temperatur", "Temperature", "Température"_ansi), "T", -55.0L, 125.0L, false);
    AddPin(ByLanguage("Feuchte", "Humidity", "Humidité"_ansi), ByLanguage("F", "H", "H"), 0.0L, 100.0L, false);
    SetInputPort(true);
}

void THT_FeuchteAInPort::ParseLine(const TDeviceBytes& text)
{
    std::size_t start = 0;
    while (start < text.Size() && text[start] <= ' ')
        ++start;
    // The positions and the length check below count from the first character after the leading
    // blanks and control characters.
    const TDeviceBytes line = text.Part(start);
    if (line.Size() < 7 || line[0] != 'V')
        return;
    const Byte channel = static_cast<Byte>(HexAt(line, 2, 2));
    const Extended w = Signed(HexAt(line, 4, 4));
    if (channel == 1) {
        if (TPin* pin = PinAt(0))
            pin->SetValue(w / 100);
    } else if (channel == 2) {
        // Humidity comes in steps of 1/200 percent, half the size of the temperature's steps: 2710
        // is 10000 and gives 50.
        if (TPin* pin = PinAt(1))
            pin->SetValue(w / 200);
    }
}

// ---- The weather station

THT_WetterAInPort::THT_WetterAInPort()
{
    PortName = Translate("Kanäle"_ansi);
    for (const TWeatherChannel& channel : WeatherChannels)
        AddPin(AnsiString(channel.Description), channel.ShortName, channel.Min, channel.Max, false);
    SetInputPort(true);
}

// The eight digits from the fourth character on are the bits of a single-precision float, high
// word first: 47C5E680 gives 101325 Pa. Rounding leaves infinity and NaN as they are, so the
// caller has to test for them.
Extended WeatherPressure(const TDeviceBytes& line)
{
    // The cast comes before the shift because a Word would be promoted to a signed int, where a
    // set top bit does not fit.
    const uint32_t bits = static_cast<uint32_t>(HexAt(line, 4, 4)) << 16 | HexAt(line, 8, 4);
    return std::nearbyint(static_cast<Extended>(std::bit_cast<float>(bits)));
}

void THT_WetterAInPort::ParseLine(const TDeviceBytes& line)
{
    if (line.Size() < 7 || line[0] != 'V')
        return;
    const Byte channel = static_cast<Byte>(HexAt(line, 2, 2));
    // Kept unsigned here, because the light channels use the full range: 9C40 is 40000, but would
    // be -25536 as a signed value. Channels that can go negative convert it themselves.
    const Word w = HexAt(line, 4, 4);
    // Channel 0 has to leave here, since channel - 1u would wrap round to a huge index.
    if (channel == 0 || channel > Pins.size())
        return;
    Extended value = 0;
    switch (channel) {
    case 1:
    case 3:
        value = Signed(w) / 100;
        break;
    case 2:
        value = Signed(w) / 200;
        break;
    // Absolute humidity is in unsigned hundredths: 04D2 is 1234 and gives 12.34.
    case 4:
        value = Extended(w) / 100;
        break;
    case 9:
        // The pressure needs eight digits; a shorter line carries none, and
        // neither does a pattern that is no number.
        if (line.Size() < 11)
            return;
        value = WeatherPressure(line);
        if (!std::isfinite(value))
            return;
        break;
    // The light channels 5 to 8 are passed on unscaled.
    default:
        value = w;
        break;
    }
    ChannelAt(channel - 1u).SetValue(value);
}

// ---- The thermometer

TP500InPort::TP500InPort() : RequestTimer(1000, [this] { Request(); })
{
    PortName = ByLanguage("Temperaturfühler"_ansi, "Temperature sensors", "Capteurs de température"_ansi);
    AddPin(ByLanguage("Temperatur 1", "Temperature 1", "Température 1"_ansi), "T1", 0.0L, 5.0L, false);
    SetInputPort(true);
}

// Called by RequestTimer. It only sends; the answer is collected byte by byte in MachEsJetzt.
void TP500InPort::Request()
{
    if (Transport().IsOpen())
        Transport().Write(TDeviceBytes::FromText("A"));
}

void TP500InPort::MachEsJetzt()
{
    Byte value = 0;
    // At most one byte is read per step, so an answer needs as many steps as it has characters.
    // ReadByte is not reached while the line is closed.
    if (!Transport().IsOpen() || !Transport().ReadByte(value))
        return;
    Lines.Feed(LineBuffer, TDeviceBytes::Of(value), &Refused);
    // A single byte completes at most one line, so taking once per byte is enough.
    const std::optional<TDeviceBytes> line = Lines.Take(LineBuffer, &Refused);
    if (!line)
        return;
    if (TPin* pin = PinAt(0))
        pin->SetValue(ParseValueText(*line));
}

void TP500InPort::SimStart()
{
    TSerialPort::SimStart();
    Refused.Start();
}

std::optional<TRefusedReport> TP500InPort::RefusedReport()
{
    return Refused.Report(SensorLineRecord());
}

// ---- THT_Temp16

THT_Temp16::THT_Temp16() : THT_Temp16(Rows[0].Device) {}

THT_Temp16::THT_Temp16(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    Ports.push_back(std::make_unique<THT_Temp16AInPort>());
    InputCount = 0;
    BuildPinList();
    updatePorts();
}

std::span<const TDeviceField> THT_Temp16::Fields() const
{
    return HT_Temp16Fields;
}

TSpinPropEditor* THT_Temp16::ChannelRow() const
{
    // The result can be null, so both getKonfigData methods test it before locking the row.
    return FieldEditor<TSpinPropEditor>(HT_Temp16Fields[0]);
}

void THT_Temp16::getKonfigData()
{
    TSerialModule::getKonfigData();
    // The channels (and the sensors tied to them) change only between runs.
    if (ChannelRow() && (IsSimulating || IsCompiledRun))
        ChannelRow()->SetRowEnabled(false);
}

void THT_Temp16::applyKonfigData()
{
    TSerialModule::applyKonfigData();
    // The base class stores the channel count through the field's Set, which changes the pins but
    // not the pin list.
    BuildPinList();
}

// ---- THT_Feuchte

THT_Feuchte::THT_Feuchte() : THT_Feuchte(Rows[1].Device) {}

THT_Feuchte::THT_Feuchte(const TDeviceRow& row) : THT_Temp16(row)
{
    // The base constructor has already made a temperature port with 20 channels; it must go first
    // so that the two-pin port becomes the first one.
    clearPorts();
    Ports.push_back(std::make_unique<THT_FeuchteAInPort>());
    InputCount = 0;
    BuildPinList();
    updatePorts();
}

void THT_Feuchte::getKonfigData()
{
    THT_Temp16::getKonfigData();
    // This sensor has exactly two pins, so the inherited channel count is locked at all times, not
    // just during a run.
    if (ChannelRow())
        ChannelRow()->SetRowEnabled(false);
}

// ---- THT_Wetter

THT_Wetter::THT_Wetter() : THT_Wetter(Rows[2].Device) {}

THT_Wetter::THT_Wetter(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    Ports.push_back(std::make_unique<THT_WetterAInPort>());
    InputCount = 0;
    BuildPinList();
    updatePorts();
}

// ---- TP500

TP500::TP500() : TP500(Rows[3].Device) {}

TP500::TP500(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    Ports.push_back(std::make_unique<TP500InPort>());
    InputCount = 0;
    BuildPinList();
    updatePorts();
}

void TP500::SimStart()
{
    TSerialModule::SimStart();
    TComTransport line = Port().Transport();
    // Without an open line the timer is not started, and no requests are made in this run.
    if (!line.IsOpen())
        return;
    line.SetRTS(true);
    line.SetDTR(false);
    Port().RequestTimer.SetEnabled(true);
    // Half a line left from an earlier run would otherwise be joined to the first answer.
    Port().LineBuffer.Clear();
}

void TP500::SimStop()
{
    // The requests end before the base class stops the device.
    Port().RequestTimer.SetEnabled(false);
    TSerialModule::SimStop();
}
