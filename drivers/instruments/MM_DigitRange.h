// The digit-and-range meters: the display comes as digit characters plus a
// function byte, a range byte and status flags (VC 920/940/960, UT803 and
// UT803-V2, UT61E, VC 870). Function and range pick the decimal point, the
// unit and its prefix from each format's table; one assembly makes the
// number text, the value and the display text. Each format has a serial
// decoder and its USB twin on the same decode.
#pragma once

#include "drivers/instruments/MM_TwinMeter.h"

enum class TDigitFormat : Byte { VC9x0, UT803, UT803II, UT61E, VC870 };
const TMeterFormat& DigitFormat(TDigitFormat format);

// 2400 8N1; the reading.
class TVC9x0 : public TTwinSerialMeter {
public:
    TVC9x0();
};
class TVC9x0USB : public TTwinUsbMeter {
public:
    TVC9x0USB();
};

// 19200 7O1; the reading and "Overrange".
class TUT803 : public TTwinSerialMeter {
public:
    TUT803();

protected:
    explicit TUT803(TDigitFormat format);
};
// As the UT803 without parity.
class TUT803II : public TUT803 {
public:
    TUT803II();
};
class TUT803USB : public TTwinUsbMeter {
public:
    TUT803USB();

protected:
    explicit TUT803USB(TDigitFormat format);
};
class TUT803USBII : public TUT803USB {
public:
    TUT803USBII();
};

// 19200 7O1; the reading and "Overrange". A stream of 14-byte blocks: the
// receive event keeps what the last decode left, the decode takes the last
// complete block.
class TUT61E : public TTwinSerialMeter {
public:
    TUT61E();
    // The meter's optical link draws its power from DTR on and RTS off.
    void Request() override;
};
class TUT61EUSB : public TTwinUsbMeter {
public:
    TUT61EUSB();
};

// 9600 8N1; the main display, the second display and "Overrange". A frame is
// read only once function, range and second display have stayed the same.
class TVC870 : public TTwinSerialMeter {
public:
    TVC870();
};
class TVC870USB : public TTwinUsbMeter {
public:
    TVC870USB();
};
