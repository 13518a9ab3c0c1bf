// From a model name to its decoder. A device's model list maps each name the
// user picks to a type code; the decoder rows of the device's transport map
// the code to the decoder class that speaks the model's protocol and what
// that class is made from. A model that differs from another only in its
// parameters is a row, not a class; a format that reaches the computer on a
// COM port and through a USB adapter cable is one format row and one decoder
// class, which the rows of both transports name. A HID meter's row names its
// cable too: the frame assembly that hands the decoder its frames.
#pragma once

#include "drivers/instruments/MM_HIDMultimeter.h"
#include "drivers/instruments/MM_Multimeter.h"
#include "drivers/instruments/MM_TwinMeter.h"

#include <memory>
#include <span>
#include <vector>

// One entry of a model list: the name the user picks, the type code of its
// decoder.
struct TMeterModel {
    const char* Name;
    Byte TypeCode;
};

// The names of a model list, in list order.
std::vector<AnsiString> ModelNames(std::span<const TMeterModel> models);
// The code of the last entry equal to the name (exact); `unknown` for a name
// not in the list.
Byte ModelType(std::span<const TMeterModel> models, const AnsiString& name, Byte unknown);

// A type code's decoder: its class's factory and the parameters it reads
// (the format row of a format decoder; a class that serves several codes reads the
// code) and the frame assembly its frames come through: for a HID meter its
// cable, for a serial meter the protocol's line row.
struct TDecoderRow {
    Byte TypeCode = 0;
    std::unique_ptr<TMeterDecoder> (*Make)(const TDecoderRow& row) = nullptr;
    const TMeterFormat* Format = nullptr;
    TCable Cable = TCable::VC9x0;
    const TMeterLineRow* Line = nullptr;
};

// The decoder rows of the two transports.
struct TMeterDecoders {
    std::span<const TDecoderRow> Serial;   // TDMMInterface's type codes
    std::span<const TDecoderRow> Usb;      // THID_DMM's decoder types
};
extern const TMeterDecoders MeterDecoders;

// The decoder of a type code; the plain decoder (one channel, always 0.0)
// for a code without a row.
TDecoderPtr CreateDecoder(Byte typeCode);
// The HID meter of a decoder type: its decoder on its cable.
THidMeterPtr CreateHidMeter(Byte typeCode);
