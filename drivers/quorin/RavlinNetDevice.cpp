/*
 * Alternates a network device between sending a request and receiving its answer: Awaiting picks
 * the step, and the derived class supplies both. Sent and Received record how a step went, and
 * RequestDue turns that into the time of the next request. Settings and storage place the derived
 * class's own part between the address and the optional write bar.
 */
#include "drivers/quorin/RavlinNetDevice.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "drivers/quorin/Ravlin.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/Stream.h"

TRavlinNetDevice::TRavlinNetDevice(const TDeviceRow& row, Byte rowType, bool writeBar)
    : TIOInterface(row), rowType_(rowType), writeBar_(writeBar)
{
    Client.ReceiveTimeout = RavlinNet().AnswerMs;
}

void TRavlinNetDevice::SimStart()
{
    // The address may have changed since construction, through the dialog or a loaded file, so the
    // client takes it at each start.
    Client.Host = Host;
    Client.Port = Port;
    Client.ReceiveTimeout = RavlinNet().AnswerMs;
    TIOInterface::SimStart();
    Awaiting = false;
    WaitMs(100);
}

void TRavlinNetDevice::MachEsJetzt()
{
    if (!Running)
        return;
    if (Awaiting)
        ReceiveStep();
    else
        SendStep();
}

bool TRavlinNetDevice::RequestDue(Integer requestDelay, Cardinal& now)
{
    now = MillisecondClock();
    // The millisecond count wraps to 0. Without this, the old high LastRequest would hold requests
    // back for weeks; now the delay simply starts again.
    if (now < LastRequest)
        LastRequest = now;
    // The 64-bit sum cannot overflow near the wrap. With LastRequest 5000, a delay of 200 and no
    // back-off, a request is due from 5200.
    return Int64(now) >= Int64(LastRequest) + requestDelay + Int64(BackOff);
}

void TRavlinNetDevice::Sent(bool sent)
{
    if (sent)
        Awaiting = true;
    else
        BackOff = BackOffMs;
}

void TRavlinNetDevice::Received(bool taken)
{
    // Only a taken answer ends the back-off. Awaiting falls on failure too, so a lost answer leads
    // to a new request.
    BackOff = taken ? 0 : BackOffMs;
    Awaiting = false;
}

bool TRavlinNetDevice::ReceiveFrame(Byte* reply, std::size_t expected)
{
    const bool got = RavlinReceive(Client, reply, Byte(expected));
    Received(got);
    return got;
}

void TRavlinNetDevice::getKonfigData()
{
    TIOInterface::getKonfigData();
    if (!KonfigDialog)
        return;
    SetPinEditorPorts(Ports);
    TPropScrollbox& props = *KonfigDialog->Props;
    if (AddressRows)
        addressRows_.Add(props, KonfigDialog->Caption(), rowType_, Host, Port);
    AddProtocolRows(props);
    if (writeBar_)
        props.AddCheck(LanguageIndex == 0 ? "Schreibzugriff verbieten" : "Prohibit Write Access", ProhibitWrite);
}

void TRavlinNetDevice::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    if (AddressRows)
        addressRows_.Apply(Host, Port);
}

void TRavlinNetDevice::writeToStream(TStream& stream, TWriter& writer)
{
    TIOInterface::writeToStream(stream, writer);
    writer.WriteString(Host);
    writer.WriteInteger(Port);
    WriteProtocol(writer);
    if (writeBar_)
        writer.WriteBoolean(ProhibitWrite);
}

void TRavlinNetDevice::readFromStream(TStream& stream, TReader& reader)
{
    // Must read in the order writeToStream writes; the last boolean exists only for devices with a
    // write bar.
    TIOInterface::readFromStream(stream, reader);
    Host = reader.ReadString();
    Port = reader.ReadInteger();
    ReadProtocol(reader);
    if (writeBar_)
        ProhibitWrite = reader.ReadBoolean();
}
