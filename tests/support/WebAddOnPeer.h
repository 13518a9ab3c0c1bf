// The web-server add-on's side of the front panel's link, as tests speak it:
// a listener on the link's local socket of a fresh number that takes the program's
// connection and exchanges lines with it. Every wait runs the main thread's
// event loop, so the window answers the requests it is handed, and ends at a
// generous deadline.
#pragma once

#include "platform/SysTypes.h"

#include <QByteArray>

#include <optional>
#include <vector>

class TWebAddOnPeer {
public:
    // An add-on of this user writes its key for the link and proves itself
    // on every connection (platform/WebLinkKey.h); a stand-in that took the
    // socket first knows no key and speaks at once.
    enum TKind { OurAddOn, StandIn };
    explicit TWebAddOnPeer(TKind kind = OurAddOn);
    ~TWebAddOnPeer();
    TWebAddOnPeer(const TWebAddOnPeer&) = delete;
    TWebAddOnPeer& operator=(const TWebAddOnPeer&) = delete;

    Integer Port() const { return port_; }
    // Waits for the program to connect and, as our add-on, answers its
    // challenge and checks the program's answer to its own; false at the
    // deadline or when the program's proof is wrong.
    bool Accept(int timeoutMs = 10000);
    // The program proved itself on the last connection accepted.
    bool ProgramProven = false;
    // What the program proven there writes into its action links and forms.
    AnsiString ActionKey;
    bool Connected() const { return connection_ >= 0; }
    // Sends bytes as they are, or a line with "\r\n".
    bool Send(const AnsiString& bytes);
    bool SendLine(const AnsiString& line) { return Send(line + "\r\n"); }
    // A line without its "\r\n"; nothing at the deadline or when the program
    // closed the connection.
    std::optional<AnsiString> ReadLine(int timeoutMs = 10000);
    // Whether the program closed the connection (within the time).
    bool ClosedByProgram(int timeoutMs = 10000);
    // The page of an "FPL=" request: its line count, then the lines; the
    // request's closing line is sent.
    std::optional<std::vector<AnsiString>> RequestPage(const AnsiString& page, const AnsiString& detailId = {});
    void Disconnect();
    // Runs the event loop until the condition holds or the deadline passes.
    template <class F>
    static bool WaitFor(F condition, int timeoutMs = 10000);

private:
    int listener_ = -1;
    int connection_ = -1;
    Integer port_ = 0;
    QByteArray key_;
    AnsiString received_;
    static void ProcessEventsFor(int ms);
};

template <class F>
bool TWebAddOnPeer::WaitFor(F condition, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        if (condition())
            return true;
        ProcessEventsFor(5);
    }
    return condition();
}
