// The panel counter: a row of 1 to 8 digit cells showing a reading that
// counts up and down and wraps at both ends like a mechanical counter, a
// preset that a reset, a hotkey or the start of a project restores, ten
// hotkeys, and the reading kept in the run-time state files ("Count"). The
// painter (TZiffern) fills the area inside the frame; the element's width
// follows its height and the number of digits.
#pragma once

#include "panel/framework/FP_Element.h"

#include <QWidget>

class TZiffern : public QWidget {
public:
    explicit TZiffern(TFP_Element& element);

    Integer CStellen = 4;         // digit cells, 1..8
    Integer CZaehlerstand = 0;    // the reading
    Integer Preset = 0;           // "Vorgabe"
    AnsiString ShownText;         // the cells' characters last shown
    bool Transparent = false;     // cells are not filled
    TColor DigitColor = 0xFFFFFF;

    // The font: Arial bold whose character cell is the painter's height.
    QFont DigitFont() const;
    // The left edge of cell i (i = CStellen: the right edge of the last).
    Integer CellLeft(Integer i) const;
    // The cells' characters: the reading right-aligned with leading zeros,
    // its last CStellen digits when it is longer.
    AnsiString CellText() const;
    // Repaints (at the display's pace) when a cell's character changed.
    void UpdateDigits();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TFP_Element& element_;
    bool repaintPending_ = false;
};

class TCounter : public TFP_Element {
    ZK_CLASS(TCounter, TFP_Element)
public:
    TCounter();
    ~TCounter() override;

    // The hotkeys' actions, by action index.
    enum TAction : Integer { NoAction = 0, ToZero, ToPreset, Increment, Decrement };
    static constexpr Integer HotkeyCount = 10;

    TZiffern* Wheel = nullptr;   // child widget

    // 10^digits - 1; 0 for a digit count outside 1..8.
    static Integer MaxReading(Integer digits);

    Integer GetCZaehlerstand() const { return Wheel->CZaehlerstand; }
    // Above the maximum gives 0, below 0 the maximum.
    void SetCZaehlerstand(Integer value);
    Integer GetCStellen() const { return Wheel->CStellen; }
    // Clamped to 1..8; the width follows.
    void SetCStellen(Integer digits);
    void CountUp() { SetCZaehlerstand(GetCZaehlerstand() + 1); }
    void CountDown() { SetCZaehlerstand(GetCZaehlerstand() - 1); }
    // Width := (width of "5" + 2) x digits + frame - 1.
    void FitWidth();

    // ---- Element
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void SetBisteTransparent(bool transparent) override;
    void ResetToDefault() override { SetCZaehlerstand(Wheel->Preset); }
    void SaveState(TCustomIniFile& file, const AnsiString& prefix) override;
    bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) override;
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const override;

protected:
    void HotkeyPressed(THotkey* hotkey) override;
    void SizeChanged() override;
};

// A preset as typed: a whole number as ReadTypedWhole reads it (digits of
// any script); false for anything else.
bool ParsePreset(const AnsiString& text, Integer& value);
