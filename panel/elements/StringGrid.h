// The table element's grid: a grid of text cells with one fixed title row at
// the top, lines between the cells, columns the operator widens by dragging
// the title row's column edges, whole rows selected by a click and a vertical
// scroll bar only. Rows are kept in a double-ended queue: appending a row and
// dropping the first data row take constant time, and painting draws only
// the rows in view, so a table of 30,000 rows stays responsive.
#pragma once

#include "platform/Canvas.h"

#include <QAbstractScrollArea>

#include <deque>
#include <functional>
#include <vector>

class TMyStringGrid : public QAbstractScrollArea {
public:
    explicit TMyStringGrid(QWidget* parent = nullptr);

    std::function<void()> OnDblClick;
    // A right click at a point of the grid (in global coordinates).
    std::function<void(QPoint)> OnContextMenu;

    TFont Font;                    // the cells' font and text colour
    TColor Color = 0xFFFFFF;       // the cells' background
    TColor FixedColor = 0xFF00000F;   // the title row (button face)

    Integer RowCount() const { return static_cast<Integer>(rows_.size()); }
    // New rows are empty; at least the title row stays.
    void SetRowCount(Integer n);
    Integer ColCount() const { return static_cast<Integer>(widths_.size()); }
    // New columns are DefaultColWidth wide and empty.
    void SetColCount(Integer n);
    // The text of a cell; empty outside the grid.
    const AnsiString& Cell(Integer col, Integer row) const;
    // Outside the grid: ignored.
    void SetCell(Integer col, Integer row, const AnsiString& text);
    // Removes the row (the title row stays).
    void DeleteRow(Integer row);
    Integer ColWidth(Integer col) const;
    // Ignored for a column outside the grid; at least 1 pixel.
    void SetColWidth(Integer col, Integer width);
    Integer DefaultRowHeight() const { return rowHeight_; }
    void SetDefaultRowHeight(Integer height);
    // The first data row in view (at least 1).
    Integer TopRow() const { return topRow_; }
    void SetTopRow(Integer row);
    // The data rows that fit below the title row.
    Integer VisibleRowCount() const;
    // The selected row (0 without data rows).
    Integer Row() const { return selected_; }
    // The rows the last paint drew.
    Integer PaintedRows() const { return paintedRows_; }
    // The font's height in pixels of text "A" + 4, as a new default row height.
    Integer FontRowHeight() const;

    static constexpr Integer DefaultColWidth = 64;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void UpdateScrollBar();
    // The column whose right edge lies at x (within 3 pixels); -1 for none.
    Integer EdgeAt(Integer x) const;
    Integer RowAt(Integer y) const;

    std::deque<std::vector<AnsiString>> rows_;
    std::vector<Integer> widths_;
    Integer rowHeight_ = 18;
    Integer topRow_ = 1;
    Integer selected_ = 0;
    Integer paintedRows_ = 0;
    Integer sizing_ = -1;   // the column being widened
    Integer sizingStart_ = 0;
};
