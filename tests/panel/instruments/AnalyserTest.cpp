// The logic analyser: the clock tables, the layout, the strip drawing (the
// all-high top line, edges, fill), the trigger list in three languages, the
// measuring cursor, the progress bar; the element's record, settings sheet,
// hotkeys, 24 state keys and web values; and the component's trigger modes,
// clock sources, its 260-byte settings block and the settings kept without a
// window.
#include "panel/instruments/Analyser.h"
#include "panel/instruments/BT_Logikanalyser.h"
#include "panel/instruments/FP_Analyser.h"
#include "panel/instruments/InstrumentClasses.h"

#include "panel/elements/ElementComponentTest.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Each window test gets its own shown TMyAnalyser, built after ResetGlobals so that globals
// changed by an earlier test, such as the language, don't reach its constructor. The window stands
// alone here: no element or component feeds it, so the tests call its setters and StoreSample
// themselves.
class AnalyserWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        w = std::make_unique<TMyAnalyser>();
        w->show();
    }
    std::unique_ptr<TMyAnalyser> w;
};

TEST_F(AnalyserWindow, ClockTables)
{
    // The skip is the number of steps passed over between two samples, so a sample falls every
    // skip + 1 steps: entry 1, "1/2 ", skips 1, and entry 2 skips 3 and takes every fourth step.
    const Integer skips[] = {0, 1, 3, 9, 19, 39, 99, 199, 399, 999};
    ASSERT_EQ(w->CB_Systemtakt->count(), 10);
    EXPECT_EQ(w->CB_Systemtakt->itemText(1), "1/2 ");
    for (Integer i = 0; i < 10; ++i) {
        w->CB_Systemtakt->setCurrentIndex(i);
        EXPECT_EQ(w->GetSysClockSkip(), skips[i]) << i;
    }
    // These are timer ticks per sample, with no "+ 1" as in the skips: entry 1 means a sample
    // every two ticks, which is 0.1 s.
    const Integer ticks[] = {1, 2, 4, 10, 20, 40, 100};
    ASSERT_EQ(w->CB_TimeBase->count(), 7);
    for (Integer i = 0; i < 7; ++i) {
        w->CB_TimeBase->setCurrentIndex(i);
        EXPECT_EQ(w->GetTimeClockDivider(), ticks[i]) << i;
    }
    // Index -1 is a combo box with nothing selected. Both getters must then fall back to their
    // fastest value, skip 0 and divider 1, and not use -1 as a table index.
    w->CB_Systemtakt->setCurrentIndex(-1);
    w->CB_TimeBase->setCurrentIndex(-1);
    EXPECT_EQ(w->GetSysClockSkip(), 0);
    EXPECT_EQ(w->GetTimeClockDivider(), 1);
}

TEST_F(AnalyserWindow, StripsAndLabelsFollowTheDisplay)
{
    w->resize(500, 300);
    const Integer H = w->PB_Display->height(), W = w->PB_Display->width();
    // Integer division sets the strip height. With H = 252, h is 20 and the strips lie 30 apart,
    // so strip 7 runs from 222 to 242 and still fits the display.
    const Integer h = (H - 12) / 12;
    for (Integer i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const QRect strip = w->Strips[std::size_t(i)]->geometry();
        // The pitch is rounded once and then multiplied, which keeps the gaps equal. An odd h
        // gives a tie that nearbyint in its default mode takes to the even number: h = 21 gives
        // 31.5 and so 32, h = 19 gives 28.5 and so 28.
        const Integer top = 12 + i * static_cast<Integer>(std::nearbyint(1.5 * h));
        EXPECT_EQ(strip, QRect(60, top, W - 60, h));
        EXPECT_EQ(w->Labels[std::size_t(i)]->geometry(), QRect(2, top + h / 2 - 4, 50, 20));
    }
    w->SetToolsVisible(false);
    EXPECT_EQ(w->Panel2->width(), TMyAnalyser::ToolsHiddenWidth);
    // Hiding the tools can change the display's width, so it is read again here; W from above
    // belongs to the layout before the call.
    EXPECT_EQ(w->Strips[0]->width(), w->PB_Display->width() - 60);
}

// A strip drawn on grey: its trace colour, white fill blocks.
QImage Strip(const std::array<Byte, 100>& levels, int W, int H, bool fill)
{
    // The image is larger than the strip by 20 columns and 4 rows, so pixels drawn past W or H
    // land on the image. Dark grey tells untouched ground apart from both the green trace and the
    // white fill.
    QImage image(W + 20, H + 4, QImage::Format_RGB32);
    image.fill(QColor(0x40, 0x40, 0x40));
    QPainter painter(&image);
    TCanvas canvas(painter);
    canvas.Pen.Color = 0x00FF00;
    canvas.Pen.Width = 0;
    TKanalDisplay::DrawTrace(canvas, levels, W, H, fill);
    return image;
}

TEST_F(AnalyserWindow, AnAllHighChannelIsATopLineUpTo99Of101)
{
    std::array<Byte, 100> high;
    high.fill(1);
    const int W = 303, H = 20;
    // A sample is W / 101 wide. With W = 303 that is 3 pixels, and the line ends at 99 * 3 = 297:
    // pixel 296 must be green and 298 must not. Pixel 297 itself is left open.
    const int end = static_cast<int>(std::nearbyint(99.0 * W / 101));
    for (const bool fill : {false, true}) {
        SCOPED_TRACE(fill);
        const QImage image = Strip(high, W, H, fill);
        EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 255, 0));
        EXPECT_EQ(image.pixelColor(end - 1, 0), QColor(0, 255, 0));
        EXPECT_NE(image.pixelColor(end + 1, 0), QColor(0, 255, 0));
        // The bottom row is where low samples are drawn, so an all-high channel must leave it free
        // of the trace colour, with or without fill.
        EXPECT_NE(image.pixelColor(W / 2, H - 1), QColor(0, 255, 0));
        EXPECT_EQ(image.pixelColor(W / 2, H / 2), fill ? QColor(Qt::white) : QColor(0x40, 0x40, 0x40));
    }
}

TEST_F(AnalyserWindow, EdgesSitAtTheirSamplePositions)
{
    std::array<Byte, 100> levels{};
    for (std::size_t i = 40; i < 60; ++i)
        levels[i] = 1;
    const int W = 404, H = 20;
    const QImage image = Strip(levels, W, H, true);
    // With W = 404 a sample is 4 pixels wide, so the rise at sample 40 stands at x = 160 and the
    // fall at sample 60 at x = 240. Green at half height there can only come from the vertical
    // edge lines.
    const int rise = static_cast<int>(std::nearbyint(40.0 * W / 101)), fall = static_cast<int>(std::nearbyint(60.0 * W / 101));
    EXPECT_EQ(image.pixelColor(rise, H / 2), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(fall, H / 2), QColor(0, 255, 0));
    // Just before the rise, at x = 157, the trace runs along the bottom row. At x = 200, midway
    // through the pulse, it runs along the top with white beneath it. The last check makes sure
    // that the fill doesn't spread under the low part.
    EXPECT_EQ(image.pixelColor(rise - 3, H - 1), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor((rise + fall) / 2, 0), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor((rise + fall) / 2, H / 2), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(rise - 3, H / 2), QColor(Qt::white));
}

TEST_F(AnalyserWindow, TheTriggerListInThreeLanguagesThenTheChannelNames)
{
    const struct {
        Integer Language;
        const char* First[3];
    } cases[] = {{0, {"Manuell", "Schleife", "Extern"}},
                 {1, {"Manual", "Loop", "External"}},
                 {2, {"Manuel", "Boucle", "Externe"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        LanguageIndex = c.Language;
        w->SetChannelName(3, "Takt");
        // The index is set before the list is rebuilt, because FillTriggerList must keep the
        // selection. Entries 0 to 2 are the fixed modes and channel n is entry n + 3, so entry 6
        // is channel 3, "Takt", and the list has 3 + 8 = 11 entries.
        w->SetTriggerIndex(6);
        w->FillTriggerList();
        ASSERT_EQ(w->TriggerCombo->count(), 11);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(w->TriggerCombo->itemText(k), c.First[k]);
        EXPECT_EQ(w->TriggerCombo->itemText(3), "Data 0");
        EXPECT_EQ(w->TriggerCombo->itemText(6), "Takt");
        EXPECT_EQ(w->TriggerCombo->currentIndex(), 6);
    }
    // The language is a global that outlives the window, so the first one is put back for whatever
    // runs next.
    LanguageIndex = 0;
}

TEST_F(AnalyserWindow, ClockButtonsEnableTheirListsAndStopARecording)
{
    // Member pointers let the table name the buttons without a window; each is resolved on w
    // inside the loop. The external clock uses neither list, so both must be disabled for it.
    const struct {
        QRadioButton* TMyAnalyser::*Button;
        bool Sys, Time;
    } cases[] = {{&TMyAnalyser::RB_Time, false, true},
                 {&TMyAnalyser::RB_Ext, false, false},
                 {&TMyAnalyser::RB_System, true, false}};
    for (const auto& c : cases) {
        // The recording is started anew in each round, since the click before has already ended
        // the last one.
        w->SetAufnahme(true);
        (w.get()->*c.Button)->click();
        EXPECT_EQ(w->CB_Systemtakt->isEnabled(), c.Sys);
        EXPECT_EQ(w->CB_TimeBase->isEnabled(), c.Time);
        EXPECT_FALSE(w->Aufnahme);
    }
}

TEST_F(AnalyserWindow, TheMeasuringCursorFollowsAButtonOtherThanTheLeft)
{
    w->resize(500, 300);
    TKanalDisplay& strip = *w->Strips[2];
    QTest::mousePress(&strip, Qt::RightButton, {}, QPoint(30, 5));
    EXPECT_TRUE(w->CursorShown);
    // The press is given in strip coordinates, while CursorX counts in those of the strip's
    // parent. The strips begin at x = 60, so a press at 30 gives 90.
    EXPECT_EQ(w->CursorX, strip.x() + 30);
    // A mouse move has no button that caused it, hence NoButton; the right button still held goes
    // in the set of buttons. The window needs that set to tell a drag from a plain move.
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 5), strip.mapToGlobal(QPointF(50, 5)), Qt::NoButton,
                     Qt::RightButton, {});
    QApplication::sendEvent(&strip, &move);
    EXPECT_EQ(w->CursorX, strip.x() + 50);
    // The line inverts what lies beneath it.
    const QImage picture = w->P_Display->grab().toImage();
    // Row 2 lies above the first strip, which starts at row 12, so no trace can disturb the
    // colour. White there is the inverted black ground.
    EXPECT_EQ(picture.pixelColor(w->CursorX, 2), QColor(Qt::white));
    QTest::mouseRelease(&strip, Qt::RightButton, {}, QPoint(50, 5));
    EXPECT_FALSE(w->CursorShown);
    // Not left of the strips.
    QTest::mousePress(w->PB_Display, Qt::MiddleButton, {}, QPoint(5, 5));
    // The press at x = 5 is moved to the left edge of the strips, because there are no samples to
    // measure over the labels.
    EXPECT_EQ(w->CursorX, w->Strips[0]->x());
    QTest::mouseRelease(w->PB_Display, Qt::MiddleButton, {}, QPoint(5, 5));
    // The left button shows no cursor.
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(30, 5));
    EXPECT_FALSE(w->CursorShown);
}

TEST_F(AnalyserWindow, SamplesFillTheStripsAndTheProgressBar)
{
    w->SetAufnahme(true);
    // Bit n of the byte is the level of channel n: 0b10000101 sets channels 0, 2 and 7. Progress
    // is the position plus one, so sample 49 gives 50.
    w->StoreSample(49, 0b10000101);
    EXPECT_EQ(w->Progress, 50);
    EXPECT_EQ(w->Strips[0]->Levels[49], 1);
    EXPECT_EQ(w->Strips[1]->Levels[49], 0);
    EXPECT_EQ(w->Strips[2]->Levels[49], 1);
    EXPECT_EQ(w->Strips[7]->Levels[49], 1);
    // Positions run from 0 to 99. Position 100 is ignored, and the progress stays at 50 even
    // though a byte with all bits set was passed.
    w->StoreSample(100, 0xFF);
    EXPECT_EQ(w->Progress, 50);
    // At progress 50 half of the bar is filled, so the point at a quarter of its width is red and
    // the one at three quarters is not.
    const QImage bar = w->PaintBox1->grab().toImage();
    EXPECT_EQ(bar.pixelColor(bar.width() / 4, bar.height() / 2), QColor(Qt::red));
    EXPECT_NE(bar.pixelColor(bar.width() * 3 / 4, bar.height() / 2), QColor(Qt::red));
    w->SetAufnahme(false);
    EXPECT_EQ(w->Progress, 0);
}

TEST_F(AnalyserWindow, ThePrintoutDrawsEachStripFramedWithItsName)
{
    w->resize(500, 300);
    // Colours hold red in the lowest byte, so 0x0000FF is red, as the colour printout confirms.
    // The samples below set bit 1 for the first 50 positions, which gives channel 1 one high half
    // and one low half.
    w->SetChannelColour(1, 0x0000FF);
    for (Integer p = 0; p < 100; ++p)
        w->StoreSample(p, p < 50 ? 0x02 : 0x00);
    for (const bool blackWhite : {false, true}) {
        SCOPED_TRACE(blackWhite);
        QImage printed(w->size(), QImage::Format_RGB32);
        printed.fill(Qt::white);
        {
            // The inner block ends the painter before the pixels are read; an image should not be
            // examined while it is still being painted on.
            QPainter painter(&printed);
            w->DrawPrintout(painter, blackWhite, false);
        }
        const TKanalDisplay& strip = *w->Strips[1];
        // The printout uses the display's own origin, so the display's position is taken off the
        // strip's.
        const QPoint at = strip.pos() - w->PB_Display->pos();
        // The high half of channel 1 on the strip's top line, no fill.
        EXPECT_EQ(printed.pixelColor(at.x() + strip.width() / 4, at.y()), blackWhite ? QColor(Qt::black) : QColor(Qt::red));
        EXPECT_EQ(printed.pixelColor(at.x() + strip.width() / 4, at.y() + strip.height() / 2), QColor(Qt::white));
        // The frame's left edge.
        EXPECT_EQ(printed.pixelColor(at.x() - 1, at.y() + strip.height() / 2),
                  blackWhite ? QColor(Qt::black) : QColor(0xC0, 0xC0, 0xC0));
        // The name left of the strip, in black.
        bool dark = false;
        // The search stops 10 pixels short of the strip. The frame's left edge, black in the
        // black-and-white print, would otherwise pass for the name.
        for (int x = 0; x < at.x() - 10; ++x)
            for (int y = at.y(); y < at.y() + strip.height(); ++y)
                dark = dark || qGray(printed.pixel(x, y)) < 100;
        EXPECT_TRUE(dark);
    }
}

// ---- The element

class AnalyserElement : public ::testing::Test {
protected:
    // The element owns the window; w only borrows it and is valid as long as the element lives.
    void SetUp() override
    {
        ResetGlobals();
        element = std::make_unique<TFP_Analyser>();
        element->show();
        w = element->Window;
    }
    // Binds the first hotkey to 'A' with the wanted action, then sends one press and one release.
    // Each call therefore runs one action, and the next call simply rebinds the same key.
    void Press(Integer action)
    {
        THotkey& key = *element->Hotkeys[0];
        key.Key = 'A';
        key.ActionIndex = action;
        element->HotkeyDown('A', 0);
        element->HotkeyUp('A', 0);
    }
    std::unique_ptr<TFP_Analyser> element;
    TMyAnalyser* w = nullptr;
};

// Returns the element's record as raw bytes, so that two elements can be compared byte for byte.
// The flush must come before Bytes() is read, or what the writer still buffers would be missing
// from the result.
std::vector<Byte> Record(TFP_Element& element)
{
    TMemoryStream stream;
    TWriter writer(stream);
    element.WriteData(stream, writer);
    writer.FlushBuffer();
    return stream.Bytes();
}

TEST_F(AnalyserElement, ItsRecordHoldsTheSizeFromVersion3)
{
    EXPECT_EQ(element->HintergrundFarbe, 0u);
    EXPECT_EQ(element->Hint(), "");
    element->SetBounds(0, 0, 362, 202);
    const std::vector<Byte> bytes = Record(*element);
    TFP_Analyser copy;
    {
        TMemoryStream stream(bytes);
        TReader reader(stream);
        copy.ReadData(stream, reader, 46);
    }
    EXPECT_EQ(copy.width(), 362);
    // Writing the copy again and comparing the bytes also covers the height and the other stored
    // fields, which are not checked one by one.
    EXPECT_EQ(Record(copy), bytes);
    // Before version 3 the record has no size: 400 x 300 inside the frame.
    TFP_Analyser old;
    // The size takes up the last four bytes of the record, so cutting them off gives the older
    // form that version 2 expects.
    const std::vector<Byte> head(bytes.begin(), bytes.end() - 4);
    TMemoryStream stream(head);
    TReader reader(stream);
    old.ReadData(stream, reader, 2);
    EXPECT_EQ(old.Window->width(), 400);
    EXPECT_EQ(old.Window->height(), 300);
}

TEST_F(AnalyserElement, TheSettingsSheetRenamesAndColoursTheChannels)
{
    // EditProperties doesn't return until its modal dialog is closed, so the hook has to be in
    // place beforehand. It edits the rows from inside and clicks OK, which leads to the mrOk
    // below.
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        int edits = 0;
        for (const auto& row : dlg.Props->Rows)
            if (auto* e = dynamic_cast<TEditPropEditor*>(row->Editor); e && row->Caption == Translate("Kanal") + " 3")
                e->Edit->setText("Clock");
            else if (dynamic_cast<TEditPropEditor*>(row->Editor))
                ++edits;
        EXPECT_EQ(edits, 8);   // seven more channel names and the hint
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    }});
    EXPECT_EQ(element->EditProperties(), mrOk);
    EXPECT_EQ(w->ChannelName(3), "Clock");
    EXPECT_EQ(w->ChannelName(2), "Data 2");
    // The trigger list takes the name when it is rebuilt.
    EXPECT_EQ(w->TriggerCombo->itemText(6), "Data 3");
    w->FillTriggerList();
    EXPECT_EQ(w->TriggerCombo->itemText(6), "Clock");
}

TEST_F(AnalyserElement, HotkeysStepTheCheckedClockList)
{
    EXPECT_EQ(element->ExtraList.size(), 10u);
    Press(1);   // "= T+": slower
    EXPECT_EQ(w->CB_Systemtakt->currentIndex(), 1);
    // Two steps back from entry 1 end at 0: the list stops at its first entry and neither wraps
    // nor goes to -1.
    Press(2);
    Press(2);
    EXPECT_EQ(w->CB_Systemtakt->currentIndex(), 0);
    Press(4);
    EXPECT_TRUE(w->RB_Time->isChecked());
    // The same action now moves the time base, because the step goes to the list of whichever
    // clock button is checked.
    Press(1);
    EXPECT_EQ(w->CB_TimeBase->currentIndex(), 1);
    Press(5);
    EXPECT_TRUE(w->RB_Ext->isChecked());
    Press(1);   // nothing with Ext
    EXPECT_EQ(w->CB_TimeBase->currentIndex(), 1);
    EXPECT_EQ(w->CB_Systemtakt->currentIndex(), 0);
    // Unlike the clock lists, the trigger wraps round: 10 is the last entry, and the next one is
    // 0.
    w->SetTriggerIndex(10);
    Press(7);
    EXPECT_EQ(w->TriggerIndex, 0);
    Press(6);
    EXPECT_FALSE(w->TriggerPositiv);
    Press(8);
    EXPECT_TRUE(w->TriggerArmed);
    Press(3);
    EXPECT_TRUE(w->RB_System->isChecked());
}

TEST_F(AnalyserElement, RunTimeStateHas24Keys)
{
    QTemporaryDir folder;
    TIniFile ini(folder.filePath("state.ini").toStdString());
    element->SetElementName("AN1");
    w->SetChannelName(5, "Ready");
    w->SetChannelColour(5, 0x0000FF);
    w->SetClockMode(2);
    w->CB_Systemtakt->setCurrentIndex(4);
    w->SetTriggerIndex(8);
    w->SetTriggerPositiv(false);
    element->SaveState(ini, "Main");
    // The section name joins the given prefix and the element's name, which is why the copy below
    // needs the same name to find its values.
    EXPECT_EQ(ini.ReadSection("Main.AN1").size(), 24u);
    EXPECT_TRUE(element->LoadState(ini, "Main", true));

    TFP_Analyser copy;
    copy.SetElementName("AN1");
    TMyAnalyser& c = *copy.Window;
    EXPECT_TRUE(copy.LoadState(ini, "Main", false));
    EXPECT_TRUE(c.RB_Ext->isChecked());
    EXPECT_FALSE(c.CB_Systemtakt->isEnabled());
    EXPECT_FALSE(c.CB_TimeBase->isEnabled());
    // With the external clock the list is disabled, yet its choice is still restored, so it is
    // there again when the system clock is chosen.
    EXPECT_EQ(c.CB_Systemtakt->currentIndex(), 4);
    EXPECT_EQ(c.ChannelName(5), "Ready");
    EXPECT_EQ(c.Strips[5]->Colour, 0x0000FFu);
    // Loading also rebuilds the trigger list: entry 8 is channel 5 and shows the loaded name
    // without a call to FillTriggerList.
    EXPECT_EQ(c.TriggerCombo->itemText(8), "Ready");
    EXPECT_EQ(c.TriggerIndex, 8);
    EXPECT_FALSE(c.TriggerPositiv);

    ini.DeleteKey("Main.AN1", "ChColour7");
    // With the last argument true, a single missing key is enough to make the result false.
    EXPECT_FALSE(element->LoadState(ini, "Main", true));
}

TEST_F(AnalyserElement, WebValuesChooseClockAndListsWithinTheirEntries)
{
    element->WebSetValue("K2");
    EXPECT_TRUE(w->RB_Ext->isChecked());
    EXPECT_FALSE(w->CB_Systemtakt->isEnabled());
    EXPECT_FALSE(w->CB_TimeBase->isEnabled());
    // The cases build on each other, so their order matters. A number past the end changes
    // nothing: S99 leaves 3, I7 and T11 are one beyond the last entry. "Sx" has no readable number
    // and counts as 0, so the system clock returns to entry 0. The unknown letter in "Z1" changes
    // nothing.
    const struct {
        const char* Value;
        Integer Sys, Time, Trigger;
    } cases[] = {{"S3", 3, 0, 0}, {"S99", 3, 0, 0}, {"I6", 3, 6, 0}, {"I7", 3, 6, 0},
                 {"T10", 3, 6, 10}, {"T11", 3, 6, 10}, {"Sx", 0, 6, 10}, {"Z1", 0, 6, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        element->WebSetValue(c.Value);
        EXPECT_EQ(w->CB_Systemtakt->currentIndex(), c.Sys);
        EXPECT_EQ(w->CB_TimeBase->currentIndex(), c.Time);
        EXPECT_EQ(w->TriggerIndex, c.Trigger);
    }
    element->WebSetValue("K1");
    EXPECT_TRUE(w->RB_Time->isChecked());
    element->WebSetValue("K7");
    EXPECT_TRUE(w->RB_Time->isChecked());

    element->SetElementName("AN1");
    element->RuntimeAdjustable = true;
    THtmlLines lines;
    element->WriteHtmlDetails(lines);
    // "K7" has left the time clock checked, so the page must mark K1 as selected and K2 not.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "<option VALUE=\"K1\"selected>Time"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "<option VALUE=\"K2\">Ext"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "</select> Clock mode</BR>"), lines.end());
    EXPECT_EQ(lines.back(), "</form>");
}

// ---- The component

class AnalyserComponent : public ElementComponentTest {
protected:
    // The classes and rows are registered before Place looks up the component by its class name.
    // ResetForStart comes last, once the ten inputs are wired, so the first step sees an edge only
    // if a test really raises or lowers an input.
    void SetUp() override
    {
        ResetGlobals();
        RegisterInstrumentClasses();
        RegisterRows(AnalyserRows());
        element = std::make_unique<TFP_Analyser>();
        component = Place<TBT_Analyser>("TBT_Analyser", 1000, 100);
        ASSERT_NE(component, nullptr);
        component->SetPanelElement(element.get());
        w = element->Window;
        source = Feed(component, 10);
        // Unconnected edge inputs read high: the clock and trigger start low.
        component->ResetForStart();
    }
    // The source calculates first so that the component sees the new levels within the same step.
    // In the other order each sample would lag one step behind SetInputs.
    void Step()
    {
        source->Calculate();
        component->Calculate();
    }
    // Puts bit n on input n, the trigger on input 8 and the external clock on input 9, as 5 for
    // high and 0 for low. Nothing reaches the component until the next Step. Leaving out trg or
    // ext pulls that line low, which can itself be a falling edge.
    void SetInputs(Byte bits, bool trg = false, bool ext = false)
    {
        for (Integer i = 0; i < 8; ++i)
            source->Values[std::size_t(i)] = (bits >> i) & 1 ? 5 : 0;
        source->Values[8] = trg ? 5 : 0;
        source->Values[9] = ext ? 5 : 0;
    }

    std::unique_ptr<TFP_Analyser> element;
    TBT_Analyser* component = nullptr;
    TMyAnalyser* w = nullptr;
    TBTTestSource* source = nullptr;
};

TEST_F(AnalyserComponent, PinsAndCaption)
{
    EXPECT_EQ(component->InputCount, 10);
    EXPECT_EQ(component->Inputs[8].Name, "|Trg");
    EXPECT_EQ(component->Inputs[9].Name, "|Ext");
    EXPECT_TRUE(component->NeedsTimerTick);
    EXPECT_EQ(QStringToAnsi(w->windowTitle()), "8-Kanal-Analyser [" + std::to_string(component->Number) + "]");
    component->SetNumber(7);
    EXPECT_EQ(QStringToAnsi(w->windowTitle()), "8-Kanal-Analyser [7]");
}

TEST_F(AnalyserComponent, LoopAtMaxSamplesEveryStepAndStartsAgainAtOnce)
{
    w->SetTriggerIndex(1);
    for (Integer i = 0; i < 100; ++i) {
        SetInputs(Byte(i));
        Step();
        // The step that starts the recording already takes sample 0, so the hundredth step, i =
        // 99, takes the last sample and ends it.
        EXPECT_EQ(w->Aufnahme, i < 99) << i;
    }
    for (Integer i = 0; i < 100; ++i)
        EXPECT_EQ(w->Strips[0]->Levels[std::size_t(i)], i & 1) << i;
    // Sample 64 carries the value 64, the first in the run with bit 6 set, so channel 6 goes high
    // exactly there.
    EXPECT_EQ(w->Strips[6]->Levels[64], 1);
    Step();
    EXPECT_TRUE(w->Aufnahme);
    EXPECT_EQ(component->Position, 1);
}

TEST_F(AnalyserComponent, SystemClockQuarterTakesEveryFourthStep)
{
    w->SetTriggerIndex(1);
    w->CB_Systemtakt->setCurrentIndex(2);
    Integer taken = 0;
    for (Integer step = 0; step < 40; ++step) {
        // A sample is recognised by the change of Position. With skip 3, 40 steps give 10 samples,
        // far from the 100 at which the position would start over.
        const Integer before = component->Position;
        Step();
        if (component->Position != before)
            ++taken;
    }
    EXPECT_EQ(taken, 10);
}

// A slow recording ended by a clock button leaves its step counter above the
// limit of a faster one: the next recording samples at once, then every
// limit + 1 steps.
TEST_F(AnalyserComponent, AFasterSystemClockAfterAnEndedRecordingSamples)
{
    // StepsBefore lies below the slow period, so no sample is taken yet, but above the fast limit.
    // In the second case the counter reaches 200 and the limit drops to 3. A test for equality
    // would then miss the limit, since the counter is already past it.
    const struct {
        const char* Name;
        int Slow, StepsBefore, Fast;
        Integer Limit;
    } cases[] = {{"999 steps, then every step", 9, 500, 0, 0},
                 {"399 steps, then every fourth", 8, 200, 2, 3},
                 {"19 steps, then every tenth", 4, 15, 3, 9}};
    for (const auto& c : cases) {
        component->ResetForStart();
        w->SetClockMode(0);
        w->CB_Systemtakt->setCurrentIndex(c.Slow);
        w->SetTriggerIndex(1);
        for (int i = 0; i < c.StepsBefore; ++i)
            Step();
        ASSERT_EQ(component->Position, 0) << c.Name;
        // Choosing the clock mode that is already set still ends the recording. The loop trigger
        // starts a new one on the next step.
        w->SetClockMode(0);   // the clock button ends the recording
        EXPECT_FALSE(w->Aufnahme) << c.Name;
        w->CB_Systemtakt->setCurrentIndex(c.Fast);
        Integer taken = 0;
        // Four periods hold exactly four samples, as the first comes at once: with limit 3 these
        // are steps 1, 5, 9 and 13 of 16.
        for (Integer step = 0; step < 4 * (c.Limit + 1); ++step) {
            const Integer before = component->Position;
            Step();
            taken += component->Position != before;
        }
        EXPECT_TRUE(w->Aufnahme) << c.Name;
        EXPECT_EQ(taken, 4) << c.Name;
    }
}

TEST_F(AnalyserComponent, TriggerOnARisingD3)
{
    w->SetTriggerIndex(6);
    // Channels 0 to 2 go high first and must not trigger, as entry 6 listens to channel 3 alone.
    // Then only channel 3 rises.
    SetInputs(0b0111);
    Step();
    EXPECT_FALSE(w->Aufnahme);
    SetInputs(0b1000);
    Step();
    EXPECT_TRUE(w->Aufnahme);
    // Another trigger source leaves the last level as it was.
    w->SetAufnahme(false);
    w->SetTriggerIndex(0);
    SetInputs(0);
    Step();
    EXPECT_TRUE(component->LastTrigger);
}

TEST_F(AnalyserComponent, TheTimeClockCountsTicksWhileRecording)
{
    w->SetTriggerIndex(1);
    w->SetClockMode(1);
    w->CB_TimeBase->setCurrentIndex(1);   // 0.1 s: two ticks a sample
    // This step only starts the recording. Ticks count from here on, so the two that follow make
    // up the first sample; the last Step has no new tick and must not take another.
    Step();
    EXPECT_TRUE(w->Aufnahme);
    EXPECT_EQ(component->Position, 0);
    component->TimerTick();
    Step();
    EXPECT_EQ(component->Position, 0);
    component->TimerTick();
    Step();
    EXPECT_EQ(component->Position, 1);
    Step();
    EXPECT_EQ(component->Position, 1);
}

TEST_F(AnalyserComponent, TheExternalClockSamplesOnFallingEdgesOnly)
{
    w->SetTriggerIndex(1);
    w->SetClockMode(2);
    // The level falls at the fourth and seventh entries, hence two samples. The leading false is
    // no edge, because the clock starts low after the reset.
    const bool ext[] = {false, true, true, false, false, true, false, true};
    Integer taken = 0;
    for (const bool level : ext) {
        SetInputs(0xFF, false, level);
        const Integer before = component->Position;
        Step();
        taken += component->Position != before;
    }
    EXPECT_EQ(taken, 2);
}

TEST_F(AnalyserComponent, ManualAndExternalTrigger)
{
    w->SetTriggerIndex(0);
    Step();
    EXPECT_FALSE(w->Aufnahme);
    // The click only arms the trigger. The next step starts the recording and uses the arming up,
    // so one click gives one recording.
    w->SB_Start->click();
    Step();
    EXPECT_TRUE(w->Aufnahme);
    EXPECT_FALSE(w->TriggerArmed);
    w->SetAufnahme(false);
    w->SetTriggerIndex(2);
    w->SetTriggerPositiv(false);
    // With the negative edge chosen, the rising trigger must be passed over; the fall in the next
    // step starts the recording.
    SetInputs(0, true);
    Step();
    EXPECT_FALSE(w->Aufnahme);
    SetInputs(0, false);
    Step();
    EXPECT_TRUE(w->Aufnahme);
}

// The raw settings block: where "Data 0" begins, the layout after it.
std::size_t BlockStart(const std::vector<Byte>& bytes)
{
    const std::string text(bytes.begin(), bytes.end());
    // A name is stored as a length byte followed by its characters. The literal is split because D
    // is a hex digit and would otherwise be read as part of the \x06 escape. The result is npos if
    // the name is not found.
    return text.find("\x06" "Data 0");
}

TEST_F(AnalyserComponent, WithoutAWindowTheRecordHasTheDefaultBlock)
{
    TTestBoard board;
    board.Place("TBT_Analyser", 100, 100);
    const std::vector<Byte> bytes = board.WriteToMemory();
    const std::size_t at = BlockStart(bytes);
    ASSERT_NE(at, std::string::npos);
    ASSERT_LE(at + 260, bytes.size());
    for (std::size_t k = 0; k < 8; ++k) {
        // Each name has a fixed slot of 31 bytes, one for the length and 30 for text, so name 2
        // begins at offset 62. Eight slots take 248 bytes, and the 12 after them complete the 260.
        EXPECT_EQ(bytes[at + 31 * k], 6);
        EXPECT_EQ(std::string(bytes.begin() + long(at + 31 * k + 1), bytes.begin() + long(at + 31 * k + 7)),
                  "Data " + std::to_string(k));
    }
    const std::vector<Byte> tail(bytes.begin() + long(at + 248), bytes.begin() + long(at + 260));
    EXPECT_EQ(tail, (std::vector<Byte>{1, 0, 0, 0, 0, 0, 0, 0, 40, 0, 40, 0}));
}

TEST_F(AnalyserComponent, ItsRecordKeepsTheWindowSettingsAlsoWithoutAWindow)
{
    // Forty characters don't fit the 30 of a name slot. The name is cut when stored, and the copy
    // must read back thirty.
    w->SetChannelName(0, std::string(40, 'x'));
    w->SetChannelName(4, "Ready");
    w->SetChannelColour(4, 0xFF00FF);
    w->SetClockMode(1);
    w->CB_TimeBase->setCurrentIndex(5);
    w->CB_Systemtakt->setCurrentIndex(9);
    w->SetTriggerIndex(7);
    w->SetTriggerPositiv(false);
    w->cb_Fill->setChecked(true);
    w->PrintHeadline = "Bus";
    const std::vector<Byte> bytes = t.WriteToMemory();
    TTestBoard copy;
    copy.ReadFromMemory(bytes);
    auto* read = dynamic_cast<TBT_Analyser*>(FindComponent(copy.Board(), "TBT_Analyser"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Names[0], std::string(30, 'x'));
    EXPECT_EQ(read->Names[4], "Ready");
    EXPECT_TRUE(read->TimeClock);
    EXPECT_FALSE(read->SysClock);
    EXPECT_EQ(read->TimeClockIndex, 5);
    EXPECT_EQ(read->SysClockIndex, 9);
    EXPECT_EQ(read->TriggerIndex, 7);
    EXPECT_TRUE(read->Fill);
    EXPECT_EQ(read->Colours[4], 0xFF00FFu);
    // The copy has no window, so these bytes come from the component's own fields. Equality shows
    // that loading and saving a board without opening the window loses none of the stored
    // settings.
    EXPECT_EQ(copy.WriteToMemory(), bytes);

    // The board's own element (one without a window) is given back at the end.
    IFP_Element* own = read->PanelElement;
    TFP_Analyser other;
    read->SetPanelElement(&other);
    TMyAnalyser& o = *other.Window;
    EXPECT_EQ(o.ChannelName(4), "Ready");
    EXPECT_EQ(o.Strips[4]->Colour, 0xFF00FFu);
    EXPECT_TRUE(o.RB_Time->isChecked());
    EXPECT_TRUE(o.CB_TimeBase->isEnabled());
    EXPECT_EQ(o.TriggerIndex, 7);
    EXPECT_EQ(o.TriggerCombo->itemText(4), "Data 1");
    EXPECT_TRUE(o.Strips[2]->Fill);
    EXPECT_TRUE(o.TriggerPositiv);   // the edge is not stored
    EXPECT_EQ(o.PrintHeadline, "Bus");
    // The window in other is declared after copy and so is destroyed first. Without this call the
    // component would be left pointing at an element that no longer exists.
    read->SetPanelElement(own);
}

} // namespace
