// The pen plotter element: a pen moves to the point its component sets and,
// while it is down and inside the ranges, draws a line from its last point
// into a 32-bit picture, over a cartesian or polar grid with range labels.
// The picture may fade toward the background at every slow tick. It can be
// cleared, copied, exported as JPEG or bitmap and printed; it is not stored
// with the project.
#pragma once

#include "panel/framework/FP_Element.h"
#include "panel/instruments/PrintLayout.h"

#include <QImage>
#include <QPoint>

#include <array>

class QMenu;
class QPainter;
class QPrinter;
class TPreviewDlg;

// The print layout is kept in the record.
class TStiftplotter : public TFP_Element, public TPrintLayout {
    ZK_CLASS(TStiftplotter, TFP_Element)
public:
    static constexpr Integer HotkeyCount = 10;
    static constexpr Integer MarkerSize = 7;
    enum TGridType : Byte { gtNone = 0, gtCartesian = 1, gtPolar = 2 };
    enum TExportFormat : Byte { efJpeg = 0, efBitmap = 1 };

    TStiftplotter();

    // The plot: the picture of the drawing area (the client area inside the
    // bevel), 32 bits per pixel.
    QImage Plot;
    bool GridInFront = false;
    bool CentreLineX = true, CentreLineY = true;
    TColor TextColour = 0;
    TColor GridColour = 0xC0C0C0;
    AnsiString LabelLeft, LabelRight, LabelBottom, LabelTop;
    std::array<AnsiString, 4> DrawnLabels;
    bool PenContinues = false;
    Byte GridType = gtCartesian;
    bool ShowTop = true, ShowBottom = true, ShowRight = true, ShowLeft = true;
    Byte ExportFormat = efJpeg;
    AnsiString UnitX = "V", UnitY = "V";
    Extended PenX = 0, PenY = 0;
    Integer PixelX = 0, PixelY = 0;
    Integer LastPixelX = 0, LastPixelY = 0;
    bool PenDown = false;
    Byte PenRed = 0, PenGreen = 0, PenBlue = 0;
    Byte PenWidth = 0;
    Integer FadeAmount = 0;
    Extended XMin = -10, YMin = -10, XMax = 10, YMax = 10;
    QWidget* Marker;
    bool Exporting = false;
    QMenu* PopupMenu;

    // The drawing area's width and height (W, H).
    Integer PlotWidth() const;
    Integer PlotHeight() const;
    // Moves the pen to (PenX, PenY), drawing while it is down.
    void PlotCurrentPoint();
    // One fade step toward the background.
    void FadeTrace();
    // An empty plot: frame, grid and labels; the pen lifted.
    void Clear();
    void CopyToClipboard();
    // Exports to the program's Data folder under the hint and the date and
    // time; the file's path ("" when it could not be written).
    AnsiString SaveToDataFolder();
    // The file name SaveToDataFolder writes to, without the folder.
    AnsiString DataFileName() const;
    // JPEG or bitmap by ExportFormat, through a temporary file; false (with
    // a message) when it cannot be written.
    bool ExportImage(const AnsiString& fileName);
    // The save dialog of the pop-up menu.
    void SaveAs();
    void PrintWithPreview();
    void PrintNow();
    // The printout as one job on the printer ("Plot").
    void PrintOn(QPrinter& printer);
    // The printout: headline, plot and comment lines, scaled to the page
    // (or the preview's picture, preview given).
    void DrawPrintout(QPainter& painter, QSize page, TPreviewDlg* preview);
    void ExecuteCommand(Integer tag);

    void Paint(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    // OK takes the grid type and the export format and clears the plot.
    Integer EditProperties() override;

protected:
    void HotkeyPressed(THotkey* hotkey) override;
    void HotkeyReleased(THotkey* hotkey) override;
    void SizeChanged() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void DrawFrame();
    void DrawGrid();
    void DrawLabels();
    // A new picture when the drawing area changed its size.
    void ElementResized();

    QSize lastClientSize_;
};
