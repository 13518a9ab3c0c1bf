/*
 * Moves bytes between callers and four kinds of link. On TCP, UDP and HID, Available is the step
 * that fetches input from the system into a buffer, and the read calls for the byte stream then
 * hand out only what is buffered; a COM line is asked for its own queue instead. Callers therefore
 * loop over Available and Read. COM and TCP work through a pointer to a line or client that is
 * either shared or owned, and Close acts on it in both cases, while HID closes only a handle it
 * opened itself.
 */
#include "hardware/framework/Transport.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// The UDP length field has 16 bits, so an ordinary payload is shorter than this and recv cuts
// nothing off.
constexpr std::size_t MaxDatagram = 65536;
// How often an Open that waits for a connection looks at its cancel flag.
constexpr int ConnectCheckMs = 2;

// Moves at most max bytes from the front of input to the end of into.
void MoveFront(TDeviceBytes& input, TDeviceBytes& into, std::size_t max)
{
    const std::size_t n = std::min(max, input.Size());
    into.AppendBytes(input.View().substr(0, n));
    input.DropFront(n);
}

TDeviceBytes TakeFront(TDeviceBytes& input, std::size_t max)
{
    TDeviceBytes bytes;
    MoveFront(input, bytes, max);
    return bytes;
}

} // namespace

// Goes through Read, so on a transport that buffers its input it finds only what an earlier
// Available fetched. On false, value stays as it was.
bool TTransport::ReadByte(Byte& value)
{
    const TDeviceBytes byte = Read(1);
    if (byte.Empty())
        return false;
    value = byte[0];
    return true;
}

std::size_t TTransport::Arrived()
{
    // Available gives -1 for a closed transport; unclamped, the cast would turn that into a huge
    // count.
    return std::size_t(std::max<Integer>(Available(), 0));
}

// ---- COM line

TComTransport::TComTransport(TCate& shared) : line_(&shared) {}

// own_ is declared before line_, so the new line exists when its pointer is taken.
TComTransport::TComTransport(TPort port) : own_(std::make_unique<TCate>()), line_(own_.get()), port_(port)
{
    // A line of its own carries data only: no meter line mode.
    own_->SetMultimeter(false);
}

bool TComTransport::Open()
{
    if (!line_)
        return false;
    // A shared line opens through its own Open. An owned one opens by being given its port, and
    // with NoPort it stays closed.
    if (!line_->IsOpen()) {
        if (!own_)
            line_->Open();
        else if (port_ != NoPort)
            line_->SetPort(port_);
    }
    return line_->IsOpen();
}

void TComTransport::Close()
{
    if (line_)
        line_->Close();
}

bool TComTransport::IsOpen()
{
    return line_ && line_->IsOpen();
}

bool TComTransport::Write(const TDeviceBytes& bytes)
{
    const auto count = static_cast<Integer>(bytes.Size());
    // A partly accepted write counts as failed.
    return line_ && line_->Write(bytes.Data(), count) == count;
}

Integer TComTransport::Available(int waitMs)
{
    if (!line_)
        return -1;
    return PollAvailable(waitMs, [this] { return line_->InQueue(); });
}

TDeviceBytes TComTransport::Read(std::size_t max)
{
    // Never more than is queued: the line would wait for the rest.
    const Integer queued = line_ ? line_->InQueue() : 0;
    if (queued <= 0 || max == 0)
        return {};
    std::string bytes(std::min(max, static_cast<std::size_t>(queued)), '\0');
    const Integer got = line_->Read(bytes.data(), static_cast<Integer>(bytes.size()));
    // A negative count becomes an empty result, and a short read loses the unused zero filling.
    bytes.resize(static_cast<std::size_t>(std::max(got, 0)));
    return TDeviceBytes(std::move(bytes));
}

void TComTransport::Purge()
{
    if (line_)
        line_->PurgeIn();
}

std::size_t TComTransport::Arrived()
{
    // A byte that is read moves from the first term to the second, so draining a reply does not
    // lower the sum.
    return line_ ? std::size_t(std::max(line_->InQueue(), 0)) + line_->BytesRead() : 0;
}

Cardinal TComTransport::CharacterMs()
{
    // BaudRate is an index into the table, not a speed, so it is checked against both ends first.
    if (!line_ || line_->BaudRate() < 0 || line_->BaudRate() >= BaudRateCount)
        return 0;
    const Cardinal baud = BaudRateTable[line_->BaudRate()];
    // Ten bits take 10,000 / baud ms, rounded up: 9600 baud gives 19,599 / 9600 = 2, and 115,200
    // baud gives 1.
    return baud == 0 ? 0 : (10'000 + baud - 1) / baud;
}

Integer TComTransport::Unsent()
{
    return line_ ? line_->OutQueue() : 0;
}

void TComTransport::PurgeAll()
{
    if (!line_)
        return;
    line_->PurgeIn();
    line_->PurgeOut();
}

bool TComTransport::SetLine(const TSerialParams& params)
{
    if (!line_)
        return false;
    line_->SetBaudRate(params.Baud);
    line_->SetParity(params.Parity);
    line_->SetDatabits(params.DataBits);
    line_->SetStopbits(params.StopBits);
    line_->SetFlowControl(params.Flow);
    return true;
}

void TComTransport::SetDTR(bool on)
{
    if (line_)
        line_->SetDTR(on);
}

void TComTransport::SetRTS(bool on)
{
    if (line_)
        line_->SetRTS(on);
}

void TComTransport::SetBreak(bool on)
{
    if (line_)
        line_->SetBreak(on);
}

void TComTransport::Escape(Integer function)
{
    if (line_)
        line_->Escape(function);
}

bool TComTransport::ModemLine(Integer line)
{
    return line_ && GetModemLine(*line_, line);
}

// ---- TCP

TTcpTransport::TTcpTransport(TTcpClient& shared, int connectTimeoutMs, std::size_t keep)
    : client_(&shared), connectTimeout_(connectTimeoutMs), keep_(keep)
{
}

// The cancel flag is kept as a plain pointer, so it must live as long as Open can be called.
TTcpTransport::TTcpTransport(AnsiString host, Word port, int connectTimeoutMs, std::size_t keep,
                             const std::atomic<bool>* cancel)
    : own_(std::make_unique<TTcpClient>(std::move(host), port, connectTimeoutMs)), client_(own_.get()),
      connectTimeout_(connectTimeoutMs), keep_(keep), cancel_(cancel)
{
}

bool TTcpTransport::Open()
{
    if (!client_->Connected()) {
        client_->StartConnect(connectTimeout_);
        // The wait ends when the client leaves its connecting state or the flag is set. Relaxed
        // order is enough because the flag only stops this loop and hands over no other data.
        while (client_->Connecting() && !(cancel_ && cancel_->load(std::memory_order_relaxed)))
            std::this_thread::sleep_for(std::chrono::milliseconds(ConnectCheckMs));
    }
    return client_->Connected();
}

void TTcpTransport::Close()
{
    client_->Disconnect();
}

bool TTcpTransport::IsOpen()
{
    return client_->Connected();
}

bool TTcpTransport::Write(const TDeviceBytes& bytes)
{
    const auto connection = client_->Connection();
    return connection && connection->Write(bytes);
}

Integer TTcpTransport::Available(int waitMs)
{
    const auto connection = client_->Connection();
    if (!connection)
        return -1;
    // Waits only with an empty Input, so bytes left from an earlier call are reported without
    // delay.
    if (connection->Input.Empty() && waitMs > 0)
        connection->Wait(TTcpConnection::TWait::Data, waitMs);
    if (!connection->ReceiveNow(keep_))
        return -1;
    return static_cast<Integer>(connection->Input.Size());
}

TDeviceBytes TTcpTransport::Read(std::size_t max)
{
    TDeviceBytes bytes;
    ReadInto(bytes, max);
    return bytes;
}

void TTcpTransport::ReadInto(TDeviceBytes& into, std::size_t max)
{
    // into may already hold bytes, so only its growth is counted: 10 bytes before and 15 after add
    // 5 to read_.
    const std::size_t before = into.Size();
    if (const auto connection = client_->Connection())
        MoveFront(connection->Input, into, max);
    read_ += into.Size() - before;
}

std::size_t TTcpTransport::Arrived()
{
    const auto connection = client_->Connection();
    // Reading moves bytes from Input to read_ and keeps the sum level; Purge leaves read_ alone.
    return read_ + (connection ? connection->Input.Size() : 0);
}

void TTcpTransport::Purge()
{
    if (const auto connection = client_->Connection())
        connection->DiscardNow(PurgeMost);
}

// ---- UDP

TUdpTransport::TUdpTransport(AnsiString host, Word remotePort, Word localPort)
    : host_(std::move(host)), remotePort_(remotePort), localPort_(localPort)
{
}

TUdpTransport::~TUdpTransport()
{
    Close();
}

bool TUdpTransport::Open()
{
    if (IsOpen())
        return true;
    // Port 0 names no peer.
    if (remotePort_ == 0)
        return false;
    addrinfo hints{};
    // Either address family will do; the first address found decides it for both ends.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host_.c_str(), std::to_string(remotePort_).c_str(), &hints, &found) != 0 || !found)
        return false;
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> remote(found, freeaddrinfo);
    // The local end: any address of the remote's family.
    hints.ai_family = found->ai_family;
    // Without a host name this flag yields the wildcard address. Otherwise the lookup would give
    // loopback, and a remote host could not be reached.
    hints.ai_flags = AI_PASSIVE;
    addrinfo* bound = nullptr;
    if (getaddrinfo(nullptr, std::to_string(localPort_).c_str(), &hints, &bound) != 0 || !bound)
        return false;
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> local(bound, freeaddrinfo);
    const int s = ::socket(found->ai_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    // bind must come first, since connect on an unbound socket would make the system choose the
    // local port.
    if (::bind(s, bound->ai_addr, bound->ai_addrlen) != 0 || ::connect(s, found->ai_addr, found->ai_addrlen) != 0) {
        ::close(s);
        return false;
    }
    // Stored only after both calls succeeded, so IsOpen never reports a half-made socket.
    socket_ = s;
    return true;
}

void TUdpTransport::Close()
{
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
    first_ = queued_ = inputBytes_ = 0;
}

Word TUdpTransport::LocalPort() const
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (socket_ < 0 || getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    // The family tells which structure the storage holds; the port lies in network byte order in
    // both.
    const auto port = address.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(address).sin6_port
                                                    : reinterpret_cast<const sockaddr_in&>(address).sin_port;
    return ntohs(port);
}

bool TUdpTransport::Write(const TDeviceBytes& bytes)
{
    if (!IsOpen())
        return false;
    const ssize_t sent = ::send(socket_, bytes.Data(), bytes.Size(), MSG_NOSIGNAL);
    return sent == static_cast<ssize_t>(bytes.Size());
}

void TUdpTransport::Receive()
{
    // The ring gets its slots on the first receive. Front is valid only while queued_ is above 0,
    // which implies they exist.
    if (queue_.empty())
        queue_.resize(QueueDatagrams);
    scratch_.resize(MaxDatagram);
    // Empty datagrams carry no bytes and are not queued; they count among
    // the datagrams one call looks at, so a flood of them cannot hold it.
    for (std::size_t looked = 0; looked < QueueDatagrams && queued_ < QueueDatagrams && inputBytes_ < QueueBytes;
         ++looked) {
        // The byte limit is tested before the next size is known, so one datagram may pass it: at
        // 262,143 bytes queued, another of 1,000 is still taken.
        const ssize_t got = ::recv(socket_, scratch_.data(), scratch_.size(), MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        // Nothing more, or an error the connected socket reports (the
        // host said the port is closed): what is queued stays.
        if (got < 0)
            return;
        if (got == 0)
            continue;
        // The slot after the last queued one, wrapping at the end: first_ 250 with 10 queued gives
        // 260 % 256 = slot 4.
        TDeviceBytes& slot = queue_[(first_ + queued_++) % QueueDatagrams];
        // The slot may still hold a purged datagram, or the old contents of a buffer that
        // ReadDatagram swapped in.
        slot.Clear();
        slot.AppendBytes(std::string_view(scratch_.data(), static_cast<std::size_t>(got)));
        inputBytes_ += static_cast<std::size_t>(got);
    }
}

// The caller must already have taken the datagram's bytes off inputBytes_, and queued_ must be
// above 0 or it would wrap.
void TUdpTransport::PopFront()
{
    // A slot keeps at most a small datagram's storage: the ring holds on to
    // no more than that per slot after a peer's large datagrams.
    constexpr std::size_t KeptSlotBytes = 4096;
    if (Front().Capacity() > KeptSlotBytes)
        TDeviceBytes().Swap(Front());
    // Emptied, the ring starts again at its first slot: a request and reply
    // link keeps using the one slot whose storage it has already sized.
    first_ = --queued_ == 0 ? 0 : (first_ + 1) % QueueDatagrams;
}

Integer TUdpTransport::Available(int waitMs)
{
    if (!IsOpen())
        return -1;
    if (queued_ == 0 && waitMs > 0) {
        pollfd fd{socket_, POLLIN, 0};
        while (::poll(&fd, 1, waitMs) < 0 && errno == EINTR) {
        }
    }
    Receive();
    // The sum over the whole queue, so it can exceed what one ReadDatagram delivers.
    return static_cast<Integer>(inputBytes_);
}

// Runs across datagram borders: with 5 and 8 bytes queued, a max of 10 takes the first whole and 5
// of the second, leaving 3 at the front for the next call.
TDeviceBytes TUdpTransport::Read(std::size_t max)
{
    TDeviceBytes bytes;
    while (queued_ > 0 && bytes.Size() < max) {
        TDeviceBytes& front = Front();
        const std::size_t n = std::min(max - bytes.Size(), front.Size());
        bytes.AppendBytes(front.View().substr(0, n));
        front.DropFront(n);
        inputBytes_ -= n;
        if (front.Empty())
            PopFront();
    }
    return bytes;
}

bool TUdpTransport::ReadDatagram(TDeviceBytes& datagram)
{
    if (queued_ == 0)
        return false;
    datagram.Swap(Front());
    // After the swap, datagram holds the unread rest and the slot holds the caller's old buffer,
    // whose storage PopFront keeps or frees by its size.
    inputBytes_ -= datagram.Size();
    PopFront();
    return true;
}

void TUdpTransport::Purge()
{
    if (!IsOpen())
        return;
    // At most what the system could hold of the smallest datagrams.
    for (std::size_t round = 0; round < 64; ++round) {
        // Emptying the queue gives Receive room again; 64 rounds look at no more than 64 * 256 =
        // 16,384 datagrams.
        first_ = queued_ = inputBytes_ = 0;
        Receive();
        if (queued_ == 0)
            break;
    }
    // The last permitted round may have queued something.
    first_ = queued_ = inputBytes_ = 0;
}

// ---- HID reports

namespace {

// A size of 0 becomes 2, and 5000 becomes 1024.
std::size_t ReportSizeWithin(std::size_t reportSize)
{
    // Two bytes at least: the number and one byte of the report.
    return std::clamp<std::size_t>(reportSize, 2, THidTransport::MaxReportSize);
}

} // namespace

THidTransport::THidTransport(AnsiString path, std::size_t reportSize)
    : path_(std::move(path)), reportSize_(ReportSizeWithin(reportSize))
{
}

// Keeps a pointer to the atomic, which must outlive the transport; each operation loads the handle
// anew.
THidTransport::THidTransport(const std::atomic<THidHandle>& shared, std::size_t reportSize)
    : shared_(&shared), reportSize_(ReportSizeWithin(reportSize))
{
}

THidTransport::~THidTransport()
{
    Close();
}

bool THidTransport::Open()
{
    if (!shared_ && !IsOpen())
        own_ = HidOpen(path_);
    return IsOpen();
}

void THidTransport::Close()
{
    // With a shared handle own_ stays invalid, so another object's device is not closed here.
    if (own_ != InvalidHidHandle)
        HidClose(own_);
    own_ = InvalidHidHandle;
    input_.Clear();
}

bool THidTransport::Write(const TDeviceBytes& bytes)
{
    return HidWrite(Handle(), bytes.begin(), bytes.Size()) == static_cast<int>(bytes.Size());
}

bool THidTransport::Receive()
{
    // Loaded once, so one pass does not mix two devices if the shared handle changes meanwhile.
    const THidHandle handle = Handle();
    // Every read adds a byte at least, so the room ends the loop.
    while (input_.Size() + reportSize_ <= KeptBytes) {
        // A whole report must fit before each read: with 64-byte reports, reading stops once more
        // than 65,472 bytes are kept.
        const int got = input_.ReceiveMore(reportSize_, [&](Byte* place) { return HidRead(handle, place, reportSize_); });
        if (got <= 0)
            return got == 0;
    }
    // Reached when the stream has no room; if no read was tried, only the handle can tell whether
    // the device is open.
    return handle != InvalidHidHandle;
}

Integer THidTransport::Available(int waitMs)
{
    // A failure gives -1, which ends the wait at once, since only 0 keeps the polling going.
    return PollAvailable(waitMs, [this] { return Receive() ? static_cast<Integer>(input_.Size()) : -1; });
}

TDeviceBytes THidTransport::Read(std::size_t max)
{
    return TakeFront(input_, max);
}

void THidTransport::Purge()
{
    HidFlushQueue(Handle());
    input_.Clear();
}

// Bypasses input_, so reports that Available has already moved into the stream do not come out
// here. A negative wait counts as none.
Integer THidTransport::ReadReport(TDeviceBytes& report, int waitMs)
{
    return report.Receive(reportSize_, [&](Byte* into) {
        return HidReadReport(Handle(), into, reportSize_, std::max(waitMs, 0));
    });
}

Integer THidTransport::GetFeature(Byte number, TDeviceBytes& report)
{
    return report.Receive(reportSize_, [&](Byte* into) {
        // The buffer may be reused, so it is cleared to keep old bytes out of the request; the
        // first byte then selects the report.
        std::fill_n(into, reportSize_, Byte(0));
        into[0] = number;
        return HidGetFeature(Handle(), into, reportSize_);
    });
}

bool THidTransport::SetFeature(const TDeviceBytes& report)
{
    return HidSetFeature(Handle(), report.begin(), report.Size()) == static_cast<int>(report.Size());
}
