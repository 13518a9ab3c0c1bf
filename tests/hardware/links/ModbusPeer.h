// A Modbus server for the tests, built on libmodbus: on 127.0.0.1 (TCP, a
// free port) or on the device end of a pseudo-terminal (RTU, or ASCII lines
// whose requests libmodbus answers as RTU frames). It answers from its own
// memory, or with a fault: an exception, a reply that is too short, of
// another function or with a wrong byte count, a late one, one that names
// another transaction, or none. A unit on a line takes its values when the
// request comes and answers one request after the other, as a slow unit
// does, or each late one on its own timer while it reads the next (a line
// that delays every frame): a late reply carries what the memory held when
// it was asked.
#pragma once

#include "platform/SysTypes.h"

#include <modbus/modbus.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The latenesses a unit answering in turn is swept at; one answering each
// late request on its own timer (the sharper case) is swept at every 100 ms.
inline bool InTurnLateness(int lateMs)
{
    return lateMs == 300 || lateMs == 700 || lateMs == 1000 || lateMs == 2000 || lateMs == 3000;
}

class TModbusPeer {
public:
    enum class TMode { Normal, Exception, Short, WrongFunction, WrongCount, Late, Silent, OtherTransaction };

    // Listens on 127.0.0.1, on a free port unless one is given; Port() tells where.
    explicit TModbusPeer(Word port = 0);
    // Serves the unit on the descriptor (not closed here), in RTU frames or
    // ASCII lines.
    enum class TLine { Rtu, Ascii };
    TModbusPeer(int fd, int unit, TLine line = TLine::Rtu);
    ~TModbusPeer();
    TModbusPeer(const TModbusPeer&) = delete;
    TModbusPeer& operator=(const TModbusPeer&) = delete;

    Word Port() const { return port_; }
    void SetMode(TMode mode) { mode_ = mode; }
    // A late reply comes this long after its request.
    std::atomic<int> LateMs{400};
    // A line's late replies each on a timer of their own.
    std::atomic<bool> Overlapping{false};
    // The server's memory, under its lock.
    void WithMemory(const std::function<void(modbus_mapping_t&)>& f);
    // The function codes of the requests received, in order.
    std::vector<int> Functions();
    // The replies from the server's memory written so far.
    std::atomic<int> Replies{0};
    // Stops serving and closes every connection, as a server that is killed.
    void Stop();

private:
    void ServeTcp();
    void ServeRtu();
    void ServeAscii();
    void Answer(int fd, const uint8_t* query, int length);
    // The RTU reply to the query, as libmodbus writes it.
    std::string LineReply(const uint8_t* query, int length, bool exception);

    modbus_t* ctx_ = nullptr;
    modbus_mapping_t* memory_ = nullptr;
    std::mutex lock_;
    std::vector<int> functions_;
    std::atomic<TMode> mode_{TMode::Normal};
    std::atomic<bool> stop_{false};
    int listener_ = -1;
    Word port_ = 0;
    bool rtu_ = false;
    bool ascii_ = false;
    int lineFd_ = -1;
    int replies_[2] = {-1, -1};   // libmodbus writes a line's reply into [0], read from [1]
    std::thread thread_;
    // The overlapping late replies: when each is due, and its bytes.
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> due_;
    std::thread timer_;
};
