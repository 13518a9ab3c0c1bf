/*
 * Draws the track of a pen into a picture held in memory and shows, fades, exports and prints that
 * picture. PlotCurrentPoint turns the pen's values into pixels and adds a line to Plot, and Paint
 * copies Plot to the screen inside the frame. Trace, grid and labels share this one picture, so a
 * trace that has been wiped cannot be drawn again. Clear is the common restart after a new size, a
 * new scale, confirmed settings or a loaded record; it draws the frame, then the grid, then the
 * labels. Direct printing and the preview share DrawPrintout.
 */
#include "panel/instruments/FP_Stiftplotter.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/ClockTexts.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "panel/framework/PreviewDlg.h"
#include "panel/instruments/BT_Stiftplotter.h"
#include "platform/AnsiText.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/Dialogs.h"
#include "platform/NamedValues.h"
#include "platform/Paths.h"
#include "platform/PopupMenu.h"
#include "platform/Printing.h"
#include "platform/SafeSave.h"
#include "platform/Stream.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// The position is the ActionIndex: HotkeyPressed handles 1, 2 and 4, and HotkeyReleased handles 3.
const char* const HotkeyActionNames[] = {" ---", "= RST", "= SAV", "= PRT", "= CPY"};

constexpr TColor MarkerYellow = 0x00FFFF;

// The pen's position: a circle in the pen's colour.
class TPlotMarker : public QWidget {
public:
    explicit TPlotMarker(QWidget* parent) : QWidget(parent)
    {
        setObjectName("Marker");
        // Mouse events pass through to the plotter, so the popup menu also opens when the pointer
        // is over the marker.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(TStiftplotter::MarkerSize, TStiftplotter::MarkerSize);
    }
    TColor Colour = MarkerYellow;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(ColorToQColor(Colour));
        // The half pixel keeps the outline inside the widget: at a width of 7 the circle runs from
        // 0.5 to 6.5, and its line of width 1 just reaches the edges.
        painter.drawEllipse(QRectF(0.5, 0.5, width() - 1, height() - 1));
    }
};

// The number as the labels show it: up to 15 significant digits.
AnsiString LabelNumber(Extended value)
{
    return LocaliseDecimalSeparator(FormatGeneral(value, 15, 0));
}

// round(v), limited far inside the Integer range; false for no number.
bool PixelOf(long double v, Integer& pixel)
{
    // Must come before the cast: clamp lets NaN through, and converting NaN to an integer is
    // undefined.
    if (!std::isfinite(v))
        return false;
    pixel = static_cast<Integer>(std::nearbyint(std::clamp(v, -1.0e6L, 1.0e6L)));
    return true;
}

QRgb PixelColour(TColor colour)
{
    return ColorToQColor(colour).rgb();
}

// One channel moved toward the target by alpha of 255, at least one step
// while it differs, so that every trace fades out completely.
int BlendChannel(int value, int target, int alpha)
{
    const int difference = target - value;
    if (difference == 0)
        return value;
    // Adding 254 rounds the division up. A difference of 100 at alpha 20 gives 2254 / 255 = 8, and
    // a difference of 1 at alpha 1 still gives 1. At alpha 255 the step equals the difference, so
    // the target is reached at once.
    const int step = (std::abs(difference) * alpha + 254) / 255;
    return difference > 0 ? value + step : value - step;
}

} // namespace

TStiftplotter::TStiftplotter()
{
    BevelInner = bvLowered;
    BevelOuter = bvNone;
    BevelWidth = 1;
    BorderWidth = 0;
    SetHintergrundFarbe(0xFFFFFF);
    SetHint(ByLanguage<AnsiString>("Stiftplotter", "Pen plotter", "Plotteur"));
    setFocusPolicy(Qt::NoFocus);
    Marker = new TPlotMarker(this);
    Marker->move(FrameWidth() + 1, FrameWidth() + 1);
    PopupMenu = new QMenu(this);
    const AnsiString captions[] = {Translate("Kopieren"), "Reset",
                                   ByLanguage<AnsiString>("Speichern als...", "Save as...", "Sauvegarder..."),
                                   Translate("Drucken") + "..."};
    // The tag is the position in captions and the case in ExecuteCommand, so both must keep the
    // same order.
    for (Integer tag = 0; tag < 4; ++tag) {
        QAction* item = PopupMenu->addAction(AnsiToQString(captions[tag]));
        connect(item, &QAction::triggered, this, [this, tag] { ExecuteCommand(tag); });
    }
    for (const char* name : HotkeyActionNames)
        ExtraList.push_back(name);
    CreateHotkeys(HotkeyCount);
    resize(192, 192);
    // Qt holds back the resize event of a widget that is not yet shown. The direct call makes sure
    // that Plot exists before the first point is drawn.
    ElementResized();
}

Integer TStiftplotter::PlotWidth() const
{
    // At least 1, since an image without width or height is a null image that cannot be painted
    // on. A width of 8 with a frame of 5 would give -2.
    return std::max(width() - 2 * FrameWidth(), 1);
}

Integer TStiftplotter::PlotHeight() const
{
    return std::max(height() - 2 * FrameWidth(), 1);
}

// ---- Commands

void TStiftplotter::ExecuteCommand(Integer tag)
{
    switch (tag) {
    case 0: CopyToClipboard(); break;
    case 1: Clear(); break;
    case 2: SaveAs(); break;
    case 3: PrintWithPreview(); break;
    default: break;
    }
}

void TStiftplotter::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenuAt(*PopupMenu, event->globalPos());
}

void TStiftplotter::HotkeyPressed(THotkey* hotkey)
{
    switch (hotkey->ActionIndex) {
    case 1: Clear(); break;
    case 2: SaveToDataFolder(); break;
    case 4: CopyToClipboard(); break;
    default: break;
    }
}

void TStiftplotter::HotkeyReleased(THotkey* hotkey)
{
    if (hotkey->ActionIndex == 3)
        PrintNow();
}

// ---- Drawing

void TStiftplotter::PlotCurrentPoint()
{
    // Outside the ranges (or no number) the pen is lifted.
    if (!(PenX >= XMin && PenY >= YMin && PenX <= XMax && PenY <= YMax)) {
        // The condition is a negated "inside" test because NaN fails every comparison and so ends
        // up here too. With the pen lifted, the next valid point starts afresh and is not joined
        // across the gap.
        PenContinues = false;
        return;
    }
    const Integer w = PlotWidth(), h = PlotHeight();
    Integer px = 0, py = 0;
    // Y is turned over, as pixel rows count downwards: with a height of 200 and a range of -5 to
    // 5, the value 2.5 gives 200 - 200 * 7.5 / 10 = 50. A range without extent divides zero by
    // zero, and PixelOf refuses the result.
    if (!PixelOf(w * (PenX - XMin) / (XMax - XMin), px) || !PixelOf(h - h * (PenY - YMin) / (YMax - YMin), py)) {
        PenContinues = false;
        return;
    }
    PixelX = px;
    PixelY = py;
    // Red is in the lowest byte: red 255, green 128 and blue 0 give 255 + 32768 = 0x0080FF.
    const TColor colour = PenRed + PenGreen * 256u + PenBlue * 65536u;
    // Movement within one pixel draws nothing. The last position also follows the pen while it is
    // up, so after lowering it the line starts at the latest pixel reached and not where the pen
    // was raised.
    if (PixelX != LastPixelX || PixelY != LastPixelY) {
        // After a lift or a Clear, PenContinues is false: the first new pixel then only sets the
        // starting point, and the line begins with the second.
        if (PenDown && PenContinues) {
            {
                TCanvas canvas(&Plot);
                canvas.Pen.Style = TPenStyle::psSolid;
                canvas.Pen.Color = colour;
                canvas.Pen.Width = PenWidth;
                canvas.MoveTo(LastPixelX, LastPixelY);
                canvas.LineTo(PixelX, PixelY);
            }
            // The rectangle of both points, widened by the pen.
            const Integer margin = PenWidth / 2 + 1;
            // Plot begins one frame width inside the widget, so its pixels are shifted by the
            // frame to give the widget area to repaint.
            const Integer f = FrameWidth();
            update(QRect(QPoint(std::min(LastPixelX, PixelX) - margin + f, std::min(LastPixelY, PixelY) - margin + f),
                         QPoint(std::max(LastPixelX, PixelX) + margin + f, std::max(LastPixelY, PixelY) + margin + f)));
        }
        if (!Marker->isHidden())
            Marker->move(FrameWidth() + PixelX - 3, FrameWidth() + PixelY - 3);
        LastPixelX = PixelX;
        LastPixelY = PixelY;
        PenContinues = true;
    }
    // Built anew for each plotted point, because the ranges and units may have changed since the
    // last one.
    LabelLeft = LabelNumber(XMin) + UnitX;
    LabelBottom = LabelNumber(YMin) + UnitY;
    LabelRight = LabelNumber(XMax) + UnitX;
    LabelTop = LabelNumber(YMax) + UnitY;
    const std::array<AnsiString, 4> labels{LabelLeft, LabelRight, LabelBottom, LabelTop};
    // Compares the texts, so a change of range too small to show in the labels does not restart
    // the drawing. When it does restart, Clear also wipes the line drawn just above.
    if (labels != DrawnLabels) {
        DrawnLabels = labels;
        // A new scale restarts the drawing; a fading plot takes the new
        // labels at its next fade step.
        if (FadeAmount == 0)
            Clear();
    }
    // The cast holds because the constructor creates Marker as a TPlotMarker.
    auto* marker = static_cast<TPlotMarker*>(Marker);
    if (!Marker->isHidden() && marker->Colour != colour) {
        marker->Colour = colour;
        Marker->update();
    }
}

void TStiftplotter::FadeTrace()
{
    if (FadeAmount <= 0)
        return;
    // More than 255 would carry BlendChannel past its target: at 510, a difference of 10 would
    // give a step of 20.
    const int alpha = std::min(FadeAmount, 255);
    const QRgb target = PixelColour(HintergrundFarbe);
    const int tr = qRed(target), tg = qGreen(target), tb = qBlue(target);
    for (int y = 0; y < Plot.height(); ++y) {
        // Reading a row as QRgb needs 32 bits per pixel, which the format chosen in Clear
        // provides.
        auto* line = reinterpret_cast<QRgb*>(Plot.scanLine(y));
        for (int x = 0; x < Plot.width(); ++x) {
            const QRgb p = line[x];
            if (p == target)
                continue;
            line[x] = qRgb(BlendChannel(qRed(p), tr, alpha), BlendChannel(qGreen(p), tg, alpha),
                           BlendChannel(qBlue(p), tb, alpha));
        }
    }
    // The blending has also paled the grid and labels, so they are drawn again at full strength.
    // Changed label texts get into a fading plot here.
    DrawGrid();
    update();
}

void TStiftplotter::Clear()
{
    const QSize size(PlotWidth(), PlotHeight());
    // The image is replaced only for a new size. It starts out null, so the first call creates it.
    if (Plot.size() != size)
        Plot = QImage(size, QImage::Format_RGB32);
    Plot.fill(PixelColour(HintergrundFarbe));
    // The last pixel belongs to the wiped picture and perhaps to another scale or size, so no line
    // may start from it.
    PenContinues = false;
    DrawFrame();
    update();
}

void TStiftplotter::DrawFrame()
{
    {
        TCanvas canvas(&Plot);
        canvas.Pen.Style = TPenStyle::psSolid;
        canvas.Pen.Color = GridColour;
        canvas.Pen.Width = 2;
        canvas.Brush.Style = TBrushStyle::bsSolid;
        canvas.Brush.SetColor(HintergrundFarbe);
        // The solid brush fills the inside as well and would cover a trace. Clear calls this on
        // the freshly filled picture, and the grid has to follow it.
        canvas.Rectangle(1, 1, Plot.width(), Plot.height());
    }
    DrawGrid();
}

void TStiftplotter::DrawGrid()
{
    // The last pixel's index, one less than the size: 191 for a plot of 192.
    const Integer w = Plot.width() - 1, h = Plot.height() - 1;
    // Each position is worked out from the whole extent, so rounding errors do not add up. For 191
    // in 20 parts the lines fall at 0, 10, 19 and so on up to 191, whereas a fixed step of 10
    // would end at 200.
    const auto at = [](Integer extent, Integer i, Integer n) {
        return static_cast<Integer>(std::nearbyint(static_cast<double>(extent) * i / n));
    };
    {
        TCanvas canvas(&Plot);
        canvas.Pen.Style = TPenStyle::psSolid;
        canvas.Pen.Color = GridColour;
        canvas.Pen.Width = 2;
        // CentreLineY is the vertical line at half the width, and CentreLineX the horizontal one
        // at half the height.
        if (CentreLineY) {
            canvas.MoveTo(at(w, 1, 2), 0);
            canvas.LineTo(at(w, 1, 2), h);
        }
        if (CentreLineX) {
            canvas.MoveTo(0, at(h, 1, 2));
            canvas.LineTo(w, at(h, 1, 2));
        }
        canvas.Pen.Width = 0;
        if (GridType == gtCartesian) {
            // Twenty divisions take 21 lines each way, as both edges get one.
            for (Integer i = 0; i <= 20; ++i) {
                canvas.MoveTo(at(w, i, 20), 0);
                canvas.LineTo(at(w, i, 20), h);
                canvas.MoveTo(0, at(h, i, 20));
                canvas.LineTo(w, at(h, i, 20));
            }
        } else if (GridType == gtPolar) {
            // With a filled brush, each ellipse would cover the trace beneath it.
            canvas.Brush.Style = TBrushStyle::bsClear;
            // The ellipses shrink from the full plot at 0 to the centre point at 10, where both
            // corners meet.
            for (Integer i = 0; i <= 10; ++i)
                canvas.Ellipse(at(w, i, 20), at(h, i, 20), at(w, 20 - i, 20), at(h, 20 - i, 20));
            canvas.Brush.Style = TBrushStyle::bsSolid;
        }
    }
    // The labels come last so that their text lies over the grid. The canvas above is closed
    // first, because an image takes only one active painter at a time.
    DrawLabels();
}

void TStiftplotter::DrawLabels()
{
    TCanvas canvas(&Plot);
    canvas.Font.Name = "Arial";
    canvas.Font.Height = 12;
    canvas.Font.Style = 0;
    canvas.Font.Color = TextColour;
    // The text gets a background of its own, so it stays readable across grid lines and traces.
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.SetColor(HintergrundFarbe);
    const Integer w = Plot.width(), h = Plot.height();
    // The left and right labels sit just below half the height, the top and bottom ones just right
    // of half the width, 3 pixels clear of the centre lines.
    if (ShowLeft)
        canvas.TextOut(3, h / 2 + 3, LabelLeft);
    if (ShowRight)
        canvas.TextOut(w - canvas.TextWidth(LabelRight) - 3, h / 2 + 3, LabelRight);
    if (ShowTop)
        canvas.TextOut(w / 2 + 3, 3, LabelTop);
    if (ShowBottom)
        canvas.TextOut(w / 2 + 3, h - canvas.TextHeight(LabelBottom) - 3, LabelBottom);
}

void TStiftplotter::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    // Draws into Plot itself and not onto the screen canvas, so the grid covers the trace for
    // good, in exports and printouts too.
    if (GridInFront)
        DrawGrid();
    const Integer f = FrameWidth();
    canvas.Painter()->drawImage(f, f, Plot);
}

void TStiftplotter::ElementResized()
{
    const QSize size(PlotWidth(), PlotHeight());
    // A call with an unchanged size must return here, since Clear would throw the trace away.
    if (size == lastClientSize_)
        return;
    lastClientSize_ = size;
    Clear();
}

void TStiftplotter::SizeChanged()
{
    ElementResized();
}

// ---- Pictures and files

void TStiftplotter::CopyToClipboard()
{
    QApplication::clipboard()->setImage(Plot);
}

AnsiString TStiftplotter::DataFileName() const
{
    // The hint may hold any character: made a plain name first, its ":"
    // becoming ".".
    AnsiString hint = Hint();
    std::replace(hint.begin(), hint.end(), ':', '.');
    const TDateTime now = Now();
    AnsiString name = SanitizeFileName(hint) + " " + SanitizeFileName(ShortDateText(now)) + " " +
                      SanitizeFileName(LongTimeText(now));
    // Goes over the whole name again, so that no colon from the date or time is left.
    std::replace(name.begin(), name.end(), ':', '.');
    return name + (ExportFormat == efBitmap ? ".BMP" : ".JPG");
}

AnsiString TStiftplotter::SaveToDataFolder()
{
    // mkpath also succeeds when the folder is already there.
    QDir().mkpath(QtFileName(ProgramFolder() + "Data"));
    // Two exports in one second (or at a clock time repeated at the end of
    // summer time) keep both pictures.
    const AnsiString path = FreeFileName(ProgramFolder() + "Data/" + DataFileName());
    // An empty text tells the caller that nothing was saved. ExportImage has by then shown the
    // message.
    return ExportImage(path) ? path : AnsiString();
}

bool TStiftplotter::ExportImage(const AnsiString& fileName)
{
    Exporting = true;
    // The picture is made whole in memory: the image writer does not look
    // at what the file takes, the checked save does.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    const bool encoded = buffer.open(QIODevice::WriteOnly) && Plot.save(&buffer, ExportFormat == efBitmap ? "BMP" : "JPG");
    // Preset for a failed encoding, when SaveFileBytes is not reached and cannot give a reason of
    // its own.
    QString reason = SystemReason(ENOMEM);
    const bool written = encoded && SaveFileBytes(QtFileName(fileName), bytes, reason);
    // Reset before the message opens, so Exporting covers only the encoding and saving.
    Exporting = false;
    if (!written)
        ShowUnwritableFile(QtFileName(fileName), reason);
    return written;
}

void TStiftplotter::SaveAs()
{
    TFileDialog dialog;
    dialog.Kind = TFileDialogKind::Save;
    // Only the format from the settings is offered, because ExportImage encodes by ExportFormat
    // and does not look at the name's extension.
    if (ExportFormat == efBitmap) {
        dialog.Filter = "Bitmap (*.BMP)|*.BMP";
        dialog.FileName = "*.BMP";
        dialog.DefaultExt = "BMP";
    } else {
        dialog.Filter = "JPEG (*.JPG)|*.JPG";
        dialog.FileName = "*.JPG";
        dialog.DefaultExt = "JPG";
    }
    const AnsiString file = ExecuteFileDialog(dialog);
    if (!file.empty())
        ExportImage(file);
}

// ---- Printing

void TStiftplotter::DrawPrintout(QPainter& painter, QSize page, TPreviewDlg* preview)
{
    const double wf = std::max(width(), 1), hf = std::max(height(), 1);
    // Each comment line takes 10 units below the plot, which matches the font height of 10 set for
    // them further down.
    const double n = static_cast<double>(PrintComment.size());
    double s = 1;
    QPoint offset = PrintOffset;
    if (!preview) {
        // The tighter direction decides. For a page of 1000 x 500, an element of 200 x 200 and two
        // comment lines, the height does: 500 / (200 + 20) = 2.27, times PrintScale.
        s = (page.width() / wf >= page.height() / hf ? page.height() / (hf + 10 * n) : page.width() / wf) * PrintScale;
    } else {
        const double wp = page.width(), hp = page.height();
        // The preview leaves 12 more units of height: the same example gives 500 / 232 = 2.16.
        s = (hp / hf > wp / wf ? wp / wf : hp / (hf + 10 * n + 12)) * PrintScale;
        // The offsets below are divided by s, so a zero or invalid scale must leave first.
        if (!(s > 0) || !std::isfinite(s))
            return;
        // The dialog's offset is in preview pixels. Dividing by the scale turns it into element
        // units, which also hold at the printer's scale: 30 pixels at a scale of 2 become 15.
        offset = QPoint(static_cast<int>(std::nearbyint(preview->PreviewOffset.x() / s)),
                        static_cast<int>(std::nearbyint(preview->PreviewOffset.y() / s)));
        painter.fillRect(QRect(QPoint(0, 0), page), Qt::white);
        // Centring replaces the dialog's offset and writes the new one back in pixels, so both
        // keep describing the same position.
        if (preview->CB_Mitte->isChecked()) {
            offset = QPoint(static_cast<int>(std::nearbyint(wp / 2 / s - wf / 2)),
                            static_cast<int>(std::nearbyint(hp / 2 / s - hf / 2)));
            preview->PreviewOffset = QPoint(static_cast<int>(std::nearbyint(offset.x() * s)),
                                            static_cast<int>(std::nearbyint(offset.y() * s)));
        }
        // Carries the position over from the preview: a printout without a dialog starts from this
        // value.
        PrintOffset = offset;
    }
    if (!(s > 0) || !std::isfinite(s))
        return;
    painter.save();
    // Scaling comes before the shift, so the offset counts in element units and not in device
    // pixels.
    painter.scale(s, s);
    painter.translate(offset);
    {
        TCanvas canvas(painter);
        canvas.Font.Name = "Arial";
        canvas.Font.Height = 12;
        canvas.Font.Style = fsBold;
        canvas.Font.Color = 0;
        canvas.Brush.Style = TBrushStyle::bsClear;
        // Centred over the element and 1.5 * 12 = 18 units above its top edge.
        canvas.TextOut((width() - canvas.TextWidth(PrintHeadline)) / 2,
                       -static_cast<Integer>(std::nearbyint(1.5 * canvas.Font.Height)), PrintHeadline);
        canvas.Font.Height = 10;
        canvas.Font.Style = 0;
        for (std::size_t k = 0; k < PrintComment.size(); ++k)
            canvas.TextOut(0, canvas.Font.Height * static_cast<Integer>(k) + height(), PrintComment[k]);
    }
    painter.drawImage(QRect(0, 0, Plot.width(), Plot.height()), Plot);
    painter.restore();
}

void TStiftplotter::PrintNow()
{
    QPrinter printer(QPrinter::HighResolution);
    // The stored index may lie beyond the printers present now; -1 is passed in that case.
    SelectPrinter(printer, PrinterIndex < PrinterCount() ? PrinterIndex : -1);
    // Has to be set before the print job begins, since it decides the page size that PrintOn hands
    // to DrawPrintout.
    printer.setPageOrientation(PrintOrientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    PrintOn(printer);
}

void TStiftplotter::PrintOn(QPrinter& printer)
{
    printer.setDocName(QStringLiteral("Plot"));
    QPainter painter;
    if (!BeginPrintJob(painter, printer)) {
        return;
    }
    DrawPrintout(painter, QSize(printer.width(), printer.height()), nullptr);
    EndPrintJob(painter, printer);
}

void TStiftplotter::PrintWithPreview()
{
    // The plot is printed as it is: colours and background stay.
    ::PrintWithPreview(*this, this,
                       {[this](QPainter& painter, TPreviewDlg& dialog) {
                            // The paint box stands for the page. Passing the dialog selects the
                            // preview's scale and stores the offset that PrintOn uses afterwards.
                            DrawPrintout(painter, dialog.pvPaintBox->size(), &dialog);
                        },
                        [this](QPrinter& printer) { PrintOn(printer); }, true});
}

// ---- Settings

Integer TStiftplotter::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(StiftplotterRows());
    TPropScrollbox& props = *dlg.Props;
    // The rows edit these copies. The fields are written after the dialog, the background through
    // its setter.
    AnsiString unitX = UnitX, unitY = UnitY;
    bool top = ShowTop, bottom = ShowBottom, left = ShowLeft, right = ShowRight;
    bool centreX = CentreLineX, centreY = CentreLineY, inFront = GridInFront;
    Integer grid = GridType, format = ExportFormat;
    TColor gridColour = GridColour, text = TextColour, background = HintergrundFarbe;
    props.AddEdit(Translate("Einheit") + " [X]", unitX, 64, 120);
    props.AddEdit(Translate("Einheit") + " [Y]", unitY, 64, 120);
    props.AddCaption(Translate("Bereich"));
    props.AddCheck(Translate("Oben"), top);
    props.AddCheck(Translate("Unten"), bottom);
    props.AddCheck(Translate("Links"), left);
    props.AddCheck(Translate("Rechts"), right);
    props.AddCaption(Translate("Raster"));
    props.AddCombo(Translate("Raster"), grid, {Translate("Kein"), Translate("Kartesisch"), Translate("Polar")}, 120);
    props.AddCheck(Translate("Mittellinie") + " [X]", centreX);
    props.AddCheck(Translate("Mittellinie") + " [Y]", centreY);
    props.AddCheck(Translate("Raster im Vordergrund"), inFront);
    props.AddCaption(Translate("Farbe"));
    props.AddColor(Translate("Raster"), gridColour);
    props.AddColor(Translate("Text"), text);
    props.AddColor(Translate("Hintergrund"), background);
    props.AddCaption(Translate("Export"));
    props.AddCombo(Translate("Format"), format, {"JPEG (*.JPG)", "BITMAP (*.BMP)"}, 120);
    AddHotkeyRows(props);
    const Integer result = ShowSettings(dlg, {}, {.MaxLength = 120});
    // These values are taken over whatever the result is. Grid type, export format and the restart
    // of the drawing wait for OK, so the trace survives any other ending.
    UnitX = unitX;
    UnitY = unitY;
    ShowTop = top;
    ShowBottom = bottom;
    ShowLeft = left;
    ShowRight = right;
    CentreLineX = centreX;
    CentreLineY = centreY;
    GridInFront = inFront;
    GridColour = gridColour;
    TextColour = text;
    SetHintergrundFarbe(background);
    if (result == mrOk) {
        // Limited before narrowing to a Byte, where -1 would turn into 255.
        GridType = static_cast<Byte>(std::clamp<Integer>(grid, gtNone, gtPolar));
        ExportFormat = static_cast<Byte>(std::clamp<Integer>(format, efJpeg, efBitmap));
        Clear();
    }
    update();
    return result;
}

// ---- The record

void TStiftplotter::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    // The order of the writes is the record's format, and ReadData must follow it step by step.
    // The size is stored without the frame.
    WriteRawWord(writer, PlotWidth());
    WriteRawWord(writer, PlotHeight());
    writer.WriteBoolean(GridInFront);
    writer.WriteBoolean(CentreLineX);
    writer.WriteBoolean(CentreLineY);
    WriteRawLong(writer, TextColour);
    WriteRawLong(writer, HintergrundFarbe);
    WriteRawLong(writer, GridColour);
    for (const AnsiString* label : {&LabelLeft, &LabelRight, &LabelBottom, &LabelTop})
        writer.WriteString(*label);
    writer.WriteString(UnitX);
    writer.WriteString(UnitY);
    WriteNamedInteger(writer, "Grid", GridType);
    writer.WriteInteger(ExportFormat);
    // The flags go in the order top, bottom, right, left, unlike the labels above, which run left,
    // right, bottom, top.
    for (bool shown : {ShowTop, ShowBottom, ShowRight, ShowLeft})
        writer.WriteBoolean(shown);
    TPrintLayout::Write(writer);
}

void TStiftplotter::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    const Integer w = ReadRawExtent(reader);
    const Integer h = ReadRawExtent(reader);
    GridInFront = reader.ReadBoolean();
    CentreLineX = reader.ReadBoolean();
    CentreLineY = reader.ReadBoolean();
    TextColour = ReadRawLong(reader);
    SetHintergrundFarbe(ReadRawLong(reader));
    GridColour = ReadRawLong(reader);
    for (AnsiString* label : {&LabelLeft, &LabelRight, &LabelBottom, &LabelTop})
        *label = reader.ReadString();
    UnitX = reader.ReadString();
    UnitY = reader.ReadString();
    // A grid type out of range is pulled to the nearest valid one, as it only affects the look.
    GridType = static_cast<Byte>(std::clamp<Integer>(reader.ReadInteger(), gtNone, gtPolar));
    // The format decides the file an export writes: outside the two it damages the record.
    ExportFormat = static_cast<Byte>(reader.ReadIntegerWithin(efJpeg, efBitmap, [] { return Translate("Format"); }));
    for (bool* shown : {&ShowTop, &ShowBottom, &ShowRight, &ShowLeft})
        *shown = reader.ReadBoolean();
    TPrintLayout::Read(reader);
    const Integer f = FrameWidth();
    SetBounds(x(), y(), w + 2 * f, h + 2 * f);
    // Needed even after SetBounds: with an unchanged size ElementResized returns early, and the
    // colours, labels and grid just read would not get into the picture.
    Clear();
}
