/*
 * Exchanges fixed-size frames with a module of eighteen channels over a serial line or a network
 * link, keeps what it answers in tables, and turns those numbers into display texts. Exchange
 * carries a command through Request, SendFrame, ReceiveFrame and TakeReply, and MardoCommandTable
 * tells both ends of that path which table is concerned. NoResponse records how the last step
 * went, so callers learn of a lost reply from it and not from a return value. The text functions
 * at the end send nothing and depend on the row order of MardoModeTable.
 */
#include "drivers/vendors/quorin/Mardo.h"

#include "drivers/vendors/quorin/Ravlin.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "hardware/framework/Comm.h"
#include "hardware/framework/Transport.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QThread>

#include <algorithm>
#include <cmath>

// Null means that no progress is shown; ReadAllNames tests it on each pass and again after its
// loop, because messages are processed in between.
QProgressBar* MardoProgressBar = nullptr;

namespace {

// The constant exists for its initialiser, which registers the reset when the program's statics
// are set up.
const bool MardoResetAdded = AddGlobalsReset([] { MardoProgressBar = nullptr; });

enum class TMardoTarget : Byte { None, Modes, Values, Sources, Name, Vref };

// What a command sends and where its reply goes.
struct TMardoCommandRow {
    char Letter;
    TMardoTarget Target;
    bool SendsTarget;      // the request carries the target's bytes
    bool NamesChannel;     // the parameter is a channel 1..18
};

// Indexed by the numeric value of TMardoCommand, so the rows must stay in the order of that
// enumeration. Rows with the target None have nothing to store from their reply.
constexpr TMardoCommandRow MardoCommandTable[MardoCommandCount] = {
    {'E', TMardoTarget::Modes, false, false},   {'T', TMardoTarget::Values, false, false},
    {'G', TMardoTarget::Sources, false, false}, {'O', TMardoTarget::Name, false, true},
    {'W', TMardoTarget::Vref, false, false},    {'D', TMardoTarget::Modes, true, false},
    {'S', TMardoTarget::Values, true, false},   {'F', TMardoTarget::Sources, true, false},
    {'N', TMardoTarget::Name, true, true},      {'V', TMardoTarget::None, false, false},
    {'Y', TMardoTarget::None, false, false},    {'X', TMardoTarget::None, false, false},
};

const TMardoCommandRow& MardoRow(TMardoCommand command)
{
    return MardoCommandTable[std::size_t(command)];
}

struct TMardoModeRow {
    const char* German;
    const char* English;
    bool OnlyC;   // ADC: C0-C5
    bool OnlyD;   // servo: D2-D7
};

// The row index is the mode number that goes through the Modes table, and ValueText and SourceText
// test the same numbers. From 11 on, odd rows run once and even rows run continuously; a row
// inserted in between would shift all of this.
const TMardoModeRow MardoModeTable[MardoModeCount] = {
    {"DEAKTIVIERT", "DISABLED", false, false},
    {"ADC-EINGANG", "ADC INPUT", true, false},
    {"DIGITAL-EINGANG (5V-LOGIK)", "DIGITAL INPUT (5V LOGIC)", false, false},
    {"DIGITAL-EINGANG (PULLUP)", "DIGITAL INPUT (PULLUP)", false, false},
    {"DIGITAL-AUSGANG (5V-LOGIK)", "DIGITAL OUTPUT (5V LOGIC)", false, false},
    {"PWM AUSGANG(8 BIT, 50 Hz)", "PWM OUTPUT(8 BIT, 50 Hz)", false, false},
    {"SERVO-AUSGANG (PWM 50Hz; 1...2ms)", "SERVO OUTPUT (PWM 50Hz; 1...2ms)", false, true},
    {"BLINK-AUSGANG (T = 2n * 100ms)", "BLINK OUTPUT (T = 2n * 100ms)", false, false},
    {"BLINK-AUSGANG (T = 2n * 1s)", "BLINK OUTPUT (T = 2n * 1s)", false, false},
    {"PULS-AUSGANG (TH = n * 100ms)", "PULSE OUTPUT (TH = n * 100ms)", false, false},
    {"PULSE-AUSGANG (TH = (n * 1s)", "PULSE OUTPUT (TH = (n * 1s)", false, false},
    {"PWM RAMPE AUFWÄRTS (1x)"_ansi, "PWM UP  RAMP (ONE SHOT)", false, false},
    {"PWM RAMPE AUFWÄRTS (DAUERND)"_ansi, "PWM UP SWEEP (CONTINIOUS)", false, false},
    {"SERVO RAMPE AUFWÄRTS(1x)"_ansi, "SERVO UP RAMP (ONE SHOT)", false, true},
    {"SERVO RAMPE AUFWÄRTS (DAUERND)"_ansi, "SERVO UP  SWEEP (CONTINIOUS)", false, true},
    {"PWM RAMPE ABWÄRTS (1x)"_ansi, "PWM DOWN RAMP (ONE SHOT)", false, false},
    {"PWM RAMPE ABWÄRTS (DAUERND)"_ansi, "PWM DOWN SWEEP (CONTINIOUS)", false, false},
    {"SERVO RAMPE ABWÄRTS (1x)"_ansi, "SERVO DOWN RAMP (ONE SHOT)", false, true},
    {"SERVO RAMPE (DAUERND)", "SERVO DOWN SWEEP (CONTINIOUS)", false, true},
    {"PWM RAMPE AUF/AB (1x)", "PWM UP/DOWN RAMP (ONE SHOT)", false, false},
    {"PWM RAMPE AUF/AB (DAUERND)", "PWM UP/DOWN SWEEP (CONTINIOUS)", false, false},
    {"SERVO RAMPE AUF/AB (1x)", "SERVO UP/DOWN RAMPS (ONE SHOT)", false, true},
    {"SERVO RAMPE AUF/AB (DAUERND)", "SERVO UP/DOWN SWEEPS (CONTINIOUS)", false, true},
};

// The channel row a command reads or writes (Modes, Values or Sources).
template <class TModel>
auto* MardoTable(TModel& model, TMardoCommand command)
{
    switch (MardoRow(command).Target) {
    case TMardoTarget::Values:
        return &model.Values;
    case TMardoTarget::Sources:
        return &model.Sources;
    default:
        return &model.Modes;
    }
}

// A time of the value texts: fixed, one decimal, the system's separator.
AnsiString MardoSeconds(const char* prefix, double seconds)
{
    return prefix + LocaliseDecimalSeparator(FixedPointText(seconds, 1)) + " s";
}

} // namespace

// ---- Links

bool TMardoComLink::Send(const TMardoFrame& frame)
{
    // Bytes left over from an earlier exchange are dropped first, otherwise Receive would count
    // them towards the reply to this frame.
    line_.Purge();
    return line_.Write(TDeviceBytes(frame.Bytes.data(), TMardoFrame::Size));
}

TDeviceBytes TMardoComLink::Receive()
{
    QElapsedTimer waited;
    waited.start();
    // Waits until a whole frame is queued, the count turns negative or the timeout has passed. The
    // read that follows may therefore give fewer bytes, which ReceiveFrame recognises by the size.
    for (Integer queued = line_.Available(); queued >= 0 && queued < Integer(TMardoFrame::Size) &&
                                             waited.elapsed() < readTimeout_;
         queued = line_.Available())
        QThread::usleep(500);
    return line_.Read(TMardoFrame::Size);
}

bool TMardoUdpLink::Send(const TMardoFrame& frame)
{
    // Nothing is sent when the link does not open; SendFrame turns that false into NoResponse.
    return link_.Open() &&
           RavlinSendFrame(link_, frame.Bytes.data(), Integer(TMardoFrame::Size), Byte(TMardoFrame::Size));
}

TDeviceBytes TMardoUdpLink::Receive()
{
    TMardoFrame reply;
    if (!RavlinReceive(link_, reply.Bytes.data(), Byte(TMardoFrame::Size), readTimeout_))
        return {};
    return TDeviceBytes(reply.Bytes.data(), TMardoFrame::Size);
}

// ---- The model

void TMardo::MardoPause(Integer ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        ProcessMessages();
        QThread::msleep(1);
    }
}

// Byte 0 is the command letter and byte 1 the parameter: a channel for the name commands, the
// reference code for WriteVref. Table data follows only for commands that write a target, and a
// name only for a valid channel, since it is indexed from channel - 1.
TMardoFrame TMardo::Request(TMardoCommand command, Byte channel) const
{
    const TMardoCommandRow& row = MardoRow(command);
    TMardoFrame frame;
    frame.Bytes[0] = Byte(row.Letter);
    frame.Bytes[1] = channel;
    if (!row.SendsTarget)
        return frame;
    if (row.Target == TMardoTarget::Name) {
        if (channel >= 1 && channel <= MardoChannels)
            std::copy_n(Names[channel - 1u].begin(), MardoNameSize, frame.Data());
    } else {
        const auto* table = MardoTable(*this, command);
        std::copy(table->begin(), table->end(), frame.Data());
    }
    return frame;
}

// Stores the data of a reply, which starts after the letter and the parameter byte. Replies to
// writing commands are stored too, so the table then holds what the module answered, not what was
// sent. A reply of another size changes nothing.
bool TMardo::TakeReply(TMardoCommand command, Byte channel, std::string_view reply)
{
    if (reply.size() != TMardoFrame::Size)
        return false;
    const auto* data = reinterpret_cast<const Byte*>(reply.data()) + 2;
    const TMardoCommandRow& row = MardoRow(command);
    switch (row.Target) {
    case TMardoTarget::Name:
        if (channel < 1 || channel > MardoChannels)
            return false;
        std::copy_n(data, MardoNameSize, Names[channel - 1u].begin());
        // The last byte is forced to zero, so a stored name always ends inside its array whatever
        // the module sent.
        Names[channel - 1u].back() = 0;
        break;
    case TMardoTarget::Vref:
        // The reference comes in the parameter byte, not in the data. Codes above 2 are limited,
        // so a 3 from the module is kept as 2, which WriteVref turns back into 3.
        Vref = std::min<Byte>(Byte(reply[1]), 2);
        break;
    case TMardoTarget::None:
        break;
    default:
        std::copy_n(data, MardoChannels, MardoTable(*this, command)->begin());
    }
    return true;
}

// The serial line takes precedence when both links are set. A serial error or the lack of a link
// returns before the pause; otherwise the pause follows even a send that failed.
bool TMardo::SendFrame(const TMardoFrame& frame)
{
    bool sent = false;
    try {
        if (Comm) {
            sent = TMardoComLink(*Comm, ComReadTimeoutMs).Send(frame);
            NoResponse = false;
        } else if (Udp) {
            sent = TMardoUdpLink(*Udp, UdpReadTimeoutMs).Send(frame);
            NoResponse = !sent;
        } else {
            NoResponse = true;
            return false;
        }
    } catch (const ECommError&) {
        NoResponse = true;
        return false;
    }
    Pause(PauseAfterSendMs);
    return sent;
}

// Without a link, after a serial error or with an incomplete frame, reply stays untouched and
// NoResponse is set. This overwrites what SendFrame had put there.
bool TMardo::ReceiveFrame(TMardoFrame& reply)
{
    TDeviceBytes bytes;
    try {
        if (Comm)
            bytes = TMardoComLink(*Comm, ComReadTimeoutMs).Receive();
        else if (Udp)
            bytes = TMardoUdpLink(*Udp, UdpReadTimeoutMs).Receive();
    } catch (const ECommError&) {
        bytes.Clear();
    }
    NoResponse = bytes.Size() != TMardoFrame::Size;
    if (NoResponse)
        return false;
    std::copy(bytes.begin(), bytes.end(), reply.Bytes.begin());
    return true;
}

void TMardo::Exchange(TMardoCommand command, Integer channel, Integer waitBeforeReply)
{
    const bool namesChannel = MardoRow(command).NamesChannel;
    // Zero is accepted only where the parameter is not a channel. A value out of range returns
    // before anything is sent and leaves NoResponse as it was.
    if (channel < (namesChannel ? 1 : 0) || channel > Integer(MardoChannels))
        return;
    SendFrame(Request(command, Byte(channel)));
    if (waitBeforeReply > 0)
        Pause(waitBeforeReply);
    TMardoFrame reply;
    if (ReceiveFrame(reply))
        TakeReply(command, Byte(channel), reply.View());
}

void TMardo::WriteVref()
{
    // The module's code of the internal reference is 3, and the table keeps it.
    if (Vref == 2)
        Vref = 3;
    Exchange(TMardoCommand::WriteVref, Vref);
}

void TMardo::SaveAndExit()
{
    Exchange(TMardoCommand::SaveAndExit, 0, 2000);
    // A missing reply to this command does not count as a failure, so the flag Exchange may have
    // set is cleared.
    NoResponse = false;
}

void TMardo::ReadAllNames()
{
    for (Integer channel = 1; channel <= Integer(MardoChannels); ++channel) {
        ReadName(channel);
        if (MardoProgressBar) {
            // Scaled so that channel 17 gives 100; channel 18 would give 106, which the limit
            // holds at the bar's maximum.
            MardoProgressBar->setValue(std::min(Integer(std::nearbyint(channel * 100.0 / 17.0)),
                                                MardoProgressBar->maximum()));
            MardoProgressBar->repaint();
            ProcessMessages();
        }
    }
    if (MardoProgressBar)
        MardoProgressBar->setValue(0);
}

AnsiString TMardo::Name(Integer channel) const
{
    if (channel < 1 || channel > Integer(MardoChannels))
        return {};
    const TName& name = Names[std::size_t(channel - 1)];
    // The text ends at the first zero byte, or at the end of the array if there is none.
    return TDeviceBytes(name.data(), std::size_t(std::find(name.begin(), name.end(), Byte(0)) - name.begin())).Text();
}

// Changes the model only; sending the name is a separate command. The result tells whether the
// stored bytes differ from before, and is false for a channel out of range.
bool TMardo::SetName(Integer channel, const AnsiString& name)
{
    if (channel < 1 || channel > Integer(MardoChannels))
        return false;
    // One byte is kept free for the closing zero, and the rest of the array is zero-filled. The
    // comparison covers the whole array, so differing bytes behind the closing zero also count as
    // a change.
    const TDeviceBytes bytes = TDeviceBytes::FromText(name).Part(0, MardoNameSize - 1);
    TName kept{};
    std::copy_n(bytes.View().begin(), bytes.Size(), kept.begin());
    TName& into = Names[std::size_t(channel - 1)];
    const bool changed = kept != into;
    into = kept;
    return changed;
}

// Channel 0 stands for no particular pin and admits every mode. Otherwise a mode that the
// channel's port cannot take gives "-", as does a negative mode, while a number past the table
// gives an empty text.
AnsiString TMardo::ModeText(Integer channel, Integer mode, bool longForm)
{
    if (mode < 0 || mode >= MardoModeCount)
        return mode < 0 ? "-" : "";
    const TMardoModeRow& row = MardoModeTable[mode];
    const bool onC = channel >= 7 && channel <= 12;
    const bool onD = channel >= 13 && channel <= 18;
    if ((row.OnlyC && !(onC || channel == 0)) || (row.OnlyD && !(onD || channel == 0)))
        return "-";
    AnsiString text = LanguageIndex == 0 ? row.German : row.English;
    if (!longForm) {
        // The short form drops everything from the first bracket and the blanks before it: "PULSE
        // OUTPUT (TH = n * 100ms)" becomes "PULSE OUTPUT".
        const std::size_t open = text.find('(');
        if (open != AnsiString::npos) {
            text.resize(open);
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
        }
    }
    return text;
}

AnsiString TMardo::ValueText(Integer mode, Integer value)
{
    const auto n = std::to_string(value);
    switch (mode) {
    case 1:
        return "MSB=" + n;
    case 2:
    case 3:
    case 4:
        return value != 0 ? "HIGH" : "LOW";
    case 5:
        return "VAL=" + n;
    case 6:
        return "POS=" + n;
    case 7:
        // The period is twice the value in tenths of a second: 5 gives 2 x 5 / 10, shown as 1.0 s.
        // In mode 8 the same 5 gives 10.0 s.
        return value == 0 ? "---" : MardoSeconds("T=", 2.0 * value / 10.0);
    case 8:
        return value == 0 ? "---" : MardoSeconds("T=", 2.0 * value);
    case 9:
        return value == 0 ? "---" : MardoSeconds("TH=", value / 10.0);
    case 10:
        return value == 0 ? "---" : MardoSeconds("TH=", value);
    default:
        // Ramps and sweeps count from one second, so 0 is a valid duration here (1.0 s) and not
        // "---" as in modes 7 to 10.
        return mode >= 11 && mode < MardoModeCount ? MardoSeconds("D=", value + 1.0) : "";
    }
}

AnsiString TMardo::SourceText(Integer mode, Integer source)
{
    if (source < 0 || source > 6)
        return {};
    // Modes 5 and 6 can follow an analogue input; the pulse modes and the one-shot ramps, odd
    // numbers 11 to 21, can be started by a pin of port B. Other modes have no source and give an
    // empty text, even for source 0.
    const bool adc = mode == 5 || mode == 6;
    const bool edge = mode == 9 || mode == 10 || (mode >= 11 && mode <= 21 && mode % 2 == 1);
    if (!adc && !edge)
        return {};
    if (source == 0)
        return "Software";
    // Source 0 is the software, so the pins start at 1: source 3 gives "ADC2 (C2)" or "B2" with
    // the edge word.
    const auto k = std::to_string(source - 1);
    if (adc)
        return "ADC" + k + " (C" + k + ")";
    const char* suffix = LanguageIndex == 0 ? " fallend" : LanguageIndex == 1 ? " falling" : "";
    return "B" + k + suffix;
}

AnsiString TMardo::PinName(Integer channel)
{
    if (channel >= 1 && channel <= 6)
        return "B" + std::to_string(channel - 1);
    if (channel >= 7 && channel <= 12)
        return "C" + std::to_string(channel - 7);
    // Port D starts at its pin 2, hence 11 and not 13: channel 13 is D2 and channel 18 is D7.
    if (channel >= 13 && channel <= 18)
        return "D" + std::to_string(channel - 11);
    return {};
}
