/*
 * Shows a page on a grey panel before it is printed and lets the user set printer, scale,
 * placement and texts. The constructor builds the widgets without positions of their own for the
 * button column; PageLayout places them from the current window size and printer page, so whatever
 * changes either one calls it again. Painting runs from pvPaintBox through OnPaint to the owner,
 * and mouse events run back through OnMouse into Mouse, which shifts PreviewOffset. The texts live
 * in a second dialog that is kept for the preview's whole life.
 */
#include "panel/framework/PreviewDlg.h"

#include "dialogs/TextLengthValidator.h"
#include "engine/Language.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Printing.h"
#include "platform/Utf8Literal.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// The chosen literal is decoded as UTF-8, so one with umlauts or accents has to reach this
// function as UTF-8 bytes.
QString Text(const char* de, const char* en, const char* fr)
{
    return QString::fromUtf8(ByLanguage(de, en, fr));
}

// Far enough to push the print-out off any page, small enough that offsets
// and their sums stay inside 32 bits.
constexpr int MaxOffset = 1000000;

} // namespace

// Logarithmic, so equal steps of the bar change the size by equal factors: 100 positions are a
// factor of ten. Position 50 gives 10^1.5 / 10, about 3.16, and position 150 about 0.316.
double PrintScaleOf(Integer size)
{
    return std::pow(10.0, (200.0 - size) / 100.0) / 10.0;
}

// ---- The text dialog

TprTextDlg::TprTextDlg(QWidget* parent) : TModalForm(parent)
{
    setObjectName("prTextDlg");
    setWindowTitle(Text("Ausdruck beschriften...", "Inscription for printout", "Inscription pour sortie imprimante"));
    // The children sit at absolute coordinates, so the window must not change its size.
    setFixedSize(369, 312);
    auto* label1 = Place(new QLabel(Text("Überschrift"_utf8, "Headline", "En-tête"_utf8), this), "Label1", 16, 12, 320, 16);
    HeadlineEdit = Place(new QLineEdit(this), "HeadlineEdit", 16, 30, 301, 24);
    LimitTextLength(*HeadlineEdit, 40);
    label1->setBuddy(HeadlineEdit);
    auto* label2 = Place(new QLabel(Text("Kommentar", "Comment", "Commentaire"), this), "Label2", 16, 62, 320, 16);
    Memo1 = Place(new QPlainTextEdit(this), "Memo1", 16, 80, 301, 161);
    label2->setBuddy(Memo1);
    OKBtn = Place(new QPushButton(Text("Beschriftung fertigstellen", "&Finished", "&Terminer"), this), "OKBtn", 16,
                  256, 301, 28);
    OKBtn->setDefault(true);
    SetModalResult(OKBtn, mrOk);
}

// Converted first and cut afterwards, so the 40 counts characters of the AnsiString and not those
// of the edit field.
AnsiString TprTextDlg::Headline() const
{
    return AnsiLeftStr(QStringToAnsi(HeadlineEdit->text()), 40);
}

void TprTextDlg::SetHeadline(const AnsiString& text)
{
    HeadlineEdit->setText(AnsiToQString(text));
}

// An empty memo yields no lines at all, where split would yield one empty line; EditPrintLayout
// would otherwise see a changed comment in a record that has none. A trailing line break does
// count: "a" and a break give "a" and an empty line.
std::vector<AnsiString> TprTextDlg::Lines() const
{
    std::vector<AnsiString> lines;
    const QString all = Memo1->toPlainText();
    if (all.isEmpty())
        return lines;
    for (const QString& line : all.split('\n'))
        lines.push_back(QStringToAnsi(line));
    return lines;
}

// A vector holding just one empty line leaves the memo empty, so Lines() gives back no line for
// it.
void TprTextDlg::SetLines(const std::vector<AnsiString>& lines)
{
    QStringList all;
    for (const AnsiString& line : lines)
        all << AnsiToQString(line);
    Memo1->setPlainText(all.join('\n'));
}

// ---- The page picture

void TPreviewBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Calling an empty std::function throws, so each handler here tests its callback first.
    if (OnPaint)
        OnPaint(painter);
}

void TPreviewBox::mousePressEvent(QMouseEvent* event)
{
    if (OnMouse)
        OnMouse(event, QEvent::MouseButtonPress);
}

// Mouse tracking is off by default in Qt, so moves arrive while a button is held.
void TPreviewBox::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouse)
        OnMouse(event, QEvent::MouseMove);
}

void TPreviewBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouse)
        OnMouse(event, QEvent::MouseButtonRelease);
}

// ---- The dialog

TPreviewDlg::TPreviewDlg(QWidget* parent, QPrinter* printer)
    : TModalForm(parent),
      Printer(printer ? *printer : *new QPrinter(QPrinter::HighResolution)),
      ownPrinter_(printer ? nullptr : &Printer)
{
    // Printer is declared before ownPrinter_, so the reference is already bound when its address
    // is taken above. With a caller's printer ownPrinter_ stays empty and destroying the dialog
    // leaves that printer alone; it must outlive the dialog.
    setObjectName("PreviewDlg");
    setWindowTitle(Text("Schreiber-Druckvorschau", "Preview", "Vue préliminaire"_utf8));
    setMinimumSize(300, 300);
    resize(481, 379);
    pvPanel = new QWidget(this);
    pvPanel->setObjectName("pvPanel");
    // A child widget shows its parent's background unless it fills its own, so without this the
    // palette colour would not appear.
    pvPanel->setAutoFillBackground(true);
    QPalette grey = pvPanel->palette();
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    pvPanel->setPalette(grey);
    Paper = new QWidget(pvPanel);
    Paper->setObjectName("Paper");
    Paper->setAutoFillBackground(true);
    QPalette white = Paper->palette();
    white.setColor(QPalette::Window, Qt::white);
    Paper->setPalette(white);
    pvPaintBox = new TPreviewBox(Paper);
    pvPaintBox->setObjectName("pvPaintBox");
    pvPaintBox->setCursor(Qt::SizeAllCursor);
    // OnPaint is looked up at each paint, so the owner may set or clear it after construction. It
    // starts on a blank white page every time.
    pvPaintBox->OnPaint = [this](QPainter& painter) {
        painter.fillRect(pvPaintBox->rect(), Qt::white);
        if (OnPaint)
            OnPaint(painter);
    };
    pvPaintBox->OnMouse = [this](QMouseEvent* event, QEvent::Type type) { Mouse(event, type); };

    BitBtn1 = new QPushButton(QStringLiteral("&Setup..."), this);
    BitBtn1->setObjectName("BitBtn1");
    GroupBox1 = new QGroupBox(Text("Größe"_utf8, "Size", "Dimensions"), this);
    GroupBox1->setObjectName("GroupBox1");
    LabelMax = Place(new QLabel(QStringLiteral("Max"), GroupBox1), "LabelMax", 8, 20, 40, 16);
    ZoomScroller = new QScrollBar(Qt::Vertical, GroupBox1);
    ZoomScroller->setObjectName("ZoomScroller");
    ZoomScroller->setRange(0, 200);
    ZoomScroller->setPageStep(10);
    ZoomScroller->setValue(100);
    LabelMin = Place(new QLabel(QStringLiteral("Min"), GroupBox1), "LabelMin", 8, 0, 40, 16);
    // The scroll bar's top is its smallest position: the largest print-out.
    LabelMax->setBuddy(ZoomScroller);
    LabelMin->setBuddy(ZoomScroller);
    TextBtn = new QPushButton(Text("&Beschriftung...", "&Inscription...", "&Inscription..."), this);
    TextBtn->setObjectName("TextBtn");
    CB_SW = new QCheckBox(Text("s/w-&Druck", "&Black&&White", "&Noir&&Blanc"), this);
    CB_SW->setObjectName("CB_SW");
    CB_Mitte = new QCheckBox(Text("Seitenmitte", "Ce&nter", "&Centrer"), this);
    CB_Mitte->setObjectName("CB_Mitte");
    CB_Mitte->setChecked(true);
    cb_Hintergrund = new QCheckBox(AnsiToQString("&" + Translate("Hintergrund")), this);
    cb_Hintergrund->setObjectName("cb_Hintergrund");
    cb_Hintergrund->setChecked(true);
    CancelBtn = new QPushButton(Text("&Abbrechen", "&Cancel", "&Annuler"), this);
    CancelBtn->setObjectName("CancelBtn");
    BitBtn2 = new QPushButton(QStringLiteral("&OK"), this);
    BitBtn2->setObjectName("BitBtn2");
    OK = new QPushButton(Text("Drucken", "&Print", "&Imprimer"), this);
    OK->setObjectName("OK");
    OK->setDefault(true);
    SetModalResult(CancelBtn, mrCancel);
    SetModalResult(BitBtn2, mrOk);
    // No fixed modal result here, unlike the two buttons above: PrintBtnClick may refuse to close
    // the dialog.
    connect(OK, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
    // Created once and not per click: EditPrintLayout fills it before the preview opens and reads
    // it back afterwards, even if the user never opened it.
    TextDlg = new TprTextDlg(this);

    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (!ExecutePrintDialog(Printer))
            return;
        if (!Printer.printerName().isEmpty())
            setWindowTitle(Printer.printerName());
        // The setup can change paper and orientation, and with them the proportions of the
        // picture.
        PageLayout();
    });
    connect(ZoomScroller, &QScrollBar::valueChanged, this, [this] {
        if (OnZoomChange)
            OnZoomChange();
        pvPaintBox->update();
    });
    connect(TextBtn, &QPushButton::clicked, this, [this] { TextBtnClick(); });
    // clicked comes from the user alone; a setChecked in code does not send it.
    for (QCheckBox* box : {CB_SW, CB_Mitte, cb_Hintergrund})
        connect(box, &QCheckBox::clicked, pvPaintBox, qOverload<>(&QWidget::update));
    // Mouse() unchecks this box in code, which sends toggled but not clicked. When the user
    // clicks, both signals ask for an update, and Qt merges them into one paint.
    connect(CB_Mitte, &QCheckBox::toggled, pvPaintBox, qOverload<>(&QWidget::update));
    PageLayout();
}

// Defined here because the header only forward-declares QPrinter, and ownPrinter_ needs the
// complete type to delete it.
TPreviewDlg::~TPreviewDlg() = default;

// An index outside the installed printers is passed on as -1. The leading :: is needed, as the
// bare name would find this method and not the platform function.
void TPreviewDlg::SelectPrinter(Integer printerIndex, Integer orientation)
{
    ::SelectPrinter(Printer, printerIndex >= 0 && printerIndex < PrinterCount() ? printerIndex : -1);
    Printer.setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    PageLayout();
}

Integer TPreviewDlg::PrinterIndex() const
{
    return PrinterIndexOf(Printer);
}

Integer TPreviewDlg::Orientation() const
{
    return Printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
}

void TPreviewDlg::BeforeShow()
{
    // The page is looked at in detail: the preview takes the whole screen.
    setWindowState(windowState() | Qt::WindowMaximized);
    if (!Printer.printerName().isEmpty())
        setWindowTitle(Printer.printerName());
    // The owner may have changed its printer since the dialog was built, so the page is fitted
    // again.
    PageLayout();
}

void TPreviewDlg::resizeEvent(QResizeEvent* event)
{
    TModalForm::resizeEvent(event);
    PageLayout();
}

// Works from the window size and the printer's page alone and keeps nothing between calls, so it
// can be repeated at will.
void TPreviewDlg::PageLayout()
{
    // The button column on the right, the page on the grey panel beside it.
    constexpr int Column = 97, Gap = 8;
    const int w = width(), h = height();
    const int x = w - Column - Gap / 2;
    int y = Gap;
    // Moves y on below the widget just placed, so the order of the calls is the order on the
    // screen.
    const auto put = [&](QWidget* widget, int height) {
        widget->setGeometry(x, y, Column, height);
        y += height + Gap / 2;
    };
    put(BitBtn1, 25);
    // The size bar takes the height the other eight widgets of the column leave over, h - 296, but
    // at least 90. A window 600 high gives it 304.
    const int groupHeight = std::max(h - 8 * 25 - 12 * Gap, 90);
    put(GroupBox1, groupHeight);
    const QFontMetrics metrics(GroupBox1->font());
    const int top = metrics.height() + 4;
    LabelMax->setGeometry(6, top, Column - 12, metrics.height());
    LabelMin->setGeometry(6, groupHeight - metrics.height() - 6, Column - 12, metrics.height());
    // Runs from just below LabelMax to 4 pixels above LabelMin, and keeps a height of 10 in a very
    // low group.
    ZoomScroller->setGeometry(Column / 2 - 8, top + metrics.height() + 2, 16,
                              std::max(groupHeight - top - 2 * metrics.height() - 12, 10));
    put(TextBtn, 25);
    // isHidden and not isVisible: before the dialog is on the screen no child counts as visible,
    // and the boxes would get no place. A box the owner hid takes up no row, so the next one moves
    // up.
    for (QCheckBox* box : {CB_SW, CB_Mitte, cb_Hintergrund})
        if (!box->isHidden())
            put(box, 22);
    // The last three buttons stand at the bottom, the lowest ending 8 pixels above the edge. In a
    // low window they follow the column instead.
    y = std::max(y + Gap, h - 3 * (25 + Gap / 2) - Gap / 2);
    put(CancelBtn, 25);
    put(BitBtn2, 25);
    put(OK, 25);
    pvPanel->setGeometry(0, 0, std::max(x - Gap / 2, 20), h);

    // The page's proportions: height first for an upright page, width first
    // for a lying one; the other way round when that does not fit.
    const QSizeF page = Printer.pageLayout().fullRectPoints().size();
    // Only the ratio counts, so the fallback for a page without a size need not be in points. It
    // also keeps the divisions below from dividing by zero.
    const double pw = page.width() > 0 ? page.width() : 210, ph = page.height() > 0 ? page.height() : 297;
    const int panelW = pvPanel->width(), panelH = pvPanel->height();
    QRect paper;
    // Both helpers write paper even when they report that it does not fit; the one called last
    // decides.
    const auto heightFirst = [&] {
        const int ht = std::max(panelH - 10, 1);
        const int wd = static_cast<int>(pw / ph * ht);
        paper = QRect((panelW - wd) / 2, 5, wd, ht);
        return wd <= panelW;
    };
    const auto widthFirst = [&] {
        const int wd = std::max(panelW - 10, 1);
        const int ht = static_cast<int>(ph / pw * wd);
        paper = QRect(5, (panelH - ht) / 2, wd, ht);
        return ht <= panelH;
    };
    // An upright page of 595 x 842 in a panel of 400 x 600: height first gives 590 high and 416
    // wide, too wide, so width first gives 390 x 551 at (5, 24). The second attempt is taken
    // without a test. A square page starts with the width.
    if (pw < ph) {
        if (!heightFirst())
            widthFirst();
    } else if (!widthFirst()) {
        heightFirst();
    }
    Paper->setGeometry(paper);
    pvPaintBox->setGeometry(0, 0, paper.width(), paper.height());
    pvPaintBox->update();
}

// Converts the printer's margins from points to preview pixels. With a page of 595 x 842 points,
// margins of 20 and a picture of 390 x 551, the area starts at (13, 13) and measures 364 x 525.
// Each direction has its own factor, because PageLayout cuts the sides to whole pixels.
QRect TPreviewDlg::PrintableArea() const
{
    const QPageLayout layout = Printer.pageLayout();
    const QRect page = layout.fullRectPoints();
    const QRect printable = layout.paintRectPoints();
    if (page.width() <= 0 || page.height() <= 0)
        return pvPaintBox->rect();
    const double x = static_cast<double>(pvPaintBox->width()) / page.width();
    const double y = static_cast<double>(pvPaintBox->height()) / page.height();
    return QRect(static_cast<int>(std::lround((printable.left() - page.left()) * x)),
                 static_cast<int>(std::lround((printable.top() - page.top()) * y)),
                 static_cast<int>(std::lround(printable.width() * x)),
                 static_cast<int>(std::lround(printable.height() * y)));
}

void TPreviewDlg::Mouse(QMouseEvent* event, QEvent::Type type)
{
    const QPoint at = event->position().toPoint();
    switch (type) {
    case QEvent::MouseButtonPress:
        if (event->button() != Qt::LeftButton)
            return;
        // Placing by hand and centring exclude each other. The press alone unchecks the box, even
        // if no movement follows.
        CB_Mitte->setChecked(false);
        dragging_ = true;
        dragAt_ = at;
        break;
    case QEvent::MouseMove:
        if (!dragging_)
            return;
        // Adds the step since the last event, not the way since the press, so dragAt_ must follow
        // each move. A drag from (100, 50) to (110, 45) adds (10, -5).
        PreviewOffset = QPoint(std::clamp(PreviewOffset.x() + at.x() - dragAt_.x(), -MaxOffset, MaxOffset),
                               std::clamp(PreviewOffset.y() + at.y() - dragAt_.y(), -MaxOffset, MaxOffset));
        dragAt_ = at;
        pvPaintBox->update();
        break;
    // The release of whichever button ends the drag.
    default: dragging_ = false; break;
    }
}

void TPreviewDlg::TextBtnClick()
{
    if (TextDlg->ShowModal() != mrOk)
        return;
    // The owner fetches the new texts first, so the repaint already shows them.
    if (OnBeschriftungChange)
        OnBeschriftungChange();
    pvPaintBox->update();
}

void TPreviewDlg::PrintBtnClick()
{
    // Without a printer the job would go nowhere: the dialog stays open for
    // the user to choose one, or a file, under "&Setup...".
    if (!PrinterReady(Printer)) {
        MessageBox(QStringToAnsi(Text("Es ist kein Drucker verfügbar. Wählen Sie unter „Setup...“ einen Drucker "
                                      "oder den Druck in eine Datei (PDF)."_utf8,
                                      "No printer is available. Under \"Setup...\", choose a printer or printing to a "
                                      "file (PDF).",
                                      "Aucune imprimante n'est disponible. Sous « Setup... », choisissez une "
                                      "imprimante ou l'impression dans un fichier (PDF)."_utf8)),
                   "Zentrika", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // EditPrintLayout tells this result from mrOk: after a print the record keeps its newly worked
    // out scale and offset even if the user changed nothing.
    done(mrPrint);
}
