// The Mardo module's channel table, answering every 20-byte frame the way
// the module does, and logging each request ("E 0", "D 10", "N 3 PUMP").
// The network model answers inside data frames on 127.0.0.x, the serial one
// on the device end of a pty from a thread of its own (the program blocks
// while it waits for the reply).
#pragma once

#include "drivers/vendors/quorin/RavlinModels.h"
#include "fakes/PtyPair.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TMardoChannels {
    static constexpr std::size_t Channels = 18;
    std::array<unsigned char, Channels> Modes{};
    std::array<unsigned char, Channels> Values{};    // what the module reports for "T"
    std::array<unsigned char, Channels> Sources{};
    std::array<std::string, Channels> Names;
    unsigned char Vref = 0;                           // the code last written
    std::array<unsigned char, Channels> Written{};    // the values of the last "S"
    std::vector<std::string> Log;

    static std::string Data(const std::array<unsigned char, Channels>& bytes)
    {
        return std::string(bytes.begin(), bytes.end());
    }

    std::string Answer(std::string_view request)
    {
        const char letter = request[0];
        const auto parameter = static_cast<unsigned char>(request[1]);
        const std::string_view data = request.substr(2, Channels);
        const auto take = [&](std::array<unsigned char, Channels>& into) {
            std::copy(data.begin(), data.end(), into.begin());
        };
        const bool channel = parameter >= 1 && parameter <= Channels;
        std::string line = std::string(1, letter) + " " + std::to_string(parameter);
        std::string reply(2 + Channels, '\0');
        reply[0] = letter;
        std::string replyData(Channels, '\0');
        switch (letter) {
        case 'E': replyData = Data(Modes); break;
        case 'T': replyData = Data(Values); break;
        case 'G': replyData = Data(Sources); break;
        case 'O':
            if (channel)
                replyData = Names[parameter - 1u];
            break;
        case 'W': reply[1] = static_cast<char>(Vref); break;
        case 'D': take(Modes), replyData = Data(Modes); break;
        case 'S': take(Written), replyData = Data(Values); break;
        case 'F': take(Sources), replyData = Data(Sources); break;
        case 'N':
            if (channel) {
                Names[parameter - 1u] = std::string(data.substr(0, data.find('\0')));
                replyData = Names[parameter - 1u];
                line += " " + Names[parameter - 1u];
            }
            break;
        case 'V': Vref = parameter; break;
        default: break;
        }
        Log.push_back(line);
        replyData.resize(Channels, '\0');
        reply.replace(2, Channels, replyData);
        return reply;
    }
};

// Replies scripted in place of the module's own go first: an empty one is
// silence, a short one a reply that breaks off.
class TMardoModelBase {
public:
    template <class F>
    auto With(F change)
    {
        std::lock_guard lock(mutex_);
        return change(channels_, scripted_);
    }
    TMardoChannels Channels()
    {
        return With([](TMardoChannels& c, auto&) { return c; });
    }
    std::vector<std::string> Log()
    {
        return Channels().Log;
    }

protected:
    // The reply to a whole request; empty for silence.
    std::string Reply(std::string_view request)
    {
        std::lock_guard lock(mutex_);
        const std::string answer = channels_.Answer(request);
        if (scripted_.empty())
            return answer;
        std::string reply = scripted_.front();
        scripted_.pop_front();
        return reply;
    }

private:
    std::mutex mutex_;
    TMardoChannels channels_;
    std::deque<std::string> scripted_;
};

// A Mardo on the network (module type 5 unless told otherwise).
class TMardoNetModel : public TMardoModelBase {
public:
    TMardoNetModel(const char* address, std::uint16_t port, unsigned char type = rmtPwmServo)
        : Module(address, port, "Mardo", type, {}, [this](std::string_view payload, unsigned char) {
              if (payload.size() != 20)
                  return std::vector<std::string>{};
              const std::string reply = Reply(payload);
              return reply.empty() ? std::vector<std::string>{} : std::vector<std::string>{reply};
          })
    {
    }

    // Last: its thread answers only once the rest is there, and ends first.
    TRavlinModuleModel Module;
};

// A Mardo on the device end of a pty.
class TMardoSerialModel : public TMardoModelBase {
public:
    explicit TMardoSerialModel(const TPtyEnd& end) : end_(end), thread_([this] { Run(); }) {}
    ~TMardoSerialModel()
    {
        stop_ = true;
        thread_.join();
    }
    TMardoSerialModel(const TMardoSerialModel&) = delete;
    TMardoSerialModel& operator=(const TMardoSerialModel&) = delete;

private:
    void Run()
    {
        std::string pending;
        while (!stop_) {
            pending += end_.Read(20 - pending.size(), 10);
            if (pending.size() < 20)
                continue;
            const std::string reply = Reply(pending);
            pending.clear();
            if (!reply.empty())
                end_.Write(reply);
        }
    }

    const TPtyEnd& end_;
    std::atomic<bool> stop_{false};
    std::thread thread_;   // last: starts when the rest is ready, joined first
};
