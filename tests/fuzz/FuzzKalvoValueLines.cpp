// The Kalvo module's value line: only a whole line (226 characters, CR in
// its place) reaches the pins; whatever its bytes, no value text is longer
// than the line and a line not taken leaves the pins as they were.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/quorin/IO_QUORIN_Kalvo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const TDeviceBytes line(input.Rest());
    TQUORIN_Kalvo kalvo;
    for (const auto& port : kalvo.Ports)
        for (const auto& pin : port->Pins)
            pin->SetValue(7);
    const bool taken = kalvo.Kalvo.TakeLine(kalvo, line);
    FUZZ_CHECK(taken == IsKalvoValueLine(line));
    std::size_t texts = 0;
    for (Integer i = 0; i < KalvoChannels; ++i)
        texts += kalvo.Kalvo.Config.Channel(i).LiveText.size();
    // "AUS" may become "false": at most two more characters for every three.
    FUZZ_CHECK(texts <= line.Size() * 2);
    if (!taken)
        for (Integer port = TKalvoProtocol::ReadB; port <= TKalvoProtocol::ReadC; ++port)
            for (const auto& pin : kalvo.Ports[std::size_t(port)]->Pins)
                FUZZ_CHECK(pin->GetValue() == 7);
    TKalvoConfig config;
    config.ParseValueLine(line);
    std::size_t raw = 0;
    for (Integer i = 0; i < KalvoChannels; ++i)
        raw += config.Channel(i).LiveText.size();
    FUZZ_CHECK(raw <= line.Size());
    return 0;
}
