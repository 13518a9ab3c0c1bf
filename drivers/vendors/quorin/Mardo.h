// The Mardo module: 18 channels (B0-B5, C0-C5, D2-D7), each running one of
// 23 modes with a value byte, a trigger or source and a name. Its one frame,
// 20 bytes both ways, reaches it on a COM port or inside the network link's
// data frames; TMardo keeps the channel table as last read or written,
// performs every exchange and gives the texts the dialog and the device show.
#pragma once

#include "platform/DeviceBytes.h"
#include "platform/SysTypes.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

class QProgressBar;
class TComTransport;
class TUdpTransport;

constexpr std::size_t MardoChannels = 18;
constexpr std::size_t MardoNameSize = 18;   // 17 characters and a zero byte
constexpr Integer MardoModeCount = 23;

// Letter, parameter and 18 data bytes (one per channel, or one name).
struct TMardoFrame {
    static constexpr std::size_t Size = 2 + MardoChannels;
    std::array<Byte, Size> Bytes{};

    Byte* Data() { return Bytes.data() + 2; }
    const Byte* Data() const { return Bytes.data() + 2; }
    std::string_view View() const { return {reinterpret_cast<const char*>(Bytes.data()), Size}; }
};

// How a frame reaches the module and its reply comes back.
class TMardoLink {
public:
    virtual ~TMardoLink() = default;
    // False when the frame did not go out.
    virtual bool Send(const TMardoFrame& frame) = 0;
    // The reply's bytes as far as they arrived, at most a frame's size.
    virtual TDeviceBytes Receive() = 0;
};

// The module on a COM port: a send drops stale input first; a receive waits
// up to readTimeoutMs for the whole reply.
class TMardoComLink : public TMardoLink {
public:
    TMardoComLink(TComTransport& line, Integer readTimeoutMs) : line_(line), readTimeout_(readTimeoutMs) {}
    bool Send(const TMardoFrame& frame) override;
    TDeviceBytes Receive() override;

private:
    TComTransport& line_;
    Integer readTimeout_;
};

// The module on the network: the frame inside a data frame (the link opened
// again when it was closed), one reply of exactly a frame's size within
// readTimeoutMs.
class TMardoUdpLink : public TMardoLink {
public:
    TMardoUdpLink(TUdpTransport& link, Integer readTimeoutMs) : link_(link), readTimeout_(readTimeoutMs) {}
    bool Send(const TMardoFrame& frame) override;
    TDeviceBytes Receive() override;

private:
    TUdpTransport& link_;
    Integer readTimeout_;
};

enum class TMardoCommand : Byte {
    ReadModes,
    ReadValues,
    ReadSources,
    ReadName,
    ReadVref,
    WriteModes,
    WriteValues,
    WriteSources,
    WriteName,
    WriteVref,
    SaveAndExit,
    ExitWithoutSave,
};
constexpr Integer MardoCommandCount = 12;

class TMardo {
public:
    static constexpr Integer PauseAfterSendMs = 100;

    using TChannelBytes = std::array<Byte, MardoChannels>;
    using TName = std::array<Byte, MardoNameSize>;

    Byte Vref = 0;   // 0 external, 1 5 V, 2 internal 1.1 V (3 after WriteVref of 2)
    TChannelBytes Modes{};
    TChannelBytes Values{};
    TChannelBytes Sources{};
    std::array<TName, MardoChannels> Names{};
    TComTransport* Comm = nullptr;   // not owned; wins over Udp
    TUdpTransport* Udp = nullptr;   // not owned
    bool NoResponse = false;
    Integer ComReadTimeoutMs = 100;
    Integer UdpReadTimeoutMs = 2000;
    // How the model waits between sending and reading; a device waits with
    // the circuit stepping, the dialog with its window messages flowing.
    std::function<void(Integer ms)> Pause = MardoPause;

    // The default pause: window messages flow for ms of wall time.
    static void MardoPause(Integer ms);

    // The request of a command; channel is the parameter where one is sent.
    TMardoFrame Request(TMardoCommand command, Byte channel) const;
    // A reply of exactly a frame's size goes into the command's table row;
    // anything else keeps the tables. channel as the request's.
    bool TakeReply(TMardoCommand command, Byte channel, std::string_view reply);

    bool SendFrame(const TMardoFrame& frame);
    // Exactly a frame's size, or false (NoResponse then).
    bool ReceiveFrame(TMardoFrame& reply);

    void ReadModes() { Exchange(TMardoCommand::ReadModes, 0); }
    void ReadValues() { Exchange(TMardoCommand::ReadValues, 0); }
    void ReadSources() { Exchange(TMardoCommand::ReadSources, 0); }
    void ReadName(Integer channel) { Exchange(TMardoCommand::ReadName, channel); }
    void ReadVref() { Exchange(TMardoCommand::ReadVref, 0); }
    void WriteModes(Integer channel) { Exchange(TMardoCommand::WriteModes, channel); }
    void WriteValues(Integer channel) { Exchange(TMardoCommand::WriteValues, channel); }
    void WriteSources(Integer channel) { Exchange(TMardoCommand::WriteSources, channel); }
    void WriteName(Integer channel) { Exchange(TMardoCommand::WriteName, channel); }
    void WriteVref();
    void SaveAndExit();
    void ExitWithoutSave() { Exchange(TMardoCommand::ExitWithoutSave, 0, 500); }
    // The 18 names, with the registered progress bar moving.
    void ReadAllNames();

    // The name of channel 1..18 (empty for another number): the module's
    // bytes, each one character.
    AnsiString Name(Integer channel) const;
    // The module keeps single bytes: each character of the name one byte
    // ('?' for a letter beyond the code page), the first 17 of them. True
    // when the channel's name changed.
    bool SetName(Integer channel, const AnsiString& name);

    // "-" for a mode the channel (1..18; 0: any) cannot run, the empty text
    // above the last mode; the short form ends before the first "(".
    static AnsiString ModeText(Integer channel, Integer mode, bool longForm);
    static AnsiString ValueText(Integer mode, Integer value);
    static AnsiString SourceText(Integer mode, Integer source);
    // "B0".."B5", "C0".."C5", "D2".."D7"; empty for another number.
    static AnsiString PinName(Integer channel);

private:
    // Sends the request (an out-of-range channel sends nothing), waits,
    // takes the reply.
    void Exchange(TMardoCommand command, Integer channel, Integer waitBeforeReply = 0);
};

// The progress bar ReadAllNames moves; none unless a dialog registers one.
extern QProgressBar* MardoProgressBar;
