#include "drivers/vendors/elv/IO_ELV_CSI8.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"

#include <string>

namespace {

const TDeviceRow ElvCsi8RowTable[] = {
    {.Class = DeviceRowClass<TELV_CSI8>("TELV_CSI8"),
     .PortName = {"ELV-CSI 8"},
     .Praefix = "CSI8",
     .BiboName = {"ELV-CSI 8"},
     .Beschriftung = {"ELV-CSI 8"},
     .HelpContext = 37070,
     .ListAtEnd = 1},
};

constexpr Cardinal Csi8TurnMs = 10;

// Replies end with 0x04; an input reply is read for its start byte and its
// escaped input byte, the rest of a longer one is passed over.
const TLineFramer Csi8Replies{.Delimiter = "\x04", .Limit = 3, .AtLimit = TLineFramer::TAtLimit::KeepStart};

} // namespace

std::vector<const TDeviceRow*> ElvCsi8Rows()
{
    return DeviceRowList(ElvCsi8RowTable);
}

TELV_CSI8_DOUT_Port::TELV_CSI8_DOUT_Port()
{
    PortName = Translate("Ausgänge"_ansi);
    for (Integer n = 1; n <= 8; ++n)
        AddPin(Translate("Ausgang") + " " + std::to_string(n), "OUT" + std::to_string(n), 0.0L, 5.0L, false);
    SetInputPort(false);
}

TELV_CSI8_DIN_Port::TELV_CSI8_DIN_Port()
{
    PortName = Translate("Eingänge"_ansi);
    for (Integer n = 1; n <= 8; ++n)
        AddPin(Translate("Eingang") + " " + std::to_string(n), "IN" + std::to_string(n), 0.0L, 5.0L, false);
    SetInputPort(true);
}

TELV_CSI8::TELV_CSI8() : TELV_CSI8(ElvCsi8RowTable[0]) {}

TELV_CSI8::TELV_CSI8(const TDeviceRow& row) : TFTDIDevice(row, "ELV CSI 8")
{
    Ports.push_back(std::make_unique<TELV_CSI8_DOUT_Port>());
    Ports.push_back(std::make_unique<TELV_CSI8_DIN_Port>());
    BuildPinList();
}

bool TELV_CSI8::SendFrame(const TDeviceBytes& frame)
{
    if (!Handle)
        return false;
    RxBuffer.Clear();
    // One byte in a write of its own; a frame that did not go out whole
    // awaits no answer.
    for (const Byte b : frame)
        if (!Line.Write(TDeviceBytes::Of(b)))
            return false;
    ReplyWait.Await();
    return true;
}

void TELV_CSI8::RequestInputs()
{
    SendFrame(Csi8InputRequest());
}

void TELV_CSI8::ReadReply()
{
    if (!Running || !Handle)
        return;
    // An output frame is answered by a lone 0x04, the input request by its
    // input reply; any other frame (line noise, a late answer of the other
    // phase) is dropped and the wait goes on.
    const bool outputs = Phase == 0;
    const std::optional<TDeviceBytes> reply =
        ReplyWait.AnswerFrame(Line, Csi8Replies, RxBuffer, [outputs](const TDeviceBytes& frame) {
            return outputs ? frame.Empty() : Csi8Inputs(frame).has_value();
        }, Csi8FrameStart);
    if (!reply)
        return;
    if (const std::optional<Byte> inputs = outputs ? std::nullopt : Csi8Inputs(*reply)) {
        for (Integer i = 0; i < 8; ++i)
            Inputs().ChannelAt(i).SetValue((*inputs >> i) & 1 ? 5.0L : 0.0L);
    }
    ReplyWait.Taken();
}

void TELV_CSI8::MachEsJetzt()
{
    if (!Running || !IntervalElapsed(Csi8TurnMs))
        return;
    const auto turn = ReplyWait.Turn(Line, [this] {
        if (ReplyWait.Awaiting()) {
            ReadReply();
        } else if (Phase == 0) {
            TELV_CSI8_DOUT_Port& outputs = Outputs();
            const Byte pattern = Byte(outputs.GetPinsAsMask16());
            // Only outputs that went out count as sent: a module plugged
            // in again gets them.
            if (pattern != outputs.LastByte && SendFrame(Csi8OutputFrame(pattern)))
                outputs.LastByte = pattern;
        } else {
            RequestInputs();
        }
    });
    // A given-up request is asked again in its own phase, so its late answer
    // lands while its re-ask is awaited; the phases change once one is over.
    if (turn == TReplyWait::TTurn::Refused) {
        if (Phase == 0)
            Outputs().LastByte = Byte(~Outputs().GetPinsAsMask16());   // sent again at the next output turn
        else
            RxBuffer.Clear();
    } else if (turn == TReplyWait::TTurn::Over) {
        Phase = Phase == 0 ? 1 : 0;
    }
}

std::optional<TRefusedReport> TELV_CSI8::RefusedReport()
{
    if (auto report = ReplyWait.RefusedReport())
        return report;
    return TFTDIDevice::RefusedReport();
}

void TELV_CSI8::SimStart()
{
    if (!ensureDriver())
        return;
    TFTDIDevice::SimStart();
    if (Handle) {
        D2xx::FT_ResetDevice(Handle);
        D2xx::FT_SetTimeouts(Handle, 100, 100);
        D2xx::FT_SetBaudRate(Handle, 38400);
        D2xx::FT_SetDataCharacteristics(Handle, FT_BITS_8, FT_STOP_BITS_2, FT_PARITY_ODD);
        Line.PurgeOut();
        Line.Purge();
    }
    RxBuffer.Clear();
    ReplyWait.Start();
    Phase = 1;
}
