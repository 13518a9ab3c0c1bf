// The Pindle module's counters and port registers, answering each 5-byte
// command the way the module does: "A".."F" clear a counter, "G".."L" load
// it with the command's value, "Z", "Y" and "X" set the direction, output
// and FREQ registers of port D, 00h only asks. Every command is logged. The
// network model answers inside data frames on 127.0.0.x, the serial one on
// the device end of a pty.
#pragma once

#include "drivers/vendors/quorin/RavlinModels.h"
#include "fakes/PtyPair.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct TPindleRegisters {
    std::array<std::int32_t, 6> Counters{};   // CN1..CN3, Z1..Z3 (16 bits)
    std::array<unsigned char, 3> Outside{};   // levels of B, C, D from outside
    unsigned char Direction = 0;              // port D, 1 = output
    unsigned char Output = 0;
    unsigned char Freq = 0;
    std::vector<std::string> Log;             // "B", "J 1234", "Z FF", "00"

    std::string Answer(std::string_view command)
    {
        const auto value = std::int32_t(std::uint32_t(static_cast<unsigned char>(command[1])) |
                                        std::uint32_t(static_cast<unsigned char>(command[2])) << 8 |
                                        std::uint32_t(static_cast<unsigned char>(command[3])) << 16 |
                                        std::uint32_t(static_cast<unsigned char>(command[4])) << 24);
        const char letter = command[0];
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X", unsigned(value & 0xFF));
        if (letter >= 'A' && letter <= 'F') {
            Counters[std::size_t(letter - 'A')] = 0;
            Log.emplace_back(1, letter);
        } else if (letter >= 'G' && letter <= 'L') {
            const std::size_t k = std::size_t(letter - 'G');
            Counters[k] = k < 3 ? value : std::int16_t(value);
            Log.push_back(std::string(1, letter) + " " + std::to_string(value));
        } else if (letter == 'Z') {
            Direction = static_cast<unsigned char>(value);
            Log.push_back(std::string("Z ") + hex);
        } else if (letter == 'Y') {
            Output = static_cast<unsigned char>(value);
            Log.push_back(std::string("Y ") + hex);
        } else if (letter == 'X') {
            Freq = static_cast<unsigned char>(value);
            Log.push_back(std::string("X ") + hex);
        } else {
            Log.push_back(letter == 0 ? "00" : "?");
        }
        std::string reply;
        reply += static_cast<char>(Outside[0]);
        reply += static_cast<char>(Outside[1]);
        reply += static_cast<char>((Output & Direction) | (Outside[2] & ~Direction));
        for (std::size_t k = 0; k < 6; ++k)
            for (std::size_t i = 0; i < (k < 3 ? 4u : 2u); ++i)
                reply += static_cast<char>(std::uint32_t(Counters[k]) >> (8 * i));
        return reply;
    }
};

// A Pindle on the network.
class TPindleNetModel : public TRegisterModuleModel<TPindleRegisters, 5> {
public:
    TPindleNetModel(const char* address, std::uint16_t port)
        : TRegisterModuleModel(address, port, "Pindle", rmtEncoder)
    {
    }
};

// A Pindle on the device end of a pty.
class TPindleSerialModel {
public:
    explicit TPindleSerialModel(const TPtyEnd& end) : end_(end) {}

    // The next command within waitMs, answered unless silent; its log line.
    std::optional<std::string> Serve(int waitMs, bool silent = false)
    {
        const std::string command = end_.Read(5, waitMs);
        if (command.size() < 5)
            return std::nullopt;
        const std::string reply = Registers.Answer(command);
        if (!silent)
            end_.Write(reply);
        return Registers.Log.back();
    }

    TPindleRegisters Registers;

private:
    const TPtyEnd& end_;
};
