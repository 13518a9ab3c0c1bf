// The frames of the selected elements while the panel is edited, and what
// the mouse does with them. One widget lies over the whole container, above
// its elements and letting the mouse through to the container: it draws a
// frame 6 pixels outside every selected element with its eight handles, the
// rubber band and the resize outline. Selecting, moving or letting go of
// many elements thus makes, stacks and deletes no widget per element. The
// container passes its mouse events on: the frames move the whole selection
// in grid steps, resize a single selected element along a dotted outline
// (keeping the element's aspect ratio and resizability), open the element's
// settings on a double click and ask the container to change the selection
// on clicks through them.
#pragma once

#include "platform/SysTypes.h"

#include <QRect>
#include <QWidget>

#include <array>

class QMouseEvent;
class TDesign;
class TFP_Element;

class TSizer : public QWidget {
public:
    explicit TSizer(TDesign* owner);

    QPoint MoveStart;        // frame coordinates of the element being worked
    QRect LastOutline;       // frame coordinates, as (left, top, right, bottom)
    bool OutlineShown = false;
    QPoint ResizeStart;
    bool DoubleClicked = false;
    bool SnapToGridLines = false;
    bool Moving = false;
    bool OverHandle = false;
    Integer ActiveHandle = 0;
    // The selected element whose frame the mouse works on (nullptr: none).
    TFP_Element* ElementEntry = nullptr;
    QPoint Offset;
    // Inclusive rectangles as drawn, in container coordinates (null: none).
    QRect Rubber;
    QRect Outline;

    // The frame around an element, in container coordinates.
    static QRect FrameOf(const TFP_Element* element);
    // The eight handles (1..8) of a frame of this size, in frame
    // coordinates with inclusive corners.
    static std::array<QRect, 9> Handles(QSize frame);
    // Only a lone selection is resized by its handles.
    bool GetSizeable() const;
    // The usable handle of the element's frame at a frame point, 0 for none.
    Integer HandleAt(const TFP_Element* element, QPoint point) const;
    // Whether the element allows the handle.
    static bool HandleAllowed(const TFP_Element* element, Integer handle);
    // The outline (left, top, right, bottom in frame coordinates, one pixel
    // outside the element) for the mouse at point.
    QRect ComputeOutline(QPoint point) const;

    // Repaints a container area when the frames in it changed; the areas of
    // one command are gathered into one repaint.
    void Invalidate(const QRect& area);
    // Keeps the widget over the container, on top, shown while editing.
    void Refresh();

    // The container's mouse events on the frame of a selected element, in
    // container coordinates.
    void Press(TFP_Element* element, QMouseEvent* event);
    void MouseMove(TFP_Element* element, QMouseEvent* event);
    void Release(QMouseEvent* event);
    void DoubleClick(TFP_Element* element, QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TDesign* owner_;
    QRect frame_;       // the worked element's frame, in container coordinates
    QRect pending_;     // the area asked to repaint and not yet painted

    void Work(TFP_Element* element);
    QPoint Snapped(QPoint point, Qt::KeyboardModifiers modifiers) const;
    void StartMove(QPoint point);
    void DrawOutline(const QRect& outline);
    void EraseOutline();
};
