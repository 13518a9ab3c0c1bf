#include "drivers/vendors/pollin/IO_Pollin_AVR_NET_IO.h"

#include "engine/AnsiLiteral.h"
#include "engine/ByteDefinition.h"
#include "engine/Language.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <charconv>
#include <chrono>
#include <string>

namespace {

const TDeviceRow AvrNetIoRowTable[] = {
    {.Class = DeviceRowClass<TNetAVRTCP>("TNetAVRTCP"),
     .PortName = {"AVR-NET-IO"},
     .Praefix = "AVRNETIO-",
     .BiboName = {"Pollin\rAVR-NET-IO"},
     .Beschriftung = {"AVR-NET-IO"},
     .HelpContext = 37310},
};

constexpr Integer AvrMaxRequestDelay = 1000;
constexpr Integer AvrMaxVref = 6000;

// The connection's rows (the TCP device's record holds them), then the
// record after the TCP device's: the time for a turn of the three ports.
// The options rows show the analogue port's reference voltage with it.
const TDeviceField NetAvrFields[] = {
    {.Place = TFieldPlace::Heading, .Caption = {"TCP"}},
    PureTcpHostRow,
    PureTcpPortRow,
    {.Place = TFieldPlace::Heading, .Caption = {"Optionen", "Options", "Options"}},
    {.Access = FieldOf<TNetAVRTCP, &TNetAVRTCP::RequestDelay>,
     .Caption = {"Request Delay [ms]", "Request Delay [ms]", "Request Delay [ms]"},
     .Min = 0,
     .Max = AvrMaxRequestDelay,
     .Width = 60},
    // The analogue port's record holds it.
    {.Access = FieldIn<TNetAVRTCP, &TNetAVRTCP::AnalogPort, &TNetAVRAINPort::Vref>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Vref [mV]", "Vref [mV]", "Vref [mV]"},
     .Min = 0,
     .Max = AvrMaxVref,
     .Width = 60},
};

// The analogue port's record after the port's: the reference voltage.
const TDeviceField NetAvrAnalogFields[] = {
    {.Access = FieldOf<TNetAVRAINPort, &TNetAVRAINPort::Vref>, .Min = 0, .Max = AvrMaxVref},
};

// A short real wait for bytes on their way; the answer's time-out runs on
// the program's clock.
constexpr int AnswerPollMs = 10;

AnsiString AvrChannel(std::size_t pin)
{
    return std::to_string(pin + 1);
}

} // namespace

std::vector<const TDeviceRow*> AvrNetIoRows()
{
    return DeviceRowList(AvrNetIoRowTable);
}

// ---- Answers

TLineFramer AvrNetIo::AnswerFramer()
{
    TLineFramer framer;
    framer.Delimiter = "\n";
    framer.Limit = MaxAnswer;
    framer.AtLimit = TLineFramer::TAtLimit::KeepStart;
    return framer;
}

TDeviceBytes AvrNetIo::Answer(const TDeviceBytes& line)
{
    const bool cr = !line.Empty() && line[line.Size() - 1] == '\r';
    return line.Part(0, line.Size() - cr);
}

std::optional<bool> AvrNetIo::InputLevel(const TDeviceBytes& answer)
{
    if (answer.Empty() || (answer[0] != '0' && answer[0] != '1'))
        return std::nullopt;
    return answer[0] == '1';
}

std::optional<Integer> AvrNetIo::AdcCount(const TDeviceBytes& bytes)
{
    const std::string_view answer = bytes.View();
    const std::size_t digits = answer.size() - (!answer.empty() && (answer[0] == '-' || answer[0] == '+'));
    if (digits == 0 || digits > 9)
        return std::nullopt;
    const char* begin = answer.data() + (answer[0] == '+');
    Integer count = 0;
    const auto [end, error] = std::from_chars(begin, answer.data() + answer.size(), count);
    if (error != std::errc() || end != answer.data() + answer.size())
        return std::nullopt;
    return count;
}

// ---- Ports

TNetAVRAINPort::TNetAVRAINPort()
{
    PortName = Translate("Analog") + " IN";
    for (int i = 0; i < 4; ++i)
        AddPin(Translate("Analog") + " In " + std::to_string(i), "AI" + std::to_string(i), 0, 5, false);
    SetInputPort(true);
}

void TNetAVRAINPort::MachEsJetzt()
{
    for (; NextCommand <= Pins.size(); ++NextCommand) {
        // The board's first conversion after a pause is stale: read and dropped.
        const bool stale = NextCommand == 0;
        const std::size_t i = stale ? 0 : NextCommand - 1;
        const auto answer = Device->Ask("GETADC " + AvrChannel(i));
        if (!answer && Device->Lost) {
            NextCommand = 0;
            return;
        }
        if (!answer) {
            // The pin keeps its value and the pass goes on with the next
            // command, at the next turn: the late answer must find the line
            // quiet first.
            if (++NextCommand > Pins.size())
                NextCommand = 0;
            return;
        }
        if (const auto count = AvrNetIo::AdcCount(*answer); count && !stale)
            ChannelAt(i).SetValue(*count * (Extended(Vref) / 1000 / 1023));
    }
    NextCommand = 0;
}

std::span<const TDeviceField> TNetAVRAINPort::Fields() const
{
    return NetAvrAnalogFields;
}

TNetAVRDOUTPort::TNetAVRDOUTPort()
{
    PortName = "Digital OUT";
    for (int i = 0; i < 8; ++i)
        AddPin("Digital Out " + std::to_string(i), "DO" + std::to_string(i), 0, 5, false);
    SetInputPort(false);
}

void TNetAVRDOUTPort::MachEsJetzt()
{
    for (std::size_t i = 0; i < Pins.size(); ++i) {
        TPin& pin = ChannelAt(i);
        const bool high = pin.GetLogic();
        if (high == bool(pin.LastLevel))
            continue;
        // A level the lost connection did not take is sent again once it is back.
        if (!Device->Ask("SETPORT " + AvrChannel(i) + (high ? ".1" : ".0")))
            return;
        pin.LastLevel = high;
    }
}

TNetAVRDINPort::TNetAVRDINPort()
{
    PortName = "Digital IN";
    for (int i = 0; i < 4; ++i)
        AddPin("Digital In " + std::to_string(i), "DI" + std::to_string(i), 0, 5, false);
    SetInputPort(true);
}

void TNetAVRDINPort::MachEsJetzt()
{
    for (std::size_t i = 0; i < Pins.size(); ++i) {
        const auto answer = Device->Ask("GETPORT " + AvrChannel(i));
        if (!answer || answer->Empty())
            return;
        if (const auto level = AvrNetIo::InputLevel(*answer))
            ChannelAt(i).SetLogic(*level);
    }
}

// ---- Device

TNetAVRTCP::TNetAVRTCP() : TNetAVRTCP(AvrNetIoRowTable[0]) {}

TNetAVRTCP::TNetAVRTCP(const TDeviceRow& row) : TPureTCP(row)
{
    Host = "192.168.0.90";
    PortNumber = 50290;
    clearPorts();
    Ports.push_back(std::make_unique<TNetAVRAINPort>());
    Ports.push_back(std::make_unique<TNetAVRDOUTPort>());
    Ports.push_back(std::make_unique<TNetAVRDINPort>());
    FramingMode = TFraming::Delimited;
    BuildPinList();
    updatePorts();
}

bool TNetAVRTCP::PortsFit() const
{
    return Ports.size() == 3 && Ports[0]->Pins.size() == 4 && Ports[1]->Pins.size() == 8 &&
           Ports[2]->Pins.size() == 4 && InputCount == 8;
}

std::optional<TDeviceBytes> TNetAVRTCP::Ask(const AnsiString& command)
{
    const TLineFramer framer = AvrNetIo::AnswerFramer();
    TTcpTransport line(Connection->Client, ReconnectTimeoutMs, framer.Span());
    Dropped += answer_.Size();
    answer_.Clear();
    std::optional<TDeviceBytes> answer;
    bool asked = false;
    const auto exchange = [&] {
        if (!asked) {
            asked = true;
            if (line.Write(TDeviceBytes::FromText(command)))
                Wait.Await();
            else
                Lost = true;
            return;
        }
        if (line.Available(AnswerPollMs) < 0) {
            Lost = true;
            return;
        }
        const std::size_t before = answer_.Size();
        answer_ += line.Read(framer.Span() - std::min(before, framer.Span()));
        const std::size_t held = answer_.Size();
        const std::optional<TDeviceBytes> bytes = framer.Take(answer_);
        // What the framer let go besides the line and its line feed: the
        // rest of an answer longer than any.
        const std::size_t over = held - answer_.Size() - (bytes ? bytes->Size() + 1 : 0);
        Dropped += over;
        if (bytes) {
            Wait.Taken();
            answer = AvrNetIo::Answer(*bytes);
        } else if (over > 0) {
            // No answer is that long: given up at once, or a peer that never
            // ends its line would hold the step (each byte moves the wait on)
            // for as long as it sends; the rest is dropped while it comes.
            Wait.Refuse();
        }
    };
    // The answer is waited for within the step: the port's next command
    // needs it.
    while (Wait.Turn(line, exchange) == TReplyWait::TTurn::Waiting && !Lost) {
    }
    return answer;
}

void TNetAVRTCP::MachEsJetzt()
{
    if (!Running)
        return;
    if (Connection && Connection->Client.Connected()) {
        const Cardinal now = GetTickCount();
        if (now < TurnMark)
            TurnMark = now;
        if (now - TurnMark < Cardinal(RequestDelay / 3))
            return;
        // A given-up command's answer may still come: the turn waits.
        TTcpTransport line(Connection->Client, ReconnectTimeoutMs, AvrNetIo::AnswerFramer().Span());
        Wait.Turn(line, [this, now] {
            TurnMark = now;
            auto& port = static_cast<TNetAVRPort&>(*Ports[std::size_t(PortTurn)]);
            port.Device = this;
            Lost = false;
            port.MachEsJetzt();
            if (Lost) {
                Connection->Client.Disconnect();
                Wait.LineRenewed();
            } else if (!port.PassOpen()) {
                PortTurn = (PortTurn + 1) % 3;
            }
        });
    } else if (Reconnect.Due()) {
        Connection = PureClients().GetClient(PortNumber, Host, Protocol());
        ConnectClient(ReconnectTimeoutMs, false);
    }
}

std::optional<TRefusedReport> TNetAVRTCP::RefusedReport()
{
    if (auto report = Wait.RefusedReport()) {
        report->Source = TRefusedReport::TSource::Network;
        return report;
    }
    if (Dropped == 0 || droppedReported_)
        return TPureTCP::RefusedReport();
    droppedReported_ = true;
    const AnsiString count = std::to_string(Dropped);
    return TRefusedReport{.Source = TRefusedReport::TSource::Network, .Detail = ByLanguage<AnsiString>(
        count + " Bytes vom Board beantworteten keinen Befehl oder waren länger als jede Antwort und wurden verworfen."_ansi,
        count + " bytes from the board answered no command or were longer than any answer and were dropped.",
        count + " octets de la carte ne répondaient à aucune commande ou dépassaient toute réponse et ont été rejetés."_ansi)};
}

std::span<const TDeviceField> TNetAVRTCP::Fields() const
{
    return NetAvrFields;
}

void TNetAVRTCP::applyKonfigData()
{
    TPureTCP::applyKonfigData();
    BuildPinList();
}

void TNetAVRTCP::SimStart()
{
    // The board is the client of its connection whatever role a record
    // holds; the raw device's start also resets its transmit and receive
    // ports, which this board replaced by its own: only its client's part
    // is taken.
    Role = ClientRole;
    FramingMode = TFraming::Delimited;
    ParseByteDefinition(Delimiter, DelimiterBytes);
    StartClient();
    TIOInterface::SimStart();
    TurnMark = GetTickCount();
    AnalogPort().NextCommand = 0;
    Wait = TReplyWait::Within(Cardinal(std::max<Integer>(Timeout, 0)));
    Wait.Start();
    answer_.Clear();
    Dropped = 0;
    droppedReported_ = false;
}
