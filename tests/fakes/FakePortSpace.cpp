/*
 * Serves simulated port accesses one byte at a time: the first plugged card covering a port
 * answers it, otherwise the register array does, with OnRead taking over reads when it is set.
 * Every public access first counts ports that are not open, then carries out the transfer
 * regardless, and is logged last as a single entry, even when it is a word. The scope installs a
 * fresh space as the direct backend and withdraws it on destruction.
 */
#include "fakes/FakePortSpace.h"

#include "hardware/framework/PortAccess.h"
#include "platform/Clock.h"

#include <memory>

std::vector<TFakePortSpace::TAccess> TFakePortSpace::Writes() const
{
    std::vector<TAccess> writes;
    for (const TAccess& access : Log)
        if (access.Write)
            writes.push_back(access);
    return writes;
}

std::vector<TFakePortSpace::TAccess> TFakePortSpace::At(Word port) const
{
    std::vector<TAccess> accesses;
    for (const TAccess& access : Log)
        if (access.Port == port)
            accesses.push_back(access);
    return accesses;
}

TFakePortCard* TFakePortSpace::CardAt(Word port) const
{
    // Where cards overlap, the one plugged first answers. Comparing the distance from Base keeps a
    // card at the top of the space working, since no end address has to fit a Word.
    for (TFakePortCard* card : cards_)
        if (port >= card->Base && port - card->Base < card->Span)
            return card;
    return nullptr;
}

Integer TFakePortSpace::SetAccess(Word first, Word last, bool grant)
{
    // A grant touching any refused port changes nothing and is not recorded: with 0x60..0x6F
    // refused, asking for 0x50..0x60 fails as a whole. Revoking is never refused.
    if (grant)
        for (const TRange& refused : Refused)
            if (first <= refused.Last && refused.First <= last)
                return RefuseError;
    // The counter is wider than Word because with last = 0xFFFF a Word would wrap to 0 and the
    // loop would not end.
    for (Integer port = first; port <= last; ++port)
        open_[static_cast<std::size_t>(port)] = grant;
    AccessCalls.push_back({first, last, grant});
    return 0;
}

void TFakePortSpace::Check(Word port, Integer count)
{
    // Counts per byte port, so a word access to two closed ports adds 2.
    for (Integer k = 0; k < count; ++k)
        if (!open_[static_cast<Word>(port + k)])
            ++Violations;
}

Byte TFakePortSpace::Read(Word port)
{
    if (TFakePortCard* card = CardAt(port))
        return card->Read(Word(port - card->Base));
    return OnRead ? OnRead(port) : registers_[port];
}

void TFakePortSpace::Store(Word port, Byte value)
{
    if (TFakePortCard* card = CardAt(port))
        card->Write(Word(port - card->Base), value);
    else
        registers_[port] = value;
}

Byte TFakePortSpace::InByte(Word port)
{
    Check(port, 1);
    const Byte value = Read(port);
    if (Logging)
        Log.push_back({false, port, 8, value, QueryPerformanceCounter()});
    return value;
}

Word TFakePortSpace::InWord(Word port)
{
    Check(port, 2);
    // The low byte comes from the lower port: 0x34 at port and 0x12 at port + 1 give 0x1234.
    const Word value = Word(Read(port) | Read(Word(port + 1)) << 8);
    if (Logging)
        Log.push_back({false, port, 16, value, QueryPerformanceCounter()});
    return value;
}

void TFakePortSpace::OutByte(Word port, Byte value)
{
    Check(port, 1);
    Store(port, value);
    if (Logging)
        Log.push_back({true, port, 8, value, QueryPerformanceCounter()});
}

void TFakePortSpace::OutWord(Word port, Word value)
{
    Check(port, 2);
    Store(port, Byte(value));
    Store(Word(port + 1), Byte(value >> 8));
    if (Logging)
        Log.push_back({true, port, 16, value, QueryPerformanceCounter()});
}

TFakePortSpaceScope::TFakePortSpaceScope()
{
    auto space = std::make_unique<TFakePortSpace>();
    space_ = space.get();
    NT40Driver.CloseDevice();
    SetDirectPortIO(std::move(space));
}

TFakePortSpaceScope::~TFakePortSpaceScope()
{
    NT40Driver.CloseDevice();
    SetDirectPortIO(nullptr);
}
