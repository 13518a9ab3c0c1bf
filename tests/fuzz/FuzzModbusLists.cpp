// The request-list block of "*.mbdef" files and the list device's record:
// any bytes read whole or end with the stream's read error, appending
// nothing; a block that reads writes, reads and writes again equally, and
// every request read frames its request without reading past anything.
#include "FuzzCheck.h"

#include "hardware/links/ModbusRequest.h"
#include "platform/Stream.h"

#include <vector>

namespace {

struct TLists {
    TModbusConnectDataList Devices;
    TModbusRequestList Presets;
    TModbusRequestList Sequence;
};

std::vector<Byte> Written(const TLists& lists)
{
    TMemoryStream stream;
    {
        TWriter writer(stream);
        WriteModbusLists(writer, lists.Devices, lists.Presets, lists.Sequence);
    }
    return stream.Bytes();
}

bool Read(const std::vector<Byte>& bytes, TLists& lists)
{
    try {
        TMemoryStream stream(bytes);
        TReader reader(stream);
        ReadModbusLists(reader, lists.Devices, lists.Presets, lists.Sequence);
        return true;
    } catch (const EReadError&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TLists lists;
    if (!Read(std::vector<Byte>(data, data + size), lists)) {
        FUZZ_CHECK(lists.Devices.empty() && lists.Presets.empty() && lists.Sequence.empty());
        return 0;
    }
    for (const auto& request : lists.Sequence) {
        const std::string pdu = request->Pdu();
        FUZZ_CHECK(pdu.size() <= Modbus::MaxPdu);
        (void)request->FormatResult();
    }
    const std::vector<Byte> first = Written(lists);
    TLists copy;
    FUZZ_CHECK(Read(first, copy));
    FUZZ_CHECK(Written(copy) == first);
    return 0;
}
