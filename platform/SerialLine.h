// A serial line of the operating system: a tty opened raw and exclusively,
// its line settings, reads that never wait, writes bounded by a time-out,
// the queue counts, purging, the modem control and status lines, and a wait
// for line events that another thread can interrupt.
//
// The program names lines as COM numbers. "ComPorts.ini" in the program
// folder maps them to devices ([COM] 5=/dev/ttyUSB0); a number without an
// entry is /dev/ttyS<n-1>.
#pragma once

#include "platform/SysTypes.h"

#include <functional>
#include <memory>
#include <string_view>

// Flow control of a line: none, RTS/CTS in both directions (CRTSCTS), or
// XON/XOFF in both directions (IXON and IXOFF with the two characters).
enum class TLineFlow : Byte { None, RtsCts, XonXoff };

// The mapping file's name in the program folder.
inline constexpr const char* ComPortsFileName = "ComPorts.ini";

// The settings a line carries. Parity, stop and data bits are the indexes of
// the communications API: parity 0 none, 1 odd, 2 even, 3 mark, 4 space;
// stop bits 0 one, 1 one and a half, 2 two; data bits 4..8.
struct TLineSettings {
    Cardinal BaudRate = 9600;   // any rate the driver takes, not only the standard ones
    Byte Parity = 0;
    Byte StopBits = 0;
    Byte DataBits = 8;
    bool DtrControl = false;    // DTR raised while open
    bool RtsControl = false;    // RTS raised while open
    TLineFlow Flow = TLineFlow::None;
    Byte XonChar = 17;          // VSTART
    Byte XoffChar = 19;         // VSTOP
    // The tty checks the parity of what arrives (INPCK); a byte with a parity
    // error then reads as 0.
    bool ParityCheck = false;
};

// The line events, as the bits of the communications API.
enum : Cardinal {
    EV_RXCHAR = 0x01, EV_RXFLAG = 0x02, EV_TXEMPTY = 0x04, EV_CTS = 0x08, EV_DSR = 0x10,
    EV_RLSD = 0x20, EV_BREAK = 0x40, EV_ERR = 0x80, EV_RING = 0x100,
};
// The modem status bits.
enum : Cardinal { MS_CTS_ON = 0x10, MS_DSR_ON = 0x20, MS_RING_ON = 0x40, MS_RLSD_ON = 0x80 };
// The line error bits.
enum : Cardinal { CE_RXOVER = 0x01, CE_OVERRUN = 0x02, CE_RXPARITY = 0x04, CE_FRAME = 0x08, CE_BREAK = 0x10 };
// The escape functions of the communications API.
enum : Integer { SETRTS = 3, CLRRTS = 4, SETDTR = 5, CLRDTR = 6, SETBREAK = 8, CLRBREAK = 9 };

// One open line. Every operation but Interrupt belongs to the thread that
// owns the line or, for WaitEvent, to the one event thread; Interrupt may be
// called from any thread. Failures return false or -1 and leave the errno in
// LastError.
class TSerialLine {
public:
    virtual ~TSerialLine() = default;

    // Applies the settings. What the driver cannot carry (4 data bits, one
    // and a half stop bits, a rate the driver refuses) fails with EINVAL and
    // leaves the line as it was.
    virtual bool SetLine(const TLineSettings& settings) = 0;
    // The bytes already received, up to count (0 when none); -1 on error.
    virtual Integer Read(Byte* buffer, Integer count) = 0;
    // Writes count bytes within timeoutMs; the bytes written, -1 on error,
    // fewer than count when the time ran out.
    virtual Integer Write(const Byte* buffer, Integer count, Integer timeoutMs) = 0;
    virtual Integer InQueue() = 0;    // bytes waiting to be read, -1 on error
    virtual Integer OutQueue() = 0;   // bytes not yet sent, -1 on error
    virtual void Purge(bool input, bool output) = 0;
    // One escape function (SETDTR .. CLRBREAK).
    virtual bool Escape(Integer function) = 0;
    // The MS_ bits of the status lines.
    virtual bool ModemStatus(Cardinal& bits) = 0;
    // Blocks until an event of mask happens or Interrupt is called; the EV_
    // bits that happened, 0 after Interrupt. evChar: the character that
    // raises EV_RXFLAG.
    virtual Cardinal WaitEvent(Cardinal mask, Byte evChar) = 0;
    virtual void Interrupt() = 0;
    // The CE_ bits of the line errors since the last call.
    virtual Cardinal TakeErrors() = 0;

    int LastError = 0;
};

// The termios control flags (size, stop bits, parity, rate code, RTS/CTS
// flow) of the settings; false for what a tty cannot carry (4 data bits, 1.5
// stop bits but with 5 data bits, rate 0).
bool LineControlFlags(const TLineSettings& settings, unsigned& cflag);

// The device file of a COM number.
AnsiString SerialDevicePath(Integer comNumber);

// Opens the line of a COM number (SerialDevicePath); nullptr when it does
// not exist, is in use or the number names none, with the errno in error.
std::unique_ptr<TSerialLine> OpenSerialLine(Integer comNumber, int& error);

// The system's tty at a device path, as OpenSerialLine opens it.
std::unique_ptr<TSerialLine> OpenTtyLine(const AnsiString& devicePath, int& error);

// What OpenSerialLine opens a device path with; tests put lines of their own
// behind chosen paths. An empty factory restores the system's.
using TSerialLineFactory = std::function<std::unique_ptr<TSerialLine>(const AnsiString& devicePath, int& error)>;
void SetSerialLineFactory(TSerialLineFactory factory);
