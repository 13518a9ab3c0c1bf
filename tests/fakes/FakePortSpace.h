// A simulated I/O port space standing in for the port instructions: a card's
// registers as a scripted answer for reads (or the last value written) or a
// card model plugged in at its base address, every access logged in order,
// and the ports the process opened tracked, so a test sees an access to a
// port never opened (which kills a real process) as a violation instead.
// Installed as the direct backend while it lives.
#pragma once

#include "platform/PortIO.h"

#include <array>
#include <functional>
#include <vector>

// A plug-in card in the space: the ports Base .. Base + Span - 1 are its
// registers. A word access is two byte accesses, low byte first.
class TFakePortCard {
public:
    virtual ~TFakePortCard() = default;
    Word Base = 0;
    Word Span = 1;
    virtual Byte Read(Word offset) = 0;
    virtual void Write(Word offset, Byte value) = 0;
};

class TFakePortSpace : public TPortIO {
public:
    struct TAccess {
        bool Write;
        Word Port;
        Integer Bits;   // 8 or 16
        Word Value;
        Int64 Ns = 0;   // the clock when it happened; not compared
        bool operator==(const TAccess& other) const
        {
            return Write == other.Write && Port == other.Port && Bits == other.Bits && Value == other.Value;
        }
    };
    struct TRange {
        Word First, Last;
        bool Grant;
        bool operator==(const TRange&) const = default;
    };

    // Everything the process did, in order, while Logging.
    std::vector<TAccess> Log;
    bool Logging = true;
    std::vector<TRange> AccessCalls;   // SetAccess calls the space accepted
    Integer Violations = 0;            // accesses to ports not open
    // Answers a byte read; unset: the last byte written there, 0xFF at first.
    std::function<Byte(Word port)> OnRead;
    // SetAccess refuses to open these ports (as the kernel refuses without
    // rights) with this error number.
    std::vector<TRange> Refused;
    Integer RefuseError = 1;   // EPERM

    bool IsOpen(Word port) const { return open_[port]; }
    // The card answers its ports from now on (it must outlive the space's use).
    void Plug(TFakePortCard& card) { cards_.push_back(&card); }
    // The accesses to one port, in order.
    std::vector<TAccess> At(Word port) const;
    std::vector<TAccess> Writes() const;

    Integer SetAccess(Word first, Word last, bool grant) override;
    Byte InByte(Word port) override;
    Word InWord(Word port) override;
    void OutByte(Word port, Byte value) override;
    void OutWord(Word port, Word value) override;

private:
    Byte Read(Word port);
    void Store(Word port, Byte value);
    TFakePortCard* CardAt(Word port) const;
    void Check(Word port, Integer count);

    std::vector<TFakePortCard*> cards_;
    std::array<bool, 65536> open_{};
    std::array<Byte, 65536> registers_ = [] {
        std::array<Byte, 65536> r;
        r.fill(0xFF);
        return r;
    }();
};

// Installs a fresh simulated space as the direct backend; the previous one
// (none in tests) is back when the scope ends.
class TFakePortSpaceScope {
public:
    TFakePortSpaceScope();
    ~TFakePortSpaceScope();
    TFakePortSpaceScope(const TFakePortSpaceScope&) = delete;
    TFakePortSpaceScope& operator=(const TFakePortSpaceScope&) = delete;
    TFakePortSpace& Space() const { return *space_; }

private:
    TFakePortSpace* space_;
};
