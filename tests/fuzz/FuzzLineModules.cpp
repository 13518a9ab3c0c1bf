// The devices clocked through the modem lines: their records, and what the
// chips answer on the status lines. Input: a selector, a row byte (the
// converters, the VModul modules, the mini modules in that order), then
// 0: the device's record;
// 1: the levels of CTS and DSR (bit 0 and bit 1 of a byte) at every status
//    read, the device stepping while the input lasts.
// A record reads or ends with the stream error, and one that reads writes,
// reads and writes again equally; whatever the lines say, every channel
// stays a number.
#include "FuzzCheck.h"
#include "FuzzDeviceRecordCheck.h"
#include "FuzzModuleLine.h"
#include "FuzzSupport.h"

#include "drivers/vendors/common/IO_LineADC.h"
#include "drivers/vendors/kolter/IO_KolterUSB.h"
#include "drivers/vendors/kolter/IO_VModul.h"
#include "engine/Globals.h"
#include "fakes/ComPortFolder.h"
#include "fakes/FakeLineBus.h"
#include "platform/Stream.h"
#include "support/ModuleGroups.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr Integer Com = 3;
constexpr Integer MaxSteps = 8;

TComPortFolder* Folder = nullptr;
TFakeSerialLines* Lines = nullptr;
std::shared_ptr<TFakeLineDevice> Line;

std::vector<const TDeviceRow*> Rows()
{
    return ModuleRowsOf(TModuleGroup::ClockedLines);
}

void Record(const TDeviceRow& row, std::string_view bytes)
{
    CheckDeviceRecord([&row] { return MakeDevice<TIOInterface>(row); }, bytes);
}

// Answers every status read with the next input byte.
class TFuzzChip : public TLineChip {
public:
    explicit TFuzzChip(TFuzzInput& input) : input_(input) {}
    void Poll() override
    {
        const uint8_t levels = input_.Byte();
        Bus->Drive(TBusLine::Cts, levels & 1);
        Bus->Drive(TBusLine::Dsr, levels & 2);
    }

private:
    TFuzzInput& input_;
};

void LineLevels(const TDeviceRow& row, TFuzzInput& input)
{
    TFuzzChip chip(input);
    // A coarse clock: the bit waits end after a few reads.
    TFakeLineBus bus(Line, chip, 500'000);
    auto device = MakeDevice<TIOInterface>(row);
    if (auto* serial = dynamic_cast<TSerialInterface*>(device.get()))
        serial->SetComPort(Com);
    else
        device->Address = Com;
    device->updatePorts();
    device->SimStart();
    for (Integer step = 0; step < MaxSteps && !input.Empty(); ++step) {
        bus.Clock().AdvanceMs(20);
        device->MachEsJetzt();
        for (const auto& port : device->Ports)
            for (const auto& pin : port->Pins)
                FUZZ_CHECK(!std::isnan(pin->Value));
    }
    device->SimStop();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    SimSpeedFast = true;
    Folder = new TComPortFolder();
    Folder->Map({{Com, Folder->File("bus")}});
    Lines = new TFakeSerialLines();
    Line = Lines->Add(Folder->File("bus"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return RunModuleFuzzInput(data, size, Rows(), Record, LineLevels, [](std::string_view) {});
}
