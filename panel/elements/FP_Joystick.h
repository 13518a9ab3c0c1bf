// Two operating elements with a painted knob. TFPJoystick, the on-screen
// joystick: a square field with a round knob the operator drags; its
// position gives X and Y from -100 to 100 (Y positive upwards), with a
// cross-hair through it, an optional catch at the middle of each axis and an
// optional return to the rest position on release. TFPRaendel, the
// thumbwheel: a knurled wheel seen from the side that has no position; every
// step up or down (drag, wheel, key, hotkey, web click) is queued for the
// component as a TWheelEvent.
#pragma once

#include "panel/elements/ImageMapPage.h"

#include <deque>

class TFPJoystick : public TImageMapElement {
    ZK_CLASS(TFPJoystick, TImageMapElement)
public:
    TFPJoystick();
    ~TFPJoystick() override;

    static constexpr Integer HotkeyCount = 10;
    static constexpr Integer KnobSize = 15;
    // The knob returns this long after a web press, at the next read.
    static constexpr Cardinal WebPressMs = 250;
    enum TAction : Integer { NoAction = 0, ToZero, ToDefault, N, NW, W, SW, S, SE, E, NE };

    // The knob: a red disc with a highlight; its mouse goes to the element.
    class TKnopf : public QWidget {
    public:
        explicit TKnopf(TFPJoystick& owner);
        TColor KnobColor = 0x0000FF;

    protected:
        void paintEvent(QPaintEvent* event) override;
        void mousePressEvent(QMouseEvent* event) override;
        void mouseMoveEvent(QMouseEvent* event) override;
        void mouseReleaseEvent(QMouseEvent* event) override;
        void mouseDoubleClickEvent(QMouseEvent* event) override;

    private:
        TFPJoystick& owner_;
    };

    TKnopf* Knob = nullptr;
    bool Dragging = false;
    Integer DefaultX = 0, DefaultY = 0;   // the rest position, -100..100
    bool AutoReturn = false;              // "Automatische Rückstellung"
    bool CentreDetent = true;             // "Mittelstellung einrastend"
    Cardinal WebPressTick = 0;            // tick count of the last web press; 0 none
    bool MouseHeld = false;               // a button holds the knob

    // The knob-centre ranges: x from the left, y counted from the bottom edge.
    Integer XMin() const;
    Integer XMax() const;
    Integer YMin() const;
    Integer YMax() const;
    // Values (-100..100) to knob-centre positions and back.
    TPoint ValueToPosition(Integer x, Integer y) const;
    TPoint PositionToValue(TPoint position) const;
    // Moves the knob centre to (px, py), each limited to its range.
    void SetKnob(Integer px, Integer py);
    TPoint KnobPosition() const;
    void SetValues(Integer x, Integer y) { const TPoint p = ValueToPosition(x, y); SetKnob(p.X, p.Y); }
    // The knob's (X, Y); ends a web press older than WebPressMs (with
    // AutoReturn the knob returns; the values given are from before).
    void GetValues(Integer& x, Integer& y);
    void HotkeyPress(Integer action);
    void HotkeyRelease(Integer action);

    // ---- Element
    void Paint(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void ResetToDefault() override { SetValues(DefaultX, DefaultY); }
    void SaveState(TCustomIniFile& file, const AnsiString& prefix) override;
    bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) override;
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const override;
    // Web: the picture with a 5 x 5 grid of areas (action codes 100..124)
    // that set -100, -50, 0, 50, 100 on each axis, the top row Y = 100.
    void WriteHtmlControls(THtmlLines& lines) override;
    void WebAction(Byte code) override;

protected:
    void HotkeyPressed(THotkey* hotkey) override;
    void HotkeyReleased(THotkey* hotkey) override;
    // A new size puts the knob at its rest position.
    void SizeChanged() override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TKnopf;
    void KnobDown(QMouseEvent* event);
    void KnobMove(QMouseEvent* event);
    void KnobUp(QMouseEvent* event);
    void TakeFocus();
};

// One queued thumbwheel step.
struct TWheelEvent {
    bool Up = false;
};

class TFPRaendel : public TImageMapElement {
    ZK_CLASS(TFPRaendel, TImageMapElement)
public:
    TFPRaendel();
    ~TFPRaendel() override;

    static constexpr Integer HotkeyCount = 10;
    enum TAction : Integer { NoAction = 0, Inc, Dec };

    // The knurl painter: lines across the wheel, offset by the phase.
    class TKnopf : public QWidget {
    public:
        explicit TKnopf(TFPRaendel& owner);
        Byte Spacing = 4;
        Integer Phase = 0;
        TColor KnurlColor = 0x808080;   // "Rändelung"

    protected:
        void paintEvent(QPaintEvent* event) override;
        void mousePressEvent(QMouseEvent* event) override;
        void mouseMoveEvent(QMouseEvent* event) override;
        void mouseReleaseEvent(QMouseEvent* event) override;
        void mouseDoubleClickEvent(QMouseEvent* event) override;

    private:
        TFPRaendel& owner_;
    };

    TKnopf* Wheel = nullptr;
    bool Dragging = false;
    TPoint DownPos;                     // where the drag began, painter coordinates
    Integer LastX = 0, LastY = 0;       // the previous drag position
    bool IgnoreNextMouseDown = false;   // set when the settings dialog opens
    bool Waagerecht = false;            // the wheel lies horizontally
    std::deque<TWheelEvent> Events;     // steps not yet taken, oldest first

    // Queue one step and turn the knurl by one line offset.
    void StepUp();
    void StepDown();

    // ---- Element
    void Paint(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    // Web: two areas, "UP" (action 4) and "DOWN" (action 5).
    void WriteHtmlControls(THtmlLines& lines) override;
    void WebAction(Byte code) override;

protected:
    void HotkeyPressed(THotkey* hotkey) override;
    void SizeChanged() override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TKnopf;
    // The knurl painter fills the frame.
    void Layout();
    void PhaseUp();
    void PhaseDown();
    void WheelDown(QMouseEvent* event);
    void WheelMove(QMouseEvent* event);
    void WheelUp(QMouseEvent* event);
    void TakeFocus();
};
