/*
 * Drives a USB HID operating panel from the step and turns its input reports into pin levels. The
 * output ports compare their pins with the last values sent and write reports on the stepping
 * thread. A reader thread, started once the base has opened the panel, filters incoming reports
 * into a bounded queue that the step empties, so input changes pins on the stepping thread only.
 * The reader must be joined before the stop action is sent and the base's stop runs.
 */
#include "drivers/vendors/elv/IO_ELV_BAT.h"

#include "dialogs/DLG_Default.h"
#include "drivers/vendors/FoundDeviceField.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/AnsiGraphemes.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

const TDeviceRow ElvBatRowTable[] = {
    {.Class = DeviceRowClass<TELV_BAT>("TELV_BAT"),
     .PortName = {"ELV USB-BAT"},
     .Praefix = "BAT",
     .BiboName = {"ELV USB-BAT"},
     .Beschriftung = {"USB-BAT"},
     .HelpContext = 37155},
};

// The panel takes the next report only after this pause.
constexpr auto ElvBatWritePause = std::chrono::milliseconds(50);
constexpr Cardinal ElvBatKeepAliveMs = 100;
constexpr std::size_t ElvBatLineLength = 20;
constexpr char ElvBatMissingSign = '?';
constexpr Byte ElvBatPulseSteps = 10;
// The reader waits in short slices, so a stop never waits a whole second.
constexpr int ElvBatReadSliceMs = 50;
// Reports the step has not taken yet: a stalled step must not let the
// reader grow the queue without end. The oldest go first, so the panel's
// latest levels always reach the pins.
constexpr std::size_t ElvBatPendingInputs = 256;

// Copies at most 63 body bytes behind the leading 1 and cuts a longer body. The pause runs on the
// caller's thread after the write, so callers can send back to back, but each report holds up the
// step for 50 ms.
void ElvBatSend(THidTransport& panel, const std::vector<Byte>& body)
{
    Byte report[ElvBatReportSize] = {1};
    std::copy_n(body.begin(), std::min(body.size(), ElvBatReportSize - 1), report + 1);
    panel.Write(TDeviceBytes(report, ElvBatReportSize));
    std::this_thread::sleep_for(ElvBatWritePause);
}

// A pulse of ElvBatPulseSteps steps from the step a wheel pin went high;
// another wheel step during it does not lengthen it.
void ElvBatPulse(TPin& pin, Byte& countdown)
{
    // The call that starts a pulse also counts: 10 becomes 9 at once, and the tenth call reaches 0
    // and drops the pin.
    if (pin.GetLogic() && countdown == 0)
        countdown = ElvBatPulseSteps;
    if (countdown > 0 && --countdown == 0)
        pin.SetLogic(false);
}

const std::vector<AnsiString>& ElvBatStopActions(const TIOPort&)
{
    // The position in this list is the stored action, so the order must match TStopAction: entry 3
    // is StopClearAndBacklightOff.
    static const std::vector<AnsiString> actions = {"---", "Clear Display", "Backlight Off",
                                                    "Clear Display & Backlight Off", "Reset Device"};
    return actions;
}

// The panel among those found now (its entry in Devices), and what the stop
// does, which a driver field of "Button A" keeps.
const TDeviceField ElvBatFields[] = {
    FoundDeviceField(
        [](const TIOPort& device) -> const std::vector<AnsiString>& {
            return static_cast<const TELV_BAT&>(device).DeviceNames;
        },
        250,
        {.Get = [](const TIOPort& device) -> Integer {
             const auto& bat = static_cast<const TELV_BAT&>(device);
             return bat.FindDeviceIndex(bat.ChosenDevice);
         },
         .Set = [](TIOPort& device, Integer entry) { static_cast<TELV_BAT&>(device).ChooseListedDevice(entry); }}),
    {.Access = {.Get = [](const TIOPort& device) { return static_cast<const TELV_BAT&>(device).StopAction(); },
                .Set = [](TIOPort& device, Integer action) { static_cast<TELV_BAT&>(device).StopAction() = action; }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"@Stop"},
     .Width = 250,
     .Choices = ElvBatStopActions},
};

} // namespace

std::vector<const TDeviceRow*> ElvBatRows()
{
    return DeviceRowList(ElvBatRowTable);
}

bool TakeElvBatInput(const TDeviceBytes& report, TElvBatInput& input)
{
    // The length is tested first, so byte 1 of an empty or short report is never read; a rejected
    // report leaves input as it was.
    if (report.Size() != input.size() || report[1] != 5)
        return false;
    std::copy(report.begin(), report.end(), input.begin());
    return true;
}

void WriteElvBatReport(THidTransport& panel, std::initializer_list<Byte> body)
{
    ElvBatSend(panel, std::vector<Byte>(body));
}

// ---- Ports

TELV_BAT_BEEP_Port::TELV_BAT_BEEP_Port()
{
    PortName = "BEEPER";
    AddPin("Beep", "BP", 0, 5, false);
    AddPin("Beep Duration [0...255]", "BPD", 0, 5, false);
    SetInputPort(false);
}

// The duration is read only at the rising edge and limited to one byte: 300 becomes 255, -5
// becomes 0. Changing it during a beep sends nothing.
void TELV_BAT_BEEP_Port::MachEsJetzt()
{
    if (!Panel.IsOpen())
        return;
    TPin& beep = ChannelAt(0);
    const bool high = beep.GetLogic();
    if (high != bool(beep.LastLevel)) {
        beep.LastLevel = high;
        if (high)
            WriteElvBatReport(Panel, {2, 0xF3, Byte(std::clamp<Integer>(ChannelAt(1).GetInteger(), 0, 255))});
        else
            WriteElvBatReport(Panel, {1, 0xF4});
    }
    const Cardinal now = GetTickCount();
    // A tick counter that has wrapped restarts the interval: with the mark at 4294967200 and now
    // at 30, the mark becomes 30 and the next report is due at 130.
    if (now < keepAliveMark_)
        keepAliveMark_ = now;
    if (now - keepAliveMark_ >= ElvBatKeepAliveMs) {
        keepAliveMark_ = now;
        WriteElvBatReport(Panel, {1, 0xF5});
    }
}

TELV_BAT_LCD_Port::TELV_BAT_LCD_Port()
{
    PortName = "LCD";
    AddPin("Backlight", "BL", 0, 5, false);
    // The backlight is pin 0, so a text line's number is also its pin index.
    for (int line = 1; line <= 4; ++line)
        AddPin("Line " + std::to_string(line), "$L" + std::to_string(line), 0, 5, false);
    SetInputPort(false);
}

void TELV_BAT_LCD_Port::SimStart()
{
    TELV_BAT_Port::SimStart();
    // The last sent values may stem from an earlier run, so the first step with an open panel
    // sends the backlight and all four lines regardless.
    fullRefresh_ = true;
}

void TELV_BAT_LCD_Port::MachEsJetzt()
{
    if (!Panel.IsOpen())
        return;
    TPin& light = ChannelAt(0);
    const bool high = light.GetLogic();
    if (fullRefresh_ || high != bool(light.LastLevel)) {
        light.LastLevel = high;
        WriteElvBatReport(Panel, {2, Byte(high ? 0xF1 : 0xF2), 0});
    }
    for (Byte line = 1; line <= 4; ++line) {
        TPin& text = ChannelAt(line);
        // Sending a line is slow: two reports with 50 ms each and the 100 ms wait make 200 ms, so
        // only changed lines are sent.
        if (!fullRefresh_ && text.Text == text.LastSentText)
            continue;
        text.LastSentText = text.Text;
        WriteElvBatReport(Panel, {0, 0xDB, Byte(line - 1)});
        std::vector<Byte> body{0x18, 0xD8, Byte((line - 1) * 16), 0};
        // The panel shows single bytes: a letter beyond them is one sign.
        AnsiString shown = AnsiDisplayCells(text.Text, ElvBatMissingSign).substr(0, ElvBatLineLength);
        // Padding to 20 overwrites the rest of a longer earlier text: a text of 5 letters goes out
        // with 15 spaces.
        shown.resize(ElvBatLineLength, ' ');
        body.insert(body.end(), shown.begin(), shown.end());
        ElvBatSend(Panel, body);
        WaitMs(100);
    }
    fullRefresh_ = false;
}

TELV_BAT_BTN_Port::TELV_BAT_BTN_Port()
{
    PortName = "BUTTONS";
    AddPin("Button A", "A", 0, 5, false);
    AddPin("Button B", "B", 0, 5, false);
    SetInputPort(true);
}

TELV_BAT_WHEEL_Port::TELV_BAT_WHEEL_Port()
{
    PortName = "WHEEL";
    AddPin("Wheel OK", "OK", 0, 5, false);
    AddPin("Wheel Count", "CNT", 0, 5, false);
    AddPin("Wheel Up", "UP", 0, 5, false);
    AddPin("Wheel Down", "DN", 0, 5, false);
    AddPin("Wheel Reset ", "|RC", 0, 5, false);
    SetInputPort(true);
    ChannelAt(4).Direction = PinHardwareOutput;
}

void TELV_BAT_WHEEL_Port::MachEsJetzt()
{
    if (Panel.IsOpen() && TakeFallingEdge(ChannelAt(4).LastLevel, ChannelAt(4).GetLogic()))
        WriteElvBatReport(Panel, {1, 0xF6});
}

// ---- TELV_BAT

TELV_BAT::TELV_BAT() : TELV_BAT(ElvBatRowTable[0]) {}

TELV_BAT::TELV_BAT(const TDeviceRow& row) : THIDInterface(row)
{
    ChosenDevice.VendorId = ElvBatVendorId;
    ChosenDevice.ProductId = ElvBatProductId;
    EnumerateDevices(Devices, ElvBatVendorId, ElvBatProductId);
    // ApplyInput, MachEsJetzt and ButtonA reach the ports by position, so this order must stay: 2
    // is the buttons, 3 the wheel.
    Ports.push_back(std::make_unique<TELV_BAT_BEEP_Port>());
    Ports.push_back(std::make_unique<TELV_BAT_LCD_Port>());
    Ports.push_back(std::make_unique<TELV_BAT_BTN_Port>());
    Ports.push_back(std::make_unique<TELV_BAT_WHEEL_Port>());
    InputCount = 0;
    BuildPinList();
    updatePorts();
}

TELV_BAT::~TELV_BAT()
{
    StopReader();
}

void TELV_BAT::ApplyInput(const TElvBatInput& report)
{
    TIOPort& buttons = *Ports[2];
    TIOPort& wheel = *Ports[3];
    TPin& buttonA = buttons.ChannelAt(0);
    TPin& buttonB = buttons.ChannelAt(1);
    TPin& wheelOk = wheel.ChannelAt(0);
    // Byte 6 tells every level (a bit set: released); without it byte 3
    // tells only what was pressed.
    if (const Byte released = report[6]) {
        // With byte 6 = 5, bits 4 and 1 are set and bit 2 is clear: Button A goes high, Button B
        // and Wheel OK go low.
        buttonA.SetLogic(!(released & 2));
        buttonB.SetLogic(!(released & 4));
        wheelOk.SetLogic(!(released & 1));
    } else {
        // This branch only raises pins; lowering them here takes a report with a nonzero byte 6.
        if (report[3] & 2)
            buttonA.SetLogic(true);
        if (report[3] & 4)
            buttonB.SetLogic(true);
        if (report[3] & 1)
            wheelOk.SetLogic(true);
    }
    wheel.ChannelAt(1).SetValue(report[4]);
    // Only the direction counts: 1 and 5 both raise Wheel Up once, 255 raises Wheel Down, 0 raises
    // neither.
    if (report[5] >= 1 && report[5] <= 127)
        wheel.ChannelAt(2).SetLogic(true);
    else if (report[5] >= 128)
        wheel.ChannelAt(3).SetLogic(true);
}

void TELV_BAT::MachEsJetzt()
{
    TIOInterface::MachEsJetzt();
    TIOPort& wheel = *Ports[3];
    // Pulses are counted before new reports are applied, so a wheel pin raised below starts its
    // ten counts in the next step and loses none in this one.
    ElvBatPulse(wheel.ChannelAt(2), upCountdown_);
    ElvBatPulse(wheel.ChannelAt(3), downCountdown_);
    TElvBatInput report{};
    while (inputs_.Pop(report))
        ApplyInput(report);
}

void TELV_BAT::SimStart()
{
    // A start without a stop between keeps one reader.
    StopReader();
    THIDInterface::SimStart();
    if (!panel_.IsOpen())
        return;
    panel_.Purge();
    WriteElvBatReport(panel_, {1, 0xDC});
    // No reader runs here, so leftovers of the last run can be dropped. The flag must be lowered
    // before the thread starts, or its loop would end at once.
    inputs_.Clear();
    stopReader_ = false;
    // TRecThread: hands every input report of the panel to the step. A
    // panel gone mid-run reads as an error; the reader keeps trying.
    reader_ = std::thread([this] {
        TDeviceBytes report;
        while (!stopReader_) {
            // An error can return without using up its slice; the pause keeps the retries from
            // spinning.
            if (panel_.ReadReport(report, ElvBatReadSliceMs) < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(ElvBatReadSliceMs));
                continue;
            }
            TElvBatInput input;
            if (!TakeElvBatInput(report, input))
                continue;
            TElvBatInput oldest;
            if (inputs_.Size() >= ElvBatPendingInputs)
                inputs_.Pop(oldest);
            inputs_.Push(input);
        }
    });
}

void TELV_BAT::StopReader()
{
    stopReader_ = true;
    // The join waits for the current read slice or error pause to end. The test lets start, stop
    // and destructor call this even when no reader was started.
    if (reader_.joinable())
        reader_.join();
}

void TELV_BAT::SimStop()
{
    StopReader();
    // These reports need the panel still open, so they go out before the base's stop. The combined
    // action matches both of the first two tests.
    if (panel_.IsOpen()) {
        const Integer action = StopAction();
        if (action == StopClearDisplay || action == StopClearAndBacklightOff)
            WriteElvBatReport(panel_, {1, 0xD9});
        if (action == StopBacklightOff || action == StopClearAndBacklightOff)
            WriteElvBatReport(panel_, {2, 0xF2, 1});
        if (action == StopReset)
            WriteElvBatReport(panel_, {1, 0xF8});
    }
    THIDInterface::SimStop();
}

void TELV_BAT::getKonfigData()
{
    TIOInterface::getKonfigData();
    EnumerateDevices(Devices, ElvBatVendorId, ElvBatProductId);
    DeviceNames.clear();
    // Names follow the order of Devices, so a chosen entry is also the index there.
    for (const TDeviceInfo& device : Devices)
        DeviceNames.push_back(device.DisplayName);
    if (!KonfigDialog)
        return;
    KonfigDialog->PinBtn->show();
    SetPinEditorPorts(Ports);
}

std::span<const TDeviceField> TELV_BAT::Fields() const
{
    return ElvBatFields;
}

void TELV_BAT::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    BuildPinList();
}

void TELV_BAT::writeToStream(TStream& stream, TWriter& writer)
{
    // Set before the base writes its record, which carries the address.
    Address = ChosenDevice.Ordinal;
    TIOInterface::writeToStream(stream, writer);
    WriteChosenIds(writer);
}

void TELV_BAT::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    // The ids are raw bytes behind the base record, so the reading order must mirror
    // writeToStream.
    ReadChosenIds(reader);
}
