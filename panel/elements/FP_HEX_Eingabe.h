// The one-digit hexadecimal selector of the panel: a digit 0..F (or 0..9)
// over a "-" and a "+" button. The operator steps it with the buttons, the
// mouse wheel, Page Up and Page Down, End and Home, the hotkeys and the web
// page's picture; a step past either end wraps round. The hex selector
// component reads Stand in every step.
#pragma once

#include "panel/elements/ImageMapPage.h"

class TUCLSpeedButton;

class THexInput : public TImageMapElement {
    ZK_CLASS(THexInput, TImageMapElement)
public:
    THexInput();
    ~THexInput() override;

    enum TAction : Integer { NoAction = 0, ToMin, ToMax, ToDefault, StepUp, StepDown };
    static constexpr Integer HotkeyCount = 10;
    // The web page's actions of the two buttons.
    static constexpr Byte WebStepUp = 4;
    static constexpr Byte WebStepDown = 5;

    TUCLSpeedButton* PlusButton = nullptr;    // child
    TUCLSpeedButton* MinusButton = nullptr;   // child
    static constexpr Integer LastDigit = 15;
    Integer Stand = 0;
    TColor ZeichenFarbe = 0x00FF00;
    Integer Vorgabe = 0;        // 0..15
    bool DecimalMode = false;   // 0..9 instead of 0..15
    char ShownChar = '0';

    // One step below the lowest digit becomes the highest and one above the
    // highest becomes 0; any other value within 0..LastDigit is stored as it
    // is (in 0..9 a digit kept from 0..15 goes on up to F), one above F
    // becomes 0 and one below 0 changes nothing.
    void SetStand(Integer value);
    void SetZeichenFarbe(TColor color);
    Integer Highest() const { return DecimalMode ? 9 : 15; }
    // A step of the operator: the element takes the focus first (when it is
    // enabled and visible).
    void Step(Integer delta);

    // ---- Element
    void Paint(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void ResetToDefault() override { SetStand(Vorgabe); }
    void SaveState(TCustomIniFile& file, const AnsiString& prefix) override;
    bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) override;
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const override;
    void SetBisteTransparent(bool transparent) override;
    long double GetAspectRatio() const override { return 0; }
    // Web: the picture whose buttons step the digit.
    void WriteHtmlControls(THtmlLines& lines) override;
    void WebAction(Byte code) override;

protected:
    void HotkeyPressed(THotkey* hotkey) override;
    void SizeChanged() override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Layout();
    void ApplyButtonColours();
    Integer ButtonHeight() const;
};
