// What the ELV USB-BAT panel sends: reports of any length from a device that
// numbers its reports or not, read as the panel's reader reads them, and the
// pins the step sets from those it takes. Input: a flags byte (bit 0: the
// device numbers its reports), then reports as a length byte and its bytes.
// Only 8-byte reports with byte 1 = 5 are taken; nothing is read past a
// report's end; the buttons and wheel pins are logic levels, the count a byte.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/elv/IO_ELV_BAT.h"
#include "fakes/FakeHid.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    TFakeHidBackend hid;
    TFakeHidDevice& panel = hid.Add("panel", "ELV", ElvBatVendorId, ElvBatProductId, "USB-BAT");
    panel.Numbered = (input.Byte() & 1) != 0;
    while (!input.Empty()) {
        THidReport report(input.Byte());
        for (Byte& byte : report)
            byte = input.Byte();
        panel.Reports.push_back(std::move(report));
    }
    const std::size_t sent = panel.Reports.size();

    TELV_BAT bat;
    THidTransport transport("panel", ElvBatReportSize);
    FUZZ_CHECK(transport.Open());
    TDeviceBytes report;
    for (std::size_t r = 0; r < sent; ++r) {
        const Integer read = transport.ReadReport(report);
        FUZZ_CHECK(read >= 0 && read <= Integer(ElvBatReportSize) && std::size_t(read) == report.Size());
        TElvBatInput taken{};
        if (!TakeElvBatInput(report, taken))
            continue;
        FUZZ_CHECK(read == 8 && taken[1] == 5);
        bat.ApplyInput(taken);
        bat.MachEsJetzt();
    }
    for (const std::size_t port : {2u, 3u})
        for (const auto& pin : bat.Ports[port]->Pins) {
            const Extended value = pin->GetValue();
            FUZZ_CHECK(pin->Description == "Wheel Count" ? value >= 0 && value <= 255 : value == 0 || value == 5);
        }
    return 0;
}
