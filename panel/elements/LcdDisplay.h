// Seven-segment digits drawn as filled polygons: one picture per digit 0..9
// (number mode), or one picture of the segments Seg1..Seg7 switched one by
// one (single-pattern mode). Pictures are built when a segment, a size or a
// colour changes; painting only copies them. Segments are outlined by a gap
// through which the parent shows.
#pragma once

#include "platform/SysTypes.h"

#include <QImage>
#include <QWidget>

#include <array>

class TLcdDisplay : public QWidget {
public:
    explicit TLcdDisplay(QWidget* parent);

    // Lit segments of the digits 0..9, bit i = segment a + i.
    static constexpr std::array<Byte, 10> DigitPatterns = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                                           0x6D, 0x7D, 0x07, 0x7F, 0x6F};

    Integer NumDigits = 6;
    Integer Value = 0;
    Integer DigitHeight = 30;
    Integer DigitWidth = 20;
    Integer DigitLineWidth = 5;
    TColor BackgroundColor = 0x008080;
    TColor LightOnColor = 0x00FF00;
    TColor LightOffColor = 0x008000;
    bool BisteSeg7 = true;
    // Segments a to g: top, upper right, lower right, bottom, lower left,
    // upper left, middle.
    std::array<bool, 7> Seg = {};

    // Segment i (0 = a) on or off; rebuilds only on a change.
    void SetSeg(Integer index, bool on);
    // The pattern as bits (bit i = segment a + i).
    Byte Pattern() const;
    void SetDigitHeight(Integer height);
    void SetDigitWidth(Integer width);
    void SetDigitLineWidth(Integer width);
    void SetLightOnColor(TColor color);
    void SetLightOffColor(TColor color);
    void SetBackgroundColor(TColor color);
    void SetNumDigits(Integer digits);
    void SetValue(Integer value);
    // Builds the pictures from the segments, sizes and colours; the caller
    // repaints (at once for a look, at the display's pace for the step).
    void UpdateSegments();

    // The fourteen corner points of a digit picture.
    std::array<QPoint, 14> Corners() const;
    const QImage& Picture(Integer digit) const { return pictures_[digit]; }
    // The number as the cells show it: zero-padded to NumDigits.
    AnsiString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<QImage, 10> pictures_;
};
