// What a Toradex Oak box sends, by kind: a report of any length from the box
// chosen by the first byte (a row of the family), read by its port in one
// step. Input: the kind, then the report's bytes as hidraw gives them. The
// port reads no field past the report's end; every pin is a finite value of
// at most the largest a 16-bit field scales to.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/toradex/IO_Toradex_Oak_Sensors.h"
#include "fakes/FakeHid.h"

#include <cmath>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const std::vector<const TDeviceRow*> rows = OakRows();
    const TDeviceRow& row = *rows[input.Byte() % rows.size()];
    const std::string_view bytes = input.Rest();

    TFakeHidBackend hid;
    const Word product = FamilyRow<TOakRow>(row).ProductId;
    TFakeHidDevice& box = hid.Add("box", "Toradex", OakVendorId, product, "Oak");
    THID_OAK oak(row);
    oak.ChosenDevice.VendorId = OakVendorId;
    oak.ChosenDevice.ProductId = product;
    oak.ChosenDevice.Ordinal = 1;
    oak.SimStart();
    box.Reports.emplace_back(bytes.begin(), bytes.end());
    oak.MachEsJetzt();
    for (const auto& port : oak.Ports)
        for (const auto& pin : port->Pins)
            FUZZ_CHECK(std::isfinite(double(pin->Value)) && std::fabs(double(pin->Value)) <= 655350.0);
    // No report waits: the box's kind reads at most one per step.
    FUZZ_CHECK(box.Reports.empty() || product == 0 || product == 13);
    oak.SimStop();
    FUZZ_CHECK(box.OpenHandles == 0);
    return 0;
}
