/*
 * Shows a recording of one-bit channels as strips under each other, with a trigger and a timebase
 * group beside them. Each sample goes through StoreSample, which spreads its bits over the strips'
 * Levels and moves the progress bar; the traces themselves are repainted by RedrawChannels.
 * DrawTrace serves both the strips' painting and the printout, so both show the same curve. The
 * progress box and the cursor overlay keep no values of their own and read Progress, CursorShown
 * and CursorX from the window. Mouse events of the display reach the window through eventFilter,
 * and the three clock handlers end a running recording.
 */
#include "panel/instruments/Analyser.h"

#include "engine/Language.h"
#include "panel/framework/DisplayThrottle.h"
#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/Fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// Index by index these match the skips below: each skip is the denominator less one, so "1/10" at
// index 3 gives 9 and "Max" gives 0. A new entry has to go into both lists at the same place.
const char* const SysClockItems[] = {"Max", "1/2 ", "1/4", "1/10", "1/20", "1/40", "1/100", "1/200", "1/400", "1/1000"};
constexpr Integer SysClockSkips[] = {0, 1, 3, 9, 19, 39, 99, 199, 399, 999};
const char* const TimeClockItems[] = {"0.05 s", "0.1 s", "0.2 s", "0.5 s", "1 s", "2 s", "5 s"};
// Multiples of the shortest step, 0.05 s: "0.5 s" at index 3 gives 10. The order is that of the
// items above.
constexpr Integer TimeClockDividers[] = {1, 2, 4, 10, 20, 40, 100};

QFont SmallFont()
{
    QFont font(QString::fromLatin1(ArialFamily));
    font.setPixelSize(11);
    return font;
}

QComboBox* MakeList(QWidget* parent, const char* name, const QString& hint)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setToolTip(hint);
    combo->setFont(SmallFont());
    SetListColours(*combo);
    return combo;
}

// y is the upper edge of the text; drawText wants the baseline, so the ascent is added, measured
// for the painter's own device because a printer's resolution differs from the screen's.
void TextAt(QPainter& painter, int x, int y, const QString& text)
{
    painter.drawText(QPoint(x, y + QFontMetrics(painter.font(), painter.device()).ascent()), text);
}

// The font of the height, shrunk so that the text fits the room.
QFont FittedFont(QPainter& painter, int height, bool bold, const QString& text, int room)
{
    QFont font(QString::fromLatin1(ArialFamily));
    font.setPixelSize(std::max(height, 1));
    font.setBold(bold);
    const int width = QFontMetrics(font, painter.device()).horizontalAdvance(text);
    // Scaled in proportion and rounded down: height 12 for a text 300 wide in a room of 200 gives
    // 8. A room of zero or less leaves the height alone, and so does an empty text, whose width is
    // 0.
    if (width > room && room > 0)
        font.setPixelSize(std::max(1, height * room / width));
    return font;
}

// The progress bar: the recording's share in red.
class TProgressBox : public QWidget {
public:
    TProgressBox(QWidget* parent, const TMyAnalyser& owner) : QWidget(parent), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (owner_.Progress <= 0)
            return;
        QPainter painter(this);
        // A box 36 pixels wide at Progress 50 gives 18 - 1 = 17, and the bar covers columns 0 to
        // 16, as the corners of the QRect are inclusive.
        const int right = static_cast<int>(std::nearbyint(width() * owner_.Progress / 100.0)) - 1;
        painter.fillRect(QRect(QPoint(0, 3), QPoint(right - 1, height() - 2)), ColorToQColor(0x0000FF));
    }

private:
    const TMyAnalyser& owner_;
};

// The measuring cursor over the display: drawn inverting what lies beneath.
class TCursorOverlay : public QWidget {
public:
    TCursorOverlay(QWidget* parent, const TMyAnalyser& owner) : QWidget(parent), owner_(owner)
    {
        // The overlay covers the strips, so without this they would get no mouse events and
        // eventFilter no cursor movements.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("CursorOverlay"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!owner_.CursorShown)
            return;
        QPainter painter(this);
        // White combined by exclusive or inverts each colour channel, so the line stands out on
        // the black background as well as on a bright trace.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(QRect(owner_.CursorX, 0, 1, height()), Qt::white);
    }

private:
    const TMyAnalyser& owner_;
};

} // namespace

// ---- Strips

TKanalDisplay::TKanalDisplay(QWidget* parent) : QWidget(parent)
{
    resize(200, 20);
}

// Draws the levels as a step curve: high at row 0, low at row H - 1. Any value other than 0 counts
// as high, also when neighbours are compared, so 1 followed by 2 makes no edge.
void TKanalDisplay::DrawTrace(TCanvas& canvas, const std::array<Byte, LevelCount>& s, Integer W, Integer H,
                              bool fill)
{
    canvas.Brush.SetColor(0xFFFFFF);
    const auto block = [&](Integer from, Integer to) {
        if (to > from)
            canvas.FillRect(Rect(from, 1, to, H));
    };
    Integer y = s[0] ? 0 : H - 1;
    Integer blockStart = 1;
    Integer x = 0;
    canvas.MoveTo(0, y);
    for (Integer i = 1; i < LevelCount; ++i) {
        // Spreads the samples over the width: with W = 202, index 1 lies at 2 and index 10 at 20.
        x = static_cast<Integer>(std::nearbyint(double(i) * W / 101.0));
        if ((s[std::size_t(i)] != 0) != (s[std::size_t(i - 1)] != 0)) {
            if (fill) {
                if (s[std::size_t(i)])
                    blockStart = x + 1;
                else
                    block(blockStart, x);
            }
            canvas.LineTo(x, y);
            y = y == 0 ? H - 1 : 0;
            canvas.LineTo(x, y);
        } else {
            canvas.LineTo(x, y);
        }
    }
    // A stretch still high at the last sample meets no falling edge and is closed here.
    if (fill && s[LevelCount - 1])
        block(blockStart, x);
}

void TKanalDisplay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TCanvas canvas(painter);
    canvas.Pen.Color = Colour;
    canvas.Pen.Width = 0;
    DrawTrace(canvas, Levels, width(), height(), Fill);
}

// ---- The window

TMyAnalyser::TMyAnalyser(QWidget* parent) : TInstrumentWindow(parent)
{
    setObjectName(QStringLiteral("Analyser"));
    setWindowTitle(AnsiToQString(ByLanguage<AnsiString>("Logikanalyser", "Logic analyser", "Analyseur logique")));
    setMinimumSize(300, 165);

    P_Display = new QWidget(this);
    P_Display->setObjectName(QStringLiteral("P_Display"));
    P_Display->setAutoFillBackground(true);
    PB_Display = new QWidget(P_Display);
    PB_Display->setObjectName(QStringLiteral("PB_Display"));
    PB_Display->installEventFilter(this);
    for (Integer i = 0; i < ChannelCount; ++i) {
        auto* strip = new TKanalDisplay(P_Display);
        strip->setObjectName(QStringLiteral("Strip%1").arg(i));
        strip->installEventFilter(this);
        Strips[std::size_t(i)] = strip;
        auto* label = new TLabel_D(AnsiToQString("Data " + std::to_string(i)), P_Display);
        label->setObjectName(QStringLiteral("Label%1").arg(i));
        QFont font(QString::fromLatin1(ArialFamily));
        font.setPointSize(9);
        label->setFont(font);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->resize(50, 20);
        label->installEventFilter(this);
        Labels[std::size_t(i)] = label;
        SetChannelColour(i, 0x00FF00);
    }
    // Made after the strips and labels, so it lies above them among P_Display's children.
    cursorOverlay_ = new TCursorOverlay(P_Display, *this);

    MakeToolPanel();

    TriggerGroup = new QGroupBox(QStringLiteral("Trigger"), Panel2);
    TriggerGroup->setObjectName(QStringLiteral("TriggerGroup"));
    TriggerGroup->setFont(SmallFont());
    TriggerBtn = MakeToolButton(TriggerGroup, "TriggerBtn", TInstrumentGlyph::EdgeRising,
                                QStringLiteral("Trigger pos./neg."));
    TriggerBtn->move(4, 15);
    P_Color = new QWidget(TriggerGroup);
    P_Color->setObjectName(QStringLiteral("P_Color"));
    P_Color->setAutoFillBackground(true);
    P_Color->setGeometry(32, 19, 14, 14);
    P_Fortschritt = new QWidget(TriggerGroup);
    P_Fortschritt->setObjectName(QStringLiteral("P_Fortschritt"));
    P_Fortschritt->setGeometry(50, 19, 38, 14);
    P_Fortschritt->setAutoFillBackground(true);
    QPalette bar = P_Fortschritt->palette();
    bar.setColor(QPalette::Window, Qt::black);
    P_Fortschritt->setPalette(bar);
    PaintBox1 = new TProgressBox(P_Fortschritt, *this);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->setGeometry(1, 0, 36, 14);
    TriggerCombo = MakeList(TriggerGroup, "TriggerCombo", QStringLiteral("Trigger"));
    TriggerCombo->setGeometry(4, 40, 84, 20);

    TimebaseGroup = new QGroupBox(QStringLiteral("Timebase"), Panel2);
    TimebaseGroup->setObjectName(QStringLiteral("TimebaseGroup"));
    TimebaseGroup->setFont(SmallFont());
    RB_System = new QRadioButton(QStringLiteral("Sys"), TimebaseGroup);
    RB_System->setObjectName(QStringLiteral("RB_System"));
    RB_System->setGeometry(4, 17, 48, 18);
    CB_Systemtakt = MakeList(TimebaseGroup, "CB_Systemtakt", QStringLiteral("System clock"));
    for (const char* item : SysClockItems)
        CB_Systemtakt->addItem(QString::fromLatin1(item));
    CB_Systemtakt->setGeometry(52, 16, 60, 20);
    RB_Time = new QRadioButton(QStringLiteral("Time"), TimebaseGroup);
    RB_Time->setObjectName(QStringLiteral("RB_Time"));
    RB_Time->setGeometry(4, 41, 48, 18);
    CB_TimeBase = MakeList(TimebaseGroup, "CB_TimeBase", QStringLiteral("Timer clock"));
    for (const char* item : TimeClockItems)
        CB_TimeBase->addItem(QString::fromLatin1(item));
    CB_TimeBase->setGeometry(52, 40, 60, 20);
    RB_Ext = new QRadioButton(QStringLiteral("Ext"), TimebaseGroup);
    RB_Ext->setObjectName(QStringLiteral("RB_Ext"));
    RB_Ext->setGeometry(4, 64, 48, 18);
    for (QRadioButton* button : {RB_System, RB_Time, RB_Ext})
        button->setFont(SmallFont());
    // The literal is split after \xE4 because the c that follows is a hexadecimal digit and would
    // be read as part of the escape.
    cb_Fill = new QCheckBox(AnsiToQString("Fl\xE4" "chen &f\xFCllen"), Panel2);
    cb_Fill->setObjectName(QStringLiteral("cb_Fill"));
    cb_Fill->setVisible(false);

    // setChecked does not emit clicked, which is why SetClockMode calls the handlers itself and
    // the lines further down disable CB_TimeBase by hand.
    connect(RB_System, &QRadioButton::clicked, this, [this] { RB_SystemClick(); });
    connect(RB_Time, &QRadioButton::clicked, this, [this] { RB_TimeClick(); });
    connect(RB_Ext, &QRadioButton::clicked, this, [this] { RB_ExtClick(); });
    ConnectTrigger();
    // The start button serves the manual trigger, the first entry.
    StartTrigger = 0;
    ToolGroups = {TriggerGroup, TimebaseGroup};
    connect(cb_Fill, &QCheckBox::clicked, this, [this] { cb_FillClick(); });

    RB_System->setChecked(true);
    CB_TimeBase->setEnabled(false);
    CB_Systemtakt->setCurrentIndex(0);
    CB_TimeBase->setCurrentIndex(0);
    // The entries have to exist before one is chosen, and the labels before the entries, which
    // take their texts from them.
    FillTriggerList();
    SetTriggerIndex(0);
    SetTriggerPositiv(true);
    SetAufnahme(false);
    QPalette colours = P_Display->palette();
    colours.setColor(QPalette::Window, Qt::black);
    P_Display->setPalette(colours);
    SetToolsVisible(true);
    resize(470, 310);
}

TMyAnalyser::~TMyAnalyser() = default;

void TMyAnalyser::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    LayoutChannels();
}

void TMyAnalyser::LayoutTools()
{
    const Integer panel = ToolsVisible ? ToolsWidth : ToolsHiddenWidth;
    // Comes first, because the overlay and the channels below take their sizes from the P_Display
    // and PB_Display placed here.
    LayoutInstrumentFrame(*this, panel, *Panel2, *P_Display, *PB_Display, *ToolBtn, *PrintBtn, *SB_Start);
    cursorOverlay_->setGeometry(0, 0, P_Display->width(), P_Display->height());
    TriggerGroup->setGeometry(2, 0, 92, 66);
    TimebaseGroup->setGeometry(2, 68, 118, 88);
    LayoutChannels();
}

void TMyAnalyser::LayoutChannels()
{
    // A display 252 high gives h = 20 and a step of 1.5 h = 30, so the strips begin at 12, 42, 72
    // and so on, with 10 pixels between them.
    const Integer h = (PB_Display->height() - 12) / 12;
    // The left 60 pixels belong to the labels. In a narrower display W turns negative, and the
    // strips are then given the width 0.
    const Integer W = PB_Display->width() - 60;
    RowHeight = h;
    StripWidth = W;
    for (Integer i = 0; i < ChannelCount; ++i) {
        const Integer top = 12 + i * static_cast<Integer>(std::nearbyint(15.0 * h / 10.0));
        Strips[std::size_t(i)]->setGeometry(60, top, std::max(W, 0), std::max(h, 0));
        Labels[std::size_t(i)]->setGeometry(2, top + h / 2 - 4, 50, 20);
    }
    cursorOverlay_->raise();
}

// ---- Operations

void TMyAnalyser::SetAufnahme(bool value)
{
    Aufnahme = value;
    QPalette colours = P_Color->palette();
    colours.setColor(QPalette::Window, ColorToQColor(value ? 0x0000FF : 0xC0C0C0));
    P_Color->setPalette(colours);
    if (!value) {
        Progress = 0;
        PaintBox1->update();
    }
}

// Bit i belongs to channel i: bits = 5 sets channels 0 and 2 high and the others low. Only the bar
// is asked to repaint here; the strips wait for RedrawChannels, so many samples can be stored
// before one repaint.
void TMyAnalyser::StoreSample(Integer pos, Byte bits)
{
    if (pos < 0 || pos >= TKanalDisplay::LevelCount)
        return;
    for (Integer i = 0; i < ChannelCount; ++i)
        Strips[std::size_t(i)]->Levels[std::size_t(pos)] = (bits >> i) & 1;
    Progress = pos + 1;
    RequestDisplayRepaint(PaintBox1, progressPending_);
}

void TMyAnalyser::RedrawChannels()
{
    for (TKanalDisplay* strip : Strips)
        strip->update();
    cursorOverlay_->update();
}

void TMyAnalyser::FillTriggerList()
{
    // clear and addItem move the combo's own selection, so the index is saved first and set again
    // at the end.
    const Integer index = TriggerIndex;
    TriggerCombo->clear();
    const std::array<AnsiString, 3> fixed = ByLanguage<std::array<AnsiString, 3>>(
        {"Manuell", "Schleife", "Extern"}, {"Manual", "Loop", "External"}, {"Manuel", "Boucle", "Externe"});
    // The three fixed entries come first, so channel n is entry n + 3. The texts are copied: after
    // SetChannelName the list shows the old name until it is filled again.
    for (const AnsiString& entry : fixed)
        TriggerCombo->addItem(AnsiToQString(entry));
    for (const TLabel_D* label : Labels)
        TriggerCombo->addItem(label->text());
    SetTriggerIndex(index);
}

Integer TMyAnalyser::GetSysClockSkip() const
{
    const int index = CB_Systemtakt->currentIndex();
    return index >= 0 && index < int(std::size(SysClockSkips)) ? SysClockSkips[index] : 0;
}

Integer TMyAnalyser::GetTimeClockDivider() const
{
    const int index = CB_TimeBase->currentIndex();
    return index >= 0 && index < int(std::size(TimeClockDividers)) ? TimeClockDividers[index] : 1;
}

// 0 is the system clock, 1 the timer and 2 the external one, the same numbers SetClockMode takes;
// with no button checked the result is 0.
Integer TMyAnalyser::ClockMode() const
{
    return RB_Time->isChecked() ? 1 : RB_Ext->isChecked() ? 2 : 0;
}

// A mode outside 0 to 2 changes nothing. A valid one also ends a recording, even if it was set
// already, because the handler runs in any case.
void TMyAnalyser::SetClockMode(Integer mode)
{
    switch (mode) {
    case 0: RB_System->setChecked(true); RB_SystemClick(); break;
    case 1: RB_Time->setChecked(true); RB_TimeClick(); break;
    case 2: RB_Ext->setChecked(true); RB_ExtClick(); break;
    default: break;
    }
}

void TMyAnalyser::SetChannelName(Integer channel, const AnsiString& name)
{
    if (channel >= 0 && channel < ChannelCount)
        Labels[std::size_t(channel)]->setText(AnsiToQString(name));
}

AnsiString TMyAnalyser::ChannelName(Integer channel) const
{
    return channel >= 0 && channel < ChannelCount ? QStringToAnsi(Labels[std::size_t(channel)]->text()) : AnsiString();
}

void TMyAnalyser::SetChannelColour(Integer channel, TColor colour)
{
    if (channel < 0 || channel >= ChannelCount)
        return;
    Strips[std::size_t(channel)]->Colour = colour;
    Strips[std::size_t(channel)]->update();
    QPalette colours = Labels[std::size_t(channel)]->palette();
    colours.setColor(QPalette::WindowText, ColorToQColor(colour));
    Labels[std::size_t(channel)]->setPalette(colours);
}

// ---- Event handlers

void TMyAnalyser::RB_SystemClick()
{
    CB_Systemtakt->setEnabled(true);
    CB_TimeBase->setEnabled(false);
    SetAufnahme(false);
}

void TMyAnalyser::RB_TimeClick()
{
    CB_Systemtakt->setEnabled(false);
    CB_TimeBase->setEnabled(true);
    SetAufnahme(false);
}

void TMyAnalyser::RB_ExtClick()
{
    CB_Systemtakt->setEnabled(false);
    CB_TimeBase->setEnabled(false);
    SetAufnahme(false);
}

// Goes to each strip, since each paints itself from its own Fill; the printout draws without
// filling whatever is set here.
void TMyAnalyser::cb_FillClick()
{
    for (TKanalDisplay* strip : Strips)
        strip->Fill = cb_Fill->isChecked();
    RedrawChannels();
}

// ---- The measuring cursor

void TMyAnalyser::MoveCursor(Integer x)
{
    CursorShown = true;
    // Held at the strips' left edge, since the mouse may wander over the labels while a button is
    // down: with strips beginning at 60, x = 40 becomes 60. No limit is set on the right.
    CursorX = std::max(x, Strips[0]->x());
    cursorOverlay_->update();
}

bool TMyAnalyser::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool label = std::find(Labels.begin(), Labels.end(), watched) != Labels.end();
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if ((label || watched == PB_Display) && OnDisplayDoubleClick) {
            OnDisplayDoubleClick();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        if (label)
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Into P_Display's coordinates, which the overlay shares: x = 5 on a strip that begins at
        // 60 gives 65.
        const Integer x = widget->mapTo(P_Display, mouse->position().toPoint()).x();
        if (event->type() == QEvent::MouseButtonPress && mouse->button() != Qt::LeftButton) {
            raise();
            MoveCursor(x);
            return true;
        }
        // During a move button() is NoButton, so the buttons held down are asked, leaving out the
        // left one.
        if (event->type() == QEvent::MouseMove && CursorShown && (mouse->buttons() & ~Qt::LeftButton)) {
            MoveCursor(x);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && CursorShown && mouse->button() != Qt::LeftButton) {
            CursorShown = false;
            cursorOverlay_->update();
            return true;
        }
        break;
    }
    default: break;
    }
    return TInstrumentWindow::eventFilter(watched, event);
}

// ---- Printout

QString TMyAnalyser::DocumentTitle() const
{
    return QStringLiteral("Plot");
}

// y = 0 is the upper edge of the display's frame: the headline goes above it at negative y and the
// comment below Hd, so the painter needs room on both sides.
void TMyAnalyser::DrawPrintout(QPainter& painter, bool blackWhite, bool background)
{
    const Integer Ld = PB_Display->mapTo(this, QPoint(0, 0)).x();
    const Integer Wd = PB_Display->width(), Hd = PB_Display->height();
    painter.setPen(Qt::black);
    if (!PrintHeadline.empty()) {
        const QString text = AnsiToQString(PrintHeadline);
        painter.setFont(FittedFont(painter, 12, true, text, Wd));
        const int tw = QFontMetrics(painter.font(), painter.device()).horizontalAdvance(text);
        const int fh = painter.font().pixelSize();
        TextAt(painter, Ld + (Wd - tw) / 2, -static_cast<int>(std::nearbyint(1.5 * fh)), text);
    }
    // Every comment line too wide for the display shrinks the font, one after the other.
    int height = 10;
    for (const AnsiString& line : PrintComment)
        height = FittedFont(painter, height, false, AnsiToQString(line), Wd).pixelSize();
    painter.setFont(FittedFont(painter, height, false, QString(), Wd));
    for (std::size_t k = 0; k < PrintComment.size(); ++k)
        TextAt(painter, Ld, height * (static_cast<int>(k) + 1) + Hd, AnsiToQString(PrintComment[k]));

    TCanvas canvas(painter);
    canvas.Pen.Color = 0x000000;
    canvas.Pen.Width = 0;
    // White without background; with it, grey for black and white printing and otherwise the
    // display's own colour.
    canvas.Brush.SetColor(!background                 ? 0xFFFFFF
                          : blackWhite                ? 0xC0C0C0
                                                      : QColorToColor(P_Display->palette().color(QPalette::Window)));
    canvas.Rectangle(0, 0, Wd, Hd);

    QFont font(QString::fromLatin1(ArialFamily));
    font.setPixelSize(12);
    for (Integer i = 0; i < ChannelCount; ++i) {
        const TKanalDisplay& strip = *Strips[std::size_t(i)];
        // Strips and display box are siblings on P_Display.
        const QPoint at = strip.pos() - PB_Display->pos();
        // DrawTrace draws from 0, 0, so the origin moves to the strip; without the restore below,
        // the shifts of the strips would add up.
        painter.save();
        painter.translate(at);
        TCanvas stripCanvas(painter);
        stripCanvas.Pen.Width = 0;
        stripCanvas.Pen.Color = blackWhite ? 0x000000 : 0xC0C0C0;
        stripCanvas.Brush.Style = TBrushStyle::bsClear;
        stripCanvas.Rectangle(-1, -2, strip.width() - 2, strip.height() + 1);
        stripCanvas.Pen.Color = blackWhite ? 0x000000 : strip.Colour;
        TKanalDisplay::DrawTrace(stripCanvas, strip.Levels, strip.width(), strip.height(), false);
        painter.setFont(font);
        const QString name = Labels[std::size_t(i)]->text();
        // The channel's colour is used only on the coloured background; on white or grey the name
        // is black.
        painter.setPen(background && !blackWhite ? ColorToQColor(strip.Colour) : QColor(Qt::black));
        // The name ends 10 pixels left of the strip: one that is 40 wide starts at -50.
        TextAt(painter, -QFontMetrics(font, painter.device()).horizontalAdvance(name) - 10, 0, name);
        painter.restore();
    }
}
