/*
 * Fits a board's objects to an area of device pixels and draws them with one routine,
 * PaintBoardForPrint, for both the preview and the printer. Each preview paint works out the
 * placement and stores it in the board's PrintLayout in board units, and the later printer pass
 * reads it from there, so the preview comes first. The colour flags are switched for the length of
 * a drawing and then set to their screen values. Bill of materials text takes a separate path with
 * its own printer and page breaks.
 */
#include "shell/BoardPrint.h"

#include "engine/Globals.h"
#include "engine/GrundBT.h"
#include "engine/Platine.h"
#include "platform/Canvas.h"
#include "platform/Printing.h"
#include "shell/MainForm.h"
#include "panel/framework/PreviewDlg.h"

#include <QCheckBox>
#include <QPainter>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Rounds halves to the even neighbour.
Integer Round(double value)
{
    if (!std::isfinite(value))
        return 0;
    // 2.5 becomes 2 and 3.5 becomes 4. The clamp comes before the cast because converting a double
    // beyond the integer's range is undefined.
    return static_cast<Integer>(std::clamp(std::nearbyint(value), -2.0e9, 2.0e9));
}

}   // namespace

double PrintFactorOf(Integer size)
{
    // A new board's position; its print-out fills the page.
    constexpr Integer filling = 120;
    return PrintScaleOf(size) / PrintScaleOf(filling);
}

// ---- Drawing the board

void PaintBoardForPrint(TPlatine& board, QPainter& painter, QSize area, bool blackAndWhite, TPreviewDlg* preview)
{
    // k: device pixels per board unit. The objects' box fills the area's
    // width, or its height when the box is the taller; the size bar scales
    // that. Offsets are in board units.
    const TRect objects = board.Objects.GetObjectsRect(false);
    const double width = objects.Right - objects.Left;
    const double height = objects.Bottom - objects.Top;
    // An empty or flat drawing would divide by zero below; PrintLayout and the flags are still
    // untouched here.
    if (width <= 0 || height <= 0)
        return;
    const Integer size = preview ? preview->ZoomScroller->value() : board.PrintLayout.PrintSize;
    // Objects of 400 by 200 units on 2000 by 1500 pixels give 5 and 7.5, so k is 5 at size
    // position 120.
    const double k = std::min(area.width() / width, area.height() / height) * PrintFactorOf(size);
    if (!std::isfinite(k) || k <= 0)
        return;
    Integer offsetX = board.PrintLayout.PrintOriginX;
    Integer offsetY = board.PrintLayout.PrintOriginY;
    if (preview) {
        // The preview's offset is in its own pixels. In board units it also fits the printer's
        // finer resolution: 50 pixels at k 5 are 10 units, which become 400 pixels at k 40.
        offsetX = Round(preview->PreviewOffset.x() / k);
        offsetY = Round(preview->PreviewOffset.y() / k);
    }
    if (preview ? preview->CB_Mitte->isChecked() : board.PrintLayout.PrintCentred) {
        // With 2000 pixels, k 5, Left 30 and width 400 this is 200 - 30 - 200 = -30, which puts
        // the left edge at 0.
        offsetX = Round(area.width() / 2.0 / k - objects.Left - width / 2.0);
        offsetY = Round(area.height() / 2.0 / k - objects.Top - height / 2.0);
        if (preview)
            preview->PreviewOffset = QPoint(Round(k * offsetX), Round(k * offsetY));
    }
    // The print-out takes the last preview's placement.
    if (preview) {
        board.PrintLayout.PrintOriginX = offsetX;
        board.PrintLayout.PrintOriginY = offsetY;
    }

    TCanvas canvas(painter);
    canvas.SelectPalette(board.BoardPalette);
    canvas.SetMapMode(TMapMode::MM_ANISOTROPIC);
    // Extents fine enough for k's digits, small enough for 32 bits.
    const Integer window = Round(std::min(1.0e6, 1.0e9 / k));
    canvas.SetWindowExt(window, window);
    canvas.SetWindowOrg(0, 0);
    // The ratio of viewport to window is the scale: k 5 gives 5000000 to 1000000, k 5000 gives
    // 1000000000 to 200000. At least 1 keeps a tiny k from making an empty viewport.
    const Integer viewport = std::max<Integer>(Round(k * window), 1);
    canvas.SetViewportExt(viewport, viewport);
    canvas.SetViewportOrg(Round(offsetX * k), Round(offsetY * k));
    board.PrintMode = blackAndWhite;
    ColourDrawing = !blackAndWhite;
    GradientBodies = !blackAndWhite;
    board.DrawObjects(canvas);
    board.PrintMode = false;
    ColourDrawing = true;
    GradientBodies = true;
}

QPrinter& BoardPrinter()
{
    // The pointer is never deleted, so no printer is destroyed during program exit, after the
    // application object is gone.
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

void PrintBoard(TForm1& form)
{
    if (!form.CurrentBoard)
        return;
    TPlatine& board = *form.CurrentBoard;
    board.Objects.SelectAll(false);

    TPreviewDlg dialog(&form, &BoardPrinter());
    dialog.OnPaint = [&](QPainter& painter) {
        const QRect area = dialog.PrintableArea();
        painter.translate(area.topLeft());
        PaintBoardForPrint(board, painter, area.size(), dialog.CB_SW->isChecked(), &dialog);
    };
    // Not offered for the board.
    dialog.cb_Hintergrund->hide();
    dialog.TextBtn->hide();
    const TPrintLayoutFields<TBoardPrintLayout> fields{
        &TBoardPrintLayout::PrintCentred, &TBoardPrintLayout::PrintBlackWhiteOption, &TBoardPrintLayout::PrintSize,
        &TBoardPrintLayout::PrintTextLines,
        [](const TBoardPrintLayout& layout) { return QPoint(layout.PreviewOffsetX, layout.PreviewOffsetY); },
        [](TBoardPrintLayout& layout, QPoint offset) {
            layout.PreviewOffsetX = offset.x();
            layout.PreviewOffsetY = offset.y();
        }};
    if (EditPrintLayout(dialog, board.PrintLayout, fields) != TPreviewDlg::mrPrint)
        return;

    // The printer stays as the dialog left it: applying the board's printer
    // again would undo a file the user chose to print to.
    QPrinter& printer = dialog.Printer;
    printer.setDocName(QStringLiteral("Zentrika"));
    QPainter painter;
    if (!BeginPrintJob(painter, printer)) {
        return;
    }
    // Without a preview, size, origin and centring come from PrintLayout, as the dialog left them.
    PaintBoardForPrint(board, painter, QSize(printer.width(), printer.height()), board.PrintLayout.PrintBlackWhiteOption,
                       nullptr);
    EndPrintJob(painter, printer);
}

void PrintTextLines(const QStringList& lines, const QFont& font)
{
    QPrinter printer(QPrinter::HighResolution);
    SelectPrinter(printer, -1);
    if (!ExecutePrintDialog(printer))
        return;
    printer.setDocName(QStringLiteral("Zentrika"));
    QPainter painter;
    if (!BeginPrintJob(painter, printer)) {
        return;
    }
    QFont paperFont = font;
    paperFont.setPixelSize(std::max(printer.logicalDpiX() / 7, 1));
    painter.setFont(paperFont);
    const QFontMetrics metrics(paperFont, &printer);
    const int lineHeight = metrics.height();
    const int tab = metrics.horizontalAdvance(QLatin1Char(' ')) * 8;
    int y = 3 * lineHeight;
    for (const QString& line : lines) {
        // The break comes before a line that would cross the bottom edge. With a height of 1000
        // and lines of 100, the first page holds 7 lines after its top gap and later pages hold
        // 10.
        if (y + lineHeight > printer.height()) {
            printer.newPage();
            y = 0;
        }
        // drawText expects the baseline, hence the ascent added to the line's top.
        painter.drawText(QPoint(tab, y + metrics.ascent()), line);
        y += lineHeight;
    }
    EndPrintJob(painter, printer);
}
