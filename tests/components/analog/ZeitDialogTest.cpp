// The sheets of the time blocks, the controllers and the analog delay: their
// rows in order, what OK applies, and what Cancel re-derives (the period from
// the index, the numbers from their printed texts, an emptied delay line).
#include "SheetTest.h"

#include "platform/Dialogs.h"

#include "components/analog/BT_Inkretment.h"
#include "components/analog/BT_Integrierer.h"
#include "components/analog/BT_PTGlieder.h"
#include "components/analog/BT_Regler.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "platform/Utf8Literal.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <numbers>

namespace {

// Filter.Omega holds an angular frequency while the sheet shows Hz, so a typed frequency is
// expected back multiplied by this factor.
constexpr Extended TwoPi = 2.0L * std::numbers::pi_v<Extended>;

using ZeitDialog = TAnalogSheetTest;

// Edit opens the block's sheet, runs the callback on the open dialog, then closes it with OK
// (true) or Cancel (false). The sheet's caption, help context and row captions stay in the
// fixture, so each check on them refers to the latest Edit.
TEST_F(ZeitDialog, TheSamplePeriodRow)
{
    auto block = Make<TBTIntegrierer>("TBTIntegrierer");
    block->SetCaption("Tank");
    QStringList items;
    EXPECT_EQ(Edit(*block, true,
                   [&](TDefault_Dlg& dlg) {
                       auto& combo = *Row<TComboPropEditor>(dlg, 0).Combo;
                       for (int i = 0; i < combo.count(); ++i)
                           items.push_back(combo.itemText(i));
                       EXPECT_EQ(combo.currentIndex(), 0);
                       combo.setCurrentIndex(4);
                   }),
              1);
    EXPECT_EQ(Caption, "Tank");
    EXPECT_EQ(HelpContext, 18485);
    EXPECT_EQ(RowCaptions.value(0), "Abtastrate");
    EXPECT_EQ(RowCaptions.value(2), "Name");
    EXPECT_EQ(RowCaptions.size(), 4);
    // Asserted rather than expected, because first() and last() below need a list that is not
    // empty.
    ASSERT_EQ(items.size(), 21);
    EXPECT_EQ(items.first(), "Max");
    EXPECT_EQ(items.value(7), "100 ms");
    EXPECT_EQ(items.last(), "30 min");
    EXPECT_EQ(block->SamplePeriod.Index(), 4);
    // The row must set both halves of the setting: the index and the six stored bytes of the
    // period.
    EXPECT_EQ(block->SamplePeriod.Stored(), (TReal48{0x7a, 0x71, 0x3d, 0x0a, 0xd7, 0x23}));

    // A period that does not match its index (as an old file brings it):
    // Cancel takes the period from the unchanged index.
    block->SamplePeriod.SetStored(SamplePeriodBytes(0));
    // Only the period was replaced: the block now holds row 0's value, -1 s for "Max", beside
    // index 4.
    EXPECT_EQ(block->SamplePeriod.Seconds(), -1.0L);
    // Three different rows are in play, so the result shows its source: 0 would be the mismatched
    // period, 9 the cancelled choice, 4 the index the block kept.
    Edit(*block, false, [](TDefault_Dlg& dlg) { Row<TComboPropEditor>(dlg, 0).Combo->setCurrentIndex(9); });
    EXPECT_EQ(block->SamplePeriod.Index(), 4);
    EXPECT_EQ(block->SamplePeriod.Stored(), SamplePeriodBytes(4));

    // Captions follow LanguageIndex: 0 is German, 1 English, 2 French.
    LanguageIndex = 2;
    auto pt1 = Make<TPTGlied>("TBTPT1");
    Edit(*pt1, true);
    EXPECT_EQ(RowCaptions.value(0), QString::fromUtf8("Taux d´echantillonage"_utf8));
    EXPECT_EQ(HelpContext, 18838);
}

// Headings count as rows: "Filter" is row 1, so the check box is row 2 and the frequency row 3.
TEST_F(ZeitDialog, TheFilterRows)
{
    auto block = Make<TBTDifferenzierer>("TBTDifferenzierer");
    Edit(*block, true, [](TDefault_Dlg& dlg) {
        EXPECT_EQ(Row<TEditPropEditor>(dlg, 3).Edit->text(), "10");
        Row<TCheckPropEditor>(dlg, 2).Check->setChecked(true);
        Row<TEditPropEditor>(dlg, 3).Edit->setText("2,5");
    });
    EXPECT_EQ(RowCaptions.mid(0, 5), (QStringList{"Abtastrate", "Filter", "Aktivieren", "Filter fo [Hz]", "Optionen"}));
    EXPECT_TRUE(block->Filter.Enabled);
    // 2.5 is exact in binary, so the product can be compared without a tolerance.
    EXPECT_EQ(block->Filter.Omega, 2.5L * TwoPi);
    // Cancel, and OK with the text as shown, keep the frequency exactly
    // (its text holds 8 digits).
    block->Filter.Omega = TwoPi / 3;
    Edit(*block, false, [](TDefault_Dlg& dlg) { Row<TEditPropEditor>(dlg, 3).Edit->setText("99"); });
    EXPECT_EQ(block->Filter.Omega, TwoPi / 3);
    // A third of a hertz has no finite decimal form. Reading its 8 digits back, 0.33333333, would
    // give a slightly smaller Omega, so exact equality shows that OK leaves the value of an
    // untouched row alone.
    Edit(*block, true);
    EXPECT_EQ(block->Filter.Omega, TwoPi / 3);

    LanguageIndex = 1;
    auto dt1 = Make<TBTDT1>("TBTDT1");
    Edit(*dt1, false);
    EXPECT_EQ(RowCaptions.mid(0, 4), (QStringList{"Sample rate", "Filter", "Enable", "Filter fo [Hz]"}));
}

TEST_F(ZeitDialog, TheControllerRows)
{
    LanguageIndex = 1;
    auto pid = Make<TBT_PID_Regler>("TBT_PID_Regler");
    Edit(*pid, true, [](TDefault_Dlg& dlg) {
        // One row edits two fields: FromEdit is OutputMin and ToEdit is OutputMax. Row 1 is the
        // "Output" heading, and "Init" is row 4, behind the "Integration" heading.
        auto& range = Row<TRangePropEditor>(dlg, 2);
        EXPECT_EQ(range.FromEdit->text(), QString::fromStdString(ValueToStr(-1e12L)));
        range.FromEdit->setText("0");
        range.ToEdit->setText("5");
        Row<TEditPropEditor>(dlg, 4).Edit->setText("1.5");
        Row<TComboPropEditor>(dlg, 0).Combo->setCurrentIndex(2);
    });
    EXPECT_EQ(RowCaptions.mid(0, 9), (QStringList{"Sample rate", "Output", "Limit [min/max]", "Integration", "Init",
                                                  "Filter", "Enable", "Filter fo [Hz]", "Options"}));
    EXPECT_EQ(HelpContext, 18853);
    EXPECT_EQ(pid->OutputMin, 0.0L);
    EXPECT_EQ(pid->OutputMax, 5.0L);
    EXPECT_EQ(pid->IntegralStart, 1.5L);
    EXPECT_EQ(pid->SamplePeriod.Index(), 2);

    auto pi = Make<TBT_PI_Regler>("TBT_PI_Regler");
    // The typed 9 must be dropped, leaving the start value of a new block, 0.
    Edit(*pi, false, [](TDefault_Dlg& dlg) { Row<TEditPropEditor>(dlg, 4).Edit->setText("9"); });
    EXPECT_EQ(RowCaptions.mid(0, 6),
              (QStringList{"Sample rate", "Output", "Limit [min/max]", "Integration", "Init", "Options"}));
    EXPECT_EQ(pi->IntegralStart, 0.0L);
    EXPECT_EQ(pi->OutputMax, 1e12L);

    // A limit that is no number is told, and the limit stays.
    auto pd = Make<TBT_PD_Regler>("TBT_PD_Regler");
    {
        // The hook answers the message box with OK in place of a user and records each request.
        // The braces end its life before the next sheet opens.
        TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
        Edit(*pd, true, [](TDefault_Dlg& dlg) { Row<TRangePropEditor>(dlg, 2).ToEdit->setText("nonsense"); });
        // One request for one bad text; the sheet itself is not counted.
        EXPECT_EQ(person.Requests().size(), 1u);
    }
    // Without an integral part there are no "Integration" and "Init" rows, so the filter heading
    // moves up from row 5 to row 3.
    EXPECT_EQ(RowCaptions.mid(0, 7),
              (QStringList{"Sample rate", "Output", "Limit [min/max]", "Filter", "Enable", "Filter fo [Hz]", "Options"}));
    EXPECT_EQ(pd->OutputMax, 1e12L);

    SimulationRunning = true;
    Edit(*pd, true);
    // The six are the rows listed above before "Options".
    EXPECT_EQ(RowCaptions.size(), 6);   // no options while running
}

// Closing the delay's sheet empties the line, even with Cancel.
TEST_F(ZeitDialog, TheDelayLength)
{
    auto block = Make<TBT_AnalogDelay>("TBT_AnalogDelay");
    block->Cells[0] = 4.0L;
    Edit(*block, true, [](TDefault_Dlg& dlg) { Row<TSpinPropEditor>(dlg, 0).Spin->SetValue(7); });
    EXPECT_EQ(RowCaptions.value(0), QString::fromUtf8("Verzögerung [x CLK]"_utf8));
    EXPECT_EQ(HelpContext, 18427);
    EXPECT_EQ(block->Length, 7);
    EXPECT_EQ(block->Cells.size(), 7u);
    // A filled cell and a position other than 0 make the emptying visible; in a fresh line both
    // checks below would hold anyway.
    block->Cells[3] = 1.0L;
    block->Position = 3;
    Edit(*block, false, [](TDefault_Dlg& dlg) { Row<TSpinPropEditor>(dlg, 0).Spin->SetValue(20); });
    EXPECT_EQ(block->Length, 7);
    // Cancel drops the typed 20, so there are still seven cells, but the 1.0 in cell 3 is gone and
    // the position is back from 3 to 0.
    EXPECT_EQ(block->Cells, std::vector<Extended>(7, 0.0L));
    EXPECT_EQ(block->Position, 0);
}

} // namespace
