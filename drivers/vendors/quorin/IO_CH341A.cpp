/*
 * Calls one chosen function of the CH341 library per falling clock edge and shows its outcome on
 * the pins. MachEsJetzt gathers the parameter pins into a request, the function table's entry at
 * FunctionIndex makes the library call and fills an exchange, and PutResults writes the exchange
 * to the result pins according to the entry's result kind. The exchange starts out as failed, so a
 * call that never happens shows up as an error. Lengths from the pins pass through
 * CH341AReadLength or CH341AWriteLength before they reach the library.
 */
#include "drivers/vendors/quorin/IO_CH341A.h"

#include "drivers/vendors/quorin/DLL_CH341A.h"
#include "engine/Language.h"
#include "hardware/framework/TableTexts.h"
#include "platform/AnsiUtf8.h"
#include "platform/DeviceBytes.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

const TDeviceRow CH341ARowTable[] = {
    {.Class = DeviceRowClass<TCH341A>("TCH341A"),
     .PortName = {"CH341A"},
     .Praefix = "CH341A-",
     .BiboName = {"CH341A"},
     .Beschriftung = {"CH341A"}},
};

// A stored function outside the list is kept: the transfer calls nothing
// for it and reports a failure, rather than calling a function nobody chose.
constexpr TDeviceField CH341AFields[] = {
    CH341DeviceField,
    {.Access = FieldOf<TCH341A, &TCH341A::FunctionIndex, &TCH341A::SetFunctionIndex>,
     .Caption = {"Funktion", "Function", "Fonction"},
     .Min = AnyInteger[0],
     .Max = AnyInteger[1],
     .Width = 250,
     .Choices = CH341AFunctionList},
};

// What a function's results are.
enum class TCH341AResult { None, Bytes, Status, OneByte };

// One chip function: its name, its results, and its call (false: failed).
struct TCH341AFunction {
    const char* Name;
    TCH341AResult Result;
    // A plain function pointer, so the lambdas in the table can't capture anything; whatever a
    // call needs has to come through its three parameters.
    bool (*Call)(Cardinal index, TCH341ARequest& request, TCH341AExchange& exchange);
};

// An empty result, meaning that no call was made, counts as 0 and so as a failure.
bool CH341ASucceeded(const std::optional<Integer>& result)
{
    return result.value_or(0) != 0;
}

using TCH341ABlockEntry = Integer (*TCH341Exports::*)(Cardinal, void*, Cardinal*);

// The text written; its length from wa, at most the text's.
template <TCH341ABlockEntry Entry>
bool CH341AWriteBlock(Cardinal index, TCH341ARequest& request, TCH341AExchange&)
{
    // The library gets the address of this local, so a count it writes back is dropped and the
    // request stays as it was.
    Cardinal length = CH341AWriteLength(request.A, request.Text);
    return CH341ASucceeded(TCH341::Call(Entry, index, request.Text.data(), &length));
}

// wa bytes read into the buffer; the result is as many as the library says
// it read, at most the buffer.
template <TCH341ABlockEntry Entry>
bool CH341AReadBlock(Cardinal index, TCH341ARequest& request, TCH341AExchange& exchange)
{
    // Length goes in as the requested count, and the library may overwrite it; PutResults limits
    // it again before using it.
    exchange.Length = CH341AReadLength(request.A);
    return CH341ASucceeded(TCH341::Call(Entry, index, exchange.Buffer.data(), &exchange.Length));
}

using TCH341AStatusEntry = Integer (*TCH341Exports::*)(Cardinal, Cardinal*);
template <TCH341AStatusEntry Entry>
bool CH341AReadStatus(Cardinal index, TCH341ARequest&, TCH341AExchange& exchange)
{
    return CH341ASucceeded(TCH341::Call(Entry, index, &exchange.Status));
}

// The text in the buffer, at most length bytes, zero bytes included.
void CH341APutText(std::string_view text, TCH341AExchange& exchange, Cardinal length)
{
    // The length must not exceed the buffer, which the callers ensure with CH341AReadLength. A
    // text shorter than the length leaves zero bytes behind it: 3 characters with a length of 5
    // send two trailing zeros.
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), length), exchange.Buffer.begin());
}

using TCH341ASpiEntry = Integer (*TCH341Exports::*)(Cardinal, Cardinal, Cardinal, void*);
// wa chip select, wb bytes of the text sent and as many read back.
template <TCH341ASpiEntry Entry>
bool CH341AStreamSpi(Cardinal index, TCH341ARequest& request, TCH341AExchange& exchange)
{
    // The one buffer is sent and then overwritten by the answer, so a single length serves both
    // directions.
    exchange.Length = CH341AReadLength(request.B);
    CH341APutText(request.Text, exchange, exchange.Length);
    return CH341ASucceeded(TCH341::Call(Entry, index, Cardinal(request.A), exchange.Length, exchange.Buffer.data()));
}

// Keeps the low 8 bits: 0x1A0 becomes 0xA0 and -1 becomes 255.
Byte CH341AByte(Integer n)
{
    return Byte(n);
}

// The position in this table is the FunctionIndex that the device stores and the settings list
// shows, so reordering entries would make stored settings call other functions. The array size is
// fixed by Functions: an entry left out would still compile and leave a null Call at the end.
const TCH341AFunction CH341AFunctionTable[TCH341APort::Functions] = {
    {"MemWriteAddr0", TCH341AResult::None, &CH341AWriteBlock<&TCH341Exports::CH341MemWriteAddr0>},
    {"MemWriteAddr1", TCH341AResult::None, &CH341AWriteBlock<&TCH341Exports::CH341MemWriteAddr1>},
    {"MemReadAddr0", TCH341AResult::Bytes, &CH341AReadBlock<&TCH341Exports::CH341MemReadAddr0>},
    {"MemReadAddr1", TCH341AResult::Bytes, &CH341AReadBlock<&TCH341Exports::CH341MemReadAddr1>},
    {"EPPWriteData", TCH341AResult::None, &CH341AWriteBlock<&TCH341Exports::CH341EppWriteData>},
    {"EPPWriteAddr", TCH341AResult::None, &CH341AWriteBlock<&TCH341Exports::CH341EppWriteAddr>},
    {"EPPReadData", TCH341AResult::Bytes, &CH341AReadBlock<&TCH341Exports::CH341EppReadData>},
    {"EPPReadAddr", TCH341AResult::Bytes, &CH341AReadBlock<&TCH341Exports::CH341EppReadAddr>},
    {"EPPSetAddr", TCH341AResult::None,
     [](Cardinal index, TCH341ARequest& request, TCH341AExchange&) {
         return CH341ASucceeded(TCH341::Call(&TCH341Exports::CH341EppSetAddr, index, CH341AByte(request.A)));
     }},
    {"GetStatus", TCH341AResult::Status, &CH341AReadStatus<&TCH341Exports::CH341GetStatus>},
    {"GetInput", TCH341AResult::Status, &CH341AReadStatus<&TCH341Exports::CH341GetInput>},
    {"SetOutput", TCH341AResult::None,
     [](Cardinal index, TCH341ARequest& request, TCH341AExchange&) {
         return CH341ASucceeded(TCH341::Call(&TCH341Exports::CH341SetOutput, index, Cardinal(request.A),
                                       Cardinal(request.B), Cardinal(request.C)));
     }},
    {"Set_D5_D0", TCH341AResult::None,
     [](Cardinal index, TCH341ARequest& request, TCH341AExchange&) {
         return CH341ASucceeded(
             TCH341::Call(&TCH341Exports::CH341Set_D5_D0, index, Cardinal(request.A), Cardinal(request.B)));
     }},
    {"StreamI2C", TCH341AResult::Bytes,
     [](Cardinal index, TCH341ARequest& request, TCH341AExchange& exchange) {
         // wa counts the bytes to write and wb those to read. With "$w" holding 3 bytes, wa = 5
         // and wb = 2, the call writes 3 and reads 2.
         exchange.Length = CH341AReadLength(request.B);
         return CH341ASucceeded(TCH341::Call(&TCH341Exports::CH341StreamI2C, index,
                                       CH341AWriteLength(request.A, request.Text), request.Text.data(),
                                       exchange.Length, exchange.Buffer.data()));
     }},
    {"ReadI2C", TCH341AResult::OneByte,
     [](Cardinal index, TCH341ARequest& request, TCH341AExchange& exchange) {
         return CH341ASucceeded(
             TCH341::Call(&TCH341Exports::CH341ReadI2C, index, CH341AByte(request.A), CH341AByte(request.B), &exchange.Value));
     }},
    {"WriteI2C", TCH341AResult::None,
     [](Cardinal index, TCH341ARequest& request, TCH341AExchange&) {
         return CH341ASucceeded(
             TCH341::Call(&TCH341Exports::CH341WriteI2C, index, CH341AByte(request.A), CH341AByte(request.B), CH341AByte(request.C)));
     }},
    {"ReadEEPROM", TCH341AResult::Bytes,
     [](Cardinal index, TCH341ARequest& request, TCH341AExchange& exchange) {
         // Here wc is the length, as wa names the EEPROM type and wb the start address;
         // WriteEEPROM below uses the same order.
         exchange.Length = CH341AReadLength(request.C);
         return CH341ASucceeded(TCH341::Call(&TCH341Exports::CH341ReadEEPROM, index, Integer(CH341AByte(request.A)),
                                       Cardinal(request.B), exchange.Length, exchange.Buffer.data()));
     }},
    {"WriteEEPROM", TCH341AResult::None,
     [](Cardinal index, TCH341ARequest& request, TCH341AExchange&) {
         return CH341ASucceeded(TCH341::Call(&TCH341Exports::CH341WriteEEPROM, index, Integer(CH341AByte(request.A)),
                                       Cardinal(request.B), CH341AWriteLength(request.C, request.Text),
                                       reinterpret_cast<Byte*>(request.Text.data())));
     }},
    {"SetStream", TCH341AResult::None,
     [](Cardinal index, TCH341ARequest& request, TCH341AExchange&) {
         return CH341ASucceeded(TCH341::Call(&TCH341Exports::CH341SetStream, index, Cardinal(request.A)));
     }},
    {"BitStreamSPI", TCH341AResult::Bytes,
     [](Cardinal index, TCH341ARequest& request, TCH341AExchange& exchange) {
         // The bit stream's text ends at its first zero byte; the byte streams
         // send theirs whole (a flash address holds zero bytes).
         exchange.Length = CH341AReadLength(request.A);
         const std::string_view text(request.Text);
         // The length stays wa even when the text is cut, so the positions after the cut go out as
         // zero bytes.
         CH341APutText(text.substr(0, text.find('\0')), exchange, exchange.Length);
         return CH341ASucceeded(
             TCH341::Call(&TCH341Exports::CH341BitStreamSPI, index, exchange.Length, exchange.Buffer.data()));
     }},
    {"StreamSPI4", TCH341AResult::Bytes, &CH341AStreamSpi<&TCH341Exports::CH341StreamSPI4>},
    {"StreamSPI3", TCH341AResult::Bytes, &CH341AStreamSpi<&TCH341Exports::CH341StreamSPI3>},
};

} // namespace

std::vector<const TDeviceRow*> CH341ARows()
{
    return DeviceRowList(CH341ARowTable);
}

const std::vector<AnsiString>& CH341AFunctionList(const TIOPort& device)
{
    return TableTexts<CH341AFunctionTable, &TCH341AFunction::Name>(device);
}

Cardinal CH341AReadLength(Integer n)
{
    // The clamp works on the signed number before the conversion; otherwise -1 would turn into a
    // huge count. -1 gives 0 and 5000 gives 1000.
    return Cardinal(std::clamp<Integer>(n, 0, TCH341AExchange::BufferSize));
}

Cardinal CH341AWriteLength(Integer n, const AnsiString& text)
{
    // The text is limited to the buffer size as well, which also keeps room within Integer. For a
    // text of 3 bytes, n = 10 gives 3 and n = -2 gives 0.
    const auto room = Integer(std::min<std::size_t>(text.size(), TCH341AExchange::BufferSize));
    return Cardinal(std::clamp<Integer>(n, 0, room));
}

// ---- TCH341APort

TCH341APort::TCH341APort()
{
    PortName = Translate("Parameter");
    // The rows must follow the order of the pin enum, because ChannelAt is called with its values.
    // The direction also rests on that order: everything before ra carries parameters, and ra and
    // later carry results.
    const char* const names[PinCount][2] = {
        {"wa", "wa"}, {"wb", "wb"}, {"wc", "wc"},       {"wd", "wd"}, {"$w1", "$w"},   {"Clock", "|CLK"},
        {"ra", "ra"}, {"rb", "rb"}, {"rc", "rc"},       {"rd", "rd"}, {"$r1", "$r"},   {"Error", "ERR"},
    };
    for (Integer i = 0; i < PinCount; ++i)
        AddPin(names[i][0], names[i][1], 0.0L, 5.0L, false).Direction = i < ra ? PinHardwareOutput : PinHardwareInput;
}

void TCH341APort::MachEsJetzt()
{
    if (!Running || !CH341DllLoaded() || Pins.size() < std::size_t(PinCount))
        return;
    // Compares the stored clock level with the present one, so a clock that stays low causes no
    // further calls.
    if (!TakeFallingEdge(ChannelAt(Clock).LastLevel, ChannelAt(Clock).GetLogic()))
        return;
    // A fresh exchange for each edge has Ok false and a zeroed buffer. An index outside the table
    // skips the call, and PutResults then only raises Error.
    TCH341AExchange exchange;
    if (FunctionIndex >= 0 && FunctionIndex < Functions) {
        TCH341ARequest request{ChannelAt(wa).GetInteger(), ChannelAt(wb).GetInteger(), ChannelAt(wc).GetInteger(),
                               std::string(TDeviceBytes::FromText(ChannelAt(TextIn).Text).View())};
        exchange.Ok = CH341AFunctionTable[FunctionIndex].Call(Cardinal(Address), request, exchange);
    }
    PutResults(FunctionIndex, exchange);
}

void TCH341APort::PutResults(Integer function, const TCH341AExchange& exchange)
{
    if (Pins.size() < std::size_t(PinCount))
        return;
    // Error is set first and for any function index. The result pins below are written even after
    // a failed call, so a circuit has to look at Error to know whether they count.
    ChannelAt(Error).SetValue(exchange.Ok ? 0.0L : 5.0L);
    if (function < 0 || function >= Functions)
        return;
    switch (CH341AFunctionTable[function].Result) {
    case TCH341AResult::None:
        break;
    case TCH341AResult::Bytes: {
        // The library may have changed Length through its pointer, so it is limited again before
        // the buffer is read.
        const Cardinal length = std::min(exchange.Length, TCH341AExchange::BufferSize);
        ChannelAt(TextOut).Text =
            TDeviceBytes(exchange.Buffer.data(), length).Text();
        break;
    }
    case TCH341AResult::Status: {
        // The lowest byte goes to ra: a status of 0x12345678 gives ra = 120, rb = 86, rc = 52 and
        // rd = 18, with "12345678" on "$r".
        for (Integer i = 0; i < 4; ++i)
            ChannelAt(ra + i).SetValue((exchange.Status >> (8 * i)) & 0xFF);
        // Eight digits and the terminating zero.
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", exchange.Status);
        ChannelAt(TextOut).Text = hex;
        break;
    }
    case TCH341AResult::OneByte:
        // The byte appears both as a character and as a number: 65 gives "A" on "$r" and 65 on ra.
        // rb..rd keep their earlier values.
        ChannelAt(TextOut).Text = TDeviceBytes::Of(Byte(exchange.Value)).Text();
        ChannelAt(ra).SetValue(exchange.Value);
        break;
    }
}

// ---- TCH341A

TCH341A::TCH341A() : TCH341A(CH341ARowTable[0]) {}

TCH341A::TCH341A(const TDeviceRow& row) : TCH341Device(row, CH341Link())
{
    // The port has to exist before BuildPinList runs, and as Ports[0], which Port() casts without
    // a check.
    Ports.push_back(std::make_unique<TCH341APort>());
    BuildPinList();
}

// The index is held twice, here for the settings and in the port for the call, so changes have to
// go through this setter. Writing the member alone would leave the port on its former function.
void TCH341A::SetFunctionIndex(Integer index)
{
    FunctionIndex = index;
    Port().FunctionIndex = FunctionIndex;
}

std::span<const TDeviceField> TCH341A::Fields() const
{
    return CH341AFields;
}
