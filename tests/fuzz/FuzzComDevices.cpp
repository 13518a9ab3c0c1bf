// The replies and records of the sensor systems, lab instruments, robotics
// interface and I/O boards. Input: a selector, a row byte (the rows in the
// order of their families), then
// 0: the device's record;
// 1: received bytes on a fake line, in pieces (a length byte, then that many
//    bytes), the device stepping after each piece on a fake clock that its
//    waits and its pauses move;
// 2: the bytes through every reply parser (sensor lines, the weather
//    pressure, the supply's replies in each query state, the counter line,
//    the number at the start of a text, the line cutter) and the number
//    texts of the two power supplies.
// A record reads or ends with the stream error, and one that reads writes,
// reads and writes again equally; line buffers stay within their bounds;
// parsers never read outside their input.
#include "FuzzCheck.h"
#include "FuzzDeviceRecordCheck.h"
#include "FuzzModuleLine.h"
#include "FuzzSupport.h"

#include "drivers/vendors/common/IO_ComBoards.h"
#include "drivers/vendors/common/IO_LabInstruments.h"
#include "drivers/vendors/common/IO_SensorSystems.h"
#include "drivers/vendors/fischertechnik/IO_Intelligent.h"
#include "fakes/FakeSerialLine.h"
#include "support/ModuleGroups.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr Integer Com = 4;
constexpr std::size_t MaxPieces = 16;

TFakeSerialLines* Lines = nullptr;
std::shared_ptr<TFakeLineDevice> Line;
TFakeClock* Clock = nullptr;

std::vector<const TDeviceRow*> Rows()
{
    return ModuleRowsOf(TModuleGroup::ComDevices);
}

void Record(const TDeviceRow& row, std::string_view bytes)
{
    CheckDeviceRecord([&row] { return MakeDevice<TSerialModule>(row); }, bytes,
                      // However the record set the channels, the device steps without a line.
                      [](TSerialModule& device) { device.MachEsJetzt(); });
}

void CheckBounds(TIOInterface& device)
{
    for (const auto& port : device.Ports) {
        if (auto* in = dynamic_cast<THygrosensLinePort*>(port.get()))
            FUZZ_CHECK(in->LineBuffer.Size() <= THygrosensLinePort::BacklogLimit);
        if (auto* in = dynamic_cast<TP500InPort*>(port.get()))
            FUZZ_CHECK(in->LineBuffer.Size() <= TP500InPort::LineLimit);
        if (auto* in = dynamic_cast<TMotech_LPS305StatusPort*>(port.get()))
            FUZZ_CHECK(in->LineBuffer.Size() <= TMotech_LPS305StatusPort::LineLimit &&
                       in->QueryState >= 0 && in->QueryState <= 2);
        if (auto* in = dynamic_cast<TVoltcraft_MXG9810AStatusPort*>(port.get()))
            FUZZ_CHECK(in->LineBuffer.Size() <= TVoltcraft_MXG9810AStatusPort::LineLimit);
        if (auto* in = dynamic_cast<THT_Temp16AInPort*>(port.get()))
            FUZZ_CHECK(in->CurrentSensor >= -1 && in->CurrentSensor < Integer(in->Pins.size()));
    }
    if (auto* board = dynamic_cast<TRavar_USB_IO24*>(&device))
        FUZZ_CHECK(board->PollIndex < 3);
}

void Receive(const TDeviceRow& row, TFuzzInput& input)
{
    auto device = MakeDevice<TSerialModule>(row);
    FeedModuleInPieces(*device, Com, *Line, *Clock, input, MaxPieces, [](TSerialModule& d) { CheckBounds(d); });
}

void Decode(std::string_view bytes)
{
    const std::string text(bytes);
    THT_Temp16AInPort temperatures;
    THT_FeuchteAInPort humidity;
    THT_WetterAInPort weather;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const TDeviceBytes line(text.substr(at, end - at));
        temperatures.ParseLine(line);
        FUZZ_CHECK(temperatures.CurrentSensor >= -1 && temperatures.CurrentSensor < 20);
        humidity.ParseLine(line);
        weather.ParseLine(line);
        (void)WeatherPressure(line);
        (void)DecodeMXGLine(line);
        FUZZ_CHECK(std::isfinite(LeadingNumber(line)));
        at = end + 1;
    }
    TMotech_LPS305StatusPort status;
    for (Integer state = 0; state < 3; ++state) {
        status.QueryState = state;
        status.ReplyWait.Await();
        status.ParseReply(TDeviceBytes(text));
    }
    TDeviceBytes buffer(text);
    while (const auto line = TMotech_LPS305StatusPort::Lines.Take(buffer))
        FUZZ_CHECK(line->Size() <= 50);
    FUZZ_CHECK(buffer.Size() <= 50 || buffer.View().find('\r') != std::string_view::npos);
    Extended value = 0;
    std::memcpy(&value, bytes.data(), std::min(bytes.size(), std::size_t(10)));
    for (int decimals : {2, 3}) {
        const AnsiString number = TMotech_LPS305ControlPort::NumberText(value, decimals);
        FUZZ_CHECK(number.find('E') == AnsiString::npos || !std::isfinite(value));
    }
    FUZZ_CHECK(TVoltcraft_Digi35CPUStatusPort::ThreeDigits(value).size() >= 3);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    Lines = new TFakeSerialLines();
    Line = Lines->Add(SerialDevicePath(Com));
    Clock = new TFakeClock(1'000'000'000);
    static TScopedClock scoped(*Clock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return RunModuleFuzzInput(data, size, Rows(), Record, Receive, Decode);
}
