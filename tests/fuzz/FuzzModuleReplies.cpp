// What the modules on the bench (AK-Modul-Bus, Voltcraft, H-TRONIC, ELV
// SLA1, BK 1856D, ChromoFlex, IBP, the user receiver, DLP, the panel meters
// and every family registered after them) take from their lines. Input: a
// selector, a row byte (the rows in the order of their families), then
// 0: the device's record;
// 1: received bytes on a fake line, in pieces (a length byte, then that many
//    bytes), the device stepping after each piece on a fake clock that its
//    waits and its pauses move;
// 2: the bytes through every reply parser (nibble frames, supply replies,
//    analogue replies and acknowledgements, change bytes, SLA1 frames,
//    counter lines, DLP answers, the value-line splitters) and a ChromoFlex
//    frame built from them, unescaped back and compared.
// A record reads or ends with the stream error, and one that reads writes,
// reads and writes again equally; buffers stay within their bounds; parsers
// never read outside their input.
#include "FuzzCheck.h"
#include "FuzzDeviceRecordCheck.h"
#include "FuzzModuleLine.h"
#include "FuzzSupport.h"

#include "drivers/vendors/akmodulbus/IO_AKModulBus.h"
#include "drivers/vendors/bkprecision/IO_BK1856D.h"
#include "drivers/vendors/chromoflex/IO_ChromoFlex.h"
#include "drivers/vendors/common/IO_IBP.h"
#include "drivers/vendors/common/IO_UserInterface.h"
#include "drivers/vendors/dlp/IO_DLP.h"
#include "drivers/vendors/elv/IO_ELV_SLA1.h"
#include "drivers/vendors/htronic/IO_HTronicBluetooth.h"
#include "drivers/vendors/voltcraft/IO_VoltcraftIR365.h"
#include "drivers/vendors/voltcraft/IO_VoltcraftPSP.h"
#include "fakes/FakeSerialLine.h"
#include "support/ModuleGroups.h"
#include "platform/Clock.h"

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
    return ModuleRowsOf(TModuleGroup::Bench);
}

void Record(const TDeviceRow& row, std::string_view bytes)
{
    CheckDeviceRecord([&row] { return MakeDevice<TSerialModule>(row); }, bytes,
                      [](TSerialModule& device) { StepModule(device); });
}

void CheckBounds(TIOInterface& device)
{
    for (const auto& port : device.Ports) {
        if (auto* in = dynamic_cast<TIR365RFPort*>(port.get()))
            FUZZ_CHECK(in->FrameText.Size() <= TIR365RFPort::FrameLimit);
        if (auto* in = dynamic_cast<TELV_SLA1DInPort*>(port.get()))
            FUZZ_CHECK(in->FrameText.Size() <= TELV_SLA1DInPort::FrameLimit);
        if (auto* in = dynamic_cast<TBK1856DDataPort*>(port.get()))
            FUZZ_CHECK(in->LineBuffer.Size() <= TBK1856DDataPort::LineLimit);
        if (auto* in = dynamic_cast<TIBPAInPort*>(port.get()))
            FUZZ_CHECK(in->LineText.Size() <= ValueLineLimit);
        if (auto* in = dynamic_cast<TUserInterfacePort*>(port.get()))
            FUZZ_CHECK(in->LineText.Size() <= ValueLineLimit);
        if (auto* in = dynamic_cast<THTronic_BT_ModulAInPort*>(port.get()))
            FUZZ_CHECK(in->Reply.Size() < THTronic_BT_ModulAInPort::ReplyLength);
        if (auto* out = dynamic_cast<THTronic_BT_ModulDOutPort*>(port.get()))
            FUZZ_CHECK(out->Ack.Size() < THTronic_BT_ModulDOutPort::AckLength);
        if (auto* in = dynamic_cast<TDLP_IO8Port*>(port.get()))
            FUZZ_CHECK(in->Channel >= 0 && in->Channel < 8);
        if (auto* read = dynamic_cast<TPSVCGetPort*>(port.get()))
            FUZZ_CHECK(read->DeviceType >= 0 && read->DeviceType <= 3);
    }
    if (auto* ad = dynamic_cast<TAD210*>(&device))
        FUZZ_CHECK(ad->Reply.Size() < 2);
}

void Receive(const TDeviceRow& row, TFuzzInput& input)
{
    auto device = MakeDevice<TSerialModule>(row);
    FeedModuleInPieces(*device, Com, *Line, *Clock, input, MaxPieces, [](TSerialModule& d) { CheckBounds(d); });
}

void Decode(std::string_view bytes)
{
    TIR365RFPort ir;
    TELV_SLA1DInPort sla1;
    TBK1856DDataPort counter;
    TUserInterfacePort user;
    user.SetChannelCount(5);
    user.Separator = ";";
    TRD30 rd30;
    for (const char c : bytes) {
        const auto b = static_cast<Byte>(c);
        ir.TakeByte(b);
        sla1.TakeByte(b);
        counter.TakeByte(b);
        rd30.TakeChange(b);
    }
    user.TakeBytes(TDeviceBytes(bytes));
    FUZZ_CHECK(ir.FrameText.Size() <= TIR365RFPort::FrameLimit);
    FUZZ_CHECK(sla1.FrameText.Size() <= TELV_SLA1DInPort::FrameLimit);
    (void)DecodeIR365Frame(TDeviceBytes(bytes));
    (void)DecodeSLA1Frame(TDeviceBytes(bytes));
    (void)DecodeBK1856DLine(TDeviceBytes(bytes));

    TPSVCGetPort psp;
    for (std::size_t at = 0; at + 3 <= bytes.size(); at += 3)
        psp.TakeReply(static_cast<Byte>(bytes[at]), static_cast<Byte>(bytes[at + 1]), static_cast<Byte>(bytes[at + 2]));
    FUZZ_CHECK(psp.DeviceType >= 0 && psp.DeviceType <= 3);

    THTronic_BT_ModulAInPort analog;
    THTronic_BT_ModulDOutPort outputs;
    analog.TakeReply(TDeviceBytes(bytes));
    outputs.TakeAck(TDeviceBytes(bytes));
    FUZZ_CHECK(analog.Reply.Size() < THTronic_BT_ModulAInPort::ReplyLength);
    for (const auto& pin : analog.Pins)
        FUZZ_CHECK(pin->Value >= 0 && pin->Value <= 4.095L + 1e-9L);

    for (Byte mode = 0; mode < 3; ++mode)
        for (Integer sensor = 0; sensor < 3; ++sensor)
            if (const auto value = DLPAnswerValue(mode, sensor, sensor, TDeviceBytes(bytes)))
                FUZZ_CHECK(std::isfinite(double(*value)));

    const std::vector<AnsiString> parts = SplitValueLine(TDeviceBytes(bytes), '/');
    FUZZ_CHECK(!parts.empty());
    TIBPAInPort ibp;
    ibp.SetChannelCount(TIBPAInPort::MaxChannels);
    SetChannelsFromLine(ibp, TDeviceBytes(bytes), '/');

    // A frame of the bytes: unescaped it is the frame again.
    Extended address = 0;
    std::memcpy(&address, bytes.data(), std::min(bytes.size(), std::size_t(10)));
    const TDeviceBytes frame =
        ChromoFlexFrame(address, bytes.empty() ? 0 : static_cast<Byte>(bytes[0]), TDeviceBytes(bytes));
    FUZZ_CHECK(frame.Size() == std::min<std::size_t>(bytes.size(), 65535) + 9);
    const TDeviceBytes sent = ChromoFlexEscaped(frame);
    TDeviceBytes decoded = sent.Part(0, 1);
    Byte value = 0;
    for (std::size_t at = 1; ChromoFlexEscaping.Take(sent, at, value);)
        decoded.Append(value);
    FUZZ_CHECK(decoded == frame);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    Lines = new TFakeSerialLines();
    Line = Lines->Add(SerialDevicePath(Com));
    Clock = new TFakeClock(1'000'000'000);
    static TScopedClock scoped(*Clock);
    // The modules' settle pauses pass on the clock.
    SetModuleSleep([](Cardinal ms) { Clock->AdvanceMs(ms); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return RunModuleFuzzInput(data, size, Rows(), Record, Receive, Decode);
}
