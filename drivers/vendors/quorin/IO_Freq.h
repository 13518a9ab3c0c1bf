// The FREQ module: a counter measuring frequency, period and counts on one
// input, three generators (a timer on D6, a pulse generator on D3, a PWM on
// B3), six digital outputs, the lines of ports B, C and D and six 10-bit
// analogue inputs. One protocol, a 10-byte request answered by 33 bytes,
// reaches it on a COM port (row TQuorinFreq) or inside the network link's
// data frames (row TQuorinFreqNet). The device derives readable values from what it
// sends (generator frequency, pulse widths, times) and from what it
// receives (frequency, period, elapsed time, count).
#pragma once

#include "drivers/vendors/quorin/QuorinModule.h"

#include <string>
#include <string_view>

// A port of the module built from its table of pins.
class TFreqPort : public TSerialPort {
    ZK_CLASS(TFreqPort, TSerialPort)
public:
    struct TPinRow {
        const char* Description;
        const char* ShortName;
        Extended Max;
        bool Output;
    };
    void Build(const AnsiString& name, std::initializer_list<TPinRow> rows);
};

// The measured frequency rounded to the digits the gate time G and the
// decade of x allow; x unchanged where no rounding applies.
Extended RoundSignificant(Integer gate, Extended x);

// The module's ports, settings, the request made from the pins and the
// reply put onto them.
class TFreqProtocol {
public:
    static constexpr std::size_t RequestSize = 10;
    static constexpr std::size_t ReplySize = 33;
    static constexpr double TimerHz = 18432000.0;
    enum : Integer { Counter = 0, Adc = 1, ReadB = 2, DigitalOut = 5, Gen1 = 6, Gen2 = 7, Gen3 = 8 };
    // The counter port's pins.
    enum : Integer { Frequency = 0, Period = 1, Elapsed = 2, Count = 3, GateSelect = 4, CounterReset = 5 };

    Integer Reference = 2;   // 0 EXTERNAL, 1 VCC, 2 INTERNAL 1.1 V
    Integer VRefMv = 1100;
    bool ResetInput = false;    // B0
    bool EnableInput = false;   // B4
    bool SyncInput = false;     // B1
    bool ClockOutput = false;   // D7
    Integer RequestDelay = 0;   // ms

    static void MakePorts(TIOInterface& device);
    // The request as the pins stand; takes the falling edges of "Counter
    // Reset" and "Trigger/ Sync" and sets the generators' derived pins.
    TDeviceBytes Request(TIOInterface& device, bool prohibitWrite) const;
    void TakeReply(TIOInterface& device, const TDeviceBytes& reply) const;
};

class TQuorinFreq : public TQuorinModule {
    ZK_ROW_BASE_CLASS(TQuorinFreq, TSerialInterface, Row() ? &Row()->Class : nullptr)
public:
    static constexpr Int64 ReplyCheckMs = 15;

    TQuorinFreq();
    explicit TQuorinFreq(const TDeviceRow& row);

    TFreqProtocol Freq;
    Int64 ReplyMark = 0;        // performance counter of the last reply check

    // Not waiting (and on a COM port, one opened): the reply step when
    // awaiting, else a request when the delay is over.
    void MachEsJetzt() override;
    // Rows "ADC VREF", "Konfiguration" with the switches and "Optionen" with
    // the request delay; the record holds the switches, delay, reference and VREF.
    std::span<const TDeviceField> Fields() const override;

protected:
    void SendStep() override;
    // Every 15 ms; on a COM port no time-out of its own: a slow reply is
    // read, one that never comes whole is given up, told once per run and
    // asked again, while the steps go on.
    void ReceiveStep() override;
};

// Whether 15 ms passed since the mark; a late or earlier clock moves it.
bool FreqReplyDue(Int64& mark);

std::vector<const TDeviceRow*> FreqRows();
