// The panel's linear slider: a sunken slot with a scale of ticks and a thumb
// the operator drags, moves with the wheel, Page Up/Down, Home, End, ten
// hotkeys or a web page's strips. It stands upright or lies horizontally.
// The thumb's pixel position along the travel is the state; the value
// between the whole-number minimum and maximum follows from it by a linear
// or one of two logarithmic characteristics, optionally rounded to whole
// values. TDSlider is the digital slider: 0..255 in whole values.
#pragma once

#include "panel/elements/ImageMapPage.h"
#include "panel/elements/TickScale.h"

class TUCLFill;

class TSlider : public TImageMapElement {
    ZK_CLASS(TSlider, TImageMapElement)
public:
    TSlider();
    ~TSlider() override;

    enum TCharacteristic : Byte { Linear = 0, LogUp = 1, LogDown = 2 };
    static constexpr Integer HotkeyCount = 10;
    // Move events ignored after the detent caught.
    static constexpr Integer DetentEvents = 10;
    // The thumb across and along the travel.
    static constexpr Integer ThumbAcross = 26;
    static constexpr Integer ThumbAlong = 10;

    Integer MaxWert = 255;       // value at the upper (right) end, 16-bit
    Integer MinWert = 0;         // value at the lower (left) end, 16-bit
    bool GanzWert = true;        // whole values only
    bool Senkrecht = true;       // upright
    bool BisteDigital = false;
    Integer DefaultValue = 0;    // "Vorgabe"
    Byte Characteristic = Linear;
    bool CentreDetent = false;
    TTickScale Scale;            // its colour is SkalenFarbe
    TUCLFill* Thumb = nullptr;   // child

    // The travel: thumb-centre positions of MinWert (p0) and MaxWert (p1),
    // counted from the bottom (upright) or the left (horizontal).
    Integer TravelStart() const { return p0_; }
    Integer TravelEnd() const { return p1_; }
    // The slot beside which the ticks stand.
    TRect Track() const { return track_; }

    long double GetWert() const { return PositionToValue(stellung_); }
    // A value that is no number changes nothing.
    void SetWert(long double x);
    long double GetLinearWert() const { return GetWert(); }
    void SetLinearWert(long double x) { SetWert(x); }
    Integer GetStellung() const { return stellung_; }
    // Limited to the travel.
    void SetStellung(Integer a);
    void SetMaxWert(Integer v);
    void SetMinWert(Integer v);
    void SetSkalenFarbe(TColor c);
    // On: 0..255 in whole values. Off changes nothing else.
    void SetBisteDigital(bool on);
    // Turns the slider (width and height exchanged), keeping its value.
    void SetSenkrecht(bool on);
    // Track and travel for the current size, the value kept, the thumb
    // centred across the track.
    void Relayout();

    // The value at a position and the position of a value. An empty range
    // (MinWert = MaxWert) has the value MinWert everywhere and puts every
    // value at the travel's start.
    long double PositionToValue(Integer a) const;
    Integer ValueToPosition(long double x) const;

    // ---- Element
    void Paint(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void ResetToDefault() override { SetWert(DefaultValue); }
    void SaveState(TCustomIniFile& file, const AnsiString& prefix) override;
    bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) override;
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const override;
    // Web: the picture with 21 strips along the travel (action codes
    // 100..120); other codes are the base's.
    void WriteHtmlControls(THtmlLines& lines) override;
    void WebAction(Byte code) override;

protected:
    void HotkeyPressed(THotkey* hotkey) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void SizeChanged() override;
    // The thumb's mouse.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ComputeTravel();
    void PlaceThumb();
    // One whole value or one pixel up (+1) or down (-1).
    void Nudge(Integer direction);
    void ThumbMouseMove(QPoint inThumb);

    Integer p0_ = 0, p1_ = 0;
    TRect track_;
    Integer stellung_ = 0;
    bool dragging_ = false;
    Integer detentHold_ = 0;
};

class TDSlider : public TSlider {
    ZK_CLASS(TDSlider, TSlider)
public:
    TDSlider() { SetBisteDigital(true); }
};
