// The CompuLAB USB interface's exchange reply: eight bytes from the kernel
// driver (missing bytes read as zero). Every count stays within 0..1023, so
// every voltage within 0..5 V, and the digital inputs are the second byte.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/compulab/IO_Compulab_USB.h"

#include <algorithm>
#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::array<Byte, 8> bytes{};
    std::copy_n(data, std::min(size, bytes.size()), bytes.begin());
    const TCompulabReply reply = DecodeCompulabReply(bytes);
    FUZZ_CHECK(reply.Inputs == bytes[1]);
    for (const Integer count : reply.Counts) {
        FUZZ_CHECK(count >= 0 && count <= 1023);
        const Extended volts = CompulabVolts(count);
        FUZZ_CHECK(volts >= 0 && volts <= 5.0L);
    }
    return 0;
}
