// Modbus request lists: a connection record (TCP, RTU or ASCII), a request
// with its own connection, function, address, variable type and count,
// output format and time-outs, the presets, the lists of them and their file
// ("*.mbdef", the same block the list device stores in its record). A request
// executes on its own: open its connection, send, wait for the reply, turn
// it into a result text, close. A worker thread runs one execution so the
// step never waits for a device.
#pragma once

#include "hardware/framework/Transport.h"
#include "hardware/links/ModbusFrame.h"
#include "platform/HandOffQueue.h"

#include <functional>
#include <memory>
#include <thread>
#include <vector>

class TReader;
class TWriter;

class TModbusConnectData {
public:
    enum : Byte { Tcp = 0, Rtu = 1, Ascii = 2 };

    AnsiString Name = "Modbus Device";
    Byte Kind = Tcp;
    AnsiString Host = "127.0.0.1";
    Integer Port = 502;
    Integer ComNumber = 0;       // 0: none
    Byte BaudIndex = 6;          // into BaudRateTable
    Byte DataBitsIndex = 4;      // 4 .. 8 bits
    Byte StopBitsIndex = 0;      // 1, 1.5, 2
    Byte ParityIndex = 0;        // none, odd, even, mark, space
    Byte FlowControl = 0;        // none, RTS/CTS, DTR/DSR
    Integer ConnectTimeout = 5000;
    bool CheckChecksum = true;   // refuse serial replies with a wrong CRC or LRC
    // Set by the owner of a worker that runs this connection: every wait
    // ends soon after it is set.
    const std::atomic<bool>* Cancel = nullptr;

    TModbusConnectData() = default;
    ~TModbusConnectData();
    TModbusConnectData(const TModbusConnectData&) = delete;
    TModbusConnectData& operator=(const TModbusConnectData&) = delete;

    // The settings, never the connection objects.
    void Assign(const TModbusConnectData& other);
    // Connects (TCP) or opens the port; errors leave it closed. A serial
    // line waits for its turn first: one request at a time on a line.
    void Open();
    bool IsOpen() const;
    // Disconnects or closes and frees the connection objects.
    void Close();
    // "host:port" or "COMn".
    AnsiString Describe() const;

    // The request of that key in the kind's frame (what waits on the line is
    // stale and dropped first); false when it cannot be written.
    bool Send(const Modbus::TRequestKey& key, std::string_view pdu);
    // The PDU of the key's reply, or nothing after timeoutMs or for a
    // damaged frame; answered: a whole frame of the key came, damaged or
    // not. On a serial line a whole frame of another unit or function, or
    // one that does not fit (what the reply to the request carries: a
    // read's byte count, a write's echo), is another request's answer: it is
    // passed over and pays what that request owes.
    std::optional<std::string> Receive(const Modbus::TRequestKey& key, int timeoutMs, bool& answered,
                                       const std::function<bool(std::string_view)>& fits);
    // A serial line: while the answer of a read of that unit, function and
    // byte count is owed, drops what comes (each whole frame pays what its
    // request owes).
    void AwaitOwed(Byte unit, Byte function, Byte byteCount);
    // A serial line: the read of that kind sent at the tick count sent was
    // given up before its answer came: it is owed.
    void Owe(Byte unit, Byte function, Byte byteCount, Cardinal sent);

    // The unit answered the request sent at the tick count sent: on a serial
    // line, what it owes to earlier requests never comes.
    void Answered(Byte unit, Cardinal sent);

    // Cancelled, or the port it asks through is about to close.
    bool Cancelled() const;
    // Sleeps ms milliseconds unless cancelled meanwhile.
    void Pause(Integer ms) const;

private:
    // Whole frames on input pay what their requests owe; what cannot be
    // a frame is dropped, an incomplete one stays.
    void PassOver(std::string& input);
    // What waits on a serial line goes; its whole frames pay first.
    void DropStale();

    // The kind's transport: a TCP client, or a COM line of its own or the
    // RTU devices' open port of its number (borrowed). A serial line is
    // this connection's turn (Modbus::SerialLines) from Open to Close.
    std::unique_ptr<TTransport> transport_;
    bool holdsLine_ = false;
    bool borrowed_ = false;
};

class TModbusRequest {
public:
    enum : Byte { UInt16 = 0, Int16 = 1, UInt32 = 2, Int32 = 3, Float = 4 };
    enum : Byte { Dec = 0, Hex = 1, Bin = 2, Bool = 3, FloatFormat = 4 };

    TModbusRequest();
    virtual ~TModbusRequest();
    TModbusRequest(const TModbusRequest&) = delete;
    TModbusRequest& operator=(const TModbusRequest&) = delete;

    std::unique_ptr<TModbusConnectData> Connection = std::make_unique<TModbusConnectData>();
    AnsiString Name = "Modbus Request";
    AnsiString ChannelId;          // "$R1", "$W2": the list device's channel
    Byte FunctionIndex = 0;        // 0..7: codes 1, 2, 3, 4, 5, 6, 15, 16
    Integer RegisterAddress = 1;
    bool OneBased = true;
    Byte VarType = UInt16;
    Integer VarCount = 1;
    Integer ResponseTimeout = 3000;   // ms
    Byte OutputFormat = Dec;
    Integer Reserved = 0;          // stored, no other use
    Integer UnitId = 1;
    bool SwapWords = false;        // 32-bit values with the low word first
    bool SwapBytes = false;        // registers with the low byte first
    Integer PauseAfter = 0;        // ms
    AnsiString DefaultWriteValue = "0";
    std::vector<Integer> Values;   // the decoded reply
    AnsiString WriteText;          // the running write's value text

    virtual bool IsPreset() const { return false; }
    // The function code of FunctionIndex; 0 for any other index.
    Byte FunctionCode() const;
    bool IsRead() const { return FunctionIndex < 4; }
    Integer RegisterCount() const;
    Word WireAddress() const;
    // Opens, sends, receives, closes and pauses: the result text. On a
    // serial line a read goes out only once no read of its unit, function
    // and byte count is owed (given up unanswered, its answer not yet come,
    // within Modbus::OwedAnswerMs): its answer is then its own. A request goes out
    // once.
    AnsiString Execute();
    // The settings (and the connection's, unless the source is a preset).
    void AssignFrom(const TModbusRequest& source);
    // The word register i of a write carries. Each value (a ";" list's item
    // for functions 15 and 16) is what a sheet reads of it ("1'000" is 1000),
    // a text no sheet takes what the pins read of it.
    Word EncodeWriteValue(Integer i) const;
    // A request of its own with the same settings, channel and write text.
    std::unique_ptr<TModbusRequest> Clone() const;
    // The request's PDU; empty when it cannot be framed.
    std::string Pdu() const;
    // 0 for a valid reply (Values filled), 256 + code for an exception, -1
    // for none or an invalid one.
    Integer Decode(std::string_view pdu);
    // The result text of a valid reply.
    AnsiString FormatResult() const;
};

// A request kept as a template; its connection is never copied.
class TPreset : public TModbusRequest {
public:
    bool IsPreset() const override { return true; }
};

using TModbusRequestList = std::vector<std::unique_ptr<TModbusRequest>>;
using TModbusConnectDataList = std::vector<std::unique_ptr<TModbusConnectData>>;

// The transaction counter of the request lists' TCP frames (all workers).
Modbus::TTransactionCounter& ModbusRequestTransactionCounter();
// "Illegal Data Address" ... in the program's language.
AnsiString ModbusExceptionText(Integer code);

// The block: devices, presets, sequence. Reading appends to the lists;
// a damaged block raises the stream's read error and appends nothing.
// Whether a typed write value is one for a write of the function code: each
// ";"-separated item a number the sheets read (ReadValueText), so no text is
// written as 0 or its first digits; a list only for the writes of several
// coils or registers (15, 16), where a write of one value would send its
// first item and drop the rest.
bool IsWriteValueText(const AnsiString& text, Byte functionCode);

void WriteModbusLists(TWriter& writer, const TModbusConnectDataList& devices, const TModbusRequestList& presets,
                      const TModbusRequestList& sequence);
void ReadModbusLists(TReader& reader, TModbusConnectDataList& devices, TModbusRequestList& presets,
                     TModbusRequestList& sequence);
// The file: written to a temporary name and renamed; reading refuses a
// damaged file with the stream error and leaves the lists as they were.
void SaveModbusListFile(const AnsiString& fileName, const TModbusConnectDataList& devices,
                        const TModbusRequestList& presets, const TModbusRequestList& sequence);
void LoadModbusListFile(const AnsiString& fileName, TModbusConnectDataList& devices, TModbusRequestList& presets,
                        TModbusRequestList& sequence);

// One execution of a request on a thread of its own, on a copy of the
// request, so nothing the worker touches belongs to anyone else. The owner
// polls Finished and then reads the result on its own thread; freeing the
// worker cancels its waits and joins it (a short wait: every wait of an
// execution looks at the cancel flag at least every 20 ms).
class TModbusThread {
public:
    explicit TModbusThread(std::unique_ptr<TModbusRequest> request);
    ~TModbusThread();
    TModbusThread(const TModbusThread&) = delete;
    TModbusThread& operator=(const TModbusThread&) = delete;

    bool Finished() const { return result_.Version() != 0; }
    // Only once Finished.
    AnsiString ResultText() const { return result_.Get(); }
    const TModbusRequest& Request() const { return *request_; }

private:
    std::unique_ptr<TModbusRequest> request_;
    std::atomic<bool> cancel_{false};
    THandOffCell<AnsiString> result_;
    std::thread thread_;
};

// The sequence test of the editor's test window: runs every request on the
// calling thread and adds the log lines through addLine.
void RunModbusTest(TModbusRequestList& sequence, const std::function<void(const AnsiString&)>& addLine);
