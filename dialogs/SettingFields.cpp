#include "dialogs/SettingFields.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Language.h"
#include "platform/Stream.h"

#include <algorithm>

void AddSettingRows(TSettingsSheet& sheet, TIOBauteil& component, std::span<const TSettingField> fields)
{
    for (const TSettingField& field : fields)
        sheet.Props().AddSpin(Translate(field.Caption) + field.Unit, field.Value(component), field.Min, field.Max,
                              field.Width);
}

void WriteSettingFields(TIOBauteil& component, std::span<const TSettingField> fields, TWriter& writer)
{
    for (const TSettingField& field : fields)
        writer.WriteInteger(field.Value(component));
}

void ReadSettingFields(TIOBauteil& component, std::span<const TSettingField> fields, TReader& reader)
{
    for (const TSettingField& field : fields)
        field.Value(component) = field.Refused ? reader.ReadIntegerWithin(field.Min, field.Max)
                                               : std::clamp(reader.ReadInteger(), field.Min, field.Max);
}
