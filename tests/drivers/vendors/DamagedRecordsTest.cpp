// Every registered device class read from a record damaged one way at a
// time, then started, stepped and stopped with what it talks to present:
// every fake vendor library and control, a pseudo-terminal on every COM
// number whose peer echoes or answers long lines, TCP and UDP peers on
// loopback that every connection and datagram goes to, fake D2XX boards and
// the simulated port space. The damages: each port's channels cut to 0, 1 and
// n-1 and enlarged (by three, and to 255: more than any device has lines),
// the device's and the ports' addresses at -1, 1000 and 0x7FFFFFFF, apart
// and together, the channels' driver integers at -1, 100000 and 0x7FFFFFFF,
// the device's own record integers at -1, 1000 and 0x7FFFFFFF, and the
// record cut in the middle. A record may be refused with the stream error;
// one that reads must run. A case that crashes, meets a
// sanitizer or hangs fails alone: the cases after it run in a new process.
#include "EveryDeviceRow.h"
#include "hardware/framework/PortAccess.h"
#include "platform/Stream.h"
#include "support/DeviceScene.h"
#include "support/DriverBench.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int DamageSteps = 8;
// A case that has not ended by then hangs.
constexpr auto DamageCaseLimit = 30s;

// ---- The damages

// The record the bench's hardware component reads in the case.
using TDamage = std::function<std::vector<Byte>(TDriverBench& bench)>;

struct TDamageCase {
    std::string Name;
    TDamage Damage;
    bool LongLines = false;   // the peers answer long lines instead of echoing
};

std::vector<Byte> WrittenBytes(const std::function<void(TStream&, TWriter&)>& write)
{
    TMemoryStream stream;
    {
        TWriter writer(stream);
        write(stream, writer);
    }
    return stream.Bytes();
}

std::size_t FindPart(const std::vector<Byte>& bytes, const std::vector<Byte>& part)
{
    return std::size_t(std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) - bytes.begin());
}

// The bytes with every typed integer from begin to end replaced by a 32-bit
// one of the value; the walk ends at a value it does not know (a raw byte).
void ReplaceIntegers(std::vector<Byte>& out, const std::vector<Byte>& bytes, std::size_t begin, std::size_t end,
                     Integer value)
{
    std::size_t at = begin;
    while (at < end) {
        const Byte tag = bytes[at];
        std::size_t size = 0;
        switch (tag) {
        case 0x00: case 0x08: case 0x09: size = 1; break;        // end of list, false, true
        case 0x02: size = 2; break;
        case 0x03: size = 3; break;
        case 0x04: size = 5; break;
        case 0x05: size = 11; break;                             // extended
        case 0x06: size = at + 1 < end ? 2 + std::size_t(bytes[at + 1]) : end - at; break;
        case 0x13: size = 9; break;                              // Int64
        default: size = end - at; break;
        }
        size = std::min(size, end - at);
        if (tag >= 0x02 && tag <= 0x04 && size > 1) {
            const auto v = static_cast<Cardinal>(value);
            out.insert(out.end(), {Byte(0x04), Byte(v), Byte(v >> 8), Byte(v >> 16), Byte(v >> 24)});
        } else {
            out.insert(out.end(), bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + size));
        }
        at += size;
    }
}

// The component record with the device's own fields' integers (what its
// record holds besides its port records) at value; empty when the device's
// record is not laid out as base, ports and fields.
std::vector<Byte> OwnIntegersAt(TDriverBench& bench, Integer value)
{
    TIOInterface& device = bench.Device();
    const std::vector<Byte> component = bench.ComponentRecord();
    const std::vector<Byte> record = bench.Record();
    const std::vector<Byte> ports = WrittenBytes([&](TStream& stream, TWriter& writer) {
        device.WritePortRecord(writer);
        for (const auto& port : device.Ports)
            port->writeToStream(stream, writer);
    });
    const std::size_t at = FindPart(component, record);
    const std::size_t portsAt = FindPart(record, ports);
    if (at == component.size() || portsAt == record.size() || ports.size() == record.size())
        return {};
    std::vector<Byte> out(component.begin(), component.begin() + std::ptrdiff_t(at));
    ReplaceIntegers(out, record, 0, portsAt, value);
    out.insert(out.end(), record.begin() + std::ptrdiff_t(portsAt),
               record.begin() + std::ptrdiff_t(portsAt + ports.size()));
    ReplaceIntegers(out, record, portsAt + ports.size(), record.size(), value);
    out.insert(out.end(), component.begin() + std::ptrdiff_t(at + record.size()), component.end());
    return out;
}

// A damage done to the device itself, then written as its component's record.
TDamage OnDevice(std::function<void(TIOInterface&)> damage)
{
    return [damage](TDriverBench& bench) {
        damage(bench.Device());
        return bench.ComponentRecord();
    };
}

void SetChannelCount(TIOPort& port, std::size_t count)
{
    if (port.Pins.size() > count)
        port.Pins.resize(count);
    while (port.Pins.size() < count)
        port.AddPin("extra", "X", 0.0L, 5.0L, false);
}

// A card on direct port I/O at a base address of its own, so its start
// claims a range of the simulated port space and it transfers.
void PlaceCard(TIOInterface& device)
{
    if (dynamic_cast<TTVicInterface*>(&device)) {
        device.Address = 0x300;
        device.updatePorts();
    }
}

std::vector<TDamageCase> DamageCasesOf(const char* deviceClass)
{
    std::vector<TDamageCase> cases;
    const auto add = [&cases](std::string name, TDamage damage) {
        cases.push_back({std::move(name), std::move(damage), cases.size() % 2 == 1});
    };
    add("intact", [](TDriverBench& bench) { return bench.ComponentRecord(); });
    add("intact, long lines", [](TDriverBench& bench) { return bench.ComponentRecord(); });
    TDriverBench bench(deviceClass, EveryFakeLibrary);
    PlaceCard(bench.Device());
    for (std::size_t p = 0; p < bench.Device().Ports.size(); ++p) {
        const std::size_t n = bench.Device().Ports[p]->Pins.size();
        std::vector<std::size_t> counts{0, 1, n > 0 ? n - 1 : 0, n + 3, std::max<std::size_t>(n, 255)};
        std::sort(counts.begin(), counts.end());
        counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
        for (const std::size_t count : counts)
            if (count != n)
                add("port " + std::to_string(p) + " with " + std::to_string(count) + " channels",
                    OnDevice([p, count](TIOInterface& device) { SetChannelCount(*device.Ports[p], count); }));
    }
    for (const Integer address : {-1, 1000, 0x7FFFFFFF}) {
        add("device address " + std::to_string(address),
            OnDevice([address](TIOInterface& device) { device.Address = address; }));
        add("port addresses " + std::to_string(address), OnDevice([address](TIOInterface& device) {
                for (const auto& port : device.Ports)
                    port->Address = address;
            }));
        add("every address " + std::to_string(address), OnDevice([address](TIOInterface& device) {
                device.Address = address;
                for (const auto& port : device.Ports)
                    port->Address = address;
            }));
    }
    for (const Integer value : {-1, 100000, 0x7FFFFFFF})
        add("driver integers " + std::to_string(value), OnDevice([value](TIOInterface& device) {
                for (const auto& port : device.Ports)
                    for (const auto& pin : port->Pins)
                        pin->DriverInts.fill(value);
            }));
    for (const Integer value : {-1, 1000, 0x7FFFFFFF})
        if (!OwnIntegersAt(bench, value).empty())
            add("own integers " + std::to_string(value),
                [value](TDriverBench& bench) { return OwnIntegersAt(bench, value); });
    add("record cut in the middle", [](TDriverBench& bench) {
        std::vector<Byte> record = bench.ComponentRecord();
        record.resize(record.size() / 2);
        return record;
    });
    return cases;
}

// The case in this process: 0 when the device refused the record or ran it.
int RunDamageCase(const char* deviceClass, const TDamageCase& test)
{
    TDeviceScene scene(test.LongLines);
    TDriverBench bench(deviceClass, EveryFakeLibrary);
    PlaceCard(bench.Device());
    try {
        bench.ReadComponentRecord(test.Damage(bench));
    } catch (const EReadError&) {
        return 0;
    }
    const Integer inputs = bench.Hardware().InputCount;
    bench.Start();
    for (int step = 0; step < DamageSteps; ++step) {
        for (Integer i = 0; i < inputs; ++i)
            bench.SetInput(i, step % 2 == 1);
        bench.Step();
    }
    bench.Stop();
    return ::testing::Test::HasFailure() ? 2 : 0;
}

// Runs the cases from first on in a child process that reports on the pipe
// each case it begins ("B <index>") and each it ends ("E <index> <code>").
pid_t StartDamageCases(const char* deviceClass, const std::vector<TDamageCase>& cases, std::size_t first, int& output)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return -1;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const auto say = [&ends](const std::string& line) {
            if (::write(ends[1], line.data(), line.size()) < 0)
                ::_exit(4);
        };
        for (std::size_t i = first; i < cases.size(); ++i) {
            say("B " + std::to_string(i) + "\n");
            int code = 3;
            try {
                code = RunDamageCase(deviceClass, cases[i]);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s, %s: %s\n", deviceClass, cases[i].Name.c_str(), error.what());
            }
            std::fflush(nullptr);
            say("E " + std::to_string(i) + " " + std::to_string(code) + "\n");
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    output = ends[0];
    return child;
}

// Each case's fault, empty when it ended well. A case that kills its process
// (a crash, a sanitizer's report) or does not end fails alone: the cases
// after it go on in a new process.
std::vector<std::string> RunDamageCasesAlone(const char* deviceClass, const std::vector<TDamageCase>& cases)
{
    std::vector<std::string> faults(cases.size());
#ifdef __SANITIZE_THREAD__
    // The thread checker cannot follow a fork once threads have run: here the
    // cases run in this process, one after another (a crash ends the suite).
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (const int code = RunDamageCase(deviceClass, cases[i]); code != 0)
            faults[i] = "exit code " + std::to_string(code);
    return faults;
#endif
    std::size_t next = 0;
    while (next < cases.size()) {
        int output = -1;
        const pid_t child = StartDamageCases(deviceClass, cases, next, output);
        if (child < 0) {
            faults[next] = "no process";
            return faults;
        }
        std::string text;
        // The case begun and not yet ended, None between cases.
        constexpr std::size_t None = static_cast<std::size_t>(-1);
        std::size_t running = None;
        auto deadline = std::chrono::steady_clock::now() + DamageCaseLimit;
        bool hung = false;
        for (;;) {
            pollfd ready{output, POLLIN, 0};
            if (::poll(&ready, 1, 100) > 0) {
                char buffer[256];
                const ssize_t got = ::read(output, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                text.append(buffer, std::size_t(got));
                for (std::size_t end; (end = text.find('\n')) != std::string::npos; text.erase(0, end + 1)) {
                    std::istringstream line(text.substr(0, end));
                    char kind = 0;
                    std::size_t index = 0;
                    int code = 0;
                    line >> kind >> index >> code;
                    if (kind == 'B') {
                        running = index;
                        deadline = std::chrono::steady_clock::now() + DamageCaseLimit;
                    } else {
                        running = None;
                        next = index + 1;
                        if (code != 0)
                            faults[index] = "exit code " + std::to_string(code);
                    }
                }
            } else if (std::chrono::steady_clock::now() > deadline) {
                ::kill(child, SIGKILL);
                hung = true;
                break;
            }
        }
        ::close(output);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (running == None)
            continue;
        faults[running] = hung                  ? "hangs"
                           : WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                 : "ended with " + std::to_string(WEXITSTATUS(status));
        next = running + 1;
    }
    return faults;
}

struct TDamagedClass {
    std::string Name;
};

void PrintTo(const TDamagedClass& row, std::ostream* out)
{
    *out << row.Name;
}

std::vector<TDamagedClass> DamagedClasses()
{
    std::vector<TDamagedClass> classes;
    for (const TDeviceRow* row : EveryRegisteredDeviceRow())
        classes.push_back({row->Class.Name});
    return classes;
}

class DamagedRecords : public ::testing::TestWithParam<TDamagedClass> {
protected:
    void SetUp() override { TDriverBench::RegisterRows(EveryRegisteredDeviceRow()); }
};

TEST_P(DamagedRecords, AreRefusedOrRun)
{
    const char* deviceClass = GetParam().Name.c_str();
    const std::vector<TDamageCase> cases = DamageCasesOf(deviceClass);
    const std::vector<std::string> faults = RunDamageCasesAlone(deviceClass, cases);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_TRUE(faults[i].empty()) << deviceClass << ", " << cases[i].Name << ": " << faults[i];
}

INSTANTIATE_TEST_SUITE_P(EveryDeviceClass, DamagedRecords, ::testing::ValuesIn(DamagedClasses()), TRowName());

} // namespace
