// The Modbus frames every Modbus device and request list sends and expects:
// the function payloads (PDU), the TCP header (MBAP), the RTU frame with its
// CRC and the ASCII frame with its LRC, and the decoding of a reply. Bytes
// travel in std::string (each char one byte 0..255). A reply is outside
// bytes: it is checked against its length, its function code, its byte count
// and the quantity asked for before one value is taken from it.
#pragma once

#include "platform/DeviceBytes.h"
#include "platform/SysTypes.h"

#include <atomic>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Modbus {

constexpr Byte ExceptionBit = 0x80;
// A PDU is at most 253 bytes; a TCP frame adds the 7 header bytes.
constexpr std::size_t MaxPdu = 253;
constexpr std::size_t MaxTcpFrame = 260;
constexpr std::size_t MbapSize = 7;
// An ASCII line: ":", two characters for each of up to 256 bytes, CR LF.
constexpr std::size_t MaxAsciiLine = 1 + 2 * 256 + 2;

// The function codes the devices and lists speak.
bool IsKnownFunction(Byte code);
bool IsReadFunction(Byte code);   // 1 .. 4

// Request PDUs; an empty result when the request does not fit a frame (a
// quantity the byte count cannot carry). The PDUs of several values are
// written into the caller's string, whose storage is kept: a caller that
// keeps its string builds them without allocating (the others always fit
// a string's own storage).
// Codes 1 .. 4: address and quantity.
std::string ReadPdu(Byte code, Word address, Word quantity);
// Codes 5 and 6: address and value.
std::string SinglePdu(Byte code, Word address, Word value);
// Code 15: coil i (on when not 0) is bit (i mod 8) of byte (i div 8);
// unused bits are 0.
void CoilsPdu(Word address, std::span<const Word> coils, std::string& pdu);
// Code 16: the registers high byte first.
void RegistersPdu(Word address, std::span<const Word> registers, std::string& pdu);

// The TCP frame: transaction, protocol 0, length, unit, PDU (one write).
std::string TcpFrame(Word transaction, Byte unit, std::string_view pdu);
// The CRC-16 of the Modbus standard (seed FFFFh, reflected A001h).
Word Crc(std::string_view bytes);
// Unit, PDU, CRC low byte first.
std::string RtuFrame(Byte unit, std::string_view pdu);
// The two's complement of the 8-bit sum.
Byte Lrc(std::string_view bytes);
// ":" + two upper-case hex digits per byte of unit and PDU + LRC + CR LF.
std::string AsciiFrame(Byte unit, std::string_view pdu);

// The byte count of the answer to a read (codes 1 .. 4) of that quantity.
Byte ReadByteCount(Byte function, Integer quantity);
// Whether a reply PDU of the request's function carries what the answer to
// the request PDU carries: a read's byte count, a write's echo (address and
// value or quantity); an exception always. On a serial line, where a reply
// names no request, one that does not is another request's late answer.
bool Fits(std::string_view request, std::string_view reply);
// How long after a read on a serial line went out its answer is still
// looked for once it was given up before a byte of it came (a reply 3 s
// late and the steps that read it): a read of the same unit, function and
// byte count (whose answer no frame tells from it) is not asked meanwhile,
// unless the answer came. No description gives a time.
constexpr Cardinal OwedAnswerMs = 3550;

// How many PDU bytes follow the function byte and the byte after it, from
// those two bytes: 0 after an exception function, the byte count for codes
// 1 .. 4, 3 for codes 5, 6, 15, 16; -1 for any other function.
int PduRest(Byte function, Byte second);

// One TCP frame at the start of the bytes.
struct TTcpReply {
    Word Transaction = 0;
    Byte Unit = 0;
    std::string_view Pdu;   // within the bytes split
};
enum class TSplit { Frame, Incomplete, Invalid };
// Frame: the first frame, and consumed its size. Incomplete: more bytes may
// complete it. Invalid: the header is not a Modbus header (protocol not 0,
// a length below 2 or above what a frame can hold).
TSplit SplitTcp(std::string_view bytes, TTcpReply& reply, std::size_t& consumed);
// An RTU frame (unit, PDU, CRC): the PDU when the length fits the function
// and, with checkCrc, the CRC is right.
std::optional<std::string> RtuPdu(std::string_view frame, bool checkCrc);
// An ASCII line (":" up to CR LF, the CR LF may be missing): the unit and PDU
// bytes when every pair is hexadecimal, the length fits the function and,
// with checkLrc, the LRC is right.
std::optional<std::string> AsciiBytes(std::string_view line, bool checkLrc);

// The frames on a TCP connection, an RTU line or an ASCII line (the request
// lists' third kind).
enum class TFrameKind : Byte { Tcp, Rtu, Ascii };
// The request's frame (the transaction travels in a TCP frame only), written
// into the caller's string, whose storage is kept (TCP and RTU).
void RequestFrame(TFrameKind kind, Word transaction, Byte unit, std::string_view pdu, TDeviceBytes& frame);
// Whose reply a request awaits: a TCP reply carries the transaction, an RTU
// or ASCII reply only the unit and the function (bit 7 set in an exception).
struct TRequestKey {
    Word Transaction = 0;
    Byte Unit = 0;
    Byte Function = 0;
};
// The reply to the request of that key from the bytes received so far: the
// one pairing of every Modbus device and request list.
// Frame: its PDU (into the caller's string, whose storage is reused), and the
// bytes it took leave the buffer. Incomplete: more bytes may complete it.
// Invalid: no reply of the kind starts so (an RTU frame with a wrong CRC, an
// ASCII line with a wrong LRC, unless checkSum is off; an ASCII line not
// starting with ":" or longer than any). A whole frame of another request (a
// TCP frame of another transaction, an RTU or ASCII frame of another unit or
// function: the late reply of an earlier request) is taken from the buffer
// and dropped; foreign then tells so.
TSplit TakeReply(TFrameKind kind, std::string& bytes, const TRequestKey& key, std::string& pdu, bool& foreign,
                 bool checkSum = true);
// The first whole frame on an RTU or ASCII line, whoever it answers: its
// unit and PDU, and its bytes leave the buffer (Incomplete and Invalid as
// for TakeReply).
TSplit TakeFrame(TFrameKind kind, std::string& bytes, Byte& unit, std::string& pdu, bool checkSum = true);

// The decoded reply to a request of that function and quantity.
struct TReply {
    enum TStatus { Valid, Exception, Invalid };
    TStatus Status = Invalid;
    Byte ExceptionCode = 0;
    // 1, 2: quantity bits (0 or 1); 3, 4: quantity registers; 5: the echoed
    // coil (1 for FF00h); 6: the echoed value; 15, 16: the low byte of the
    // echoed quantity.
    std::vector<Word> Values;
};
// Valid only when the function byte is the request's, the length is the one
// the function needs and, for codes 1 .. 4, the byte count is the one the
// quantity needs and present in full. The reply is written whole; the
// storage of its values is kept, so a caller that keeps its reply decodes
// without allocating.
void DecodeReply(std::string_view pdu, Byte function, Integer quantity, TReply& reply);

// A program-wide transaction counter: incremented before every request, the
// value after 30000 is 1. Any thread may take the next value; each taker
// gets one of its own.
class TTransactionCounter {
public:
    Word Next();
    Integer Current() const { return value_.load(std::memory_order_relaxed); }
    void Reset() { value_.store(0); }

private:
    std::atomic<Integer> value_{0};
};

} // namespace Modbus
