// The COM-port components without a device protocol: send a byte, a byte
// sequence chosen by an eight-bit pattern, a number or a text; receive a
// byte, a number or a text; drive RTS and DTR; run a request/response
// exchange. One device class whose kind selects its single port; the nine
// library entries are rows of it, and every one sits on the shared
// serial-port object of its COM number, so a sender and a receiver can share
// a line. Sending follows a falling clock edge; a payload is framed by a
// fixed prefix and suffix of bytes.
#pragma once

#include "engine/ByteDefinition.h"
#include "engine/Formats.h"
#include "hardware/framework/SerialInterface.h"
#include "platform/DeviceBytes.h"

#include <vector>

class TComInterface;

// Kind 0: one byte from DO0..DO7, sent on a falling "|SND".
class TComByteOutPort : public TSerialDOutPort {
    ZK_CLASS(TComByteOutPort, TSerialDOutPort)
public:
    TComByteOutPort();
    void MachEsJetzt() override;
    std::span<const TDeviceField> Fields() const override;
};

// Kind 1: the definition of the pattern on DS0..DS7.
class TComBytefolgeOutPort : public TSerialDOutPort {
    ZK_CLASS(TComBytefolgeOutPort, TSerialDOutPort)
public:
    static constexpr Integer SequenceCount = 256;

    TComBytefolgeOutPort();
    // Entry 0 the heading " Definition", entry b + 1 the definition of pattern b.
    std::vector<AnsiString> Sequences;
    void MachEsJetzt() override;
    std::span<const TDeviceField> Fields() const override;
};

// Kind 2: the value of "Z" as the format writes it. Its record is written by
// hand after the reserved integer: a raw byte of older formats, and a marker
// whose stored value decides whether the format's record follows.
class TComZahlOutPort : public TSerialDOutPort {
    ZK_CLASS(TComZahlOutPort, TSerialDOutPort)
public:
    TComZahlOutPort();
    // The format of older files, kept as read.
    Byte LegacyFlags = 1;
    Integer LegacyDigitsA = 5;
    Integer LegacyDigitsB = 5;
    TFormat Format;
    void MachEsJetzt() override;
    std::span<const TDeviceField> Fields() const override;
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;
};

// Kind 6: the text of "$" as it stands.
class TComStringOutPort : public TSerialDOutPort {
    ZK_CLASS(TComStringOutPort, TSerialDOutPort)
public:
    TComStringOutPort();
    void MachEsJetzt() override;
};

// Kind 5: RTS and DTR follow their inputs in every step.
class TComControlPort : public TSerialDOutPort {
    ZK_CLASS(TComControlPort, TSerialDOutPort)
public:
    TComControlPort();
    void MachEsJetzt() override;
};

// The receiving ports; COMInterface is set by the device before every transfer.
class TComInterfacePort : public TSerialDInPort {
    ZK_CLASS(TComInterfacePort, TSerialDInPort)
public:
    TComInterface* COMInterface = nullptr;
};

class TComInPort : public TComInterfacePort {
    ZK_CLASS(TComInPort, TComInterfacePort)
public:
    bool Busy = false;   // a reception is armed
};

// Kind 3: one byte onto DI0..DI7 per falling read clock.
class TComByteInPort : public TComInPort {
    ZK_CLASS(TComByteInPort, TComInPort)
public:
    TComByteInPort();
    void MachEsJetzt() override;
    void SimStart() override;
    void startReceive() override;
    std::span<const TDeviceField> Fields() const override;
};

// What the ports that receive up to a delimiter share: the delimiter, the
// bytes of the reception so far, and its record.
class TComDelimitedInPort : public TComInPort {
    ZK_ABSTRACT_CLASS(TComDelimitedInPort, TComInPort)
public:
    TByteDefinitionBuffer DelimiterBytes{};
    Integer DelimiterCount = 0;
    TDeviceBytes RxBuffer;
    AnsiString SyncString;   // the delimiter's definition; set it through SetSyncString
    TRefusedBytes Refused;   // bytes older than the window of a reception
    void SetSyncString(const AnsiString& text);

    // RxBuffer emptied: a run starts with no bytes of an earlier one.
    void SimStart() override;
    std::optional<TRefusedReport> RefusedReport() override;
    // Value and string: BSY high and the reception armed. RxBuffer stays: a
    // completed reception leaves it empty, or holding the start of a piece
    // that the last burst cut, which belongs to this reception.
    void startReceive() override;
    std::span<const TDeviceField> Fields() const override;

protected:
    // busyChannel: the channel "BSY".
    explicit TComDelimitedInPort(Integer busyChannel);

    // What ends a reception: the first delimiter (a value); the last
    // delimiter of a burst, when no more bytes follow within the quiet check
    // (a text); or its length.
    enum class TEnd { Delimiter, Burst, Length };
    // Reads while bytes wait and the reception runs; RxBuffer keeps the last
    // `window` bytes. True when the reception completed, with the bytes
    // received without the last delimiter.
    bool Receive(TCate& comm, std::size_t window, TEnd end, std::size_t length, TDeviceBytes& received);

private:
    Integer busyChannel_;
};

// Kind 4: "Z" from the number text up to the delimiter.
class TComZahlInPort : public TComDelimitedInPort {
    ZK_CLASS(TComZahlInPort, TComDelimitedInPort)
public:
    TComZahlInPort();
    void MachEsJetzt() override;
    void SimStart() override;
};

// Kind 7: "$" from the text up to the last delimiter of a burst.
class TComStringInPort : public TComDelimitedInPort {
    ZK_CLASS(TComStringInPort, TComDelimitedInPort)
public:
    TComStringInPort();
    void MachEsJetzt() override;
    void SimStart() override;
};

// Kind 8: a falling "|CK" sends "$REQ" framed; the response ends by its
// length ("RDL" wired) or by the delimiter.
class TComRequestResponsePort : public TComDelimitedInPort {
    ZK_CLASS(TComRequestResponsePort, TComDelimitedInPort)
public:
    static constexpr Integer MaxReadLength = 995;

    TComRequestResponsePort();
    Integer ReadLength = 0;
    void MachEsJetzt() override;
    void SimStart() override;
    void startReceive() override {}

private:
    // Remembers the level of the clock channel; true on its falling edge.
    bool FallingEdge(Integer channel);
};

class TComInterface : public TSerialInterface {
    ZK_ROW_BASE_CLASS(TComInterface, TSerialInterface, Row() ? &Row()->Class : nullptr)

public:
    enum : Byte {
        SendByte, SendSequence, SendValue, ReceiveByte, ReceiveValue, Lines, SendString, ReceiveString,
        RequestResponse, KindCount
    };

    TComInterface();
    // The kind is the row's place in ComRows.
    explicit TComInterface(const TDeviceRow& row);

    Byte Kind = ReceiveByte;
    TByteDefinitionBuffer PrefixBytes{};
    TByteDefinitionBuffer SuffixBytes{};
    Integer PrefixCount = 0;
    Integer SuffixCount = 0;
    bool ClockLevel = false;   // the watched clock's level in the previous step
    bool SkipStep = false;     // a reception was just armed: its step is skipped
    Integer SequenceDialogResult = 0;
    AnsiString FramePrefix;    // sent before every payload
    AnsiString FrameSuffix;    // sent after it

    // Rebuilds the single port of kind k with its channels.
    void SetKind(Byte k);
    TIOPort& Port() const { return *Ports.front(); }
    // The port of the receivers up to a delimiter and of the value sender.
    TComDelimitedInPort& DelimitedPort() const { return static_cast<TComDelimitedInPort&>(Port()); }
    TComZahlOutPort& ValuePort() const { return static_cast<TComZahlOutPort&>(Port()); }
    bool ReceivesOnReadClock() const;

    void setDefaultComParams() override;
    void MachEsJetzt() override;
    void setPinValue(Integer i, Extended value) override;
    void applyKonfigData() override;
    // The line's rows and the kind's (none for the modem lines).
    std::span<const TDeviceField> Fields() const override;
    void getKonfigData() override;
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void SimStart() override;
    AnsiString getInputShortName(Integer i) override;

private:
    void Init(Byte kind);
    // The frame definitions into PrefixBytes and SuffixBytes.
    void ParseFrame();
    // The component inputs without a channel of their own count too.
    void SetInputCountOfKind();
    void WriteFramed(TIOPort& port);
};

// The nine library entries, in the order of their kinds.
extern const TDeviceRow ComRows[TComInterface::KindCount];
std::vector<const TDeviceRow*> ComDeviceRows();
