/*
 * Models port hardware at register level: a write updates a latch, and what hangs behind the port
 * reacts to the change. The UART passes its control bits on to a fake serial line and reads the
 * modem status back from it. The parallel port gives the boards derived from it the old value of a
 * register after storing the new one, so they can detect edges, and asks them for the status lines
 * on each read.
 */
#include "fakes/FakePcPorts.h"

#include <mutex>

TFakeUart::TFakeUart(Word base)
{
    Base = base;
    Span = 8;
}

Byte TFakeUart::Read(Word offset)
{
    const bool dlab = (Lcr & 0x80) != 0;
    switch (offset) {
    case 0: return dlab ? Byte(Divisor) : 0;
    case 1: return dlab ? Byte(Divisor >> 8) : Ier;
    case 2: return 0x01;   // no interrupt pending
    case 3: return Lcr;
    case 4: return Mcr;
    case 5: return 0x60;   // transmitter empty
    case 6: {
        // The callback runs before the lines are sampled, so a chip can still change them for this
        // very read.
        if (Line->OnStatus)
            Line->OnStatus(*Line);
        if (OnMsr)
            return OnMsr();
        // The modem status bits of the serial layer are the MSR's.
        return Byte(Line->Modem() & 0xF0);
    }
    default: return 0;
    }
}

void TFakeUart::Write(Word offset, Byte value)
{
    const bool dlab = (Lcr & 0x80) != 0;
    switch (offset) {
    case 0:
        // With DLAB set, 0x0C written here and 0x00 at offset 1 make the divisor 12.
        if (dlab)
            Divisor = Word((Divisor & 0xFF00) | value);
        break;
    case 1:
        if (dlab)
            Divisor = Word((Divisor & 0x00FF) | value << 8);
        else
            Ier = value;
        break;
    case 3:
        Lcr = value;
        Lines();
        break;
    case 4:
        Mcr = value;
        Lines();
        break;
    case 2:
    case 7: break;   // FIFO control, scratch
    default: ++Stray;
    }
}

void TFakeUart::Lines()
{
    {
        // The lock ends before OnControl runs, so that the callback can take the same mutex.
        std::lock_guard guard(Line->mutex_);
        Line->dtr_ = (Mcr & 0x01) != 0;
        Line->rts_ = (Mcr & 0x02) != 0;
        Line->break_ = (Lcr & 0x40) != 0;
    }
    if (Line->OnControl)
        Line->OnControl(*Line);
}

// ---- Parallel port

TFakeParallelPort::TFakeParallelPort(Word base)
{
    Base = base;
    Span = 3;
}

Byte TFakeParallelPort::Read(Word offset)
{
    switch (offset) {
    case 0: return Data;
    case 1: return Status();
    default: return Control;
    }
}

void TFakeParallelPort::Write(Word offset, Byte value)
{
    Byte* latch = offset == 0 ? &Data : offset == 2 ? &Control : nullptr;
    if (!latch) {
        ++Stray;
        return;
    }
    // Boards compare this with the latch, which already holds the new value when Written runs.
    const Byte before = *latch;
    *latch = value;
    Written(offset, before);
}

// ---- HYGROSENS relay card with watchdog

void TFakeWatchdogRelayCard::Written(Word offset, Byte before)
{
    // Holding the strobe high does nothing more; it must fall before it can latch again.
    if (offset == 2 && (Control & 1) && !(before & 1)) {
        Relays = Data;
        ++Strobes;
    }
}

Byte TFakeWatchdogRelayCard::Status()
{
    // Input 3 is inverted, so with all inputs off the status reads 0x80, not 0.
    return Byte((Inputs[0] ? 0x20 : 0) | (Inputs[1] ? 0x10 : 0) | (Inputs[2] ? 0 : 0x80) | (Inputs[3] ? 0x08 : 0));
}

// ---- ELV-Analyzer

void TFakeElvAnalyzer::Written(Word offset, Byte before)
{
    if (offset != 2 || Control != 6)
        return;
    // Each step replaces its own part of Outputs and keeps the other. Data 0x03 on a change from 5
    // to 6 sets bits 8 and 9.
    if (before == 0)
        Outputs = Word((Outputs & 0x0F00) | Data);
    else if (before == 5)
        Outputs = Word((Outputs & 0x00FF) | (Data & 0x0F) << 8);
}

Byte TFakeElvAnalyzer::Status()
{
    Integer input = -1;
    if (Data >= 0x80 && Data < 0x88)
        input = Data - 0x80;
    else if ((Data & 0x8F) == 0x08 && Data < 0x48)
        input = 8 + (Data >> 4);
    Selected.push_back(input);
    return input >= 0 && Inputs[std::size_t(input)] ? 0x00 : 0x40;
}

// ---- CSI 7001

void TFakeCsi7001::Written(Word offset, Byte before)
{
    if (offset != 2)
        return;
    // The load copies Inputs, so later changes wait for the next load. A write that also raises
    // bit 0 loads without shifting.
    if ((before & 0x02) && !(Control & 0x02)) {
        shift_ = Inputs;
        bit_ = 7;
        ++Loads;
    } else if (!(before & 0x01) && (Control & 0x01) && bit_ >= 0) {
        --bit_;
    }
}

Byte TFakeCsi7001::Status()
{
    // After eight shifts bit_ is -1 and the line reads as unlit until the next load.
    return bit_ >= 0 && (shift_ >> bit_ & 1) ? 0x00 : 0x40;
}
