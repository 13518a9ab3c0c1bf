// The serial-port object of every serial device: a COM port with its line
// settings, reads and writes with time-outs under one lock, the queue counts,
// purging, the control lines, and an event thread whose line events reach
// the handlers on the main thread.
#pragma once

#include "platform/SerialLine.h"
#include "platform/SysTypes.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

// What a port can be set to: 0 none, otherwise a COM number (up to 127).
using TPort = Integer;
inline constexpr TPort NoPort = 0;

// The line settings as indexes: TBaudRate into BaudRateTable, TParity none,
// odd, even, mark, space; TStopBits 1, 1.5, 2; TDataBits 4 .. 8.
using TBaudRate = Integer;
inline constexpr Integer BaudRateCount = 18;
// 256000 stands before 230400, as stored files have it.
extern const Cardinal BaudRateTable[BaudRateCount];
enum class TParity : Byte { None, Odd, Even, Mark, Space };
enum class TStopBits : Byte { _1, _1_5, _2 };
enum class TDataBits : Byte { _4, _5, _6, _7, _8 };

// The events the event thread waits for: a set of the EV_ bits.
using TCommEvents = Cardinal;
enum : Cardinal {
    evRxChar = EV_RXCHAR, evRxFlag = EV_RXFLAG, evTxEmpty = EV_TXEMPTY, evCts = EV_CTS, evDsr = EV_DSR,
    evRlsd = EV_RLSD, evBreak = EV_BREAK, evError = EV_ERR, evRing = EV_RING,
};
inline constexpr TCommEvents AllCommEvents = 0x1FF;

struct TCommEventChars {
    Byte XonChar = 17;
    Byte XoffChar = 19;
    Byte ErrorChar = 0;
    Byte EofChar = 0;
    Byte EvtChar = 0;
};

// Of the options a tty carries only the parity check (INPCK); a byte with a
// parity error then reads as 0, which is coErrorChar with the default error
// character (another one cannot be chosen). A tty has no counterpart of the
// rest: it never ignores bytes by the DSR line, never holds its own output
// after it sent XOFF (as with coIgnoreXOff), and passes zero bytes on.
enum TCommOption : Byte {
    coParityCheck = 1, coDsrSensitivity = 2, coIgnoreXOff = 4, coErrorChar = 8, coNullStrip = 16,
};
using TCommOptions = Byte;
// fcCTS is the tty's RTS/CTS flow control (CRTSCTS), fcSoftware XON/XOFF in
// both directions with the event characters' XonChar and XoffChar; a tty has
// no DTR/DSR flow control, so fcDTR, like fcNone and fcDefault, runs without
// one. The XON and XOFF thresholds of the receive buffer (XonLim, XoffLim)
// are the tty driver's own and cannot be set.
enum class TFlowControl : Byte { fcNone, fcCTS, fcDTR, fcSoftware, fcDefault };

// text + " (Error: n) "; ErrorCode -1 where no system error exists.
class ECommError : public std::runtime_error {
public:
    ECommError(const std::string& text, int errorCode);
    int ErrorCode;
};

class TCustomComm;
using TCommNotify = std::function<void(TCustomComm& sender)>;
using TCommErrorEvent = std::function<void(TCustomComm& sender, Cardinal errors)>;
using TCommRxCharEvent = std::function<void(TCustomComm& sender, Integer count)>;

class TCustomComm {
public:
    TCustomComm();
    // Closes the port; the event thread has ended when it returns.
    virtual ~TCustomComm();
    TCustomComm(const TCustomComm&) = delete;
    TCustomComm& operator=(const TCustomComm&) = delete;

    // Opens Port when it is set. A port that is missing or in use stays
    // closed without an error (callers test IsOpen).
    void Open();
    // Stops the event thread (and waits for it) and closes the port.
    void Close();
    bool IsOpen() const;

    // -1 when the wait ran out, 0 when closed; "Write error" / "Read error".
    Integer Write(const void* buffer, Integer count);
    Integer Read(void* buffer, Integer count);
    Integer InQueue();    // -1 when closed
    // Every byte Read took since the object was made: with InQueue, what
    // moved on the line even while a reader keeps the queue empty.
    std::size_t BytesRead();
    Integer OutQueue();
    void PurgeIn();
    void PurgeOut();
    // The MS_ bits of the status lines; false when closed or unreadable.
    bool ModemStatus(Cardinal& bits);
    // From any thread: the receive event once more, on the main thread as
    // the line's own (OnRxChar while bytes are waiting then), for bytes
    // whose event came while its handler could not read them. Nothing while
    // closed; dropped when the port closes first.
    void PostRxChar();

    TPort Port() const { return port_; }
    Integer ReadTimeout = 1000;    // ms
    Integer WriteTimeout = 1000;   // ms
    Integer ReadBufferSize() const { return readBufferSize_; }
    Integer WriteBufferSize() const { return writeBufferSize_; }
    TCommEvents Events() const { return events_; }
    TBaudRate BaudRate() const { return baudRate_; }
    TParity Parity() const { return parity_; }
    TStopBits Stopbits() const { return stopBits_; }
    TDataBits Databits() const { return dataBits_; }
    const TCommEventChars& EventChars() const { return eventChars_; }
    TCommOptions Options() const { return options_; }
    TFlowControl FlowControl() const { return flowControl_; }
    bool Multimeter() const { return multimeter_; }
    bool BisteGDM() const { return bisteGDM_; }

    // Only while closed: another value while open raises "Port already
    // assigned (open)"; the present value is ignored.
    void SetReadBufferSize(Integer size);
    void SetWriteBufferSize(Integer size);
    void SetEvents(TCommEvents events);
    // Each stores and applies the line settings at once when open. An index
    // outside its table is ignored.
    void SetBaudRate(TBaudRate index);
    void SetParity(TParity parity);
    void SetStopbits(TStopBits bits);
    void SetDatabits(TDataBits bits);
    void SetEventChars(const TCommEventChars& chars);
    void SetOptions(TCommOptions options);
    void SetFlowControl(TFlowControl flow);
    void SetMultimeter(bool on);
    void SetBisteGDM(bool on);

    // Called on the main thread, each only when set.
    TCommNotify OnBreak, OnCts, OnDsr, OnRing, OnRlsd, OnRxFlag, OnTxEmpty, OnReceive;
    TCommErrorEvent OnErr;
    TCommRxCharEvent OnRxChar;

protected:
    virtual void OpenHandle();
    // The open line, nullptr while closed; for the control lines of TCate,
    // used under LineLock, as every operation on the line other than the
    // event thread's wait.
    TSerialLine* Line() const { return line_.get(); }
    std::mutex& LineLock() { return lock_; }
    void SetPortNumber(TPort port) { port_ = port; }

private:
    class TCommEventThread;
    void ApplyLineSettings();
    void Dispatch(Cardinal events);
    // Stores a setting and applies it while open; a refused setting is taken
    // back, so the stored settings stay those of the line.
    template <class T>
    void ChangeSetting(T& setting, T value);

    TPort port_ = NoPort;
    Integer readBufferSize_ = 4096;
    Integer writeBufferSize_ = 2048;
    TCommEvents events_ = AllCommEvents;
    TBaudRate baudRate_ = 6;
    TParity parity_ = TParity::None;
    TStopBits stopBits_ = TStopBits::_1;
    TDataBits dataBits_ = TDataBits::_8;
    TCommEventChars eventChars_;
    TCommOptions options_ = 0;
    TFlowControl flowControl_ = TFlowControl::fcDefault;
    bool multimeter_ = true;
    bool bisteGDM_ = false;
    std::unique_ptr<TSerialLine> line_;
    std::size_t bytesRead_ = 0;
    TLineSettings lineSettings_;   // what the line carries now
    std::atomic<bool> open_{false};   // IsOpen from any thread
    std::mutex lock_;
    std::unique_ptr<TCommEventThread> thread_;
};

// The serial-port object the devices use.
class TCate : public TCustomComm {
public:
    // PurgeIn, PurgeOut, Close when open, Port := n, Open unless NoPort.
    void SetPort(TPort n);
    void SetDTR(bool on);
    void SetRTS(bool on);
    // Then purges both sides.
    void SetBreak(bool on);
    // "Port not open, unable to complete operation" (-1) when closed,
    // "EscapeCommFunction failure" with the system error when it fails.
    void Escape(Integer function);
};

// The COM number of a port: the top bit (128) cleared; 0 for NoPort.
Integer ComLineNumber(TPort n);
// line 1 CTS, 2 DSR, 3 RING, 4 RLSD: open, the status is readable and the line set.
bool GetModemLine(TCustomComm& port, Integer line);
