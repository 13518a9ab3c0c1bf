// Every choice and number row of every device class's settings page, set at
// each end of its list or limits and confirmed, then saved in the hardware
// component's record as a project holds it and read back as a project reads
// it: the page shows what it showed before the save, or the read is refused
// with a message that names the row. A value the page offers never comes
// back as another one.
#include "EveryDeviceRow.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "ui/controls/UCLSpinEdit.h"
#include "platform/AnsiUtf8.h"
#include "platform/StoredLimits.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QComboBox>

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

class StoredEndsTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { TDriverBench::RegisterRows(EveryRegisteredDeviceRow()); }
};

TEST_P(StoredEndsTest, EveryRowAtEachEndComesBackFromTheProject)
{
    TDriverBench bench(GetParam().c_str(), EveryFakeLibrary);
    bench.Settings(TDriverBench::Cancel);
    const std::vector<TSettingsRow> rows = bench.LastRows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const TSettingsRow& row = rows[r];
        std::vector<Integer> ends;
        if (row.Kind == TSettingsRow::TKind::Combo && !row.Items.empty())
            ends = {0, Integer(row.Items.size()) - 1};
        else if (row.Kind == TSettingsRow::TKind::Spin)
            ends = {row.Min, row.Max};
        for (const Integer end : ends) {
            SCOPED_TRACE(row.Caption + " at " + std::to_string(end));
            try {
                bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
                    const auto& shown = page.Dialog().Props->Rows;
                    if (shown.size() != rows.size())
                        return;
                    TPropEditor* editor = shown[r]->Editor;
                    if (auto* combo = dynamic_cast<TComboPropEditor*>(editor))
                        combo->Combo->setCurrentIndex(end);
                    else if (auto* spin = dynamic_cast<TSpinPropEditor*>(editor))
                        spin->Spin->SetValue(end);
                });
            } catch (const EConvertError&) {
                continue;   // a page that refuses the combination of its rows changes nothing
            }
            bench.Settings(TDriverBench::Cancel);
            const std::vector<std::string> before = Shown(bench.LastRows);
            const std::vector<Byte> record = bench.ComponentRecord();
            try {
                bench.ReadComponentRecord(record);
            } catch (const EStoredOutside& refused) {
                const std::string text = refused.what();
                EXPECT_NE(text.find(AnsiToUtf8(row.Caption)), std::string::npos) << text;
                return;   // the component is left half read
            }
            bench.Settings(TDriverBench::Cancel);
            EXPECT_EQ(Shown(bench.LastRows), before);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDevice, StoredEndsTest, ::testing::ValuesIn(DeviceClasses()),
                         [](const auto& info) { return info.param; });

} // namespace
