/*
 * Runs a stored I2C program as a train of single line changes on the bus outputs. Calculate looks
 * for a falling start edge, on which Expand queues a walk through Program, and passes clock events
 * to ClockEvent, which carries out the micro-step at the head of the queue. RemoveHead then moves
 * on and has Refill fetch the next program step's micro-steps, so a queued entry has one ready at
 * Head. All masters share I2cSequenceActive: Expand sets it, and RemoveHead clears it when its
 * queue runs empty. ResetForStart empties the queue and begins a run by releasing both lines.
 */
#include "components/digital/BT_I2C.h"

#include "components/digital/DLG_I2C.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "platform/Clock.h"
#include "platform/DeviceBytes.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QCheckBox>

#include <algorithm>
#include <initializer_list>

bool I2cSequenceActive = false;

namespace {

const bool I2cGlobalsReset = AddGlobalsReset([] { I2cSequenceActive = false; });

const TComponentRow Master{.Class = RowClass<TBT_I2C_Master>("TBT_I2C_Master"),
                           .TypeName = {"I²C Master"_ansi, "I²C Master"_ansi, "I²C Master"_ansi},
                           .Designator = "I2CM",
                           .HelpContext = 18757,
                           .HasDialog = true,
                           .Inputs = {.Count = 6, .Names = "SDA,SCL,ADR,$WR,CLK,|NOW"},
                           .Outputs = {.Count = 5, .Names = "ERR,BSY,$RD,/SCL,/SDA"}};

// Indexed by I2cStepCode, so the texts must stay in the order of the codes.
constexpr const char* StepTexts[I2cStepCodeCount] = {
    "START",
    "  SEND READ ADDRESS",
    "  SEND WRITE ADDRESS",
    "  SEND DATA BYTE",
    "  RECEIVE DATA BYTE",
    "STOP",
    "  ACKNOWLEDE",
    "  WAIT ACKNOWLEDGE",
    "  NO ACKNOWLEDE",
    "----- LOOP START -----",
    "-----  LOOP END  -----",
};

} // namespace

const char* I2cStepText(Integer code)
{
    return code >= 0 && code < I2cStepCodeCount ? StepTexts[code] : "";
}

TRowList I2cRows()
{
    return {&Master};
}

void TBT_I2C_Master::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawVerticalCaption(canvas, GetTypeName(), FigureColor());
}

// ---- Record

void TBT_I2C_Master::WriteData(TStream& stream, TWriter& writer)
{
    TIOBauteil::WriteData(stream, writer);
    writer.WriteBoolean(InternalClock);
    writer.WriteInteger(LoopCount);
    writer.WriteInteger(static_cast<Integer>(Program.size()));
    for (Integer step : Program)
        writer.WriteInteger(step);
}

void TBT_I2C_Master::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TGrundBT::ReadData(stream, reader, version);
    const bool internalClock = reader.ReadBoolean();
    const Integer loopCount = reader.ReadIntegerWithin(1, MaxLoopCount, [] { return AnsiString("Loops"); });
    const Integer n = reader.ReadInteger();
    if (n < 0 || n > MaxProgramSteps)
        throw EReadError(SInvalidPropertyValue);
    // Step by step, so a damaged count costs no memory before the stream ends.
    std::vector<Integer> program;
    bool loopStart = false;
    bool loopEnd = false;
    for (Integer i = 0; i < n; ++i) {
        const Integer step = reader.ReadInteger();
        // The dialog keeps each loop marker once; a second one would loop for ever.
        bool& marker = step == I2cLoopStart ? loopStart : loopEnd;
        if (step < 0 || step >= I2cStepCodeCount || ((step == I2cLoopStart || step == I2cLoopEnd) && marker))
            throw EReadError(SInvalidPropertyValue);
        if (step == I2cLoopStart || step == I2cLoopEnd)
            marker = true;
        program.push_back(step);
    }
    // Assigned only after the whole program has passed its checks, so a throw above leaves these
    // three settings as they were.
    InternalClock = internalClock;
    LoopCount = loopCount;
    Program = std::move(program);
}

// ---- Dialog

Integer TBT_I2C_Master::EditProperties()
{
    TI2C_Dlg dlg;
    dlg.Steps = Program;
    dlg.cb_CLK->setChecked(InternalClock);
    dlg.LoopSpin->SetValue(LoopCount);
    const Integer result = dlg.ShowModal();
    if (result == mrOk) {
        Program = dlg.Steps;
        InternalClock = dlg.cb_CLK->isChecked();
        // A number typed past the range and never left still counts as the range's end.
        LoopCount = std::clamp<Integer>(dlg.LoopSpin->Value(), 1, MaxLoopCount);
    }
    return result;
}

// ---- Run

void TBT_I2C_Master::ResetForStart()
{
    LastClock = false;
    LastStart = false;
    // Next stays at Done in this entry, past the end of any program, so Refill ends it after its
    // two micro-steps without touching Program.
    pending_.clear();
    // Release SCL, then SDA.
    pending_.emplace_back().Steps = {I2cSclRelease, I2cSdaRelease};
    SetOutputLogic(ErrorOutput, false);
    SetOutputLogic(BusyOutput, false);
    AckWaitStart = 0;
    AckWaiting = false;
    I2cSequenceActive = false;
}

void TBT_I2C_Master::Calculate()
{
    const bool start = InputLogic(StartInput);
    // The edge is used up even when it cannot start anything: a fall during a running sequence is
    // dropped, not kept for later.
    if (start != LastStart) {
        LastStart = start;
        if (!start && !I2cSequenceActive)
            Expand();
    }
    const bool clock = InputLogic(ClockInput);
    // On an external clock both edges count, so the four micro-steps of a START take two full
    // clock periods.
    if (!InternalClock && clock == LastClock)
        return;
    LastClock = clock;
    ClockEvent();
}

void TBT_I2C_Master::Expand()
{
    I2cSequenceActive = true;
    TExpansion e;
    // Bit 0 is left free for the direction: "ADR" 80 gives 160 to write and, one higher, 161 to
    // read. Address and data bytes are fixed here for the whole sequence, while Program and
    // LoopCount are read as the walk goes on.
    e.Address = SaturatedRound(InputValue(AddressInput), 0, 127) * 2;
    e.WriteBytes = TDeviceBytes::FromText(InputString(WriteInput));   // the bus takes single bytes
    e.Next = 0;
    ReceivedText.clear();
    // Nothing to carry out: no sequence runs, so no master may be kept waiting.
    if (!Refill(e)) {
        I2cSequenceActive = false;
        return;
    }
    pending_.push_back(std::move(e));
}

bool TBT_I2C_Master::Refill(TExpansion& e) const
{
    e.Steps.clear();
    e.Head = 0;
    // Loop markers and data steps with an empty text queue nothing, so the walk goes on until a
    // step does. ClockEvent takes the head micro-step unchecked and relies on this.
    while (e.Steps.empty() && e.Next < Program.size())
        ExpandStep(e);
    return !e.Steps.empty();
}

void TBT_I2C_Master::ExpandStep(TExpansion& e) const
{
    const auto enqueue = [&e](std::initializer_list<Byte> steps) {
        for (Byte step : steps)
            e.Steps.push_back(Byte(step % 128));
    };
    // Highest bit first, three micro-steps a bit: SDA changes while SCL is low and holds through
    // the high phase. The value 160 goes out as 1, 0, 1 and five 0s.
    const auto enqueueByte = [&](Integer value) {
        for (Integer bit = 7; bit >= 0; --bit)
            enqueue({(value >> bit) & 1 ? I2cSdaRelease : I2cSdaLow, I2cSclRelease, I2cSclLow});
    };
    std::size_t next = e.Next + 1;
    switch (Program[e.Next]) {
    case I2cStart:
        // SDA is released before SCL, so a START in mid-sequence raises no false STOP; the fall of
        // SDA while SCL is high is the START itself.
        enqueue({I2cSdaRelease, I2cSclRelease, I2cSdaLow, I2cSclLow});
        e.DataPointer = 1;
        break;
    case I2cSendReadAddress: enqueueByte(e.Address + 1); break;
    case I2cSendWriteAddress: enqueueByte(e.Address); break;
    case I2cSendDataByte:
        if (!e.WriteBytes.Empty()) {
            const Integer length = Integer(e.WriteBytes.Size());
            // Past the end the last byte repeats: with "AB" three data steps send A, B, B. The
            // next START begins again at A.
            const Integer at = std::clamp<Integer>(e.DataPointer, 1, length);
            enqueueByte(e.WriteBytes[std::size_t(at - 1)]);
            if (at < length)
                e.DataPointer = at + 1;
        }
        break;
    case I2cReceiveDataByte:
        // SDA must be released, or this master's own low would hide the sender's bits. The sample
        // codes run from 11 for bit 7 down to 4 for bit 0.
        enqueue({I2cSdaRelease});
        for (Integer bit = 7; bit >= 0; --bit)
            enqueue({I2cSclRelease, Byte(I2cSampleBit0 + bit), I2cSclLow});
        break;
    case I2cStop: enqueue({I2cSdaLow, I2cSclRelease, I2cSdaRelease}); break;
    case I2cAcknowledge: enqueue({I2cSdaLow, I2cSclRelease, I2cSclLow}); break;
    case I2cNoAcknowledge: enqueue({I2cSdaRelease, I2cSclRelease, I2cSclLow}); break;
    case I2cWaitAcknowledge: enqueue({I2cSdaRelease, I2cSclRelease, I2cWaitAck, I2cSclLow}); break;
    case I2cLoopStart:
        e.LoopCounter = LoopCount;
        e.PassQueued = false;
        break;
    case I2cLoopEnd:
        // With LoopCount 3 the counter falls to 2 and then 1, jumping back each time, then to 0
        // and the walk goes on: three passes. A loop end with no loop start before it finds 0 and
        // does nothing.
        if (e.LoopCounter > 0) {
            --e.LoopCounter;
            const auto loopStart = std::find(Program.begin(), Program.end(), I2cLoopStart);
            // A pass that queued nothing (data bytes of an empty text) is
            // what every later pass would be: the loop is done at once.
            if (e.LoopCounter > 0 && loopStart != Program.end() && e.PassQueued) {
                // One past the marker, as running the marker again would reload the counter and
                // never end.
                next = std::size_t(loopStart - Program.begin()) + 1;
                e.PassQueued = false;
            }
        }
        break;
    default: break;
    }
    if (!e.Steps.empty())
        e.PassQueued = true;
    e.Next = next;
}

std::vector<Byte> TBT_I2C_Master::PendingSteps() const
{
    std::vector<Byte> steps;
    for (TExpansion e : pending_)
        do
            steps.insert(steps.end(), e.Steps.begin() + std::ptrdiff_t(e.Head), e.Steps.end());
        while (Refill(e));
    return steps;
}

std::size_t TBT_I2C_Master::QueueSize() const
{
    std::size_t size = 0;
    for (TExpansion e : pending_)
        do
            size += e.Steps.size() - e.Head;
        while (Refill(e));
    return size;
}

void TBT_I2C_Master::RemoveHead()
{
    TExpansion& e = pending_.front();
    if (++e.Head < e.Steps.size() || Refill(e))
        return;
    pending_.pop_front();
    if (pending_.empty())
        I2cSequenceActive = false;
}

void TBT_I2C_Master::ClockEvent()
{
    // The received text and the fall of "BSY" come one clock event after the last micro-step. If
    // the flag is set while this queue is empty, another master is running, so both lines are let
    // go.
    if (pending_.empty()) {
        const TBauteilPin& read = Outputs[ReadOutput];
        if (read.GetText() != ReceivedText)
            SetOutputString(ReadOutput, ReceivedText);
        SetOutputLogic(BusyOutput, false);
        if (I2cSequenceActive) {
            SetOutputLogic(SclOutput, false);
            SetOutputLogic(SdaOutput, false);
        }
        return;
    }
    SetOutputLogic(BusyOutput, true);
    const Byte step = pending_.front().Steps[pending_.front().Head];
    switch (step) {
    case I2cSclLow: SetOutputLogic(SclOutput, true); break;
    case I2cSclRelease: SetOutputLogic(SclOutput, false); break;
    case I2cSdaLow: SetOutputLogic(SdaOutput, true); break;
    case I2cSdaRelease: SetOutputLogic(SdaOutput, false); break;
    case I2cWaitAck:
        if (!InputLogic(SdaInput)) {
            AckWaiting = false;
            AckWaitStart = 0;
            SetOutputLogic(ErrorOutput, false);
            break;
        }
        {
            // The unsigned difference stays right when the tick count wraps: from 4294967000 to
            // 200 is 496 ms. After more than 1000 ms "ERR" rises and the program goes on; a later
            // acknowledge clears it.
            const Cardinal now = GetTickCount();
            if (!AckWaiting) {
                AckWaiting = true;
                AckWaitStart = now;
            }
            if (Cardinal(now - AckWaitStart) <= AckTimeoutMs)
                return;   // still waiting: the step stays at the head
        }
        AckWaiting = false;
        AckWaitStart = 0;
        SetOutputLogic(ErrorOutput, true);
        break;
    default:
        if (step >= I2cSampleBit0 && step < I2cSampleBit0 + 8) {
            const Integer bit = step - I2cSampleBit0;
            ReceivedByte = InputLogic(SdaInput) ? Byte(ReceivedByte | (1u << bit)) : Byte(ReceivedByte & ~(1u << bit));
            if (bit == 0)
                ReceivedText += TDeviceBytes::Of(ReceivedByte).Text();
        }
        break;
    }
    RemoveHead();
}
