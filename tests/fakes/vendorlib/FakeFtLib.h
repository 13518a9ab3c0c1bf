// The interfaces behind the fake "FTLib.dll". Each has a transfer area that an
// exchange thread of its own keeps in step with the interface while it runs,
// as the library does: a cycle about every millisecond copies the interface's
// inputs into the area, counts its timers there and hands the area's outputs
// to the interface. The test plays the interfaces: it attaches them, sets
// their inputs, reads what reached them and may unplug one mid-run.
#pragma once

#include "drivers/vendors/fischertechnik/DLL_FtLib.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TFakeRoboInterface {
    static constexpr Cardinal FirstHandle = 0x100;   // handle of list entry 0

    std::string LongName;
    // Bytes 0x00..0x2F of the area as the interface sends them (the timers
    // after them it counts itself), and 0x40..0x6F as it last got them.
    std::array<std::atomic<Byte>, 0x30> Inputs{};
    std::array<std::atomic<Byte>, FtTransferAreaSize - FtOutputsStart> Outputs{};
    // Taken off the bus: the exchange stops, opening and closing fail.
    std::atomic<bool> Unplugged{false};

    void SetInput(std::size_t offset, Byte value) { Inputs.at(offset).store(value); }
    void SetInputWord(std::size_t offset, Word value)
    {
        SetInput(offset, Byte(value));
        SetInput(offset + 1, Byte(value >> 8));
    }
    Byte Output(std::size_t offset) const { return Outputs.at(offset - FtOutputsStart).load(); }
    // Waits until count whole cycles ran after the call; false after about
    // ten seconds without them, or when the exchange is not running.
    bool WaitCycles(int count);

    // The library's side (the fake's exports).
    bool Open = false;
    std::array<Byte, 0x100> Area{};
    void StartExchange();
    void StopExchange();
    bool Exchanging() const { return exchange_.joinable(); }
    ~TFakeRoboInterface() { StopExchange(); }

private:
    void Exchange();

    std::thread exchange_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t cycles_ = 0;   // guarded by mutex_
    bool stopping_ = false;      // guarded by mutex_
};

struct TFakeFtLibState {
    // The interfaces in the library's list, in order; one until a test says otherwise.
    std::vector<std::unique_ptr<TFakeRoboInterface>> Interfaces;
    TFakeRoboInterface& Attach(const std::string& longName);
    // The interface of a handle; nullptr for one the list does not have.
    TFakeRoboInterface* ByHandle(Cardinal handle);
};

extern "C" [[gnu::visibility("default")]] TFakeFtLibState* FakeFtLibState();

inline TFakeRoboInterface& TFakeFtLibState::Attach(const std::string& longName)
{
    Interfaces.push_back(std::make_unique<TFakeRoboInterface>());
    Interfaces.back()->LongName = longName;
    return *Interfaces.back();
}

inline TFakeRoboInterface* TFakeFtLibState::ByHandle(Cardinal handle)
{
    const Cardinal index = handle - TFakeRoboInterface::FirstHandle;
    return handle >= TFakeRoboInterface::FirstHandle && index < Interfaces.size() ? Interfaces[index].get() : nullptr;
}

inline void TFakeRoboInterface::StartExchange()
{
    StopExchange();
    stopping_ = false;
    exchange_ = std::thread([this] { Exchange(); });
}

inline void TFakeRoboInterface::StopExchange()
{
    if (!exchange_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    exchange_.join();
}

inline void TFakeRoboInterface::Exchange()
{
    // The timers' periods in cycles.
    constexpr std::uint64_t periods[] = {1, 10, 100, 1000, 10000, 60000};
    constexpr std::size_t timers = 0x30;
    const TFtTransferArea area(Area.data());
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!Unplugged) {
            lock.unlock();
            for (std::size_t i = 0; i < Inputs.size(); ++i)
                area.Write(i, Inputs[i].load());
            for (std::size_t i = 0; i < Outputs.size(); ++i)
                Outputs[i].store(area.Read(FtOutputsStart + i));
            lock.lock();
            ++cycles_;
            for (std::size_t t = 0; t < std::size(periods); ++t) {
                const auto count = Word(cycles_ / periods[t]);
                area.Write(timers + 2 * t, Byte(count));
                area.Write(timers + 2 * t + 1, Byte(count >> 8));
            }
            changed_.notify_all();
        }
        changed_.wait_for(lock, std::chrono::milliseconds(1), [this] { return stopping_; });
    }
}

inline bool TFakeRoboInterface::WaitCycles(int count)
{
    std::unique_lock lock(mutex_);
    const std::uint64_t target = cycles_ + std::uint64_t(count);
    return changed_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return cycles_ >= target || stopping_ || Unplugged; })
           && cycles_ >= target;
}


// The state of the bound fake; nullptr while the library is not bound or is no fake.
inline TFakeFtLibState* FakeFtLibStateOf()
{
    using TGetState = TFakeFtLibState* (*)();
    auto* get = reinterpret_cast<TGetState>(LibraryExport(TFtLib::Handle(), "FakeFtLibState"));
    return get ? get() : nullptr;
}
