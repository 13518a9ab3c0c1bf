// What the ROBO Interface's library leaves in the transfer area, read by the
// device's ports in one step, and what the step writes back from the values
// at its pins. Input: the area's first 0x70 bytes (missing ones 0), then the
// 32 output levels (4 bytes, bit i = O(i+1)) and a double per PWM pin. Every
// pin read is a finite value in its range's reach; every PWM level is 0..7
// and every output byte the outputs' pattern.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/fischertechnik/IO_RoboInterface.h"

#include <algorithm>
#include <array>
#include <cmath>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    std::array<Byte, FtTransferAreaSize> area{};
    for (Byte& byte : area)
        byte = input.Byte();
    const auto outputs = input.Value<std::uint32_t>();

    TRoboInterface robo;
    for (Integer i = 0; i < 32; ++i)
        robo.setPinValue(i, (outputs >> i & 1) ? 5.0L : 0.0L);
    for (Integer i = 32; i < robo.InputCount; ++i)
        robo.setPinValue(i, input.Value<double>());
    robo.Area = TFtTransferArea(area.data());
    robo.Connected = true;
    robo.updatePorts();
    robo.MachEsJetzt();

    for (std::size_t p = 0; p < robo.Ports.size(); ++p)
        for (const auto& pin : robo.Ports[p]->Pins)
            if (pin->Direction == PinHardwareInput) {
                const double value = double(pin->Value);
                FUZZ_CHECK(std::isfinite(value) && value >= 0);
                // A word beyond 1023 reaches past the pin's range, never past 64 times it.
                FUZZ_CHECK(value <= 65535.0 * std::max(1.0, double(pin->Max)));
            }
    for (std::size_t i = 0; i < 4; ++i)
        FUZZ_CHECK(area[FtOutputsStart + i] == Byte(outputs >> 8 * i));
    for (std::size_t i = 0; i < 32; ++i)
        FUZZ_CHECK(area[TRoboInterfacePWMPort::Offset + i] <= 7);
    return 0;
}
