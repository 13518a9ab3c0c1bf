/*
 * Builds the meter object for a type code by searching a constant table, one for serial meters and
 * one for USB cables. A model name becomes a code through ModelType; CreateDecoder or
 * CreateHidMeter then finds the row, has its Make build the decoder and wraps that in the
 * transport's object. The same code means different meters in the two tables, so a code must stay
 * with its transport. A code that no row has still yields an object, not a null pointer.
 */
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

// A decoder class made from its row: a format's from its format row with the
// frame length of the row's transport (a row with a serial line is a serial
// meter's, else the cable's), a class that serves several codes from the
// code.
template <class T>
std::unique_ptr<TMeterDecoder> Make(const TDecoderRow& row)
{
    // The constructor that T offers picks the branch at compile time, and the most specific is
    // tried first. The first two branches dereference Format unchecked, so a row for such a class
    // must name one. With VC870Format a serial row passes 22 and a cable row 19.
    if constexpr (std::is_constructible_v<T, const TMeterFormat&, std::size_t>)
        return std::make_unique<T>(*row.Format, row.Line ? row.Format->SerialMoreThan : row.Format->UsbMoreThan);
    else if constexpr (std::is_constructible_v<T, const TMeterFormat&>)
        return std::make_unique<T>(*row.Format);
    else if constexpr (std::is_constructible_v<T, Byte>)
        return std::make_unique<T>(row.TypeCode);
    else
        return std::make_unique<T>();
}

// Each row must name a Line, because CreateDecoder dereferences it unchecked and Make takes it as
// the sign of a serial meter. Rows of a format decoder point to the line inside their own format,
// so the two cannot drift apart. Some codes share everything but the number, such as 5 and 11 or
// 16 and 18.
constexpr TDecoderRow SerialRows[] = {
    {.TypeCode = 0, .Make = Make<TMetex>, .Line = &MetexLine},
    {.TypeCode = 1, .Make = Make<TMetex>, .Line = &Metex4660Line},
    {.TypeCode = 2, .Make = Make<TPR506>, .Line = &PR506Line},
    {.TypeCode = 3, .Make = Make<TGDM70x>, .Line = &GDM703Line},
    {.TypeCode = 4, .Make = Make<TMetex>, .Line = &ME22Line},
    {.TypeCode = 5, .Make = Make<TMetex>, .Line = &ME32Line},
    {.TypeCode = 6, .Make = Make<TVC350>, .Line = &VC350OldLine},
    {.TypeCode = 7, .Make = Make<TVC6x0>, .Line = &VC6x0Line},
    {.TypeCode = 8, .Make = Make<TVC350>, .Line = &VC350NewLine},
    {.TypeCode = 9, .Make = Make<TAnemometer8903>, .Line = &AnemometerLine},
    {.TypeCode = 10, .Make = Make<THygrometer8711>, .Line = &HygrometerLine},
    {.TypeCode = 11, .Make = Make<TMetex>, .Line = &ME32Line},
    {.TypeCode = 12, .Make = Make<TSartoriusWaage>, .Line = &SartoriusLine},
    {.TypeCode = 13, .Make = Make<TVC6x5>, .Line = &VC6x5Line},
    {.TypeCode = 14, .Make = Make<TFormatDecoder>, .Format = &VC8x0Format, .Line = &VC8x0Format.Serial},
    {.TypeCode = 15, .Make = Make<THC608>, .Line = &HC608Line},
    {.TypeCode = 16, .Make = Make<TThermometer8851>, .Line = &GaugeLine},
    {.TypeCode = 17, .Make = Make<TManometer82xxx>, .Line = &GaugeLine},
    {.TypeCode = 18, .Make = Make<TThermometer8851>, .Line = &GaugeLine},
    {.TypeCode = 19, .Make = Make<TGDM70x>, .Line = &GDM70xLine},
    {.TypeCode = 20, .Make = Make<TDT_4000ZC>, .Line = &DT4000ZCLine},
    {.TypeCode = 21, .Make = Make<TFormatDecoder>, .Format = &VC9x0Format, .Line = &VC9x0Format.Serial},
    {.TypeCode = 22, .Make = Make<TLX1108>, .Line = &LX1108Line},
    {.TypeCode = 23, .Make = Make<TMetexMS1280>, .Line = &MS1280Line},
    {.TypeCode = 24, .Make = Make<TVA18B>, .Line = &VA18BLine},
    {.TypeCode = 25, .Make = Make<TDPM8xx>, .Line = &DPM8xxLine},
    {.TypeCode = 26, .Make = Make<TBenningMM10>, .Line = &BenningMM10Line},
    {.TypeCode = 27, .Make = Make<TFormatDecoder>, .Format = &UT803Format, .Line = &UT803Format.Serial},
    {.TypeCode = 28, .Make = Make<TUT70D>, .Line = &UT70DLine},
    {.TypeCode = 29, .Make = Make<TUT70B>, .Line = &UT70BLine},
    {.TypeCode = 30, .Make = Make<TFormatDecoder>, .Format = &VC870Format, .Line = &VC870Format.Serial},
    {.TypeCode = 31, .Make = Make<TFormatDecoder>, .Format = &VC850Format, .Line = &VC850Format.Serial},
    {.TypeCode = 32, .Make = Make<TFormatDecoder>, .Format = &UT803IIFormat, .Line = &UT803IIFormat.Serial},
    {.TypeCode = 33, .Make = Make<TFormatDecoder>, .Format = &UT61EFormat, .Line = &UT61EFormat.Serial},
    {.TypeCode = 34, .Make = Make<TManometer910>, .Line = &Pce910Line},
    {.TypeCode = 35, .Make = Make<TPCE_T390>, .Line = &PceLine},
    {.TypeCode = 36, .Make = Make<TPeakTech3430>, .Line = &PeakTech3430Line},
};

// The fields are given by position: code, factory, format, cable. Line stays null, which makes
// Make choose the format's USB length. A row that left out its cable would silently get the
// default, VC9x0.
constexpr TDecoderRow UsbRows[] = {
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

// Searches by code, not by index, so the rows may stand in any order and codes may have gaps; of
// two rows with one code the first wins. The result points into the table itself, or is null.
const TDecoderRow* FindRow(std::span<const TDecoderRow> rows, Byte typeCode)
{
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.TypeCode == typeCode; });
    return row != rows.end() ? &*row : nullptr;
}

} // namespace

// The spans only view the two tables, which live as long as the program.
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
    // The loop runs on after a match, which lets the last of several equal names win; a break
    // would turn that round. The caller should pass an `unknown` that no row uses if it must tell
    // a missing name from a real model.
    for (const TMeterModel& model : models)
        if (name == model.Name)
            code = model.TypeCode;
    return code;
}

TDecoderPtr CreateDecoder(Byte typeCode)
{
    const TDecoderRow* row = FindRow(MeterDecoders.Serial, typeCode);
    // Make gets the whole row, since the class decides whether it needs the format, the code or
    // nothing. Both arms are wrapped in TDecoderPtr to give the conditional one type.
    return row ? TDecoderPtr(new TSerialMultimeter(*row->Line, row->Make(*row))) : TDecoderPtr(new TSerialMultimeter);
}

THidMeterPtr CreateHidMeter(Byte typeCode)
{
    const TDecoderRow* row = FindRow(MeterDecoders.Usb, typeCode);
    // The base TMeterDecoder stands in for a decoder here, so the meter object is complete even
    // without a row.
    if (!row)
        return THidMeterPtr(new THIDMultimeter(NoCable, std::make_unique<TMeterDecoder>()));
    return THidMeterPtr(new THIDMultimeter(CableRow(row->Cable), row->Make(*row)));
}
