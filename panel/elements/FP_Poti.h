// The panel's rotary knob: whole steps 0..N, each step a value between a
// minimum and a maximum by a linear or one of two logarithmic
// characteristics. The operator turns it by dragging (one step per pixel up
// or right, an optional detent at the middle), the wheel, Page Up/Down, Home,
// End, ten hotkeys and the web page's sectors. A scale of ticks rings the
// knob picture; a small round mark shows the position and is the only part
// repainted when the knob turns. TDPoti is the digital knob: 0..255 in 255
// steps.
#pragma once

#include "panel/elements/ImageMapPage.h"
#include "panel/elements/TickScale.h"

#include <QImage>
#include <QPoint>

class TPoti : public TImageMapElement {
    ZK_CLASS(TPoti, TImageMapElement)
public:
    TPoti();
    ~TPoti() override;

    enum TCharacteristic : Byte { Linear = 0, LogRight = 1, LogLeft = 2 };
    static constexpr Integer HotkeyCount = 10;
    static constexpr Integer MinSteps = 10;
    static constexpr Integer MaxSteps = 1000;
    // Move events ignored after the detent caught.
    static constexpr Integer DetentEvents = 15;

    Integer Position = 0;       // current step, 0..StepCount
    Integer StepCount = 200;    // N: the knob has N + 1 positions
    double MinValue = 0;        // value at step 0
    double MaxValue = 100;      // value at step N (may lie below MinValue)
    double Value = 0;           // value of the current step
    Byte Characteristic = Linear;
    double DefaultValue = 0;    // "Vorgabe", restored on reset
    bool Digital = false;       // dialog without range and resolution
    Integer KnobStyle = 0;      // picture, 0..KnobStyleCount - 1
    TColor MarkerColor = 0xC0C0C0;
    bool CentreDetent = false;  // catches at step N div 2 while dragged
    TTickScale Scale;

    long double GetValue() const { return Value; }
    // On: range 0..255 in 255 steps. Off changes nothing else.
    void SetDigital(bool on);
    // Moves to the step with the greatest value not above x; nothing when
    // the range is narrower than 1e-6.
    void SetValue(double x);
    // Refused within 1e-16 of the other end (and when no finite number).
    void SetMinValue(double x);
    void SetMaxValue(double x);
    // Limited to MinSteps..MaxSteps; the position stays within it. The value
    // is not recomputed.
    void SetStepCount(Integer n);
    void SetCharacteristic(Byte c);
    // An unknown style gives style 0.
    void SetKnobStyle(Integer style);
    // Moves to step p (limited to 0..N) and shows the mark there.
    void MoveTo(Integer p);

    // The pointer mark's centre and radius for the current size and step.
    QPoint MarkerCentre() const;
    Integer MarkerRadius() const;
    // The rectangle the knob picture is stretched into.
    QRect KnobRect() const;

    // ---- Element
    void Paint(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void ResetToDefault() override { SetValue(DefaultValue); }
    void SaveState(TCustomIniFile& file, const AnsiString& prefix) override;
    bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) override;
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const override;
    long double GetAspectRatio() const override { return 1.0L; }
    // Web: the picture with eleven sectors that set tenths of the travel
    // (action codes 100..110); other codes are the base's.
    void WriteHtmlControls(THtmlLines& lines) override;
    void WebAction(Byte code) override;

protected:
    void HotkeyPressed(THotkey* hotkey) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The value of the current step by the characteristic.
    void Recalculate();
    // After every change of the position: the value, and a repaint of the
    // old and the new mark only.
    void UpdateMarker();
    QRect MarkerRect(QPoint centre) const;
    void PaintScale(QPainter& painter, QPoint centre, Integer ringWidth) const;
    void PaintMarker(QPainter& painter) const;

    bool dragging_ = false;
    QPoint last_;               // mouse position of the previous drag event
    QPoint dragStartCursor_;    // screen position where the drag began
    Integer detentHold_ = 0;    // move events still ignored
    QImage knobPicture_;
    QImage scaledPicture_;      // the picture at the knob rectangle's size
    QRect markerShown_;         // where the mark was last painted
};

class TDPoti : public TPoti {
    ZK_CLASS(TDPoti, TPoti)
public:
    TDPoti() { SetDigital(true); }
};
