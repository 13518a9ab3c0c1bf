/*
 * Plays the Modbus device that the tests talk to, lending libmodbus one socket at a time and
 * deciding itself which bytes leave as the reply. A serving thread reads requests over TCP, RTU or
 * ASCII and passes them to Answer, which records the function code and replies as the mode says.
 * ASCII requests become RTU frames first, so both kinds of line share one path. On a line, a
 * second thread writes overlapping late replies when they fall due. One mutex guards the memory,
 * the recorded codes and the queued replies.
 */
#include "ModbusPeer.h"

#include "hardware/links/ModbusFrame.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>

TModbusPeer::TModbusPeer(Word port) : memory_(modbus_mapping_new(200, 200, 200, 200))
{
    // Room for the requests of any test: tests that count every thread's
    // allocations count none of the server's.
    functions_.reserve(4096);
    // The context only parses and frames. It is never connected, so port 502 is not used: ServeTcp
    // gives it each client's socket in turn.
    ctx_ = modbus_new_tcp("127.0.0.1", 502);
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 8);
    socklen_t size = sizeof a;
    // With port 0 the system picks a free port at bind, so the real number has to be read back
    // before the thread starts and a test asks for it.
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { ServeTcp(); });
}

TModbusPeer::TModbusPeer(int fd, int unit, TLine line)
    : memory_(modbus_mapping_new(200, 200, 200, 200)), rtu_(true), ascii_(line == TLine::Ascii), lineFd_(fd)
{
    // The device name and line settings only satisfy the constructor. The context is never
    // connected and works on the descriptor set below.
    ctx_ = modbus_new_rtu("/dev/null", 9600, 'N', 8, 1);
    modbus_set_slave(ctx_, unit);
    modbus_set_socket(ctx_, fd);
    // Gives up waiting for a request after 50 ms. Without this limit modbus_receive would wait on
    // a quiet line for good, and Stop could not join the thread.
    modbus_set_indication_timeout(ctx_, 0, 50000);
    modbus_set_debug(ctx_, getenv("MBDEBUG") != nullptr);
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, replies_);
    thread_ = std::thread([this] { ascii_ ? ServeAscii() : ServeRtu(); });
    // Looks for due replies about every millisecond. Replies still queued when the peer stops are
    // dropped.
    timer_ = std::thread([this] {
        while (!stop_) {
            std::vector<std::string> now;
            {
                std::lock_guard lock(lock_);
                // Moves the due replies out under the lock and writes them after releasing it, so
                // a slow line holds up neither the serving thread nor a test reading the memory.
                std::erase_if(due_, [&now](auto& reply) {
                    if (reply.first > std::chrono::steady_clock::now())
                        return false;
                    now.push_back(std::move(reply.second));
                    return true;
                });
            }
            for (const std::string& bytes : now) {
                [[maybe_unused]] const ssize_t n = ::write(lineFd_, bytes.data(), bytes.size());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

TModbusPeer::~TModbusPeer()
{
    // The threads use the memory and the context, so they must have ended before either is freed.
    Stop();
    modbus_mapping_free(memory_);
    modbus_free(ctx_);
}

// Can be called again, as the destructor does after a test's own call: joined threads are skipped
// and closed descriptors are marked -1. The joins come before the closing because the threads
// still use the descriptors until they end.
void TModbusPeer::Stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (timer_.joinable())
        timer_.join();
    if (listener_ >= 0)
        ::close(listener_);
    listener_ = -1;
    for (int& end : replies_)
        if (end >= 0)
            ::close(std::exchange(end, -1));
}

void TModbusPeer::WithMemory(const std::function<void(modbus_mapping_t&)>& f)
{
    std::lock_guard lock(lock_);
    f(*memory_);
}

std::vector<int> TModbusPeer::Functions()
{
    std::lock_guard lock(lock_);
    return functions_;
}

void TModbusPeer::ServeTcp()
{
    // Entry 0 is the listener and the clients follow it. The 20 ms poll limit lets the loop notice
    // stop_.
    std::vector<pollfd> fds{{listener_, POLLIN, 0}};
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    while (!stop_) {
        if (::poll(fds.data(), fds.size(), 20) <= 0)
            continue;
        // Runs backwards so that erasing a closed client shifts only entries already visited. New
        // clients are added after this loop for the same reason.
        for (std::size_t i = fds.size(); i-- > 1;) {
            if (!fds[i].revents)
                continue;
            modbus_set_socket(ctx_, fds[i].fd);
            const int length = modbus_receive(ctx_, query);
            if (length > 0) {
                Answer(fds[i].fd, query, length);
            } else if (length < 0) {
                ::close(fds[i].fd);
                fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
                fds.push_back({client, POLLIN, 0});
        }
    }
    for (std::size_t i = 1; i < fds.size(); ++i)
        ::close(fds[i].fd);
}

void TModbusPeer::ServeRtu()
{
    uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    while (!stop_) {
        const int length = modbus_receive(ctx_, query);
        if (length > 0)
            Answer(modbus_get_socket(ctx_), query, length);
    }
}

void TModbusPeer::ServeAscii()
{
    std::string input;
    while (!stop_) {
        pollfd fd{lineFd_, POLLIN, 0};
        if (::poll(&fd, 1, 50) <= 0)
            continue;
        char bytes[256];
        const ssize_t n = ::read(lineFd_, bytes, sizeof bytes);
        if (n <= 0)
            continue;
        input.append(bytes, std::size_t(n));
        // One read may bring part of a line or several lines. Complete ones are taken off the
        // front and a remainder waits for the next read.
        for (std::size_t end; (end = input.find("\r\n")) != std::string::npos;) {
            // ":", two hexadecimal digits a byte (unit, PDU, LRC), CR LF.
            const std::string text = input.substr(0, end);
            input.erase(0, end + 2);
            std::string message;
            for (std::size_t i = 1; i + 1 < text.size() && text[0] == ':'; i += 2)
                message += char(std::stoi(text.substr(i, 2), nullptr, 16));
            // Unit, function and LRC are the least a request can hold. Anything shorter, or meant
            // for another unit, gets no answer.
            if (message.size() < 3 || Byte(message[0]) != modbus_get_slave(ctx_))
                continue;
            message.pop_back();
            // Encoding the bytes again and comparing the whole line checks the LRC and the form at
            // once. For ":010300000001FB" the bytes before the LRC add up to 5, whose negative is
            // FB.
            if (Modbus::AsciiFrame(Byte(message[0]), std::string_view(message).substr(1)) != text + "\r\n")
                continue;
            const std::string query = Modbus::RtuFrame(Byte(message[0]), std::string_view(message).substr(1));
            Answer(lineFd_, reinterpret_cast<const uint8_t*>(query.data()), int(query.size()));
        }
    }
}

std::string TModbusPeer::LineReply(const uint8_t* query, int length, bool exception)
{
    // libmodbus writes to its socket: here the pair's end, read back at once.
    modbus_set_socket(ctx_, replies_[0]);
    {
        std::lock_guard lock(lock_);
        if (exception)
            modbus_reply_exception(ctx_, query, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
        else
            modbus_reply(ctx_, query, length, memory_);
    }
    // Puts the line back, because ServeRtu receives from the context's socket and would otherwise
    // listen to the pair.
    modbus_set_socket(ctx_, lineFd_);
    std::string reply;
    char bytes[512];
    for (ssize_t n; (n = ::recv(replies_[1], bytes, sizeof bytes, MSG_DONTWAIT)) > 0;)
        reply.append(bytes, std::size_t(n));
    return reply;
}

void TModbusPeer::Answer(int fd, const uint8_t* query, int length)
{
    const int header = modbus_get_header_length(ctx_);
    const uint8_t function = query[header];
    {
        std::lock_guard lock(lock_);
        // Recorded before the mode is looked at, so a test can see that a request arrived even
        // when the peer stays silent.
        functions_.push_back(function);
    }
    // A line's reply (unit, PDU, CRC) goes as an ASCII line on an ASCII line.
    const auto bytesOf = [&](const std::string& frame) {
        // Drops the unit in front and the two CRC bytes behind. A frame of 7 bytes leaves a PDU of
        // 4.
        return ascii_ && frame.size() > 3
                   ? Modbus::AsciiFrame(Byte(frame[0]), std::string_view(frame).substr(1, frame.size() - 3))
                   : frame;
    };
    const auto put = [&](const std::string& frame) {
        const std::string bytes = bytesOf(frame);
        [[maybe_unused]] const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    };
    // A faulty reply: the PDU the mode gives, in the transport's frame.
    const auto send = [&](const std::string& pdu) {
        if (rtu_)
            put(Modbus::RtuFrame(query[0], pdu));
        else
            put(Modbus::TcpFrame(static_cast<Word>(query[0] << 8 | query[1]), query[6], pdu));
    };
    // Read once, so a SetMode during the answer cannot mix two modes.
    const TMode mode = mode_.load();
    if (rtu_ && (mode == TMode::Normal || mode == TMode::Exception || mode == TMode::Late)) {
        // The unit takes its values now and answers after its delay.
        const std::string reply = LineReply(query, length, mode == TMode::Exception);
        if (mode == TMode::Late && Overlapping && !reply.empty()) {
            std::lock_guard lock(lock_);
            due_.emplace_back(std::chrono::steady_clock::now() + std::chrono::milliseconds(LateMs.load()), bytesOf(reply));
            ++Replies;
            return;
        }
        // Sleeping here keeps the serving thread from reading on, so requests that arrive
        // meanwhile wait their turn.
        if (mode == TMode::Late)
            std::this_thread::sleep_for(std::chrono::milliseconds(LateMs.load()));
        if (!reply.empty())
            put(reply);
        if (mode != TMode::Exception)
            ++Replies;
        return;
    }
    const auto f = static_cast<char>(function);
    switch (mode) {
    case TMode::Silent:
        return;
    case TMode::Exception:
        modbus_reply_exception(ctx_, query, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
        return;
    case TMode::Short:
        // Announces 4 data bytes but carries 2.
        send(std::string{f, 4, 0, 0x12});
        return;
    case TMode::WrongFunction:
        send(std::string{static_cast<char>(function + 1), 2, 0, 1});
        return;
    case TMode::WrongCount:
        // The count of 3 matches the bytes sent, but it is no whole number of registers.
        send(std::string{f, 3, 0, 1, 2});
        return;
    case TMode::Late:
        // Over TCP the wait comes before the memory is read, so the reply carries the values held
        // after the delay.
        std::this_thread::sleep_for(std::chrono::milliseconds(LateMs.load()));
        break;
    case TMode::OtherTransaction: {
        // The server's own reply, to the transaction after the one asked.
        std::vector<uint8_t> other(query, query + length);
        const Word transaction = static_cast<Word>((other[0] << 8 | other[1]) + 1);
        other[0] = static_cast<uint8_t>(transaction >> 8);
        other[1] = static_cast<uint8_t>(transaction);
        std::lock_guard lock(lock_);
        modbus_reply(ctx_, other.data(), length, memory_);
        ++Replies;
        return;
    }
    case TMode::Normal:
        break;
    }
    std::lock_guard lock(lock_);
    // Goes to the client whose socket ServeTcp set before receiving.
    modbus_reply(ctx_, query, length, memory_);
    ++Replies;
}
