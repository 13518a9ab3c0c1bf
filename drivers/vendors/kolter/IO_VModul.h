// The VModul modules: clocked bit by bit through the modem lines like the
// mini USB modules, but each device opens its COM port itself and keeps the
// line for the run. On RS232 a clock is a break pulse; the USB variants run
// their virtual COM port at 256000 baud, 7N1, where one 0x00 byte written is
// the clock.
//
// A port that could not be opened (missing, or held by another program or
// device) leaves the device without a line: its transfers do nothing and
// the channels keep their values, rather than spending the bit waits on a
// dead handle and reading full-scale values.
#pragma once

#include "hardware/framework/IO_Interface.h"
#include "platform/SerialLine.h"

#include <memory>
#include <vector>

// The lines of a device's own handle.
struct TVModulLine {
    TSerialLine* Handle = nullptr;
    bool Usb = false;

    explicit operator bool() const { return Handle != nullptr; }
    void Dtr(bool on) const;
    void Rts(bool on) const;
    void Break(bool on) const;
    bool Cts() const;
    // One clock: on RS232 a break pulse of breakMs, on USB one 0x00 byte
    // followed by usbWaitMs (the port's waits keep the circuit stepping).
    void Clock(TIOPort& port, double breakMs, double usbWaitMs, bool usbBreakOff) const;
};

// Relays or TTL outputs: the channels as a word, written when it changes.
class TVModulOutPort : public TDOutPort {
    ZK_CLASS(TVModulOutPort, TDOutPort)
public:
    TVModulLine Line;
    Word LastWord = 1;
    virtual void set_relais(Word word);
    void MachEsJetzt() override;
};

// Opto or TTL inputs: a load pulse, then sixteen bits on CTS.
class TVModulInPort : public TDInPort {
    ZK_CLASS(TVModulInPort, TDInPort)
public:
    TVModulLine Line;
    Cardinal LastPoll = 0;
    void MachEsJetzt() override;
};

// The analogue inputs: a channel is requested in one turn and read in the
// next, with a pause of more than 8 ms between turns.
class TVModulADAInPort : public TAInPort {
    ZK_CLASS(TVModulADAInPort, TAInPort)
public:
    TVModulLine Line;
    bool Requested = false;
    Byte Channel = 0;
    Cardinal LastPoll = 0;

    // The jumper range on every channel; an unknown code gives -10..+10 V.
    virtual void SetRange(Byte code);
    virtual void KanalAnfordern();
    virtual void Receive();
    void MachEsJetzt() override;
};

// What the I/O and A/D devices share: the COM row, the own line, the
// wake-up and the connection entry. Address is the COM number, 0 none.
class TVModulDevice : public TIOInterface {
    ZK_STATIC_CLASS_(TVModulDevice, TIOInterface, nullptr)

public:
    const TClassInfo& ClassType() const override { return Row() ? Row()->Class : StaticClass(); }
    explicit TVModulDevice(const TDeviceRow& row);

    std::unique_ptr<TSerialLine> ComHandle;   // open from SimStart to SimStop
    std::vector<AnsiString> ComNumberList;    // built once

    bool Usb() const;
    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void SimStop() override;
    void MachEsJetzt() override;

protected:
    // Opens the line of Address (none for 0 or a port that fails) and hands
    // it to the ports.
    void OpenLine();
    // USB: 256000 baud, 7N1, no flow control.
    void SetUsbLine();
    // Lines low, then eight RTS pulses with plain sleeps.
    void WakeUp();
    virtual void HandOut(const TVModulLine& line) = 0;
};

// 16 relays and 16 opto inputs (RS232 and USB), the TTL board (USB).
class TVModul : public TVModulDevice {
    ZK_ROW_BASE_CLASS(TVModul, TVModulDevice, Row() ? &Row()->Class : nullptr)

public:
    TVModul();
    explicit TVModul(const TDeviceRow& row);

    TVModulOutPort& OutPort() const { return static_cast<TVModulOutPort&>(*Ports.at(0)); }
    TVModulInPort& InPort() const { return static_cast<TVModulInPort&>(*Ports.at(1)); }

    void applyKonfigData() override;
    // Closes and opens the line again around the reset.
    void resetValues() override;
    void SimStart() override;

protected:
    void HandOut(const TVModulLine& line) override;
};

// The 16-channel A/D module (RS232 and USB) and its one-channel variant.
class TVModulAD : public TVModulDevice {
    ZK_ROW_BASE_CLASS(TVModulAD, TVModulDevice, Row() ? &Row()->Class : nullptr)

public:
    TVModulAD();
    explicit TVModulAD(const TDeviceRow& row);

    Byte RangeCode = 0;

    TVModulADAInPort& InPort() const { return static_cast<TVModulADAInPort&>(*Ports.at(0)); }
    // The jumper range on the channels and on the device's channel list.
    void SetRangeCode(Byte code);

    std::span<const TDeviceField> Fields() const override;
    // The range follows once the channels are read.
    void readFromStream(TStream& stream, TReader& reader) override;
    void SimStart() override;

protected:
    void HandOut(const TVModulLine& line) override;
};

std::vector<const TDeviceRow*> VModulRows();
