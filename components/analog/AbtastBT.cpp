/*
 * Stores, edits and draws what the blocks working on a sample period share. A record is layered:
 * the TGrundBT part, then the period, then the filter fields for blocks that have a filter, and
 * reading follows the same order. The settings sheet is common too; a derived class adds and
 * applies its own rows through two virtual hooks.
 */
#include "components/analog/AbtastBT.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"

#include <algorithm>

namespace {
constexpr Extended ParameterLimit = 1e20L;
} // namespace

TAbtastBT::TAbtastBT(const TComponentRow& row, bool shiftOldIndex) : TAnalogBT(row), shiftOldIndex_(shiftOldIndex) {}

void TAbtastBT::WriteData(TStream& stream, TWriter& writer)
{
    TGrundBT::WriteData(stream, writer);
    SamplePeriod.Write(writer);
}

void TAbtastBT::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TGrundBT::ReadData(stream, reader, version);
    SamplePeriod.Read(reader, version, shiftOldIndex_);
}

Integer TAbtastBT::EditProperties()
{
    TSettingsSheet sheet(*this);
    SamplePeriod.AddRow(sheet.Props());
    AddSettingsRows(sheet.Props());
    const Integer result = sheet.Show();
    // Both apply steps run whatever the sheet returned, so they must also cope with unchanged
    // values.
    ApplySettings();
    SamplePeriod.Apply();
    return result;
}

void TAbtastBT::DrawFramedCurve(TCanvas& canvas, std::initializer_list<TPoint> curve)
{
    TGrundBT::Draw(canvas);
    DrawFramedLines(canvas, {curve});
}

void TAbtastBT::SaveValues(TCustomIniFile& ini, const AnsiString& section,
                           std::initializer_list<std::pair<const char*, const Extended*>> values) const
{
    const AnsiString own = StateSection(section);
    for (const auto& [key, value] : values)
        WriteStateValue(ini, own, key, *value);
}

void TAbtastBT::LoadValues(TCustomIniFile& ini, const AnsiString& section,
                           std::initializer_list<std::pair<const char*, Extended*>> values) const
{
    const AnsiString own = StateSection(section);
    // A key absent from the file sets its field to 0, the default in ReadStateValue; the earlier
    // value is not kept.
    for (const auto& [key, value] : values)
        *value = ReadStateValue(ini, own, key);
}

Extended FiniteParameter(Extended value, Extended fallback)
{
    // NaN must be caught first, since std::clamp would pass it through. With fallback 1, NaN gives
    // 1 and minus infinity gives -1e20.
    if (value != value)
        return fallback;
    return std::clamp(value, -ParameterLimit, ParameterLimit);
}

void TFilteredAbtastBT::WriteData(TStream& stream, TWriter& writer)
{
    TAbtastBT::WriteData(stream, writer);
    Filter.WriteTo(writer);
}

void TFilteredAbtastBT::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAbtastBT::ReadData(stream, reader, version);
    // Older records hold no filter fields, and reading them anyway would consume the data that
    // follows.
    if (version >= filterVersion_)
        Filter.ReadFrom(reader);
}

void TFilteredAbtastBT::AddSettingsRows(TPropScrollbox& props)
{
    Filter.AddRows(props);
}

void TFilteredAbtastBT::ApplySettings()
{
    Filter.Apply();
}
