// What the USB ADC's converter answers, two bytes per read, through the
// channel engine: the first two bytes choose the channels read (12 bits),
// the rest are the answers in order. Modes and polarities stay the bits the
// converter knows, every stored count stays within its 12 bits, the scan's
// indexes stay on the twelve channels, and each Pt100 temperature computed
// from the counts is a number.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/quorin/IO_QUORIN_ADC.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const Word chosen = input.Value<Word>();
    TQuorinADCScan scan;
    const auto eligible = [&](Integer c) { return (chosen >> c) & 1; };
    const auto read = [&](Byte command) {
        FUZZ_CHECK((command & 0x07) == 0);
        const Byte reply[2] = {input.Byte(), input.Byte()};
        return ConverterCounts(reply);
    };
    for (Integer step = 0; step < 4096 && !input.Empty(); ++step) {
        scan.Step(eligible, read);
        FUZZ_CHECK(scan.Current >= 0 && scan.Current < TQuorinADCScan::Channels);
        FUZZ_CHECK(scan.Next >= 0 && scan.Next < TQuorinADCScan::Channels);
        for (Integer c = 0; c < TQuorinADCScan::Channels; ++c) {
            FUZZ_CHECK(scan.Mode[c] == 0x00 || scan.Mode[c] == 0x08);
            FUZZ_CHECK(scan.Polarity[c] == 0x00 || (scan.Polarity[c] == 0x40 && c >= TQuorinADCScan::SingleEnded));
            FUZZ_CHECK(std::abs(scan.Value[c]) <= 4095);
        }
        for (Integer c = 1; c < TQuorinADCScan::SingleEnded; c += 2) {
            if (scan.Value[c] != 0) {
                const Extended r = (Extended(scan.Value[c - 1]) / scan.Value[c] - 1) * 1000;
                FUZZ_CHECK(std::isfinite(Pt100Temperature(r)));
            }
        }
    }
    return 0;
}
