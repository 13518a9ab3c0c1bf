// A network module's AUX lines as its text protocol sees them on
// 127.0.0.x: "AUXDnON"/"AUXDnOFF" switch line Dn, "LEDON"/"LEDOFF" the LED,
// "GETAUX" is answered with the four hexadecimal characters of the lines'
// states (or the next scripted reply; an empty one: silence). Every text
// is logged in arrival order.
#pragma once

#include "drivers/vendors/quorin/RavlinModels.h"

#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class TAuxModel {
public:
    TAuxModel(const char* address, std::uint16_t port)
        : responder_(address, port, [this](const std::string& text) { return Answer(text); })
    {
    }

    bool Bound() const { return responder_.Bound(); }
    std::uint16_t Port() const { return responder_.Port(); }

    template <class F>
    auto With(F change)
    {
        std::lock_guard lock(mutex_);
        return change(*this);
    }
    std::vector<std::string> Log()
    {
        return With([](TAuxModel& m) { return m.log_; });
    }

    // Under With: the module's state and the scripted replies.
    unsigned char OutsideC = 0;   // C0..C5
    unsigned char LinesD = 0;     // D2..D7 in bits 2..7
    bool Led = false;
    std::deque<std::string> Scripted;

private:
    std::vector<std::string> Answer(const std::string& text)
    {
        std::lock_guard lock(mutex_);
        log_.push_back(text);
        const bool on = text.size() > 2 && text.compare(text.size() - 2, 2, "ON") == 0;
        if (text.rfind("AUXD", 0) == 0 && text.size() > 4 && text[4] >= '2' && text[4] <= '7') {
            const unsigned char bit = static_cast<unsigned char>(1u << (text[4] - '0'));
            LinesD = static_cast<unsigned char>(on ? LinesD | bit : LinesD & ~bit);
        } else if (text.rfind("LED", 0) == 0) {
            Led = on;
        } else if (text == "GETAUX") {
            if (!Scripted.empty()) {
                std::string reply = Scripted.front();
                Scripted.pop_front();
                return reply.empty() ? std::vector<std::string>{} : std::vector<std::string>{reply};
            }
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04X", unsigned(OutsideC) << 8 | (LinesD & 0xFC) | (Led ? 1u : 0u));
            return {hex};
        }
        return {};
    }

    std::mutex mutex_;
    std::vector<std::string> log_;
    TUdpResponder responder_;   // last: answers only once the rest is there
};
