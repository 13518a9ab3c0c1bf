// How a line protocol reaches its device: the bytes go out and come in the
// same way over a COM line, a TCP connection, a UDP socket or the reports of
// a HID device, so a protocol is written once and a device picks its
// transport. Input is a stream of bytes on every transport (datagrams and
// reports follow each other); the protocol's framing cuts it.
#pragma once

#include "hardware/framework/Comm.h"
#include "hardware/framework/TcpSocket.h"
#include "platform/Hid.h"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The serial parameters of a line, as the line objects store them.
struct TSerialParams {
    TBaudRate Baud = 6;
    TParity Parity = TParity::None;
    TDataBits DataBits = TDataBits::_8;
    TStopBits StopBits = TStopBits::_1;
    TFlowControl Flow = TFlowControl::fcDefault;
};

class TTransport {
public:
    virtual ~TTransport() = default;

    // Opens the line or connects; false when the device cannot be reached
    // (the transport then stays closed).
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() = 0;
    // All bytes, or false (nothing is kept for later). A text goes only as
    // the bytes it became (TDeviceBytes::FromText), a frame as its bytes.
    virtual bool Write(const TDeviceBytes& bytes) = 0;
    // The bytes waiting, after a wait of up to waitMs while none are; -1 when
    // closed or lost.
    virtual Integer Available(int waitMs = 0) = 0;
    // At most max of the waiting bytes; never waits. They become a text
    // only through their Text; a binary protocol reads them by View.
    virtual TDeviceBytes Read(std::size_t max) = 0;
    // The same appended to into: where the transport keeps the bytes, a
    // caller that keeps its buffer reads without allocating.
    virtual void ReadInto(TDeviceBytes& into, std::size_t max) { into += Read(max); }
    // One byte when one waits; never waits.
    bool ReadByte(Byte& value);
    // Drops the bytes waiting.
    virtual void Purge() = 0;
    // Every byte that reached the program: those waiting and, where the
    // transport counts them, those read since it was made (a reply wait
    // sees a reply move on even when it is read as fast as it comes). A
    // transport that does not count them gives what waits.
    virtual std::size_t Arrived();
    // The line's serial parameters; false for a transport that has none.
    virtual bool SetLine(const TSerialParams&) { return false; }
    // The time one character takes on the line (ten bits at its baud rate,
    // whole ms rounded up); 0 where the transport does not know it.
    virtual Cardinal CharacterMs() { return 0; }

protected:
    // For lines without a wait of their own: asks every millisecond until
    // count gives anything but 0 or waitMs passed.
    template <class Count>
    static Integer PollAvailable(int waitMs, Count count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
        for (;;) {
            const Integer n = count();
            if (n != 0 || std::chrono::steady_clock::now() >= deadline)
                return n;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

// A COM line object: the shared one of a device's COM number, or a line of
// its own for a worker thread (the shared table belongs to the main thread).
// The line's own errors (ECommError) go on to the caller as the line raises
// them: the hardware component reports them once per run.
class TComTransport : public TTransport {
public:
    // No line: never open, it sends and reads nothing (a port whose device
    // has no COM object).
    TComTransport() = default;
    explicit TComTransport(TCate& shared);
    // Opened on port (0: none) by Open.
    explicit TComTransport(TPort port);

    TCate& Line() { return *line_; }

    bool Open() override;
    void Close() override;
    bool IsOpen() override;
    bool Write(const TDeviceBytes& bytes) override;
    Integer Available(int waitMs = 0) override;
    TDeviceBytes Read(std::size_t max) override;
    void Purge() override;
    // Counted by the line object, so every transport on it agrees.
    std::size_t Arrived() override;
    // The bytes written that have not gone out yet (0 without a line): a
    // device that must not pile up requests sends only when it is 0.
    Integer Unsent();
    // The bytes not yet sent go as well: for a device that owns what its
    // line sends (a shared line's other devices would lose their requests).
    void PurgeAll();
    bool SetLine(const TSerialParams& params) override;
    Cardinal CharacterMs() override;
    // The modem lines, for a device clocked through them rather than bytes;
    // nothing without a line. Set only while open (a break then purges both
    // sides); an escape function goes to the line as it is; a line's state
    // (1 CTS, 2 DSR, 3 RING, 4 RLSD) is false while closed.
    void SetDTR(bool on);
    void SetRTS(bool on);
    void SetBreak(bool on);
    void Escape(Integer function);
    bool ModemLine(Integer line);

private:
    std::unique_ptr<TCate> own_;
    TCate* line_ = nullptr;
    TPort port_ = NoPort;
};

// The connection of a TCP client: a shared client (the raw TCP device's
// pool), or a client of its own for one host and port. keep: the longest
// reply of the protocol; the bytes waiting stay within it and one read.
class TTcpTransport : public TTransport {
public:
    TTcpTransport(TTcpClient& shared, int connectTimeoutMs, std::size_t keep);
    // cancel, when given: once it is set, Open stops waiting for the
    // connection (the attempt ends with Close).
    TTcpTransport(AnsiString host, Word port, int connectTimeoutMs, std::size_t keep,
                  const std::atomic<bool>* cancel = nullptr);

    // Connects unless connected, waiting up to the time-out.
    bool Open() override;
    void Close() override;
    bool IsOpen() override;
    bool Write(const TDeviceBytes& bytes) override;
    Integer Available(int waitMs = 0) override;
    TDeviceBytes Read(std::size_t max) override;
    void ReadInto(TDeviceBytes& into, std::size_t max) override;
    // What waits goes, up to PurgeMost bytes of the socket a call (a bound
    // per step that still sheds a flood quickly).
    static constexpr std::size_t PurgeMost = std::size_t(1) << 20;
    void Purge() override;
    // The bytes read through this transport and those waiting.
    std::size_t Arrived() override;

private:
    std::unique_ptr<TTcpClient> own_;
    TTcpClient* client_;
    int connectTimeout_;
    std::size_t keep_;
    const std::atomic<bool>* cancel_ = nullptr;
    std::size_t read_ = 0;
};

// A UDP socket bound to a local port (0: any free one) and connected to one
// host and port: the system hands it datagrams from there only, so nobody
// else who reaches the port supplies the device's bytes. An empty datagram
// carries no bytes and is dropped. The datagrams
// waiting are kept one by one up to a limit of count and bytes; what comes
// while the queue is full stays with the system, which drops it when its
// own buffer is full, so a flooding peer costs bounded memory and time.
class TUdpTransport : public TTransport {
public:
    static constexpr std::size_t QueueDatagrams = 256;
    static constexpr std::size_t QueueBytes = 256 * 1024;

    TUdpTransport(AnsiString host, Word remotePort, Word localPort);
    ~TUdpTransport() override;
    TUdpTransport(const TUdpTransport&) = delete;
    TUdpTransport& operator=(const TUdpTransport&) = delete;

    // The port the socket is bound to while open.
    Word LocalPort() const;

    bool Open() override;
    void Close() override;
    bool IsOpen() override { return socket_ >= 0; }
    // The bytes as one datagram.
    bool Write(const TDeviceBytes& bytes) override;
    Integer Available(int waitMs = 0) override;
    TDeviceBytes Read(std::size_t max) override;
    // Drops the queue and what the system holds (a bounded number of
    // datagrams: a peer that never pauses cannot hold the caller).
    void Purge() override;
    // The first datagram waiting (what Read left of it) into datagram,
    // false when none waits; never waits. The datagram's storage is swapped
    // in, so a caller that keeps its buffer reads without allocating.
    bool ReadDatagram(TDeviceBytes& datagram);

private:
    // Moves datagrams from the system into the queue while it has room.
    void Receive();
    TDeviceBytes& Front() { return queue_[first_]; }
    // Drops the first datagram; its storage stays for the next unless large.
    void PopFront();

    AnsiString host_;
    Word remotePort_;
    Word localPort_;
    int socket_ = -1;
    // Received, not yet read: a ring of QueueDatagrams slots whose storage
    // is reused, so a running exchange allocates nothing.
    std::vector<TDeviceBytes> queue_;
    std::size_t first_ = 0;
    std::size_t queued_ = 0;
    std::size_t inputBytes_ = 0;
    std::string scratch_;   // what one recv takes, sized once
};

// The reports of a HID device: a write is one output report (its first byte
// the report number, 0 for a device without numbers), the input reports'
// bytes are read in order (a numbered report gives its number first).
// Besides the byte stream a device that speaks in whole reports takes them
// one by one (ReadReport) and asks and sets its feature reports. Every
// report read is cut to the device's report size, and the stream keeps at
// most KeptBytes unread: what a flooding device sends beyond that stays
// with the system, which drops the oldest when its own queue is full.
// ReadReport, Write and the feature calls keep nothing in the transport, so
// a reader thread may take reports while another thread writes; the stream
// (Available, Read, Purge) belongs to one thread.
class THidTransport : public TTransport {
public:
    // The largest report: a high-speed interrupt transfer.
    static constexpr std::size_t MaxReportSize = 1024;
    static constexpr std::size_t KeptBytes = 64 * 1024;

    // A device of its own, opened by path. reportSize: the device's longest
    // report, its number included (at least 2, at most MaxReportSize).
    explicit THidTransport(AnsiString path, std::size_t reportSize = MaxReportSize);
    // The reports of a device another object opens and closes (the HID
    // device base hands its handle to itself and its ports): the transport
    // follows that handle; Open only says whether it is open, Close drops
    // what the stream keeps and leaves the device open.
    THidTransport(const std::atomic<THidHandle>& shared, std::size_t reportSize);
    ~THidTransport() override;
    THidTransport(const THidTransport&) = delete;
    THidTransport& operator=(const THidTransport&) = delete;

    std::size_t ReportSize() const { return reportSize_; }

    bool Open() override;
    void Close() override;
    bool IsOpen() override { return Handle() != InvalidHidHandle; }
    bool Write(const TDeviceBytes& bytes) override;
    Integer Available(int waitMs = 0) override;
    TDeviceBytes Read(std::size_t max) override;
    // Drops what the stream keeps and the reports the device has waiting.
    void Purge() override;

    // The next input report whole into report, its number first on every
    // device (0 for a device without numbers, so offsets count as in
    // writes), after a wait of up to waitMs while none waits: its size, 0
    // when none came (report empty), -1 when closed or failed. A caller that
    // keeps its string reads without allocating.
    Integer ReadReport(TDeviceBytes& report, int waitMs = 0);
    // The feature report of that number into report, its number first: its
    // size, -1 when closed or the device gives none.
    Integer GetFeature(Byte number, TDeviceBytes& report);
    // A feature report, its number first: all bytes, or false.
    bool SetFeature(const TDeviceBytes& report);

private:
    THidHandle Handle() const { return shared_ ? shared_->load() : own_; }
    // Appends the reports waiting while the stream has room; false when the
    // device failed.
    bool Receive();

    AnsiString path_;
    THidHandle own_ = InvalidHidHandle;
    const std::atomic<THidHandle>* shared_ = nullptr;
    std::size_t reportSize_;
    TDeviceBytes input_;
};
