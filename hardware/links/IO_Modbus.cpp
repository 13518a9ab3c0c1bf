#include "hardware/links/IO_Modbus.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr Integer MaxChannels = 64;
constexpr int ReconnectTimeout = 3000;
constexpr std::size_t MaxRtuReply = 256;
// How long a step waits for the reply bytes that are on their way.
constexpr int ReplyPollMs = 1;

TModbusTCP* PendingTcp = nullptr;
TModbusRTU* PendingRtu = nullptr;
Modbus::TTransactionCounter TcpCounter;

const bool PendingReset = AddGlobalsReset([] {
    PendingTcp = nullptr;
    PendingRtu = nullptr;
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
    return PendingTcp;
}

TModbusRTU* PendingModbusRtuDevice()
{
    return PendingRtu;
}

Modbus::TTransactionCounter& ModbusTcpTransactionCounter()
{
    return TcpCounter;
}

std::vector<const TDeviceRow*> ModbusDeviceRows()
{
    std::vector<const TDeviceRow*> rows;
    for (const TModbusRow& row : ModbusRows)
        rows.push_back(&row.Device);
    return rows;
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

std::string TModbusFunction::RequestPdu(const TModbusDataPort& data) const
{
    const auto address = static_cast<Word>(StartAddress - 1);
    const auto code = static_cast<Byte>(FunctionCode);
    const auto& pins = data.Pins;
    if (Modbus::IsReadFunction(code))
        return Modbus::ReadPdu(code, address, static_cast<Word>(pins.size()));
    if (pins.empty())
        return {};
    switch (code) {
    case 5:
        return Modbus::SinglePdu(5, address, pins[0]->GetLogic() ? 0xFF00 : 0x0000);
    case 6:
        return Modbus::SinglePdu(6, address, RegisterOf(*pins[0]));
    case 15: {
        std::vector<bool> coils;
        for (const auto& pin : pins)
            coils.push_back(pin->GetLogic());
        return Modbus::CoilsPdu(address, coils);
    }
    case 16: {
        std::vector<Word> registers;
        for (const auto& pin : pins)
            registers.push_back(RegisterOf(*pin));
        return Modbus::RegistersPdu(address, registers);
    }
    default:
        return {};
    }
}

Extended TModbusFunction::ApplyReply(std::string_view pdu, TModbusDataPort& data) const
{
    const auto code = static_cast<Byte>(FunctionCode);
    const Modbus::TReply reply = Modbus::DecodeReply(pdu, code, static_cast<Integer>(data.Pins.size()));
    if (reply.Status == Modbus::TReply::Exception)
        return ExceptionBase + reply.ExceptionCode;
    if (reply.Status != Modbus::TReply::Valid)
        return NoReply;
    if (Modbus::IsReadFunction(code))
        for (std::size_t i = 0; i < reply.Values.size() && i < data.Pins.size(); ++i) {
            if (code <= 2)
                data.Pins[i]->SetLogic(reply.Values[i] != 0);
            else
                data.Pins[i]->SetValue(reply.Values[i]);
        }
    return ReplyOk;
}

void TModbusFunction::AddRows(TPropScrollbox& props, const TModbusDataPort& data)
{
    props.AddCaption(Translate("Funktion") + " " + FunctionText());
    props.AddSpin("Start address", StartAddress, 1, 65536, 60);
    ChannelCount = std::max<Integer>(1, static_cast<Integer>(data.Pins.size()));
    if (FunctionCode != 5 && FunctionCode != 6)
        props.AddSpin(Translate("Kanäle"_ansi), ChannelCount, 1, MaxChannels, 60);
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
    status.Pins[ERR]->Description = "Error";
    status.Pins[ERR]->ShortName = "ERR";
    Ports.push_back(std::make_unique<TModbusDataPort>());
    PortNumber = 502;
    Function.FunctionCode = FamilyRow<TModbusRow>(row).FunctionCode;
    DataPort().BuildChannels(Function.FunctionCode, 1);
    Function.ChannelCount = 1;
    HelpContext = 36010;
    ListAtEnd = 1;
    updatePorts();
    BuildPinList();
    PortName = "Modbus/TCP-" + Function.Beschriftung();
}

TModbusTCP::~TModbusTCP()
{
    if (PendingTcp == this)
        PendingTcp = nullptr;
}

bool TModbusTCP::PortsFit() const
{
    return Ports.size() == 3 && Ports[0]->Pins.size() == 1 && Ports[1]->Pins.size() == 3 && Function.Fits(DataPort());
}

void TModbusTCP::SimStart()
{
    TPureTCP::SimStart();
    PendingTcp = nullptr;
    Function.SendPending = false;
}

void TModbusTCP::Abandon()
{
    Status(BSY, 0.0L);
    Status(ERR, TModbusFunction::Abandoned);
    PendingTcp = nullptr;
}

void TModbusTCP::MachEsJetzt()
{
    if (!Running || IsWaiting())
        return;
    const std::shared_ptr<TTcpConnection> connection = Connection ? Connection->Client.Connection() : nullptr;
    if (connection && connection->CheckAlive()) {
        TTcpTransport link(Connection->Client, ReconnectTimeout);
        if (Function.SendPending && !PendingTcp) {
            SendRequest(link);
            Function.SendPending = false;
            return;
        }
        if (PendingTcp == this) {
            // A short wait for bytes on their way; the time-out is counted in
            // the steps that follow, so a silent server never stalls the step.
            const Integer waiting = link.Available(reply_.empty() ? ReplyPollMs : 0);
            if (waiting < 0) {
                Abandon();
                return;
            }
            reply_ += link.Read(static_cast<std::size_t>(waiting));
            if (ReadReply()) {
                Status(BSY, 0.0L);
            } else if (GetTickCount() - sendTime_ > static_cast<Cardinal>(std::max(Timeout, 0))) {
                Abandon();
                return;
            }
        }
        if (TakeFallingEdge(TransmitPort().SendLevel, TransmitPort().PinHigh(0)))
            Function.SendPending = true;
    } else {
        // A request on a lost connection gets no reply: the other devices go on.
        if (PendingTcp == this) {
            PendingTcp = nullptr;
            Status(BSY, 0.0L);
        }
        Status(ERR, TModbusFunction::ConnectionDown);
        if (CurrentSecond() % 30 == 0) {
            Connection = PureClients().GetClient(PortNumber, Host);
            ConnectClient(ReconnectTimeout, false);
        }
    }
    Status(CN, Connection && Connection->Client.Connected() ? 5.0L : 0.0L);
}

void TModbusTCP::SendRequest(TTransport& link)
{
    const Word transaction = ModbusTcpTransactionCounter().Next();
    sendTime_ = GetTickCount();
    // What an abandoned request's late reply left is not this request's.
    link.Purge();
    reply_.clear();
    const std::string pdu = Function.RequestPdu(DataPort());
    if (!pdu.empty() && link.Write(Modbus::TcpFrame(transaction, static_cast<Byte>(UnitId), pdu))) {
        Status(BSY, 5.0L);
        PendingTcp = this;
    } else {
        PendingTcp = nullptr;
    }
}

bool TModbusTCP::ReadReply()
{
    // A look that found only another transaction's reply changes nothing:
    // the request keeps waiting with its error channel as it was.
    bool foreign = false;
    for (;;) {
        Modbus::TTcpReply reply;
        std::size_t consumed = 0;
        switch (Modbus::SplitTcp(reply_, reply, consumed)) {
        case Modbus::TSplit::Incomplete:
            if (!foreign)
                Status(ERR, TModbusFunction::NoReply);
            return false;
        case Modbus::TSplit::Invalid:
            // Not a Modbus header: nothing after it can be read in step.
            reply_.clear();
            PendingTcp = nullptr;
            Status(ERR, TModbusFunction::NoReply);
            return true;
        case Modbus::TSplit::Frame:
            reply_.erase(0, consumed);
            // Another transaction's reply (a late one) is dropped.
            if (reply.Transaction != ModbusTcpTransactionCounter().Current()) {
                foreign = true;
                continue;
            }
            PendingTcp = nullptr;
            Status(ERR, Function.ApplyReply(reply.Pdu, DataPort()));
            return true;
        }
    }
}

void TModbusTCP::getKonfigData()
{
    TIOInterface::getKonfigData();
    RoleChoice = ClientRole;
    FramingChoice = FramingMode;
    PortText = std::to_string(PortNumber);
    Function.ChannelCount = static_cast<Integer>(DataPort().Pins.size());
    if (!KonfigDialog)
        return;
    SetPinEditorPorts(Ports);
    TPropScrollbox& props = *KonfigDialog->Props;
    props.AddCaption("TCP");
    props.AddEdit("Host [IP]", Host, 0, 120);
    props.AddEdit("Port [TCP]", PortText, 6, 60);
    Function.AddRows(props, DataPort());
    props.AddCaption(Translate("Optionen"));
    props.AddSpin("Unit ID", UnitId, 0, 255, 60);
    props.AddSpin("Response timeout [ms]", Timeout, 0, 20000, 60);
}

void TModbusTCP::applyKonfigData()
{
    TPureTCP::applyKonfigData();
    DataPort().BuildChannels(Function.FunctionCode, Function.ChannelCount);
    BuildPinList();
}

void TModbusTCP::writeToStream(TStream& stream, TWriter& writer)
{
    TPureTCP::writeToStream(stream, writer);
    writer.WriteInteger(UnitId);
    writer.WriteInteger(Function.StartAddress);
}

void TModbusTCP::readFromStream(TStream& stream, TReader& reader)
{
    TPureTCP::readFromStream(stream, reader);
    const Integer unit = reader.ReadInteger();
    const Integer start = reader.ReadInteger();
    if (unit < 0 || unit > 255 || start < 1 || start > 65536)
        throw EReadError(SInvalidPropertyValue);
    UnitId = unit;
    Function.StartAddress = start;
    Function.ChannelCount = static_cast<Integer>(DataPort().Pins.size());
}

// ---- Modbus RTU

TModbusRTU::TModbusRTU() : TModbusRTU(ModbusRows[9].Device) {}

TModbusRTU::TModbusRTU(const TDeviceRow& row) : TSerialInterface(row)
{
    Ports.push_back(std::make_unique<TRTUOutPort>());
    Ports.push_back(std::make_unique<TRTUInPort>());
    Ports.push_back(std::make_unique<TModbusDataPort>());
    Function.FunctionCode = FamilyRow<TModbusRow>(row).FunctionCode;
    DataPort().BuildChannels(Function.FunctionCode, 1);
    HelpContext = 36010;
    ListAtEnd = 1;
    updatePorts();
    BuildPinList();
    PortName = "Modbus/RTU-" + Function.Beschriftung();
}

TModbusRTU::~TModbusRTU()
{
    if (PendingRtu == this)
        PendingRtu = nullptr;
}

void TModbusRTU::SimStart()
{
    TSerialInterface::SimStart();
    PendingRtu = nullptr;
    Function.SendPending = false;
    reply_.clear();
    StatusPort().setPinValue(TRTUInPort::CN, GetComm().IsOpen() ? 5.0L : 0.0L);
    StatusPort().setPinValue(TRTUInPort::BSY, 0.0L);
}

void TModbusRTU::MachEsJetzt()
{
    if (!Running || IsWaiting())
        return;
    const Extended uid = ControlPort().Pins[TRTUOutPort::UID]->GetValue();
    UnitAddress = std::isnan(uid) || uid < 0 ? 0 : static_cast<Integer>(std::nearbyint(ClampValue(uid, 0.0L, 255.0L)));
    if (PendingRtu == this) {
        ReadReply();
    } else if (Function.SendPending && !PendingRtu) {
        SendRequest();
        Function.SendPending = false;
        return;
    }
    if (TakeFallingEdge(ControlPort().ClockLevel, ControlPort().PinHigh(TRTUOutPort::CLK)))
        Function.SendPending = true;
}

void TModbusRTU::Finish(Extended error)
{
    if (PendingRtu == this)
        PendingRtu = nullptr;
    reply_.clear();
    StatusPort().setPinValue(TRTUInPort::ERR, error);
    StatusPort().setPinValue(TRTUInPort::BSY, 0.0L);
}

void TModbusRTU::SendRequest()
{
    sendTime_ = GetTickCount();
    reply_.clear();
    TComTransport line(GetComm());
    const std::string pdu = Function.RequestPdu(DataPort());
    bool sent = false;
    try {
        line.Purge();
        sent = !pdu.empty() && line.Write(Modbus::RtuFrame(static_cast<Byte>(UnitAddress), pdu));
    } catch (const ECommError&) {
        sent = false;
    }
    if (!sent) {
        StatusPort().setPinValue(TRTUInPort::CN, 0.0L);
        Finish(TModbusFunction::NoReply);
    } else if (UnitAddress != 0) {
        StatusPort().setPinValue(TRTUInPort::BSY, 5.0L);
        PendingRtu = this;
    } else {
        // A broadcast gets no reply.
        StatusPort().setPinValue(TRTUInPort::ERR, TModbusFunction::ReplyOk);
    }
}

bool TModbusRTU::ReadReply()
{
    TComTransport line(GetComm());
    try {
        if (line.Available() > 0 && reply_.size() < MaxRtuReply)
            reply_ += line.Read(MaxRtuReply - reply_.size());
    } catch (const ECommError&) {
        Finish(TModbusFunction::NoReply);
        return true;
    }
    if (!reply_.empty())
        StatusPort().setPinValue(TRTUInPort::CN, 5.0L);
    // The length follows from the function byte and the byte after it.
    if (reply_.size() >= 3) {
        const int rest = Modbus::PduRest(static_cast<Byte>(reply_[1]), static_cast<Byte>(reply_[2]));
        if (rest < 0) {
            Finish(TModbusFunction::NoReply);
            return true;
        }
        const std::size_t length = 5 + static_cast<std::size_t>(rest);
        if (reply_.size() >= length) {
            const auto pdu = Modbus::RtuPdu(std::string_view(reply_).substr(0, length), true);
            Finish(pdu ? Function.ApplyReply(*pdu, DataPort()) : TModbusFunction::NoReply);
            return true;
        }
    }
    if (GetTickCount() - sendTime_ > static_cast<Cardinal>(std::max(ResponseTimeout, 0))) {
        if (reply_.empty())
            StatusPort().setPinValue(TRTUInPort::CN, 0.0L);
        Finish(TModbusFunction::NoReply);
        return true;
    }
    return false;
}

void TModbusRTU::getKonfigData()
{
    TSerialInterface::getKonfigData();
    Function.ChannelCount = static_cast<Integer>(DataPort().Pins.size());
    if (!KonfigDialog)
        return;
    TPropScrollbox& props = *KonfigDialog->Props;
    AddLineRows(props);
    Function.AddRows(props, DataPort());
    props.AddCaption(Translate("Optionen"));
    props.AddSpin("Response timeout [ms]", ResponseTimeout, 0, 20000, 60);
}

void TModbusRTU::applyKonfigData()
{
    TSerialInterface::applyKonfigData();
    DataPort().BuildChannels(Function.FunctionCode, Function.ChannelCount);
    BuildPinList();
}

void TModbusRTU::writeToStream(TStream& stream, TWriter& writer)
{
    TIOInterface::writeToStream(stream, writer);
    writer.WriteInteger(UnitAddress);
    writer.WriteInteger(Function.StartAddress);
    writer.WriteInteger(ResponseTimeout);
    WriteLine(writer);
}

void TModbusRTU::readFromStream(TStream& stream, TReader& reader)
{
    TSerialInterface::readFromStream(stream, reader);
    Integer values[3];
    for (Integer& value : values)
        value = reader.ReadInteger();
    const auto [unit, start, timeout] = values;
    const TStoredLine line = ReadLine(reader);
    // The steps address the channels by place: a record with other ports is damaged.
    if (Ports.size() != 3 || ControlPort().Pins.size() != 2 || StatusPort().Pins.size() != 3 ||
        !Function.Fits(DataPort()) || unit < 0 || unit > 255 || start < 1 || start > 65536 || timeout < 0 ||
        !line.Fits())
        throw EReadError(SInvalidPropertyValue);
    UnitAddress = unit;
    Function.StartAddress = start;
    Function.ChannelCount = static_cast<Integer>(DataPort().Pins.size());
    ResponseTimeout = timeout;
    TakeLine(line);
}
