// SNMP version 1 messages (RFC 1157) as the network I/O modules exchange
// them: get and set requests out, responses in. A message is held with its
// bindings' values as texts and their type tags, so a device reads a reply
// the way it reads any other text: a string's bytes become a text, each
// byte a character of its own, in the decoder, and a text becomes single
// bytes in the encoder. The community is bytes, compared byte by byte. Replies are outside bytes: the decoder
// checks every length against what encloses it, takes only definite
// lengths, refuses integers wider than 32 bits and OIDs with more arcs or
// larger sub-identifiers than SNMP allows, and never nests deeper than the
// message's fixed shape.
#pragma once

#include "platform/DeviceBytes.h"
#include "platform/SysTypes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Snmp {

// The type tags of a binding's value.
enum : Byte {
    TagInteger = 0x02,
    TagOctetString = 0x04,
    TagNull = 0x05,
    TagOid = 0x06,
    TagIpAddress = 0x40,
    TagCounter = 0x41,
    TagGauge = 0x42,
    TagTimeTicks = 0x43,
    TagOpaque = 0x44,
};

// The PDU types.
enum : Byte {
    GetRequest = 0xA0,
    GetNextRequest = 0xA1,
    GetResponse = 0xA2,
    SetRequest = 0xA3,
};

constexpr std::size_t MaxOidArcs = 128;
constexpr std::size_t MaxBindings = 256;

struct TBinding {
    AnsiString Oid;     // dotted, "1.3.6.1.4.1.38783.3.4.0"
    AnsiString Value;   // decimal for the numbers, dotted for OIDs and addresses, a string's bytes as a text
    Byte Type = TagNull;

    bool operator==(const TBinding&) const = default;
};

struct TMessage {
    Integer Version = 0;   // 0: version 1
    TDeviceBytes Community;
    Byte PduType = GetRequest;
    Integer RequestId = 0;
    Integer ErrorStatus = 0;
    Integer ErrorIndex = 0;
    std::vector<TBinding> Bindings;

    // Everything but the community back to its start. The bindings' storage
    // is kept for the next ones: a device that fills and reads its messages
    // again and again allocates nothing once they had their size.
    void Clear();
    // A new binding at the end, its texts in the storage of an earlier one.
    TBinding& AddBinding();
    void Add(std::string_view oid, std::string_view value, Byte type);

    // The fields and bindings; the kept storage does not count.
    bool operator==(const TMessage& other) const;

private:
    std::vector<TBinding> spare_;
};

// The message's bytes into out (its storage reused); false when a binding
// cannot be written (an OID text that is no OID, a number text that is no
// number of its type, a type this codec does not know).
bool Encode(const TMessage& message, TDeviceBytes& out);
std::optional<TDeviceBytes> Encode(const TMessage& message);
// The message the bytes hold as a whole into message (its storage reused);
// false when they are not one, and message holds no reply then.
bool Decode(const TDeviceBytes& bytes, TMessage& message);
std::optional<TMessage> Decode(const TDeviceBytes& bytes);
// The size of the first message of bytes that hold whole datagrams one after
// the other, taken from its outer length; 0 when its header is malformed or
// says more than the bytes hold.
std::size_t FirstMessageSize(const TDeviceBytes& bytes);

} // namespace Snmp
