// The mini USB modules that show up as a virtual COM port but take no data
// bytes: every transfer is bit-serial through the modem lines of the shared
// serial-port object. RTS frames a write, DTR carries the bit to the module,
// a break pulse is the clock, CTS carries the module's bit back.
#pragma once

#include "drivers/vendors/SerialModule.h"

#include <memory>
#include <vector>

class TKolterUSBPort : public TSerialPort {
    ZK_CLASS(TKolterUSBPort, TSerialPort)
public:
    TKolterUSBPort();

    // topBit + 1 bits of word, least significant first, framed by RTS.
    virtual void WriteBits(Word word, Byte topBit);
    // A DTR pulse announces the read; topBit + 1 bits, least significant first.
    virtual Word ReadBits(Byte topBit);
    virtual void DataHigh();
    virtual void DataLow();
    // Break off, on for 6 ms (the circuit keeps stepping), off.
    virtual void ClockPulse();

protected:
    bool IsOpen() const { return Transport().IsOpen(); }
};

// The pulse counter: two 16-bit halves, each selected by a command word.
class TMini_CounterInPort : public TKolterUSBPort {
    ZK_CLASS(TMini_CounterInPort, TKolterUSBPort)
public:
    TMini_CounterInPort();
    void MachEsJetzt() override;
    Cardinal ReadCounter();
};

// "RST": a falling edge resets the count.
class TMini_CounterOutPort : public TKolterUSBPort {
    ZK_CLASS(TMini_CounterOutPort, TKolterUSBPort)
public:
    TMini_CounterOutPort();
    bool LastReset = false;
    void SimStart() override;
    void MachEsJetzt() override;
};

// The 16-bit D/A converter: the one's complement of the raw value.
class TMini_DACOutPort : public TKolterUSBPort {
    ZK_CLASS(TMini_DACOutPort, TKolterUSBPort)
public:
    TMini_DACOutPort();
    Word LastWord = 0xFFFF;
    void SimStart() override;
    void MachEsJetzt() override;
};

// The digital outputs of the relay, TTL and opto modules: the channels as a
// word (channel 0 at bit 0), written when it changes.
class TKolterWordOutPort : public TKolterUSBPort {
    ZK_CLASS(TKolterWordOutPort, TKolterUSBPort)
public:
    Byte TopBit = 15;
    Word LastWord = 0xFFFF;
    void SimStart() override;
    void MachEsJetzt() override;
};

// The digital inputs of those modules, read on every turn.
class TKolterWordInPort : public TKolterUSBPort {
    ZK_CLASS(TKolterWordInPort, TKolterUSBPort)
public:
    Byte TopBit = 15;
    void MachEsJetzt() override;
};

// One module: its ports served one per step, in turn.
class TKolterUSBInterface : public TSerialModule {
    ZK_ROW_BASE_CLASS(TKolterUSBInterface, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TKolterUSBInterface();
    explicit TKolterUSBInterface(const TDeviceRow& row);

    Integer PortCursor = 0;   // the port served last

    // No port; 256000 baud, 7N1, what the virtual COM port is opened with.
    // The meter line mode stays as the object has it.
    void setDefaultComParams() override;
    // Lines low, then eight RTS pulses; plain sleeps.
    virtual void wakeUpDevice();
    void SimStart() override;
    void MachEsJetzt() override;
};

std::vector<const TDeviceRow*> KolterUSBRows();
