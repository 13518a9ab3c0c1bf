/*
 * Reads a 12-bit I2C converter behind a CH341 bridge and puts voltages or Pt100 temperatures onto
 * the pins of one input port. A run step that passes the pacing check lets the scan pick a
 * channel, send its command byte and hand the answer to the channel addressed one step before.
 * TQuorinADCScan::Take stores that count and picks the mode the channel is asked in next. One
 * device scales a single channel per call, the other runs a batch of steps and works with ratios
 * of channel pairs.
 */
#include "drivers/vendors/quorin/IO_QUORIN_ADC.h"

#include "drivers/vendors/quorin/DLL_CH341A.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/ChannelFields.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/Clock.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

// The default constructors take their rows by index, so the order is fixed.
const TDeviceRow QuorinADCRowTable[] = {
    {.Class = DeviceRowClass<TQUORIN_ADC>("TQUORIN_ADC"),
     .PortName = {"USB ADC"},
     .Praefix = "ADC-",
     .BiboName = {"QUORIN\rUSB ADC"},
     .Beschriftung = {"ADC"},
     .HelpContext = 37330},
    {.Class = DeviceRowClass<TQUORIN_ADC_PT100>("TQUORIN_ADC_PT100"),
     .PortName = {"USB ADC (PT100)"},
     .Praefix = "ADC-",
     .BiboName = {"QUORIN\rUSB ADC(PT100)"},
     .Beschriftung = {"PT100 @ ADC"},
     .HelpContext = 37330},
};

constexpr TDeviceField QuorinADCDelayField = {.Access = FieldOf<TQuorinADCDevice, &TQuorinADCDevice::RequestDelay>,
                                              .Caption = {"Request Delay [ms]"},
                                              .Min = 0,
                                              .Max = 1000,
                                              .Width = 60};
constexpr TDeviceField QuorinADCOptions = {.Place = TFieldPlace::Heading, .Caption = {"Optionen", "Options", "Options"}};
constexpr TDeviceField QuorinADCFields[] = {
    CH341DeviceField,
    QuorinADCOptions,
    {.Access = FieldOf<TQUORIN_ADC, &TQUORIN_ADC::RefCmp>,
     .Caption = {"REFCMP [mV]"},
     .Min = 1,
     .Max = 5200,
     .Width = 60},
    QuorinADCDelayField,
};
constexpr TDeviceField QuorinPt100Fields[] = {
    CH341DeviceField,
    QuorinADCOptions,
    {.Access = FieldOf<TQUORIN_ADC_PT100, &TQUORIN_ADC_PT100::Reserve>,
     .Min = std::numeric_limits<Integer>::min(),
     .Max = std::numeric_limits<Integer>::max()},
    QuorinADCDelayField,
};

// The command byte's channel bits, c = 0..11: CH0..CH7 single-ended, then
// CH0-CH1 .. CH6-CH7.
constexpr Byte QuorinADCBase[TQuorinADCScan::Channels] = {0x80, 0xC0, 0x90, 0xD0, 0xA0, 0xE0,
                                                         0xB0, 0xF0, 0x00, 0x10, 0x20, 0x30};
constexpr Byte QuorinADCAddress = 0x10;
constexpr Byte ADCModeHigh = 0x08;
constexpr Byte ADCPolarityNegative = 0x40;
// The gap between the two limits is the hysteresis: a channel at 1000 counts stays in whichever
// mode it has.
constexpr Integer ADCSwitchUp = 1500;
constexpr Integer ADCSwitchDown = 500;
constexpr Integer Pt100ScanSteps = 13;
constexpr Integer Pt100History = 99;
// Pt100Temperature computes at most 0.390802 / 0.00011604, about 3368, so 10000 cannot be a result
// of its formula.
constexpr Extended Pt100NoTemperature = 10000;

// A reading of mode 00h with bit 11 set counts down from 2047.
Integer ADCSigned(Integer v)
{
    return (v & 0x800) ? (v & 0x7FF) - 2047 : v;
}

} // namespace

std::vector<const TDeviceRow*> QuorinADCRows()
{
    return DeviceRowList(QuorinADCRowTable);
}

// Takes the smaller root of the quadratic; a is twice its square factor. At r = 100 the square
// root equals 0.390802 / a and T is 0, at r = 138.5 T is 100. Above about 758 ohms there is no
// real solution and root turns negative.
Extended Pt100Temperature(Extended r)
{
    const Extended a = 0.00011604L;
    const Extended root = 0.152726203204L / (a * a) - (r - 100) / 0.00005802L;
    if (!std::isfinite(root) || root < 0)
        return Pt100NoTemperature;
    const Extended t = 0.390802L / a - std::sqrt(root);
    return std::isfinite(t) ? t : Pt100NoTemperature;
}

// ---- TQuorinADCScan

Byte TQuorinADCScan::Command(Integer c) const
{
    // The parts occupy separate bits, so the sum never carries: channel 8 in the high mode with
    // negative polarity gives 0x00 + 0x08 + 0x40 = 0x48. Odd single-ended bases already hold bit
    // 0x40, so polarity is added for differential channels only.
    return Byte(QuorinADCBase[c] + Mode[c] + (c >= SingleEnded ? Polarity[c] : 0));
}

bool TQuorinADCScan::Take(Integer k, Integer v)
{
    bool switched = false;
    if (k < SingleEnded) {
        if (Mode[k] == ADCModeHigh) {
            // A 0 leaves the last count in place, but being below 500 it still returns the channel
            // to mode 00h. Step passes 0 for a channel that is no longer eligible.
            if (v != 0)
                Value[k] = v;
            if (v < ADCSwitchDown) {
                Mode[k] = 0;
                switched = true;
            }
        } else {
            v = ADCSigned(v);
            // The end value 2047 is not stored, yet it exceeds 1500 and so switches the mode; a
            // later answer then supplies the count.
            if (v != 2047)
                Value[k] = v;
            if (v > ADCSwitchUp) {
                Mode[k] = ADCModeHigh;
                switched = true;
            }
        }
    } else if (Mode[k] == ADCModeHigh) {
        // Remembered before the switch below clears the polarity: a reading of 400 taken with
        // negative polarity must still be stored as -400.
        const bool negative = Polarity[k] == ADCPolarityNegative;
        if (v < ADCSwitchDown) {
            Mode[k] = 0;
            Polarity[k] = 0;
            switched = true;
        }
        if (negative)
            v = -v;
        if (v != 0)
            Value[k] = v;
    } else {
        v = ADCSigned(v);
        if (v != 2047 && v != -2046)
            Value[k] = v;
        // The size decides on the switch, the sign on the polarity: after -1800 the channel is
        // asked with 0x40 set, and an answer of 1800 is stored as -1800 again.
        if (std::abs(v) > ADCSwitchUp) {
            Mode[k] = ADCModeHigh;
            if (v < 0)
                Polarity[k] = ADCPolarityNegative;
            switched = true;
        }
    }
    return switched;
}

// ---- TQuorinADCDevice

TQuorinADCDevice::TQuorinADCDevice(const TDeviceRow& row, std::span<const TDeviceField> fields, bool shuntRow,
                                   const char* warningName)
    : TCH341Device(row, CH341Link(), 255, warningName), fields_(fields), shuntRow_(shuntRow)
{
}

void TQuorinADCDevice::getKonfigData()
{
    TCH341Device::getKonfigData();
    OfferChannelPages();
}

std::span<const TDeviceField> TQuorinADCDevice::Fields() const
{
    return fields_;
}

namespace {

// A channel's page: its tick, then the Pt100's shunt where the box has one.
const TChannelField ADCChannelFields[] = {
    DisableChannelTick<ADCDisabledInt>,
    {.Caption = {"R shunt [OHM]"},
     .Kind = TChannelRowKind::Number,
     .Get = [](const TPin& channel) { return channel.DriverInts[ADCShuntInt]; },
     .Set = [](TPin& channel, Integer shunt) { channel.DriverInts[ADCShuntInt] = shunt; },
     .Width = 60,
     .Min = 10,
     .Max = 1000},
};

} // namespace

void TQuorinADCDevice::EditPin(TPin& channel)
{
    // Takes the leading rows of the table, so the shunt row has to stay last.
    EditChannelFields(*this, channel, std::span(ADCChannelFields).first(shuntRow_ ? 2 : 1));
}

Integer TQuorinADCDevice::ReadConverter(Byte command)
{
    Byte write[2] = {QuorinADCAddress, command};
    Byte read[2] = {};
    TCH341::Call(&TCH341Exports::CH341StreamI2C, Index(), 2u, write, 2u, read);
    return ConverterCounts(read);
}

void TQuorinADCDevice::Started()
{
    TCH341::Call(&TCH341Exports::CH341SetStream, Index(), 2u);
}

bool TQuorinADCDevice::Paced()
{
    const Int64 now = QueryPerformanceCounter();
    // A clock reading below the mark restarts the wait from now; otherwise the negative span would
    // block transfers until the clock caught up.
    if (now < mark_)
        mark_ = now;
    if (Extended(now - mark_) * 1000 / QueryPerformanceFrequency() < RequestDelay)
        return false;
    mark_ = now;
    return true;
}

// ---- TQUORIN_ADC

TQUORIN_ADC::TQUORIN_ADC() : TQUORIN_ADC(QuorinADCRowTable[0]) {}

TQUORIN_ADC::TQUORIN_ADC(const TDeviceRow& row) : TQuorinADCDevice(row, QuorinADCFields, false)
{
    auto port = std::make_unique<TIOPort>();
    port->PortName = "ADC";
    // Pins are added in scan order, as ChannelAt is indexed by the scan's channel number. For c =
    // 10, k is 4 and the pin is CH4-CH5.
    for (Integer c = 0; c < TQuorinADCScan::Channels; ++c) {
        if (c < TQuorinADCScan::SingleEnded) {
            const AnsiString n = std::to_string(c);
            port->AddPin("Single ended CH" + n, "CH" + n, -2.047L, 4.095L, true);
        } else {
            const Integer k = 2 * (c - TQuorinADCScan::SingleEnded);
            const AnsiString a = std::to_string(k);
            const AnsiString b = std::to_string(k + 1);
            port->AddPin("Differential CH" + a + "-CH" + b, "DIF" + a + b, -4.095L, 4.095L, true);
        }
    }
    port->SetInputPort(true);
    Ports.push_back(std::move(port));
    BuildPinList();
}

void TQUORIN_ADC::Started()
{
    TQuorinADCDevice::Started();
    // The scan skips disabled channels, so their pins would otherwise keep the value of an earlier
    // run.
    for (const auto& pin : Port().Pins)
        if (pin->DriverInts[ADCDisabledInt] != 0)
            pin->SetValue(0);
}

void TQUORIN_ADC::MachEsJetzt()
{
    if (!Active() || !Paced())
        return;
    const TIOPort& pins = Port();
    Scan.Step([&](Integer c) { return pins.ChannelAt(c).DriverInts[ADCDisabledInt] == 0; },
              [&](Byte command) { return ReadConverter(command); });
    // Current is now the channel just addressed; with several channels enabled its count stems
    // from the round before. At REFCMP 5000, 819 counts give 0.819 * 5000 / 4095 = 1 V.
    pins.ChannelAt(Scan.Current).SetValue(Extended(Scan.Value[Scan.Current]) / 1000 * RefCmp / 4095);
}

// ---- TQUORIN_ADC_PT100

TQUORIN_ADC_PT100::TQUORIN_ADC_PT100() : TQUORIN_ADC_PT100(QuorinADCRowTable[1]) {}

TQUORIN_ADC_PT100::TQUORIN_ADC_PT100(const TDeviceRow& row)
    : TQuorinADCDevice(row, QuorinPt100Fields, true, "USB ADC(PT100)")
{
    auto port = std::make_unique<TIOPort>();
    port->PortName = "TEMP";
    for (Integer n = 1; n <= 4; ++n) {
        const AnsiString number = std::to_string(n);
        TPin& pin = port->AddPin("T" + number + " [°C] (CH"_ansi + std::to_string(2 * (n - 1)) + ",CH" +
                                     std::to_string(2 * n - 1) + ")",
                                 "T" + number, -80, 900, true);
        pin.DriverInts[ADCShuntInt] = 220;
    }
    port->SetInputPort(true);
    Ports.push_back(std::move(port));
    BuildPinList();
}

void TQUORIN_ADC_PT100::Started()
{
    TQuorinADCDevice::Started();
    for (const auto& pin : Port().Pins) {
        pin->SetValue(0);
        pin->HistoryDepth = Pt100History;
    }
}

void TQUORIN_ADC_PT100::MachEsJetzt()
{
    if (!Active() || !Paced())
        return;
    const TIOPort& pins = Port();
    // A round takes nine steps: eight reads and one that finds no channel from 8 on and wraps Next
    // to 0. Thirteen steps therefore reach all eight inputs in each call, wherever the last one
    // stopped.
    for (Integer step = 0; step < Pt100ScanSteps; ++step) {
        Scan.Step([](Integer c) { return c < TQuorinADCScan::SingleEnded; },
                  [&](Byte command) { return ReadConverter(command); });
        const Integer current = Scan.Current;
        // Each pair is evaluated on its odd channel: the step that addresses it has just stored
        // the answer for current - 1, while the shunt's count is from the round before.
        if (current % 2 == 0 || current >= TQuorinADCScan::SingleEnded)
            continue;
        TPin& sensor = pins.ChannelAt(current / 2);
        // The sensor and its shunt carry one current: the ratio of the
        // pair's counts is that of their resistances plus one. Without a
        // count across the shunt there is no temperature.
        const Integer acrossShunt = Scan.Value[current];
        // With 1500 and 1000 counts and a 220 ohm shunt the sensor has (1.5 - 1) * 220 = 110 ohms,
        // about 25.7 °C. The cast keeps the ratio from being cut to an integer.
        sensor.SetValue(acrossShunt == 0 ? Pt100NoTemperature
                                         : Pt100Temperature((Extended(Scan.Value[current - 1]) / acrossShunt - 1) *
                                                            sensor.DriverInts[ADCShuntInt]));
    }
}
