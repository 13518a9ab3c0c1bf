// The XY recorder element: a value Y plotted against a value X in the
// recorder chart, without a time axis. The x range is cut into one slot per
// pixel column of the plot; each column holds at most one point, so the plot
// is a curve y(x) at the plot's resolution. A yellow circle shows where the
// pen is. The owning component stores points, moves the pen and clears.
#pragma once

#include "panel/instruments/RecorderElement.h"

#include <functional>
#include <vector>

class QMenu;

class TFPXY : public TRecorderElement {
    ZK_CLASS(TFPXY, TRecorderElement)
public:
    static constexpr Integer HotkeyCount = 10;
    static constexpr Integer PenMarkerSize = 8;

    TFPXY();

    double XRangeLow = -10, XRangeHigh = 10;
    AnsiString XRangeUnit = "mV";
    double YRangeLow = -10, YRangeHigh = 10;
    AnsiString YRangeUnit = "mA";
    // One record per pixel column, X at the column's left edge and Y 0 while
    // the column is empty; SlotUsed tells which columns hold a point.
    std::vector<RecorderSample> Slots;
    std::vector<bool> SlotUsed;
    QWidget* PenMarker;
    QMenu* PopupMenu;
    // Asks the component to add its current point (the "= ADD" hotkey).
    std::function<void()> OnAddPoint;

    // Stores the point in its column: a point outside the x range, in a
    // column holding the same Y, or on a plot without width is ignored; a
    // plot of another width than the slots clears first.
    void AddPoint(double x, double y);
    // Every column and annotation emptied, the view reset.
    void Clear();
    void MovePenMarker(double x, double y);
    // The plot's width in pixels.
    Integer ColumnCount() const;
    double ColumnToX(Integer column) const;
    // -1 outside the x range (and for an x range of no width).
    Integer XToColumn(double x) const;
    void ExecuteCommand(Integer tag);

    // ---- Element
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    // The ranges, units, colours, hotkeys and hint; OK clears the plot.
    Integer EditProperties() override;
    void ClearContents() override;
    void SaveState(TCustomIniFile& file, const AnsiString& prefix) override;
    // Ranges and units; the stored points stay.
    bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) override;
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const override;

protected:
    void HotkeyPressed(THotkey* hotkey) override;
    void HotkeyReleased(THotkey* hotkey) override;
    void SizeChanged() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void LayoutParts();
    void RebuildTrace();
    void ShowUnits();
    void ApplyRanges();
};
