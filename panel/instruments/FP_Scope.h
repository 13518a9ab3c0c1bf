// The oscilloscope element: hosts the scope window filling its client area,
// and adds the record (its size), the settings sheet (colour style, hotkeys,
// hint), ten hotkeys, the run-time state of the window's settings and the web
// page with the window's picture, its buttons and a form of its lists.
#pragma once

#include "panel/instruments/InstrumentWindow.h"

class TOscillograph;

class TFP_Scope : public TDockingElement {
    ZK_CLASS(TFP_Scope, TDockingElement)
public:
    static constexpr Integer HotkeyCount = 10;

    TFP_Scope();
    ~TFP_Scope() override;

    // The docked window; it goes with the element.
    TOscillograph* Window;

    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void SaveState(TCustomIniFile& file, const AnsiString& prefix) override;
    bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) override;
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const override;
    void WriteHtmlDetails(THtmlLines& lines) override;
    void WriteHtmlBody(THtmlLines& lines) override;
    void WriteHtmlControls(THtmlLines& lines) override;
    void WebAction(Byte code) override;
    // Untrusted: a list entry the list does not have and a threshold that is
    // no finite number are ignored.
    void WebSetValue(const AnsiString& value) override;

protected:
    void HotkeyPressed(THotkey* hotkey) override;
    void HotkeyReleased(THotkey* hotkey) override;
};
