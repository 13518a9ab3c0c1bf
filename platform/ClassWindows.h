// Messages to the top-level window of another program, found by its window
// class. A replaceable transport carries them; the desktop's own is a local
// socket per window class in the user's runtime folder, which the receiving
// program listens on: each message is one record of 20 bytes, the message
// number (32 bits), wParam (64 bits) and lParam (64 bits, signed), all
// little-endian. No window of the class: the message goes nowhere.
#pragma once

#include "platform/Messages.h"
#include "platform/SysTypes.h"

#include <QByteArray>

class TWindowMessageTransport {
public:
    virtual ~TWindowMessageTransport() = default;
    // True when a window of the class took the message.
    virtual bool Send(const AnsiString& windowClass, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

// The transport while set (tests); nullptr restores the local sockets.
void SetWindowMessageTransport(TWindowMessageTransport* transport);
// Main thread only; waits at most a quarter second for a receiver that does
// not read.
bool SendMessageToClass(const AnsiString& windowClass, UINT msg, WPARAM wParam, LPARAM lParam);

// Where a window of the class listens: "zentrika-windows/<class>" in the
// user's runtime folder (platform/RuntimeFolder.h); empty without one. A
// listener of another account's there takes no message.
QString WindowClassSocketPath(const AnsiString& windowClass);
// The record of one message.
QByteArray WindowMessageRecord(UINT msg, WPARAM wParam, LPARAM lParam);
