// Every analogue output of every registered device class, fed a value that
// is no number, plus and minus infinity and the channel's limits, with what
// the device talks to present: what goes to the box (the calls every fake
// vendor library and control logs, the writes to the simulated port space)
// in each of the run's steps. Anything not at least the lower limit goes out
// as the lower limit, anything above the upper one as the upper one, and a
// value that stays is written once, as a limit that stays is: the steps of
// a run fed NaN or minus infinity send what those of a run fed the lower
// limit send, step by step; plus infinity what the upper limit sends.
#include "EveryDeviceRow.h"
#include "engine/AnsiLiteral.h"
#include "fakes/FakeActiveXControl.h"
#include "fakes/FakePortSpace.h"
#include "fakes/FakeVendorLibrary.h"
#include "support/DeviceScene.h"
#include "support/DriverBench.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int AnalogueSteps = 12;

// The call logs of the fake libraries and controls loaded in this process.
std::set<TFakeCallLog*> AnalogueFakeLogs()
{
    std::set<TFakeCallLog*> logs;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& found = *static_cast<std::set<TFakeCallLog*>*>(data);
            // The system's libraries hold no fake; opening and closing each of
            // them at every look made the sweep crawl under ThreadSanitizer,
            // which lists every loaded library again at each close.
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.empty() || name.starts_with("/lib/") || name.starts_with("/lib64/") ||
                name.starts_with("/usr/lib/") || name.starts_with("/usr/lib64/"))
                return 0;
            void* handle = ::dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD);
            if (!handle)
                return 0;
            if (auto* get = reinterpret_cast<TFakeVendorState* (*)()>(::dlsym(handle, "FakeVendorState")))
                found.insert(get());
            if (auto* get = reinterpret_cast<TFakeControlState* (*)()>(::dlsym(handle, "FakeControlState")))
                found.insert(get());
            ::dlclose(handle);
            return 0;
        },
        &logs);
    return logs;
}

// What went to the box since the last look, and the look's mark.
class TBoxTraffic {
public:
    explicit TBoxTraffic(TFakePortSpace& ports) : ports_(ports) {}
    std::vector<std::string> Since()
    {
        std::vector<std::string> traffic;
        for (TFakeCallLog* log : AnalogueFakeLogs()) {
            std::size_t& seen = seen_[log];
            for (std::size_t i = std::min(seen, log->Calls.size()); i < log->Calls.size(); ++i)
                traffic.push_back(log->Calls[i]);
            seen = log->Calls.size();
        }
        for (const auto& access : ports_.Log)
            if (access.Write)
                traffic.push_back("out " + std::to_string(access.Port) + " " + std::to_string(access.Value));
        ports_.Log.clear();
        return traffic;
    }

private:
    TFakePortSpace& ports_;
    std::map<TFakeCallLog*, std::size_t> seen_;
};

// An analogue output: the component input that feeds it and its range.
struct TAnalogueOutput {
    Integer Input;
    AnsiString Name;
    Extended Min, Max;
};

bool IsAnalogueOutput(const TIOPort& port, const TPin& pin)
{
    if (pin.Direction != PinHardwareOutput || pin.ShortName.starts_with("$") || !(pin.Max > pin.Min))
        return false;
    if (port.ClassType().InheritsFrom(TAOutPort::StaticClass()))
        return true;
    return !port.ClassType().InheritsFrom(TDOutPort::StaticClass()) && !(pin.Min == 0 && pin.Max == 5);
}

std::vector<TAnalogueOutput> AnalogueOutputsOf(TIOInterface& device)
{
    std::vector<TAnalogueOutput> outputs;
    for (const auto& port : device.Ports)
        for (const TPin* pin : port->Pins) {
            if (!IsAnalogueOutput(*port, *pin))
                continue;
            for (Integer i = 0; i < device.InputCount; ++i)
                if (device.getInputShortName(i) == pin->ShortName && device.getInputLongName(i) == pin->Description) {
                    outputs.push_back({i, pin->ShortName, pin->Min, pin->Max});
                    break;
                }
        }
    return outputs;
}

// What a class needs before it transfers at all: a board or card chosen.
void AnalogueSetUp(TDriverBench& bench)
{
    const std::string_view name = bench.Device().ClassName();
    if (name.starts_with("TOpenLayer_"))
        bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Gerät"_ansi, 1); });
    else if (name == "TBMC_PC20")
        bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.SetText("Gerät"_ansi, "1"); });
}

// The box's traffic in each step of a run whose output input is fed value.
std::vector<std::vector<std::string>> AnalogueRun(const char* deviceClass, Integer input, Extended value)
{
    TDeviceScene scene(false);
    TFakePortSpaceScope ports;
    TDriverBench bench(deviceClass, EveryFakeLibrary);
    PlaceCard(bench.Device());
    AnalogueSetUp(bench);
    TBoxTraffic traffic(ports.Space());
    traffic.Since();
    bench.SetInputValue(input, value);
    std::vector<std::vector<std::string>> steps;
    bench.Start();
    steps.push_back(traffic.Since());
    for (int step = 0; step < AnalogueSteps; ++step) {
        bench.Step();
        steps.push_back(traffic.Since());
    }
    bench.Stop();
    return steps;
}

std::string AnalogueShown(const std::vector<std::vector<std::string>>& steps)
{
    std::string text;
    for (std::size_t s = 0; s < steps.size(); ++s) {
        text += "\n  step " + std::to_string(s) + ":";
        for (const std::string& call : steps[s])
            text += " " + call;
    }
    return text;
}

struct TAnalogueClass {
    std::string Name;
};

void PrintTo(const TAnalogueClass& row, std::ostream* out)
{
    *out << row.Name;
}

std::vector<TAnalogueClass> AnalogueClasses()
{
    std::vector<TAnalogueClass> classes;
    for (const TDeviceRow* row : EveryRegisteredDeviceRow())
        classes.push_back({row->Class.Name});
    return classes;
}

class AnalogueOutputs : public ::testing::TestWithParam<TAnalogueClass> {
protected:
    void SetUp() override { TDriverBench::RegisterRows(EveryRegisteredDeviceRow()); }
};

TEST_P(AnalogueOutputs, TakeTheirLimitForNonFiniteValuesAndWriteItOnce)
{
    const char* deviceClass = GetParam().Name.c_str();
    std::vector<TAnalogueOutput> outputs;
    {
        TDeviceScene scene(false);
        TFakePortSpaceScope ports;
        TDriverBench bench(deviceClass, EveryFakeLibrary);
        PlaceCard(bench.Device());
        AnalogueSetUp(bench);
        outputs = AnalogueOutputsOf(bench.Device());
    }
    constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
    constexpr Extended Inf = std::numeric_limits<Extended>::infinity();
    for (const TAnalogueOutput& output : outputs) {
        SCOPED_TRACE(output.Name);
        const auto low = AnalogueRun(deviceClass, output.Input, output.Min);
        const auto high = AnalogueRun(deviceClass, output.Input, output.Max);
        const struct {
            const char* Name;
            Extended Value;
            const std::vector<std::vector<std::string>>& Expected;
        } cases[] = {{"NaN", NaN, low}, {"-inf", -Inf, low}, {"+inf", Inf, high}};
        for (const auto& c : cases) {
            const auto steps = AnalogueRun(deviceClass, output.Input, c.Value);
            EXPECT_EQ(steps, c.Expected) << deviceClass << " " << output.Name << " fed " << c.Name << ":" << AnalogueShown(steps)
                                         << "\nas the limit:" << AnalogueShown(c.Expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDeviceClass, AnalogueOutputs, ::testing::ValuesIn(AnalogueClasses()), TRowName());

} // namespace
