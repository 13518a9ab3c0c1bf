// The decoder base's readers of meter texts, which every decoder runs on the
// bytes of its frames: the number rule, the number run, the unit prefix and
// the blank trimming, the number as a text meter sends it, and a frame
// through the plain decoder. Input: the text's bytes. A value must be
// finite; the number run holds only its set.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/instruments/MM_MeterText.h"
#include "drivers/instruments/MM_Multimeter.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const AnsiString text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(std::isfinite(static_cast<double>(TMultimeter::NumberValue(text))));
    const AnsiString number = TMultimeter::ExtractNumber(text);
    FUZZ_CHECK(number.find_first_not_of("+-.0123456789E") == AnsiString::npos);
    FUZZ_CHECK(number.size() <= text.size());
    // A number as a text meter sends it reads by the number rule; one with
    // a zero byte is none.
    if (const auto shown = DisplayedNumber(text)) {
        FUZZ_CHECK(*shown == TMultimeter::NumberValue(text));
        FUZZ_CHECK(IsMeterText(text));
    }
    const Extended factor = TMultimeter::UnitFactor(text);
    FUZZ_CHECK(factor >= 1E-12L && factor <= 1E9L);
    const AnsiString trimmed = TMultimeter::TrimSpaces(text);
    FUZZ_CHECK(trimmed.size() <= 255 && (trimmed.empty() || (trimmed.front() != ' ' && trimmed.back() != ' ')));
    static TSerialMultimeter* const decoder = [] {
        auto* made = new TSerialMultimeter;
        made->StopTimers();
        return made;
    }();
    decoder->FrameText = TDeviceBytes(text);
    decoder->Decode();
    FUZZ_CHECK(decoder->GetValue(1) == 0.0L);
    return 0;
}
