/*
 * Drives serial modules of three kinds: two analogue inputs with a PWM output, eight digital
 * outputs, and thirty digital inputs. The row tables choose the class, line settings and texts,
 * and the constructors build the ports. SimStart has to run before the steps of MachEsJetzt,
 * because it sets the state they start from. TAD210 alternates between sending and receiving,
 * TAKOutputs writes when its pins change, and TRD30 asks for the whole state once at start and
 * then follows single change bytes.
 */
#include "drivers/vendors/akmodulbus/IO_AKModulBus.h"

#include "engine/AnsiLiteral.h"
#include "platform/Clock.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <string>

namespace {

constexpr Integer AKModulBusHelp = 37180;

const TDeviceField AD210Fields[] = {
    {.Place = TFieldPlace::Heading, .Caption = {"Optionen", "Options", "Options"}},
    {.Access = FieldOf<TAD210, &TAD210::RequestDelay>,
     .Caption = {"Request Delay [ms] "},
     .Min = 0,
     .Max = 5300,
     .Width = 120},
};

const TDeviceField WR64Fields[] = {
    {.Place = TFieldPlace::Heading, .Caption = {"Adresse", "Address", "Adresse"}},
    {.Access = FieldOf<TAKOutputs, &TAKOutputs::DeviceAddress>,
     .Caption = {"Gerät"_ansi, "Device", "Appareil"},
     .Min = 1,
     .Max = 255,
     .Width = 120},
    {.Access = FieldOf<TAKOutputs, &TAKOutputs::Group>,
     .Caption = {"Gruppe", "Group", "Groupe"},
     .Min = 1,
     .Max = 8,
     .Width = 120},
};

// Copies of the WR64's heading and device row, so a change to those reaches both modules. The
// group row is left out because the relay interface's frame has no place for it.
const TDeviceField RelIntFields[] = {WR64Fields[0], WR64Fields[1]};

const TModuleRow AD210Rows[] = {
    {.Device = {.Class = DeviceRowClass<TAD210>("TAD210"),
                .PortName = {"AD210"},
                .Praefix = "AD210-",
                .BiboName = {"AD210"},
                .Beschriftung = {"AD210"},
                .HelpContext = AKModulBusHelp},
     .Line = {.Baud = 38400}},
};

// The WR64's frame carries the group, the relay interface's an escape and '@'.
struct TAKOutputsRow {
    // Stays the first member, as a family's row starts with its TModuleRow: the constructor reads
    // the same device row both as a TModuleRow and as a TAKOutputsRow.
    TModuleRow Module;
    // Besides the frame, this picks the settings rows, the number of the first pin and whether the
    // line is purged at start.
    bool Grouped = false;
    const char* PortName = "";
    const char* PinName = "";
};

const TAKOutputsRow OutputRows[] = {
    {.Module = {.Device = {.Class = DeviceRowClass<TAKOutputs>("TWR64"),
                           .PortName = {"WR64"},
                           .Praefix = "WR64-",
                           .BiboName = {"WR64"},
                           .Beschriftung = {"WR64"},
                           .HelpContext = AKModulBusHelp},
                .Line = {.Baud = 9600}},
     .Grouped = true,
     .PortName = "DOUT",
     .PinName = "D"},
    {.Module = {.Device = {.Class = DeviceRowClass<TAKOutputs>("TRelInt"),
                           .PortName = {"RelInt"},
                           .Praefix = "RelInt-",
                           .BiboName = {"Rel. Interface"},
                           .Beschriftung = {"Rel. Interface"},
                           .HelpContext = AKModulBusHelp},
                .Line = {.Baud = 9600, .StopBits = TStopBits::_2}},
     .PortName = "REL",
     .PinName = "REL"},
};

const TModuleRow RD30Rows[] = {
    {.Device = {.Class = DeviceRowClass<TRD30>("TRD30"),
                .PortName = {"RD30"},
                .Praefix = "RD30-",
                .BiboName = {"RD30"},
                .Beschriftung = {"RD30"},
                .HelpContext = AKModulBusHelp},
     .Line = {.Baud = 9600}},
};

constexpr Byte RD30Query[] = {0x20, 0x21, 0x22, 0x23};

// A port of digital pins "<name><first>" .. "<name><first + count - 1>".
std::unique_ptr<TSerialPort> AKDigitalPort(const char* portName, const char* pinName, Integer first, Integer count,
                                           bool input)
{
    auto port = std::make_unique<TSerialPort>();
    port->PortName = portName;
    for (Integer n = first; n < first + count; ++n) {
        // With name "D", first 0 and count 8 the pins are D0 to D7; with "REL" and first 1 they
        // are REL1 to REL8.
        const AnsiString name = pinName + std::to_string(n);
        port->AddPin(name, name, 0.0L, 5.0L, false);
    }
    port->SetInputPort(input);
    return port;
}

} // namespace

std::vector<const TDeviceRow*> AKModulBusRows()
{
    std::vector<const TDeviceRow*> rows = DeviceRowList(AD210Rows);
    // The tables have different row types, so each is turned into device row pointers before they
    // can be joined.
    for (const auto& table : {DeviceRowList(OutputRows), DeviceRowList(RD30Rows)})
        rows.insert(rows.end(), table.begin(), table.end());
    return rows;
}

// ---- TAD210

TAD210::TAD210() : TAD210(AD210Rows[0].Device) {}

TAD210::TAD210(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    auto adc = std::make_unique<TSerialPort>();
    adc->PortName = "ADC";
    // The range follows from the scaling in Receive: 1023 counts of 0.03 make 30.69.
    for (Integer n = 1; n <= 2; ++n)
        adc->AddPin("ADC " + std::to_string(n), "A" + std::to_string(n), 0.0L, 30.69L, false).RawMax = 1023;
    adc->SetInputPort(true);
    auto pwm = std::make_unique<TSerialPort>();
    pwm->PortName = "DOUT";
    pwm->AddPin("PWM [0..255]", "D1", 0.0L, 255.0L, false);
    pwm->SetInputPort(false);
    Ports.push_back(std::move(adc));
    Ports.push_back(std::move(pwm));
    BuildPinList();
    updatePorts();
}

std::span<const TDeviceField> TAD210::Fields() const
{
    return AD210Fields;
}

void TAD210::SimStart()
{
    Reply.Clear();
    TSerialModule::SimStart();
    if (AIn().Transport().IsOpen()) {
        // What arrives during this half second is thrown away by the purge, so it cannot be taken
        // for the first reply.
        ModuleSleep(500);
        AIn().Transport().PurgeAll();
    }
    ReplyWait.Start();
    // The commands run in a ring: SetPwm, ReadFirst, ReadSecond, then SetPwm again. Each start
    // begins with the output value.
    NextCommand = SetPwm;
    LastRequest = GetTickCount();
}

void TAD210::MachEsJetzt()
{
    TComTransport line = AIn().Transport();
    if (!Running || !line.IsOpen())
        return;
    // A reply that stays short keeps the module receiving.
    ReplyWait.Turn(line, [this] {
        // Either a receive or a send in a turn, so no new command goes out while a reply is
        // awaited.
        if (ReplyWait.Awaiting())
            Receive();
        else
            Send();
    });
}

std::optional<TRefusedReport> TAD210::RefusedReport()
{
    if (auto report = ReplyWait.RefusedReport())
        return report;
    return TSerialModule::RefusedReport();
}

void TAD210::Send()
{
    const Cardinal now = GetTickCount();
    // After a clock that went back, the unsigned difference would be huge and the delay would seem
    // over. With LastRequest 5000 and now 200, the pace restarts at 200 instead.
    if (now < LastRequest)
        LastRequest = now;
    // A negative delay is raised to 0 before the cast, which would otherwise turn it into a very
    // long wait. The delay lies between single commands, so a full ring takes at least three of
    // them.
    if (now - LastRequest < static_cast<Cardinal>(std::max(RequestDelay, 0)))
        return;
    LastRequest = now;
    if (NextCommand == SetPwm) {
        const Byte value = SaturatedRound<Byte>(PwmOut().ChannelAt(0).GetValue(), 0, 255);
        AIn().Transport().Write(TDeviceBytes::Of({SetPwm, value}));
        // Returns before Await: the PWM command expects no reply, and the next due turn can send
        // the first read at once.
        NextCommand = ReadFirst;
        return;
    }
    AIn().Transport().Write(TDeviceBytes::Of(NextCommand));
    ReplyWait.Await();
    Reply.Clear();
}

void TAD210::Receive()
{
    // One byte a step; more bytes than the reply's rest (the end of an
    // earlier answer, then a whole one) are refused, never read as it.
    TComTransport line = AIn().Transport();
    const std::optional<TDeviceBytes> bytes = ReplyWait.ReadRest(line, Reply, 2, 1);
    // NextCommand is left as it is, so the same read is sent again if the wait ends without a full
    // reply.
    if (!bytes || bytes->Empty())
        return;
    Reply += *bytes;
    if (Reply.Size() < 2)
        return;
    // NextCommand still names the read that was sent, which tells whose channel the value belongs
    // to.
    const bool first = NextCommand == ReadFirst;
    // High byte first: 0x02 and 0x10 give 528, shown as 15.84.
    const Integer count = Reply[0] * 256 + Reply[1];
    AIn().ChannelAt(first ? 0 : 1).SetValue(count * 0.03L);
    Reply.Clear();
    ReplyWait.Taken();
    NextCommand = first ? ReadSecond : SetPwm;
}

// ---- TAKOutputs

TAKOutputs::TAKOutputs() : TAKOutputs(OutputRows[0].Module.Device) {}

TAKOutputs::TAKOutputs(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    const TAKOutputsRow& outputs = FamilyRow<TAKOutputsRow>(row);
    Ports.push_back(AKDigitalPort(outputs.PortName, outputs.PinName, outputs.Grouped ? 0 : 1, 8, false));
    BuildPinList();
    updatePorts();
}

std::span<const TDeviceField> TAKOutputs::Fields() const
{
    if (FamilyRow<TAKOutputsRow>(*Row()).Grouped)
        return WR64Fields;
    return RelIntFields;
}

TDeviceBytes TAKOutputs::Frame(Byte mask) const
{
    const auto address = static_cast<Byte>(DeviceAddress);
    // For device 1, group 2 and mask 0x05 the frame is 01 02 05; the relay interface gets 1B 01 40
    // 05 00 for the same device and mask.
    if (FamilyRow<TAKOutputsRow>(*Row()).Grouped)
        return TDeviceBytes::Of({address, static_cast<Byte>(Group), mask});
    return TDeviceBytes::Of({0x1B, address, '@', mask, 0x00});
}

void TAKOutputs::SimStart()
{
    TSerialModule::SimStart();
    if (FamilyRow<TAKOutputsRow>(*Row()).Grouped)
        Out().Transport().PurgeAll();
    // The complement of the present mask: the first step sends.
    LastMask = static_cast<Byte>(~Out().GetPinsAsMask16());
}

void TAKOutputs::MachEsJetzt()
{
    if (!Running || !Out().Transport().IsOpen())
        return;
    const Byte mask = static_cast<Byte>(Out().GetPinsAsMask16() & 0xFF);
    if (mask == LastMask)
        return;
    // A mask counts as sent once it is handed to the line; no answer is read, and the same mask
    // goes out again only after a change or a new start.
    LastMask = mask;
    Out().Transport().Write(Frame(mask));
}

// ---- TRD30

TRD30::TRD30() : TRD30(RD30Rows[0].Device) {}

TRD30::TRD30(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    Ports.push_back(AKDigitalPort("DIN", "D", 1, 30, true));
    BuildPinList();
    updatePorts();
}

void TRD30::SimStart()
{
    TSerialModule::SimStart();
    if (!In().Transport().IsOpen())
        return;
    // Not running while the module reports its state: a nested step finds nothing to do.
    Running = false;
    In().Transport().PurgeAll();
    ModuleSleep(100);
    // All queries go out before anything is read; the answer is then taken as one block of four
    // bytes after a second.
    for (const Byte query : RD30Query)
        In().Transport().Write(TDeviceBytes::Of(query));
    ModuleSleep(1000);
    // With fewer than four bytes the pins keep their state, and the module still goes on to run
    // and follow changes.
    if (In().Transport().Available() >= 4) {
        const TDeviceBytes state = In().Transport().Read(4);
        if (state.Size() == 4) {
            const auto byte = [&](std::size_t i) { return static_cast<Cardinal>(state[i]); };
            // The first byte fills the lowest eight bits, and the last gives only six, 8 + 8 + 8 +
            // 6 = 30 inputs. A second byte of 0x01 sets bit 8, the ninth input.
            In().SetPinsFromMask32(byte(0) | byte(1) << 8 | byte(2) << 16 | (byte(3) & 0x3F) << 24);
        }
    }
    Running = true;
}

void TRD30::TakeChange(Byte change)
{
    const Integer input = change & 0x1F;
    // Five bits can also hold 0 and 31, which name no input. A byte with neither of the two top
    // bits set is ignored as well.
    if (input < 1 || input > 30 || !(change & 0xC0))
        return;
    // Bit 7 alone decides the level: 0x85 sets input 5 high, 0x45 sets it low.
    In().ChannelAt(input - 1).SetLogic((change & 0x80) != 0);
}

void TRD30::MachEsJetzt()
{
    if (!Running)
        return;
    // What a step takes is bounded: a module that chatters cannot hold the run.
    Byte change = 0;
    // The count is tested before the read, so when the bound is reached no byte is taken and lost;
    // the rest waits for the next step.
    for (Integer n = 0; n < 4096 && In().Transport().ReadByte(change); ++n)
        TakeChange(change);
}
