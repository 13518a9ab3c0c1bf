// The FREQ module as a request sees it: every 10-byte request is logged (in
// hex) and answered with 33 bytes from the time stamps, count and gate code
// the test scripts, the port lines and the converter values. The network
// model answers inside data frames on 127.0.0.x, the serial one on the
// device end of a pty.
#pragma once

#include "drivers/vendors/quorin/RavlinModels.h"
#include "fakes/PtyPair.h"

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct TFreqRegisters {
    std::uint32_t A = 0, B = 0, C = 0, N = 0;   // time stamps and count
    unsigned char Gate = 0;
    std::array<unsigned char, 3> Lines{};       // B, C, D registers
    std::array<std::uint16_t, 6> Adc{};
    std::vector<std::string> Log;               // requests in hex: "F8 47 ..."

    std::string Answer(std::string_view request)
    {
        static const char digits[] = "0123456789ABCDEF";
        std::string hex;
        for (const char c : request) {
            if (!hex.empty())
                hex += ' ';
            hex += digits[static_cast<unsigned char>(c) >> 4];
            hex += digits[static_cast<unsigned char>(c) & 15];
        }
        Log.push_back(hex);
        std::string reply;
        for (const std::uint32_t value : {A, B, C, N})
            for (int i = 0; i < 4; ++i)
                reply += static_cast<char>(value >> (8 * i));
        for (const unsigned char line : Lines)
            reply += static_cast<char>(line);
        reply += static_cast<char>(Gate);
        for (const std::uint16_t value : Adc) {
            reply += static_cast<char>(value & 0xFF);
            reply += static_cast<char>(value >> 8);
        }
        reply += '\0';
        return reply;
    }
};

// A FREQ on the network; Silent leaves requests unanswered.
class TFreqNetModel {
public:
    TFreqNetModel(const char* address, std::uint16_t port)
        : Module(address, port, "FREQ", rmtFrequency, {},
                 [this](std::string_view payload, unsigned char) { return Frame(payload); })
    {
    }

    template <class F>
    auto With(F change)
    {
        std::lock_guard lock(mutex_);
        return change(registers_);
    }
    TFreqRegisters Registers()
    {
        return With([](TFreqRegisters& r) { return r; });
    }
    std::string LastRequest()
    {
        return With([](TFreqRegisters& r) { return r.Log.empty() ? std::string() : r.Log.back(); });
    }
    std::atomic<bool> Silent{false};

private:
    std::vector<std::string> Frame(std::string_view payload)
    {
        std::lock_guard lock(mutex_);
        if (payload.size() != 10)
            return {};
        std::string reply = registers_.Answer(payload);
        if (Silent)
            return {};
        return {reply};
    }

    std::mutex mutex_;
    TFreqRegisters registers_;

public:
    // Last: its thread answers only once the registers exist, and ends first.
    TRavlinModuleModel Module;
};

// A FREQ on the device end of a pty.
class TFreqSerialModel {
public:
    explicit TFreqSerialModel(const TPtyEnd& end) : end_(end) {}

    // The next request within waitMs, answered unless silent; in hex.
    std::optional<std::string> Serve(int waitMs, bool silent = false)
    {
        const std::string request = end_.Read(10, waitMs);
        if (request.size() < 10)
            return std::nullopt;
        const std::string reply = Registers.Answer(request);
        if (!silent)
            end_.Write(reply);
        return Registers.Log.back();
    }

    TFreqRegisters Registers;

private:
    const TPtyEnd& end_;
};
