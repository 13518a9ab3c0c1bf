// The Modbus frames byte for byte, written by hand from the protocol's
// tables: request payloads, the TCP header, the RTU CRC, the ASCII LRC, and
// replies that are refused for their length, function, byte count or check
// sum before a value is taken from them.
#include "hardware/links/ModbusFrame.h"
#include "support/HexBytes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ModbusFrameTest, RequestPayloads)
{
    EXPECT_EQ(Modbus::ReadPdu(3, 0, 10), Hex("03 0000 000A"));
    EXPECT_EQ(Modbus::ReadPdu(1, 0xFFFF, 1), Hex("01 FFFF 0001"));
    EXPECT_EQ(Modbus::SinglePdu(5, 0x00AC, 0xFF00), Hex("05 00AC FF00"));
    // Nine coils: two bytes, coil 8 is bit 0 of the second, its other bits 0.
    std::vector<Word> coils(9, 0);
    coils[0] = coils[2] = coils[8] = 1;
    // One PDU for all, as a device keeps it: nothing of one stays for the next.
    std::string pdu = "left from before";
    Modbus::CoilsPdu(0x0013, coils, pdu);
    EXPECT_EQ(pdu, Hex("0F 0013 0009 02 05 01"));
    const std::vector<Word> registers = {0x000A, 0x0102};
    Modbus::RegistersPdu(1, registers, pdu);
    EXPECT_EQ(pdu, Hex("10 0001 0002 04 000A 0102"));
    // What a byte count cannot carry is not sent.
    Modbus::RegistersPdu(0, std::vector<Word>(124), pdu);
    EXPECT_TRUE(pdu.empty());
    Modbus::RegistersPdu(0, std::vector<Word>(123), pdu);
    EXPECT_FALSE(pdu.empty());
    Modbus::CoilsPdu(0, std::vector<Word>(2000), pdu);
    EXPECT_TRUE(pdu.empty());
}

TEST(ModbusFrameTest, TcpRtuAndAsciiFrames)
{
    // Length 9 for function 15 with nine coils: unit, function, address,
    // quantity, byte count and two data bytes.
    std::string coils;
    Modbus::CoilsPdu(0, std::vector<Word>(9, 1), coils);
    EXPECT_EQ(Modbus::TcpFrame(7, 1, coils), Hex("0007 0000 0009 01 0F 0000 0009 02 FF 01"));
    EXPECT_EQ(Modbus::RtuFrame(1, Modbus::ReadPdu(3, 0, 10)), Hex("01 03 0000 000A C5CD"));
    EXPECT_EQ(Modbus::AsciiFrame(1, Modbus::ReadPdu(3, 0, 1)), ":010300000001FB\r\n");
    EXPECT_EQ(Modbus::Lrc(Hex("01 03 02 000A")), 0xF0);
}

TEST(ModbusFrameTest, ReplyLengthsFollowTheFunction)
{
    EXPECT_EQ(Modbus::PduRest(3, 4), 4);
    EXPECT_EQ(Modbus::PduRest(0x83, 2), 0);
    EXPECT_EQ(Modbus::PduRest(16, 0), 3);
    EXPECT_EQ(Modbus::PduRest(7, 0), -1);
}

TEST(ModbusFrameTest, TcpRepliesAreSplitOneFrameAtATime)
{
    const std::string two = Hex("0003 0000 0004 01 01 01 05") + Hex("0004 0000 0004 01 01 01 02");
    Modbus::TTcpReply reply;
    std::size_t consumed = 0;
    ASSERT_EQ(Modbus::SplitTcp(two, reply, consumed), Modbus::TSplit::Frame);
    EXPECT_EQ(consumed, 10u);
    EXPECT_EQ(reply.Transaction, 3);
    EXPECT_EQ(reply.Unit, 1);
    EXPECT_EQ(reply.Pdu, Hex("01 01 05"));
    EXPECT_EQ(Modbus::SplitTcp(two.substr(0, 9), reply, consumed), Modbus::TSplit::Incomplete);
    EXPECT_EQ(Modbus::SplitTcp(Hex("0003 0001 0004 01 01 01 05"), reply, consumed), Modbus::TSplit::Invalid);
    EXPECT_EQ(Modbus::SplitTcp(Hex("0003 0000 0001 01"), reply, consumed), Modbus::TSplit::Invalid);
    EXPECT_EQ(Modbus::SplitTcp(Hex("0003 0000 FFFF 01"), reply, consumed), Modbus::TSplit::Invalid);
}

TEST(ModbusFrameTest, SerialRepliesNeedTheirLengthAndCheckSum)
{
    const std::string read = Modbus::RtuFrame(1, Hex("03 02 0012"));
    EXPECT_EQ(Modbus::RtuPdu(read, true), Hex("03 02 0012"));
    std::string bad = read;
    bad.back() = static_cast<char>(bad.back() ^ 1);
    EXPECT_EQ(Modbus::RtuPdu(bad, true), std::nullopt);
    EXPECT_EQ(Modbus::RtuPdu(bad, false), Hex("03 02 0012"));
    // A byte count that promises more than the frame holds.
    EXPECT_EQ(Modbus::RtuPdu(Modbus::RtuFrame(1, Hex("03 04 0012")), true), std::nullopt);
    EXPECT_EQ(Modbus::RtuPdu(Modbus::RtuFrame(1, Hex("83 02")), true), Hex("83 02"));

    EXPECT_EQ(Modbus::AsciiBytes(":010302000AF0\r\n", true), Hex("01 03 02 000A"));
    EXPECT_EQ(Modbus::AsciiBytes(":010302000AF1\r\n", true), std::nullopt);
    EXPECT_EQ(Modbus::AsciiBytes(":010302000AF1\r\n", false), Hex("01 03 02 000A"));
    EXPECT_EQ(Modbus::AsciiBytes(":0103020G0AF0\r\n", false), std::nullopt);
    EXPECT_EQ(Modbus::AsciiBytes("010302000AF0\r\n", false), std::nullopt);
    EXPECT_EQ(Modbus::AsciiBytes(":0103", false), std::nullopt);
}

// A reply pairs with its request by the transaction (TCP) or by the unit
// and the function (RTU, ASCII): a whole frame of another request is passed
// over, a damaged one ends the reply.
TEST(ModbusFrameTest, RepliesPairWithTheirRequest)
{
    const std::string pdu = Hex("03 02 0012");
    const Modbus::TRequestKey key{.Transaction = 7, .Unit = 1, .Function = 3};
    const auto frame = [&](Modbus::TFrameKind kind, Word transaction, Byte unit, const std::string& payload) {
        if (kind == Modbus::TFrameKind::Tcp)
            return Modbus::TcpFrame(transaction, unit, payload);
        return kind == Modbus::TFrameKind::Rtu ? Modbus::RtuFrame(unit, payload) : Modbus::AsciiFrame(unit, payload);
    };
    for (const auto kind : {Modbus::TFrameKind::Tcp, Modbus::TFrameKind::Rtu, Modbus::TFrameKind::Ascii}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const bool tcp = kind == Modbus::TFrameKind::Tcp;
        const std::string own = frame(kind, 7, 1, pdu);
        // Another transaction, or another unit and another function.
        const std::string others =
            tcp ? frame(kind, 6, 1, pdu) : frame(kind, 7, 2, pdu) + frame(kind, 7, 1, Hex("04 02 0012"));
        struct TCase {
            const char* Name;
            std::string Bytes;
            Modbus::TSplit Split;
            bool Foreign;
            std::size_t Left;   // bytes left in the buffer
        };
        const TCase cases[] = {
            {"its own", own + "x", Modbus::TSplit::Frame, false, 1},
            {"another request's first", others + own, Modbus::TSplit::Frame, true, 0},
            {"only another request's", others, Modbus::TSplit::Incomplete, true, 0},
            {"a part of its own", own.substr(0, own.size() - 1), Modbus::TSplit::Incomplete, false, own.size() - 1},
            {"an exception", frame(kind, 7, 1, Hex("83 02")), Modbus::TSplit::Frame, false, 0},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Name);
            std::string bytes = c.Bytes;
            std::string taken;
            bool foreign = false;
            EXPECT_EQ(Modbus::TakeReply(kind, bytes, key, taken, foreign), c.Split);
            EXPECT_EQ(foreign, c.Foreign);
            EXPECT_EQ(bytes.size(), c.Left);
            if (c.Split == Modbus::TSplit::Frame) {
                EXPECT_EQ(taken.substr(0, 1), c.Name == std::string("an exception") ? Hex("83") : Hex("03"));
            }
        }
        if (tcp)
            continue;
        // A wrong check sum: refused, read when the check is off.
        std::string bad = own;
        if (kind == Modbus::TFrameKind::Rtu)
            bad.back() ^= 1;
        else
            bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';   // the LRC's last digit
        std::string taken;
        bool foreign = false;
        std::string bytes = bad;
        EXPECT_EQ(Modbus::TakeReply(kind, bytes, key, taken, foreign), Modbus::TSplit::Invalid);
        bytes = bad;
        EXPECT_EQ(Modbus::TakeReply(kind, bytes, key, taken, foreign, false), Modbus::TSplit::Frame);
        EXPECT_EQ(taken, pdu);
    }
    // An ASCII reply that does not begin with ":", or a line longer than any.
    std::string taken;
    bool foreign = false;
    std::string bytes = "x" + Modbus::AsciiFrame(1, pdu);
    EXPECT_EQ(Modbus::TakeReply(Modbus::TFrameKind::Ascii, bytes, key, taken, foreign), Modbus::TSplit::Invalid);
    bytes = ":" + std::string(Modbus::MaxAsciiLine, '0');
    EXPECT_EQ(Modbus::TakeReply(Modbus::TFrameKind::Ascii, bytes, key, taken, foreign), Modbus::TSplit::Invalid);
}

struct TDecodeCase {
    const char* Name;
    std::string Pdu;
    Byte Function;
    Integer Quantity;
    Modbus::TReply::TStatus Status;
    std::vector<Word> Values;
};

TEST(ModbusFrameTest, RepliesDecodeOnlyWhatTheRequestAskedFor)
{
    using R = Modbus::TReply;
    const TDecodeCase cases[] = {
        {"coils", Hex("01 01 05"), 1, 3, R::Valid, {1, 0, 1}},
        {"nine inputs", Hex("02 02 01 01"), 2, 9, R::Valid, {1, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"registers", Hex("03 04 0012 FFFF"), 3, 2, R::Valid, {0x12, 0xFFFF}},
        {"input registers", Hex("04 02 8000"), 4, 1, R::Valid, {0x8000}},
        {"coil echo", Hex("05 0000 FF00"), 5, 1, R::Valid, {1}},
        {"register echo", Hex("06 0001 1234"), 6, 1, R::Valid, {0x1234}},
        {"coils written", Hex("0F 0000 000A"), 15, 10, R::Valid, {10}},
        {"registers written", Hex("10 0000 0004"), 16, 4, R::Valid, {4}},
        {"exception", Hex("83 02"), 3, 1, R::Exception, {}},
        {"another function", Hex("04 02 0001"), 3, 1, R::Invalid, {}},
        {"another exception", Hex("84 02"), 3, 1, R::Invalid, {}},
        {"too few registers", Hex("03 02 0001"), 3, 2, R::Invalid, {}},
        {"count past the data", Hex("03 04 0001"), 3, 2, R::Invalid, {}},
        {"more than the count", Hex("03 02 0001 0002"), 3, 1, R::Invalid, {}},
        {"short echo", Hex("06 0001 12"), 6, 1, R::Invalid, {}},
        {"long exception", Hex("83 02 00"), 3, 1, R::Invalid, {}},
        {"empty", "", 3, 1, R::Invalid, {}},
    };
    // One reply for all, as a device keeps it: nothing of a case stays for the next.
    R reply;
    for (const TDecodeCase& c : cases) {
        Modbus::DecodeReply(c.Pdu, c.Function, c.Quantity, reply);
        EXPECT_EQ(reply.Status, c.Status) << c.Name;
        EXPECT_EQ(reply.Values, c.Values) << c.Name;
        EXPECT_EQ(reply.ExceptionCode, c.Status == R::Exception ? 2 : 0) << c.Name;
    }
}

TEST(ModbusFrameTest, TransactionCounterWrapsAndGivesEveryThreadItsOwnValues)
{
    Modbus::TTransactionCounter counter;
    EXPECT_EQ(counter.Next(), 1);
    for (int i = 2; i < 30000; ++i)
        counter.Next();
    EXPECT_EQ(counter.Next(), 30000);
    EXPECT_EQ(counter.Next(), 1);

    counter.Reset();
    std::vector<std::vector<Word>> taken(4);
    std::vector<std::thread> threads;
    for (auto& values : taken)
        threads.emplace_back([&counter, &values] {
            for (int i = 0; i < 5000; ++i)
                values.push_back(counter.Next());
        });
    for (auto& thread : threads)
        thread.join();
    std::set<Word> all;
    for (const auto& values : taken)
        all.insert(values.begin(), values.end());
    EXPECT_EQ(all.size(), 20000u);
}

} // namespace
