// The HID instruments' decoders on a scripted device: the adapter cables'
// three report framings and their no-data rule, the M-3890D's bit frame and
// the VC1008's settling, fed with reports of any bytes and length. Input: the
// decoder type (0..9), then per poll a report count (at most 8) and each
// report as a length byte and its bytes. No decoder may grow its line without
// bound; values stay finite.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/instruments/IO_HID_DMM.h"
#include "fakes/FakeHid.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    TFakeHidBackend hid;
    TFakeHidDevice& device = hid.Add("/dev/hidraw0", "Meter", 1, 2, "Meter");
    THidTransport transport("/dev/hidraw0", HidMeterReportSize);
    FUZZ_CHECK(transport.Open());
    THidMeterPtr decoder = CreateHidMeter(input.Byte() % 10);
    decoder->PollTimer.SetEnabled(false);
    decoder->Transport = &transport;
    decoder->SetupCable();
    for (int poll = 0; poll < 64 && !input.Empty(); ++poll) {
        const std::size_t reports = input.Byte() % 9;
        for (std::size_t r = 0; r < reports; ++r) {
            const std::string_view bytes = input.Text(input.Byte());
            device.Reports.emplace_back(bytes.begin(), bytes.end());
        }
        decoder->PollTick();
        FUZZ_CHECK(decoder->LineText.Size() <= 1024);
        for (Integer k = 1; k <= decoder->KanalAnz(); ++k)
            FUZZ_CHECK(std::isfinite(static_cast<double>(decoder->GetValue(k))));
    }
    return 0;
}
