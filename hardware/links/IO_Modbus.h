// The single-request Modbus devices: one function (1, 2, 3, 4, 5, 6, 15 or
// 16) each, sent to a server when "|CLK" falls, the reply on the data
// channels and the state on ERR, CN and BSY. Eight rows talk Modbus TCP over
// a connection of the raw TCP device's client pool, eight Modbus RTU over the
// shared serial port of their COM number. One request of each transport is
// outstanding in the whole program at a time; a device whose clock fell
// meanwhile keeps its request and sends when the other is done. Everything
// runs in the step on the main thread and no step waits for a silent server.
#pragma once

#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/ReplyWait.h"
#include "hardware/framework/SerialInterface.h"
#include "hardware/framework/Transport.h"
#include "hardware/links/IO_PureTCP.h"
#include "hardware/links/ModbusFrame.h"

#include <optional>
#include <string>

// "Transfer Data": the function's data channels.
class TModbusDataPort : public TIOPort {
    ZK_CLASS(TModbusDataPort, TIOPort)
public:
    TModbusDataPort();
    // Clears the channels and builds those of the function: n coils or
    // registers, read or written; one for codes 5 and 6; none for others.
    void BuildChannels(Integer code, Integer n);
};

// The RTU control and status ports; the control port remembers the clock.
class TRTUPort : public TSerialPort {
    ZK_CLASS(TRTUPort, TSerialPort)
public:
    Byte ClockLevel = 0;
};

// "UID" (0..255), "|CLK": component inputs.
class TRTUOutPort : public TRTUPort {
    ZK_CLASS(TRTUOutPort, TRTUPort)
public:
    enum : Integer { UID, CLK };
    TRTUOutPort();
};

// "ERR", "CN", "BSY": component outputs.
class TRTUInPort : public TRTUPort {
    ZK_CLASS(TRTUInPort, TRTUPort)
public:
    enum : Integer { ERR, CN, BSY };
    TRTUInPort();
};

// What both transports share: the function, its settings rows, the request
// built from the data channels and the reply put onto them.
class TModbusFunction {
public:
    // The values of ERR.
    static constexpr Extended ReplyOk = 0;
    static constexpr Extended ExceptionBase = 256;
    static constexpr Extended NoReply = 512;
    static constexpr Extended ConnectionDown = 768;
    static constexpr Extended Abandoned = 5.0L;

    Integer FunctionCode = 0;
    Integer StartAddress = 1;   // 1..65536, sent minus 1
    Integer ChannelCount = 1;   // the dialog's channel row
    bool SendPending = false;

    // "03 Read Holding Registers", or "Unsupported function " and the code.
    AnsiString FunctionText() const;
    // The function text from its 4th character on.
    AnsiString Beschriftung() const;
    // Translate("Funktion"), the code's two digits, a new line, Beschriftung.
    AnsiString BiboName() const;
    // The request's PDU from the data channels; empty for an unknown code.
    // values holds the channels' values of a multiple write; the caller keeps
    // it and the PDU, whose storage is reused.
    void RequestPdu(const TModbusDataPort& data, std::vector<Word>& values, std::string& pdu) const;
    // The ERR value of a reply PDU; a valid read reply sets the data
    // channels. The PDU is decoded into reply, which the caller keeps.
    Extended ApplyReply(std::string_view pdu, TModbusDataPort& data, Modbus::TReply& reply) const;
    // The data channels for ChannelCount; channels that already fit keep
    // their values.
    void ApplyChannels(TModbusDataPort& data) const;
    // A damaged record: the data channels do not fit the function.
    bool Fits(const TModbusDataPort& data) const;
};

// The request cycle both transports share, over a transport and the codec's
// frame kind: the function's request sent when no other request of the
// transport is outstanding in the program, its reply taken as it arrives
// and put onto the data channels, ERR and BSY of the status port set. Each
// device class holds one and adds what its transport does on its own.
// Replies are paired here by what they carry, not through the line's reply
// wait alone: a TCP reply names its transaction, an RTU reply its unit and
// function, and a whole frame of another request is dropped while the wait
// for this one goes on; the time-outs are the devices' own (steps counted
// over TCP, the response time-out for each phase of the reply over RTU).
class TModbusDevice {
public:
    // The status channels of both transports.
    enum : Integer { ERR, CN, BSY };

    TModbusDevice(TIOInterface& owner, TModbusFunction& function, Modbus::TFrameKind kind);
    ~TModbusDevice();
    TModbusDevice(const TModbusDevice&) = delete;
    TModbusDevice& operator=(const TModbusDevice&) = delete;

    TIOInterface& Owner() const { return owner_; }
    // The ports after the transport's own: the data port, the function from
    // the row with one channel, and the port name with the function's label.
    void Build(const TDeviceRow& row, const AnsiString& portName);

    // This device's request is the outstanding one of its transport.
    bool Outstanding() const;
    // No request of the transport is outstanding.
    bool TransportFree() const;
    // A run starts: none is outstanding and none waits to be sent.
    void Start();
    // Sends the function's request (a TCP request counts a transaction
    // first); false when none could be written. A request that expects a
    // reply becomes the outstanding one, BSY high.
    bool Send(TTransport& link, Byte unit, bool expectReply);
    // Takes up to max reply bytes of what waits, waiting up to pollMs while
    // none came yet; the bytes that waited, -1 when the transport is lost.
    Integer Receive(TTransport& link, int pollMs, std::size_t max = std::string::npos);
    std::size_t ReplyBytes() const { return reply_.size(); }
    // The reply so far; true when the request is finished (ERR tells how).
    // foreign: only another transaction's or request's reply came. On a
    // serial line (com) a frame that answers another request pays what that
    // one owes, of several answers of this request's kind the last is its
    // own, and that tells that the unit's earlier requests' answers never
    // come.
    bool TakeReply(bool& foreign, Integer com = 0);
    bool TimedOut(Integer timeoutMs) const;
    // GetTickCount of the last send.
    Cardinal SendTime() const { return sendTime_; }
    // The request is over: ERR := error, BSY low, none outstanding.
    void Finish(Extended error);
    void Status(Integer channel, Extended value) { owner_.Ports[1]->setPinValue(channel, value); }

private:
    TModbusDataPort& DataPort() const { return static_cast<TModbusDataPort&>(*owner_.Ports[2]); }
    TModbusDevice*& Slot() const;

    TIOInterface& owner_;
    TModbusFunction& function_;
    Modbus::TFrameKind kind_;
    Cardinal sendTime_ = 0;   // GetTickCount of the last send
    Modbus::TRequestKey key_;   // the last request's
    // The request's values, PDU and frame, what arrived since the last send,
    // the reply's PDU and its values: kept from request to request, so a
    // running device allocates nothing for them.
    std::vector<Word> values_;
    std::string request_;
    TDeviceBytes frame_;
    std::string reply_;
    std::string pdu_;
    std::string framePdu_;   // a frame's, before it is known to be the reply's
    Modbus::TReply decoded_;
};

// The row of a single-request device: its function code.
struct TModbusRow {
    TDeviceRow Device;
    Byte FunctionCode = 0;
};

// Not on the shared reply wait: the protocol's transaction id (with unit and
// function) pairs each reply with its request (TModbusDevice::TakeReply), so
// a late reply is known as such whenever it comes.
class TModbusTCP : public TPureTCP {
    ZK_ROW_BASE_CLASS(TModbusTCP, TPureTCP, Row() ? &Row()->Class : nullptr)

public:
    enum : Integer { ERR = TPureTCPInPort::RX, CN = TPureTCPInPort::CN, BSY = TPureTCPInPort::BSY };

    TModbusTCP();
    explicit TModbusTCP(const TDeviceRow& row);

    Integer UnitId = 1;
    TModbusFunction Function;
    TModbusDevice Core{*this, Function, Modbus::TFrameKind::Tcp};

    TModbusDataPort& DataPort() const { return static_cast<TModbusDataPort&>(*Ports[2]); }

    void MachEsJetzt() override;
    void applyKonfigData() override;
    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void SimStart() override;
    AnsiString BiboName() const override { return Function.BiboName(); }
    AnsiString Beschriftung() const override { return Function.Beschriftung(); }

    // Takes what arrived of the outstanding request's reply; false when the
    // request was abandoned and the step ends.
    bool ReadReply(TTransport& link);

protected:
    bool PortsFit() const override;
    TPureProtocol Protocol() const override { return TPureProtocol::Modbus; }
};

// The frame carries no id: its unit address and function pair a reply with
// its request (TModbusDevice::TakeReply), the reply wait's quiet after a
// given-up request keeps a late reply of the same unit and function away,
// and a read waits while an earlier one's answer, alike, is owed.
class TModbusRTU : public TSerialInterface {
    ZK_ROW_BASE_CLASS(TModbusRTU, TSerialInterface, Row() ? &Row()->Class : nullptr)

public:
    TModbusRTU();
    explicit TModbusRTU(const TDeviceRow& row);

    Integer UnitAddress = 255;
    Integer ResponseTimeout = 2000;   // ms, for each phase of a reply
    bool AwaitingFirstByte = false;
    TModbusFunction Function;
    TModbusDevice Core{*this, Function, Modbus::TFrameKind::Rtu};
    // A reply names its unit and function, not its request: after a request
    // given up, the next goes out only once the line stayed quiet for the
    // response time-out, so the late reply of the same unit and function is
    // dropped and never read for the next request.
    TReplyWait Wait;

    TRTUOutPort& ControlPort() const { return static_cast<TRTUOutPort&>(*Ports[0]); }
    TRTUInPort& StatusPort() const { return static_cast<TRTUInPort&>(*Ports[1]); }
    TModbusDataPort& DataPort() const { return static_cast<TModbusDataPort&>(*Ports[2]); }

    ~TModbusRTU() override;

    void MachEsJetzt() override;
    void applyKonfigData() override;
    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void SimStart() override;
    void SimStop() override;
    AnsiString BiboName() const override { return Function.BiboName(); }
    AnsiString Beschriftung() const override { return Function.Beschriftung(); }

    void SendRequest(TTransport& line);
    // Takes what the port holds of the reply; the request ends with a frame,
    // a damaged frame or a phase's time-out.
    void ReadReply(TTransport& line);

private:
    // The line's turn of a step: the reply read or the request sent (true).
    bool Turn(TTransport& line);
    // A phase of the reply begins: its time-out runs from now.
    void NextPhase(Cardinal now);
    // The request ends without its reply.
    void GiveUp();
    // Whether the next request waits for an owed answer (what came on the
    // line meanwhile is read: each whole frame pays what its request owes).
    bool AwaitingOwed(TTransport& line);

    // The port lent to the request lists of its number (Modbus::SerialLines).
    void TakeBackLine();

    bool lent_ = false;
    bool frameBegun_ = false;   // its first three bytes came
    Cardinal phaseStart_ = 0;
    // A read given up before a byte of its answer came owes that answer
    // (Modbus::OwedAnswers, shared with every reader on the line), which no
    // frame tells from the next read's of the same unit: a read of that
    // unit, function and byte count waits (its send request kept) until a
    // whole frame of that kind came, dropped, or Modbus::OwedAnswerMs passed
    // since the owing read went out.
    std::string held_;          // what came on line while an answer is owed
    std::string heldPdu_;
};

// The device whose request is outstanding, per transport; none at every start.
TModbusTCP* PendingModbusTcpDevice();
TModbusRTU* PendingModbusRtuDevice();
// The transaction counter of the single-request TCP devices.
Modbus::TTransactionCounter& ModbusTcpTransactionCounter();

std::vector<const TDeviceRow*> ModbusDeviceRows();
