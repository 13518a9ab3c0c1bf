#include "drivers/vendors/tctec/IO_Top16.h"

#include "engine/Globals.h"
#include "platform/Clock.h"
#include "hardware/framework/TableTexts.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

const TDeviceRow Top16RowTable[] = {
    {.Class = DeviceRowClass<TTop16>("TTop16"),
     .PortName = {"Top16"},
     .Praefix = "TOP-",
     .BiboName = {"Top16"},
     .Beschriftung = {"Top16"},
     .HelpContext = 37070},
};

// Each function's settings text, port name and pins (long and short name
// before the channel number, hardware output or not).
struct TTop16FunctionRow {
    const char* Text;
    const char* PortName;
    struct {
        const char* Long;
        const char* Short;
        bool Output;
    } Pins[2];
};
const TTop16FunctionRow Top16FunctionRows[Top16Functions] = {
    {"Digital Input", "Digital IN", {{"DIN", "DI", false}}},
    {"Digital Output", "Digital OUT", {{"DOUT", "DO", true}}},
    {"Analog Input", "Analog IN", {{"AIN", "AI", false}, {"Gain Select", "GS", true}}},
    {"PWM Output", "PWM OUT", {{"PWM", "PW", true}}},
    {"Counter Input", "COUNTER IN", {{"COUNT", "C", false}, {"RESET", "|RST", true}}},
};


// The record after the device's: the channel, then the function. The page
// shows the function first.
constexpr TDeviceField Top16Fields[] = {
    {.Access = FieldOf<TTop16, &TTop16::Channel>,
     .Caption = {"Kanal", "Channel", "Canal"},
     .Min = 1,
     .Max = Top16Channels,
     .Width = 60,
     .RowOrder = 1},
    {.Access = FieldOf<TTop16, &TTop16::FunctionIndex>,
     .Caption = {"Funktion", "Function", "Fonction"},
     .Min = 0,
     .Max = Top16Functions - 1,
     .Width = 220,
     .Choices = TableTexts<Top16FunctionRows, &TTop16FunctionRow::Text>},
};

constexpr Cardinal Top16FirstInterval = 200;
constexpr Cardinal Top16Interval = 10;

// A board opened by the first of its devices to start, with the number of
// devices using its handle.
struct TTop16Board {
    FT_HANDLE Handle = 0;
    Integer Users = 0;
};
// By the board's address.
std::map<Integer, TTop16Board> Top16SharedHandles;
// The devices that wrote a command and wait for its reply.
std::vector<TTop16*> Top16PendingList;

const bool Top16GlobalsReset = AddGlobalsReset([] {
    Top16SharedHandles.clear();
    Top16PendingList.clear();
});

} // namespace

std::vector<const TDeviceRow*> Top16Rows()
{
    return DeviceRowList(Top16RowTable);
}

// ---- TTop16_Port

void TTop16_Port::SetFunction(TTop16Function function, Integer channel)
{
    const TTop16FunctionRow& row = Top16FunctionRows[Integer(function)];
    clearPins();
    PortName = row.PortName;
    const std::string n = std::to_string(channel);
    for (const auto& pin : row.Pins) {
        if (!pin.Long)
            break;
        AddPin(pin.Long + n, pin.Short + n, 0.0L, 5.0L, false).Direction =
            pin.Output ? PinHardwareOutput : PinHardwareInput;
    }
    IsInputPort = !row.Pins[0].Output;
}

// ---- TTop16

TTop16::TTop16() : TTop16(Top16RowTable[0]) {}

TTop16::TTop16(const TDeviceRow& row) : TFTDIDevice(row, "TCTEC TOP16DIO")
{
    Ports.push_back(std::make_unique<TTop16_Port>());
    SetFunction(0);
}

TTop16::~TTop16()
{
    std::erase(Top16PendingList, this);
}

void TTop16::SetFunction(Integer function)
{
    FunctionIndex = std::clamp(function, 0, Top16Functions - 1);
    Port().SetFunction(Function(), Channel);
    BuildPinList();
}

bool TTop16::IsBoxPending() const
{
    return std::any_of(Top16PendingList.begin(), Top16PendingList.end(),
                       [this](const TTop16* device) { return device->Address == Address; });
}

void TTop16::SendCommand()
{
    TPin& pin = Port().ChannelAt(0);
    Byte value = 0;
    switch (Function()) {
    case TTop16Function::DigitalOut: {
        const bool on = pin.GetLogic();
        if (on == bool(pin.LastLevel))
            return;
        pin.LastLevel = on;
        value = on;
        break;
    }
    case TTop16Function::AnalogIn:
        value = Top16PinByte(Port().ChannelAt(1).GetValue());
        break;
    case TTop16Function::PwmOut:
        value = Top16PinByte(pin.GetValue());
        if (value == LastPWM)
            return;
        LastPWM = value + 1;
        break;
    case TTop16Function::DigitalIn:
    case TTop16Function::CounterIn:
        break;
    }
    if (Line.Write(Top16Command(Function(), Channel, value))) {
        Top16PendingList.push_back(this);
        ReplyWait.Await(Top16ReplyLength(Function()));
    }
}

void TTop16::ReceiveReply()
{
    const auto pending = std::find(Top16PendingList.begin(), Top16PendingList.end(), this);
    if (!ReplyWait.Awaiting()) {
        // Given up, and its answer can no longer come: the board takes
        // commands again.
        Top16PendingList.erase(pending);
        return;
    }
    const TTop16Function function = Function();
    const std::size_t length = Top16ReplyLength(function);
    // More bytes than the reply's rest (the end of an earlier one, then a
    // whole one) are refused, never read as it; copies of it answer it.
    const std::size_t rest = length - std::min(Reply.Size(), length);
    if (Line.Available() > Integer(rest)) {
        const std::optional<TDeviceBytes> bytes = ReplyWait.ReadRest(Line, Reply, length, rest);
        if (!bytes) {
            Reply.Clear();
            return;
        }
        Reply += *bytes;
    }
    // The rest of the reply, as far as it came; the next turns take what is
    // still on its way within the read's time-out of its first character.
    const bool read = Reply.Size() >= length || Line.ReadWithin(Reply, length - Reply.Size());
    const bool digital = function == TTop16Function::DigitalIn || function == TTop16Function::DigitalOut;
    // A digital reply that failed is read again next turn; any other is given up.
    if (!read) {
        if (!digital) {
            Reply.Clear();
            ReplyWait.Refuse(false);
        }
        return;
    }
    if (Reply.Size() < length)
        return;
    const auto value = Top16ReplyValue(function, Channel, Reply);
    Reply.Clear();
    if (!value) {
        ReplyWait.Refuse();
        return;
    }
    Top16PendingList.erase(pending);
    ReplyWait.Taken();
    switch (function) {
    case TTop16Function::DigitalIn:
    case TTop16Function::DigitalOut:
        Port().ChannelAt(0).SetLogic(*value != 0);
        break;
    case TTop16Function::AnalogIn:
        Port().ChannelAt(0).SetValue(*value);
        break;
    case TTop16Function::PwmOut:
        // The value counts as taken; without this reply it is sent again.
        --LastPWM;
        break;
    case TTop16Function::CounterIn:
        CounterTotal = Top16CountUp(CounterTotal, *value);
        if (ResetPending) {
            CounterTotal = 0;
            ResetPending = 0;
        }
        Port().ChannelAt(0).SetValue(CounterTotal);
        break;
    }
}

void TTop16::MachEsJetzt()
{
    if (!Running)
        return;
    if (Function() == TTop16Function::CounterIn) {
        TPin& reset = Port().ChannelAt(1);
        if (TakeFallingEdge(reset.LastLevel, reset.GetLogic()))
            ResetPending = 1;
    }
    if (!IntervalElapsed(Interval))
        return;
    Interval = Top16Interval;
    const bool pending = std::find(Top16PendingList.begin(), Top16PendingList.end(), this) != Top16PendingList.end();
    // Only one command of the board is outstanding: another channel's
    // keeps this one waiting; what waits before a command answers none and
    // would begin the next reply.
    if (!pending && IsBoxPending())
        return;
    const auto turn = ReplyWait.Turn(Line, [this, pending] {
        if (pending)
            ReceiveReply();
        else
            SendCommand();
    });
    // The read took all that waited: what moved is what was read.
    if (turn == TReplyWait::TTurn::Refused)
        Reply.Clear();
}

std::optional<TRefusedReport> TTop16::RefusedReport()
{
    if (auto report = ReplyWait.RefusedReport())
        return report;
    return TFTDIDevice::RefusedReport();
}

std::span<const TDeviceField> TTop16::Fields() const
{
    return Top16Fields;
}

void TTop16::applyKonfigData()
{
    TFTDIDevice::applyKonfigData();
    // The port is made anew for the function and channel the rows changed.
    if (KonfigChanged())
        SetFunction(FunctionIndex);
}

void TTop16::readFromStream(TStream& stream, TReader& reader)
{
    TFTDIDevice::readFromStream(stream, reader);
    RebuildKeepingValues(Port(), [&] { SetFunction(FunctionIndex); });
}

void TTop16::SimStart()
{
    Top16PendingList.clear();
    if (!ensureDriver())
        return;
    TFTDIDevice::SimStart();
    if (Running) {
        const auto board = Top16SharedHandles.find(Address);
        if (Handle) {
            Top16SharedHandles[Address] = {Handle, 1};
            D2xx::FT_ResetDevice(Handle);
            D2xx::FT_SetFlowControl(Handle, FT_FLOW_NONE, 0, 0);
            D2xx::FT_SetDataCharacteristics(Handle, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE);
            D2xx::FT_SetTimeouts(Handle, ReadTimeoutMs, ReadTimeoutMs);
            D2xx::FT_SetBaudRate(Handle, 115200);
            Line.PurgeAll();
        } else if (board != Top16SharedHandles.end()) {
            // Open already: another channel of the board started first.
            Handle = board->second.Handle;
            ++board->second.Users;
        }
    }
    LastPWM = ~LastPWM;
    ReplyWait.Start();
    Reply.Clear();
    Interval = Top16FirstInterval;
    IntervalMark = QueryPerformanceCounter();
}

void TTop16::SimStop()
{
    std::erase(Top16PendingList, this);
    for (auto board = Top16SharedHandles.begin(); Handle && board != Top16SharedHandles.end(); ++board) {
        if (board->second.Handle != Handle)
            continue;
        if (--board->second.Users > 0)
            Handle = 0;   // another channel still uses it
        else
            Top16SharedHandles.erase(board);
        break;
    }
    TFTDIDevice::SimStop();
}
