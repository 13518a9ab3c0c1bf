/*
 * Runs a request and reply cycle with the interface over a serial line. Each step of the module
 * first takes a whole reply, then may send the next request; a request carries the motor bits and
 * a command byte that picks the analogue input. That byte is kept in AwaitedCommand until its
 * reply arrives, because the reply itself does not say which input it measured. The output ports
 * write to the line, while the input ports are only filled from TakeReply. The extension variant
 * keeps the cycle and overrides the request, the reply size and the unpacking.
 */
#include "drivers/vendors/fischertechnik/IO_Intelligent.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/Transport.h"
#include "platform/Clock.h"

#include <utility>

namespace {

// Compared with <=, so a cycle starts 21 ms after the last one at the earliest.
constexpr Cardinal CyclePauseMs = 20;

// The default constructors pick their row by index: 0 for the interface alone, 1 with the
// extension. Keep this order.
const TModuleRow Rows[] = {
    {.Device = {.Class = DeviceRowClass<TFT_Intelligent>("TFT_Intelligent"),
                .PortName = {"ft-Intelligent Interface"},
                .Praefix = "FTI",
                .BiboName = {"fischertechnik\rInterface 30402"},
                .Beschriftung = {"fischertechnik 30402"},
                .ListAtEnd = 1,
                .OlderName = "TBTIntelligent"},
     .Line = {.Baud = 9600}},
    {.Device = {.Class = DeviceRowClass<TFT_IntelligentExtension>("TFT_IntelligentExtension"),
                .PortName = {"ft-Interface + Extension"},
                .Praefix = "FTIE",
                .BiboName = {"fischertechnik\r30402 + 16554"},
                .Beschriftung = {"fischertechnik 30402 + 16554"},
                .ListAtEnd = 1,
                .OlderName = "TBTIntelligentExtension"},
     .Line = {.Baud = 9600}},
};

} // namespace

std::vector<const TDeviceRow*> IntelligentRows()
{
    return DeviceRowList(Rows);
}

// ---- Ports

TFT_IntelligentDOutPort::TFT_IntelligentDOutPort()
{
    PortName = ByLanguage("Motorausgänge"_ansi, "Motor outputs", "Sorties moteurs");
    NameMotors(1, "Motor ");
}

// Two neighbouring channels make one motor, the even one left and the odd one right. With
// firstMotor 1, channel 3 gives 1 + 3 / 2 = 2 and the short name "M2R"; with firstMotor 5 it is
// "M6R".
void TFT_IntelligentDOutPort::NameMotors(Integer firstMotor, const char* frenchMotor)
{
    const AnsiString motor = ByLanguage("Motor ", "Motor ", frenchMotor);
    const AnsiString left = ByLanguage(" links", " left", " gauche");
    const AnsiString right = ByLanguage(" rechts", " right", " droite");
    for (std::size_t i = 0; i < Pins.size(); ++i) {
        const std::string m = std::to_string(firstMotor + static_cast<Integer>(i / 2));
        const bool isLeft = i % 2 == 0;
        ChannelAt(i).Description = motor + m + (isLeft ? left : right);
        ChannelAt(i).ShortName = "M" + m + (isLeft ? "L" : "R");
    }
}

Byte TFT_IntelligentDOutPort::MotorByte() const
{
    return static_cast<Byte>(GetPinsAsMask16() & 0xFF);
}

void TFT_IntelligentDOutPort::MachEsJetzt()
{
    // Flips between the two command bytes of the pair, so EX and EY are measured in turn.
    // CommandByte starts at C5h, so the first fresh request sends C9h and asks for EY.
    CommandByte = CommandByte == 0xC5 ? 0xC9 : 0xC5;
    Send();
}

void TFT_IntelligentDOutPort::Send()
{
    // The motor bits are read here and not when the command byte is chosen, so a repeated request
    // still carries the current motor state.
    Transport().Write(TDeviceBytes::Of({CommandByte, MotorByte()}));
}

TFT_IntelligentDInPort::TFT_IntelligentDInPort()
{
    PortName = ByLanguage("Digital-Eingänge"_ansi, "Digital inputs", "Entrées digitales"_ansi);
    NameInputs(1);
}

void TFT_IntelligentDInPort::NameInputs(Integer first)
{
    const AnsiString input = ByLanguage("Digitaleingang E", "Digital input E", "Entrée digitale E"_ansi);
    for (std::size_t i = 0; i < Pins.size(); ++i) {
        const std::string n = std::to_string(first + static_cast<Integer>(i));
        ChannelAt(i).Description = input + n;
        ChannelAt(i).ShortName = "E" + n;
    }
}

void TFT_IntelligentDInPort::TakeByte(Byte bits)
{
    // Taken once before the loop, so that all inputs of one reply share the same time.
    const Int64 stamp = QueryPerformanceCounter();
    for (std::size_t i = 0; i < Pins.size() && i < 8; ++i) {
        // Bit i belongs to channel i: 05h sets the first and third input to 5 and the others to 0.
        ChannelAt(i).SetValue((bits >> i) & 1u ? 5.0L : 0.0L);
        ChannelAt(i).TimeStamp = stamp;
    }
}

TFT_IntelligentAInPort::TFT_IntelligentAInPort()
{
    PortName = ByLanguage("Analog-Eingänge"_ansi, "Analogue inputs", "Entrées analogiques"_ansi);
    // The order matters: MachEsJetzt addresses EX as pin 0 and EY as pin 1.
    for (const char* name : {"EX", "EY"}) {
        TPin& pin = AddPin(AnsiString(ByLanguage("Analog ", "Analogue ", "Analogique ")) + name + " [%]", name, 0.0L, 100.0L, true);
        pin.RawMax = 1024;
    }
    SetInputPort(true);
}

void TFT_IntelligentAInPort::MachEsJetzt()
{
    // C9h comes from the interface alone, CAh from the request with extension; both mean EY.
    // AnalogWord and CommandByte must be set before this call.
    TPin* target = PinAt(CommandByte == 0xC9 || CommandByte == 0xCA ? 1 : 0);
    if (!target)
        return;
    target->SetRawValue(AnalogWord);
    target->TimeStamp = QueryPerformanceCounter();
}

TFT_IntelligentExtensionDOutPort::TFT_IntelligentExtensionDOutPort()
{
    PortName = ByLanguage("Motorausgänge (Extension)"_ansi, "Motor outputs (Extension)", "Sorties moteurs (Extension)");
    // Replaces the C5h inherited from the base class, as this port alternates between C6h and CAh.
    CommandByte = 0xC6;
    // The base constructor has already named the channels from motor 1 on; this names them again
    // from motor 5.
    NameMotors(5, "Moteur ");
}

void TFT_IntelligentExtensionDOutPort::MachEsJetzt()
{
    CommandByte = CommandByte == 0xC6 ? 0xCA : 0xC6;
    Send();
}

void TFT_IntelligentExtensionDOutPort::Send()
{
    // Both motor bytes go out in one request, the interface's before the extension's. MainMask
    // must be current before this is called, which Request sees to.
    Transport().Write(TDeviceBytes::Of({CommandByte, MainMask, MotorByte()}));
}

TFT_IntelligentExtensionDInPort::TFT_IntelligentExtensionDInPort()
{
    PortName = ByLanguage("Digitaleingänge (Extension)"_ansi, "Digital inputs (Extension)",
                          "Entrées digitales (Extension)"_ansi);
    NameInputs(9);
}

// ---- TFT_Intelligent

TFT_Intelligent::TFT_Intelligent() : TFT_Intelligent(Rows[0].Device) {}

// The accessors cast by position without a check: motors at 0, inputs at 1, analogue port last. A
// new port must keep these places.
TFT_Intelligent::TFT_Intelligent(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    Ports.push_back(std::make_unique<TFT_IntelligentDOutPort>());
    Ports.push_back(std::make_unique<TFT_IntelligentDInPort>());
    Ports.push_back(std::make_unique<TFT_IntelligentAInPort>());
    BuildPinList();
    updatePorts();
}

void TFT_Intelligent::SimStart()
{
    TSerialModule::resetValues();
    ReplyWait.Start();
    TSerialModule::SimStart();
}

std::optional<TRefusedReport> TFT_Intelligent::RefusedReport()
{
    // The reply wait's own report goes first; the base class is asked only when there is none.
    if (auto report = ReplyWait.RefusedReport())
        return report;
    return TSerialModule::RefusedReport();
}

// A fresh request moves on to the other command byte, a repeated one keeps it. After C9h, again
// sends C9h once more, otherwise C5h follows.
Byte TFT_Intelligent::Request(bool again)
{
    again ? Motors().Send() : Motors().MachEsJetzt();
    return Motors().CommandByte;
}

void TFT_Intelligent::TakeReply(const TDeviceBytes& reply, Byte command)
{
    Inputs().TakeByte(reply[0]);
    // High byte first: 02h and 10h give 0210h = 528. The caller has already checked that the reply
    // has exactly ReplySize() bytes.
    Analog().AnalogWord = static_cast<Word>(reply[1] << 8 | reply[2]);
    Analog().CommandByte = command;
    Analog().MachEsJetzt();
}

void TFT_Intelligent::MachEsJetzt()
{
    TComTransport line = Motors().Transport();
    if (!line.IsOpen())
        return;
    const Cardinal now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from FFFFFFF6h to 0000000Ch
    // it is 22, and the cycle runs.
    if (now - LastCycle <= CyclePauseMs)
        return;
    LastCycle = now;
    ReplyWait.Turn(
        line,
        [&] {
            if (ReplyWait.Awaiting())
                TakeAwaitedReply(line);
        },
        [&] {
            // The output queue keeps requests from piling up when the port cannot send.
            if (line.Unsent() != 0)
                return;
            // A given-up reply's value is asked for again: its late answer
            // then lands on its own input.
            AwaitedCommand = Request(ReplyWait.AskingAgain());
            // Called only after a request was really handed over. A turn left early because of
            // unsent bytes changes neither the command byte nor AwaitedCommand.
            ReplyWait.Await(ReplySize());
        });
}

void TFT_Intelligent::TakeAwaitedReply(TTransport& line)
{
    // Replies carry no mark: more bytes than one (a late answer and its
    // re-ask's, or noise of a reply's length) cannot be told apart, so they
    // are refused and the request asked again once the line is quiet; only
    // copies of one reply answer it.
    if (line.Available() < Integer(ReplySize()))
        return;
    const std::optional<TDeviceBytes> reply = ReplyWait.ReadRest(line, {}, ReplySize(), ReplySize());
    if (!reply)
        return;
    // A refused reply never reaches TakeReply, so the inputs keep their last values.
    if (reply->Size() != ReplySize()) {
        ReplyWait.Refuse();
        return;
    }
    ReplyWait.Taken();
    TakeReply(*reply, AwaitedCommand);
}

// ---- TFT_IntelligentExtension

TFT_IntelligentExtension::TFT_IntelligentExtension() : TFT_IntelligentExtension(Rows[1].Device) {}

TFT_IntelligentExtension::TFT_IntelligentExtension(const TDeviceRow& row) : TFT_Intelligent(row)
{
    Ports.push_back(std::make_unique<TFT_IntelligentExtensionDOutPort>());
    Ports.push_back(std::make_unique<TFT_IntelligentExtensionDInPort>());
    // The base constructor left motors, inputs, analogue; the two new ports follow at 3 and 4. The
    // swap puts the extension inputs at 2 and the analogue port at 4, where Ports.back() finds it,
    // and leaves the extension motors at 3.
    std::swap(Ports[2], Ports[4]);
    // Needed again, since the base constructor built the list from its three ports only.
    BuildPinList();
    updatePorts();
}

Byte TFT_IntelligentExtension::Request(bool again)
{
    // The main motor port sends nothing itself here: its bits travel in the extension's request,
    // and only the extension port's command byte alternates.
    ExtensionMotors().MainMask = Motors().MotorByte();
    again ? ExtensionMotors().Send() : ExtensionMotors().MachEsJetzt();
    return ExtensionMotors().CommandByte;
}

void TFT_IntelligentExtension::TakeReply(const TDeviceBytes& reply, Byte command)
{
    Inputs().TakeByte(static_cast<Byte>(reply[0]));
    ExtensionInputs().TakeByte(static_cast<Byte>(reply[1]));
    // Each module's input byte comes first, so the analogue word starts at byte 2, not at 1.
    Analog().AnalogWord = static_cast<Word>(static_cast<Byte>(reply[2]) << 8 | static_cast<Byte>(reply[3]));
    Analog().CommandByte = command;
    Analog().MachEsJetzt();
}
