#include "fakes/FakePortSpace.h"

#include "hardware/framework/PortAccess.h"

#include <memory>

std::vector<TFakePortSpace::TAccess> TFakePortSpace::Writes() const
{
    std::vector<TAccess> writes;
    for (const TAccess& access : Log)
        if (access.Write)
            writes.push_back(access);
    return writes;
}

Integer TFakePortSpace::SetAccess(Word first, Word last, bool grant)
{
    if (grant)
        for (const TRange& refused : Refused)
            if (first <= refused.Last && refused.First <= last)
                return RefuseError;
    for (Integer port = first; port <= last; ++port)
        open_[static_cast<std::size_t>(port)] = grant;
    AccessCalls.push_back({first, last, grant});
    return 0;
}

void TFakePortSpace::Check(Word port, Integer count)
{
    for (Integer k = 0; k < count; ++k)
        if (!open_[static_cast<Word>(port + k)])
            ++Violations;
}

Byte TFakePortSpace::Read(Word port)
{
    return OnRead ? OnRead(port) : registers_[port];
}

Byte TFakePortSpace::InByte(Word port)
{
    Check(port, 1);
    const Byte value = Read(port);
    Log.push_back({false, port, 8, value});
    return value;
}

Word TFakePortSpace::InWord(Word port)
{
    Check(port, 2);
    const Word value = Word(Read(port) | Read(Word(port + 1)) << 8);
    Log.push_back({false, port, 16, value});
    return value;
}

void TFakePortSpace::OutByte(Word port, Byte value)
{
    Check(port, 1);
    registers_[port] = value;
    Log.push_back({true, port, 8, value});
}

void TFakePortSpace::OutWord(Word port, Word value)
{
    Check(port, 2);
    registers_[port] = Byte(value);
    registers_[Word(port + 1)] = Byte(value >> 8);
    Log.push_back({true, port, 16, value});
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
