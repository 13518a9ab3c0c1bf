/*
 * Shows a table of texts with a fixed heading row and scrolling data rows, and lets the mouse
 * select a row or drag a column's width. Row 0 of rows_ is the heading, and each row holds as many
 * cells as widths_ has entries. topRow_ is the first data row on view; the scroll bar holds the
 * same position counted from 0, and UpdateScrollBar and scrollContentsBy keep the two in step.
 * Changes to the cells or sizes only request a repaint, and paintEvent draws everything from the
 * current state.
 */
#include "panel/elements/StringGrid.h"

#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/Fonts.h"
#include "panel/elements/FP_Schalter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// Cell returns a reference, so an index out of range needs an object that outlives the call.
const AnsiString NoText;

} // namespace

TMyStringGrid::TMyStringGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    // VisibleRowCount relies on there being no frame and no horizontal scroll bar.
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, moves arrive only while a button is held, and the sizing cursor would not
    // appear over an edge.
    viewport()->setMouseTracking(true);
    Font.Name = ArialFamily;
    Font.Height = -11;   // 8 points
    Font.Color = 0;
    // The rows must exist before SetColCount, which gives each of them its cells.
    rows_.assign(2, {});
    SetColCount(2);
}

void TMyStringGrid::SetRowCount(Integer n)
{
    n = std::max(n, 1);
    rows_.resize(static_cast<std::size_t>(n), std::vector<AnsiString>(widths_.size()));
    selected_ = std::min(selected_, n - 1);
    // The inner max keeps the upper bound at 1 or more when only the heading is left; std::clamp
    // is undefined for an upper bound below the lower.
    topRow_ = std::clamp(topRow_, 1, std::max(n - 1, 1));
    UpdateScrollBar();
    viewport()->update();
}

void TMyStringGrid::SetColCount(Integer n)
{
    n = std::max(n, 1);
    widths_.resize(static_cast<std::size_t>(n), DefaultColWidth);
    for (auto& row : rows_)
        row.resize(widths_.size());
    viewport()->update();
}

const AnsiString& TMyStringGrid::Cell(Integer col, Integer row) const
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount())
        return NoText;
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void TMyStringGrid::SetCell(Integer col, Integer row, const AnsiString& text)
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount())
        return;
    rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = text;
    viewport()->update();
}

void TMyStringGrid::DeleteRow(Integer row)
{
    // The heading cannot be deleted.
    if (row < 1 || row >= RowCount())
        return;
    rows_.erase(rows_.begin() + row);
    // The selection keeps its row number: deleting selected row 3 of 0..4 selects the former row
    // 4, and deleting the last row selects the new last one.
    selected_ = std::min(selected_, RowCount() - 1);
    topRow_ = std::clamp(topRow_, 1, std::max(RowCount() - 1, 1));
    UpdateScrollBar();
    viewport()->update();
}

Integer TMyStringGrid::ColWidth(Integer col) const
{
    // mousePressEvent relies on 0 for column -1.
    return col >= 0 && col < ColCount() ? widths_[static_cast<std::size_t>(col)] : 0;
}

void TMyStringGrid::SetColWidth(Integer col, Integer width)
{
    if (col < 0 || col >= ColCount())
        return;
    // At least one pixel, however far left an edge is dragged.
    widths_[static_cast<std::size_t>(col)] = std::max(width, 1);
    viewport()->update();
}

void TMyStringGrid::SetDefaultRowHeight(Integer height)
{
    // Never 0, because the row calculations divide by it.
    rowHeight_ = std::clamp(height, 1, 1000);
    UpdateScrollBar();
    viewport()->update();
}

Integer TMyStringGrid::FontRowHeight() const
{
    return QFontMetrics(ButtonQFont(Font)).height() + 4;
}

Integer TMyStringGrid::VisibleRowCount() const
{
    // The grid's own height: the viewport of a hidden grid is laid out only
    // when the grid is shown, and it is as high as the grid (no frame, no
    // horizontal scroll bar).
    return std::max((height() - rowHeight_) / rowHeight_, 0);
}

void TMyStringGrid::SetTopRow(Integer row)
{
    topRow_ = std::clamp(row, 1, std::max(RowCount() - 1, 1));
    UpdateScrollBar();
    viewport()->update();
}

void TMyStringGrid::UpdateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const Integer dataRows = RowCount() - 1;
    const Integer visible = std::max(VisibleRowCount(), 1);
    // Otherwise setRange could trim the old value and, through scrollContentsBy, overwrite topRow_
    // before setValue uses it.
    const QSignalBlocker block(bar);
    // With 10 data rows and 4 visible the maximum is 6, which puts row 7 on top and row 10 last.
    bar->setRange(0, std::max(dataRows - visible, 0));
    bar->setPageStep(visible);
    bar->setValue(topRow_ - 1);
}

void TMyStringGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
}

void TMyStringGrid::scrollContentsBy(int, int)
{
    // The deltas are ignored, since the bar's value already gives the row: value 0 is row 1.
    topRow_ = std::clamp(verticalScrollBar()->value() + 1, 1, std::max(RowCount() - 1, 1));
    viewport()->update();
}

void TMyStringGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QFont font = ButtonQFont(Font);
    painter.setFont(font);
    const QColor background = ColorToQColor(Color), fixed = ColorToQColor(FixedColor);
    const QColor lines = ColorToQColor(0xC0C0C0), ink = ColorToQColor(Font.Color);
    const QColor selection = ColorToQColor(clHighlight), selectedInk = ColorToQColor(clHighlightText);
    const Integer w = viewport()->width(), h = viewport()->height();
    painter.fillRect(0, 0, w, h, background);

    auto paintRow = [&](Integer row, Integer y) {
        const auto& cells = rows_[static_cast<std::size_t>(row)];
        const bool selectedRow = row != 0 && row == selected_;
        Integer x = 0;
        for (std::size_t c = 0; c < widths_.size() && x < w; ++c) {
            const Integer cw = widths_[c];
            // One pixel is left free at the right and at the bottom for the grid lines.
            const QRect cell(x, y, cw - 1, rowHeight_ - 1);
            painter.fillRect(cell, row == 0 ? fixed : selectedRow ? selection : background);
            painter.setPen(selectedRow ? selectedInk : ink);
            painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             AnsiToQString(cells[c]));
            painter.fillRect(x + cw - 1, y, 1, rowHeight_, row == 0 ? Qt::black : lines);
            x += cw;
        }
        painter.fillRect(0, y + rowHeight_ - 1, std::min(x, w), 1, row == 0 ? Qt::black : lines);
    };

    paintRow(0, 0);
    Integer painted = 1;
    // Includes a row cut off at the bottom: with rows of 20 and a height of 110, rows start at 20,
    // 40, 60, 80 and 100, so painted reaches 6 with the heading.
    for (Integer row = topRow_, y = rowHeight_; row < RowCount() && y < h; ++row, y += rowHeight_, ++painted)
        paintRow(row, y);
    paintedRows_ = painted;
}

Integer TMyStringGrid::EdgeAt(Integer x) const
{
    Integer right = 0;
    for (Integer c = 0; c < ColCount(); ++c) {
        right += widths_[static_cast<std::size_t>(c)];
        // With widths 50 and 40, x = 52 finds column 0 and x = 88 column 1; where edges lie close
        // together the leftmost wins.
        if (std::abs(x - right) <= 3)
            return c;
    }
    return -1;
}

Integer TMyStringGrid::RowAt(Integer y) const
{
    if (y < rowHeight_)
        return 0;
    // With topRow_ 5 and rows of 20, y = 65 gives 5 + 45 / 20 = 7.
    const Integer row = topRow_ + (y - rowHeight_) / rowHeight_;
    return row < RowCount() ? row : -1;
}

void TMyStringGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        if (OnContextMenu)
            OnContextMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (p.y() < rowHeight_) {
        sizing_ = EdgeAt(p.x());
        // Keeps the pointer's distance from the edge, so the column does not jump: width 50
        // pressed at 52 stores 2, and a move to 72 gives 70.
        sizingStart_ = p.x() - ColWidth(sizing_);
        return;
    }
    // Row -1, below the last row, leaves the selection as it is.
    if (const Integer row = RowAt(p.y()); row > 0) {
        selected_ = row;
        viewport()->update();
    }
}

void TMyStringGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Sizing goes on when the pointer leaves the heading, until the button is released.
    if (sizing_ >= 0) {
        SetColWidth(sizing_, p.x() - sizingStart_);
        return;
    }
    const bool onEdge = p.y() < rowHeight_ && EdgeAt(p.x()) >= 0;
    viewport()->setCursor(onEdge ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TMyStringGrid::mouseReleaseEvent(QMouseEvent*)
{
    sizing_ = -1;
}

void TMyStringGrid::mouseDoubleClickEvent(QMouseEvent*)
{
    // Qt sends this in place of the second press, so the first press has already selected the row.
    if (OnDblClick)
        OnDblClick();
}
