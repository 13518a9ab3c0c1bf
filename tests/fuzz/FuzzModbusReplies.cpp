// What a Modbus server sends back: TCP frames split from a receive buffer,
// RTU frames, ASCII lines, the reply a device takes from what it received,
// and the PDU decoded for a request. Input: a selector (0 TCP, 1 RTU, 2
// ASCII), the request's function, its quantity (16 bits), a check flag, then
// the reply bytes. A split frame never reaches
// past the bytes; a decoded reply is valid only with the values the quantity
// asks for, and an encoded frame always reads back to its PDU.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "hardware/links/ModbusFrame.h"

#include <string>

namespace {

void Decode(std::string_view pdu, Byte function, Word quantity)
{
    Modbus::TReply reply;
    Modbus::DecodeReply(pdu, function, quantity, reply);
    if (reply.Status != Modbus::TReply::Valid) {
        FUZZ_CHECK(reply.Values.empty());
        return;
    }
    FUZZ_CHECK(!pdu.empty() && static_cast<Byte>(pdu[0]) == function);
    FUZZ_CHECK(reply.Values.size() == (Modbus::IsReadFunction(function) ? quantity : 1u));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const Byte kind = input.Byte() % 3;
    const Byte function = input.Byte();
    const Word quantity = input.Value<Word>();
    const bool check = input.Byte() & 1;
    const std::string_view bytes = input.Rest();
    {
        // What a device or a list takes from its buffer: never more than it holds.
        std::string buffer(bytes);
        std::string pdu;
        bool foreign = false;
        const auto frames = static_cast<Modbus::TFrameKind>(kind);
        const Modbus::TRequestKey key{quantity, static_cast<Byte>(quantity), function};
        if (Modbus::TakeReply(frames, buffer, key, pdu, foreign, check) == Modbus::TSplit::Frame) {
            FUZZ_CHECK(buffer.size() + pdu.size() < bytes.size());
            Decode(pdu, function, quantity);
        }
    }
    if (kind == 0) {
        Modbus::TTcpReply reply;
        std::size_t consumed = 0;
        if (Modbus::SplitTcp(bytes, reply, consumed) == Modbus::TSplit::Frame) {
            FUZZ_CHECK(consumed <= bytes.size() && consumed == Modbus::MbapSize + reply.Pdu.size());
            FUZZ_CHECK(Modbus::TcpFrame(reply.Transaction, reply.Unit, reply.Pdu) == bytes.substr(0, consumed));
            Decode(reply.Pdu, function, quantity);
        }
    } else if (kind == 1) {
        if (const auto pdu = Modbus::RtuPdu(bytes, check)) {
            FUZZ_CHECK(pdu->size() + 3 == bytes.size());
            const std::string frame = Modbus::RtuFrame(static_cast<Byte>(bytes[0]), *pdu);
            FUZZ_CHECK(Modbus::RtuPdu(frame, true) == pdu);
            Decode(*pdu, function, quantity);
        }
    } else if (const auto unitAndPdu = Modbus::AsciiBytes(bytes, check)) {
        FUZZ_CHECK(unitAndPdu->size() >= 3);
        const std::string_view pdu = std::string_view(*unitAndPdu).substr(1);
        const std::string line = Modbus::AsciiFrame(static_cast<Byte>((*unitAndPdu)[0]), pdu);
        FUZZ_CHECK(Modbus::AsciiBytes(line, true) == unitAndPdu);
        Decode(pdu, function, quantity);
    }
    return 0;
}
