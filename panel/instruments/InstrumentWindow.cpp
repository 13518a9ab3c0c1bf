/*
 * Gives the docked instrument windows their common tool panel, trigger controls, printing and web
 * parts. A derived window calls MakeToolPanel, then ConnectTrigger once its trigger button and
 * list exist, and fills ToolGroups and StartTrigger before the setters run, which use those
 * widgets without a check. Clicks go through small handlers into the setters, which keep field,
 * widget and layout in step. Both print paths meet in BeginPrintout, which scales and shifts the
 * painter, and then in the window's own DrawPrintout. TDockingElement keeps such a window fitted
 * inside its frame.
 */
#include "panel/instruments/InstrumentWindow.h"

#include "panel/elements/ImageMapPage.h"
#include "panel/framework/FP_Element.h"
#include "panel/framework/WebThread.h"
#include "platform/AnsiText.h"
#include "panel/framework/PreviewDlg.h"
#include "platform/Printing.h"
#include "platform/Stream.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QPixmap>
#include <QPixmapCache>
#include <QToolButton>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

TInstrumentWindow::TInstrumentWindow(QWidget* parent) : QWidget(parent) {}

// The drawing function runs only when the cache has nothing under the key, so the name has to be
// unique to the picture: two drawings under one name would show whichever was cached first.
// QPixmapCache may drop entries when it is full; the glyph is then drawn again.
QIcon StoredGlyph(const QString& name, const std::function<QPixmap()>& draw)
{
    const QString key = QStringLiteral("zk-glyph-") + name;
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = draw();
        QPixmapCache::insert(key, pixmap);
    }
    return QIcon(pixmap);
}

QIcon InstrumentGlyph(TInstrumentGlyph glyph)
{
    return StoredGlyph(QStringLiteral("instrument-%1").arg(static_cast<int>(glyph)), [glyph] {
        // Drawn at twice the size: 32 x 32 pixels with the painter scaled by 2, so the coordinates
        // below run from 0 to 16. The device pixel ratio of 2 set at the end makes it count as 16
        // x 16, the icon size of MakeToolButton.
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::transparent);
        {
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(2, 2);
            const QColor ink(0x20, 0x20, 0x20);
            p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            switch (glyph) {
            case TInstrumentGlyph::EdgeRising:
            case TInstrumentGlyph::EdgeFalling: {
                const bool rising = glyph == TInstrumentGlyph::EdgeRising;
                // y grows downwards, so the low level has the greater value. A rising edge runs
                // (1,13), (8,13), (8,3), (15,3), with the red arrow's tip at y 5 above its base at
                // y 9.
                const qreal low = 13, high = 3;
                p.drawPolyline(QPolygonF({QPointF(1, rising ? low : high), QPointF(8, rising ? low : high),
                                          QPointF(8, rising ? high : low), QPointF(15, rising ? high : low)}));
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0xC0, 0, 0));
                const qreal tip = rising ? 5 : 11, base = rising ? 9 : 7;
                p.drawPolygon(QPolygonF({QPointF(8, tip), QPointF(5, base), QPointF(11, base)}));
                break;
            }
            case TInstrumentGlyph::ToolsShown:
            case TInstrumentGlyph::ToolsHidden: {
                // Shown: the arrow points right (hide the tools); hidden: left.
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0x40, 0x40, 0x40));
                if (glyph == TInstrumentGlyph::ToolsShown)
                    p.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(11, 8), QPointF(5, 13)}));
                else
                    p.drawPolygon(QPolygonF({QPointF(11, 3), QPointF(5, 8), QPointF(11, 13)}));
                break;
            }
            case TInstrumentGlyph::Print:
                p.setBrush(Qt::white);
                p.drawRect(QRectF(4, 1.5, 8, 5));
                p.setBrush(QColor(0x90, 0x90, 0x90));
                p.drawRect(QRectF(1.5, 6.5, 13, 6));
                p.setBrush(Qt::white);
                p.drawRect(QRectF(4, 10.5, 8, 4));
                break;
            case TInstrumentGlyph::Start:
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0, 0xA0, 0));
                p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(13, 8), QPointF(4, 14)}));
                break;
            case TInstrumentGlyph::Threshold:
                p.setPen(QPen(QColor(0xC0, 0, 0), 1.5, Qt::DashLine));
                p.drawLine(QPointF(1, 8), QPointF(15, 8));
                p.setPen(QPen(ink, 1.5));
                p.drawPolyline(QPolygonF({QPointF(1, 14), QPointF(6, 14), QPointF(10, 2), QPointF(15, 2)}));
                break;
            }
        }
        pixmap.setDevicePixelRatio(2);
        return pixmap;
    });
}

void TInstrumentWindow::MakeToolPanel()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    SetToolPanelColours(*Panel2);
    ToolBtn = MakeToolButton(Panel2, "ToolBtn", TInstrumentGlyph::ToolsShown, QString());
    PrintBtn = MakeToolButton(Panel2, "PrintBtn", TInstrumentGlyph::Print, QString());
    SB_Start = MakeToolButton(Panel2, "SB_Start", TInstrumentGlyph::Start, QStringLiteral("Trigger"));
    connect(SB_Start, &QToolButton::clicked, this, [this] { SB_StartClick(); });
    connect(ToolBtn, &QToolButton::clicked, this, [this] { ToolBtnClick(); });
    connect(PrintBtn, &QToolButton::clicked, this, [this] { PrintBtnClick(); });
}

void TInstrumentWindow::ConnectTrigger()
{
    connect(TriggerBtn, &QToolButton::clicked, this, [this] { TriggerBtnClick(); });
    // activated comes only from a choice by the user, not from setCurrentIndex, so SetTriggerIndex
    // can set the list without being called again through this handler.
    connect(TriggerCombo, &QComboBox::activated, this, [this] { TriggerComboChange(); });
}

void TInstrumentWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutTools();
}

void TInstrumentWindow::SetTriggerIndex(Integer value)
{
    // The number is kept even if the list has no such entry; the list then shows no choice (-1).
    // StartTrigger has to be set before, as it decides whether the start button shows.
    TriggerIndex = value;
    TriggerCombo->setCurrentIndex(value >= 0 && value < TriggerCombo->count() ? value : -1);
    SB_Start->setVisible(value == StartTrigger);
}

void TInstrumentWindow::SetTriggerPositiv(bool value)
{
    TriggerPositiv = value;
    TriggerBtn->setIcon(InstrumentGlyph(value ? TInstrumentGlyph::EdgeRising : TInstrumentGlyph::EdgeFalling));
}

void TInstrumentWindow::SetToolsVisible(bool value)
{
    ToolsVisible = value;
    for (QWidget* group : ToolGroups)
        group->setVisible(value);
    ToolBtn->setIcon(InstrumentGlyph(value ? TInstrumentGlyph::ToolsShown : TInstrumentGlyph::ToolsHidden));
    LayoutTools();
}

void TInstrumentWindow::TriggerComboChange()
{
    SetTriggerIndex(TriggerCombo->currentIndex());
}

void TInstrumentWindow::TriggerBtnClick()
{
    SetTriggerPositiv(!TriggerPositiv);
}

void TInstrumentWindow::SB_StartClick()
{
    TriggerArmed = true;
}

void TInstrumentWindow::ToolBtnClick()
{
    SetToolsVisible(!ToolsVisible);
}

void TInstrumentWindow::PrintBtnClick()
{
    PrintWithPreview();
}

void WriteInstrumentImageMap(TFP_Element& element, std::vector<std::string>& lines, const QToolButton* start,
                             const QToolButton* trigger, const QToolButton& tools)
{
    BeginImageMap(element, lines);
    const auto area = [&](Byte code, const QToolButton& button) {
        lines.push_back(
            element.HtmlAreaRect(code, element.ControlRectInElement(button), QStringToAnsi(button.toolTip())));
    };
    if (start)
        area(6, *start);
    if (trigger)
        area(4, *trigger);
    area(16, tools);
    // The whole element comes last: in an image map the first area that holds the point wins, so
    // placed earlier it would take the clicks meant for the buttons.
    lines.push_back(element.HtmlAreaRect(1, Rect(0, 0, element.width(), element.height()), element.Hint()));
    lines.push_back("</map>");
}

std::optional<int> WebListEntry(const std::string& value, const QComboBox& list)
{
    // The letter in front is skipped; the min keeps substr from throwing on an empty value. "A3"
    // gives 3, which passes only if the list has at least four entries.
    const std::optional<Integer> number = WebNumber(value.substr(std::min<std::size_t>(value.size(), 1)));
    const int index = number ? *number : 0;
    if (index < 0 || index >= list.count())
        return std::nullopt;
    return index;
}

// With nothing chosen (-1) a step of +1 picks the first entry and -1 fails. setCurrentIndex does
// not emit activated, so the caller has to run what follows from the new choice itself.
bool StepList(QComboBox& list, int step)
{
    const int index = list.currentIndex() + step;
    if (index < 0 || index >= list.count())
        return false;
    list.setCurrentIndex(index);
    return true;
}

void SetToolPanelColours(QWidget& panel)
{
    panel.setAutoFillBackground(true);
    QPalette colours = panel.palette();
    colours.setColor(QPalette::Window, QColor(0xEC, 0xE9, 0xD8));
    colours.setColor(QPalette::WindowText, Qt::black);
    colours.setColor(QPalette::ButtonText, Qt::black);
    colours.setColor(QPalette::Text, Qt::black);
    panel.setPalette(colours);
}

void SetListColours(QComboBox& list)
{
    // One palette for every list, each of its roles set: the lists share it
    // as it is (a partial one is completed anew for each), so that the
    // style's pictures of one list serve every list made later.
    static const QPalette shared = [&list] {
        // Built once, from the first list that comes here. Setting each brush to its own value
        // marks the role as set, which makes the palette complete; the colours after it apply to
        // the active, inactive and disabled state alike.
        QPalette colours = list.palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto r = static_cast<QPalette::ColorRole>(role);
                colours.setBrush(group, r, colours.brush(group, r));
            }
        for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
            colours.setColor(role, Qt::black);
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            colours.setColor(role, QColor(0x00, 0xFF, 0xFF));
        colours.setColor(QPalette::Highlight, QColor(0x00, 0x80, 0x80));
        return colours;
    }();
    list.setPalette(shared);
}

QToolButton* MakeToolButton(QWidget* parent, const char* name, TInstrumentGlyph glyph, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIcon(InstrumentGlyph(glyph));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(hint);
    button->resize(25, 22);
    return button;
}

namespace {

int Rounded(double value)
{
    // Casting NaN, infinity or a value beyond int is undefined, hence the 0 here and the limit of
    // 1e9 below. Halves go to the even number: 2.5 gives 2.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(std::nearbyint(value), -1e9, 1e9));
}

} // namespace

bool TInstrumentWindow::BeginPrintout(QPainter& painter, QSize page, TPreviewDlg* preview)
{
    const double Wf = std::max(width(), 1), Hf = std::max(height(), 1);
    const QWidget& display = DisplayWidget();
    const double n = PrintedLines();
    double s;
    QPoint offset;
    if (!preview) {
        // The tighter direction sets the scale; the height counts 10 units more for each printed
        // line. A window of 470 x 310 with 3 lines on a page of 6200 x 3400: 13.2 across against
        // 11.0 down, so s = 3400 / 340 = 10 before PrintScale.
        s = page.width() / Wf >= page.height() / Hf ? page.height() / (Hf + 10 * n) : page.width() / Wf;
        s *= PrintScale;
        offset = PrintOffset;
    } else {
        const double Wp = page.width(), Hp = page.height();
        s = (Hp / Hf > Wp / Wf ? Wp / Wf : Hp / (Hf + 10 * n + 12)) * PrintScale;
        painter.fillRect(QRect(QPoint(0, 0), page), Qt::white);
        // Written as !(s > 0) so that NaN fails too. It has to come before the offsets, which
        // divide by s.
        if (!(s > 0) || !std::isfinite(s))
            return false;
        offset = QPoint(Rounded(preview->PreviewOffset.x() / s), Rounded(preview->PreviewOffset.y() / s));
        if (preview->CB_Mitte->isChecked()) {
            // Half the page in logical units less half the display. With Wp 800, s 1.6 and a
            // display 370 wide that is 250 - 185 = 65, written back to the dialog as 65 * 1.6 =
            // 104 pixels.
            offset = QPoint(Rounded(Wp / 2 / s - display.width() / 2.0), Rounded(Hp / 2 / s - display.height() / 2.0));
            preview->PreviewOffset = QPoint(Rounded(offset.x() * s), Rounded(offset.y() * s));
        }
        // Painting the preview thus updates the kept layout, and PrintOn, which passes no dialog,
        // starts from the same offset.
        PrintOffset = offset;
    }
    if (!(s > 0) || !std::isfinite(s))
        return false;
    // One logical unit is one window pixel times s; the display's corner at
    // the working offset.
    painter.scale(s, s);
    painter.translate(offset);
    painter.setRenderHint(QPainter::TextAntialiasing);
    return true;
}

bool TInstrumentWindow::PrintOn(QPrinter& printer)
{
    printer.setDocName(DocumentTitle());
    QPainter painter;
    if (!BeginPrintJob(painter, printer)) {
        return false;
    }
    if (BeginPrintout(painter, QSize(printer.width(), printer.height()), nullptr))
        DrawPrintout(painter, PrintBlackWhite, PrintBackground);
    // The job was begun, so it is ended even if BeginPrintout found nothing to draw on.
    return EndPrintJob(painter, printer);
}

bool TInstrumentWindow::PrintNow()
{
    QPrinter printer(QPrinter::HighResolution);
    SelectPrinter(printer, PrinterIndex >= 0 && PrinterIndex < PrinterCount() ? PrinterIndex : -1);
    printer.setPageOrientation(PrintOrientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    return PrintOn(printer);
}

void TInstrumentWindow::PrintWithPreview()
{
    ::PrintWithPreview(Layout(), this,
                       {[this](QPainter& painter, TPreviewDlg& dialog) {
                            // BeginPrintout leaves scale and translation on the painter, so its
                            // state is saved and restored around the drawing. The check boxes are
                            // read directly here, while PrintOn goes by the kept layout.
                            painter.save();
                            if (BeginPrintout(painter, dialog.pvPaintBox->size(), &dialog))
                                DrawPrintout(painter, dialog.CB_SW->isChecked(), dialog.cb_Hintergrund->isChecked());
                            painter.restore();
                        },
                        [this](QPrinter& printer) { PrintOn(printer); }});
}

void LayoutInstrumentFrame(QWidget& window, Integer panelWidth, QWidget& tools, QWidget& display, QWidget& paintBox,
                           QWidget& toolBtn, QWidget& printBtn, QWidget& startBtn)
{
    tools.setGeometry(window.width() - panelWidth, 0, panelWidth, window.height());
    display.setGeometry(0, 0, std::max(window.width() - panelWidth, 0), window.height());
    paintBox.setGeometry(0, 0, display.width(), display.height());
    // Relative to the panel: the buttons are 25 wide and keep 1 pixel to the right edge. They are
    // 22 high, so the tops 1, 23 and 45 stack them without a gap.
    const Integer right = panelWidth - 25 - 1;
    toolBtn.move(right, 1);
    printBtn.move(right, 23);
    startBtn.move(right, 45);
}

TDockingElement::TDockingElement()
{
    BevelOuter = bvLowered;
    BevelWidth = 1;
    BevelInner = bvNone;
    BorderWidth = 0;
}

void TDockingElement::Dock(QWidget* window)
{
    // Kept before the resize, as SizeChanged fits whatever is docked; the call of AlignWindow fits
    // the window even if the element already had this size.
    docked_ = window;
    resize(320, 192);
    AlignWindow();
}

void TDockingElement::AlignWindow()
{
    if (!docked_)
        return;
    // With a frame of 1, an element of 320 x 192 leaves the window 318 x 190 at (1, 1). An element
    // smaller than its frame gives size 0 instead of a negative one.
    const Integer f = FrameWidth();
    docked_->setGeometry(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0));
}

void TDockingElement::SizeChanged()
{
    AlignWindow();
}
