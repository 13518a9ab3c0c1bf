// With ZK_LOOK_DIR set: the oscilloscope and the logic analyser with traces,
// their settings sheets, the threshold dialog, the print previews and the
// components' symbols in German, English and French as pictures in that
// folder, to be looked at. Without it: skipped.
#include "panel/instruments/Analyser.h"
#include "panel/instruments/BT_Logikanalyser.h"
#include "panel/instruments/BT_Oszillograph.h"
#include "panel/instruments/FP_Analyser.h"
#include "panel/instruments/FP_Scope.h"
#include "panel/instruments/InstrumentClasses.h"
#include "panel/instruments/Oscillograph.h"

#include "panel/elements/ElementComponentTest.h"

#include "dialogs/DLG_Default.h"
#include "engine/Language.h"
#include "panel/framework/PreviewDlg.h"
#include "platform/Printing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace {

// Adds nothing to the base fixture; it gives these pictures a test suite name of their own.
class InstrumentsLook : public ElementComponentTest {};

TEST_F(InstrumentsLook, WindowsSheetsPreviewsAndSymbols)
{
    // The folder has to exist already, since saving a picture does not create it.
    const QString look = qEnvironmentVariable("ZK_LOOK_DIR");
    if (look.isEmpty())
        GTEST_SKIP() << "ZK_LOOK_DIR not set";
    // Registered once before the loop, because the components are placed on the board by class
    // name.
    RegisterInstrumentClasses();
    RegisterRows(ScopeRows());
    RegisterRows(AnalyserRows());
    // The language is set before anything is built, and board, components and elements are made
    // anew in each pass, so no text is left over from the pass before. Language 1 gives names such
    // as scope-1.png.
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        const QString suffix = "-" + QString::number(language) + ".png";
        // The hook lasts for one call of open. When the form appears, pending events are handled
        // first so that layout and painting are done before the grab. A settings sheet is then
        // left by its Cancel button, any other form by reject, which lets open return.
        auto sheet = [&](const QString& name, const std::function<void()>& open) {
            TFormHook hook({[&](TModalForm& form) {
                QCoreApplication::processEvents();
                form.grab().save(look + "/" + name + suffix);
                if (auto* dlg = dynamic_cast<TDefault_Dlg*>(&form))
                    QTest::mouseClick(dlg->CancelBtn, Qt::LeftButton);
                else
                    form.reject();
            }});
            open();
        };

        TTestBoard board;
        auto* scopeBT = dynamic_cast<TBT_Scope*>(board.Place("TBT_Scope", 100, 100));
        auto* analyserBT = dynamic_cast<TBT_Analyser*>(board.Place("TBT_Analyser", 500, 100));
        ASSERT_TRUE(scopeBT && analyserBT);
        TFP_Scope scope;
        TFP_Analyser analyser;
        scopeBT->SetPanelElement(&scope);
        analyserBT->SetPanelElement(&analyser);
        // The casts give both pointers the common base type that the braced list needs.
        for (TFP_Element* element : {static_cast<TFP_Element*>(&scope), static_cast<TFP_Element*>(&analyser)}) {
            element->userEdit = false;
            element->SetMouseTransparent(false);
            element->SetBounds(0, 0, 520, 320);
            element->show();
        }

        // The scope: a sine on A, a square wave on B, a slow sweep at point 57.
        TOscillograph& w = *scope.Window;
        w.RangeACombo->setCurrentIndex(18);
        w.RangeAComboChange();
        w.RangeBCombo->setCurrentIndex(19);
        w.RangeBComboChange();
        w.SetTriggerIndex(2);
        w.DrawA = w.DrawB = true;
        // The sine runs through 4 pi over 100 points, so two periods with amplitude 3. The square
        // wave changes every 20 points: 0 to 19 give 3, 20 to 39 give -1.5, and point 100 gives
        // -1.5 again.
        for (Integer i = 0; i <= 100; ++i) {
            w.StoreSample(i, 0, false, 3 * std::sin(i / 100.0 * 4 * M_PI));
            w.StoreSample(i, 1, false, (i / 20) % 2 ? -1.5 : 3);
        }
        w.RepaintScreen();
        QCoreApplication::processEvents();
        // Only points 0 to 57 of channel A get new values, a cosine of amplitude 2, so the picture
        // catches the sweep partway across the screen.
        for (Integer i = 0; i <= 57; ++i)
            w.StoreSample(i, 0, true, 2 * std::cos(i / 100.0 * 6 * M_PI));
        QCoreApplication::processEvents();
        scope.grab().save(look + "/scope" + suffix);
        w.SetFarbStil(fsGreen);
        w.SetToolsVisible(false);
        QCoreApplication::processEvents();
        scope.grab().save(look + "/scope-green-tools-hidden" + suffix);
        // The same window is used again below for its sheet, threshold dialog and preview, so the
        // tools and the blue style are set again after this picture.
        w.SetToolsVisible(true);
        w.SetFarbStil(fsBlue);

        // The analyser: a counter on the first channels, a slow clock, a strobe.
        TMyAnalyser& a = *analyser.Window;
        const char* const names[] = {"Q0", "Q1", "Q2", "Q3", "CLK", "EN", "RDY", "ERR"};
        const TColor colours[] = {0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0x0000FF};
        for (Integer i = 0; i < 8; ++i) {
            a.SetChannelName(i, names[i]);
            a.SetChannelColour(i, colours[i]);
        }
        // Filled after all eight names are set and before an entry is chosen by index.
        a.FillTriggerList();
        a.SetTriggerIndex(7);
        for (Integer p = 0; p < 100; ++p) {
            const Integer count = p / 3;
            // One bit for each channel, in the order of the names. For p = 72 the count is 24, of
            // which the low four bits give 8; CLK is 0 as 36 is even, EN adds 32, RDY is 0 and ERR
            // adds 128, so the sample is 168.
            const Byte bits = Byte((count & 15) | ((p / 2) % 2) << 4 | (p > 10 && p < 90) << 5 |
                                   (p % 25 == 0) << 6 | (p > 70 && p < 74) << 7);
            a.StoreSample(p, bits);
        }
        a.RedrawChannels();
        QCoreApplication::processEvents();
        analyser.grab().save(look + "/analyser" + suffix);
        // The button stays down until the picture is saved, so the window is grabbed in the middle
        // of the press; the release follows at the same spot.
        QTest::mousePress(a.Strips[3], Qt::RightButton, {}, QPoint(120, 5));
        a.cb_Fill->setChecked(true);
        a.cb_FillClick();
        // Switched on for a single sample with all eight channels low at point 40, and off again
        // before the sheets are opened.
        a.SetAufnahme(true);
        a.StoreSample(40, 0);
        QCoreApplication::processEvents();
        analyser.grab().save(look + "/analyser-cursor-fill" + suffix);
        QTest::mouseRelease(a.Strips[3], Qt::RightButton, {}, QPoint(120, 5));
        a.SetAufnahme(false);

        sheet("sheet-scope", [&] { scope.EditProperties(); });
        sheet("sheet-threshold", [&] { w.SchwelleBtnClick(); });
        sheet("sheet-analyser", [&] { analyser.EditProperties(); });
        {
            // The block keeps the print hook to the two previews. Each is closed by the sheet
            // helper once its picture is taken.
            TPrintHook printer(look + "/unused.pdf");
            w.PrintHeadline = "Sinus";
            w.PrintComment = {"A: generator", "B: square wave"};
            sheet("preview-scope", [&] { w.PrintWithPreview(); });
            a.PrintHeadline = "Counter";
            a.PrintComment = {"4-bit counter"};
            sheet("preview-analyser", [&] { a.PrintWithPreview(); });
        }

        QImage symbols(1100, 700, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so it is filled before the symbols are drawn.
        symbols.fill(Qt::white);
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&symbols);
            TCanvas canvas(painter);
            scopeBT->ShowComponentStates = true;
            scopeBT->Draw(canvas);
            analyserBT->Draw(canvas);
        }
        symbols.save(look + "/symbols" + suffix);
        // The elements are declared after the board and so are destroyed before it; unlinking
        // first keeps the components from pointing at elements that are gone.
        scopeBT->SetPanelElement(nullptr);
        analyserBT->SetPanelElement(nullptr);
    }
    // The index is global and the last pass leaves it at 2.
    LanguageIndex = 0;
}

} // namespace
