// The XY recorder: one point per pixel column and its edge cases, the clear
// at the next point after a resize, the pen marker, the settings sheet and
// what its OK clears, the run-time state keys, the record with its version
// gate, and the component's edges, hotkey and older three-input records.
#include "support/OldRecord.h"
#include "panel/instruments/BT_XY.h"
#include "panel/instruments/FP_XY.h"
#include "panel/instruments/InstrumentClasses.h"

#include "panel/elements/ElementComponentTest.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Serialises the element the way a saved panel would. Two elements with equal bytes hold the same
// stored state, which the round-trip test uses to compare a copy with its source.
std::vector<Byte> Record(TFP_Element& element)
{
    TMemoryStream stream;
    TWriter writer(stream);
    element.WriteData(stream, writer);
    // The writer buffers, so the bytes must be flushed before the stream is read; otherwise the
    // end of the record could be missing.
    writer.FlushBuffer();
    return stream.Bytes();
}

// Fixture with a recorder whose plot is exactly 200 columns wide, so with the default x range of
// -10 to 10 each column covers 0.1 and the expected columns can be worked out by hand.
class XYRecorder : public ElementComponentTest {
protected:
    void SetUp() override
    {
        ResetGlobals();
        RegisterInstrumentClasses();
        RegisterRows(XYRows());
        element = std::make_unique<TFPXY>();
        // A 200-column plot: the value axis and frame take the rest.
        element->SetBounds(0, 0, 400, 200);
        // The first SetBounds only measures. Each pixel of element width is one column, so taking
        // the surplus off the width leaves 200: with 340 columns at width 400, the surplus is 140
        // and the width becomes 260.
        const Integer extra = element->ColumnCount() - 200;
        element->SetBounds(0, 0, 400 - extra, 200);
        ASSERT_EQ(element->ColumnCount(), 200);
    }
    // The used columns and their points.
    std::vector<std::pair<Integer, RecorderSample>> Points() const
    {
        std::vector<std::pair<Integer, RecorderSample>> points;
        // Slots and SlotUsed run in parallel, indexed by pixel column. In a sample, Time carries
        // the x value and Value the y value.
        for (std::size_t i = 0; i < element->Slots.size(); ++i)
            if (element->SlotUsed[i])
                points.push_back({Integer(i), element->Slots[i]});
        return points;
    }

    std::unique_ptr<TFPXY> element;
};

TEST_F(XYRecorder, EachPointGoesToItsPixelColumn)
{
    // The column is (x + 10) / 0.1 rounded down: -5 gives 50 and 9.95 gives 199.5, so 199. The
    // upper limit 10 gives 200, one past the last column, and is dropped like the values outside
    // the range and NAN.
    const struct {
        double X;
        Integer Column;   // -1: ignored
    } cases[] = {{0, 100}, {-10, 0}, {10, -1}, {9.95, 199}, {-10.01, -1}, {10.5, -1}, {NAN, -1}, {-5, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.X);
        // Each case starts empty, so a point found afterwards can only come from this x.
        element->Clear();
        element->AddPoint(c.X, 1);
        const auto points = Points();
        if (c.Column < 0) {
            EXPECT_TRUE(points.empty());
        } else {
            ASSERT_EQ(points.size(), 1u);
            EXPECT_EQ(points[0].first, c.Column);
        }
    }
    EXPECT_DOUBLE_EQ(element->ColumnToX(100), 0.0);
    EXPECT_EQ(element->XToColumn(10), 200);   // on the range, beyond the columns
}

TEST_F(XYRecorder, TheSameColumnKeepsItsPointUnlessYChanges)
{
    element->AddPoint(1.0, 2.0);
    // 1.0 and 1.02 both fall in column 110. With an unchanged y the first point stays, including
    // its x; a new y replaces both values.
    element->AddPoint(1.02, 2.0);
    ASSERT_EQ(Points().size(), 1u);
    EXPECT_DOUBLE_EQ(Points()[0].second.Time, 1.0);
    element->AddPoint(1.02, 3.0);
    ASSERT_EQ(Points().size(), 1u);
    EXPECT_DOUBLE_EQ(Points()[0].second.Time, 1.02);
    EXPECT_DOUBLE_EQ(Points()[0].second.Value, 3.0);
    // The trace holds the used columns from left to right.
    element->AddPoint(-3, 1);
    // The points arrive as 1.02, -3, 5 but sit in columns 110, 70 and 150, so the trace must begin
    // with -3 whatever the order of arrival.
    element->AddPoint(5, 0);
    const auto& trace = element->Graph->Curves[0]->Points;
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_DOUBLE_EQ(trace[0]->Time, -3);
    EXPECT_DOUBLE_EQ(trace[2]->Time, 5);
}

TEST_F(XYRecorder, AWiderPlotClearsAtTheNextPointAndANarrowOneIgnoresPoints)
{
    element->AddPoint(1, 1);
    element->AddPoint(2, 2);
    // Resizing alone leaves the slots at their old count. The next AddPoint finds the different
    // column count, clears, and stores its point in slots of the new size.
    element->SetBounds(0, 0, element->width() + 40, 200);
    EXPECT_EQ(Points().size(), 2u);   // kept until the next point
    element->AddPoint(3, 3);
    EXPECT_EQ(Points().size(), 1u);
    EXPECT_EQ(element->Slots.size(), std::size_t(element->ColumnCount()));
    // No plot width or an x range of no width: no column for any point.
    element->XRangeHigh = element->XRangeLow;
    // The x lies exactly on both limits, so a mere range check would accept it; the zero width of
    // the range must be caught separately.
    element->AddPoint(element->XRangeLow, 1);
    EXPECT_EQ(element->XToColumn(element->XRangeLow), -1);
    // The range is made valid again so that the missing plot width is the only reason left to
    // ignore the point.
    element->XRangeHigh = 10;
    element->Graph->PlotPanel->resize(0, element->Graph->PlotPanel->height());
    element->AddPoint(0, 1);
    EXPECT_TRUE(Points().empty());
}

TEST_F(XYRecorder, ThePenMarkerSitsOnThePoint)
{
    element->MovePenMarker(0, 0);
    const QPoint centre = element->PenMarker->geometry().center();
    // The tolerance of one pixel is needed because a marker 8 pixels wide has no middle pixel, and
    // QRect::center rounds down.
    EXPECT_NEAR(centre.x(), element->Graph->Raster->ValueToX(0) + 2, 1);
    EXPECT_NEAR(centre.y(), element->Graph->Raster->ValueToY(0) + 2, 1);
    EXPECT_EQ(element->PenMarker->size(), QSize(8, 8));
    // Converting such values straight to an integer pixel position is undefined in C++, so they
    // have to be handled before the conversion.
    element->MovePenMarker(1e300, NAN);   // far off: out of sight, no overflow
    EXPECT_LT(element->PenMarker->y(), 0);
}

TEST_F(XYRecorder, TheSheetSetsRangesAndUnitsAndClearsThePlot)
{
    element->AddPoint(1, 1);
    // Opens the sheet with a hook that fills it in and presses OK or Cancel while EditProperties
    // is running. The hook must therefore exist before the call and live until it returns. The
    // result is 1 for OK and 2 for Cancel.
    const auto edit = [&](bool ok) {
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            EXPECT_EQ(dlg.Caption(), element->Hint());
            int range = 0, unit = 0;
            for (const auto& row : dlg.Props->Rows) {
                if (auto* r = dynamic_cast<TRangePropEditor*>(row->Editor)) {
                    // Rows are told apart by their order: the first range is x, the second y. The
                    // counter goes up only in the ToEdit line, so both fields of a row see the
                    // same number. The limits are typed with a decimal comma.
                    r->FromEdit->setText(range == 0 ? "0" : "-1,5");
                    r->ToEdit->setText(range++ == 0 ? "100" : "1,5");
                }
                // Other rows may use the same kind of editor, so the translated caption picks out
                // the unit rows.
                if (auto* e = dynamic_cast<TEditPropEditor*>(row->Editor); e && row->Caption == Translate("Einheit"))
                    e->Edit->setText(unit++ == 0 ? "Millimeter!" : "N");
            }
            QTest::mouseClick(ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        }});
        return element->EditProperties();
    };
    // Cancel comes first, with the same text typed in, to show that neither the range nor the
    // stored point changes before OK.
    EXPECT_EQ(edit(false), 2);
    EXPECT_EQ(Points().size(), 1u);
    EXPECT_DOUBLE_EQ(element->XRangeHigh, 10);
    EXPECT_EQ(edit(true), 1);
    EXPECT_TRUE(Points().empty());
    EXPECT_DOUBLE_EQ(element->XRangeLow, 0);
    EXPECT_DOUBLE_EQ(element->XRangeHigh, 100);
    EXPECT_DOUBLE_EQ(element->YRangeLow, -1.5);
    EXPECT_EQ(element->XRangeUnit, "Millimeter");   // cut to 10 characters
    EXPECT_EQ(element->Graph->TimeLabel->text(), "Millimeter");
    EXPECT_EQ(element->Graph->UnitLabel->text(), "N");
    EXPECT_DOUBLE_EQ(element->Graph->XScale->XMax, 100);
    element->AddPoint(50, 1);
    // The new range is in use: 50 on 0 to 100 over 200 columns is column 100, where the old range
    // would have ignored it.
    EXPECT_EQ(Points()[0].first, 100);
}

TEST_F(XYRecorder, StateKeysSetTheRangesAndKeepThePoints)
{
    QTemporaryDir folder;
    TIniFile file(folder.path().toStdString() + "/state.set");
    element->SetElementName("XY1");
    element->XRangeLow = -2;
    element->YRangeUnit = "bar";
    element->SaveState(file, "Panel");
    for (const char* key : {"yRangeLow", "yRangeHigh", "yRangeUnit", "xRangeLow", "xRangeHigh", "xRangeUnit"})
        EXPECT_TRUE(file.ValueExists("Panel.XY1", key)) << key;
    TFPXY other;
    other.SetElementName("XY1");
    other.SetBounds(0, 0, element->width(), element->height());
    // Stored before loading, so the count below shows that LoadState, unlike the sheet's OK, does
    // not clear the plot.
    other.AddPoint(1, 1);
    EXPECT_TRUE(other.LoadState(file, "Panel", true));
    EXPECT_TRUE(other.LoadState(file, "Panel", false));
    EXPECT_DOUBLE_EQ(other.XRangeLow, -2);
    EXPECT_EQ(other.Graph->UnitLabel->text(), "bar");
    // Counted by hand because Points() reads the fixture's element, not this one.
    EXPECT_EQ(std::count(other.SlotUsed.begin(), other.SlotUsed.end(), true), 1);
    // One missing key out of the six is enough for LoadState to report failure.
    file.DeleteKey("Panel.XY1", "xRangeUnit");
    EXPECT_FALSE(other.LoadState(file, "Panel", true));
}

TEST_F(XYRecorder, TheRecordKeepsRangesColoursAndLayoutFromVersion40)
{
    element->XRangeLow = -3;
    element->XRangeUnit = "cm";
    element->YRangeHigh = 42;
    // These values differ from the defaults, so a field that is skipped on reading shows up in the
    // copy.
    element->Graph->Raster->GridColor = 0x112233;
    element->Graph->PrintHeadline = "Kennlinie";
    element->Graph->PrintComment = {"a"};
    element->Graph->PrintSize = 90;
    const std::vector<Byte> bytes = Record(*element);
    {
        TMemoryStream stream(bytes);
        TReader reader(stream);
        TFPXY copy;
        copy.ReadData(stream, reader, 46);
        EXPECT_DOUBLE_EQ(copy.XRangeLow, -3);
        EXPECT_EQ(copy.Graph->TimeLabel->text(), "cm");
        EXPECT_EQ(copy.Graph->Raster->GridColor, 0x112233u);
        EXPECT_EQ(copy.Graph->PrintHeadline, "Kennlinie");
        EXPECT_EQ(copy.size(), element->size());
        // Writing the copy again also covers the stored fields that have no check of their own
        // here.
        EXPECT_EQ(Record(copy), bytes);
    }
    // Version 39 ends after the units (50 bytes of the element's own): the
    // colours and layout stay defaults.
    const std::vector<Byte> old39 = OldRecord(*element, 39, 50);
    TMemoryStream stream(old39);
    TReader reader(stream);
    TFPXY old;
    old.ReadData(stream, reader, 39);
    EXPECT_DOUBLE_EQ(old.YRangeHigh, 42);
    // The source element has 0x112233 and a print size of 90, so finding the defaults proves these
    // fields were not taken from the older record.
    EXPECT_EQ(old.Graph->Raster->GridColor, 0xC0C0C0u);
    EXPECT_EQ(old.Graph->PrintSize, 120);
}

TEST_F(XYRecorder, TheComponentAddsOnAddEdgesAndClearsOnResetFirst)
{
    auto* component = Place<TBTXY>("TBTXY", 1000, 100);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->Inputs[2].Name, "|Add");
    EXPECT_EQ(component->GetTypeName(), "X/Y-Schreiber");
    EXPECT_TRUE(component->NeedsTimerTick);
    component->SetPanelElement(element.get());
    TBTTestSource* source = Feed(component, 4);
    component->ResetForStart();
    // Sets x, y, |Add and |RST together. Both control inputs act on a falling edge, so a step with
    // 5 must come before the step with 0 that is to trigger something.
    const auto step = [&](double x, double y, double add, double rst) {
        source->Values = {x, y, add, rst};
        t.CalculateAll();
        t.CalculateAll();
    };
    step(1, 2, 5, 5);
    step(1, 2, 0, 5);   // |Add falls
    ASSERT_EQ(Points().size(), 1u);
    EXPECT_DOUBLE_EQ(Points()[0].second.Value, 2);
    step(3, 4, 0, 5);   // held low: nothing
    EXPECT_EQ(Points().size(), 1u);
    step(3, 4, 5, 5);
    // The order matters: adding before clearing would leave no point, and not clearing would leave
    // two, in columns 110 and 130. One point at x = 3 fits only clear, then add.
    step(3, 4, 0, 0);   // both fall: cleared, then the point
    ASSERT_EQ(Points().size(), 1u);
    EXPECT_DOUBLE_EQ(Points()[0].second.Time, 3);
    // The "= ADD" hotkey stores the current inputs.
    step(-4, 7, 5, 5);
    // Calling OnPress directly stands in for the key. |Add is high at this moment, so the second
    // point can come only from the hotkey.
    THotkey& hotkey = *element->Hotkeys[0];
    hotkey.ActionIndex = 2;
    hotkey.OnPress(&hotkey);
    EXPECT_EQ(Points().size(), 2u);
    component->TimerTick();
    EXPECT_NEAR(element->PenMarker->geometry().center().x(), element->Graph->Raster->ValueToX(-4) + 2, 1);
    // The points stay when the simulation stops.
    component->SimulationStopped();
    EXPECT_EQ(Points().size(), 2u);
    CheckPinCounts({{"TBTXY", 4, 0, false}, {"TBTXY", 5, 0, true}, {"TBTXY", 4, 1, true}});
}

TEST_F(XYRecorder, AnOlderThreeInputRecordGetsTheResetInput)
{
    TTestBoard source;
    TIOBauteil* old = source.Place("TBTXY", 100, 100);
    // Cutting the component to three inputs before writing produces the older record. The reset
    // input is the last one, so adding it on reading leaves the other three at their indexes.
    old->SetInputCount(3);
    TTestBoard copy;
    copy.ReadFromMemory(source.WriteToMemory());
    auto* read = dynamic_cast<TBTXY*>(FindComponent(copy.Board(), "TBTXY"));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->InputCount, 4);
    EXPECT_EQ(read->Inputs[3].Name, "|RST");
}

} // namespace
