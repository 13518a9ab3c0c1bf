// The fake D2XX backend of the FTDI board tests: boards attached by
// description and serial number, each with a byte queue each way, its line
// and bit-mode settings as the program set them, statuses injected per call,
// unplugging mid-run, and the log of every open and close. While it lives the
// layer loads it (and nothing else); its end unloads the layer.
//
//   TFakeD2xx ftdi;
//   TFakeD2xxBoard& board = ftdi.Attach("USB <-> Serial", "FT1");
//   board.Answer({0x02, 'I', 0x03}, {0x02, 'I', 0x41, 0x03});
//   ... the driver runs ...
//   EXPECT_EQ(board.Written, (TFakeBytes{...}));
//   EXPECT_EQ(ftdi.HandleFault(), "");
#pragma once

#include "drivers/vendors/ftdi/D2xx.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using TFakeBytes = std::vector<std::uint8_t>;

struct TFakeD2xxBoard {
    std::string Description;
    std::string SerialNumber;
    bool Plugged = true;

    // What the program wrote, every write appended.
    TFakeBytes Written;
    // What the program reads next; a read takes at once what is there, up to
    // the bytes it asks for.
    std::deque<std::uint8_t> Replies;
    // Each write of exactly the request queues the reply (every time).
    std::vector<std::pair<TFakeBytes, TFakeBytes>> Answers;
    void Answer(const TFakeBytes& request, const TFakeBytes& reply) { Answers.emplace_back(request, reply); }
    void Reply(const TFakeBytes& bytes) { Replies.insert(Replies.end(), bytes.begin(), bytes.end()); }

    // The settings as the program left them.
    ULONG BaudRate = 9600;
    UCHAR Bits = FT_BITS_8;
    UCHAR StopBits = FT_STOP_BITS_1;
    UCHAR Parity = FT_PARITY_NONE;
    USHORT Flow = FT_FLOW_NONE;
    UCHAR Xon = 0x11;
    UCHAR Xoff = 0x13;
    UCHAR EventChar = 0, EventEnabled = 0, ErrorChar = 0, ErrorEnabled = 0;
    ULONG ReadTimeout = 0;
    ULONG WriteTimeout = 0;
    UCHAR Latency = 16;
    UCHAR BitMask = 0;
    UCHAR BitMode = FT_BITMODE_RESET;
    // The levels FT_GetBitMode reads.
    UCHAR Pins = 0;

    // The calls on this board's handles without the handle, in order:
    // "FT_SetBaudRate(38400)", "FT_Purge(3)", "FT_Write(02 49 03)".
    std::vector<std::string> Calls;
};

class TFakeD2xx {
public:
    // Installs itself as what the layer loads.
    TFakeD2xx();
    ~TFakeD2xx();
    TFakeD2xx(const TFakeD2xx&) = delete;
    TFakeD2xx& operator=(const TFakeD2xx&) = delete;

    // The library missing: loading finds nothing while it is set.
    bool Missing = false;

    // Appends a board at the next D2XX index.
    TFakeD2xxBoard& Attach(const std::string& description, const std::string& serialNumber = "");
    TFakeD2xxBoard& Board(std::size_t index) { return *boards_.at(index); }
    std::size_t BoardCount() const { return boards_.size(); }
    // Unplugs a board: it leaves the list, and every call on a handle of it
    // then fails with FT_IO_ERROR.
    void Unplug(std::size_t index);
    // Plugs an unplugged board in again, at the end of the list.
    void Replug(std::size_t index);

    // The next times calls of the named D2XX function ("FT_Open",
    // "FT_ListDevices", ...) answer status without doing anything.
    void Fail(const std::string& call, FT_STATUS status, int times = 1);

    // Every open and close in order: "open 1 board 0", "close 1".
    std::vector<std::string> HandleLog;
    // Empty when every handle opened was closed exactly once; otherwise what
    // is wrong ("handle 2 not closed", "handle 1 closed 2 times").
    std::string HandleFault() const;
    // Handles open now.
    int OpenHandles() const;

    // The backend the layer talks to (made by the hook's finder).
    class TBackend;

private:
    struct THandleState {
        std::size_t Board = 0;
        int Closes = 0;
    };
    FT_STATUS Injected(const std::string& call);

    std::vector<std::unique_ptr<TFakeD2xxBoard>> boards_;
    std::vector<std::size_t> order_;   // the attached boards in D2XX index order
    std::map<std::uintptr_t, THandleState> handles_;
    std::uintptr_t nextHandle_ = 1;
    std::map<std::string, std::deque<FT_STATUS>> failures_;
    std::unique_ptr<TD2xxHook> hook_;
};
