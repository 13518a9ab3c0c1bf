/*
 * Turns a serial byte stream into the values of four input pins. In each step the port reads what
 * has come and passes it on byte by byte; DLE marks are taken out, a frame is gathered, and an ETX
 * not marked by a DLE has it decoded and sets the one channel it names. The gathered bytes and the
 * previous byte stay in the port between steps, so a frame may arrive in pieces. Frames that yield
 * no value are counted for the refused report.
 */
#include "drivers/vendors/elv/IO_ELV_SLA1.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"

#include <cstring>

namespace {

constexpr Byte SLA1Stx = 0x02;
constexpr Byte SLA1Etx = 0x03;
constexpr Byte SLA1Dle = 0x10;
constexpr std::size_t SLA1FrameLength = 9;
constexpr std::size_t SLA1BytesPerStep = 4096;

const TModuleRow Sla1Rows[] = {
    {.Device = {.Class = DeviceRowClass<TELV_SLA1>("TELV_SLA1"),
                .PortName = {"ELV SLA1"},
                .Praefix = "SLA1-",
                .BiboName = {"ELV SLA1"},
                .Beschriftung = {"ELV SLA1"},
                .HelpContext = 37200,
                .ListAtEnd = 1},
     .Line = {.Baud = 9600, .Multimeter = true}},
};

// The fixed baud rate's heading, above the base's serial rows.
const TDeviceField Sla1Fields[] = {
    {.Access = {}, .Place = TFieldPlace::Heading, .Caption = {"BAUDRATE => 9600"}, .RowOrder = -1},
};

} // namespace

std::vector<const TDeviceRow*> ElvSla1Rows()
{
    return DeviceRowList(Sla1Rows);
}

std::optional<TSLA1Value> DecodeSLA1Frame(const TDeviceBytes& frame)
{
    if (frame.Size() < SLA1FrameLength || frame[0] != SLA1Stx)
        return std::nullopt;
    const Byte channel = frame[1];
    // Only 0 to 3 pass, so the caller's ChannelAt stays within the four pins the port makes.
    if (channel > 3)
        return std::nullopt;
    std::uint32_t raw = 0;
    // Lowest byte first: D2 04 00 00 gives 1234, hence 12.34. The signed cast below makes 9C FF FF
    // FF -100, hence -1.0.
    for (std::size_t i = 0; i < 4; ++i)
        raw |= static_cast<std::uint32_t>(frame[4 + i]) << (8 * i);
    return TSLA1Value{.Channel = channel, .Value = static_cast<std::int32_t>(raw) / 100.0L};
}

TELV_SLA1DInPort::TELV_SLA1DInPort()
{
    PortName = DigitalInputsCaption();
    Pins.clear();
    const AnsiString input = ByLanguage("Eingang ", "Input ", "Entrée "_ansi);
    for (Integer n = 1; n <= 4; ++n)
        AddPin(input + std::to_string(n), "SL" + std::to_string(n), 0.0L, 5.0L, false);
    SetInputPort(true);
}

void TELV_SLA1DInPort::TakeByte(Byte value)
{
    const bool escaped = Previous == SLA1Dle;
    Previous = value;
    if (value == SLA1Dle && !escaped)
        return;
    // An STX after a whole frame's fields, or in bytes that began with no
    // STX, begins the next frame: the one before lost or garbled its ETX,
    // and costs only itself.
    const bool begun = !FrameText.Empty() && FrameText[0] == SLA1Stx;
    // Eight bytes held means STX to the last value byte are in and only ETX is due, so a 02h now
    // starts a frame; with five held it is still value data.
    if (value == SLA1Stx && !escaped && (!begun || FrameText.Size() >= SLA1FrameLength - 1)) {
        Refused.Add(FrameText.Size());
        FrameText.Clear();
    }
    // Past the limit bytes are counted, not kept, yet an unmarked ETX still reaches the code below
    // and empties the buffer.
    if (FrameText.Size() < FrameLimit)
        FrameText.Append(value);
    else
        Refused.Add(1);
    if (value != SLA1Etx || escaped)
        return;
    if (const std::optional<TSLA1Value> frame = DecodeSLA1Frame(FrameText))
        ChannelAt(frame->Channel).SetValue(frame->Value);
    else
        Refused.Add(FrameText.Size());
    FrameText.Clear();
}

void TELV_SLA1DInPort::SimStart()
{
    TSerialDInPort::SimStart();
    Refused.Start();
}

void TELV_SLA1DInPort::MachEsJetzt()
{
    // The cap bounds one step's work.
    for (const char c : Transport().Read(SLA1BytesPerStep))
        TakeByte(static_cast<Byte>(c));
}

std::optional<TRefusedReport> TELV_SLA1DInPort::RefusedReport()
{
    return Refused.Report(ByLanguage<const char*>("des Moduls", "of the module", "du module"));
}

TELV_SLA1::TELV_SLA1() : TELV_SLA1(Sla1Rows[0].Device) {}

TELV_SLA1::TELV_SLA1(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    // In() casts Ports[0] to this type, so it must be the first port.
    Ports.push_back(std::make_unique<TELV_SLA1DInPort>());
    BuildPinList();
    updatePorts();
}

std::span<const TDeviceField> TELV_SLA1::Fields() const
{
    return Sla1Fields;
}
