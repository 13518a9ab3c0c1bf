// A user on a device's settings sheet who types a number the device cannot
// take (a port beyond 65535, letters among the digits, a negative or huge
// count) beside other typed rows, on every registered device class's sheet,
// and ends the typing with Return in that row instead of clicking OK: the
// sheet stays open with the text marked and told once, every other row as
// typed; Cancel then leaves the device as it was, byte for byte (the refused
// OK applied nothing). A text the row takes, it keeps as it was typed.
#include "EveryDeviceRow.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "platform/AnsiText.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <map>
#include <set>
#include <string>
#include <vector>

// Named: the test sources of a folder are compiled together.
namespace refused_row_return {

// Texts no number row of a device takes whole: by form and by range.
const char* const Refusable[] = {"31x55", "70000", "FFFF", "-5", "99999999999"};

constexpr const char* FreeText = "10.0.0.5";

QLineEdit* EditOf(TDefault_Dlg& dialog, std::size_t row)
{
    auto* edit = row < dialog.Props->Rows.size() ? dynamic_cast<TEditProp*>(dialog.Props->Rows[row].get()) : nullptr;
    return edit && edit->Ed().Edit->isVisible() && edit->Ed().Edit->isEnabled() ? edit->Ed().Edit : nullptr;
}

void Type(QLineEdit& edit, const QString& text)
{
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, text);
}

TEST(RefusedRowReturnTest, ReturnInARefusedRowKeepsTheSheetAndCancelKeepsTheDevice)
{
    TDriverBench::RegisterRows(EveryRegisteredDeviceRow());
    int refusals = 0;
    for (const TDeviceRow* row : EveryRegisteredDeviceRow()) {
        // The sheet's edit rows.
        std::vector<std::size_t> edits;
        {
            TDriverBench bench(row->Class.Name, EveryFakeLibrary);
            bench.Settings(TDriverBench::Cancel, [&](TSettingsPage& page) {
                for (std::size_t r = 0; r < page.Dialog().Props->Rows.size(); ++r)
                    if (EditOf(page.Dialog(), r))
                        edits.push_back(r);
            });
        }
        // The rows that take any text (a host, a name) get a free text beside
        // the refused one; the others are number rows.
        std::set<std::size_t> free;
        for (const std::size_t r : edits) {
            TDriverBench bench(row->Class.Name, EveryFakeLibrary);
            bool stayed = true;
            try {
                bench.Settings(TDriverBench::Cancel, [&](TSettingsPage& page) {
                    if (QLineEdit* edit = EditOf(page.Dialog(), r)) {
                        Type(*edit, Refusable[0]);
                        QTest::mouseClick(page.Dialog().OKBtn, Qt::LeftButton);
                        stayed = page.Dialog().isVisible();
                    }
                });
            } catch (const EConvertError&) {
            }
            if (!stayed)
                free.insert(r);
        }
        for (const std::size_t refusing : edits)
            for (const char* typed : Refusable) {
                if (free.count(refusing))
                    continue;
                SCOPED_TRACE(std::string(row->Class.Name) + " row " + std::to_string(refusing) + " \"" + typed + "\"");
                TDriverBench bench(row->Class.Name, EveryFakeLibrary);
                const std::vector<Byte> before = bench.Record();
                std::map<std::size_t, QString> others;
                bool refused = false;
                bool closed = false;
                QString taken;
                try {
                    bench.Settings(TDriverBench::Cancel, [&](TSettingsPage& page) {
                        TDefault_Dlg& dialog = page.Dialog();
                        for (const std::size_t r : free)
                            if (QLineEdit* other = EditOf(dialog, r)) {
                                Type(*other, FreeText);
                                others[r] = other->text();
                            }
                        QLineEdit* edit = EditOf(dialog, refusing);
                        ASSERT_NE(edit, nullptr);
                        Type(*edit, typed);
                        const QString text = edit->text();
                        const std::size_t boxes = bench.Boxes().size();
                        QTest::keyClick(edit, Qt::Key_Return);
                        if (!dialog.isVisible()) {
                            // Taken: then no box was due.
                            closed = true;
                            taken = text;
                            EXPECT_EQ(bench.Boxes().size(), boxes) << "a box, and the sheet closed";
                            return;
                        }
                        refused = true;
                        EXPECT_EQ(bench.Boxes().size(), boxes + 1) << "the refusal is told once";
                        EXPECT_EQ(edit->text(), text);
                        EXPECT_EQ(edit->selectedText(), text) << "the refused text is marked";
                        for (const auto& [r, kept] : others)
                            if (QLineEdit* other = EditOf(dialog, r)) {
                                EXPECT_EQ(other->text(), kept) << "row " << r;
                            }
                    });
                } catch (const EConvertError& error) {
                    ADD_FAILURE() << "Return closed the sheet and refused everything: " << error.what();
                    continue;
                }
                if (closed) {
                    // Taken: the row shows what was typed.
                    bench.Settings(TDriverBench::Cancel);
                    ASSERT_LT(refusing, bench.LastRows.size());
                    EXPECT_EQ(bench.LastRows[refusing].Text, QStringToAnsi(taken)) << "the sheet took another value";
                    continue;
                }
                ASSERT_TRUE(refused);
                ++refusals;
                EXPECT_EQ(bench.Record(), before) << "the refused OK and Cancel changed the device";
            }
    }
    // The links' ports at least.
    EXPECT_GE(refusals, 20);
}

} // namespace refused_row_return
