// The common part of the instrument windows docked into a front-panel element
// (the oscilloscope and the logic analyser): the print layout they keep, the
// print preview that edits it, printing without preview, and the page set-up
// of a printout (scale and offset, so that one logical unit is one window
// pixel). Each window draws its own printout.
#pragma once

#include "panel/framework/FP_Element.h"
#include "panel/instruments/PrintLayout.h"
#include "platform/SysTypes.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QIcon;
class QPixmap;
class TFP_Element;
class QPainter;
class QToolButton;
class QPrinter;
class TPreviewDlg;
class TReader;
class TWriter;

// The glyphs of the instrument windows' buttons, drawn in code.
enum class TInstrumentGlyph { EdgeRising, EdgeFalling, ToolsShown, ToolsHidden, Print, Start, Threshold };
QIcon InstrumentGlyph(TInstrumentGlyph glyph);
// A glyph drawn once and then taken from the pixmap cache under its name: a
// button given the same pixmap again finds the style's disabled picture of
// it there too, where a pixmap drawn anew at every start and stop would add
// one each time.
QIcon StoredGlyph(const QString& name, const std::function<QPixmap()>& draw);
// The tool panel in the control colour with black texts, whatever colour
// the element behind it has (the analyser's is black).
void SetToolPanelColours(QWidget& panel);
// The instruments' lists aqua on black (their drop-down the same, its
// choice teal), by a palette set once: a style sheet would have each paint
// draw with a new palette, and the style's cached pictures of every one of
// them would pile up in the pixmap cache, run after run.
void SetListColours(QComboBox& list);
// A flat button of the tool panels (25 x 22) with its glyph and hint.
QToolButton* MakeToolButton(QWidget* parent, const char* name, TInstrumentGlyph glyph, const QString& hint);

// The web parts the instrument elements share: the picture with an image map
// of the start button (when given), the trigger-edge button (when given), the
// tool button and the whole element; a browser's list choice, a letter and
// the entry's number ("A3"): the number, 0 when it is no integer, nothing for
// an entry the list does not have.
void WriteInstrumentImageMap(TFP_Element& element, std::vector<std::string>& lines, const QToolButton* start,
                             const QToolButton* trigger, const QToolButton& tools);
std::optional<int> WebListEntry(const std::string& value, const QComboBox& list);
// A list one entry on (step +1 or -1) where it has one; false at its end.
bool StepList(QComboBox& list, int step);

// The frame both instrument windows share: the tool panel of the given
// width at the right with the tool, print and start buttons at its right
// edge, the display and its paint box filling the rest.
void LayoutInstrumentFrame(QWidget& window, Integer panelWidth, QWidget& tools, QWidget& display, QWidget& paintBox,
                           QWidget& toolBtn, QWidget& printBtn, QWidget& startBtn);

class TInstrumentWindow : public QWidget, public TPrintLayout {
    Q_OBJECT
public:
    explicit TInstrumentWindow(QWidget* parent = nullptr);

    // ---- The tool panel both windows share
    QWidget* Panel2 = nullptr;
    QToolButton* ToolBtn = nullptr;
    QToolButton* PrintBtn = nullptr;
    QToolButton* SB_Start = nullptr;
    QGroupBox* TriggerGroup = nullptr;
    QToolButton* TriggerBtn = nullptr;
    QComboBox* TriggerCombo = nullptr;
    QGroupBox* TimebaseGroup = nullptr;
    bool TriggerPositiv = true;
    bool ToolsVisible = true;
    Integer TriggerIndex = 0;
    // The start button was pressed: the next sweep or recording begins.
    bool TriggerArmed = false;

    // The start button shows only for the trigger entry it serves.
    void SetTriggerIndex(Integer value);
    void SetTriggerPositiv(bool value);
    // The tool groups shown or hidden and the window laid out again.
    void SetToolsVisible(bool value);
    void TriggerComboChange();
    void TriggerBtnClick();
    void SB_StartClick();
    void ToolBtnClick();
    void PrintBtnClick();

    TPrintLayout& Layout() { return *this; }
    const TPrintLayout& Layout() const { return *this; }

    // The preview; "Drucken" prints at once, "&Abbrechen" keeps the layout
    // as it was.
    void PrintWithPreview();
    // Printed on the stored printer (the default one for an index it does
    // not have); false when the printer cannot be used (reported).
    bool PrintNow();

protected:
    // The tool panel at the window's right with its tool, print and start
    // buttons, connected to their handlers.
    void MakeToolPanel();
    // The trigger edge button and the trigger list, connected (both made by
    // the window).
    void ConnectTrigger();
    // The tool panel and the display placed for the window's size.
    virtual void LayoutTools() = 0;
    void resizeEvent(QResizeEvent* event) override;

    // The trigger entry the start button serves.
    Integer StartTrigger = 0;
    // The groups of the tool panel that the tool button shows and hides.
    std::vector<QWidget*> ToolGroups;

    // The document title of a printout.
    virtual QString DocumentTitle() const = 0;
    // The printout in window pixels, the display's top left corner at the
    // origin (the painter is set up by BeginPrintout).
    virtual void DrawPrintout(QPainter& painter, bool blackWhite, bool background) = 0;
    // The display: its place in the window gives the printout's frame.
    virtual QWidget& DisplayWidget() const = 0;
    // Lines of text below the display the scale makes room for.
    virtual Integer PrintedLines() const { return static_cast<Integer>(PrintComment.size()); }

private:
    // Scale and offset of the page; the preview is filled white and, with
    // "Seitenmitte", centred. False when there is nothing to draw on.
    bool BeginPrintout(QPainter& painter, QSize page, TPreviewDlg* preview);
    bool PrintOn(QPrinter& printer);
};

// An element whose client area is one docked window (the oscilloscope, the
// logic analyser): lowered bevel, no border, the window following the
// element's size.
class TDockingElement : public TFP_Element {
    ZK_ABSTRACT_CLASS(TDockingElement, TFP_Element)
public:
    TDockingElement();

protected:
    // The constructor's last step: the window docked at the element's size.
    void Dock(QWidget* window);
    void SizeChanged() override;

private:
    void AlignWindow();
    QWidget* docked_ = nullptr;
};
