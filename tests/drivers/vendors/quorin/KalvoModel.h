// The Kalvo module as the program sees it: every 21-byte block is logged
// and answered, an upload block with a short CR LF line and a poll with a
// 226-character value line made from the value texts the test scripts. The
// serial model answers on the device end of a pty from a thread of its own
// (an upload blocks the main thread), the network model inside data frames
// on 127.0.0.x as a module of type 1.
#pragma once

#include "drivers/vendors/quorin/RavlinModels.h"
#include "fakes/PtyPair.h"

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TKalvoRegisters {
    std::array<std::string, 16> Values;   // 6 characters each
    std::vector<std::string> Blocks;      // every block received
    std::size_t AnswerBlocks = 1000;      // blocks answered before the module goes silent
    std::string LineEnd = "\r\n";         // of the value line

    // The answer to a block; empty: silence.
    std::string Answer(const std::string& block, bool serial)
    {
        Blocks.push_back(block);
        if (Blocks.size() > AnswerBlocks)
            return {};
        if (block[0] != 'B')
            return serial ? std::string("OK ") + block[0] + "\r\n" : std::string(226, '*');
        return ValueLine();
    }
    std::string ValueLine() const
    {
        std::string line;
        for (std::size_t i = 0; i < 16; ++i)
            line += "CH" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "  ;" + (Values[i] + "      ").substr(0, 6) + ";";
        return line + LineEnd;
    }
};

// The registers under the lock both models' threads take.
class TKalvoRegisterLock {
public:
    template <class F>
    auto With(F change)
    {
        std::lock_guard lock(mutex_);
        return change(registers_);
    }
    std::vector<std::string> Blocks()
    {
        return With([](TKalvoRegisters& r) { return r.Blocks; });
    }

private:
    std::mutex mutex_;
    TKalvoRegisters registers_;
};

class TKalvoNetModel : public TKalvoRegisterLock {
public:
    TKalvoNetModel(const char* address, std::uint16_t port, unsigned char type = 1)
        : Module(address, port, "Kalvo", type, {},
                 [this](std::string_view payload, unsigned char) { return Frame(payload); })
    {
    }

private:
    std::vector<std::string> Frame(std::string_view payload)
    {
        if (payload.size() != 21)
            return {};
        const std::string answer = With([&](TKalvoRegisters& r) { return r.Answer(std::string(payload), false); });
        return answer.empty() ? std::vector<std::string>{} : std::vector<std::string>{answer};
    }

public:
    // Last: its thread answers only once the registers exist, and ends first.
    TRavlinModuleModel Module;
};

class TKalvoSerialModel : public TKalvoRegisterLock {
public:
    explicit TKalvoSerialModel(const TPtyEnd& end) : end_(end), thread_([this] { Run(); }) {}
    ~TKalvoSerialModel()
    {
        stop_ = true;
        thread_.join();
    }
    TKalvoSerialModel(const TKalvoSerialModel&) = delete;
    TKalvoSerialModel& operator=(const TKalvoSerialModel&) = delete;

private:
    void Run()
    {
        std::string pending;
        while (!stop_) {
            pending += end_.Read(21 - pending.size(), 10);
            if (pending.size() < 21)
                continue;
            const std::string answer = With([&](TKalvoRegisters& r) { return r.Answer(pending, true); });
            pending.clear();
            if (!answer.empty())
                end_.Write(answer);
        }
    }

    const TPtyEnd& end_;
    std::atomic<bool> stop_{false};
    std::thread thread_;   // last: starts when the rest is ready, joined first
};
