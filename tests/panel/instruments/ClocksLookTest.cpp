// With ZK_LOOK_DIR set: the week and day timers, the stopwatch, the alarm
// clock and the pen plotter (cartesian with a Lissajous figure, polar on a
// wide element) as operated, the timers' dialog with its list, the settings
// sheets and the components' symbols, in German, English and French.
#include "panel/instruments/BT_Schaltuhr.h"
#include "panel/instruments/BT_Stiftplotter.h"
#include "panel/instruments/BT_Stoppuhr.h"
#include "panel/instruments/BT_WochenSchaltuhr.h"
#include "panel/instruments/DLG_WochenUhr.h"
#include "panel/instruments/InstrumentClasses.h"

#include "support/TestBoard.h"
#include "engine/Globals.h"
#include "platform/Canvas.h"

#include <gtest/gtest.h>
#include <QPainter>

#include "dialogs/DLG_Default.h"
#include "engine/Language.h"
#include "platform/Clock.h"

#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {

// Saves one set of PNG pictures for each language index and asserts little beyond the symbols'
// placing, so the pictures have to be judged by eye. Each pass builds a new panel, gives the
// elements fixed values and grabs it, then opens the dialogs through form hooks that grab and
// cancel them, and at last draws the symbols of a test board into an image. LanguageIndex and the
// default QLocale change together at the start of a pass, before anything is built, while one fake
// clock serves all passes.
class ClocksLook : public ::testing::Test {
protected:
    // Runs after a skip too; the loop leaves LanguageIndex at 2, which the next test must not
    // inherit.
    void TearDown() override { ResetGlobals(); }
};

TEST_F(ClocksLook, ElementsDialogsSheetsAndSymbols)
{
    const QString look = qEnvironmentVariable("ZK_LOOK_DIR");
    // Without a directory there is nowhere to save, so an ordinary run ends here and writes no
    // files.
    if (look.isEmpty())
        GTEST_SKIP() << "ZK_LOOK_DIR not set";
    RegisterInstrumentClasses();
    for (auto rows : {&WochenSchaltuhrRows, &StopUhrRows, &SchaltUhrRows, &StiftplotterRows})
        RegisterRows(rows());
    // A default-constructed QLocale is a copy of the current default, kept to be put back after
    // the loop.
    const QLocale saved;
    // In the order of LanguageIndex, which is also the index into this array.
    const QLocale locales[] = {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedKingdom),
                               QLocale(QLocale::French, QLocale::France)};
    // A fixed time keeps the clock faces the same from run to run, so that two sets of pictures
    // can be compared.
    TFakeClock clock(0, QDateTimeToDateTime(QDateTime(QDate(2026, 12, 10), QTime(14, 5, 33))));
    TScopedClock installed(clock);
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        QLocale::setDefault(locales[language]);
        const QString suffix = "-" + QString::number(language) + ".png";
        QWidget panel;
        panel.resize(560, 300);
        panel.setAutoFillBackground(true);
        QPalette palette = panel.palette();
        palette.setColor(QPalette::Window, QColor(0xEC, 0xE9, 0xD8));
        panel.setPalette(palette);
        // Made after LanguageIndex is set. The elements are never deleted here: setParent below
        // hands them to the panel, which deletes them at the end of the pass.
        auto* week = new TWochenSchaltuhr;
        auto* day = new TTagesSchaltuhr;
        auto* watch = new TStopUhr;
        auto* alarm = new TSchaltUhr;
        auto* plot = new TStiftplotter;
        auto* polar = new TStiftplotter;
        const std::vector<std::pair<TFP_Element*, QPoint>> placed = {
            {week, {10, 10}}, {day, {150, 10}}, {watch, {10, 70}}, {alarm, {150, 70}}, {plot, {290, 10}},
            {polar, {10, 140}}};
        for (const auto& [element, at] : placed) {
            element->setParent(&panel);
            element->move(at);
            element->userEdit = false;
        }
        // Writes the counts by hand and then refreshes the display, so the watch shows an elapsed
        // time without having been started.
        watch->StartCount = 0;
        watch->NowCount = 3'723'456'000'000LL;
        watch->UpdateDisplay();
        alarm->SetAlarm(6, 30, 0);
        alarm->AlarmDay = 2;
        polar->SetBounds(10, 140, 260, 140);
        polar->GridType = TStiftplotter::gtPolar;
        polar->GridColour = 0x808080;
        plot->SetBounds(290, 10, 240, 240);
        for (TStiftplotter* p : {plot, polar}) {
            p->PenRed = 255;
            p->PenBlue = 128;
            p->PenWidth = 2;
            // Moves to the origin with the pen up and clears, so the figure starts at its own
            // first point (0, 0) with no stray line leading there.
            p->PenDown = false;
            p->PenX = 0;
            p->PenY = 0;
            p->PlotCurrentPoint();
            p->Clear();
            p->PenDown = true;
            // t runs from 0 to 1, two whole periods in X and three in Y, so the curve closes. At i
            // = 50, t is 0.125 and the pen is at (8, 5.66).
            for (int i = 0; i <= 400; ++i) {
                const double t = i / 400.0;
                p->PenX = 8 * std::sin(2 * std::numbers::pi * 2 * t);
                p->PenY = 8 * std::sin(2 * std::numbers::pi * 3 * t);
                p->PlotCurrentPoint();
            }
        }
        panel.show();
        // Pending layout and paint events are handled before the grab.
        QCoreApplication::processEvents();
        panel.grab().save(look + "/elements" + suffix);

        // Fields not set keep their defaults. The times are given to the element after the panel
        // was grabbed, so they show in the dialog's picture alone.
        TSchaltZeit a, b, c;
        a.Day = 2;
        a.Hour = 8;
        a.SwitchOn = 1;
        b.Day = 2;
        b.Hour = 17;
        b.Minute = 30;
        c.Day = 6;
        c.Hour = 22;
        week->SwitchTimes = {a, b, c};
        // The hook must be in place before EditProperties opens the modal form. Cancel closes the
        // form from inside, which lets EditProperties return.
        TFormHook timerHook({[&](TModalForm& form) {
            auto& dlg = static_cast<TWochenUhr_Dlg&>(form);
            QCoreApplication::processEvents();
            dlg.grab().save(look + "/dialog-week" + suffix);
            dlg.CancelBtn->click();
        }});
        week->EditProperties();
        // The day timer opens the same dialog class as the week timer, hence the same cast.
        TFormHook dayHook({[&](TModalForm& form) {
            QCoreApplication::processEvents();
            form.grab().save(look + "/dialog-day" + suffix);
            static_cast<TWochenUhr_Dlg&>(form).CancelBtn->click();
        }});
        day->EditProperties();
        // Hooks the next form, then calls open to bring it up. It fits only elements whose
        // EditProperties opens a TDefault_Dlg, as the cast is unchecked.
        const auto sheet = [&](const QString& name, const std::function<Integer()>& open) {
            TFormHook hook({[&](TModalForm& form) {
                auto& dlg = static_cast<TDefault_Dlg&>(form);
                // The height is set before the events are processed, so the rows are laid out for
                // it when the sheet is grabbed.
                dlg.resize(dlg.width(), 720);
                QCoreApplication::processEvents();
                dlg.grab().save(look + "/sheet-" + name + suffix);
                QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
            }});
            open();
        };
        sheet("stopwatch", [&] { return watch->EditProperties(); });
        sheet("alarm", [&] { return alarm->EditProperties(); });
        sheet("plotter", [&] { return plot->EditProperties(); });

        TTestBoard symbolBoard;
        // Five symbols 260 apart start at x = 100 to 1140, inside the image's width of 1500.
        Integer x = 100;
        for (const char* name : {"TBTWochenSchaltuhr", "TBTTagesSchaltuhr", "TBTSchaltUhr", "TBTStopUhr",
                                 "TBTStiftplotter"}) {
            ASSERT_NE(symbolBoard.Place(name, x, 40), nullptr) << name;
            x += 260;
        }
        QImage board(1500, 500, QImage::Format_RGB32);
        board.fill(Qt::white);
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&board);
            TCanvas canvas(painter);
            for (TBauteil* object : symbolBoard.Board().Objects)
                object->Draw(canvas);
        }
        board.save(look + "/symbols" + suffix);
    }
    // The default locale belongs to the whole process and would otherwise stay French for later
    // tests.
    QLocale::setDefault(saved);
}

} // namespace
