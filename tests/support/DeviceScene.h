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

class TDeviceScene {
public:
    // longLines: the peers answer every request with a line far longer than
    // any device's reply instead of echoing it.
    explicit TDeviceScene(bool longLines);

private:
    TPtyPair pair_;
    TPtyModemLines lines_;
    THostilePty pty_;
    THostileTcpPeer tcp_;
    THostileUdpPeer udp_;
    TFakePortSpaceScope ports_;
    TFakeD2xx ftdi_;
};
