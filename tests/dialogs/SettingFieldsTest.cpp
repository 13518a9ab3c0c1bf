// A component's setting fields read back from a record that holds a number
// outside a field's limits: refused unless the field names its exception
// (limited, or kept as stored); a number within the limits is read as it is.
#include "dialogs/SettingFields.h"
#include "engine/Bauteil.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class TSettingsHolder : public TIOBauteil {
public:
    Integer Number = 7;
};

const TSettingField HolderRefusing[] = {
    {.Caption = "Anzahl", .Value = SettingOf<TSettingsHolder, &TSettingsHolder::Number>, .Min = 1, .Max = 10},
};
const TSettingField HolderClamping[] = {
    {.Caption = "Anzahl", .Value = SettingOf<TSettingsHolder, &TSettingsHolder::Number>, .Min = 1, .Max = 10,
     .Outside = TOutside::Clamp},
};
const TSettingField HolderKeeping[] = {
    {.Caption = "Anzahl", .Value = SettingOf<TSettingsHolder, &TSettingsHolder::Number>, .Min = 1, .Max = 10,
     .Outside = TOutside::Keep},
};
const char* const HolderKinds[] = {"Aus", "Ein", "Blinken"};
const TSettingField HolderChoice[] = {
    {.Caption = "Art", .Value = SettingOf<TSettingsHolder, &TSettingsHolder::Number>, .Items = HolderKinds},
};

// The number the field holds after reading a record of the stored number;
// nothing when the record is refused with the stream error.
std::optional<Integer> ReadBack(std::span<const TSettingField> fields, Integer stored)
{
    TMemoryStream stream;
    {
        TWriter writer(stream);
        writer.WriteInteger(stored);
    }
    stream.Seek(0, TSeekOrigin::soBeginning);
    TSettingsHolder holder;
    try {
        TReader reader(stream);
        ReadSettingFields(holder, fields, reader);
    } catch (const EReadError&) {
        return std::nullopt;
    }
    return holder.Number;
}

TEST(SettingFields, AStoredNumberOutsideItsLimitsIsRefusedUnlessTheFieldSaysOtherwise)
{
    const struct {
        const char* Name;
        std::span<const TSettingField> Fields;
        Integer Stored;
        std::optional<Integer> Read;
    } cases[] = {
        {"no exception, within", HolderRefusing, 10, 10},
        {"no exception, above", HolderRefusing, 11, std::nullopt},
        {"no exception, below", HolderRefusing, 0, std::nullopt},
        {"no exception, far off", HolderRefusing, 0x7FFFFFFF, std::nullopt},
        {"a choice beyond its list", HolderChoice, 3, std::nullopt},
        {"a choice before its list", HolderChoice, -1, std::nullopt},
        {"a choice of its list", HolderChoice, 2, 2},
        {"limited, above", HolderClamping, 11, 10},
        {"limited, below", HolderClamping, -5, 1},
        {"limited, within", HolderClamping, 4, 4},
        {"kept, above", HolderKeeping, 300, 300},
        {"kept, within", HolderKeeping, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadBack(c.Fields, c.Stored), c.Read) << c.Name;
}

} // namespace
