// The A/D converter boxes that hang on the modem lines of a COM port: the
// program clocks them bit by bit through DTR, RTS and the break state of TXD
// and reads their answer on CTS (and DSR). Each is a serial device with one
// analogue input port whose transfer is one bit-banged conversion per step.
#pragma once

#include "drivers/vendors/SerialModule.h"

// A converter port: the line helpers on the device's shared serial-port
// object. Every line change and read does nothing while it is closed.
class TLineADCPort : public TSerialPort {
    ZK_CLASS(TLineADCPort, TSerialPort)
public:
    Byte ChannelIndex = 0;   // the channel of the next conversion
    Cardinal LastTick = 0;   // tick count of the last conversion (throttled converters)

protected:
    bool IsOpen() const { return Transport().IsOpen(); }
    void Dtr(bool on) const;
    void Rts(bool on) const;
    void Break(bool on) const;
    bool Cts() const;
    bool Dsr() const;
    // The next channel after ChannelIndex, 0 after the last one.
    void NextChannel();
    // The pipelined converters answer the previous command: the channel
    // before ChannelIndex, the last one for 0.
    TPin* PreviousChannel() const;
};

// SERAI 1-8: one 8-bit input, MSB first, each bit read before its clock.
class TSerai18_APIAInPort : public TLineADCPort {
    ZK_CLASS(TSerai18_APIAInPort, TLineADCPort)
public:
    TSerai18_APIAInPort();
    void SimStart() override;
    void MachEsJetzt() override;
    Integer Read8();
};

// SERAI 6-10: six 10-bit inputs, pipelined by one conversion; DSR on = ready.
class TSerai610_APIAInPort : public TLineADCPort {
    ZK_CLASS(TSerai610_APIAInPort, TLineADCPort)
public:
    TSerai610_APIAInPort();
    void SimStart() override;
    void MachEsJetzt() override;
    Integer Read10(Byte channel);
};

// SERAI 8-12: eight 12-bit inputs, a control byte then sixteen clocks.
class TSerai812_APIAInPort : public TLineADCPort {
    ZK_CLASS(TSerai812_APIAInPort, TLineADCPort)
public:
    TSerai812_APIAInPort();
    void SimStart() override;
    void MachEsJetzt() override;
    Integer Read12(Byte channel);
};

// Conrad 8-channel: a 12-bit command per conversion, the answer to the
// previous one on inverted CTS.
class T8KanalInterface_APIAInPort : public TLineADCPort {
    ZK_CLASS(T8KanalInterface_APIAInPort, TLineADCPort)
public:
    T8KanalInterface_APIAInPort();
    void MachEsJetzt() override;
    Integer Read12(Byte channel);
};

// ELV ADS12: all eight channels in every step; RTS clocks, DTR carries the
// control byte, the break state selects.
class TADS12_APIAInPort : public TLineADCPort {
    ZK_CLASS(TADS12_APIAInPort, TLineADCPort)
public:
    TADS12_APIAInPort();
    void MachEsJetzt() override;
    void StartConversion();
    Integer ReadResult();
};

// ELV 24-bit converter: CTS low announces a finished conversion.
class TLTC2400AInPort : public TLineADCPort {
    ZK_CLASS(TLTC2400AInPort, TLineADCPort)
public:
    TLTC2400AInPort();
    void SimStart() override;
    void MachEsJetzt() override;
    Integer Read32();
};

// The converter devices: one row each, the port made by the row.
class TLineADC : public TSerialModule {
    ZK_ROW_BASE_CLASS(TLineADC, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TLineADC();
    explicit TLineADC(const TDeviceRow& row);

    TLineADCPort& Port() const { return static_cast<TLineADCPort&>(*Ports.at(0)); }
    // The line settings do not matter to these boxes: the port is only
    // closed, as for any serial device.
    void setDefaultComParams() override;
};

std::vector<const TDeviceRow*> LineADCRows();
