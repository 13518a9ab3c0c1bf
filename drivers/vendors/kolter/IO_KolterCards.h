// The Kolter cards whose ports are plain registers at a base address B by
// direct port I/O: Opto-3 (16 opto outputs and inputs), DAC-4 (four 12-bit
// outputs at the fixed address 0300), PCI-COUNTER (three 24-bit counters and
// three digital outputs) and PCI-DAC 416/412 (four 16-bit outputs over a
// chosen range, two digital outputs). One device class serves them all; a
// card is a row naming its ports, and a port is a row naming its pins and
// registers.
#pragma once

#include "drivers/vendors/kolter/KolterPortCard.h"

#include <array>
#include <vector>

enum class TKolterPortKind { AOut, DOut, DIn, Counter };

// A port's pins: the description (per language) before the number, the text
// after it and the short name before it; the numbers count from First, and a
// connector table, where there is one, gives the description's number.
struct TKolterPinNames {
    const char* Description[3];
    const char* Suffix;
    const char* ShortName;
    Integer First;
    const Integer* Connector;
};

// A port of a card: its pins, range and registers (offsets from B).
struct TKolterPortRow {
    TKolterPortKind Kind;
    const char* Caption[3];   // none: the caption of the port's kind
    TKolterPinNames Names;
    Integer Count;
    Extended Min, Max;
    Word RawMax;
    bool Configurable;
    Integer Register;         // the first channel's or the only one
    Integer Stride;           // between channels
    bool Word16;              // the outputs as one word, not one byte
    Integer Strobe;           // 0 is written here before every transfer; -1: none
    Integer EndRegister;      // after the counts: read once, or 0 written; counters: the oscillator select
    bool EndRead;
    bool Ranged;              // range and mode chosen in the settings
};

// A card: its device row, the ports, the claimed span, the address at
// creation, the description a card without settings shows, and whether a
// start resets the pins (and with them a counter card).
struct TKolterCardRow {
    TDeviceRow Device;
    std::array<const TKolterPortRow*, 2> Ports;
    Integer Span;
    Integer Address;
    const char* const* FixedDescription;   // DAC-4: a box in place of the settings
    bool ResetAtStart;
};

// Its record is the port record, then its field list's: on a ranged card the
// range and unipolar or not.
class TKolterAOutPort : public TAOutPort {
    ZK_ABSTRACT_CLASS(TKolterAOutPort, TAOutPort)

public:
    static constexpr Integer Ranges = 3;   // 2.5 V, 5 V, 10 V

    TKolterAOutPort(const TKolterPortRow& row, const TPortAccess& access);

    const TKolterPortRow& PortRow;
    Byte RangeIndex = 0;
    bool Unipolar = false;

    // Every pin to 0..full scale or -full scale..+full scale.
    void SetRange();
    // The counts, one word per channel, then the register that ends them.
    void MachEsJetzt() override;
    // A range index outside the table is a damaged record; the pins keep the
    // ranges stored with them.
    std::span<const TDeviceField> Fields() const override;

private:
    const TPortAccess& access_;
};

class TKolterDOutPort : public TDOutPort {
    ZK_ABSTRACT_CLASS(TKolterDOutPort, TDOutPort)

public:
    TKolterDOutPort(const TKolterPortRow& row, const TPortAccess& access);
    const TKolterPortRow& PortRow;
    void MachEsJetzt() override;

private:
    const TPortAccess& access_;
};

// Inputs active low, one byte per eight from the first register on.
class TKolterDInPort : public TDInPort {
    ZK_ABSTRACT_CLASS(TKolterDInPort, TDInPort)

public:
    TKolterDInPort(const TKolterPortRow& row, const TPortAccess& access);
    const TKolterPortRow& PortRow;
    void MachEsJetzt() override;

private:
    const TPortAccess& access_;
};

// Three 24-bit counters with a sign, each pin the signed reading itself.
class TKolterCounterPort : public TDInPort {
    ZK_ABSTRACT_CLASS(TKolterCounterPort, TDInPort)

public:
    static constexpr Integer Oscillators = 3;   // external, 4 MHz, 20 MHz

    TKolterCounterPort(const TKolterPortRow& row, const TPortAccess& access);
    const TKolterPortRow& PortRow;
    Byte Oscillator = 2;

    void MachEsJetzt() override;
    // The oscillator to the card and every counter cleared, then the pins.
    void resetValues() override;

private:
    const TPortAccess& access_;
};

class TKolterCard : public TKolterPortInterface {
    ZK_ROW_BASE_CLASS(TKolterCard, TKolterPortInterface, Row() ? &Row()->Class : nullptr)

public:
    TKolterCard();   // an Opto-3
    explicit TKolterCard(const TDeviceRow& row);

    const TKolterCardRow& CardRow() const;
    TKolterAOutPort* Analog() const;     // the ranged port, if the card has one
    TKolterCounterPort* Counters() const;

    // The open range and mode rows set the ranged port's pins at once.
    void RangeChanged(Integer range);
    void ModeChanged(Integer mode);

    std::span<const TDeviceField> Fields() const override;
    Integer showKonfigDialog() override;
    void applyKonfigData() override;
    void SimStart() override;

private:
    void ShowRange();
};

std::vector<const TDeviceRow*> KolterCardRows();
