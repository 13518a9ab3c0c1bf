// The control bar of the Y(t) recorder: two rows of flat buttons (record,
// stop, print, load, save, clipboard; the zooms, paging, settings and play),
// the sampling-rate combo, and the status and cursor read-out labels. Every
// button carries the tag of the element command it runs.
#pragma once

#include "platform/SysTypes.h"

#include <QWidget>

#include <functional>
#include <iterator>
#include <vector>

class QComboBox;
class QIcon;
class QLabel;
class QToolButton;

// The sampling table: the combo's caption and the seconds between samples.
struct TTimebase {
    const char* Caption;
    double Seconds;
};
inline constexpr TTimebase Timebases[] = {
    {"1 ms", 0.001}, {"2 ms", 0.002}, {"5 ms", 0.005}, {"10 ms", 0.01}, {"20 ms", 0.02},
    {"50 ms", 0.05}, {"100 ms", 0.1}, {"200 ms", 0.2}, {"500 ms", 0.5}, {"1 s", 1},
    {"2 s", 2},      {"5 s", 5},      {"10 s", 10},     {"30 s", 30},    {"1 min", 60},
    {"2 min", 120},  {"5 min", 300},  {"10 min", 600},  {"20 min", 1200}, {"30 min", 1800},
};
inline constexpr Integer TimebaseCount = static_cast<Integer>(std::size(Timebases));

class TYT_Control : public QWidget {
public:
    static constexpr Integer BarWidth = 453;
    static constexpr Integer BarHeight = 45;

    explicit TYT_Control(QWidget* parent);

    QWidget* P_Speedbar;
    QToolButton* SB_Start;
    QToolButton* SB_Stop;
    QToolButton* SB_Print;
    QToolButton* SB_Load;
    QToolButton* SB_Save;
    QToolButton* SB_Clipboard;
    QToolButton* SB_ZoomPlus;
    QToolButton* SB_ZoomMinus;
    QToolButton* sb_ZoomXPlus;
    QToolButton* sb_ZoomXMinus;
    QToolButton* SB_ZoomAll;
    QToolButton* sb_ZoomReset;
    QToolButton* sb_PageMinus;
    QToolButton* sb_PagePlus;
    QToolButton* SB_YRange;
    QToolButton* SB_Play;
    QLabel* Label1;
    QComboBox* TB_Combo;
    QWidget* Panel1;
    QLabel* StatusLabel;
    QLabel* xPosLabel;
    QLabel* yPosLabel;

    // Runs with a button's tag when it is clicked.
    std::function<void(Integer tag)> OnCommand;

    // Every button in the order of the bar.
    const std::vector<QToolButton*>& Buttons() const { return buttons_; }
    // The tag a button runs.
    static Integer Tag(const QToolButton& button);
    // The status text in its colour.
    void SetStatus(const AnsiString& text, TColor color);

private:
    std::vector<QToolButton*> buttons_;
};

// The corner button's two glyphs: 0 the bar hidden (an arrow up), 1 shown.
QIcon ControlsGlyph(int index);
