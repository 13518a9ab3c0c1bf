// The Y(t) recorder's outside faces: the settings sheet (its sections, OK
// and Cancel), the run-time state keys with the rule after an import, the
// record's version gates, and the web page: the image map, the detail form,
// clicks and untrusted form values.
#include "platform/Utf8Literal.h"
#include "support/OldRecord.h"
#include "panel/instruments/FP_Graf.h"
#include "panel/instruments/FP_XY.h"
#include "panel/framework/PreviewDlg.h"
#include "panel/instruments/YT_Control.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "panel/framework/PanelGlobals.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// Checks the Y(t) recorder through the ways it is reached from outside: its settings sheet, saved
// state keys, stored records, web page and print preview. Most tests work on one fresh recorder
// named YT1 and compare its public fields, axes and curves after each step. Sheet tests pass a
// function that changes rows while the sheet is open and then press OK or Cancel. The bytes of a
// record serve both as a snapshot for comparison and as input for a second recorder, which shows
// what was really stored.
std::vector<Byte> Record(TFP_Element& element)
{
    TMemoryStream stream;
    TWriter writer(stream);
    element.WriteData(stream, writer);
    writer.FlushBuffer();
    return stream.Bytes();
}

class RecorderSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        element = std::make_unique<TFPGraf>();
        element->SetBounds(0, 0, 520, 300);
        // SaveState puts its keys into the section FP.YT1, made of the prefix and this name, so a
        // second element must carry the same name to load them.
        element->SetElementName("YT1");
        element->show();
    }
    void TearDown() override
    {
        // The element goes first, while the globals still have the values it was used with.
        element.reset();
        ResetGlobals();
    }
    // The sheet with a change made to its rows, closed with OK or Cancel.
    Integer Edit(const std::function<void(TDefault_Dlg&)>& change, bool ok, std::vector<AnsiString>* captions = nullptr)
    {
        // The hook must exist before EditProperties is called, since the sheet opens and closes
        // inside that call. Captions are collected before the change runs, so they show the sheet
        // as it opened. The result is 1 after OK and 2 after Cancel.
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            if (captions)
                for (const auto& row : dlg.Props->Rows)
                    captions->push_back(row->Caption);
            change(dlg);
            QTest::mouseClick(ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        }});
        return element->EditProperties();
    }
    // Finds an editor by caption and type together, because a caption alone is not unique:
    // "Bereich" is a heading and also a range row. Rows whose editor is absent or of another type
    // do not count towards skip. Without a match the test is marked failed and null is returned,
    // so callers name only rows the sheet has.
    template <class E>
    static E* Row(TDefault_Dlg& dlg, const AnsiString& caption, int skip = 0)
    {
        for (const auto& row : dlg.Props->Rows)
            if (row->Caption == caption)
                if (auto* editor = dynamic_cast<E*>(row->Editor); editor && skip-- == 0)
                    return editor;
        ADD_FAILURE() << "no row " << caption;
        return nullptr;
    }

    std::unique_ptr<TFPGraf> element;
};

TEST_F(RecorderSettings, TheSheetHasItsNineSectionsInOrder)
{
    std::vector<AnsiString> captions;
    // An empty change and Cancel: the sheet is opened only to read its captions.
    Edit([](TDefault_Dlg&) {}, false, &captions);
    const std::vector<AnsiString> headings = {"Bereich",     "Zeitbasis", "Farbe",   "Stiftbreite", "Farbe",
                                              "Export",      "Import",    "Hotkeys", "Optionen"};
    std::vector<AnsiString> found;
    // The captions are reduced to the headings in the order met. A heading found twice in a row
    // counts once, except "Farbe", which is expected in two sections.
    for (const AnsiString& caption : captions)
        if (std::find(headings.begin(), headings.end(), caption) != headings.end() &&
            (found.empty() || found.back() != caption || caption == "Farbe"))
            found.push_back(caption);
    // "Bereich" is both a heading and its range row.
    found.erase(std::unique(found.begin(), found.end(),
                            [](const AnsiString& a, const AnsiString& b) { return a == b && a == "Bereich"; }),
                found.end());
    EXPECT_EQ(found, headings);
    // The literals are split after the escapes because a hex escape takes every hex digit that
    // follows: the f of "fix" and the b of "berschreiben" would otherwise become part of the
    // number.
    for (const char* row : {"Abtastrate", "Anzeige", "Zeitfenster [s]", "Kanal 4", "Dateipr\xE4" "fix",
                            "Datei \xFC" "berschreiben", "Datei", "Hotkey 10", "Soft-Scrolling", "Auto-Zoom",
                            "Hinweistext"})
        EXPECT_NE(std::find(captions.begin(), captions.end(), row), captions.end()) << row;
}

TEST_F(RecorderSettings, OkAppliesTheRowsAndCancelKeepsEverything)
{
    // Two samples on the first channel show later whether the recording was kept (Cancel) or
    // cleared (OK with a new sampling rate).
    element->AddSample(0, 0, 1);
    element->AddSample(0, 0.1, 2);
    // The same change is used for both runs, so the only difference between them is the button.
    const auto change = [&](TDefault_Dlg& dlg) {
        auto* range = Row<TRangePropEditor>(dlg, "Bereich");
        // One limit is typed with a decimal comma and the other with a point; both must be
        // understood, as -2.5 and 7.5.
        range->FromEdit->setText("-2,5");
        range->ToEdit->setText("7.5");
        Row<TEditPropEditor>(dlg, "Einheit")->Edit->setText("Kilopascal");   // 10 characters
        Row<TComboPropEditor>(dlg, "Anzeige")->Combo->setCurrentIndex(1);
        Row<TComboPropEditor>(dlg, "Abtastrate")->Combo->setCurrentIndex(5);
        Row<TEditPropEditor>(dlg, "Zeitfenster [s]")->Edit->setText("5");
        Row<TSpinPropEditor>(dlg, "Kanal 2")->Spin->SetValue(4);
        Row<TEditPropEditor>(dlg, "Dateipr\xE4" "fix")->Edit->setText("Lauf");
        Row<TCheckPropEditor>(dlg, "Auto-Zoom")->Check->setChecked(true);
    };
    const std::vector<Byte> before = Record(*element);
    EXPECT_EQ(Edit(change, false), 2);
    // Comparing the whole record catches a change in any stored field, not just in those checked
    // one by one below.
    EXPECT_EQ(Record(*element), before);
    EXPECT_DOUBLE_EQ(element->YRangeLow, -10);
    EXPECT_EQ(element->Channels[0].size(), 2u);

    EXPECT_EQ(Edit(change, true), 1);
    EXPECT_DOUBLE_EQ(element->YRangeLow, -2.5);
    EXPECT_DOUBLE_EQ(element->YRangeHigh, 7.5);
    EXPECT_EQ(element->YRangeUnit, "Kilopascal");
    EXPECT_EQ(element->Graph->UnitLabel->text(), "Kilopascal");
    // "Absolut": time of day at once.
    EXPECT_EQ(element->Graph->TimeMode(), tmUhrzeit);
    // A changed sampling entry applies at once and clears the samples.
    EXPECT_EQ(element->TimebaseIndex, 5);
    // Entry 5 of the sampling table stands for 0.05 seconds.
    EXPECT_DOUBLE_EQ(element->SampleInterval, 0.05);
    EXPECT_TRUE(element->Channels[0].empty());
    EXPECT_DOUBLE_EQ(element->TimeWindow, 5);
    // The time window of 5 seconds becomes the visible x range, 0 to 5.
    EXPECT_DOUBLE_EQ(element->Graph->XScale->XMin, 0);
    EXPECT_DOUBLE_EQ(element->Graph->XScale->XMax, 5);
    EXPECT_DOUBLE_EQ(element->Graph->YScale->YMin, -2.5);
    // The sheet counts channels from 1 and the array from 0, so "Kanal 2" is Curves[1].
    EXPECT_EQ(element->Graph->Curves[1]->PenWidth, 4);
    EXPECT_EQ(element->FilePrefix, "Lauf");
    EXPECT_TRUE(element->Graph->AutoZoom);

    Edit([&](TDefault_Dlg& dlg) { Row<TEditPropEditor>(dlg, "Einheit")->Edit->setText("Millivolt je Sekunde"); },
         true);
    // Cut to ten characters: "Millivolt" has nine, so the space after it is the tenth and is kept.
    EXPECT_EQ(element->YRangeUnit, "Millivolt ");
}

// The unit takes 10 characters of every script as they are typed, one more
// is refused, and the record gives back what OK kept.
TEST_F(RecorderSettings, TheUnitTakesTenCharactersOfEveryScript)
{
    // The letters need between one and four bytes in UTF-8, and U+1F600 takes two QChars. Ten of
    // those are 20 QChars, so a limit counted in QChars or bytes would stop too early.
    for (const char* letter : {"\u011B", "\u0142", "\u03C9", "\u043F", "\u05E9", "\u4E2D", "\U0001F600", "a"}) {
        const QString one = QString::fromUtf8(letter);
        SCOPED_TRACE(one.toStdString());
        Edit(
            [&](TDefault_Dlg& dlg) {
                QLineEdit* edit = Row<TEditPropEditor>(dlg, "Einheit")->Edit;
                edit->clear();
                // Eleven presses for ten places: the last one must leave the text as it is.
                for (int k = 0; k < 11; ++k) {
                    // The character travels as the event's text with key code 0, so no keyboard
                    // layout is needed for any script. Typing is used because setText would not go
                    // through the handling of keys.
                    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, one);
                    QCoreApplication::sendEvent(edit, &press);
                }
            },
            true);
        EXPECT_EQ(AnsiToQString(element->YRangeUnit).toStdString(), one.repeated(10).toStdString());
        TFPGraf copy;
        TMemoryStream stream(Record(*element));
        TReader reader(stream);
        // Reading back shows that the record does not shorten the unit either, even where ten
        // characters take 40 bytes in UTF-8.
        copy.ReadData(stream, reader, 46);
        EXPECT_EQ(AnsiToQString(copy.YRangeUnit).toStdString(), one.repeated(10).toStdString());
    }
}

// "Anzeige" shows the time mode less one; an OK keeps a mode the row does not
// list (plain numbers from a graph file).
TEST_F(RecorderSettings, TheDisplayRowKeepsTheTimeModeOnAnUnchangedOk)
{
    // -1 is a combo box's index for no selection: plain numbers have no entry in the row, and OK
    // must not turn that into one of the listed modes.
    const struct {
        Byte Mode;
        Integer Shown;
    } cases[] = {{tmNone, -1}, {tmZeit, 0}, {tmUhrzeit, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        element->Graph->SetTimeMode(c.Mode);
        // Starts at a value no combo box returns, so a handler that never ran cannot pass for "no
        // selection".
        Integer shown = -2;
        Edit([&](TDefault_Dlg& dlg) { shown = Row<TComboPropEditor>(dlg, "Anzeige")->Combo->currentIndex(); }, true);
        EXPECT_EQ(shown, c.Shown);
        EXPECT_EQ(element->Graph->TimeMode(), c.Mode);
    }
}

TEST_F(RecorderSettings, StateKeysAndTheRuleAfterAnImport)
{
    QTemporaryDir folder;
    TIniFile file(folder.path().toStdString() + "/panel.set");
    // These values differ from those of a fresh recorder, such as -10 for the lower limit, so the
    // second element can only get them from the file.
    element->YRangeLow = -1;
    element->YRangeUnit = "A";
    element->TimebaseIndex = 9;
    element->Graph->SoftScrolling = false;
    element->SetBedienteilSichtbar(false);
    element->SaveState(file, "FP");
    for (const char* key : {"yRangeLow", "yRangeHigh", "yRangeUnit", "TimebaseIndex", "Softscroll", "Autozoom", "Controls"})
        EXPECT_TRUE(file.ValueExists("FP.YT1", key)) << key;

    TFPGraf other;
    other.SetElementName("YT1");
    other.SetBounds(0, 0, 520, 300);
    // With true as its last argument LoadState only reports whether the file is complete; the
    // lower limit is still -10 further down.
    EXPECT_TRUE(other.LoadState(file, "FP", true));
    // Right after an import the loaded view stays once.
    other.ImportLoaded = true;
    // This load succeeds but applies nothing: it uses up the ImportLoaded flag and leaves the
    // limit at -10. Only the next call takes over the -1 from the file.
    EXPECT_TRUE(other.LoadState(file, "FP", false));
    EXPECT_FALSE(other.ImportLoaded);
    EXPECT_DOUBLE_EQ(other.YRangeLow, -10);
    EXPECT_TRUE(other.LoadState(file, "FP", false));
    EXPECT_DOUBLE_EQ(other.YRangeLow, -1);
    EXPECT_EQ(other.Graph->UnitLabel->text(), "A");
    EXPECT_EQ(other.TimebaseIndex, 9);
    // Entry 9 stands for one second, and loading the state sets the interval along with the index.
    EXPECT_DOUBLE_EQ(other.SampleInterval, 1.0);
    EXPECT_FALSE(other.Graph->SoftScrolling);
    EXPECT_FALSE(other.BedienteilSichtbar);
    EXPECT_DOUBLE_EQ(other.Graph->YScale->YMin, -1);
    // A state that lacks one key is reported as incomplete. Each key gets a file of its own, so
    // the other one is present in each round.
    for (const char* key : {"Controls", "yRangeLow"}) {
        TIniFile partial(folder.path().toStdString() + "/" + key + ".set");
        element->SaveState(partial, "FP");
        partial.DeleteKey("FP.YT1", key);
        EXPECT_FALSE(other.LoadState(partial, "FP", true)) << key;
    }
}

TEST_F(RecorderSettings, OldRecordsKeepTheDefaultsOfWhatTheyDoNotHold)
{
    // Apart from the sampling index these values differ from the defaults, so each result below
    // tells whether the field came from the record or was left alone.
    element->TimebaseIndex = 0;
    element->Graph->Curves[0]->Color = 0x010203;
    element->TimeWindow = 7;
    element->Graph->PrintSize = 80;
    // The element's own fields: items 1 to 8 take 36 bytes, the time window
    // at the end is a Float of 11.
    const std::size_t all = OldRecord(*element, 46, SIZE_MAX).size() - OldRecord(*element, 46, 0).size();
    // The version tells ReadData which fields to expect and OwnBytes cuts the record to match, so
    // the two must agree. The stored sampling index is 0 in every case: version 2 reads it as
    // entry 6, the later ones as entry 0.
    const struct {
        Byte Version;
        std::size_t OwnBytes;
        Integer Timebase;
        TColor Colour;
        Integer PrintSize;
        double TimeWindow;
    } cases[] = {
        {2, 36, 6, 0x0000FF, 120, 0},             // counted from "100 ms"
        {39, 36, 0, 0x0000FF, 120, 0},            // colours, options and print settings stay defaults
        {40, all - 11, 0, 0x010203, 80, 0},       // no time window yet
        {41, all, 0, 0x010203, 80, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Version));
        const std::vector<Byte> bytes = OldRecord(*element, c.Version, c.OwnBytes);
        TMemoryStream stream(bytes);
        TReader reader(stream);
        // A new recorder for each case, so fields the record does not hold show their defaults and
        // not values from the case before.
        TFPGraf copy;
        copy.ReadData(stream, reader, c.Version);
        EXPECT_EQ(copy.TimebaseIndex, c.Timebase);
        EXPECT_EQ(copy.Graph->Curves[0]->Color, c.Colour);
        EXPECT_EQ(copy.Graph->PrintSize, c.PrintSize);
        EXPECT_DOUBLE_EQ(copy.TimeWindow, c.TimeWindow);
    }
}

TEST_F(RecorderSettings, TheWebMapListsTheButtonsWhileTheBarIsShown)
{
    THtmlLines lines;
    element->WriteHtmlBody(lines);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("<img src=\"/TempFiles/", 0), 0u);
    EXPECT_NE(lines[0].find("usemap=\"#"), AnsiString::npos);
    EXPECT_EQ(lines.back(), "</map>");
    EXPECT_EQ(lines.size(), 2u + 11u + 2u + 1u);
    EXPECT_NE(lines[2].find("Action=6"), AnsiString::npos);
    EXPECT_NE(lines[lines.size() - 3].find("Action=16"), AnsiString::npos);
    // The closing quote belongs to the search text; without it Action=16 would match as well.
    EXPECT_NE(lines[lines.size() - 2].find("Action=1\""), AnsiString::npos);
    element->SetBedienteilSichtbar(false);
    lines.clear();
    element->WriteHtmlControls(lines);
    EXPECT_EQ(lines.size(), 2u + 2u + 1u);   // the corner button and the element
}

TEST_F(RecorderSettings, WebClicksRunTheButtonsAndTheFormChoosesTheEntry)
{
    std::string events;
    // Each handler adds its own letter, so the string shows which callbacks ran and in which
    // order.
    element->OnRecord = [&] { events += "R"; };
    element->OnStop = [&] { events += "S"; };
    element->WebAction(6);
    element->WebAction(7);
    EXPECT_EQ(events, "RS");
    const double span = element->Graph->YScale->YMax - element->Graph->YScale->YMin;
    // Action 4 zooms in on the y axis: the span is halved.
    element->WebAction(4);
    EXPECT_DOUBLE_EQ(element->Graph->YScale->YMax - element->Graph->YScale->YMin, span / 2);
    // Action 16 is the corner button of the image map; here it hides the bar.
    element->WebAction(16);
    EXPECT_FALSE(element->BedienteilSichtbar);

    THtmlLines lines;
    element->WriteHtmlDetails(lines);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "<form action=\"/Submit\">"), lines.end());
    // The option is looked for in all lines because its position is not fixed. T19 is the last
    // entry the form may offer, as T20 is refused below.
    bool option19 = false;
    for (const AnsiString& line : lines)
        option19 |= line.find("\"T19\"") != AnsiString::npos;
    EXPECT_TRUE(option19);
    EXPECT_EQ(lines.back(), "</form>");

    const double interval = element->SampleInterval;
    element->WebSetValue("T5");
    EXPECT_EQ(element->TimebaseIndex, 5);
    // The index and the bar's combo box must move together, whichever side the choice comes from.
    EXPECT_EQ(element->ControlBar->TB_Combo->currentIndex(), 5);
    EXPECT_DOUBLE_EQ(element->SampleInterval, interval);   // applied at the next REC
    // An entry outside the table or a value without the letter changes
    // nothing; a number that does not convert chooses entry 0.
    const struct {
        const char* Value;
        Integer Index;
    } values[] = {{"T20", 5}, {"T-1", 5}, {"X3", 5}, {"", 5}, {"t3", 5},
                  {"Tx", 0}, {"T", 0}, {"T5.5", 0}, {"T99999999999", 0}};
    for (const auto& c : values) {
        // Brings the index back to 5 before each value, so "unchanged" is seen as 5 and "entry 0"
        // as 0, independent of the case before. T-1 converts but lies outside the table and
        // changes nothing, while T99999999999 is too large for a 32-bit number and chooses entry
        // 0.
        element->WebSetValue("T5");
        element->WebSetValue(c.Value);
        EXPECT_EQ(element->TimebaseIndex, c.Index) << c.Value;
        EXPECT_EQ(element->ControlBar->TB_Combo->currentIndex(), c.Index) << c.Value;
    }
}

// The sheet, the print preview and an XY plot in each language (pictures
// under ZK_LOOK_DIR when it is set).
TEST_F(RecorderSettings, SheetPreviewAndPlotSpeakEachLanguage)
{
    const QString look = qEnvironmentVariable("ZK_LOOK_DIR");
    const struct {
        Byte Language;
        const char* Timebase;
        const char* Preview;
    } cases[] = {{0, "Zeitbasis", "Schreiber-Druckvorschau"}, {1, "Time base", "Preview"}, {2, "Base de temps", "Vue pr\xc3\xa9liminaire"_utf8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Language));
        // Set before the recorder is built, so texts made during construction are in this language
        // too.
        LanguageIndex = c.Language;
        TFPGraf recorder;
        recorder.SetBounds(0, 0, 520, 300);
        // Two channels with 300 samples each, 0.1 seconds apart, fill the time from 0 to 29.9
        // seconds.
        for (int i = 0; i < 300; ++i) {
            recorder.AddSample(0, 0.1 * i, 6 * std::sin(i / 15.0));
            recorder.AddSample(1, 0.1 * i, 3 * std::cos(i / 25.0) - 2);
        }
        recorder.ZoomAll();
        recorder.Graph->PrintHeadline = "Versuch";
        recorder.Graph->PrintComment = {"Linie 1", "Linie 2"};
        std::vector<AnsiString> captions;
        // Two handlers in the order the dialogs open: EditProperties brings the settings sheet,
        // PrintWithPreview the preview. Each casts its form without a check, so swapping those two
        // calls would break the casts.
        TFormHook hook({[&](TModalForm& form) {
                            auto& dlg = static_cast<TDefault_Dlg&>(form);
                            for (const auto& row : dlg.Props->Rows)
                                captions.push_back(row->Caption);
                            if (!look.isEmpty()) {
                                dlg.resize(dlg.width(), 900);
                                // The resize has to be worked through before grab(), or the
                                // picture could show the old layout.
                                QCoreApplication::processEvents();
                                dlg.grab().save(look + "/yt-settings-" + QString::number(c.Language) + ".png");
                            }
                        },
                        [&](TModalForm& form) {
                            auto& preview = static_cast<TPreviewDlg&>(form);
                            EXPECT_EQ(preview.windowTitle(), QString::fromUtf8(c.Preview));
                            if (!look.isEmpty()) {
                                preview.resize(700, 520);
                                preview.show();
                                QCoreApplication::processEvents();
                                preview.grab().save(look + "/preview-" + QString::number(c.Language) + ".png");
                                recorder.grab().save(look + "/yt-element-" + QString::number(c.Language) + ".png");
                            }
                        }});
        recorder.EditProperties();
        recorder.Graph->PrintWithPreview();
        EXPECT_NE(std::find(captions.begin(), captions.end(), AnsiString(c.Timebase)), captions.end());
        for (const AnsiString& caption : captions)
            EXPECT_EQ(caption.find("???"), AnsiString::npos) << caption;

        TFPXY xy;
        xy.SetBounds(0, 0, 320, 192);
        for (int i = -100; i < 100; ++i)
            xy.AddPoint(i / 10.0, 8 * std::sin(i / 15.0));
        // Puts the pen on the last point drawn: i = 99 gives x = 9.9 and the same sine.
        xy.MovePenMarker(9.9, 8 * std::sin(99 / 15.0));
        std::vector<AnsiString> xyCaptions;
        TFormHook xyHook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            for (const auto& row : dlg.Props->Rows)
                xyCaptions.push_back(row->Caption);
            if (!look.isEmpty()) {
                dlg.resize(dlg.width(), 700);
                QCoreApplication::processEvents();
                dlg.grab().save(look + "/xy-settings-" + QString::number(c.Language) + ".png");
            }
        }});
        xy.EditProperties();
        for (const AnsiString& caption : xyCaptions)
            EXPECT_EQ(caption.find("???"), AnsiString::npos) << caption;
        if (!look.isEmpty())
            xy.grab().save(look + "/xy-element-" + QString::number(c.Language) + ".png");
    }
    // The loop ends with language 2; the index goes back to 0 before the fixture's own element is
    // torn down.
    LanguageIndex = 0;
}

} // namespace
