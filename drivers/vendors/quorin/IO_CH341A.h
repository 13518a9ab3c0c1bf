// A circuit's direct access to one function of the CH341A bridge chip's
// library: on each falling edge of the clock input the chosen function is
// called once with arguments from the parameter pins, and its results go to
// the result pins. Lengths taken from the pins are limited to the exchange
// buffer (reads) or to the "$w" text (writes), and a function whose entry
// the library lacks is a failed call.
#pragma once

#include "drivers/vendors/quorin/CH341Device.h"
#include "hardware/framework/DeviceFields.h"

#include <array>
#include <vector>

// What a call takes from the parameter pins: n(wa), n(wb), n(wc), "$w".
struct TCH341ARequest {
    Integer A = 0;
    Integer B = 0;
    Integer C = 0;
    AnsiString Text;
};

// What a call gives back: its success, the buffer and the count of its
// bytes that are the result, a 32-bit status, one byte read.
struct TCH341AExchange {
    static constexpr Cardinal BufferSize = 1000;
    std::array<Byte, BufferSize> Buffer{};
    Cardinal Length = 0;
    Cardinal Status = 0;
    Byte Value = 0;
    bool Ok = false;
};

// A count of bytes to read, limited to the exchange buffer.
Cardinal CH341AReadLength(Integer n);
// A count of bytes of the text to write, limited to the text.
Cardinal CH341AWriteLength(Integer n, const AnsiString& text);

// "wa".."wd", "$w", "Clock" (component inputs); "ra".."rd", "$r", "Error".
class TCH341APort : public TIOPort {
    ZK_CLASS(TCH341APort, TIOPort)

public:
    enum : Integer { wa, wb, wc, wd, TextIn, Clock, ra, rb, rc, rd, TextOut, Error, PinCount };
    static constexpr Integer Functions = 22;

    TCH341APort();
    Integer FunctionIndex = 0;
    // On a falling edge of the clock: the function called, its results set.
    void MachEsJetzt() override;
    // The results of a call of the function: ra..rd, "$r" and ERR as the
    // function gives them from what the library answered.
    void PutResults(Integer function, const TCH341AExchange& exchange);
};

class TCH341A : public TCH341Device {
    ZK_ROW_BASE_CLASS(TCH341A, TCH341Device, Row() ? &Row()->Class : nullptr)

public:
    TCH341A();
    explicit TCH341A(const TDeviceRow& row);

    Integer FunctionIndex = 0;   // 0..21

    TCH341APort& Port() const { return static_cast<TCH341APort&>(*Ports[0]); }
    void SetFunctionIndex(Integer index);
    std::span<const TDeviceField> Fields() const override;
};

// The chip functions' names, by function index.
const std::vector<AnsiString>& CH341AFunctionList(const TIOPort& device);

std::vector<const TDeviceRow*> CH341ARows();
