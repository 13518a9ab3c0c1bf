// The logic analyser element: hosts the analyser window filling its client
// area, and adds the record (its size), the settings sheet (channel names and
// colours, background, hotkeys, hint), ten hotkeys, the run-time state of the
// window's settings and the web page with the window's picture, its buttons
// and a form of its trigger and clock choices.
#pragma once

#include "panel/instruments/InstrumentWindow.h"

class TMyAnalyser;

class TFP_Analyser : public TDockingElement {
    ZK_CLASS(TFP_Analyser, TDockingElement)
public:
    static constexpr Integer HotkeyCount = 10;

    TFP_Analyser();
    ~TFP_Analyser() override;

    // The docked window; it goes with the element.
    TMyAnalyser* Window;

    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void SaveState(TCustomIniFile& file, const AnsiString& prefix) override;
    bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) override;
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const override;
    void SetHintergrundFarbe(TColor color) override;
    void WriteHtmlDetails(THtmlLines& lines) override;
    void WriteHtmlBody(THtmlLines& lines) override;
    void WriteHtmlControls(THtmlLines& lines) override;
    void WebAction(Byte code) override;
    // Untrusted: an entry a list does not have is ignored.
    void WebSetValue(const AnsiString& value) override;

protected:
    void HotkeyPressed(THotkey* hotkey) override;
    void HotkeyReleased(THotkey* hotkey) override;
};
