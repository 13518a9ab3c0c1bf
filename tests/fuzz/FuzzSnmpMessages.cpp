// What a network I/O module sends back over SNMP. Input: the datagram. A
// datagram the decoder takes holds no more bindings or OID arcs than the
// limits, writes again and reads back to the same message; the size of the
// first message never runs past the bytes.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "hardware/framework/SnmpMessage.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TDeviceBytes bytes(TFuzzInput(data, size).Rest());
    const std::size_t first = Snmp::FirstMessageSize(bytes);
    FUZZ_CHECK(first <= bytes.Size());
    const auto message = Snmp::Decode(bytes);
    if (!message)
        return 0;
    FUZZ_CHECK(first == bytes.Size());
    FUZZ_CHECK(message->Bindings.size() <= Snmp::MaxBindings);
    for (const Snmp::TBinding& binding : message->Bindings)
        FUZZ_CHECK(std::size_t(std::count(binding.Oid.begin(), binding.Oid.end(), '.')) < Snmp::MaxOidArcs);
    const auto again = Snmp::Encode(*message);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(Snmp::Decode(*again) == message);
    return 0;
}
