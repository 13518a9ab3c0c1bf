// The serial modules' replies and records. Input: a selector, a row byte
// (the module row, in the order of the families), then
// 0: the device's record;
// 1: received bytes on a fake line, in pieces (a length byte, then that many
//    bytes), the device stepping after each piece;
// 2: the bytes through every reply decoder (framed inputs and the test for
//    one too long while its end is to come, IO-88 answers,
//    M232 replies, the LCR reply, the anemometer record, the analogue
//    module's reply, the weather records).
// A record reads or ends with the stream error, and one that reads writes,
// reads and writes again equally; a reply's collected bytes stay within
// their bounds; decoders never read outside their input.
#include "FuzzCheck.h"
#include "FuzzDeviceRecordCheck.h"
#include "FuzzModuleLine.h"
#include "FuzzSupport.h"

#include "drivers/vendors/common/IO_ByteCommand.h"
#include "drivers/vendors/common/IO_SerialMeters.h"
#include "drivers/vendors/conrad/IO_SerRelais.h"
#include "drivers/vendors/elv/IO_ELVInterface.h"
#include "drivers/vendors/elv/IO_IO88.h"
#include "drivers/vendors/elv/IO_M232.h"
#include "drivers/vendors/elv/IO_Wettersensor.h"
#include "fakes/FakeSerialLine.h"
#include "support/ModuleGroups.h"
#include "platform/Stream.h"

#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr Integer Com = 4;
constexpr std::size_t MaxPieces = 16;

TFakeSerialLines* Lines = nullptr;
std::shared_ptr<TFakeLineDevice> Line;

std::vector<const TDeviceRow*> Rows()
{
    return ModuleRowsOf(TModuleGroup::SerialModules);
}

void Record(const TDeviceRow& row, std::string_view bytes)
{
    CheckDeviceRecord([&row] { return MakeDevice<TSerialModule>(row); }, bytes,
                      // However the record set the channels, the device steps without a line.
                      [](TSerialModule& device) { StepModule(device); });
}

// The collected reply of the device's receiving port stays within its bound.
void CheckBounds(TIOInterface& device)
{
    for (const auto& port : device.Ports) {
        if (auto* in = dynamic_cast<TFramedDInPort*>(port.get()))
            FUZZ_CHECK(in->ReplyBytes.Size() <= TFramedDInPort::ReplyLimit);
        if (auto* in = dynamic_cast<TM232DInPort*>(port.get()))
            FUZZ_CHECK(in->ReplyBytes.Size() <= TM232DInPort::ReplyLimit);
        if (auto* in = dynamic_cast<TM232AInPort*>(port.get()))
            FUZZ_CHECK(in->ReplyBytes.Size() <= TM232DInPort::ReplyLimit && in->Channel < TM232AInPort::ChannelCount);
        if (auto* in = dynamic_cast<THTronic_USB_ModulAInPort*>(port.get()))
            FUZZ_CHECK(in->ReplyBytes.Size() < THTronic_USB_ModulAInPort::ReplyLength);
        if (auto* in = dynamic_cast<TAN80Port*>(port.get()))
            FUZZ_CHECK(in->ReplyBytes.Size() <= 15);
        if (auto* in = dynamic_cast<TByteCmdAInPort*>(port.get()))
            FUZZ_CHECK(in->ChannelIndex >= 0 && in->ChannelIndex < 4);
    }
}

void Receive(const TDeviceRow& row, TFuzzInput& input)
{
    // The relay cards read nothing; the IO-88 and the LCR meter pause the
    // step for real time (their decoders are fuzzed below).
    const std::string_view name = row.Class.Name;
    if (name == "TSerRelais" || name == "TIO88" || name == "TLCR4080")
        return;
    auto device = MakeDevice<TSerialModule>(row);
    device->SetComPort(Com);
    device->SimStart();
    for (std::size_t piece = 0; piece < MaxPieces && !input.Empty(); ++piece) {
        const std::size_t length = input.Byte();
        const std::string_view bytes = input.Rest().substr(0, length);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            input.Byte();
        Line->Send(bytes);
        for (int step = 0; step < 20; ++step) {
            StepModule(*device);
            CheckBounds(*device);
        }
    }
    device->SimStop();
}

void Decode(std::string_view bytes)
{
    for (const TDeviceRow* row : FramedIORows()) {
        auto device = MakeDevice<TSerialModule>(*row);
        const TFramedProtocol& protocol = static_cast<TFramedIOInterface&>(*device).Protocol();
        // A reply read whole was never too long while its 04h was on its way.
        const TDeviceBytes held(bytes.substr(0, bytes.empty() ? 0 : bytes.size() - 1));
        FUZZ_CHECK(!FramedInputs(protocol, TDeviceBytes(bytes)) || !FramedOverlong(protocol, held));
    }
    (void)IO88Inputs(TDeviceBytes(bytes));
    (void)M232DigitalValue(TDeviceBytes(bytes));
    const Integer analog = M232AnalogValue(TDeviceBytes(bytes));
    FUZZ_CHECK(analog >= 0 && analog <= 0xFFF);
    for (const Extended value : DecodeLCRReply(TDeviceBytes(bytes)))
        FUZZ_CHECK(!std::isnan(value));
    if (const auto record = DecodeAN80Record(TDeviceBytes(bytes)))
        FUZZ_CHECK(bytes.size() >= 15);
    for (const Integer count : DecodeHTronicReply(TDeviceBytes(bytes)))
        FUZZ_CHECK(count >= 0 && count <= 1023);
    TSensorReceiver receiver;
    for (const char c : bytes) {
        receiver.Take(static_cast<Byte>(c));
        FUZZ_CHECK(receiver.Index >= 0 && receiver.Index < 8);
        if (receiver.HasLast) {
            const auto values = SensorValues(receiver.Last[1], receiver.Last);
            FUZZ_CHECK(values.size() <= 5);
        }
    }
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
    return RunModuleFuzzInput(data, size, Rows(), Record, Receive, Decode);
}
