/*
 * Turns pin values into single command characters and the modules' answers into pin values. Each
 * step works on one channel or relay. The relay port moves on after each one, while an input
 * channel of the DLP-IO8 sends its request in one step and keeps the turn until its answer is
 * taken, because the answer bytes do not name their channel. The settings from the channel page
 * are kept in the pins, where Turn and DLPAnswerValue read them.
 */
#include "drivers/vendors/dlp/IO_DLP.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/ChannelFields.h"
#include "hardware/framework/DLG_PinPort.h"

namespace {

// The command characters of channel 1 .. 8.
constexpr char DLPOn[] = "12345678";
constexpr char DLPOff[] = "QWERTYUI";
// The three request strings are indexed by the zero-based channel like the two above, so each
// needs eight characters in channel order. Channel 3 has index 2 and is asked with "D" for
// digital, "C" for analogue and "-" for temperature.
constexpr char DLPReadDigital[] = "ASDFGHJK";
constexpr char DLPReadAnalog[] = "ZXCVBNM,";
constexpr char DLPReadTemperature[] = "90-=OP[]";

// The module row with one more flag. The TDLPModule constructor gets only the inner TDeviceRow and
// reaches the flag through FamilyRow, so a row handed to it must be part of a TDLPRow.
struct TDLPRow {
    TModuleRow Module;
    bool Relays = false;
};

const TDLPRow DLPDeviceRows[] = {
    {.Module = {.Device = {.Class = DeviceRowClass<TDLPModule>("TDLP_IO8"),
                           .PortName = {"DLP-IO8"},
                           .Praefix = "DLPIO8-",
                           .BiboName = {"DLP-IO8"},
                           .Beschriftung = {"DLP-IO8"},
                           .HelpContext = 37220},
                .Line = {.Baud = 115200},
                .ComInteger = true}},
    {.Module = {.Device = {.Class = DeviceRowClass<TDLPModule>("TDLP_IOR4"),
                           .PortName = {"DLP-IOR4"},
                           .Praefix = "IOR4-",
                           .BiboName = {"DLP-IOR4"},
                           .Beschriftung = {"DLP-IOR4"},
                           .HelpContext = 37220},
                .Line = {.Baud = 9600},
                .ComInteger = true},
     .Relays = true},
};

AnsiString DLPChannelsCaption()
{
    return ByLanguage("Kanäle"_ansi, "Channels", "Canaux");
}

// Comm is tested first, so a port without a line object is never dereferenced. Every use of
// Transport() in the two ports sits behind this check.
bool Assigned(const TSerialPort& port)
{
    return port.Comm && port.Comm->Port() != NoPort;
}

} // namespace

std::vector<const TDeviceRow*> DLPRows()
{
    return DeviceRowList(DLPDeviceRows);
}

// Turns raw answer bytes into a pin value without touching port or pin. Bytes beyond the mode's
// length are ignored.
std::optional<Extended> DLPAnswerValue(Byte mode, Integer sensor, Integer unit, const TDeviceBytes& answer)
{
    const std::size_t length = mode == DLPDigital ? 1 : 2;
    if (answer.Size() < length)
        return std::nullopt;
    const auto byte = [&](std::size_t i) { return answer[i]; };
    if (mode == DLPDigital)
        return byte(0) != 0 ? 5.0L : 0.0L;
    // A mode that is neither digital nor temperature counts as analogue, the same fallback as in
    // Turn's choice of request. The high byte comes first: the bytes 2 and 0 give 512 * 5 / 1023,
    // about 2.50 V, and 3 and 255 give the full 5 V.
    if (mode != DLPTemperature)
        return (byte(0) * 256 + byte(1)) * 5.0L / 1023;
    // Here the low byte comes first, and the cast to 16 signed bits keeps temperatures below zero
    // negative: 0xFF 0xFF is -1, not 65535.
    const auto raw = static_cast<std::int16_t>(byte(0) | byte(1) << 8);
    // Sensor 2 counts in sixteenths of a degree, the other two in halves. The bytes 0x91 0x01 are
    // 401, which is 25.0625 °C for sensor 2; 0x32 0x00 is 50, which is 25 °C for the others and 77
    // with unit 1.
    const Extended celsius = raw / (sensor == 2 ? 16.0L : 2.0L);
    return unit == 1 ? celsius * 1.8L + 32 : unit == 2 ? celsius + 273.15L : celsius;
}

// ---- TDLP_IO8Port

TDLP_IO8Port::TDLP_IO8Port()
{
    PortName = DLPChannelsCaption();
    const AnsiString channel = ByLanguage("Kanal ", "Channel ", "Canal ");
    // The pins are added in channel order because Channel indexes both them and the command
    // strings.
    for (Integer n = 1; n <= 8; ++n)
        AddPin(channel + std::to_string(n), "CH" + std::to_string(n), 0.0L, 5.0L, true);
    SetInputPort(true);
}

void TDLP_IO8Port::SimStart()
{
    TSerialPort::SimStart();
    ReplyWait.Start();
    if (!Assigned(*this))
        return;
    Transport().Purge();
    // The literal is a single backslash character. It goes out before the first channel request of
    // the run.
    Transport().Write(TDeviceBytes::FromText("\\"));
    // Only temperature channels keep three readings for the median; the others get 0. The depth is
    // set here, so a mode changed on the settings page counts from the next start.
    for (const auto& pin : Pins)
        pin->HistoryDepth = pin->ChannelMode == DLPTemperature ? 3 : 0;
}

void TDLP_IO8Port::MachEsJetzt()
{
    if (!Assigned(*this))
        return;
    TComTransport line = Transport();
    // ReplyWait wraps the step, so its handling of a missing answer surrounds Turn, which itself
    // keeps no clock.
    ReplyWait.Turn(line, [this] { Turn(); });
}

void TDLP_IO8Port::Turn()
{
    TPin& pin = ChannelAt(Channel);
    const auto c = static_cast<std::size_t>(Channel);
    // A disabled channel reads 0 and costs one step without traffic. With a request still open it
    // is not skipped: the answer has to be taken first, or the next channel would read it as its
    // own.
    if (pin.DriverInts[DLPDisabledInt] == 1 && !ReplyWait.Awaiting()) {
        pin.SetValue(0.0L);
        Next();
        return;
    }
    if (pin.Direction == PinHardwareOutput) {
        const bool high = pin.GetLogic();
        // LastLevel holds the level last sent, so an unchanged output causes no traffic. No answer
        // is awaited after the write, and the turn passes on in the same step.
        if (Byte(high) != pin.LastLevel) {
            pin.LastLevel = high;
            Transport().Write(TDeviceBytes::Of(high ? DLPOn[c] : DLPOff[c]));
        }
        Next();
        return;
    }
    // First half of an input's turn: send the request and leave. Channel stays as it is, so the
    // following steps come back to this pin for the answer.
    if (!ReplyWait.Awaiting()) {
        const char* requests = pin.ChannelMode == DLPDigital       ? DLPReadDigital
                               : pin.ChannelMode == DLPTemperature ? DLPReadTemperature
                                                                   : DLPReadAnalog;
        Transport().Write(TDeviceBytes::Of(requests[c]));
        ReplyWait.Await();
        return;
    }
    const std::size_t length = pin.ChannelMode == DLPDigital ? 1 : 2;
    TComTransport line = Transport();
    // Returns without reading while the answer is incomplete, so the first byte of a two-byte
    // answer stays in the line's buffer until the second is there.
    if (line.Available() < static_cast<Integer>(length))
        return;
    // More than one answer's bytes (but copies of it): which of them answer
    // this request is unknown, so the channel is asked again.
    const std::optional<TDeviceBytes> answer = ReplyWait.ReadRest(line, {}, length, length);
    // Without a usable answer the pin keeps its value and the channel keeps its turn.
    if (!answer)
        return;
    if (const std::optional<Extended> value =
            DLPAnswerValue(pin.ChannelMode, pin.DriverInts[DLPSensorInt], pin.DriverInts[DLPUnitInt], *answer))
        pin.SetValue(*value);
    // The wait must be closed before the turn passes; otherwise the next channel would skip its
    // request and look for an answer it never asked for.
    ReplyWait.Taken();
    Next();
}

// ---- TDLP_IOR4Port

TDLP_IOR4Port::TDLP_IOR4Port()
{
    PortName = DLPChannelsCaption();
    const AnsiString relay = Translate("Relais") + " ";
    for (Integer n = 1; n <= 4; ++n)
        AddPin(relay + std::to_string(n), "RL" + std::to_string(n), 0.0L, 5.0L, false);
    SetInputPort(false);
}

void TDLP_IOR4Port::SimStart()
{
    TSerialPort::SimStart();
    if (Assigned(*this))
        Transport().Purge();
}

void TDLP_IOR4Port::MachEsJetzt()
{
    if (!Assigned(*this))
        return;
    const auto r = static_cast<std::size_t>(Relay);
    TPin& pin = ChannelAt(r);
    const bool high = pin.GetLogic();
    // Only a changed level is written. Relay 4 has index 3 and gets "4" for on and "R" for off;
    // the last four characters of both strings are not used here.
    if (Byte(high) != pin.LastLevel) {
        pin.LastLevel = high;
        Transport().Write(TDeviceBytes::Of(high ? DLPOn[r] : DLPOff[r]));
    }
    // One relay per step, so a full round takes four steps, and a pulse shorter than that can pass
    // without being sent.
    Relay = (Relay + 1) % 4;
}

// ---- TDLPModule

TDLPModule::TDLPModule() : TDLPModule(DLPDeviceRows[0].Module.Device) {}

TDLPModule::TDLPModule(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    // The port has to exist before BuildPinList runs. The row alone decides which of the two it
    // is.
    if (FamilyRow<TDLPRow>(row).Relays)
        Ports.push_back(std::make_unique<TDLP_IOR4Port>());
    else
        Ports.push_back(std::make_unique<TDLP_IO8Port>());
    BuildPinList();
    Address = 0;
    updatePorts();
}

void TDLPModule::getKonfigData()
{
    TSerialModule::getKonfigData();
    // Relays have no mode, sensor or unit, so the channel pages are offered for the DLP-IO8 only.
    if (FamilyRow<TDLPRow>(*Row()).Relays)
        return;
    SetPinEditorPorts(Ports);
    OfferChannelPages();
}

void TDLPModule::applyKonfigData()
{
    TSerialModule::applyKonfigData();
    BuildPinList();
}

namespace {

// The channel's page: the rows its mode has, none while it is disabled.
enum { DLPModeRow, DLPDirectionRow, DLPSensorRow, DLPUnitRow, DLPOffRow };

// State of a row that belongs to one mode: active only while the channel is enabled and the page
// shows that mode.
TChannelRowState DLPRowOfMode(const TChannelPage& page, Integer mode)
{
    return {page[DLPOffRow] == 0 && page[DLPModeRow] == mode, {}};
}

// The order of the entries must match the row enum above, since the Follow functions look up other
// rows by those indexes. The disabling tick is therefore last, at DLPOffRow.
const TChannelField DLPChannelFields[] = {
    {.Caption = {"Modus", "Mode", "Mode"},
     .Choices = [](const TIOPort&, const TPin&) {
         // The position in the list is the stored mode, so the order must stay that of DLPAnalog,
         // DLPDigital and DLPTemperature.
         return std::vector<AnsiString>{Translate("Analog"), Translate("Digital"), Translate("Temperatur")};
     },
     .Get = [](const TPin& channel) {
         return channel.ChannelMode <= DLPTemperature ? Integer(channel.ChannelMode) : Integer(DLPAnalog);
     },
     .Set = [](TPin& channel, Integer mode) { channel.ChannelMode = static_cast<Byte>(std::clamp(mode, 0, 2)); },
     .Follow = [](const TChannelPage& page) { return TChannelRowState{page[DLPOffRow] == 0, {}}; }},
    {.Caption = {"Richtung", "Direction", "Direction"},
     .Choices = [](const TIOPort&, const TPin&) {
         return std::vector<AnsiString>{Translate("Eingang"), Translate("Ausgang")};
     },
     .Get = [](const TPin& channel) { return Integer(channel.Direction == PinHardwareOutput); },
     // After the mode: only a digital channel is an output.
     .Set = [](TPin& channel, Integer direction) {
         channel.Direction =
             channel.ChannelMode == DLPDigital && direction == 1 ? PinHardwareOutput : PinHardwareInput;
     },
     .Follow = [](const TChannelPage& page) {
         TChannelRowState state = DLPRowOfMode(page, DLPDigital);
         // Outside digital mode the row falls back to 0, input, matching what Set would store.
         if (page[DLPModeRow] != DLPDigital)
             state.Value = 0;
         return state;
     }},
    {.Caption = {"Sensor", "Sensor", "Capteur"},
     .Choices = [](const TIOPort&, const TPin&) { return std::vector<AnsiString>{"DS1820", "DS18S20", "DS18B20"}; },
     .Get = [](const TPin& channel) { return std::clamp(channel.DriverInts[DLPSensorInt], 0, 2); },
     .Set = [](TPin& channel, Integer sensor) { channel.DriverInts[DLPSensorInt] = sensor; },
     .Follow = [](const TChannelPage& page) { return DLPRowOfMode(page, DLPTemperature); }},
    {.Caption = {"Einheit", "Unit", "Unité"_ansi},
     .Choices = [](const TIOPort&, const TPin&) {
         // The position is the unit number DLPAnswerValue tests: 1 converts to Fahrenheit, 2 adds
         // 273.15, anything else stays Celsius.
         return std::vector<AnsiString>{"°C"_ansi, "°F"_ansi, "°K"_ansi};
     },
     .Get = [](const TPin& channel) { return std::clamp(channel.DriverInts[DLPUnitInt], 0, 2); },
     .Set = [](TPin& channel, Integer unit) { channel.DriverInts[DLPUnitInt] = unit; },
     .Follow = [](const TChannelPage& page) { return DLPRowOfMode(page, DLPTemperature); }},
    DisableChannelTick<DLPDisabledInt>,
};

} // namespace

bool TDLPModule::ConfigureChannel(TPin& channel)
{
    return EditChannelFields(*this, channel, DLPChannelFields);
}
