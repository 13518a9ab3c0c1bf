// Every choice and number row of every device class's settings page, set at
// each end of its list or limits and confirmed, then saved in the hardware
// component's record as a project holds it and read back as a project reads
// it: the page shows what it showed before the save. A value the page offers
// never comes back as another one, and never makes the project refused.
#include "EveryDeviceRow.h"
#include "dialogs/DLG_Default.h"
#include "engine/AnsiLiteral.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "ui/controls/UCLSpinEdit.h"
#include "fakes/FakeCard.h"
#include "platform/AnsiText.h"
#include "platform/StoredLimits.h"
#include "platform/Stream.h"
#include "support/DriverBench.h"
#include "support/SameRow.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <string>
#include <vector>

namespace {

std::vector<std::string> DeviceClasses()
{
    std::vector<std::string> names;
    for (const TDeviceRow* row : EveryRegisteredDeviceRow())
        names.emplace_back(row->Class.Name);
    return names;
}

// The page's rows as a person reads them.
std::vector<std::string> Shown(const std::vector<TSettingsRow>& rows)
{
    std::vector<std::string> shown;
    for (const TSettingsRow& row : rows)
        shown.push_back(row.Caption + " = " + std::to_string(row.Value) + " " + row.Text);
    return shown;
}

// Rows a page offers whose value its device does not take, each with why:
// open faults of the program, left out until it is mended.
const std::set<std::pair<std::string, AnsiString>> OfferedNotTaken = {
    // The transports' own classes have no function, so no data channels, yet
    // the channel row is offered (as it is not for a single write).
    {"TModbusTCP", "Kanäle"_ansi},
    {"TModbusRTU", "Kanäle"_ansi},
};

// Every row of the class's page at each end, saved and read back: what does
// not come back as the page showed it, one line each.
std::vector<std::string> EndsThatDoNotComeBack(const char* deviceClass)
{
    std::vector<std::string> faults;
    // A bench of its own after a refusal: the refused read leaves its component half read.
    std::optional<TDriverBench> bench;
    bench.emplace(deviceClass, EveryFakeLibrary);
    bench->Settings(TDriverBench::Cancel);
    const std::vector<TSettingsRow> rows = bench->LastRows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const TSettingsRow& row = rows[r];
        std::vector<Integer> ends;
        if (row.Kind == TSettingsRow::TKind::Combo && !row.Items.empty())
            ends = {0, Integer(row.Items.size()) - 1};
        else if (row.Kind == TSettingsRow::TKind::Spin)
            ends = {row.Min, row.Max};
        for (const Integer end : ends) {
            const std::string where = row.Caption + " at " + std::to_string(end);
            bool given = false;   // the row was set to the end
            try {
                bench->Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
                    const auto& shown = page.Dialog().Props->Rows;
                    if (shown.size() != rows.size())
                        return;
                    TPropEditor* editor = shown[r]->Editor;
                    if (auto* combo = dynamic_cast<TComboPropEditor*>(editor))
                        combo->Combo->setCurrentIndex(end);
                    else if (auto* spin = dynamic_cast<TSpinPropEditor*>(editor))
                        spin->Spin->SetValue(end);
                    given = true;
                });
            } catch (const EConvertError& refused) {
                // The page offered it: OK takes it.
                faults.push_back(where + ": the page refuses a value it offers: " + refused.what());
                bench.reset();
                bench.emplace(deviceClass, EveryFakeLibrary);
                continue;
            }
            if (bench->StayedOpen) {
                faults.push_back(where + ": the page stays open on a value it offers");
                continue;
            }
            // The page's Cancel reads its record back too.
            try {
                bench->Settings(TDriverBench::Cancel);
                if (const std::optional<Integer> kept = ValueOfSameRow(bench->LastRows, rows, r);
                    given && kept && *kept != end && !OfferedNotTaken.count({deviceClass, row.Caption}))
                    faults.push_back(where + ": the page shows " + std::to_string(*kept) + " after OK");
                const std::vector<std::string> before = Shown(bench->LastRows);
                bench->ReadComponentRecord(bench->ComponentRecord());
                bench->Settings(TDriverBench::Cancel);
                if (Shown(bench->LastRows) != before)
                    faults.push_back(where + ": the page shows other rows after the read");
            } catch (const std::exception& refused) {
                // The page offered it: a project saved so must open again.
                faults.push_back(where + ": the project saved so is refused: " + refused.what());
                bench.reset();
                bench.emplace(deviceClass, EveryFakeLibrary);
            }
        }
    }
    return faults;
}

class StoredEndsTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { TDriverBench::RegisterRows(EveryRegisteredDeviceRow()); }
};

TEST_P(StoredEndsTest, EveryRowAtEachEndComesBackFromTheProject)
{
    EXPECT_EQ(EndsThatDoNotComeBack(GetParam().c_str()), std::vector<std::string>{});
}

// Planted faults of the sweep's kind: a value the page offers that the
// record's reader refuses, three ways: refused by hand below the page's
// highest, a choice's list longer than its limits, a read error by hand at
// the lowest.
class TPlantedCard : public TFakeCard {
    ZK_ROW_BASE_CLASS(TPlantedCard, TFakeCard, Row() ? &Row()->Class : nullptr)

public:
    TPlantedCard() = default;
    explicit TPlantedCard(const TDeviceRow& row) : TFakeCard(row) {}
    Integer Number = 1;
    std::span<const TDeviceField> Fields() const override
    {
        static const std::vector<AnsiString> choices = {"A", "B", "C"};
        static const TDeviceField number[] = {
            {.Access = FieldOf<TPlantedCard, &TPlantedCard::Number>, .Caption = {"Zahl"}, .Max = 10}};
        static const TDeviceField choice[] = {
            {.Access = FieldOf<TPlantedCard, &TPlantedCard::Number>,
             .Caption = {"Wahl"},
             .Max = 1,
             .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& { return choices; }}};
        if (std::string_view(ClassName()) == "TPlantedChoiceCard")
            return choice;
        return number;
    }
    void readFromStream(TStream& stream, TReader& reader) override
    {
        TFakeCard::readFromStream(stream, reader);
        const std::string_view name = ClassName();
        if (name == "TPlantedNarrowCard" && Number == 10)
            throw EStoredOutside("Zahl", Number, 0, 9);
        if (name == "TPlantedLowestRefusedCard" && Number == 0)
            throw EReadError(SInvalidPropertyValue);
    }
};

const TDeviceRow PlantedCardRows[] = {
    {.Class = DeviceRowClass<TPlantedCard>("TPlantedNarrowCard"), .PortName = {"Gepflanzt"}, .Praefix = "PL"},
    {.Class = DeviceRowClass<TPlantedCard>("TPlantedChoiceCard"), .PortName = {"Gepflanzt"}, .Praefix = "PL"},
    {.Class = DeviceRowClass<TPlantedCard>("TPlantedLowestRefusedCard"), .PortName = {"Gepflanzt"}, .Praefix = "PL"},
};

TEST(StoredEndsSweep, SeesAnOfferedValueTheReaderRefusesHoweverItIsRefused)
{
    TDriverBench::RegisterRows({&PlantedCardRows[0], &PlantedCardRows[1], &PlantedCardRows[2]});
    for (const TDeviceRow& row : PlantedCardRows) {
        const std::vector<std::string> faults = EndsThatDoNotComeBack(row.Class.Name);
        EXPECT_EQ(faults.size(), 1u) << row.Class.Name;
        for (const std::string& fault : faults)
            EXPECT_NE(fault.find("refused"), std::string::npos) << fault;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDevice, StoredEndsTest, ::testing::ValuesIn(DeviceClasses()),
                         [](const auto& info) { return info.param; });

} // namespace
