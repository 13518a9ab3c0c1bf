// Serial lines with modem lines, which a pseudo-terminal lacks: a test puts
// a device model behind a device path, sees what the program does with DTR,
// RTS and the break state, sets CTS, DSR, RI and DCD, exchanges bytes and
// raises line events. The model is shared with the line the program opened
// and may be used from the test's threads.
#pragma once

#include "platform/SerialLine.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class TFakeLineDevice {
public:
    // What the program set.
    bool Dtr() const;
    bool Rts() const;
    bool Break() const;
    TLineSettings Settings() const;
    std::vector<Integer> Escapes() const;   // every escape function, in order
    std::string Received() const;           // what the program wrote
    bool IsOpen() const;
    Integer Opens() const;

    // What the device does.
    void SetModem(Cardinal msBits);   // MS_ bits; raises the events of the changed lines
    // Raises EV_RXCHAR, and EV_RXFLAG when the event character is among the bytes.
    void Send(std::string_view bytes);
    void Raise(Cardinal events, Cardinal errors = 0);
    // Escape functions and status reads fail (a line control error).
    void SetFailing(bool failing);
    Cardinal Modem() const;           // the MS_ bits the device drives now
    // Called after every escape function, on the program's thread.
    std::function<void(TFakeLineDevice&)> OnControl;
    // Called with the bytes of every write, on the program's thread.
    std::function<void(TFakeLineDevice&, std::string_view)> OnWrite;
    // Called before every read of the status lines, on the program's thread.
    std::function<void(TFakeLineDevice&)> OnStatus;

private:
    friend class TFakeLine;
    friend class TFakeSerialLines;
    friend class TFakeUart;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool dtr_ = false, rts_ = false, break_ = false, failing_ = false, open_ = false;
    Integer opens_ = 0;
    Cardinal modem_ = 0;
    Cardinal events_ = 0;
    Cardinal errors_ = 0;
    Integer interrupts_ = 0;
    TLineSettings settings_;
    std::vector<Integer> escapes_;
    std::string toProgram_, fromProgram_;
    std::string unseen_;   // sent since the program's last event
};

// Puts fake devices behind device paths while it exists; other paths open
// the system's lines.
class TFakeSerialLines {
public:
    TFakeSerialLines();
    ~TFakeSerialLines();
    TFakeSerialLines(const TFakeSerialLines&) = delete;
    TFakeSerialLines& operator=(const TFakeSerialLines&) = delete;

    std::shared_ptr<TFakeLineDevice> Add(const AnsiString& devicePath);

private:
    std::shared_ptr<std::vector<std::pair<AnsiString, std::shared_ptr<TFakeLineDevice>>>> devices_;
};
