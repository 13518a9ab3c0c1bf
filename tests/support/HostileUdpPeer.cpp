/*
 * Answers datagrams on its own thread and spoils the replies as the behaviour says. Run receives a
 * request and Answer gets the good reply and sends, repeats, holds or cuts it. Two locks serve the
 * test's thread: turn_ covers a request from receipt to answer, mutex_ the held reply and the
 * client's address.
 */
#include "support/HostileUdpPeer.h"

#include "support/HostileBytes.h"

const std::vector<TUdpBehaviourRow>& UdpBehaviours()
{
    static const std::vector<TUdpBehaviourRow> rows = {
        {"Silence", TUdpMisbehaviour::Silence},       {"Flood", TUdpMisbehaviour::Flood},
        {"Duplicate", TUdpMisbehaviour::Duplicate},   {"Late", TUdpMisbehaviour::Late},
        {"Garbage", TUdpMisbehaviour::Garbage},       {"Truncation", TUdpMisbehaviour::Truncation},
        {"OtherSender", TUdpMisbehaviour::OtherSender},
    };
    return rows;
}

// The thread starts in the initializer list, so the members Run uses must be declared before
// thread_.
THostileUdpPeer::THostileUdpPeer(TUdpMisbehaviour behaviour, TAnswer answer)
    : behaviour_(behaviour), answer_(std::move(answer)), thread_([this] { Run(); })
{
}

THostileUdpPeer::~THostileUdpPeer()
{
    stop_ = true;
    thread_.join();
}

void THostileUdpPeer::Run()
{
    std::size_t sent = 0;
    while (!stop_) {
        // A flood needs an address, so it starts in the turn after the first request.
        const bool flooding = behaviour_ == TUdpMisbehaviour::Flood && client_;
        if (module_.Readable(flooding ? 0 : 5)) {
            const std::lock_guard turn(turn_);
            if (const auto request = module_.Receive(0))
                Answer(*request);
        }
        if (flooding) {
            // Datagrams of every size up to 1 KiB, the empty one included.
            for (int i = 0; i < 64; ++i, ++sent)
                module_.SendTo(*client_, HostileGarbage(sent % 1024, sent));
        }
    }
}

bool THostileUdpPeer::SendHeld()
{
    std::lock_guard lock(mutex_);
    if (behaviour_ != TUdpMisbehaviour::Silence || !previous_ || !client_)
        return false;
    // The held reply is not cleared, so a further call sends it again.
    module_.SendTo(*client_, *previous_);
    return true;
}

bool THostileUdpPeer::Unanswered()
{
    // With turn_ taken no request is half done: it is either still readable or finished.
    const std::lock_guard turn(turn_);
    return module_.Readable(0);
}

void THostileUdpPeer::Answer(const TUdpPeer::TDatagram& request)
{
    ++requests_;
    std::lock_guard lock(mutex_);
    client_ = request.From;
    // The test's function runs under both locks, so SendHeld and Unanswered wait until it returns.
    const std::optional<std::string> reply = answer_(request.Bytes);
    if (!reply)
        return;
    switch (behaviour_) {
    case TUdpMisbehaviour::Silence:
        previous_ = reply;
        break;
    case TUdpMisbehaviour::Flood:
        module_.SendTo(request.From, *reply);
        break;
    case TUdpMisbehaviour::Duplicate:
        module_.SendTo(request.From, *reply);
        module_.SendTo(request.From, *reply);
        break;
    case TUdpMisbehaviour::Late:
        if (previous_)
            module_.SendTo(request.From, *previous_);
        previous_ = reply;
        break;
    case TUdpMisbehaviour::Garbage:
        module_.SendTo(request.From, HostileGarbage(1 + requests_ % 300, requests_));
        module_.SendTo(request.From, *reply);
        break;
    case TUdpMisbehaviour::Truncation:
        // A reply of 3 bytes goes out as datagrams of 0, 1 and 2 bytes, never whole.
        for (std::size_t cut = 0; cut < reply->size(); ++cut)
            module_.SendTo(request.From, reply->substr(0, cut));
        break;
    case TUdpMisbehaviour::OtherSender:
        other_.SendTo(request.From, *reply);
        break;
    }
}
