#include "hardware/framework/DeviceFields.h"

#include "dialogs/Props.h"
#include "hardware/framework/DeviceRow.h"
#include "hardware/framework/IO_Interface.h"
#include "platform/Stream.h"

#include <algorithm>

void WriteFields(const TIOInterface& device, std::span<const TDeviceField> fields, TFieldPlace place,
                 TWriter& writer)
{
    for (const TDeviceField& field : fields)
        if (field.Place == place && device.Version >= field.Since)
            writer.WriteInteger(field.Access.Get(device));
}

void ReadFields(TIOInterface& device, std::span<const TDeviceField> fields, TFieldPlace place, TReader& reader)
{
    for (const TDeviceField& field : fields)
        if (field.Place == place && device.LoadedVersion >= field.Since) {
            const Integer value = reader.ReadInteger();
            const Integer max = std::max(field.Max, field.RecordMax);
            if (field.Refuse && (value < field.Min || value > max))
                throw EReadError(SInvalidPropertyValue);
            field.Access.Set(device, std::clamp(value, field.Min, max));
        }
}

void TFieldRows::Add(const TIOInterface& device, std::span<const TDeviceField> fields, TPropScrollbox& props,
                     bool running)
{
    edited_.clear();
    // Reserved before the first row binds its copy: the rows keep references.
    edited_.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TDeviceField& field = fields[i];
        if (!field.Caption[0] || (running && field.StoppedOnly))
            continue;
        edited_.push_back({i, field.Access.Get(device)});
        props.AddSpin(RowText(field.Caption), edited_.back().second, field.Min, field.Max, field.Width);
    }
}

void TFieldRows::Apply(TIOInterface& device, std::span<const TDeviceField> fields) const
{
    for (const auto& [index, value] : edited_)
        if (index < fields.size() && value != fields[index].Access.Get(device))
            fields[index].Access.Set(device, value);
}
