// What every device class talks to, present in this process: a
// pseudo-terminal on every COM number whose peer echoes or answers long lines,
// TCP and UDP peers on loopback that every connection and datagram goes to
// (LoopbackOnly), fake D2XX boards and the simulated port space. Every fake
// vendor library and control is in the driver bench's folder of them
// (FakeLibraryFolder(EveryFakeLibrary)), where its ComPorts.ini goes.
#pragma once

#include "fakes/FakeD2xx.h"
#include "fakes/FakePortSpace.h"
#include "fakes/PtyPair.h"
#include "support/HostilePty.h"
#include "support/HostileTcpPeer.h"
#include "support/HostileUdpPeer.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TDeviceScene {
public:
    // A device's own replies where an echo answers it nothing: the line's,
    // given once (not twice as the echo is), and the datagrams'. The peers
    // still log what they took.
    struct TAnswers {
        THostilePty::TAnswer Line;
        THostileUdpPeer::TAnswer Datagram;
    };

    // longLines: the peers answer every request with a line far longer than
    // any device's reply instead of echoing it.
    explicit TDeviceScene(bool longLines, const TAnswers& answers = {});

    // What the peers took since the last call, in the order each took it,
    // once they took what waits: "line <hex>" for the pseudo-terminal's
    // bytes, "tcp <hex>" for a request cut from a connection's bytes,
    // "udp <hex>" for a datagram, and the writes to the D2XX boards.
    std::vector<std::string> Sent();
    // Waits until the peers took what the devices sent them and their
    // answers are on the way back (the devices' lines stay open).
    void Settle();
    // The escape functions (DTR, RTS, break) the lines opened on the
    // pseudo-terminal took since the last call; the first call starts
    // keeping them.
    std::vector<Integer> Escapes() { return lines_.TakeEscapes(); }
    // The writes to the D2XX boards of that description since the last
    // call, each "FT_Write(<hex>)"; Sent() no longer gives them.
    std::vector<std::string> BoardWrites(const std::string& description);

    struct TPeerLog {
        std::mutex Lock;
        std::vector<std::string> Entries;
        void Add(const char* peer, const std::string& bytes);
        std::size_t Size();
    };

private:
    std::shared_ptr<TPeerLog> log_ = std::make_shared<TPeerLog>();
    TPtyPair pair_;
    TPtyModemLines lines_;
    THostilePty pty_;
    THostileTcpPeer tcp_;
    THostileUdpPeer udp_;
    TFakePortSpaceScope ports_;
    TFakeD2xx ftdi_;
};
