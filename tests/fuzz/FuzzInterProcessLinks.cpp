// What the inter-process links read from outside: bytes from a MIDI port cut
// into short messages (which a receive port of each kind takes and puts on
// its channels), DDE frames from another program, and the MIDI and OPC
// devices' records. Input: a selector, then the bytes. Every parsed MIDI
// message starts with a status byte and has as many data bytes as its status
// says; a DDE frame takes at least its header, at most the bytes there are,
// and encodes back to the bytes it took; a device record reads or ends with
// the stream error, and one that reads writes, reads and writes again equally.
#include "FuzzCheck.h"
#include "FuzzDeviceRecordCheck.h"
#include "FuzzSupport.h"

#include "hardware/links/IO_MIDI.h"
#include "hardware/links/IO_OPC.h"
#include "platform/Dde.h"
#include "platform/Midi.h"
#include "platform/Stream.h"

#include <memory>
#include <vector>

namespace {

template <class Device>
void Record(const TDeviceRow& row, std::string_view bytes)
{
    CheckDeviceRecord([&row] { return std::make_unique<Device>(row); }, bytes);
}

void MidiBytes(TFuzzInput& input)
{
    const std::uint8_t type = input.Byte() % MidiMessageTypes;
    const std::string_view bytes = input.Rest();
    TMIDIInterface device(*MidiRows()[1]);
    device.SetMessageType(type);
    device.Port()->SetChannelFilter(type % 2 == 0);
    device.Port()->SetDataFilter(type % 3 == 0);
    device.BuildPinList();
    device.SimStart();
    TMidiByteParser parser;
    parser.Feed(reinterpret_cast<const Byte*>(bytes.data()), bytes.size(), [&](Cardinal message) {
        const std::vector<Byte> wire = MidiMessageBytes(message);
        FUZZ_CHECK(!wire.empty() && wire[0] >= 0x80);
        FUZZ_CHECK(int(wire.size()) == 1 + MidiDataBytes(wire[0]));
        FUZZ_CHECK((message >> 24) == 0);
        device.Port()->QueueMessage(message);
    });
    // Every queued message comes out within 12 steps each.
    const std::size_t queued = device.Port()->QueuedCount();
    for (std::size_t step = 0; step < 12 * queued + 12; ++step)
        device.MachEsJetzt();
    FUZZ_CHECK(device.Port()->QueuedCount() == 0);
    device.SimStop();
}

void DdeFrames(std::string_view bytes)
{
    std::size_t at = 0;
    for (;;) {
        TDdeMessage message;
        std::size_t used = 0;
        const auto result = TDdeMessage::Parse(bytes.substr(at), message, used);
        if (result != TDdeMessage::Complete)
            break;
        FUZZ_CHECK(used >= 13 && used <= bytes.size() - at);
        FUZZ_CHECK(message.Encode().View() == bytes.substr(at, used));
        at += used;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const std::uint8_t selector = input.Byte();
    switch (selector % 4) {
    case 0: MidiBytes(input); break;
    case 1: DdeFrames(input.Rest()); break;
    case 2: Record<TMIDIInterface>(*MidiRows()[input.Byte() % 3], input.Rest()); break;
    default: Record<TOPC_DA2_Client>(*OpcRows()[input.Byte() % 2], input.Rest()); break;
    }
    return 0;
}
