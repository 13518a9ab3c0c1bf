#include "drivers/instruments/MM_DecoderRows.h"

#include "drivers/instruments/MM_CodedMeters.h"
#include "drivers/instruments/MM_DigitRange.h"
#include "drivers/instruments/MM_Metex.h"
#include "drivers/instruments/MM_MetexHID.h"
#include "drivers/instruments/MM_RangeMeters.h"
#include "drivers/instruments/MM_SegmentMeters.h"
#include "drivers/instruments/MM_SegmentStatus.h"
#include "drivers/instruments/MM_SensorMeters.h"
#include "drivers/instruments/MM_TextLine.h"
#include "drivers/instruments/MM_VC1008.h"

#include <algorithm>
#include <type_traits>

namespace {

using THidDecoderPtr = std::unique_ptr<TMeterDecoder>;

// A decoder class made from its row: a format's from its format row (on the
// HID meter with the cable's frame length), a class that serves several
// codes from the code.
template <class T, class TPtr>
TPtr Make(const TDecoderRow<TPtr>& row)
{
    if constexpr (std::is_constructible_v<T, const TMeterFormat&, std::size_t>)
        return TPtr(new T(*row.Format, row.Format->UsbMoreThan));
    else if constexpr (std::is_constructible_v<T, const TMeterFormat&>)
        return TPtr(new T(*row.Format));
    else if constexpr (std::is_constructible_v<T, Byte>)
        return TPtr(new T(row.TypeCode));
    else
        return TPtr(new T);
}

using TSerialRow = TDecoderRow<TDecoderPtr>;
using THidRow = TDecoderRow<THidDecoderPtr>;

// A serial meter: the row's line driving the decoder class made from the row.
template <class T>
TDecoderPtr Serial(const TSerialRow& row)
{
    const THidRow decoder = {row.TypeCode, nullptr, row.Format};
    return TDecoderPtr(new TSerialMultimeter(*row.Line, Make<T>(decoder)));
}

constexpr TSerialRow SerialRows[] = {
    {.TypeCode = 0, .Make = Serial<TMetex>, .Line = &MetexLine},
    {.TypeCode = 1, .Make = Serial<TMetex>, .Line = &Metex4660Line},
    {.TypeCode = 2, .Make = Serial<TPR506>, .Line = &PR506Line},
    {.TypeCode = 3, .Make = Serial<TGDM70x>, .Line = &GDM703Line},
    {.TypeCode = 4, .Make = Serial<TMetex>, .Line = &ME22Line},
    {.TypeCode = 5, .Make = Serial<TMetex>, .Line = &ME32Line},
    {.TypeCode = 6, .Make = Serial<TVC350>, .Line = &VC350OldLine},
    {.TypeCode = 7, .Make = Serial<TVC6x0>, .Line = &VC6x0Line},
    {.TypeCode = 8, .Make = Serial<TVC350>, .Line = &VC350NewLine},
    {9, Make<TAnemometer8903>},
    {10, Make<THygrometer8711>},
    {.TypeCode = 11, .Make = Serial<TMetex>, .Line = &ME32Line},
    {12, Make<TSartoriusWaage>},
    {.TypeCode = 13, .Make = Serial<TVC6x5>, .Line = &VC6x5Line},
    {14, Make<TTwinSerialMeter>, &VC8x0Format},
    {15, Make<THC608>},
    {16, Make<TThermometer8851>},
    {17, Make<TManometer82xxx>},
    {18, Make<TThermometer8851>},
    {.TypeCode = 19, .Make = Serial<TGDM70x>, .Line = &GDM70xLine},
    {20, Make<TDT_4000ZC>},
    {21, Make<TTwinSerialMeter>, &VC9x0Format},
    {22, Make<TLX1108>},
    {.TypeCode = 23, .Make = Serial<TMetexMS1280>, .Line = &MS1280Line},
    {24, Make<TVA18B>},
    {25, Make<TDPM8xx>},
    {26, Make<TBenningMM10>},
    {27, Make<TTwinSerialMeter>, &UT803Format},
    {.TypeCode = 28, .Make = Serial<TUT70D>, .Line = &UT70DLine},
    {29, Make<TUT70B>},
    {30, Make<TTwinSerialMeter>, &VC870Format},
    {31, Make<TTwinSerialMeter>, &VC850Format},
    {32, Make<TTwinSerialMeter>, &UT803IIFormat},
    {33, Make<TTwinSerialMeter>, &UT61EFormat},
    {34, Make<TManometer910>},
    {35, Make<TPCE_T390>},
    {36, Make<TPeakTech3430>},
};

constexpr THidRow UsbRows[] = {
    {0, Make<TMetexHID>, nullptr, TCable::M3890D},
    {1, Make<TFormatDecoder>, &VC9x0Format, TCable::VC9x0},
    {2, Make<TFormatDecoder>, &VC8x0Format, TCable::VC8x0},
    {3, Make<TVC1008>, nullptr, TCable::VC1008},
    {4, Make<TFormatDecoder>, &UT803Format, TCable::UT803},
    {5, Make<TFormatDecoder>, &VC850Format, TCable::VC850},
    {6, Make<TFormatDecoder>, &VC850Format, TCable::VC850},
    {7, Make<TFormatDecoder>, &VC870Format, TCable::VC870},
    {8, Make<TFormatDecoder>, &UT803IIFormat, TCable::UT803II},
    {9, Make<TFormatDecoder>, &UT61EFormat, TCable::UT61E},
};

// A HID meter of a code without a row sends and decodes nothing.
constexpr TCableRow NoCable = {.Framing = TReportFraming::Whole, .NoData = 0, .LineLimit = 0};

template <class TPtr>
const TDecoderRow<TPtr>* FindRow(std::span<const TDecoderRow<TPtr>> rows, Byte typeCode)
{
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.TypeCode == typeCode; });
    return row != rows.end() ? &*row : nullptr;
}

} // namespace

const TMeterDecoders MeterDecoders = {SerialRows, UsbRows};

std::vector<AnsiString> ModelNames(std::span<const TMeterModel> models)
{
    std::vector<AnsiString> names;
    for (const TMeterModel& model : models)
        names.emplace_back(model.Name);
    return names;
}

Byte ModelType(std::span<const TMeterModel> models, const AnsiString& name, Byte unknown)
{
    Byte code = unknown;
    for (const TMeterModel& model : models)
        if (name == model.Name)
            code = model.TypeCode;
    return code;
}

TDecoderPtr CreateDecoder(Byte typeCode)
{
    const TSerialRow* row = FindRow(MeterDecoders.Serial, typeCode);
    return row ? row->Make(*row) : TDecoderPtr(new TSerialMultimeter);
}

THidMeterPtr CreateHidMeter(Byte typeCode)
{
    const THidRow* row = FindRow(MeterDecoders.Usb, typeCode);
    if (!row)
        return THidMeterPtr(new THIDMultimeter(NoCable, std::make_unique<TMeterDecoder>()));
    return THidMeterPtr(new THIDMultimeter(CableRow(row->Cable), row->Make(*row)));
}
