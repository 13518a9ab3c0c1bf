// Where this test executable's connections and datagrams go: never off
// loopback (LoopbackOnly.cpp). The device scene points all of
// them at its own peers instead, whatever address a record names.
#pragma once

#include "platform/SysTypes.h"

// From now on every TCP connection goes to 127.0.0.1:tcpPort and every UDP
// connection and datagram to 127.0.0.1:udpPort (0: as addressed).
void RedirectToLoopback(Word tcpPort, Word udpPort);
