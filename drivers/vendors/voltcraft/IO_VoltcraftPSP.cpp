/*
 * Runs a power supply over a serial line with three-byte frames: a command and a 16-bit value,
 * high byte first. The write port leads. In each step it asks for the type, and once the supply
 * has answered it sends the key lock, the other read requests, the limits, the voltage and, when
 * needed, the output switch. The read port matches replies to the requests noted for it and shows
 * them on its pins. Both share ReplyCountdown, which replies refill and write steps lower; at 0
 * the supply counts as silent.
 */
#include "drivers/vendors/voltcraft/IO_VoltcraftPSP.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "hardware/framework/Transport.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <iterator>
#include <utility>

namespace {

constexpr Byte SetVoltage = 0xAA;
constexpr Byte OutputEnable = 0xAB;
constexpr Byte SetCurrentLimit = 0xAC;
constexpr Byte SetVoltageLimit = 0xAD;
constexpr Byte ReadVoltage = 0xAE;
constexpr Byte ReadCurrent = 0xAF;
constexpr Byte KeyLock = 0xB0;
constexpr Byte ReadTemperature = 0xB1;
constexpr Byte ReadType = 0xB2;
// The requests answered by a reply naming them, in their askings' order.
constexpr std::array<Byte, 4> ReadCommands = {ReadVoltage, ReadCurrent, ReadTemperature, ReadType};

constexpr double PSPCommandWaitMs = 100;
// Replies a step reads at most: a supply that floods the line cannot hold the run.
constexpr Integer PSPRepliesPerStep = 1000;
// Unanswered type requests counted at most (a request goes out every 100 ms
// at the fastest, the wait refuses one a second).
constexpr Integer PSPTypeRequestsKept = 32;

// Pin indices of the write port; they must follow the order of the AddPin calls in its
// constructor.
enum : Integer { PSPUOut, PSPUMax, PSPIMax, PSPEnable, PSPLock };
// Pin indices of the read port, bound in the same way to the order in its constructor.
enum : Integer { PSPU, PSPI, PSPTempProtection, PSPDeviceId, PSPError };

// PSPType finds types 1..3 by position, type minus 1, and takes the last row for anything else, so
// rows cannot be reordered or appended freely.
const TPSPType PSPTypes[] = {
    {1, 40, 5, 100, 10, 100, 100, 1000},
    {2, 20, 10, 200, 20, 50, 200, 500},
    {3, 80, 2.5L, 100, 10, 100, 100, 1000},
    {0, 500, 100, 100, 10, 100, 100, 1000},
};

// The record after the module's: the output switched off at the stop.
const TDeviceField PSPFields[] = {
    {.Access = FieldOf<TPSVC, &TPSVC::AutoOff>, .Caption = {"Auto OFF"}},
};

const TModuleRow PSPDeviceRows[] = {
    {.Device = {.Class = DeviceRowClass<TPSVC>("TPSVC"),
                .PortName = {"PSP"},
                .Praefix = "PSP-",
                .BiboName = {"Voltcraft\rPSP Power Supply"},
                .Beschriftung = {"PSP"},
                .HelpContext = 37190},
     .Line = {.Baud = 2400},
     .ComInteger = true},
};

} // namespace

std::vector<const TDeviceRow*> PSPRows()
{
    return DeviceRowList(PSPDeviceRows);
}

const TPSPType& PSPType(Integer type)
{
    return type >= 1 && type <= 3 ? PSPTypes[type - 1] : PSPTypes[std::size(PSPTypes) - 1];
}

// The value 1234 is 0x04D2, so with command 0xAA the frame is AA 04 D2.
TDeviceBytes PSPFrame(Byte command, Word value)
{
    return TDeviceBytes::Of({command, static_cast<Byte>(value >> 8), static_cast<Byte>(value & 0xFF)});
}

// ---- TPSVCGetPort

TPSVCGetPort::TPSVCGetPort()
{
    PortName = "READ";
    AddPin("U", "U", 0.0L, 5.0L, false);
    AddPin("I", "I", 0.0L, 5.0L, false);
    AddPin("TEMP PROTECTION", "TP", 0.0L, 5.0L, false);
    AddPin("DEVICE ID", "DEV", 0.0L, 5.0L, false);
    AddPin("ERROR", "ERR", 0.0L, 5.0L, false);
    SetInputPort(true);
}

void TPSVCGetPort::SimStart()
{
    // Zero means no answer yet: the error pin is set and the values read 0 until the first reply
    // is accepted.
    ReplyCountdown = 0;
    Pending.clear();
    TypeUnanswered = 0;
    Behind = false;
    LastLook = GetTickCount();
    ReplyWait.Start();
    for (TOpenAskings& askings : Askings)
        askings.Clear();
    // The line is purged only after the base class's start, and only if it is open by then.
    TSerialPort::SimStart();
    if (Transport().IsOpen())
        Transport().Purge();
}

void TPSVCGetPort::TypeAsked()
{
    // A silent supply's requests are refused as they pile up.
    if (TypeUnanswered >= PSPTypeRequestsKept)
        ReplyWait.Refuse(false);
    else
        ++TypeUnanswered;
}

// An entry's position in ReadCommands is also its place in Askings. Null marks a byte that does
// not begin a reply, which is how TakeWaiting finds the frame start again.
TOpenAskings* TPSVCGetPort::AskingsOf(Byte command)
{
    const auto* at = std::find(ReadCommands.begin(), ReadCommands.end(), command);
    return at == ReadCommands.end() ? nullptr : &Askings[std::size_t(at - ReadCommands.begin())];
}

void TPSVCGetPort::Asked(Byte command)
{
    if (TOpenAskings* askings = AskingsOf(command))
        askings->Asked(GetTickCount());
}

// True means that all three bytes are used up, even if the reply was surplus and passed over;
// false means that the first byte begins no reply and the caller should move on by one.
bool TPSVCGetPort::TakeReply(Byte command, Byte high, Byte low)
{
    TOpenAskings* askings = AskingsOf(command);
    if (!askings)
        return false;
    // A reply beyond its command's askings (a copy sent after the answer)
    // answers none: passed over whole.
    if (!askings->Answered(GetTickCount())) {
        ReplyWait.Dropped(3);
        return true;
    }
    // High byte first, as in PSPFrame: 04 D2 gives 4 * 256 + 210 = 1234, which the type's divisor
    // then scales.
    const Integer value = high * 256 + low;
    switch (command) {
    case ReadVoltage:
        ChannelAt(PSPU).SetValue(value / PSPType(DeviceType).UDivisor);
        break;
    case ReadCurrent:
        ChannelAt(PSPI).SetValue(value / PSPType(DeviceType).IDivisor);
        break;
    case ReadTemperature:
        ChannelAt(PSPTempProtection).SetLogic(high == 1);
        break;
    case ReadType:
        // An unknown type number leaves the last known type in force, and the pin shows that one.
        // The reply still counts as an answer.
        if (high >= 1 && high <= 3)
            DeviceType = high;
        ChannelAt(PSPDeviceId).SetValue(DeviceType);
        // The counterpart to TypeAsked, held at zero because a request refused earlier has already
        // been taken off the count.
        if (TypeUnanswered > 0)
            --TypeUnanswered;
        break;
    default:
        return false;
    }
    // Any accepted reply refills the countdown, not just the one to the type request.
    ReplyCountdown = Replies;
    return true;
}

void TPSVCGetPort::MachEsJetzt()
{
    // A supply that has not answered (yet, or for ten steps) shows the error.
    ChannelAt(PSPError).SetLogic(ReplyCountdown == 0);
    if (ReplyCountdown == 0)
        for (const Integer pin : {PSPU, PSPI, PSPTempProtection, PSPDeviceId})
            ChannelAt(pin).SetValue(0.0L);
    if (!Transport().IsOpen() || !Running)
        return;
    TakeWaiting();
    // Behind for the time-out already at the last look, and still: the
    // time the write step took since is not the supply's.
    const Cardinal now = GetTickCount();
    // The test below uses the time of the previous look. With a time-out of 1000 ms, BehindSince
    // at 5000 and looks at 5900, 6200 and 6400, the look at 6200 still compares 900; the one at
    // 6400 compares 1200 and refuses.
    const Cardinal lastLook = std::exchange(LastLook, now);
    // One open type request is normal, as its answer may still be on the way. From two on the
    // supply is behind.
    if (TypeUnanswered <= 1) {
        Behind = false;
    } else if (!Behind) {
        // BehindSince takes the same time as LastLook, so at the next look the unsigned difference
        // starts at 0 and cannot wrap below it.
        Behind = true;
        BehindSince = now;
    } else if (lastLook - BehindSince > ReplyWait.TimeoutMs()) {
        // One request is written off per time-out, and the interval starts anew for the next.
        --TypeUnanswered;
        ReplyWait.Refuse(false);
        BehindSince = now;
    }
}

void TPSVCGetPort::TakeWaiting()
{
    if (!Transport().IsOpen() || !Running)
        return;
    Pending += Transport().Read(std::size_t(3 * PSPRepliesPerStep)).View();
    std::size_t at = 0;
    // The window of three bytes moves on by one until a reply fits. From 00 AE 04 D2 B1 the 00 is
    // dropped, AE 04 D2 is taken as a reply and B1 stays.
    for (; at + 3 <= Pending.size(); ++at) {
        if (TakeReply(static_cast<Byte>(Pending[at]), static_cast<Byte>(Pending[at + 1]),
                      static_cast<Byte>(Pending[at + 2])))
            at += 2;
        else
            ReplyWait.Dropped(1);
    }
    // Up to two bytes remain as the possible start of a reply whose rest comes with a later read.
    Pending.erase(0, at);
}

// ---- TPSVCSetPort

TPSVCSetPort::TPSVCSetPort()
{
    PortName = "WRITE";
    AddPin("U out", "UO", 0.0L, 5.0L, false);
    AddPin("U max", "UM", 0.0L, 5.0L, false);
    AddPin("I  max", "IM", 0.0L, 5.0L, false);
    AddPin("OUTPUT ENABLE", "OE", 0.0L, 5.0L, false);
    AddPin("KEYLOCK", "LCK", 0.0L, 5.0L, false);
    SetInputPort(false);
}

void TPSVCSetPort::SimStart()
{
    TSerialPort::SimStart();
    if (!Transport().IsOpen())
        return;
    Transport().Purge();
    ModuleSleep(20);
    // Makes the first full step send the output state even if it equals the last level known.
    ForceEnable = true;
}

// The request is noted before the pause, so that its time is that of the sending and not of the
// end of the wait. The result is false when the run ended during the pause, and callers then send
// nothing more.
bool TPSVCSetPort::SendAndWait(Byte command, Word value)
{
    Transport().Write(PSPFrame(command, value));
    if (Read)
        Read->Asked(command);
    WaitMs(PSPCommandWaitMs);
    return Running;
}

// Brings the pin into 0..limit and returns it scaled and rounded for the frame. With a limit of 40
// and a factor of 10, a pin at 45 is set to 40 and the result is 400. The negated comparison also
// catches NaN, which becomes 0.
Word TPSVCSetPort::Limited(Integer pin, Extended limit, Extended factor)
{
    TPin& channel = ChannelAt(pin);
    Extended value = channel.GetValue();
    if (!(value >= 0))
        value = 0;
    else if (value > limit)
        value = limit;
    if (value != channel.GetValue())
        channel.SetValue(value);
    // Limited before the cast, because converting a value beyond the Word's range would be
    // undefined.
    return static_cast<Word>(std::clamp<Extended>(std::nearbyint(value * factor), 0, 65535));
}

void TPSVCSetPort::MachEsJetzt()
{
    if (!Read)
        return;
    TPSVCGetPort& read = *Read;
    TPin& error = read.ChannelAt(PSPError);
    // Each step uses up one count before it asks; only replies bring it back up.
    if (read.ReplyCountdown > 0 && --read.ReplyCountdown == 0)
        error.SetLogic(true);
    if (!Transport().IsOpen()) {
        read.ReplyCountdown = 0;
        error.SetLogic(true);
        return;
    }
    // What came before this step's requests answers earlier ones.
    read.TakeWaiting();
    // Counted separately from Askings, since this count is what the read port's time-out goes by.
    read.TypeAsked();
    // Until a reply has been accepted, the type request is all that is sent, so a silent supply
    // receives no settings.
    if (!SendAndWait(ReadType, 0) || read.ReplyCountdown == 0)
        return;
    // 0x100 puts a 1 into the high byte: locking sends B0 01 00, unlocking B0 00 00.
    const bool locked = ChannelAt(PSPLock).GetLogic() && Running;
    for (const auto& [command, value] : {std::pair<Byte, Word>{KeyLock, locked ? 0x100 : 0}, {ReadVoltage, 0},
                                         {ReadCurrent, 0}, {ReadTemperature, 0}})
        if (!SendAndWait(command, value))
            return;
    const TPSPType& type = PSPType(read.DeviceType);
    // The limits go out before the voltage. Each pin is read just before its own frame, so a
    // change during the pause before it is still included, and the chain breaks off once the run
    // has ended.
    if (!SendAndWait(SetVoltageLimit, Limited(PSPUMax, type.VoltageLimit, type.UMaxFactor)) ||
        !SendAndWait(SetCurrentLimit, Limited(PSPIMax, type.CurrentLimit, type.IMaxFactor)) ||
        !SendAndWait(SetVoltage, Limited(PSPUOut, type.VoltageLimit, type.UOutFactor)))
        return;
    TPin& enable = ChannelAt(PSPEnable);
    const bool on = enable.GetLogic();
    if (on == (enable.LastLevel != 0) && !ForceEnable)
        return;
    // A forced send leaves LastLevel untouched, so if the state differs from it the following step
    // sends it once more and records it then.
    if (!ForceEnable)
        enable.LastLevel = on;
    ForceEnable = false;
    SendAndWait(OutputEnable, on ? 0x100 : 0);
}

// ---- TPSVC

TPSVC::TPSVC() : TPSVC(PSPDeviceRows[0].Device) {}

TPSVC::TPSVC(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    auto read = std::make_unique<TPSVCGetPort>();
    auto write = std::make_unique<TPSVCSetPort>();
    // A plain pointer to the other port: the move into Ports transfers ownership but does not
    // relocate the object, so it stays valid as long as the device keeps both.
    write->Read = read.get();
    Ports.push_back(std::move(write));
    Ports.push_back(std::move(read));
    BuildPinList();
    Address = 0;
    updatePorts();
}

std::span<const TDeviceField> TPSVC::Fields() const
{
    return PSPFields;
}

void TPSVC::readFromStream(TStream& stream, TReader& reader)
{
    TSerialModule::readFromStream(stream, reader);
    updatePorts();
    // Repeated from the constructor because the fields just read may differ from those it worked
    // with.
    BuildPinList();
}

void TPSVC::SimStop()
{
    // Copied before the base class's stop, for the line opened afterwards.
    const Integer com = ComNumber;
    TSerialModule::SimStop();
    ModuleSleep(200);
    // A line of its own: the shared one of the number is closed by now.
    TComTransport line(static_cast<TPort>(com));
    line.SetLine({.Baud = BaudIndex(2400)});
    line.Line().SetBisteGDM(false);
    line.Open();
    ModuleSleep(200);
    // No reply is read here, so each command goes out twice, with a pause after each frame.
    const auto twice = [&](Byte command) {
        for (int i = 0; i < 2; ++i) {
            line.Write(PSPFrame(command, 0));
            ModuleSleep(100);
        }
    };
    // A line that fails now only leaves the supply as it is.
    try {
        if (line.IsOpen()) {
            // The output is switched off only if the user chose Auto OFF; the key lock is released
            // in either case.
            if (AutoOff)
                twice(OutputEnable);
            twice(KeyLock);
            ModuleSleep(200);
        }
    } catch (const std::exception&) {
    }
    line.Close();
    // The supply's output may be off now while LastLevel still says on, so the next run has to
    // send the state again.
    Write().ForceEnable = true;
}
