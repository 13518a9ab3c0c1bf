// Every analogue output of every registered device class, fed a value that
// is no number, plus and minus infinity and the channel's limits, with what
// the device talks to present: what goes to the box (the calls every fake
// vendor library and control logs, the writes to the simulated port space,
// the messages to the MIDI outputs) in each of the run's steps, and what the
// peers of the serial lines, connections, datagrams and D2XX boards took in
// the whole run. Anything not at least the lower limit goes out
// as the lower limit, anything above the upper one as the upper one, and a
// value that stays is written once, as a limit that stays is: the steps of
// a run fed NaN or minus infinity send what those of a run fed the lower
// limit send, step by step; plus infinity what the upper limit sends.
#include "EveryDeviceRow.h"
#include "drivers/vendors/hygrosens/DLL_HygrosensUSB.h"
#include "engine/AnsiLiteral.h"
#include "hardware/framework/SerialInterface.h"
#include "fakes/FakeActiveXControl.h"
#include "fakes/FakeMidi.h"
#include "fakes/FakePortSpace.h"
#include "fakes/FakeVendorLibrary.h"
#include "hardware/links/IO_Modbus.h"
#include "hardware/links/ModbusPeer.h"
#include "fakes/vendorlib/FakeFtLib.h"
#include "support/DeviceScene.h"
#include "support/DriverBench.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int AnalogueSteps = 12;
// The time between steps: longer than the tick gates of the devices that
// write at most every 100 ms.
constexpr Int64 AnalogueStepMs = 150;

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
    TBoxTraffic(TFakePortSpace& ports, TFakeMidi& midi) : ports_(ports), midi_(midi) {}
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
        for (Integer id = 0; id < Integer(midi_.Outputs.size()); ++id)
            for (const Cardinal message : midi_.SentTo(id))
                traffic.push_back("midi " + std::to_string(id) + " " + std::to_string(message));
        midi_.ClearSent();
        if (Usb)
            for (std::string& took : Usb())
                traffic.push_back(std::move(took));
        return traffic;
    }
    // What a USB box took that no fake's log holds.
    std::function<std::vector<std::string>()> Usb;

private:
    TFakePortSpace& ports_;
    TFakeMidi& midi_;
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

// ---- USB boxes

// The boxes some classes reach over USB, which the sweep must see take their
// outputs in every step: a card that its maker's library finds, a D2XX
// board, the modem lines of a module, an interface's transfer area. Each of
// these classes sends something else at the upper limit of an output than
// at the lower one; one that no longer does is no longer seen.
struct TUsbBox {
    const char* Class;
    void (*Choose)(TDriverBench&);                        // before the run; may be none
    std::vector<std::string> (*Took)(TDeviceScene&);      // since the last look; none: its fake logs it
};

// The first box the settings list, as the user picks it.
void ChooseFirstBox(TDriverBench& bench)
{
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Gerät"_ansi, 1); });
}

// Card 0 of its kind in slot 0, found by the search the board makes before
// a run; the first search loads the library.
void PlaceHygrosensCard(TDriverBench& bench)
{
    bench.Device().openDevice();
    if (TFakeVendorState* fake = FakeVendorStateOf<TUsb8IoAdd>())
        fake->Replies["Slot.0"] = {0x400};
    bench.Device().openDevice();
}

std::vector<std::string> DaConverterTook(TDeviceScene& scene)
{
    return scene.BoardWrites("ELV USB-DA-Wandler");
}

// The module takes its bits from the edges of DTR, RTS and break.
std::vector<std::string> ModemLinesTook(TDeviceScene& scene)
{
    std::string edges;
    for (const Integer function : scene.Escapes())
        edges += " " + std::to_string(function);
    return edges.empty() ? std::vector<std::string>{} : std::vector<std::string>{"modem" + edges};
}

// The outputs each running interface has after a whole exchange of the
// transfer area that began after the step.
std::vector<std::string> RoboAreaTook(TDeviceScene&)
{
    std::vector<std::string> took;
    TFakeFtLibState* fake = TFtLib::Loaded() ? FakeFtLibStateOf() : nullptr;
    for (std::size_t n = 0; fake && n < fake->Interfaces.size(); ++n) {
        TFakeRoboInterface& robo = *fake->Interfaces[n];
        if (!robo.Exchanging() || !robo.WaitCycles(2))
            continue;
        std::vector<Byte> outputs(robo.Outputs.begin(), robo.Outputs.end());
        took.push_back("area " + std::to_string(n) + " " + FakeBytes(outputs.data(), outputs.size()));
    }
    return took;
}

// Every timer of the model enabled as a 16-bit PWM output, which sends the
// value of its "T<n>V" input; the timers are off until the user enables them.
void EnablePwmTimers(TDriverBench& bench)
{
    Integer timers = 0;
    while (FindInput(bench.Device(), "T" + std::to_string(timers) + "V"))
        ++timers;
    bench.Settings(TDriverBench::Ok, [timers](TSettingsPage& page) {
        page.Set("Number of timers enabled", timers);
        for (Integer t = 0; t < timers; ++t)
            page.Set("Timer " + std::to_string(t), 0);
    });
}

const TUsbBox UsbBoxes[] = {
    {"THT_USB_8841", PlaceHygrosensCard, nullptr},
    {"TMini_DAC", nullptr, ModemLinesTook},
    {"TUDA7", ChooseFirstBox, DaConverterTook},
    {"TRoboInterface", ChooseFirstBox, RoboAreaTook},
    {"TLabJack_UE9_Timer_Counter", EnablePwmTimers, nullptr},
    {"TLabJack_U3", EnablePwmTimers, nullptr},
    {"TLabJack_U6", EnablePwmTimers, nullptr},
};

const TUsbBox* UsbBoxOf(std::string_view deviceClass)
{
    for (const TUsbBox& box : UsbBoxes)
        if (deviceClass == box.Class)
            return &box;
    return nullptr;
}

void UsbBoxChoose(TDriverBench& bench)
{
    const TUsbBox* box = UsbBoxOf(bench.Device().ClassName());
    if (box && box->Choose)
        box->Choose(bench);
}

// What the class's box took, as a look at the box's traffic shows it.
std::function<std::vector<std::string>()> UsbBoxLook(std::string_view deviceClass, TDeviceScene& scene)
{
    const TUsbBox* box = UsbBoxOf(deviceClass);
    if (!box || !box->Took)
        return {};
    return [took = box->Took, &scene] { return took(scene); };
}

// ---- Devices whose outputs show only with their other inputs driven, their
// peer answering as they need or their MIDI port chosen

struct TLineClass {
    const char* Class;
    // Before the start.
    void (*SetUp)(TDriverBench&) = nullptr;
    // Before each step: the other inputs driven, messages received.
    void (*Step)(TDriverBench&, TFakeMidi&, int step) = nullptr;
    // What the device shows on its outputs after a step belongs to the step's traffic.
    bool Shows = false;
    TDeviceScene::TAnswers Answers;
    // What the device's own rule makes of a value above every limit, where
    // that is not the channel's upper limit.
    std::optional<Extended> Above;
};

// The component outputs of a device, as its pins show them.
std::vector<std::string> ShownOutputs(TDriverBench& bench)
{
    std::vector<std::string> shown;
    for (const auto& port : bench.Device().Ports)
        for (const TPin* pin : port->Pins)
            if (pin->Direction == PinHardwareInput)
                shown.push_back("pin " + pin->ShortName + " " + std::to_string(double(pin->GetValue())));
    return shown;
}

const std::vector<TLineClass>& LineClasses()
{
    static const std::vector<TLineClass> classes = {
        // The value goes out on a falling edge of |SND: one in the run.
        {.Class = "TComZahlSenden",
         .Step = [](TDriverBench& bench, TFakeMidi&, int step) { bench.SetInput(1, step == 1); }},
        // A request at every other step while none is awaited; the read
        // length decides when the echo of a request of 100 characters, a
        // line, completes one. Above 995 is taken as 995.
        {.Class = "TComRequestResponse",
         .SetUp = [](TDriverBench& bench) {
             bench.SetInputText(3, std::string(98, 'R') + "\r\n");
             bench.Hardware().Inputs[4].Connected = true;
         },
         .Step = [](TDriverBench& bench, TFakeMidi&, int step) { bench.SetInput(0, step % 2 == 0); },
         .Answers = {.Line = [](const std::string& request) -> std::optional<std::string> { return request; }},
         .Above = 995},
        // The module answers each 5-byte command with its 21 bytes, on the
        // line or in a datagram of the length the data frame announces.
        {.Class = "TQUORIN_Dadu",
         .Answers = {.Line = [](const std::string&) -> std::optional<std::string> {
             return std::string(21, '\0');
         }}},
        {.Class = "TQUORIN_Pindle_NET",
         // The datagram's answer takes real time.
         .SetUp = [](TDriverBench& bench) { bench.IdleRealTime = std::chrono::milliseconds(1); },
         .Answers = {.Datagram = [](const std::string& frame) -> std::optional<std::string> {
             if (!frame.starts_with("TXDATA") || frame.size() < 8)
                 return std::nullopt;
             return std::string(Byte(frame[frame.size() - 2]), '\0');
         }}},
        // The first output: the note message goes out once, at the falling
        // edge a low clock makes at the start.
        {.Class = "TMIDIInterface",
         .SetUp = [](TDriverBench& bench) {
             bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Ausgang"_ansi, 1); });
         }},
        // The first input with both filters on, which take one of four
        // notes (channel 0 or 15, note 0 or 127) once a step passed their
        // values on.
        {.Class = "TMIDIReceiveInterface",
         .SetUp = [](TDriverBench& bench) {
             bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) {
                 page.Set("Eingang"_ansi, 1);
                 page.Set("Channel"_ansi, 1);
                 page.Set("Note"_ansi, 1);
             });
         },
         .Step = [](TDriverBench&, TFakeMidi& midi, int step) {
             if (step == 1)
                 for (const Cardinal message : {0x01'00'90u, 0x02'00'9Fu, 0x03'7F'90u, 0x04'7F'9Fu})
                     midi.Receive(0, message);
         },
         .Shows = true},
        // Gate time and function go out only while REMOTE is high; the
        // counter's own rule limits the function to 0..4, above its pin's 2.
        {.Class = "TBK1856D",
         .SetUp = [](TDriverBench& bench) { bench.SetInput(InputNamed(bench.Device(), "RM"), true); },
         .Above = 4},
    };
    return classes;
}

const TLineClass* LineClassOf(std::string_view name)
{
    for (const TLineClass& row : LineClasses())
        if (name == row.Class)
            return &row;
    return nullptr;
}

// What a class needs before it transfers at all: a board or card chosen.
void AnalogueSetUp(TDriverBench& bench)
{
    const std::string_view name = bench.Device().ClassName();
    if (name.starts_with("TOpenLayer_"))
        bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Gerät"_ansi, 1); });
    else if (name == "TBMC_PC20")
        bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.SetText("Gerät"_ansi, "1"); });
    // A serial device on COM1, which is the scene's pseudo-terminal.
    if (auto* serial = dynamic_cast<TSerialInterface*>(&bench.Device()))
        serial->SetComPort(1);
    UsbBoxChoose(bench);
    if (const TLineClass* row = LineClassOf(name); row && row->SetUp)
        row->SetUp(bench);
}

// Each command the peers took: a stream's bytes up to a CR or LF, a
// datagram, or, of a binary stream without line ends, each byte (not whole:
// where its commands begin is the device's protocol).
void ForEachCommand(const std::vector<std::string>& sent, const std::function<void(std::string, bool whole)>& take)
{
    for (const std::string& entry : sent) {
        const std::size_t space = entry.find(' ');
        const std::string peer = entry.substr(0, space + 1);
        const std::string bytes = entry.substr(space + 1);
        if (peer == "udp ") {
            take(entry, true);
            continue;
        }
        const std::size_t unit = bytes.find("0D") == std::string::npos && bytes.find("0A") == std::string::npos ? 2 : 0;
        for (std::size_t at = 0; unit && at < bytes.size(); at += unit)
            take(peer + bytes.substr(at, unit), false);
        for (std::size_t at = 0; !unit && at < bytes.size();) {
            std::size_t end = at;
            while (end < bytes.size() && bytes.compare(end, 2, "0D") != 0 && bytes.compare(end, 2, "0A") != 0)
                end += 2;
            end = std::min(end + 2, bytes.size());
            if (bytes.compare(at, end - at, "0A") != 0)
                take(peer + bytes.substr(at, end - at), true);
            at = end;
        }
    }
}

// The different commands of the peers' traffic: how often a device repeats
// its queries depends on when the peer's answers come, what it sets does not.
std::vector<std::string> AnalogueCommands(const std::vector<std::string>& sent)
{
    std::set<std::string> commands;
    ForEachCommand(sent, [&commands](std::string command, bool) { commands.insert(std::move(command)); });
    return {commands.begin(), commands.end()};
}

// How often each whole command, a line or a datagram, went to the peers.
using TAnalogueCounts = std::map<std::string, int>;

TAnalogueCounts AnalogueCommandCounts(const std::vector<std::string>& sent)
{
    TAnalogueCounts counts;
    ForEachCommand(sent, [&counts](std::string command, bool whole) {
        if (whole)
            ++counts[std::move(command)];
    });
    return counts;
}

// The Modbus devices that write: each sends one request when its clock
// falls, naming its unit (RTU) and carrying its registers or coils. An RTU
// device's frame goes to the scene's line peer, which takes it as it came; a
// TCP device's to a Modbus server of its own, whose registers and coils take
// what it wrote. Their clock falls once in each run, so what the peers took
// shows what the run wrote, and a run at an output's lower limit and one at
// its upper limit differ in it. TModbusRTU itself has no function and sends
// no request.
const std::set<std::string, std::less<>> ModbusWriters = {
    "TModbus_WriteSingleReg",     "TModbus_WriteRegs",         "TModbus_WriteCoils",
    "TModbusRTU_WriteSingleCoil", "TModbusRTU_ReadCoils",      "TModbusRTU_ReadDiscreteInputs",
    "TModbusRTU_ReadInputRegs",   "TModbusRTU_ReadRegs",       "TModbusRTU_WriteSingleReg",
    "TModbusRTU_WriteRegs",       "TModbusRTU_WriteCoils",
};

class TModbusSweep {
public:
    // Before the run starts: a writer's clock goes high, a TCP writer's
    // connection goes to its server.
    explicit TModbusSweep(TDriverBench& bench)
        : bench_(bench), writes_(ModbusWriters.contains(std::string_view(bench.Device().ClassName())))
    {
        if (!writes_)
            return;
        TIOInterface& device = bench.Device();
        clock_ = FindInput(device, "|CLK").value_or(-1);
        Step(0);
        if (auto* tcp = dynamic_cast<TModbusTCP*>(&device)) {
            server_ = std::make_unique<TModbusPeer>();
            tcp->PortNumber = server_->Port();
        }
    }
    // The clock is high in the run's first step and falls in the next.
    void Step(int step)
    {
        if (clock_ >= 0)
            bench_.SetInputValue(clock_, step < 1 ? 5.0L : 0.0L);
    }
    // What the peers took in the run: the line's frames, each whole, the
    // server's requests and the registers and coils the device addresses.
    void Took(const std::vector<std::string>& sent, std::vector<std::vector<std::string>>& steps)
    {
        if (!writes_)
            return;
        steps.push_back(sent);
        if (!server_)
            return;
        // The server takes a request before it answers it.
        for (int look = 0; look < 3000 && server_->Replies == 0; ++look)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> took;
        for (const int function : server_->Functions())
            took.push_back("function " + std::to_string(function));
        const auto& tcp = static_cast<const TModbusTCP&>(bench_.Device());
        const auto first = static_cast<std::size_t>(tcp.Function.StartAddress - 1);
        server_->WithMemory([&](modbus_mapping_t& memory) {
            for (std::size_t i = first; i < first + tcp.DataPort().Pins.size(); ++i)
                took.push_back("register " + std::to_string(memory.tab_registers[i]) + " coil " +
                               std::to_string(memory.tab_bits[i]));
        });
        steps.push_back(took);
    }

private:
    TDriverBench& bench_;
    bool writes_;
    Integer clock_ = -1;
    std::unique_ptr<TModbusPeer> server_;
};

// The steps of a run: enough for a card that refreshes one output channel
// every other step to have written its last one.
int AnalogueStepsOf(std::string_view deviceClass)
{
    return deviceClass == "TADA8" ? 2 * 8 + AnalogueSteps / 2 : AnalogueSteps;
}

// The box's traffic in each step of a run whose output input is fed value,
// from the run's middle on later; counts: how often each command went to the peers.
std::vector<std::vector<std::string>> AnalogueRun(const char* deviceClass, Integer input, Extended value,
                                                  std::optional<Extended> later = std::nullopt,
                                                  TAnalogueCounts* counts = nullptr)
{
    const TLineClass* line = LineClassOf(deviceClass);
    TDeviceScene scene(false, line ? line->Answers : TDeviceScene::TAnswers{});
    TFakePortSpaceScope ports;
    TFakeMidi midi;
    TDriverBench bench(deviceClass, EveryFakeLibrary);
    PlaceCard(bench.Device());
    AnalogueSetUp(bench);
    TBoxTraffic traffic(ports.Space(), midi);
    traffic.Usb = UsbBoxLook(deviceClass, scene);
    traffic.Since();
    bench.SetInputValue(input, value);
    TModbusSweep modbus(bench);
    std::vector<std::vector<std::string>> steps;
    bench.Start();
    steps.push_back(traffic.Since());
    const int stepCount = AnalogueStepsOf(deviceClass);
    for (int step = 0; step < stepCount; ++step) {
        if (step == stepCount / 2 && later)
            bench.SetInputValue(input, *later);
        modbus.Step(step);
        if (line && line->Step)
            line->Step(bench, midi, step);
        bench.Clock().AdvanceMs(AnalogueStepMs - 1);
        bench.Step();
        // Each step sees the answers to what the step before sent.
        scene.Settle();
        steps.push_back(traffic.Since());
        if (line && line->Shows)
            for (std::string& shown : ShownOutputs(bench))
                steps.back().push_back(std::move(shown));
    }
    // What the peers took while the device ran.
    const std::vector<std::string> sent = scene.Sent();
    steps.push_back(AnalogueCommands(sent));
    if (counts)
        *counts = AnalogueCommandCounts(sent);
    modbus.Took(sent, steps);
    bench.Stop();
    steps.push_back(traffic.Since());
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

// The commands that carry the value (sent at one limit and not at the
// other) go out once in a run that keeps it, and as often as at the limit.
void ExpectValueSentOnce(const char* deviceClass, const char* fed, const TAnalogueCounts& low,
                         const TAnalogueCounts& high, const TAnalogueCounts& run, const TAnalogueCounts& expected)
{
    const auto countOf = [](const TAnalogueCounts& counts, const std::string& command) {
        const auto found = counts.find(command);
        return found == counts.end() ? 0 : found->second;
    };
    for (const TAnalogueCounts* limit : {&low, &high})
        for (const auto& entry : *limit) {
            const std::string& command = entry.first;
            if ((limit == &low ? high : low).contains(command))
                continue;
            EXPECT_EQ(countOf(run, command), countOf(expected, command))
                << deviceClass << " fed " << fed << " sent " << command << " as often as at the limit";
            EXPECT_LE(countOf(run, command), 1) << deviceClass << " fed " << fed << " sent " << command << " more than once";
        }
}

// Every class sends something else at an output's upper limit than at its
// lower one, or a value that is no number would go out unseen: a class added
// later is given what it talks to, or named here with why its outputs reach
// nothing.
const std::map<std::string, const char*, std::less<>> NeverSeen = {
    {"TModbusRTU", "no function: it builds no request, so its unit goes nowhere"},
};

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
    // A power supply keeps the setting it has for a value that is no number:
    // the run fed its limit and then NaN sends what a run at the limit sends.
    const bool nanKeeps = GetParam().Name == "TMotech_LPS305";
    const TLineClass* line = LineClassOf(deviceClass);
    for (const TAnalogueOutput& output : outputs) {
        SCOPED_TRACE(output.Name);
        TAnalogueCounts lowCounts, highCounts;
        const auto low = AnalogueRun(deviceClass, output.Input, output.Min, std::nullopt, &lowCounts);
        const auto high = AnalogueRun(deviceClass, output.Input, output.Max, std::nullopt, &highCounts);
        const bool seen = low != high || lowCounts != highCounts;
        if (const auto never = NeverSeen.find(GetParam().Name); never != NeverSeen.end())
            EXPECT_FALSE(seen) << deviceClass << " " << output.Name << " is named as never seen (" << never->second
                               << "), yet sends something else at each limit";
        else
            EXPECT_TRUE(seen) << deviceClass << " " << output.Name
                              << " sends the same at both limits: it is not seen" << AnalogueShown(low);
        ExpectValueSentOnce(deviceClass, "the lower limit", lowCounts, highCounts, lowCounts, lowCounts);
        ExpectValueSentOnce(deviceClass, "the upper limit", lowCounts, highCounts, highCounts, highCounts);
        TAnalogueCounts aboveCounts = highCounts;
        const auto above = line && line->Above
                               ? AnalogueRun(deviceClass, output.Input, *line->Above, std::nullopt, &aboveCounts)
                               : high;
        const struct {
            const char* Name;
            Extended Value;
            std::optional<Extended> Later;
            const std::vector<std::vector<std::string>>& Expected;
            const TAnalogueCounts& ExpectedCounts;
        } cases[] = {{"NaN", nanKeeps ? output.Min : NaN, nanKeeps ? std::optional(NaN) : std::nullopt, low, lowCounts},
                     {"-inf", -Inf, std::nullopt, low, lowCounts},
                     {"+inf", Inf, std::nullopt, above, aboveCounts}};
        for (const auto& c : cases) {
            TAnalogueCounts counts;
            const auto steps = AnalogueRun(deviceClass, output.Input, c.Value, c.Later, &counts);
            EXPECT_EQ(steps, c.Expected) << deviceClass << " " << output.Name << " fed " << c.Name << ":" << AnalogueShown(steps)
                                         << "\nas the limit:" << AnalogueShown(c.Expected);
            ExpectValueSentOnce(deviceClass, c.Name, lowCounts, highCounts, counts, c.ExpectedCounts);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDeviceClass, AnalogueOutputs, ::testing::ValuesIn(AnalogueClasses()), TRowName());

} // namespace
