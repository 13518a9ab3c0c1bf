// The Mardo module's replies to each of the twelve requests: a reply that is
// not exactly a frame leaves every table as it was, a whole one keeps the
// reference at 0..2 and every name within 17 characters.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/quorin/Mardo.h"
#include "platform/AnsiChars.h"

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const auto command = TMardoCommand(input.Byte() % MardoCommandCount);
    const Byte channel = input.Byte();
    const std::string reply(input.Rest().substr(0, 2 * TMardoFrame::Size));
    TMardo mardo;
    mardo.Modes.fill(7);
    mardo.Values.fill(8);
    mardo.Sources.fill(9);
    mardo.Vref = 1;
    const TMardo before = mardo;
    const bool taken = mardo.TakeReply(command, channel, reply);
    FUZZ_CHECK(taken == (reply.size() == TMardoFrame::Size) || (command == TMardoCommand::ReadName ||
                                                                  command == TMardoCommand::WriteName));
    if (!taken) {
        FUZZ_CHECK(mardo.Modes == before.Modes && mardo.Values == before.Values && mardo.Sources == before.Sources &&
                   mardo.Names == before.Names && mardo.Vref == before.Vref);
    }
    FUZZ_CHECK(mardo.Vref <= 2);
    for (Integer k = 1; k <= Integer(MardoChannels); ++k)
        FUZZ_CHECK(AnsiCharCount(mardo.Name(k)) < MardoNameSize);
    return 0;
}
