// The analog components' settings in the shared property sheet: the rows
// each shows, what OK and Cancel apply, and the options section.
#include "SheetTest.h"

#include "components/analog/BT_AnalogMux.h"
#include "components/analog/BT_Arithmetik.h"
#include "components/analog/BT_Formel.h"
#include "components/analog/BT_Integer.h"
#include "components/analog/BT_Konstanten.h"
#include "components/analog/BT_Math.h"
#include "components/analog/BT_Wandler.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Utf8Literal.h"
#include "support/TypedNumbers.h"
#include "dialogs/ModalForm.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

using AnalogDialog = TAnalogSheetTest;

TEST_F(AnalogDialog, TheInputCountOfTheArithmeticBlocks)
{
    auto add = Make<TBTAdd>("TBTAdd");
    EXPECT_EQ(Edit(*add, true, [](TDefault_Dlg& dlg) { Row<TComboPropEditor>(dlg, 0).Combo->setCurrentIndex(14); }), 1);
    EXPECT_EQ(Caption, "Addierer");
    EXPECT_EQ(HelpContext, 18465);
    EXPECT_EQ(RowCaptions, QStringList{QString::fromUtf8("Eingänge"_utf8)});
    EXPECT_EQ(add->InputCount, 16);
    EXPECT_EQ(add->Inputs[15].Name, "E15");
    Edit(*add, false, [](TDefault_Dlg& dlg) { Row<TComboPropEditor>(dlg, 0).Combo->setCurrentIndex(0); });
    EXPECT_EQ(add->InputCount, 16);
}

// Cancel still reads the number back from the row, which holds it as
// ValueToStr shows it.
TEST_F(AnalogDialog, TheSetNumberRowWithTheOptions)
{
    auto gain = Make<TBTGain>("TBTGain");
    gain->SetCaption("Verst");
    Edit(*gain, true, [](TDefault_Dlg& dlg) { Row<TEditPropEditor>(dlg, 0).Edit->setText("2,5"); });
    EXPECT_EQ(Caption, "Verst");
    EXPECT_EQ(RowCaptions.value(0), QString::fromUtf8("Verstärkung"_utf8));
    EXPECT_EQ(RowCaptions.size(), 4);   // the options heading, name and run-time flag
    EXPECT_EQ(RowCaptions.value(2), "Name");
    EXPECT_EQ(gain->Gain, 2.5L);
    // Cancel, and OK with the text as shown, keep all its digits.
    gain->Gain = 1.0L / 3;
    Edit(*gain, false);
    EXPECT_EQ(gain->Gain, 1.0L / 3);
    Edit(*gain, true);
    EXPECT_EQ(gain->Gain, 1.0L / 3);

    LanguageIndex = 1;
    auto offset = Make<TBTOffset>("TBTOffset");
    Edit(*offset, true, [](TDefault_Dlg& dlg) { Row<TEditPropEditor>(dlg, 0).Edit->setText("-4"); });
    EXPECT_EQ(RowCaptions.value(0), "Offset");
    EXPECT_EQ(offset->Offset, -4);
    auto fixed = Make<TBTFest>("TBTFest");
    Edit(*fixed, true, [](TDefault_Dlg& dlg) { Row<TEditPropEditor>(dlg, 0).Edit->setText("7"); });
    EXPECT_EQ(RowCaptions.value(0), "Value");
    EXPECT_EQ(fixed->Value, 7);

    // No options section while running.
    SimulationRunning = true;
    Edit(*fixed, true);
    EXPECT_EQ(RowCaptions.size(), 1);
}

// A constant typed in the digits of the keyboard's script (Arabic-Indic,
// Persian, Devanagari) is the number those digits show.
TEST_F(AnalogDialog, AConstantTypedInOtherDigitsIsTheirNumber)
{
    const struct {
        const char* Typed;
        Extended Value;
    } cases[] = {
        {"۱۲"_utf8, 12}, {"١٢٫٥"_utf8, 12.5L}, {"\u2212\u0667"_utf8, -7}, {"१०२४"_utf8, 1024},
    };
    auto fixed = Make<TBTFest>("TBTFest");
    for (const auto& c : cases) {
        Edit(*fixed, true,
             [&](TDefault_Dlg& dlg) { Row<TEditPropEditor>(dlg, 0).Edit->setText(QString::fromUtf8(c.Typed)); });
        EXPECT_EQ(fixed->Value, c.Value) << c.Typed;
    }
}

// Grouping signs, full-width digits, point and minus of other scripts, typed
// key by key: the constant is the number they show. A text whose group sign
// could mean two numbers is refused at OK: told once in a box titled as the
// sheet, the sheet stays open with the text kept and marked in its row, and
// the constant stays as it was.
TEST_F(AnalogDialog, AConstantTypedWithSignsOfOtherScriptsIsTheNumberTheyShow)
{
    LanguageIndex = 1;
    auto fixed = Make<TBTFest>("TBTFest");
    fixed->SetCaption("Fix");
    for (const auto& c : TypedNumbers) {
        fixed->Value = 3;
        const QString typed = QString::fromUtf8(c.Utf8);
        bool stayedOpen = false, marked = false;
        QString kept;
        TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            // A sheet that closes frees its rows.
            QPointer<QLineEdit> edit = Row<TEditPropEditor>(dlg, 0).Edit;
            edit->setFocus();
            edit->selectAll();
            for (const QChar letter : typed)
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(letter), Qt::NoModifier);
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
            stayedOpen = dlg.isVisible();
            if (!edit)
                return;
            kept = edit->text();
            marked = dlg.focusWidget() == edit && edit->selectedText() == typed;
        }});
        fixed->EditProperties();
        EXPECT_EQ(fixed->Value, c.Number.value_or(3)) << c.Utf8;
        if (c.Number) {
            EXPECT_FALSE(stayedOpen) << c.Utf8;
            EXPECT_TRUE(person.Requests().empty()) << c.Utf8;
            continue;
        }
        EXPECT_TRUE(stayedOpen) << c.Utf8;
        EXPECT_EQ(kept, typed) << c.Utf8;
        EXPECT_TRUE(marked) << c.Utf8;
        ASSERT_EQ(person.Requests().size(), 1u) << c.Utf8;
        EXPECT_EQ(person.Requests()[0].Kind, TModalKind::MessageBox);
        EXPECT_EQ(AnsiToQString(person.Requests()[0].Text),
                  "\"" + typed + "\" is not a valid number. The value stays as it was.");
        EXPECT_EQ(person.Requests()[0].Caption, "Fix");
    }
}

TEST_F(AnalogDialog, TheFormulaIsStoredInUpperCaseWithPoints)
{
    auto formel = Make<TBTFormel>("TBTFormel");
    Edit(*formel, false, [](TDefault_Dlg& dlg) {
        Row<TSpinPropEditor>(dlg, 0).Spin->SetValue(3);
        Row<TEditPropEditor>(dlg, 1).Edit->setText("sin(e0)*1,5");
    });
    EXPECT_EQ(RowCaptions.mid(0, 2), (QStringList{QString::fromUtf8("Eingänge"_utf8), "Formel"}));
    EXPECT_EQ(formel->Formula, "");   // Cancel: the formula stays
    EXPECT_EQ(formel->InputCount, 1);
    Edit(*formel, true, [](TDefault_Dlg& dlg) {
        Row<TSpinPropEditor>(dlg, 0).Spin->SetValue(3);
        Row<TEditPropEditor>(dlg, 1).Edit->setText("sin(e0)*1,5");
    });
    EXPECT_EQ(formel->Formula, "SIN(E0)*1.5");
    EXPECT_EQ(formel->InputCount, 3);
    formel->ResetForStart();
    formel->Calculate();
    EXPECT_EQ(formel->Outputs[0].Value, 0);

    // While running the input count is not offered.
    SimulationRunning = true;
    Edit(*formel, true);
    EXPECT_EQ(RowCaptions.value(0), "Formel");
}

TEST_F(AnalogDialog, TheFunctionListSetsThePins)
{
    auto math = Make<TBTMath>("TBTMath");
    Edit(*math, true, [](TDefault_Dlg& dlg) {
        auto& combo = *Row<TComboPropEditor>(dlg, 0).Combo;
        EXPECT_EQ(combo.count(), 36);
        combo.setCurrentIndex(4);   // pi
    });
    EXPECT_EQ(RowCaptions, QStringList{"Funktion"});
    EXPECT_EQ(math->FunctionIndex, 4);
    EXPECT_EQ(math->InputCount, 0);

    auto poly = Make<TBTPolynom>("TBTPolynom");
    Edit(*poly, true, [](TDefault_Dlg& dlg) { Row<TSpinPropEditor>(dlg, 0).Spin->SetValue(15); });
    EXPECT_EQ(RowCaptions, QStringList{"n-Polynom"});
    EXPECT_EQ(poly->InputCount, 17);
}

TEST_F(AnalogDialog, TheConvertersBitsAndRange)
{
    LanguageIndex = 2;
    auto adc = Make<TBTADC>("TBTADC");
    Edit(*adc, true, [](TDefault_Dlg& dlg) {
        Row<TSpinPropEditor>(dlg, 0).Spin->SetValue(12);
        Row<TRangePropEditor>(dlg, 1).FromEdit->setText("-10");
        Row<TRangePropEditor>(dlg, 1).ToEdit->setText("10");
    });
    EXPECT_EQ(RowCaptions.mid(0, 2),
              (QStringList{QString::fromUtf8("Résolution [bit]"_utf8), "Gamme [min/max]"}));
    EXPECT_EQ(adc->OutputCount, 12);
    EXPECT_EQ(adc->RangeMin, -10);
    EXPECT_EQ(adc->RangeMax, 10);
}

// A range changed while the simulation runs (the converter adjustable at
// run time) takes effect at once: the code step follows the new range, so a
// D/A converter's full code gives the new maximum, not the old step from the
// new minimum.
TEST_F(AnalogDialog, ARangeChangedWhileRunningTakesEffect)
{
    auto dac = Make<TBTDAC>("TBTDAC");
    dac->ResetForStart();
    TFeeder feed;
    SimulationRunning = true;
    Edit(*dac, true, [](TDefault_Dlg& dlg) {
        Row<TRangePropEditor>(dlg, 0).FromEdit->setText("2");
        Row<TRangePropEditor>(dlg, 0).ToEdit->setText("12");
    });
    feed.Step(*dac, {5, 5, 5, 5, 5, 5, 5, 5});
    EXPECT_EQ(dac->Outputs[0].Value, 12);
    feed.Step(*dac, {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(dac->Outputs[0].Value, 2);
}

TEST_F(AnalogDialog, IntegerSettingsAndChannels)
{
    auto conv = Make<TBTIntConv>("TBTIntConv");
    Edit(*conv, true, [](TDefault_Dlg& dlg) {
        Row<TComboPropEditor>(dlg, 1).Combo->setCurrentIndex(1);
        Row<TSpinPropEditor>(dlg, 5).Spin->SetValue(8);
    });
    EXPECT_EQ(RowCaptions.size(), 6);
    EXPECT_EQ(conv->InputSigned, 1);
    EXPECT_EQ(conv->OutputBits, 8);

    auto bit = Make<TBTIntCheckBit>("TBTIntCheckBit");
    Edit(*bit, true, [](TDefault_Dlg& dlg) { Row<TComboPropEditor>(dlg, 1).Combo->setCurrentIndex(31); });
    EXPECT_EQ(RowCaptions.value(1), "Bit #");
    EXPECT_EQ(bit->BitNumber, 31);

    auto mux = Make<TBTAnalogMux>("TBTAnalogMux");
    Edit(*mux, true, [](TDefault_Dlg& dlg) { Row<TComboPropEditor>(dlg, 0).Combo->setCurrentIndex(0); });
    EXPECT_EQ(Caption, "AMUX");
    EXPECT_EQ(RowCaptions, QStringList{QString::fromUtf8("Kanäle"_utf8)});
    EXPECT_EQ(mux->InputCount, 4);
}

} // namespace
