// The Garlo module's registers as the module keeps them, answering a
// request the way the module does: a write request sets reference,
// directions and outputs and is answered with 15 bytes; a read-back request
// (80h in byte 0) changes nothing and is answered with 24 bytes that carry
// the direction registers. An input line reads its outside level, an output
// line its output register. The network model answers inside data frames on
// 127.0.0.x, the serial one on the device end of a pty.
#pragma once

#include "drivers/vendors/quorin/RavlinModels.h"
#include "fakes/PtyPair.h"

#include <QElapsedTimer>
#include <QThread>

#include <array>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

struct TGarloRegisters {
    std::array<unsigned char, 3> Direction{};   // 1 = output
    std::array<unsigned char, 3> Output{};
    std::array<unsigned char, 3> Outside{};     // levels at the lines from outside
    std::array<unsigned short, 6> Adc{};
    unsigned char Reference = 0;

    std::string Answer(std::string_view request)
    {
        const bool readBack = static_cast<unsigned char>(request[0]) & 0x80;
        Reference = static_cast<unsigned char>(request[0]) & 0x7F;
        if (!readBack) {
            for (int k = 0; k < 3; ++k) {
                Direction[k] = static_cast<unsigned char>(request[1 + k]);
                Output[k] = static_cast<unsigned char>(request[4 + k]);
            }
        }
        std::string reply;
        for (int k = 0; k < 3; ++k)
            reply += static_cast<char>((Output[k] & Direction[k]) | (Outside[k] & ~Direction[k]));
        for (const unsigned short value : Adc) {
            reply += static_cast<char>(value >> 8);
            reply += static_cast<char>(value & 0xFF);
        }
        if (readBack) {
            for (const unsigned char reg : Direction)
                reply += static_cast<char>(reg);
            reply += std::string(6, '\0');
        }
        return reply;
    }
};

// A Garlo on the network. Requests() of the module model holds every frame.
class TGarloNetModel : public TRegisterModuleModel<TGarloRegisters, 7> {
public:
    TGarloNetModel(const char* address, std::uint16_t port)
        : TRegisterModuleModel(address, port, "Garlo", rmtDigitalIO)
    {
    }

    // The payloads of the data frames received so far.
    std::vector<std::string> Payloads() const
    {
        std::vector<std::string> payloads;
        for (const std::string& request : Module.Requests())
            if (request.compare(0, 6, "TXDATA") == 0 && request.size() >= 8)
                payloads.push_back(request.substr(6, request.size() - 8));
        return payloads;
    }
};

// A Garlo on the device end of a pty: every 7 bytes are a request answered
// from the registers (or by the next scripted reply).
class TGarloSerialModel {
public:
    explicit TGarloSerialModel(const TPtyEnd& end) : end_(end) {}

    // The next request within waitMs, answered; none when it did not come.
    std::optional<std::string> Serve(int waitMs)
    {
        std::string request = end_.Read(7, waitMs);
        if (request.size() < 7)
            return std::nullopt;
        std::string reply = Registers.Answer(request);
        if (!Scripted.empty()) {
            reply = Scripted.front();
            Scripted.pop_front();
        }
        end_.Write(reply);
        return request;
    }

    TGarloRegisters Registers;
    std::deque<std::string> Scripted;

private:
    const TPtyEnd& end_;
};
