// The maker's USB ADC module: a CH341 bridge with a 12-bit I2C converter of
// eight inputs, read as eight single-ended and four differential channels
// (TQUORIN_ADC), or as four Pt100 sensors each in series with a shunt
// (TQUORIN_ADC_PT100). One channel is read per scan step; the converter
// answers each read with the conversion of the channel addressed before.
#pragma once

#include "drivers/vendors/quorin/CH341Device.h"
#include "hardware/framework/DeviceFields.h"

#include <array>
#include <span>
#include <vector>

// The channel engine: per channel a mode bit (08h) switched with hysteresis
// and, for the differential channels, a polarity bit (40h); the counts last
// stored per channel.
struct TQuorinADCScan {
    static constexpr Integer Channels = 12;
    static constexpr Integer SingleEnded = 8;

    std::array<Byte, Channels> Mode{};
    std::array<Byte, Channels> Polarity{};
    std::array<Integer, Channels> Value{};
    Integer Current = 0;   // the channel the previous read addressed
    Integer Next = 0;

    // The converter's command byte of channel c (0..11).
    Byte Command(Integer c) const;
    // A 12-bit reading v that belongs to channel k: stored by the rules of
    // its mode; true when the mode switched, so that a channel addressed
    // again at once is read once more in its new mode.
    bool Take(Integer k, Integer v);
    // One scan step: the next eligible channel is read (read(command) gives
    // the converter's 12-bit answer) and the answer handed to the channel
    // addressed before. False when no channel from Next on was eligible.
    template <class Eligible, class Read>
    bool Step(Eligible eligible, Read read)
    {
        Integer found = -1;
        while (found < 0 && Next < Channels) {
            const Integer c = Next++;
            if (eligible(c))
                found = c;
        }
        if (found >= 0) {
            const Integer v = read(Command(found));
            if (Take(Current, eligible(Current) ? v : 0) && found == Current)
                read(Command(found));
        }
        if (Next >= Channels)
            Next = 0;
        if (found >= 0)
            Current = found;
        return found >= 0;
    }
};

// The converter's answer to a read: 12 bits in the upper bits of two bytes.
inline Integer ConverterCounts(const Byte (&reply)[2])
{
    return ((reply[0] << 8) | reply[1]) >> 4;
}

// The settings of a channel kept in its pin.
constexpr Integer ADCDisabledInt = 8;   // DriverInts: 1 = the channel is not read
constexpr Integer ADCShuntInt = 5;      // DriverInts: the Pt100's shunt in ohms

// What both devices share: the engine on the bridge, its pacing and the
// channel's configure page.
class TQuorinADCDevice : public TCH341Device {
    ZK_ROW_BASE_CLASS(TQuorinADCDevice, TCH341Device, Row() ? &Row()->Class : nullptr)

public:
    TQuorinADCDevice() = default;
    // fields: the record's and the settings' own; shuntRow: the configure
    // page asks for the channel's shunt.
    TQuorinADCDevice(const TDeviceRow& row, std::span<const TDeviceField> fields, bool shuntRow,
                     const char* warningName = nullptr);

    Integer RequestDelay = 0;   // ms between transfers
    TQuorinADCScan Scan;

    TIOPort& Port() const { return *Ports[0]; }
    void getKonfigData() override;
    // The converter's 12-bit answer to a command; 0 when the call fails.
    Integer ReadConverter(Byte command);
    std::span<const TDeviceField> Fields() const override;

protected:
    // The I2C stream mode.
    void Started() override;
    // False while the request delay since the last transfer runs.
    bool Paced();

private:
    void EditPin(TPin& channel) override;
    std::span<const TDeviceField> fields_;
    bool shuntRow_ = false;
    Int64 mark_ = 0;
};

class TQUORIN_ADC : public TQuorinADCDevice {
    ZK_ROW_BASE_CLASS(TQUORIN_ADC, TQuorinADCDevice, Row() ? &Row()->Class : nullptr)

public:
    TQUORIN_ADC();
    explicit TQUORIN_ADC(const TDeviceRow& row);

    Integer RefCmp = 4095;   // mV of full scale

    void MachEsJetzt() override;

protected:
    // Disabled channels read 0.
    void Started() override;
};

class TQUORIN_ADC_PT100 : public TQuorinADCDevice {
    ZK_ROW_BASE_CLASS(TQUORIN_ADC_PT100, TQuorinADCDevice, Row() ? &Row()->Class : nullptr)

public:
    TQUORIN_ADC_PT100();
    explicit TQUORIN_ADC_PT100(const TDeviceRow& row);

    Integer Reserve = 700;   // kept in the record, used nowhere

    void MachEsJetzt() override;

protected:
    // Every sensor reads 0, then the median of its last 99 values.
    void Started() override;
};

// The temperature of a Pt100 of resistance r ohms in °C (the inverse of
// R = 100 (1 + 3.90802e-3 T - 5.802e-7 T^2)); 10000 where there is none.
Extended Pt100Temperature(Extended r);

std::vector<const TDeviceRow*> QuorinADCRows();
