#include "ModbusPeer.h"

#include "hardware/links/ModbusFrame.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

TModbusPeer::TModbusPeer(Word port) : memory_(modbus_mapping_new(200, 200, 200, 200))
{
    // Room for the requests of any test: tests that count every thread's
    // allocations count none of the server's.
    functions_.reserve(4096);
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
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { ServeTcp(); });
}

TModbusPeer::TModbusPeer(int fd, int unit) : memory_(modbus_mapping_new(200, 200, 200, 200)), rtu_(true)
{
    ctx_ = modbus_new_rtu("/dev/null", 9600, 'N', 8, 1);
    modbus_set_slave(ctx_, unit);
    modbus_set_socket(ctx_, fd);
    modbus_set_indication_timeout(ctx_, 0, 50000);
    modbus_set_debug(ctx_, getenv("MBDEBUG") != nullptr);
    thread_ = std::thread([this] { ServeRtu(); });
}

TModbusPeer::~TModbusPeer()
{
    Stop();
    modbus_mapping_free(memory_);
    modbus_free(ctx_);
}

void TModbusPeer::Stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
    listener_ = -1;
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
    std::vector<pollfd> fds{{listener_, POLLIN, 0}};
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    while (!stop_) {
        if (::poll(fds.data(), fds.size(), 20) <= 0)
            continue;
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

void TModbusPeer::Answer(int fd, const uint8_t* query, int length)
{
    const int header = modbus_get_header_length(ctx_);
    const uint8_t function = query[header];
    {
        std::lock_guard lock(lock_);
        functions_.push_back(function);
    }
    // A faulty reply: the PDU the mode gives, in the transport's frame.
    const auto send = [&](const std::string& pdu) {
        const std::string frame =
            rtu_ ? Modbus::RtuFrame(query[0], pdu)
                 : Modbus::TcpFrame(static_cast<Word>(query[0] << 8 | query[1]), query[6], pdu);
        [[maybe_unused]] const ssize_t n = ::write(fd, frame.data(), frame.size());
    };
    const auto f = static_cast<char>(function);
    switch (mode_.load()) {
    case TMode::Silent:
        return;
    case TMode::Exception:
        modbus_reply_exception(ctx_, query, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
        return;
    case TMode::Short:
        send(std::string{f, 4, 0, 0x12});
        return;
    case TMode::WrongFunction:
        send(std::string{static_cast<char>(function + 1), 2, 0, 1});
        return;
    case TMode::WrongCount:
        send(std::string{f, 3, 0, 1, 2});
        return;
    case TMode::Late:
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
    modbus_reply(ctx_, query, length, memory_);
    ++Replies;
}
