#include "drivers/vendors/elv/IO_UAD8.h"

#include "drivers/vendors/elv/ElvFrame.h"
#include "drivers/vendors/ftdi/DLL_Ftd2xx.h"

#include <string>

namespace {

const TDeviceRow UAD8RowTable[] = {
    {.Class = DeviceRowClass<TUAD8>("TUAD8"),
     .PortName = {"ELV-UAD 8"},
     .Praefix = "UAD8-",
     .BiboName = {"ELV-UAD 8"},
     .Beschriftung = {"ELV-UAD 8"},
     .HelpContext = 37150,
     .ListAtEnd = 1},
};

} // namespace

std::vector<const TDeviceRow*> UAD8Rows()
{
    return DeviceRowList(UAD8RowTable);
}

TUAD8AINPort::TUAD8AINPort()
{
    PortName = "ELV-UAD 8";
    for (Integer n = 0; n < 8; ++n)
        AddPin("AD " + std::to_string(n), "AD" + std::to_string(n), 0.0L, 2.5L, false);
    SetInputPort(true);
}

TUAD8::TUAD8() : TUAD8(UAD8RowTable[0]) {}

TUAD8::TUAD8(const TDeviceRow& row) : TElvConverter(row, "ELV USB-AD-Wandler")
{
    Ports.push_back(std::make_unique<TUAD8AINPort>());
    InputCount = 0;
    BuildPinList();
    Address = 0;
    updatePorts();
}

void TUAD8::SimStart()
{
    ReplyBytes.Clear();
    malformed_ = 0;
    ReplyWait.Start();
    if (!StartConverter(38400))
        return;
    // The converter's start command.
    Send(ElvFrame(TDeviceBytes::Of({Byte('k'), Byte('/')})));
}

void TUAD8::SimStop()
{
    TElvConverter::SimStop();
    ensureDriver();
}

void TUAD8::MachEsJetzt()
{
    if (!Ftd2xxLoaded() || !Opened())
        return;
    // A reply still short waits for the rest while bytes keep coming.
    if (ReplyWait.Turn(Line, [this] { ReplyWait.Awaiting() ? ReceiveReply() : RequestChannel(); }) ==
        TReplyWait::TTurn::Refused)
        ReplyBytes.Clear();
}

std::optional<TRefusedReport> TUAD8::RefusedReport()
{
    if (auto report = ReplyWait.RefusedReport())
        return report;
    return TElvConverter::RefusedReport();
}

void TUAD8::RequestChannel()
{
    // A channel given up is asked again, so a late reply of it lands on it;
    // one that answered twice with no reply's shape has its turn passed on.
    if (malformed_ >= 2) {
        malformed_ = 0;
        NextChannel();
    }
    ReplyBytes.Clear();
    Send(ElvFrame(TDeviceBytes::Of(Byte('0' + Channel))));
    ReplyWait.Await();
}

void TUAD8::ReceiveReply()
{
    // Anything but four digits between STX and ETX is no reply: it is
    // dropped and the wait goes on for the channel's own.
    bool malformed = false;
    const std::optional<TDeviceBytes> reply =
        ReplyWait.AnswerFrame(Line, Uad8Replies, ReplyBytes, [&malformed](const TDeviceBytes& frame) {
            const bool fits = Uad8Millivolts(frame).has_value();
            malformed = malformed || !fits;
            return fits;
        }, ElvStx);
    if (!reply) {
        malformed_ += malformed;
        // A byte where the ETX had to come ends the reply as a wrong one:
        // what follows (a stray byte after a lost ETX) is no part of it.
        if (Uad8Overlong(ReplyBytes))
            ReplyWait.Refuse();
        return;
    }
    Port().ChannelAt(Channel - 1).SetValue(*Uad8Millivolts(*reply) / 1000.0L);
    malformed_ = 0;
    ReplyWait.Taken();
    NextChannel();
}
