// A number typed on a device's settings sheet that the device cannot take,
// as a user meets it on every registered device class's sheet: with the
// sheet's free texts and its run-time row changed beside it, OK names the
// text once in a box and the sheet stays open with the text marked in its
// row and every other row as the user left it; the text corrected, OK takes
// them all. Nothing typed is dropped.
#include "EveryDeviceRow.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "platform/AnsiText.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// What a user may type into a number row that no device takes as its
// number: a letter among the digits, a port beyond 65535, an address above
// every card's highest.
const char* const Refusable[] = {"31x55", "70000", "FFFF"};

// A text the free text rows (a host, a name) are given beside the refused one.
constexpr const char* FreeText = "10.0.0.5";

const AnsiString RuntimeRow = "Zur Laufzeit einstellbar";

QLineEdit* EditOf(TDefault_Dlg& dialog, std::size_t row)
{
    auto* edit = row < dialog.Props->Rows.size() ? dynamic_cast<TEditProp*>(dialog.Props->Rows[row].get()) : nullptr;
    return edit && edit->Ed().Edit->isVisible() && edit->Ed().Edit->isEnabled() ? edit->Ed().Edit : nullptr;
}

QCheckBox* RuntimeCheck(TDefault_Dlg& dialog)
{
    for (const auto& prop : dialog.Props->Rows)
        if (auto* check = dynamic_cast<TCheckProp*>(prop.get()); check && prop->Caption == RuntimeRow)
            return check->Ed().Check;
    return nullptr;
}

// As a user types: the row's text marked, then the keys.
void Type(QLineEdit& edit, const QString& text)
{
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, text);
}

struct TSheetRows {
    // The edit rows that refused a text, with the first text each refused.
    std::map<std::size_t, const char*> Refusing;
    // The edit rows that took every text.
    std::set<std::size_t> Free;
};

// Each shown edit row of the class's sheet given each text in turn and OK
// pressed: a row refused it where the sheet said so in a box and stayed open,
// or (as sheets did before) an error came out of it.
TSheetRows RowsOf(const TDeviceRow& row)
{
    TSheetRows rows;
    TDriverBench bench(row.Class.Name, EveryFakeLibrary);
    std::vector<std::size_t> edits;
    bench.Settings(TDriverBench::Cancel, [&](TSettingsPage& page) {
        for (std::size_t r = 0; r < page.Dialog().Props->Rows.size(); ++r)
            if (EditOf(page.Dialog(), r))
                edits.push_back(r);
    });
    for (const std::size_t r : edits) {
        bool refused = false;
        for (const char* typed : Refusable) {
            const std::size_t boxes = bench.Boxes().size();
            bool stayed = false;
            try {
                bench.Settings(TDriverBench::Cancel, [&](TSettingsPage& page) {
                    QLineEdit* edit = EditOf(page.Dialog(), r);
                    if (!edit)
                        return;
                    Type(*edit, typed);
                    QTest::mouseClick(page.Dialog().OKBtn, Qt::LeftButton);
                    stayed = page.Dialog().isVisible();
                });
            } catch (const EConvertError&) {
                stayed = true;
            }
            if (stayed || bench.Boxes().size() != boxes) {
                rows.Refusing.emplace(r, typed);
                refused = true;
                break;
            }
        }
        if (!refused)
            rows.Free.insert(r);
    }
    return rows;
}

TEST(DeviceSheetTypedRowsTest, ARefusedNumberKeepsTheSheetOpenWithEveryRowAsTyped)
{
    TDriverBench::RegisterRows(EveryRegisteredDeviceRow());
    std::set<std::string> sheets;
    for (const TDeviceRow* row : EveryRegisteredDeviceRow()) {
        const TSheetRows rows = RowsOf(*row);
        for (const auto& [refusing, typed] : rows.Refusing) {
            SCOPED_TRACE(std::string(row->Class.Name) + " row " + std::to_string(refusing) + " \"" + typed + "\"");
            sheets.insert(row->Class.Name);
            TDriverBench bench(row->Class.Name, EveryFakeLibrary);
            std::map<std::size_t, AnsiString> freeTexts;
            bool runtime = false;
            bool hasRuntime = false;
            bool corrected = false;
            AnsiString caption;
            try {
            bench.Settings(TDriverBench::Cancel, [&](TSettingsPage& page) {
                TDefault_Dlg& dialog = page.Dialog();
                caption = dialog.Props->Rows[refusing]->Caption;
                for (const std::size_t r : rows.Free)
                    if (QLineEdit* edit = EditOf(dialog, r)) {
                        Type(*edit, FreeText);
                        freeTexts[r] = QStringToAnsi(edit->text());
                    }
                if (QCheckBox* check = RuntimeCheck(dialog)) {
                    hasRuntime = true;
                    check->click();
                    runtime = check->isChecked();
                }
                QLineEdit* edit = EditOf(dialog, refusing);
                ASSERT_NE(edit, nullptr);
                const QString shown = edit->text();
                Type(*edit, typed);
                const QString refused = edit->text();
                const std::size_t boxes = bench.Boxes().size();
                QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
                ASSERT_TRUE(dialog.isVisible()) << "the sheet closed";
                EXPECT_EQ(bench.Boxes().size(), boxes + 1) << "the refusal is told once";
                EXPECT_EQ(edit->text(), refused);
                EXPECT_EQ(edit->selectedText(), refused) << "the refused text is marked";
                EXPECT_EQ(dialog.focusWidget(), edit);
                for (const auto& [r, text] : freeTexts)
                    EXPECT_EQ(QStringToAnsi(EditOf(dialog, r)->text()), text) << "row " << r;
                if (hasRuntime) {
                    EXPECT_EQ(RuntimeCheck(dialog)->isChecked(), runtime);
                }
                // Corrected: the sheet takes every row.
                Type(*edit, shown);
                QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
                corrected = !dialog.isVisible();
            });
            } catch (const EConvertError& error) {
                ADD_FAILURE() << "the sheet closed and refused everything: " << error.what();
                continue;
            }
            EXPECT_TRUE(corrected) << "the corrected sheet was refused";
            bench.Settings(TDriverBench::Cancel);
            for (const auto& [r, text] : freeTexts)
                EXPECT_EQ(bench.LastRows.at(r).Text, text) << "row " << r;
            for (const TSettingsRow& shown : bench.LastRows)
                if (hasRuntime && shown.Caption == RuntimeRow) {
                    EXPECT_EQ(shown.Value, Integer(runtime));
                }
            EXPECT_FALSE(caption.empty());
        }
    }
    // The typed ports of the links, the typed numbers of the maker's
    // libraries and the base addresses of the port cards.
    EXPECT_GE(sheets.size(), 20u);
    for (const char* link : {"TTCP", "TPureTCP"})
        EXPECT_TRUE(sheets.count(link)) << link;
}

} // namespace
