// The Teracom Ethernet I/O modules over SNMP: one class, the models as rows
// (their channels with OID suffixes and conversions, their write triggers).
// Each poll reads the channels with one get request; falling trigger edges
// collected in a step go out as one set request at once, and the module is
// read back right after. A module that stays silent is asked under the other
// of the maker's two enterprise prefixes next time; the prefix in use is the
// device's address, so a project keeps the one its module answered under.
#pragma once

#include "drivers/vendors/teracom/IO_SNMP_Client.h"

#include <array>
#include <span>
#include <vector>

// How a read value's text becomes the channel's value.
enum class TTeracomConversion : Byte {
    Logic,    // 5.0 when the number is not 0
    Value,    // the number
    Tenths,   // the number divided by 10
};

struct TTeracomChannel {
    const char* Long;
    const char* Short;
    const char* Suffix;   // after the enterprise prefix
    TTeracomConversion Conversion = TTeracomConversion::Logic;
    Extended Max = 5;
};

// A trigger input: its falling edge writes the relays of Relays (bit r:
// relay r from its "Status (Write)" channel) or sends Suffix = 1, or, with
// timed pulses, Suffix = the pulse duration of relay PulseRelay.
struct TTeracomTrigger {
    const char* Long;
    const char* Short;
    Cardinal Relays = 0;
    const char* Suffix = nullptr;
    Integer PulseRelay = -1;
};

// A read page: the channels first .. last of one get request.
struct TTeracomPage {
    Integer First;
    Integer Last;
};

struct TTeracomRow {
    TDeviceRow Device;
    const char* DefaultHost;
    std::span<const TTeracomChannel> Writes;
    std::span<const TTeracomChannel> Reads;
    std::span<const TTeracomTrigger> Triggers;
    bool BusyClearedOnNoReply = false;
    // Empty: every channel in each get request.
    std::span<const TTeracomPage> Pages = {};
    // A pulse trigger's rising edge takes its value as the pulse duration
    // (ms), which its set binding carries in steps of 100 ms; every trigger
    // starts a run low, so a high one makes a rising edge.
    bool TimedPulses = false;
};

// The maker's enterprise prefixes; the address selects one.
extern const std::array<const char*, 2> TeracomEnterpriseList;

class TTeracomSNMP : public TSNMPC {
    ZK_ROW_BASE_CLASS(TTeracomSNMP, TSNMPC, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer MinPulseMs = 100;
    static constexpr Integer MaxPulseMs = 86400000;

    TTeracomSNMP();
    explicit TTeracomSNMP(const TDeviceRow& row);

    const TTeracomRow& Model() const;
    TIOPort& StatusWritePort() const { return *Ports[0]; }
    TIOPort& StatusReadPort() const { return *Ports[1]; }
    TIOPort& ControlPort() const { return *Ports[2]; }
    TPin& Busy() const { return ControlPort().LastChannel(); }

    Cardinal WriteMask = 0;   // bit i: a falling edge on trigger i waits to be sent
    Byte ReadPage = 0;
    std::array<Integer, 4> PulseDuration{1, 1, 1, 1};   // per relay, in steps of 100 ms

    // The selected prefix followed by the suffix. A selector other than 0
    // or 1 (from a connection file) is taken as 0.
    AnsiString MapID(const char* suffix) const;
    AnsiString EnterpiseID() const;
    void BuildOIDLists();

    void BuildRequest() override;
    void OnReply() override;
    void OnNoReply() override;
    bool WriteDue() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void SimStart() override;

private:
    void AddGetBindings();
    void AddSetBindings();
};

std::vector<const TDeviceRow*> TeracomRows();
