#include "hardware/links/IO_Modbus.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/links/ModbusLine.h"
#include "hardware/links/ModbusOwed.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>

namespace {

// Up to max of the waiting bytes onto a reply buffer, which the frame
// parser reads as bytes. The transport reads into a buffer of this thread's
// that is kept, so a running device allocates nothing for it.
void TakeWaiting(TTransport& link, std::string& into, std::size_t max)
{
    thread_local TDeviceBytes read;
    read.Clear();
    link.ReadInto(read, max);
    into += read.View();
}

constexpr Integer MaxChannels = 64;
constexpr int ReconnectTimeout = 3000;
constexpr std::size_t MaxRtuReply = 256;
// How long a step waits for the reply bytes that are on their way.
constexpr int ReplyPollMs = 1;

// The outstanding request's device, per frame kind.
TModbusDevice* PendingModbus[2] = {};
Modbus::TTransactionCounter TcpCounter;

const bool PendingReset = AddGlobalsReset([] {
    PendingModbus[0] = PendingModbus[1] = nullptr;
    TcpCounter.Reset();
});

TModbusRow TcpRow(const char* name, Byte code)
{
    return {.Device = {.Class = DeviceRowClass<TModbusTCP>(name),
                       .PortName = {"Modbus/TCP"},
                       .Praefix = "MBTCP-",
                       .HelpContext = 36010,
                       .ListAtEnd = 1},
            .FunctionCode = code};
}

TModbusRow RtuRow(const char* name, Byte code)
{
    return {.Device = {.Class = DeviceRowClass<TModbusRTU>(name),
                       .PortName = {"Modbus/RTU"},
                       .Praefix = "MBRTU-",
                       .HelpContext = 36010,
                       .ListAtEnd = 1},
            .FunctionCode = code};
}

// The two transports' own classes (code 0, no data channels) come first.
const TModbusRow ModbusRows[] = {
    TcpRow("TModbusTCP", 0),                     TcpRow("TModbus_WriteSingleCoil", 5),        TcpRow("TModbus_ReadCoils", 1),
    TcpRow("TModbus_ReadDiscreteInputs", 2),     TcpRow("TModbus_ReadInputRegs", 4),
    TcpRow("TModbus_ReadRegs", 3),               TcpRow("TModbus_WriteSingleReg", 6),
    TcpRow("TModbus_WriteRegs", 16),             TcpRow("TModbus_WriteCoils", 15),
    RtuRow("TModbusRTU", 0),                     RtuRow("TModbusRTU_WriteSingleCoil", 5),     RtuRow("TModbusRTU_ReadCoils", 1),
    RtuRow("TModbusRTU_ReadDiscreteInputs", 2),  RtuRow("TModbusRTU_ReadInputRegs", 4),
    RtuRow("TModbusRTU_ReadRegs", 3),            RtuRow("TModbusRTU_WriteSingleReg", 6),
    RtuRow("TModbusRTU_WriteRegs", 16),          RtuRow("TModbusRTU_WriteCoils", 15),
};

// The heading names the function ("Funktion 03 Read Holding Registers" in
// the program's language); a caption outlives the page, so each text is kept.
const char* FunctionHeading(const TModbusFunction& function)
{
    static std::map<std::pair<Integer, Integer>, AnsiString> headings;
    auto [at, made] = headings.try_emplace({LanguageChoice(), function.FunctionCode});
    if (made)
        at->second = Translate("Funktion") + " " + function.FunctionText();
    return at->second.c_str();
}

// The function's heading, then its rows: the start address (in the record)
// and the channel count (the data port's channels hold it; no row where the
// function has one channel).
template <class D>
constexpr std::array<TDeviceField, 3> FunctionFields = {{
    {.Place = TFieldPlace::Heading,
     .Caption = {"Funktion", "Function", "Fonction"},
     .ForModel =
         [](const TIOPort& device, TDeviceField& row) {
             row.Caption[0] = FunctionHeading(static_cast<const D&>(device).Function);
             row.Caption[1] = row.Caption[2] = nullptr;
         }},
    {.Access = FieldIn<D, &D::Function, &TModbusFunction::StartAddress>,
     .Caption = {"Start address"},
     .Min = 1,
     .Max = 65536,
     .Width = 60},
    {.Access = FieldIn<D, &D::Function, &TModbusFunction::ChannelCount>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Kanäle"_ansi, "Channels", "Canaux"},
     .Min = 1,
     .Max = MaxChannels,
     .Width = 60,
     .ForModel =
         [](const TIOPort& device, TDeviceField& row) {
             const Integer code = static_cast<const D&>(device).Function.FunctionCode;
             if (code == 5 || code == 6)
                 row.Caption[0] = nullptr;
         }},
}};

// A record with a unit or start address the protocol cannot carry is damaged.
// The rows by the page's order: the connection, the function's, then the
// options (the unit's row after the function's, which the record holds after it).
constexpr auto ModbusTcpFields = JoinFields(
    std::array<TDeviceField, 5>{{
        {.Place = TFieldPlace::Heading, .Caption = {"TCP"}},
        PureTcpHostRow,
        PureTcpPortRow,
        {.Place = TFieldPlace::Heading, .Caption = {"Optionen", "Options", "Options"}, .RowOrder = 1},
        {.Access = FieldOf<TModbusTCP, &TModbusTCP::UnitId>,
         .Caption = {"Unit ID"},
         .Min = 0,
         .Max = 255,
         .Width = 60,
         .RowOrder = 1},
    }},
    FunctionFields<TModbusTCP>,
    std::array<TDeviceField, 1>{{
        {.Access = FieldOf<TPureTCP, &TPureTCP::Timeout>,
         .Place = TFieldPlace::InBaseRecord,
         .Caption = {"Response timeout [ms]"},
         .Min = 0,
         .Max = 20000,
         .Width = 60,
         .RowOrder = 1},
    }});

// The unit comes from the UID input, so it has no row.
// The line's rows come before the function's.
constexpr auto ModbusRtuFields = JoinFields(
    std::array<TDeviceField, 1>{{
        {.Access = FieldOf<TModbusRTU, &TModbusRTU::UnitAddress>, .Min = 0, .Max = 255},
    }},
    SerialLineRows,
    FunctionFields<TModbusRTU>,
    std::array<TDeviceField, 2>{{
        {.Place = TFieldPlace::Heading, .Caption = {"Optionen", "Options", "Options"}},
        {.Access = FieldOf<TModbusRTU, &TModbusRTU::ResponseTimeout>, .Caption = {"Response timeout [ms]"}, .Min = 0,
         .Max = 20000, .Width = 60, .RecordMax = std::numeric_limits<Integer>::max()},
    }},
    SerialLineFields(true));


// A channel as a register: clamped to 0..65535 (NaN 0), rounded half to even.
Word RegisterOf(const TPin& pin)
{
    const Extended x = pin.GetValue();
    if (std::isnan(x))
        return 0;
    return static_cast<Word>(std::nearbyint(ClampValue(x, 0.0L, 65535.0L)));
}

} // namespace

TModbusTCP* PendingModbusTcpDevice()
{
    const TModbusDevice* pending = PendingModbus[static_cast<int>(Modbus::TFrameKind::Tcp)];
    return pending ? &static_cast<TModbusTCP&>(pending->Owner()) : nullptr;
}

TModbusRTU* PendingModbusRtuDevice()
{
    const TModbusDevice* pending = PendingModbus[static_cast<int>(Modbus::TFrameKind::Rtu)];
    return pending ? &static_cast<TModbusRTU&>(pending->Owner()) : nullptr;
}

Modbus::TTransactionCounter& ModbusTcpTransactionCounter()
{
    return TcpCounter;
}

std::vector<const TDeviceRow*> ModbusDeviceRows()
{
    return DeviceRowList(ModbusRows);
}

// ---- Ports

TModbusDataPort::TModbusDataPort()
{
    PortName = "Transfer Data";
    BuildChannels(5, 1);
}

void TModbusDataPort::BuildChannels(Integer code, Integer n)
{
    clearPins();
    n = std::clamp(n, 1, MaxChannels);
    const auto numbered = [this](Integer count, const char* description, const char* shortName, Extended max) {
        for (Integer i = 1; i <= count; ++i)
            AddPin(description + std::to_string(i), shortName + std::to_string(i), 0.0L, max, false);
    };
    switch (code) {
    case 1:
        numbered(n, "Coil status ", "CL", 5.0L);
        break;
    case 2:
        numbered(n, "Input status ", "IN", 5.0L);
        break;
    case 3:
    case 4:
    case 16:
        numbered(n, "Register status ", "REG", 65535.0L);
        break;
    case 5:
        AddPin("Coil status", "CL", 0.0L, 5.0L, false);
        break;
    case 6:
        AddPin("Register status", "REG", 0.0L, 65535.0L, false);
        break;
    case 15:
        numbered(n, "Coil status ", "CL", 65535.0L);
        break;
    default:
        break;
    }
    SetInputPort(Modbus::IsReadFunction(static_cast<Byte>(code)));
}

TRTUOutPort::TRTUOutPort()
{
    PortName = "Control";
    AddPin("Unit-ID", "UID", 0.0L, 255.0L, false);
    AddPin("Send Clock", "|CLK", 0.0L, 5.0L, false);
    SetInputPort(false);
}

TRTUInPort::TRTUInPort()
{
    PortName = "Status";
    AddPin("Error", "ERR", 0.0L, 5.0L, false);
    AddPin("Connected", "CN", 0.0L, 5.0L, false);
    AddPin("Busy", "BSY", 0.0L, 5.0L, false);
    SetInputPort(true);
}

// ---- The function

AnsiString TModbusFunction::FunctionText() const
{
    switch (FunctionCode) {
    case 1: return "01 Read Coils";
    case 2: return "02 Read Discrete Inputs";
    case 3: return "03 Read Holding Registers";
    case 4: return "04 Read Input Registers";
    case 5: return "05 Write Single Coil";
    case 6: return "06 Write Single Register";
    case 15: return "15 Write Multiple Coils";
    case 16: return "16 Write Multiple Registers";
    default: return "Unsupported function " + std::to_string(FunctionCode);
    }
}

AnsiString TModbusFunction::Beschriftung() const
{
    return FunctionText().substr(3, 50);
}

AnsiString TModbusFunction::BiboName() const
{
    return Translate("Funktion") + " " + FunctionText().substr(0, 2) + "\r" + Beschriftung();
}

void TModbusFunction::RequestPdu(const TModbusDataPort& data, std::vector<Word>& values, std::string& pdu) const
{
    const auto address = static_cast<Word>(StartAddress - 1);
    const auto code = static_cast<Byte>(FunctionCode);
    const auto& pins = data.Pins;
    pdu.clear();
    if (Modbus::IsReadFunction(code)) {
        pdu = Modbus::ReadPdu(code, address, static_cast<Word>(pins.size()));
        return;
    }
    if (pins.empty())
        return;
    switch (code) {
    case 5:
        pdu = Modbus::SinglePdu(5, address, pins[0]->GetLogic() ? 0xFF00 : 0x0000);
        return;
    case 6:
        pdu = Modbus::SinglePdu(6, address, RegisterOf(*pins[0]));
        return;
    case 15:
        values.clear();
        for (const auto& pin : pins)
            values.push_back(pin->GetLogic());
        Modbus::CoilsPdu(address, values, pdu);
        return;
    case 16:
        values.clear();
        for (const auto& pin : pins)
            values.push_back(RegisterOf(*pin));
        Modbus::RegistersPdu(address, values, pdu);
        return;
    default:
        return;
    }
}

Extended TModbusFunction::ApplyReply(std::string_view pdu, TModbusDataPort& data, Modbus::TReply& reply) const
{
    const auto code = static_cast<Byte>(FunctionCode);
    Modbus::DecodeReply(pdu, code, static_cast<Integer>(data.Pins.size()), reply);
    if (reply.Status == Modbus::TReply::Exception)
        return ExceptionBase + reply.ExceptionCode;
    if (reply.Status != Modbus::TReply::Valid)
        return NoReply;
    if (Modbus::IsReadFunction(code))
        for (std::size_t i = 0; i < reply.Values.size() && i < data.Pins.size(); ++i) {
            if (code <= 2)
                data.ChannelAt(i).SetLogic(reply.Values[i] != 0);
            else
                data.ChannelAt(i).SetValue(reply.Values[i]);
        }
    return ReplyOk;
}

void TModbusFunction::ApplyChannels(TModbusDataPort& data) const
{
    // Rebuilt channels would lose what a run read onto them, and their last
    // values belong to the record.
    const bool counted =
        Modbus::IsKnownFunction(static_cast<Byte>(FunctionCode)) && FunctionCode != 5 && FunctionCode != 6;
    if (Fits(data) &&
        (!counted || data.Pins.size() == static_cast<std::size_t>(std::clamp(ChannelCount, 1, MaxChannels))))
        return;
    data.BuildChannels(FunctionCode, ChannelCount);
}

bool TModbusFunction::Fits(const TModbusDataPort& data) const
{
    const std::size_t n = data.Pins.size();
    if (!Modbus::IsKnownFunction(static_cast<Byte>(FunctionCode)))
        return n == 0;
    if (FunctionCode == 5 || FunctionCode == 6)
        return n == 1;
    return n >= 1 && n <= static_cast<std::size_t>(MaxChannels);
}

// ---- The request cycle

// Both transports' status ports have ERR, CN and BSY in the core's places.
constexpr bool SameStatusChannels(Integer err, Integer cn, Integer busy)
{
    return err == TModbusDevice::ERR && cn == TModbusDevice::CN && busy == TModbusDevice::BSY;
}
static_assert(SameStatusChannels(TRTUInPort::ERR, TRTUInPort::CN, TRTUInPort::BSY) &&
              SameStatusChannels(TModbusTCP::ERR, TModbusTCP::CN, TModbusTCP::BSY));

TModbusDevice::TModbusDevice(TIOInterface& owner, TModbusFunction& function, Modbus::TFrameKind kind)
    : owner_(owner), function_(function), kind_(kind)
{
}

TModbusDevice::~TModbusDevice()
{
    if (Outstanding())
        Slot() = nullptr;
}

TModbusDevice*& TModbusDevice::Slot() const
{
    return PendingModbus[static_cast<int>(kind_)];
}

void TModbusDevice::Build(const TDeviceRow& row, const AnsiString& portName)
{
    owner_.Ports.push_back(std::make_unique<TModbusDataPort>());
    function_.FunctionCode = FamilyRow<TModbusRow>(row).FunctionCode;
    DataPort().BuildChannels(function_.FunctionCode, 1);
    owner_.HelpContext = 36010;
    owner_.ListAtEnd = 1;
    owner_.updatePorts();
    owner_.BuildPinList();
    owner_.PortName = portName + "-" + function_.Beschriftung();
}

bool TModbusDevice::Outstanding() const
{
    return Slot() == this;
}

bool TModbusDevice::TransportFree() const
{
    return !Slot();
}

void TModbusDevice::Start()
{
    Slot() = nullptr;
    function_.SendPending = false;
    reply_.clear();
}

bool TModbusDevice::Send(TTransport& link, Byte unit, bool expectReply)
{
    key_.Transaction = kind_ == Modbus::TFrameKind::Tcp ? TcpCounter.Next() : 0;
    key_.Unit = unit;
    key_.Function = static_cast<Byte>(function_.FunctionCode);
    sendTime_ = GetTickCount();
    reply_.clear();
    function_.RequestPdu(DataPort(), values_, request_);
    // What an abandoned request's late reply left is not this request's.
    link.Purge();
    if (request_.empty())
        return false;
    Modbus::RequestFrame(kind_, key_.Transaction, unit, request_, frame_);
    if (!link.Write(frame_))
        return false;
    if (expectReply) {
        Status(BSY, 5.0L);
        Slot() = this;
    }
    return true;
}

Integer TModbusDevice::Receive(TTransport& link, int pollMs, std::size_t max)
{
    const Integer waiting = link.Available(reply_.empty() ? pollMs : 0);
    if (waiting > 0 && reply_.size() < max)
        TakeWaiting(link, reply_, max - reply_.size());
    return waiting;
}

bool TModbusDevice::TakeReply(bool& foreign, Integer com)
{
    if (kind_ == Modbus::TFrameKind::Tcp) {
        switch (Modbus::TakeReply(kind_, reply_, key_, pdu_, foreign)) {
        case Modbus::TSplit::Incomplete:
            return false;
        case Modbus::TSplit::Invalid:
            Finish(TModbusFunction::NoReply);
            return true;
        case Modbus::TSplit::Frame:
            break;
        }
        Finish(function_.ApplyReply(pdu_, DataPort(), decoded_));
        return true;
    }
    // A unit answers its requests in turn: where several whole frames of
    // this request's kind came, its answer is the last.
    bool own = false;
    for (;;) {
        Byte unit = 0;
        const Modbus::TSplit split = Modbus::TakeFrame(kind_, reply_, unit, framePdu_);
        if (split == Modbus::TSplit::Invalid && !own) {
            Finish(TModbusFunction::NoReply);
            return true;
        }
        if (split != Modbus::TSplit::Frame)
            break;
        // A frame of another unit or function, or one that does not carry
        // what this request's answer carries, is another request's late
        // answer: it pays what that one owes.
        if (unit == key_.Unit && (Byte(framePdu_[0]) & ~Modbus::ExceptionBit) == key_.Function &&
            Modbus::Fits(request_, framePdu_)) {
            if (own)
                Modbus::OwedAnswers().Pay(com, unit, pdu_);
            pdu_.swap(framePdu_);
            own = true;
        } else {
            Modbus::OwedAnswers().Pay(com, unit, framePdu_);
            foreign = true;
        }
    }
    if (!own)
        return false;
    Modbus::OwedAnswers().Answered(com, key_.Unit, sendTime_);
    Finish(function_.ApplyReply(pdu_, DataPort(), decoded_));
    return true;
}

bool TModbusDevice::TimedOut(Integer timeoutMs) const
{
    return GetTickCount() - sendTime_ > static_cast<Cardinal>(std::max(timeoutMs, 0));
}

void TModbusDevice::Finish(Extended error)
{
    if (Outstanding())
        Slot() = nullptr;
    reply_.clear();
    Status(ERR, error);
    Status(BSY, 0.0L);
}

// ---- Modbus TCP

TModbusTCP::TModbusTCP() : TModbusTCP(ModbusRows[0].Device) {}

TModbusTCP::TModbusTCP(const TDeviceRow& row) : TPureTCP(row)
{
    TIOPort& control = *Ports[0];
    control.PortName = "Control";
    control.clearPins();
    control.AddPin("Send Clock", "|CLK", 0.0L, 5.0L, false);
    control.SetInputPort(false);
    TIOPort& status = *Ports[1];
    status.PortName = "Status";
    status.ChannelAt(ERR).Description = "Error";
    status.ChannelAt(ERR).ShortName = "ERR";
    PortNumber = 502;
    Core.Build(row, "Modbus/TCP");
}

bool TModbusTCP::PortsFit() const
{
    return Ports.size() == 3 && Ports[0]->Pins.size() == 1 && Ports[1]->Pins.size() == 3 && Function.Fits(DataPort());
}

void TModbusTCP::SimStart()
{
    // Always a client: a record holding the raw device's server role would
    // listen on the port instead and connect only at the next retry second.
    Role = ClientRole;
    FramingMode = TFraming::Modbus;
    TPureTCP::SimStart();
    Core.Start();
}

void TModbusTCP::MachEsJetzt()
{
    if (!Running || IsWaiting())
        return;
    const std::shared_ptr<TTcpConnection> connection = Connection ? Connection->Client.Connection() : nullptr;
    if (connection && connection->CheckAlive()) {
        TTcpTransport link(Connection->Client, ReconnectTimeout, Modbus::MaxTcpFrame);
        if (Function.SendPending && Core.TransportFree()) {
            Core.Send(link, static_cast<Byte>(UnitId), true);
            Function.SendPending = false;
            return;
        }
        if (Core.Outstanding() && !ReadReply(link))
            return;
        if (TakeFallingEdge(TransmitPort().SendLevel, TransmitPort().PinHigh(0)))
            Function.SendPending = true;
    } else {
        // A request on a lost connection gets no reply: the other devices go on.
        if (Core.Outstanding())
            Core.Finish(TModbusFunction::ConnectionDown);
        Core.Status(ERR, TModbusFunction::ConnectionDown);
        if (Reconnect.Due()) {
            Connection = PureClients().GetClient(PortNumber, Host, Protocol());
            ConnectClient(ReconnectTimeout, false);
        }
    }
    Core.Status(CN, Connection && Connection->Client.Connected() ? 5.0L : 0.0L);
}

bool TModbusTCP::ReadReply(TTransport& link)
{
    // A short wait for bytes on their way; the time-out is counted in the
    // steps that follow, so a silent server never stalls the step.
    if (Core.Receive(link, ReplyPollMs) < 0) {
        Core.Finish(TModbusFunction::Abandoned);
        return false;
    }
    bool foreign = false;
    if (Core.TakeReply(foreign))
        return true;
    // A look that found only another transaction's reply changes nothing:
    // the request keeps waiting with its error channel as it was.
    if (!foreign)
        Core.Status(ERR, TModbusFunction::NoReply);
    if (Core.TimedOut(Timeout)) {
        Core.Finish(TModbusFunction::Abandoned);
        return false;
    }
    return true;
}

void TModbusTCP::getKonfigData()
{
    TIOInterface::getKonfigData();
    Function.ChannelCount = static_cast<Integer>(DataPort().Pins.size());
    if (!KonfigDialog)
        return;
    // The channel row offers 1 at least.
    Function.ChannelCount = std::max<Integer>(1, Function.ChannelCount);
}

std::span<const TDeviceField> TModbusTCP::Fields() const
{
    return ModbusTcpFields;
}

void TModbusTCP::applyKonfigData()
{
    TPureTCP::applyKonfigData();
    // The client of its server: a record's other role is put right on OK, as ever.
    if (!IsSimulating && !IsCompiledRun)
        Role = ClientRole;
    Function.ApplyChannels(DataPort());
    BuildPinList();
}

void TModbusTCP::readFromStream(TStream& stream, TReader& reader)
{
    TPureTCP::readFromStream(stream, reader);
    Function.ChannelCount = static_cast<Integer>(DataPort().Pins.size());
}

// ---- Modbus RTU

TModbusRTU::TModbusRTU() : TModbusRTU(ModbusRows[9].Device) {}

TModbusRTU::TModbusRTU(const TDeviceRow& row) : TSerialInterface(row)
{
    Ports.push_back(std::make_unique<TRTUOutPort>());
    Ports.push_back(std::make_unique<TRTUInPort>());
    Core.Build(row, "Modbus/RTU");
}

TModbusRTU::~TModbusRTU()
{
    TakeBackLine();
}

void TModbusRTU::TakeBackLine()
{
    Modbus::SerialLines().Give(ComNumber, this);
    if (lent_)
        Modbus::SerialLines().Withdraw(ComNumber);
    lent_ = false;
}

void TModbusRTU::SimStart()
{
    TakeBackLine();
    TSerialInterface::SimStart();
    if (GetComm().IsOpen()) {
        Modbus::SerialLines().Lend(ComNumber, GetComm());
        lent_ = true;
    }
    Core.Start();
    Wait = TReplyWait::Whole(static_cast<Cardinal>(std::max<Integer>(ResponseTimeout, 0)));
    Wait.Start();
    AwaitingFirstByte = false;
    held_.clear();
    StatusPort().setPinValue(TRTUInPort::CN, GetComm().IsOpen() ? 5.0L : 0.0L);
    StatusPort().setPinValue(TRTUInPort::BSY, 0.0L);
}

void TModbusRTU::SimStop()
{
    TakeBackLine();
    TSerialInterface::SimStop();
}

void TModbusRTU::MachEsJetzt()
{
    if (!Running || IsWaiting())
        return;
    const Extended uid = ControlPort().ChannelAt(TRTUOutPort::UID).GetValue();
    UnitAddress = std::isnan(uid) || uid < 0 ? 0 : static_cast<Integer>(std::nearbyint(ClampValue(uid, 0.0L, 255.0L)));
    TComTransport line(GetComm());
    // The line is this device's only while its request is out or none is:
    // a turn at another time would drop another device's reply.
    const bool mayAsk = Function.SendPending && Core.TransportFree();
    // A request list's request on the line is left alone until it ended:
    // the line is this device's from its request until its reply.
    if ((Core.Outstanding() || mayAsk) && Modbus::SerialLines().TryTake(ComNumber, this)) {
        const bool sent = (Core.Outstanding() || !AwaitingOwed(line)) && Turn(line);
        if (!Core.Outstanding())
            Modbus::SerialLines().Give(ComNumber, this);
        if (sent)
            return;
    }
    if (TakeFallingEdge(ControlPort().ClockLevel, ControlPort().PinHigh(TRTUOutPort::CLK)))
        Function.SendPending = true;
}

bool TModbusRTU::Turn(TTransport& line)
{
    bool sent = false;
    const TReplyWait::TTurn turn = Wait.Turn(line, [&] {
        if (Core.Outstanding()) {
            ReadReply(line);
            return;
        }
        SendRequest(line);
        Function.SendPending = false;
        sent = true;
    });
    // The line's wait ends with the phase: should it see the time-out first
    // (a tick later in the same step), the request ends with it.
    if (turn == TReplyWait::TTurn::Refused && Core.Outstanding())
        GiveUp();
    return sent;
}

void TModbusRTU::SendRequest(TTransport& line)
{
    // A broadcast gets no reply.
    const bool broadcast = UnitAddress == 0;
    bool sent = false;
    try {
        sent = Core.Send(line, static_cast<Byte>(UnitAddress), !broadcast);
    } catch (const ECommError&) {
        sent = false;
    }
    if (sent && !broadcast) {
        Wait.Await();
        AwaitingFirstByte = true;
        frameBegun_ = false;
        phaseStart_ = GetTickCount();
    }
    if (!sent) {
        StatusPort().setPinValue(TRTUInPort::CN, 0.0L);
        Core.Finish(TModbusFunction::NoReply);
    } else if (broadcast) {
        StatusPort().setPinValue(TRTUInPort::ERR, TModbusFunction::ReplyOk);
    }
}

void TModbusRTU::ReadReply(TTransport& line)
{
    try {
        Core.Receive(line, 0, MaxRtuReply);
    } catch (const ECommError&) {
        Wait.Taken();
        Core.Finish(TModbusFunction::NoReply);
        return;
    }
    const std::size_t held = Core.ReplyBytes();
    if (held > 0)
        StatusPort().setPinValue(TRTUInPort::CN, 5.0L);
    bool foreign = false;
    if (Core.TakeReply(foreign, ComNumber)) {
        Wait.Taken();
        return;
    }
    // Each phase of the reply waits the response time-out: its first byte,
    // its first three bytes, the rest. A first byte that did not come within
    // it lets CN fall, and the frame is awaited once more.
    const Cardinal now = GetTickCount();
    const bool expired = now - phaseStart_ > static_cast<Cardinal>(std::max(ResponseTimeout, 0));
    if (AwaitingFirstByte) {
        if (held == 0 && !expired)
            return;
        if (held == 0)
            StatusPort().setPinValue(TRTUInPort::CN, 0.0L);
        AwaitingFirstByte = false;
        NextPhase(now);
    } else if (!frameBegun_ && Core.ReplyBytes() >= 3) {
        frameBegun_ = true;
        NextPhase(now);
    } else if (expired) {
        Wait.Refuse();
        GiveUp();
    }
}

void TModbusRTU::GiveUp()
{
    const auto function = static_cast<Byte>(Function.FunctionCode);
    if (Core.ReplyBytes() == 0 && Modbus::IsReadFunction(function))
        Modbus::OwedAnswers().Owe(Modbus::TOwed{
            .Com = ComNumber,
            .Unit = static_cast<Byte>(UnitAddress),
            .Function = function,
            .ByteCount = Modbus::ReadByteCount(function, static_cast<Integer>(DataPort().Pins.size())),
            .Sent = Core.SendTime()});
    Core.Finish(TModbusFunction::NoReply);
}

bool TModbusRTU::AwaitingOwed(TTransport& line)
{
    const auto function = static_cast<Byte>(Function.FunctionCode);
    // What came is looked at before the time is: an answer that came in
    // time pays, however late its step runs.
    try {
        while (line.Available(0) > 0 && held_.size() < MaxRtuReply)
            TakeWaiting(line, held_, MaxRtuReply - held_.size());
    } catch (const ECommError&) {
        held_.clear();
        return false;
    }
    for (;;) {
        Byte unit = 0;
        const Modbus::TSplit split = Modbus::TakeFrame(Modbus::TFrameKind::Rtu, held_, unit, heldPdu_);
        if (split == Modbus::TSplit::Incomplete)
            break;
        if (split == Modbus::TSplit::Invalid) {
            held_.clear();
            break;
        }
        Modbus::OwedAnswers().Pay(ComNumber, unit, heldPdu_);
    }
    const Byte byteCount = Modbus::ReadByteCount(function, static_cast<Integer>(DataPort().Pins.size()));
    if (Modbus::IsReadFunction(function) && Modbus::OwedAnswers().Owes(ComNumber, static_cast<Byte>(UnitAddress), function, byteCount))
        return true;
    held_.clear();
    return false;
}

void TModbusRTU::NextPhase(Cardinal now)
{
    phaseStart_ = now;
    // The line's wait runs with the phase, so only this device's own rule
    // gives the reply up.
    Wait.Await();
}

void TModbusRTU::getKonfigData()
{
    TSerialInterface::getKonfigData();
    Function.ChannelCount = static_cast<Integer>(DataPort().Pins.size());
    // The channel row offers 1 at least.
    if (KonfigDialog)
        Function.ChannelCount = std::max<Integer>(1, Function.ChannelCount);
}

std::span<const TDeviceField> TModbusRTU::Fields() const
{
    return ModbusRtuFields;
}

void TModbusRTU::applyKonfigData()
{
    TSerialInterface::applyKonfigData();
    Function.ApplyChannels(DataPort());
    BuildPinList();
}

void TModbusRTU::readFromStream(TStream& stream, TReader& reader)
{
    TSerialInterface::readFromStream(stream, reader);
    // The steps address the channels by place: a record with other ports is damaged.
    if (Ports.size() != 3 || ControlPort().Pins.size() != 2 || StatusPort().Pins.size() != 3 ||
        !Function.Fits(DataPort()))
        throw EReadError(SInvalidPropertyValue);
    Function.ChannelCount = static_cast<Integer>(DataPort().Pins.size());
}
