// Received bytes into the COM receive kinds on a fake serial line, and the
// COM devices' records. Input: a selector (0 value, 1 string, 2 request with
// its delimiter, 3 request with its read length, 4 a device record), the
// delimiter definition up to a 0 byte, the read length, then the bytes: for
// the receivers the received bytes in pieces (a length byte, then that many
// bytes), one piece per step; for a record the record's bytes. A reception
// keeps only its window of bytes; a record reads or ends with the stream
// error, and one that reads writes, reads and writes again equally.
#include "FuzzCheck.h"
#include "FuzzDeviceRecordCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/common/ComInterface.h"
#include "fakes/FakeSerialLine.h"
#include "platform/Stream.h"

#include <memory>
#include <vector>

namespace {

constexpr Integer Com = 4;
// Every delimiter of a text reception waits 5 ms for more bytes: few steps.
constexpr std::size_t MaxPieces = 16;

TFakeSerialLines* Lines = nullptr;
std::shared_ptr<TFakeLineDevice> Line;

void Record(Byte row, std::string_view bytes)
{
    CheckDeviceRecord([row] { return std::make_unique<TComInterface>(ComRows[row % TComInterface::KindCount]); },
                      bytes);
}

void Receive(Byte selector, std::string_view sync, Byte readLength, TFuzzInput& input)
{
    const Byte kind = selector == 0 ? TComInterface::ReceiveValue
                      : selector == 1 ? TComInterface::ReceiveString
                                      : TComInterface::RequestResponse;
    TComInterface device(ComRows[kind]);
    auto& port = static_cast<TComDelimitedInPort&>(device.Port());
    port.SetSyncString(AnsiString(sync));
    device.SetComPort(Com);
    const bool request = kind == TComInterface::RequestResponse;
    // The request's clock 0, its read length 4.
    if (request) {
        device.setInputUsed(4, selector == 3);
        device.setPinValue(4, readLength * 4.0L);
    }
    device.SimStart();
    const std::size_t window = request ? TComRequestResponsePort::MaxReadLength : 250;
    for (std::size_t piece = 0; piece < MaxPieces && !input.Empty(); ++piece) {
        // A falling clock: arms the receivers, sends the request.
        device.setPinValue(0, 5.0L);
        device.MachEsJetzt();
        device.setPinValue(0, 0.0L);
        device.MachEsJetzt();
        const std::size_t length = input.Byte();
        const std::string_view bytes = input.Rest().substr(0, length);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            input.Byte();
        Line->Send(bytes);
        device.MachEsJetzt();
        FUZZ_CHECK(port.RxBuffer.Size() <= window);
        FUZZ_CHECK(!request || static_cast<TComRequestResponsePort&>(port).ReadLength <=
                                   TComRequestResponsePort::MaxReadLength);
    }
    device.SimStop();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    Lines = new TFakeSerialLines();
    Line = Lines->Add(SerialDevicePath(Com));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const Byte selector = input.Byte();
    if (selector > 4)
        return 0;
    if (selector == 4) {
        const Byte row = input.Byte();
        Record(row, input.Rest());
        return 0;
    }
    const std::string_view sync = input.Text(64);
    const Byte readLength = input.Byte();
    Receive(selector, sync, readLength, input);
    return 0;
}
