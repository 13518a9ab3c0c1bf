// The link of the maker's network modules: finding them (discovery over UDP
// and the user's list file), probing one for its configuration and version,
// the data frame that carries a driver's request over a module's transport
// with the exact-length reply rule, and draining stale datagrams. Every
// network module driver and its dialogs use it; the link keeps no state
// between calls and everything runs on the main thread, blocking for its
// time-outs. Discovery and probe keep a client of their own, as a broadcast
// has no one peer a transport could be bound to.
#pragma once

#include "hardware/framework/Transport.h"
#include "platform/SysTypes.h"
#include "platform/UdpClient.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

constexpr Integer RavlinUdpPort = 37155;

// The application a module carries: the low 7 bits of version byte 1.
enum TRavlinModuleType : Byte {
    rmtClear,
    rmtTemperature,
    rmtDigitalIO,
    rmtFrequency,
    rmtEncoder,
    rmtPwmServo,
    rmtAny,   // only a search filter
};

// Where the link sends and how long it waits. The program keeps the
// defaults; tests point discovery at a loopback address and shorten the waits.
struct TRavlinNet {
    AnsiString DiscoveryAddress = TUdpClient::AllHosts;
    Integer ModulePort = RavlinUdpPort;   // discovery, and the probe of a discovered module
    Integer DrainMs = 20;                 // silence that ends a drain
    Integer SilenceMs = 1000;             // silence that ends the discovery's answers
    Integer AnswerMs = 3000;              // probe, configuration and version answers
};
// Reset with the globals.
TRavlinNet& RavlinNet();

// 40 bytes as the module sent them.
struct TRavlinConfigRecord {
    static constexpr std::size_t Size = 40;
    static constexpr std::size_t NameSize = 18;
    std::array<Byte, Size> Bytes{};

    Word Port() const { return Word(Bytes[0] | Bytes[1] << 8); }
    // First octet in the low byte.
    Cardinal Address() const;
    // Bytes 22..39 up to the first zero byte, each one character.
    AnsiString Name() const;
};

// 8 bytes as the module sent them; all FFh when it sent none.
struct TRavlinVersionRecord {
    static constexpr std::size_t Size = 8;
    std::array<Byte, Size> Bytes{};

    Byte Type() const { return Bytes[1]; }
};

// A module found by discovery.
class TRavlin {
public:
    virtual ~TRavlin() = default;
    TUdpClient* Client = nullptr;   // the probe's while probing; an owner may put its own here
    TRavlinConfigRecord Config;
    TRavlinVersionRecord Version;
};

// A module named in the list file, with host and port as written there.
class TExtRavlin : public TRavlin {
public:
    AnsiString ListedHost;
    Integer ListedPort = 0;
};

using TRavlinList = std::vector<std::unique_ptr<TRavlin>>;

// Drops what waits on the link until DrainMs pass in silence; a closed link
// ends it, and so does a peer that never pauses, after DrainBudget drain
// times. A datagram of any length is drained, so a stale reply never stays
// behind a longer one.
void RavlinDrain(TTransport& link);
// The data link of a device or dialog to one module: a UDP transport to the
// address last asked for, made again when the address changes and opened
// again while it cannot be; a port outside 1..65535 leaves it closed.
class TRavlinLink {
public:
    TUdpTransport& To(const AnsiString& host, Integer port);
    // The link as it is; nullptr before the first To.
    TUdpTransport* Get() { return link_.get(); }
    bool IsOpen() const;
    // Closed; Open (or To) opens it again.
    void Close();

private:
    std::unique_ptr<TUdpTransport> link_;
    AnsiString host_;
    Integer port_ = 0;
};

// Points the module's client at RavlinHost:RavlinPort, drains, sends the text.
void RavlinSendText(TRavlin& module, std::string_view text);
// Drains, then "TXDATA", the payload (at most 255 bytes), the expected reply
// length (255: any) and 00h as one datagram; false when it was not sent.
bool RavlinSendFrame(TTransport& link, const Byte* payload, Integer n, Byte expected);
// One datagram within waitMs taken as the reply when it has exactly
// expected bytes (1..254), or 1..255 bytes for 255; copied only when taken.
bool RavlinReceive(TUdpTransport& link, Byte* destination, Byte expected, Integer waitMs);
bool RavlinExchange(TUdpTransport& link, const Byte* payload, Integer n, Byte* destination, Byte expected,
                    Integer waitMs);
// "VERSINFO" and 8 bytes within AnswerMs; anything else leaves destination FFh.
void RavlinReadVersion(TRavlin& module, Byte* destination);

// A module answering at host:port, with its records; none when it does not
// answer (a listed module is returned all zero instead).
std::unique_ptr<TRavlin> RavlinProbe(const AnsiString& host, Integer port, bool listed);
// The modules of the wanted type (rmtAny: all): those answering the
// discovery in answer order, then those of the list file in file order.
TRavlinList RavlinDiscover(Byte wanted);

AnsiString RavlinTypeName(Byte type);
AnsiString RavlinHost(const TRavlin& module);
Integer RavlinPort(const TRavlin& module);
bool RavlinIsUsable(const TRavlin* module);
// The four octets in decimal, the low byte first.
AnsiString RavlinAddressText(Cardinal address);
// A module's line of the selection list:
// "Ravln /GARLO: Hall 2 (192.168.2.30 - 37155)".
AnsiString RavlinListLine(const TRavlin& module);

// The folder of the list file, ending in "/", made when missing: the
// user's data folder, or the program folder without one.
AnsiString RavlinConfigFolder();
constexpr const char* RavlinListFileName = "ExternalDeviceList.csv";
struct TRavlinListed {
    AnsiString Host;
    Integer Port = 0;
};
// The host and port of a list-file line: its last two comma-separated
// fields, each at most 100 characters; "invalid" and 0 without a number.
TRavlinListed ParseRavlinListLine(const AnsiString& line);

// A port as a user typed it: a whole number from 0 to 65535 (the one
// reader's, digits of any script); nothing for any other text, which is no
// port to probe or to take.
std::optional<Integer> RavlinPortText(const AnsiString& text);

// Up to 8 hexadecimal digits; other characters count 0 in their place, a
// longer text is 0.
Cardinal ParseHexText(const AnsiString& text);
// Milliseconds of the performance counter in 32 bits (wraps).
Cardinal MillisecondClock();
