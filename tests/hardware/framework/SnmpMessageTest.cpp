// SNMP version 1 messages byte for byte, written by hand from the encoding
// rules: a get request, every value type a module answers with, lengths in
// the long form, and replies that are refused before anything is taken from
// them.
#include "hardware/framework/SnmpMessage.h"
#include "support/HexBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An element: its tag, its length in the short or the one-byte long form,
// its content.
std::string Tlv(const char* tag, const std::string& content)
{
    const std::string length = content.size() < 0x80 ? std::string(1, char(content.size()))
                                                      : Hex("81") + char(content.size());
    return Hex(tag) + length + content;
}

// Bytes as a module sends them.
TDeviceBytes Datagram(const std::string& bytes)
{
    return TDeviceBytes(bytes);
}

// A message around one binding's bytes: version 0, community "public",
// response id 1, no error.
std::string ResponseAround(const std::string& binding)
{
    const std::string pdu = Hex("020101 020100 020100") + Tlv("30", Tlv("30", binding));
    return Tlv("30", Hex("020100 0406") + "public" + Tlv("A2", pdu));
}

TEST(SnmpMessageTest, GetRequestBytes)
{
    Snmp::TMessage request;
    request.Community = TDeviceBytes::FromText("public");
    request.RequestId = 1;
    request.Add("1.3.6.1.2.1.1.1.0", "", Snmp::TagNull);
    const TDeviceBytes bytes = Datagram(Hex("3026 020100 0406") + "public"
                                        + Hex("A019 020101 020100 020100 300E 300C 0608 2B06010201010100 0500"));
    EXPECT_EQ(Snmp::Encode(request), bytes);
    EXPECT_EQ(Snmp::Decode(bytes), request);
    EXPECT_EQ(Snmp::FirstMessageSize(bytes + bytes), bytes.Size());
}

TEST(SnmpMessageTest, ValuesOfEveryType)
{
    const std::string teracomOid = Hex("060B 2B060104 0182AE7F 030400");   // 1.3.6.1.4.1.38783.3.4.0
    struct TCase {
        std::string Value;   // the value's bytes
        Byte Type;
        AnsiString Text;
    };
    const TCase cases[] = {
        {Hex("020100"), Snmp::TagInteger, "0"},
        {Hex("02020080"), Snmp::TagInteger, "128"},
        {Hex("0201FF"), Snmp::TagInteger, "-1"},
        {Hex("0202FF7F"), Snmp::TagInteger, "-129"},
        {Hex("02047FFFFFFF"), Snmp::TagInteger, "2147483647"},
        {Hex("020480000000"), Snmp::TagInteger, "-2147483648"},
        {Hex("0404") + "25.3", Snmp::TagOctetString, "25.3"},
        {Hex("0400"), Snmp::TagOctetString, ""},
        {Hex("0500"), Snmp::TagNull, ""},
        {Hex("0603 2B0601"), Snmp::TagOid, "1.3.6.1"},
        {Hex("0602 8837"), Snmp::TagOid, "2.999"},
        {Hex("4004 7F000001"), Snmp::TagIpAddress, "127.0.0.1"},
        {Hex("410500FFFFFFFF"), Snmp::TagCounter, "4294967295"},
        {Hex("420101"), Snmp::TagGauge, "1"},
        {Hex("4303 01E240"), Snmp::TagTimeTicks, "123456"},
        {Hex("4402 0102"), Snmp::TagOpaque, Hex("0102")},
        // A string's bytes are characters of their own, whatever they would
        // spell as UTF-8, and go out as the same bytes.
        {Hex("0404 81C49BFF"), Snmp::TagOctetString, TDeviceBytes(Hex("81C49BFF")).Text()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const TDeviceBytes bytes = Datagram(ResponseAround(teracomOid + c.Value));
        const auto reply = Snmp::Decode(bytes);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->PduType, Snmp::GetResponse);
        ASSERT_EQ(reply->Bindings.size(), 1u);
        EXPECT_EQ(reply->Bindings[0], (Snmp::TBinding{"1.3.6.1.4.1.38783.3.4.0", c.Text, c.Type}));
        // Written again, it is the same bytes: the shortest forms both ways.
        EXPECT_EQ(Snmp::Encode(*reply), bytes);
    }
}

TEST(SnmpMessageTest, LongLengths)
{
    Snmp::TMessage message;
    message.Community = TDeviceBytes(std::string(300, 'c'));
    message.Add("1.3.6.1.4.1.17095.3.1.0", std::string(200, 's'), Snmp::TagOctetString);
    const auto bytes = Snmp::Encode(message);
    ASSERT_TRUE(bytes);
    const std::string_view sent = bytes->View();
    EXPECT_EQ(sent.substr(0, 2), Hex("3082"));   // two length bytes follow
    EXPECT_NE(sent.find(Hex("04 82012C") + std::string(300, 'c')), std::string::npos);
    EXPECT_NE(sent.find(Hex("04 81C8") + std::string(200, 's')), std::string::npos);
    EXPECT_EQ(Snmp::Decode(*bytes), message);
}

// A message and a buffer used again keep their storage, never what they
// held: each message of the table decoded into and encoded from the ones
// used for every message before it (longer, shorter, with more or fewer
// bindings, after a refused datagram) gives what fresh ones give.
TEST(SnmpMessageTest, ReusedMessagesAndBuffersHoldOnlyTheLast)
{
    const std::string teracomOid = Hex("060B 2B060104 0182AE7F 030400");
    const std::string twoBindings = Tlv("30", teracomOid + Hex("0404") + "25.3") + Tlv("30", Hex("0603 2B0601 0500"));
    const std::string datagrams[] = {
        ResponseAround(teracomOid + Hex("0404") + "25.3"),
        Tlv("30", Hex("020100 0406") + "public" + Tlv("A2", Hex("020102 020100 020100") + Tlv("30", twoBindings))),
        ResponseAround(teracomOid + Hex("4004 7F000001")),
        Hex("3003 020100"),   // no message
        ResponseAround(Hex("0603 2B0601") + Hex("0400")),
        Tlv("30", Hex("020100 0401") + "p" + Tlv("A2", Hex("020103 020100 020100 3000"))),
    };
    Snmp::TMessage reused;
    TDeviceBytes bytes(std::string(300, 'x'));
    for (const std::string& sent : datagrams) {
        SCOPED_TRACE(sent.size());
        const TDeviceBytes datagram(sent);
        const auto fresh = Snmp::Decode(datagram);
        EXPECT_EQ(Snmp::Decode(datagram, reused), fresh.has_value());
        if (!fresh)
            continue;
        EXPECT_EQ(reused, *fresh);
        ASSERT_TRUE(Snmp::Encode(reused, bytes));
        EXPECT_EQ(bytes, datagram);
    }
}

TEST(SnmpMessageTest, MalformedRepliesAreRefused)
{
    const std::string oid = Hex("0603 2B0601");
    const std::string good = ResponseAround(oid + Hex("020105"));
    ASSERT_TRUE(Snmp::Decode(Datagram(good)));
    struct TCase {
        const char* Name;
        std::string Bytes;
    };
    const TCase cases[] = {
        {"cut short", good.substr(0, good.size() - 1)},
        {"a byte after the message", good + Hex("00")},
        {"indefinite length", Hex("3080") + good.substr(2) + Hex("0000")},
        {"five length bytes", Hex("30850000000000")},
        {"length past the datagram", Hex("3084FFFFFFFF") + good.substr(2)},
        {"integer of five bytes", ResponseAround(oid + Hex("02050100000000"))},
        {"integer without bytes", ResponseAround(oid + Hex("0200"))},
        {"counter above 32 bits", ResponseAround(oid + Hex("41050100000000"))},
        {"sub-identifier above 32 bits", ResponseAround(Hex("0606 2B 9080808000") + Hex("0500"))},
        {"sub-identifier of six bytes", ResponseAround(Hex("0607 2B 808080808001") + Hex("0500"))},
        {"OID ending inside a sub-identifier", ResponseAround(Hex("0602 2B86") + Hex("0500"))},
        {"empty OID", ResponseAround(Hex("0600") + Hex("0500"))},
        {"OID of 129 arcs", ResponseAround(Tlv("06", Hex("2B") + std::string(127, '\x01')) + Hex("0500"))},
        {"NULL with content", ResponseAround(oid + Hex("050100"))},
        {"address of three bytes", ResponseAround(oid + Hex("4003 7F0000"))},
        {"nested value", ResponseAround(oid + Hex("3003 020100"))},
        {"multi-byte tag", ResponseAround(oid + Hex("1F0100"))},
        {"binding without value", ResponseAround(oid)},
        {"trap", Hex("300C 020100 0400 A405 0201000000")},
        {"empty", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(Snmp::Decode(Datagram(c.Bytes)));
    }
    // 128 arcs are the most an OID may have.
    EXPECT_TRUE(Snmp::Decode(Datagram(ResponseAround(Tlv("06", Hex("2B") + std::string(126, '\x01')) + Hex("0500")))));
    EXPECT_EQ(Snmp::FirstMessageSize(Datagram(Hex("3084FFFFFFFF") + good.substr(2))), 0u);
}

TEST(SnmpMessageTest, UnwritableBindingsAreRefused)
{
    const std::pair<Snmp::TBinding, const char*> cases[] = {
        {{"1.3.6.1", "12a", Snmp::TagInteger}, "number with a letter"},
        {{"1.3.6.1", "2147483648", Snmp::TagInteger}, "integer above 32 bits"},
        {{"1.3.6.1", "-1", Snmp::TagGauge}, "negative gauge"},
        {{"1.3..6", "", Snmp::TagNull}, "empty arc"},
        {{"3.1", "", Snmp::TagNull}, "first arc above 2"},
        {{"1.40", "", Snmp::TagNull}, "second arc of 40 under 1"},
        {{"1", "", Snmp::TagNull}, "one arc"},
        {{"1.3.6.4294967296", "", Snmp::TagNull}, "arc above 32 bits"},
        {{"1.3.6.1", "1.2.3", Snmp::TagIpAddress}, "address of three parts"},
        {{"1.3.6.1", "", 0x30}, "sequence as value"},
    };
    for (const auto& [binding, name] : cases) {
        SCOPED_TRACE(name);
        Snmp::TMessage message;
        message.Bindings.push_back(binding);
        EXPECT_FALSE(Snmp::Encode(message));
    }
}

} // namespace
