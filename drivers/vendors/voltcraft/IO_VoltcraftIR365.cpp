/*
 * Turns the thermometer's byte stream into temperature, unit and mode on three pins. Each step
 * reads a limited number of bytes and passes them singly to TakeByte, which collects nibbles until
 * an end byte completes a frame and then either decodes it or counts it as refused. FrameText and
 * EndBytes describe the same nibbles and must be shortened, extended and cleared together.
 */
#include "drivers/vendors/voltcraft/IO_VoltcraftIR365.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"

namespace {

constexpr std::size_t IR365FrameNibbles = 14;
constexpr std::size_t IR365BytesPerStep = 100;

const TModuleRow IR365DeviceRows[] = {
    {.Device = {.Class = DeviceRowClass<TIR365RF>("TIR365RF"),
                .PortName = {"Voltcraft IR-365 RF"},
                .Praefix = "IR365-",
                .BiboName = {"Voltcraft IR-365 RF\rThermometer"},
                .Beschriftung = {"IR-365 RF"},
                .HelpContext = 37190},
     .Line = {.Baud = 2400}},
};

} // namespace

std::vector<const TDeviceRow*> IR365Rows()
{
    return DeviceRowList(IR365DeviceRows);
}

// Nibbles 6, 7, 4 and 5 form, in this order, a 16-bit count of tenths. With 0, 1, 0 and 9 that is
// 0x0109 = 265, so 26.5. In nibble 9 bit 0 gives the minus sign and bit 2 Fahrenheit: a 5 there
// makes it -26.5 °F.
std::optional<TIR365Reading> DecodeIR365Frame(const TDeviceBytes& nibbles)
{
    if (nibbles.Size() != IR365FrameNibbles)
        return std::nullopt;
    const auto c = [&](std::size_t i) { return static_cast<Integer>(nibbles[i] & 0x0F); };
    Integer value = c(5) + c(4) * 16 + c(7) * 256 + c(6) * 4096;
    if (c(9) & 1)
        value = -value;
    return TIR365Reading{.Mode = c(1), .Temperature = value / 10.0L, .Fahrenheit = (c(9) & 4) != 0};
}

TIR365RFPort::TIR365RFPort()
{
    PortName = "Data";
    AddPin("Temp.", "T", -50.0L, 1050.0L, false);
    AddPin("°C/°F"_ansi, "C/F", 0.0L, 5.0L, false);
    AddPin("Mode", "MOD", 0.0L, 15.0L, false);
    SetInputPort(true);
}

void TIR365RFPort::TakeByte(Byte value)
{
    const bool end = (value & 0xE0) == 0xE0;
    // The oldest nibble goes and the bits move down by one, so bit i still belongs to nibble i.
    // The limit also keeps every index below 28, within the 32 bits.
    if (FrameText.Size() == FrameLimit) {
        Refused.Add(1);
        FrameText.DropFront(1);
        EndBytes >>= 1;
    }
    // Set before the nibble is appended, while the size is still its index.
    if (end)
        EndBytes |= std::uint32_t{1} << FrameText.Size();
    FrameText.Append(value & 0x0F);
    const std::size_t size = FrameText.Size();
    if (!end || size < IR365FrameNibbles)
        return;
    // With 20 nibbles held, the last fourteen are 6..19 and bit 5 tells whether an end byte came
    // just before them. A size of exactly 14 is settled first, so the shift never goes below zero.
    const bool follows = size == IR365FrameNibbles || size >= 2 * IR365FrameNibbles - 1 ||
                         (EndBytes >> (size - IR365FrameNibbles - 1) & 1) != 0;
    if (follows) {
        // Whatever precedes the frame is counted as refused; for exactly fourteen nibbles that is
        // 0.
        Refused.Add(size - IR365FrameNibbles);
        const TIR365Reading reading = *DecodeIR365Frame(FrameText.Part(size - IR365FrameNibbles));
        ChannelAt(0).SetValue(reading.Temperature);
        ChannelAt(1).SetLogic(reading.Fahrenheit);
        ChannelAt(2).SetValue(reading.Mode);
    } else {
        Refused.Add(size);
    }
    FrameText.Clear();
    EndBytes = 0;
}

void TIR365RFPort::MachEsJetzt()
{
    for (const char c : Transport().Read(IR365BytesPerStep))
        TakeByte(static_cast<Byte>(c));
}

std::optional<TRefusedReport> TIR365RFPort::RefusedReport()
{
    return Refused.Report(ByLanguage<const char*>("des Thermometers", "of the thermometer", "du thermomètre"_ansi));
}

void TIR365RFPort::SimStart()
{
    TSerialPort::SimStart();
    FrameText.Clear();
    EndBytes = 0;
    Refused.Start();
    // Done last, so bytes that came in before the run do not reach the first frame.
    Transport().Purge();
}

TIR365RF::TIR365RF() : TIR365RF(IR365DeviceRows[0].Device) {}

TIR365RF::TIR365RF(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    Ports.push_back(std::make_unique<TIR365RFPort>());
    BuildPinList();
    updatePorts();
}
