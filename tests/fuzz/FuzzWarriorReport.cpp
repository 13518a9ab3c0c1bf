// What an IO-Warrior answers, by product id: a report of any length read by
// a chip row whose product id the first byte chooses (a known chip of
// either row or one neither knows). Input: that byte, then the report's
// bytes, the report id first. The device reads no byte past the report's
// end, fills only the read ports of the chip's report and touches no write
// port.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/iowarrior/IO_IOWarrior.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr Word Products[] = {0x1500, 0x1501, 0x1511, 0x1512, 0x1503, 0x1234};
    TFuzzInput input(data, size);
    const Byte choice = input.Byte();
    const std::vector<const TDeviceRow*> rows = WarriorRows();
    TWarrior chip(*rows[choice % rows.size()]);
    chip.ProductId = Products[(choice / rows.size()) % std::size(Products)];
    const std::string_view rest = input.Rest();
    // A copy of its own size: a read past the report's end is one past the block.
    const std::vector<Byte> report(rest.begin(), rest.end());
    chip.TakeReport(report);

    const Integer ports = Integer(chip.Ports.size() / 2);
    for (Integer n = 0; n < ports; ++n) {
        FUZZ_CHECK(chip.WritePort(n).GetPinsAsMask16() == 0);
        const Word read = chip.ReadPort(n).GetPinsAsMask16();
        FUZZ_CHECK(read == 0 || (std::size_t(n) + 1 < report.size() && read == report[std::size_t(n) + 1]));
        for (const auto& pin : chip.ReadPort(n).Pins)
            FUZZ_CHECK(pin->Value == 0.0L || pin->Value == 5.0L);
    }
    return 0;
}
