// TCP connections of the network devices on POSIX sockets: one connection
// with its input buffer and its wake-up, a client that connects with a
// time-out (on a thread of its own, so the simulation step never waits for a
// peer), and the port number as the settings type it.
//
// A connection is read by one thread only (a server's connection thread, a
// client's receive thread, or the main thread's step); writes come from the
// main thread and never wait: what the socket does not take at once is kept
// and sent before the next write.
#pragma once

#include "platform/AnsiText.h"
#include "platform/DeviceBytes.h"
#include "platform/SysTypes.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

// "31000" -> 31000; anything but a whole number 0..65535 (blanks around it
// allowed) raises EConvertError with a message in the program's language.
Word PortNumberFromText(const AnsiString& text);

class TTcpConnection {
public:
    // Takes the connected, non-blocking socket.
    explicit TTcpConnection(int socket);
    ~TTcpConnection();
    TTcpConnection(const TTcpConnection&) = delete;
    TTcpConnection& operator=(const TTcpConnection&) = delete;

    // The most one read takes from the socket.
    static constexpr std::size_t ReadChunk = 4096;

    bool Connected() const { return connected_.load(std::memory_order_acquire); }

    // Sends the bytes in one piece after what an earlier write left; never
    // waits. False when the connection is lost; a peer that takes nothing for
    // long (more than a megabyte waiting) is disconnected.
    bool Write(const TDeviceBytes& bytes);

    // What a waiting thread waits for: bytes to read, or only the peer's
    // hang-up (a reader that reads nothing now must not spin on waiting bytes).
    enum class TWait { Data, HangUp };
    // Waits until that happens, Wake or Close is called, or timeoutMs passes
    // (-1: no time-out). True when bytes may be read.
    bool Wait(TWait what, int timeoutMs);
    // Appends what has arrived to Input without waiting, while Input holds
    // fewer than keep bytes (the longest reply of the reader): Input stays
    // within keep and one read, and a call reads that much at most however
    // fast the peer sends. The rest waits in the socket, and the peer's sends
    // with it, until the reader takes some. False when the peer closed the
    // connection (it is then not connected).
    bool ReceiveNow(std::size_t keep);
    // Drops Input and up to most bytes that wait in the socket, without
    // waiting: a reader that clears its line before a request, or waits for
    // a flooding peer to fall quiet, sheds the flood at this rate a call, not
    // a reply's length at a time.
    void DiscardNow(std::size_t most);
    // The peer has not closed the connection (checked now, reads nothing).
    bool CheckAlive();
    // The received bytes not taken yet: only the reading thread uses them.
    TDeviceBytes Input;

    // A waiting thread returns from Wait.
    void Wake();
    // Shuts the socket: the peer sees the end, a waiting thread returns, and
    // the connection is not connected. The descriptor stays until the object
    // goes, so no other socket can take its number meanwhile.
    void Close();

private:
    bool Flush();   // with writeLock_ held
    void Lost();

    int socket_;
    int wake_;   // eventfd
    std::atomic<bool> connected_{true};
    std::mutex writeLock_;
    std::string pending_;   // written, not yet taken by the socket
};

// A client for one host and port. Connect waits up to the time-out while the
// windows go on (a stop or a close calls it off with EOperationCancelled);
// StartConnect returns at once. Both connect on the client's thread.
class TTcpClient {
public:
    TTcpClient(AnsiString host, Word port, int readTimeoutMs);
    ~TTcpClient();
    TTcpClient(const TTcpClient&) = delete;
    TTcpClient& operator=(const TTcpClient&) = delete;

    const AnsiString Host;
    const Word Port;
    std::atomic<int> ReadTimeout;   // ms; what the readers wait for at most

    // Called on the connecting thread after a connection was made.
    std::function<void()> OnConnected;

    bool Connected() const;
    // The present connection (it stays valid for its holder after a
    // disconnect); nullptr before the first connect.
    std::shared_ptr<TTcpConnection> Connection() const;
    bool Connect(int timeoutMs);
    void StartConnect(int timeoutMs);
    bool Connecting() const { return connecting_.load(); }
    // Ends a running connect attempt and closes the connection.
    void Disconnect();

private:
    void Attempt(int timeoutMs);
    void JoinAttempt();
    // True once the attempt has ended, within the wait.
    bool AttemptEnded(int waitMs);

    mutable std::mutex lock_;
    std::shared_ptr<TTcpConnection> connection_;
    std::thread attempt_;
    std::atomic<bool> connecting_{false};
    std::mutex attemptLock_;
    std::condition_variable attemptEnded_;
    std::atomic<bool> cancel_{false};
};

// Lost links are retried at certain seconds of each minute of the time of
// day (every 20 or 30 seconds). Due in the first step at or after such a
// second, so a step longer than a second never misses one, and once for it,
// however many steps that second holds; a clock set back (the end of summer
// time) makes nothing due until it reaches the next such second.
class TRetrySlot {
public:
    explicit TRetrySlot(Integer seconds) : seconds_(seconds) {}
    bool Due();

private:
    Integer seconds_;
    bool started_ = false;
    Int64 last_ = 0;   // the slot of the previous call
};
