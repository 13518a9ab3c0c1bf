#include "drivers/vendors/elv/IO_IO88.h"

#include "engine/Language.h"
#include "platform/Clock.h"

#include <string>

namespace {

constexpr Byte Stx = 0x02;
constexpr Byte Etx = 0x03;
constexpr double TurnWaitMs = 10;

const TModuleRow Rows[] = {
    {.Device = {.Class = DeviceRowClass<TIO88>("TIO88"),
                .PortName = {"ELV-IO88"},
                .Praefix = "IO88-",
                .BiboName = {"ELV - IO88"},
                .Beschriftung = {"ELV - IO88"},
                .HelpContext = 37030,
                .ListAtEnd = 1},
     .Line = {.Baud = 9600, .Parity = TParity::Even, .Multimeter = true}},
};

// The turn's wait: the circuit steps, window messages wait.
void TurnWait(TIOPort& port)
{
    const bool pump = port.NoMessagePump;
    port.NoMessagePump = true;
    port.WaitMs(TurnWaitMs);
    port.NoMessagePump = pump;
}

} // namespace

std::vector<const TDeviceRow*> IO88Rows()
{
    return DeviceRowList(Rows);
}

TDeviceBytes IO88SetFrame(Byte data)
{
    TDeviceBytes frame = TDeviceBytes::Of({Stx, Byte('o')});
    ElvEscaping.Append(frame, data);
    frame.Append(Etx);
    return frame;
}

std::optional<Byte> IO88Inputs(const TDeviceBytes& answer)
{
    if (answer.Size() < 3 || answer[0] != Stx || answer[answer.Size() - 1] != Etx || answer[1] != 'I')
        return std::nullopt;
    std::size_t at = 2;
    Byte data = 0;
    // The data byte must stand before the closing 03h.
    if (!ElvEscaping.Take(answer.Part(0, answer.Size() - 1), at, data))
        return std::nullopt;
    return data;
}

// ---- Ports

TIO88DOutPort::TIO88DOutPort()
{
    PortName = DigitalOutputsCaption();
    NameChannels(*this, "Ausgang", "DO");
}

void TIO88DOutPort::SimStart()
{
    TSerialDOutPort::SimStart();
    LastSent = 0xFFFF;
}

void TIO88DOutPort::Transfer()
{
    if (!Comm || Comm->Port() == NoPort)
        return;
    const Word pattern = GetPinsAsMask16();
    if (pattern != LastSent) {
        Transport().Write(IO88SetFrame(static_cast<Byte>(pattern)));
        LastSent = pattern;
    }
    TurnWait(*this);
}

TIO88DInPort::TIO88DInPort()
{
    PortName = DigitalInputsCaption();
    NameChannels(*this, "Eingang", "DI");
}

void TIO88DInPort::Transfer()
{
    if (!Comm || Comm->Port() == NoPort)
        return;
    // What came before the request answers earlier ones, never this one.
    TakeAnswers();
    Transport().Write(TDeviceBytes::Of({Stx, 'I', Etx}));
    Asked.Asked(GetTickCount());
    TurnWait(*this);
    TakeAnswers();
}

void TIO88DInPort::TakeAnswers()
{
    // What is queued when the step looks, and no more: a line that never
    // pauses cannot hold the step, nor a reply without its 03h grow.
    Answers.Feed(ReplyBytes, Transport().Read(StepReadLimit), &Refused);
    const Cardinal now = GetTickCount();
    while (const std::optional<TDeviceBytes> answer = Answers.Take(ReplyBytes, &Refused)) {
        // A malformed answer is dropped at its 03h, counted; so is one
        // beyond the askings it could answer (sent after the answer), but
        // for a copy of the answer, which tells nothing new.
        const std::optional<Byte> inputs = IO88Inputs(*answer);
        if (inputs && Asked.Answered(now)) {
            SetPinsFromMask16(*inputs);
            LastAnswer = *answer;
        } else if (*answer != LastAnswer) {
            Refused.Add(answer->Size());
        }
    }
}

void TIO88DInPort::SimStart()
{
    TSerialDInPort::SimStart();
    ReplyBytes.Clear();
    Asked.Clear();
    LastAnswer.Clear();
    Refused.Start();
}

std::optional<TRefusedReport> TIO88DInPort::RefusedReport()
{
    return Refused.Report(ByLanguage<const char*>("der Platine", "of the board", "de la carte"));
}

// ---- TIO88

TIO88::TIO88() : TIO88(Rows[0].Device) {}

TIO88::TIO88(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    Ports.push_back(std::make_unique<TIO88DOutPort>());
    Ports.push_back(std::make_unique<TIO88DInPort>());
    BuildPinList();
    updatePorts();
}

void TIO88::MachEsJetzt()
{
    if (IsWaiting())
        return;
    if (NextIsOut)
        OutPort().Transfer();
    else
        InPort().Transfer();
    NextIsOut = !NextIsOut;
}

void TIO88::SimStart()
{
    TSerialModule::SimStart();
    // The board's line settings once more on the open line (not closing it,
    // as the settings of a fresh number would).
    ApplyLine();
}
