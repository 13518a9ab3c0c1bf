/*
 * Builds Modbus requests and takes replies apart for TCP, RTU and ASCII framing. A request is
 * first made as a PDU, the function byte with its data, and RequestFrame wraps it for the line.
 * Received bytes collect in the caller's string, from which TakeReply removes frames until one
 * answers the request; DecodeReply then turns its PDU into values. Lengths on the receiving side
 * come from PduRest, which knows the layout of replies, so these functions cannot take requests
 * apart. Apart from the transaction counter, nothing is remembered between calls.
 */
#include "hardware/links/ModbusFrame.h"

#include "hardware/framework/IO_Port.h"
#include "platform/AnsiText.h"

namespace Modbus {

namespace {

void PutWord(std::string& bytes, Word value)
{
    // High byte first, as Modbus sends its words: 0x1234 becomes 12 34. Only the RTU checksum goes
    // the other way round.
    bytes += static_cast<char>(value >> 8);
    bytes += static_cast<char>(value & 0xFF);
}

Byte At(std::string_view bytes, std::size_t i)
{
    return static_cast<Byte>(bytes[i]);
}

Word WordAt(std::string_view bytes, std::size_t i)
{
    // Neither index is checked; the caller must know that i + 1 lies within the bytes.
    return static_cast<Word>(At(bytes, i) << 8 | At(bytes, i + 1));
}

// The length of a PDU that starts with these bytes, or 0 when its function
// is unknown or the bytes are too few to tell.
std::size_t PduLength(std::string_view pdu)
{
    if (pdu.size() < 2)
        return 0;
    const int rest = PduRest(At(pdu, 0), At(pdu, 1));
    // A read reply that starts 03 04 has 2 + 4 = 6 bytes. A known length is at least 2, which
    // leaves 0 free to mean unknown.
    return rest < 0 ? 0 : 2 + static_cast<std::size_t>(rest);
}

} // namespace

bool IsKnownFunction(Byte code)
{
    return (code >= 1 && code <= 6) || code == 15 || code == 16;
}

bool IsReadFunction(Byte code)
{
    return code >= 1 && code <= 4;
}

std::string ReadPdu(Byte code, Word address, Word quantity)
{
    std::string pdu(1, static_cast<char>(code));
    PutWord(pdu, address);
    PutWord(pdu, quantity);
    return pdu;
}

std::string SinglePdu(Byte code, Word address, Word value)
{
    std::string pdu(1, static_cast<char>(code));
    PutWord(pdu, address);
    PutWord(pdu, value);
    return pdu;
}

void CoilsPdu(Word address, std::span<const Word> coils, std::string& pdu)
{
    pdu.clear();
    // Rounded up to whole bytes: 10 coils need 2.
    const std::size_t count = (coils.size() + 7) / 8;
    // Six bytes precede the coil bits: function, address, quantity and byte count. A list that is
    // too long leaves pdu empty, which is how the caller can tell.
    if (coils.size() > 0xFFFF || 6 + count > MaxPdu)
        return;
    pdu += '\x0F';
    PutWord(pdu, address);
    PutWord(pdu, static_cast<Word>(coils.size()));
    pdu += static_cast<char>(count);
    pdu.append(count, '\0');
    // Taken after the append, which may move the string's storage.
    char* const bits = pdu.data() + 6;
    // The lowest bit comes first, so coil 9 is bit 1 of the second byte. The bytes start as zeros,
    // so only set coils are written.
    for (std::size_t i = 0; i < coils.size(); ++i)
        if (coils[i] != 0)
            bits[i / 8] = static_cast<char>(static_cast<Byte>(bits[i / 8]) | 1u << (i % 8));
}

void RegistersPdu(Word address, std::span<const Word> registers, std::string& pdu)
{
    pdu.clear();
    // Too long a list leaves pdu empty, as in CoilsPdu. Three registers make 6 + 6 = 12 bytes.
    if (6 + 2 * registers.size() > MaxPdu)
        return;
    pdu += '\x10';
    PutWord(pdu, address);
    PutWord(pdu, static_cast<Word>(registers.size()));
    pdu += static_cast<char>(2 * registers.size());
    for (const Word value : registers)
        PutWord(pdu, value);
}

std::string TcpFrame(Word transaction, Byte unit, std::string_view pdu)
{
    TDeviceBytes frame;
    RequestFrame(TFrameKind::Tcp, transaction, unit, pdu, frame);
    return std::string(frame.View());
}

Word Crc(std::string_view bytes)
{
    Word crc = 0xFFFF;
    for (const char c : bytes)
        crc = Crc16ModbusStep(static_cast<Byte>(c), crc);
    return crc;
}

std::string RtuFrame(Byte unit, std::string_view pdu)
{
    TDeviceBytes frame;
    RequestFrame(TFrameKind::Rtu, 0, unit, pdu, frame);
    return std::string(frame.View());
}

Byte Lrc(std::string_view bytes)
{
    Byte sum = 0;
    for (const char c : bytes)
        sum = static_cast<Byte>(sum + static_cast<Byte>(c));
    // The negated sum makes the total including the LRC 0 modulo 256: 01 and 03 add up to 04,
    // which gives FC.
    return static_cast<Byte>(-sum);
}

std::string AsciiFrame(Byte unit, std::string_view pdu)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string bytes(1, static_cast<char>(unit));
    bytes += pdu;
    // Computed over the binary unit and PDU, before they become hex digits.
    bytes += static_cast<char>(Lrc(bytes));
    std::string line = ":";
    for (const char c : bytes) {
        line += Hex[static_cast<Byte>(c) >> 4];
        line += Hex[static_cast<Byte>(c) & 0xF];
    }
    return line + "\r\n";
}

Byte ReadByteCount(Byte function, Integer quantity)
{
    // Functions 1 and 2 pack eight values into a byte, the others use two bytes each: a quantity
    // of 10 gives 2 or 20.
    return static_cast<Byte>(function <= 2 ? (quantity + 7) / 8 : 2 * quantity);
}

bool Fits(std::string_view request, std::string_view reply)
{
    // Five request bytes are needed: the function and the two words compared below.
    if (reply.empty() || request.size() < 5)
        return false;
    if ((Byte(reply[0]) & ExceptionBit) != 0)
        return true;
    const Byte function = Byte(request[0]);
    if (IsReadFunction(function))
        return reply.size() >= 2 && Byte(reply[1]) == ReadByteCount(function, Byte(request[3]) << 8 | Byte(request[4]));
    // A write's reply repeats the four bytes after the function, the address and the value or
    // quantity, and must end there.
    return reply.substr(1) == request.substr(1, 4);
}

int PduRest(Byte function, Byte second)
{
    // The second byte is the exception code and ends the PDU.
    if (function & ExceptionBit)
        return 0;
    // The second byte is the number of data bytes that follow.
    if (IsReadFunction(function))
        return second;
    // The second byte is the high half of the address; its low half and one word remain.
    if (function == 5 || function == 6 || function == 15 || function == 16)
        return 3;
    return -1;
}

TSplit SplitTcp(std::string_view bytes, TTcpReply& reply, std::size_t& consumed)
{
    if (bytes.size() < 6)
        return TSplit::Incomplete;
    const Word length = WordAt(bytes, 4);
    // The length counts the unit and the PDU, so a unit with a bare function byte, 2, is the least
    // accepted.
    if (WordAt(bytes, 2) != 0 || length < 2 || length > MaxPdu + 1)
        return TSplit::Invalid;
    if (bytes.size() < 6u + length)
        return TSplit::Incomplete;
    reply.Transaction = WordAt(bytes, 0);
    reply.Unit = At(bytes, 6);
    reply.Pdu = bytes.substr(MbapSize, length - 1u);
    // The length field does not count the six bytes up to its own end: a length of 5 makes a frame
    // of 11.
    consumed = 6u + length;
    return TSplit::Frame;
}

std::optional<std::string> RtuPdu(std::string_view frame, bool checkCrc)
{
    // The shortest frame is a unit, a PDU of two bytes and two CRC bytes.
    if (frame.size() < 5)
        return std::nullopt;
    const std::string_view pdu = frame.substr(1, frame.size() - 3);
    // The length must match exactly, so an unknown function or surplus bytes fail even when
    // checkCrc is false.
    if (PduLength(pdu) != pdu.size())
        return std::nullopt;
    const Word crc = Crc(frame.substr(0, frame.size() - 2));
    if (checkCrc && (At(frame, frame.size() - 2) != (crc & 0xFF) || At(frame, frame.size() - 1) != crc >> 8))
        return std::nullopt;
    return std::string(pdu);
}

void RequestFrame(TFrameKind kind, Word transaction, Byte unit, std::string_view pdu, TDeviceBytes& frame)
{
    frame.Clear();
    if (kind == TFrameKind::Ascii) {
        frame.AppendBytes(AsciiFrame(unit, pdu));
        return;
    }
    frame.Reserve(MbapSize + pdu.size());
    const auto putWord = [&frame](Word value) { frame.Append(Byte(value >> 8)).Append(Byte(value & 0xFF)); };
    if (kind == TFrameKind::Tcp) {
        putWord(transaction);
        // The protocol identifier, which SplitTcp also requires to be 0.
        putWord(0);
        // The unit is counted too: a PDU of 5 bytes gives 6.
        putWord(static_cast<Word>(pdu.size() + 1));
        frame.Append(unit).AppendBytes(pdu);
        return;
    }
    frame.Append(unit).AppendBytes(pdu);
    // Must be computed before its own two bytes are appended. The low byte then goes first, where
    // RtuPdu expects it.
    const Word crc = Crc(frame.View());
    frame.Append(Byte(crc & 0xFF)).Append(Byte(crc >> 8));
}

TSplit TakeFrame(TFrameKind kind, std::string& bytes, Byte& unit, std::string& pdu, bool checkSum)
{
    // Bytes are removed only together with a complete frame; Incomplete and Invalid leave them to
    // the caller. Any kind but Ascii is treated as RTU, so TCP input must go through SplitTcp.
    if (kind == TFrameKind::Ascii) {
        if (bytes.empty())
            return TSplit::Incomplete;
        if (bytes[0] != ':')
            return TSplit::Invalid;
        const std::size_t end = bytes.find("\r\n");
        // Without a line end more input is awaited, but only until the text reaches MaxAsciiLine.
        if (end == std::string::npos)
            return bytes.size() < MaxAsciiLine ? TSplit::Incomplete : TSplit::Invalid;
        const auto line = AsciiBytes(std::string_view(bytes).substr(0, end + 2), checkSum);
        if (!line)
            return TSplit::Invalid;
        bytes.erase(0, end + 2);
        unit = At(*line, 0);
        // Copies from position 1 on, which leaves out the unit.
        pdu.assign(*line, 1);
        return TSplit::Frame;
    }
    // The length follows from the function byte and the byte after it.
    if (bytes.size() < 3)
        return TSplit::Incomplete;
    const int rest = PduRest(At(bytes, 1), At(bytes, 2));
    if (rest < 0)
        return TSplit::Invalid;
    // Unit, function, second byte and two CRC bytes make 5. A reply with two registers has 4 as
    // its second byte and so 9 bytes in all.
    const std::size_t length = 5 + static_cast<std::size_t>(rest);
    if (bytes.size() < length)
        return TSplit::Incomplete;
    const auto frame = RtuPdu(std::string_view(bytes).substr(0, length), checkSum);
    if (!frame)
        return TSplit::Invalid;
    unit = At(bytes, 0);
    pdu = *frame;
    bytes.erase(0, length);
    return TSplit::Frame;
}

TSplit TakeReply(TFrameKind kind, std::string& bytes, const TRequestKey& key, std::string& pdu, bool& foreign,
                 bool checkSum)
{
    if (kind != TFrameKind::Tcp) {
        for (;;) {
            Byte unit = 0;
            const TSplit split = TakeFrame(kind, bytes, unit, pdu, checkSum);
            if (split != TSplit::Frame)
                return split;
            // The exception bit is masked out, so an error reply 83 still answers function 3.
            if (unit == key.Unit && (At(pdu, 0) & ~ExceptionBit) == key.Function)
                return TSplit::Frame;
            // Only ever set here, so the caller must clear it beforehand. On this path pdu may
            // also be left holding the skipped frame's bytes.
            foreign = true;
        }
    }
    for (;;) {
        TTcpReply reply;
        std::size_t consumed = 0;
        const TSplit split = SplitTcp(bytes, reply, consumed);
        if (split != TSplit::Frame)
            return split;
        const bool ours = reply.Transaction == key.Transaction;
        // Copied before the erase below removes the frame; a foreign frame leaves pdu untouched.
        if (ours)
            pdu.assign(reply.Pdu);
        bytes.erase(0, consumed);
        if (ours)
            return TSplit::Frame;
        foreign = true;
    }
}

std::optional<std::string> AsciiBytes(std::string_view line, bool checkLrc)
{
    if (line.empty() || line[0] != ':')
        return std::nullopt;
    line.remove_prefix(1);
    if (const auto end = line.find("\r\n"); end != std::string_view::npos)
        line = line.substr(0, end);
    // Eight digits are the four bytes of the shortest line: unit, a PDU of two bytes and the LRC.
    if (line.size() % 2 != 0 || line.size() < 8)
        return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < line.size(); i += 2) {
        const int high = AnsiHexDigit(line[i]);
        const int low = AnsiHexDigit(line[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high << 4 | low);
    }
    // Unit, PDU, LRC: the LRC makes the sum of all of them 0.
    const std::string_view pdu = std::string_view(bytes).substr(1, bytes.size() - 2);
    if (PduLength(pdu) != pdu.size())
        return std::nullopt;
    if (checkLrc && Lrc(bytes) != 0)
        return std::nullopt;
    // Drops the LRC, so the result is the unit followed by the PDU.
    bytes.pop_back();
    return bytes;
}

void DecodeReply(std::string_view pdu, Byte function, Integer quantity, TReply& reply)
{
    // Set first, so each early return below reports Invalid with no values left from an earlier
    // reply.
    reply.Status = TReply::Invalid;
    reply.ExceptionCode = 0;
    reply.Values.clear();
    if (pdu.size() < 2)
        return;
    const Byte code = At(pdu, 0);
    if (code == (function | ExceptionBit)) {
        if (pdu.size() == 2) {
            reply.Status = TReply::Exception;
            reply.ExceptionCode = At(pdu, 1);
        }
        return;
    }
    // Past this test the PDU has its full length, so the fixed offsets used for the write
    // functions, up to 4, exist.
    if (code != function || quantity < 0 || PduLength(pdu) != pdu.size())
        return;
    const auto count = static_cast<std::size_t>(quantity);
    if (function == 1 || function == 2) {
        // The byte count must suit the quantity asked for: 10 coils need exactly 2.
        if (At(pdu, 1) != (count + 7) / 8)
            return;
        reply.Values.reserve(count);
        for (std::size_t k = 0; k < count; ++k)
            reply.Values.push_back(At(pdu, 2 + k / 8) >> (k % 8) & 1);
    } else if (function == 3 || function == 4) {
        if (At(pdu, 1) != 2 * count)
            return;
        reply.Values.reserve(count);
        for (std::size_t k = 0; k < count; ++k)
            reply.Values.push_back(WordAt(pdu, 2 + 2 * k));
    } else if (function == 5) {
        // A coil that is on is reported as FF 00, so the lowest bit of the first value byte is 1.
        reply.Values.push_back(At(pdu, 3) & 1);
    } else if (function == 6) {
        reply.Values.push_back(WordAt(pdu, 3));
    } else {
        // Only functions 15 and 16 get here, since an unknown one has no PduLength.
        reply.Values.push_back(At(pdu, 4));
    }
    reply.Status = TReply::Valid;
}

Word TTransactionCounter::Next()
{
    // Numbers run up to 30000 and then start again at 1. When another thread changes the counter
    // first, the failed exchange reloads present and the next number is worked out anew, so no two
    // calls take the same step.
    Integer present = value_.load(std::memory_order_relaxed);
    Integer next = 0;
    do
        next = present >= 30000 ? 1 : present + 1;
    while (!value_.compare_exchange_weak(present, next, std::memory_order_relaxed));
    return static_cast<Word>(next);
}

} // namespace Modbus
