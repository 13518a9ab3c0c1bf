// The text-line meters (Protek 506, VC 350, VC 635/655/675, GDM 70x): their
// frames through Decode, and the two that read their port themselves fed
// through a fake line: the VC 635's receive event gathering up to LF and the
// GDM's poll cutting frames between STX, whose kept bytes stay bounded.
// Input: a selector byte (even: frames through Decode, the decoder by the
// next byte; odd: the line, the GDM when its bit 1 is set), then pieces as
// a length byte and that many bytes.
#include "FuzzMeters.h"

#include "fakes/FakeSerialLine.h"
#include "platform/SerialLine.h"

#include <QCoreApplication>

namespace {

constexpr Integer Com = 5;
TFakeSerialLines* Lines = nullptr;
std::shared_ptr<TFakeLineDevice> Line;

void ReadLine(bool gdm, TFuzzInput& input)
{
    TDecoderPtr decoder = CreateDecoder(gdm ? 3 : 13);
    decoder->StopTimers();
    // The receive events are called here, not from the line's thread.
    decoder->Comm().OnRxChar = nullptr;
    decoder->SetPort(Com);
    for (int piece = 0; piece < MaxMeterFrames && !input.Empty(); ++piece) {
        const std::size_t length = input.Byte();
        const std::string_view bytes = input.Rest().substr(0, length);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            input.Byte();
        Line->Send(bytes);
        if (gdm) {
            decoder->WatchdogTick();
            FUZZ_CHECK(decoder->FrameText.Size() <= 2048 + 2000);
        } else {
            decoder->RxChar();
            FUZZ_CHECK(decoder->FrameText.Size() <= 2048 + 99);
        }
        CheckMeter(*decoder);
    }
    decoder->SetPort(NoPort);
    // The line's events wait in the main thread's queue: they go now.
    QCoreApplication::processEvents();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    Lines = new TFakeSerialLines();
    Line = Lines->Add(SerialDevicePath(Com));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr Byte Types[] = {2, 6, 8, 13, 3, 19};
    TFuzzInput input(data, size);
    const Byte selector = input.Byte();
    if (selector % 2 == 0)
        FuzzMeterFrames(Types, input);
    else
        ReadLine((selector & 2) != 0, input);
    return 0;
}
