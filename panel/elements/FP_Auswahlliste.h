// The panel's two lists. TAuswahlliste, the selection list: a drop-down list
// of texts entered in its settings dialog; the operator picks one and the
// component outputs the text and its index. TSetliste, the settings list: the
// panel settings files ("*.EST") of the project folder; a click loads the
// chosen file into the panel through the window's settings loader, keeping
// the window where it is.
#pragma once

#include "panel/framework/FP_Element.h"

#include <functional>

class QListWidget;
class TUCLComboBox;

class TAuswahlliste : public TFP_Element {
    ZK_CLASS(TAuswahlliste, TFP_Element)
public:
    TAuswahlliste();
    ~TAuswahlliste() override;

    static constexpr Integer HotkeyCount = 10;
    enum TAction : Integer { NoAction = 0, ToMin, ToMax, ToDefault, Next, Previous };

    TColor ZeichenFarbe = 0x00FF00;   // "Farbe": the text colour
    Integer DefaultIndex = 0;         // "Vorgabe"
    TUCLComboBox* Combo = nullptr;    // child; holds the items
    Integer ItemIndex = -1;           // the chosen index as the component reads it (-1 none)
    // Fired when the settings dialog closes with new items; bound by the component.
    std::function<void(TAuswahlliste* sender)> OnItemsChanged;

    void SetZeichenFarbe(TColor color);
    // The items, replacing the old ones; the chosen index stays when it is
    // still an item.
    void SetItems(const std::vector<AnsiString>& items);
    std::vector<AnsiString> Items() const;
    // The combo's index (outside the items: nothing chosen), copied to ItemIndex.
    void Choose(Integer index);
    // The chosen item's text; empty with nothing chosen.
    AnsiString Text() const;
    // The hotkey commands by action index.
    void HotkeyAction(Integer action);

    // ---- Element
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void ResetToDefault() override { Choose(DefaultIndex); }
    bool GetBisteVSkalierbar() const override { return false; }
    void SaveState(TCustomIniFile& file, const AnsiString& prefix) override;
    bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) override;
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const override;
    void SetHintergrundFarbe(TColor color) override;
    // Web: the picture (action 1 refreshes it); the detail page's drop-down
    // list sends the item's index to WebSetValue.
    void WriteHtmlDetails(THtmlLines& lines) override;
    void WriteHtmlBody(THtmlLines& lines) override;
    void WriteHtmlControls(THtmlLines& lines) override;
    void WebSetValue(const AnsiString& value) override;

protected:
    void HotkeyPressed(THotkey* hotkey) override;
    void SizeChanged() override;

private:
    // The combo fills the frame; the element's height follows the combo.
    void Layout();
};

class TSetliste : public TFP_Element {
    ZK_CLASS(TSetliste, TFP_Element)
public:
    TSetliste();
    ~TSetliste() override;

    static constexpr Integer HotkeyCount = 10;
    enum TAction : Integer { NoAction = 0, ToMin, ToMax, ToDefault, Next, Previous };

    Integer DefaultIndex = 0;        // selected on reset (from the record only)
    QListWidget* List = nullptr;     // child; the file names without extension

    // The names of the project folder's "*.EST" files (any letter case), in
    // the order the folder gives them.
    void RefreshList();
    // Loads the selected item's settings file, keeping the window geometry;
    // the list is refreshed and the item selected again. Nothing without a
    // selection.
    void LoadChosen();
    // The selected index (-1 none) and its text (empty for none).
    Integer SelectedIndex() const;
    AnsiString SelectedText() const;
    // Selects the row; outside the items nothing is selected.
    void Select(Integer index);
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor color);
    // The hotkey commands by action index; each loads the selected file.
    void HotkeyAction(Integer action);

    // ---- Element
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void ResetToDefault() override { Select(DefaultIndex); }
    void SaveState(TCustomIniFile& file, const AnsiString& prefix) override;
    bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) override;
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const override;
    void SetHintergrundFarbe(TColor color) override;
    void WriteHtmlDetails(THtmlLines& lines) override;
    void WriteHtmlBody(THtmlLines& lines) override;
    void WriteHtmlControls(THtmlLines& lines) override;
    void WebSetValue(const AnsiString& value) override;

protected:
    void HotkeyPressed(THotkey* hotkey) override;
    void SizeChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void ApplyColours();

    TColor fontColor_ = 0x00FF00;
};

// A web value as an index: the whole text a decimal integer within
// 0..count - 1, else -1.
Integer WebIndex(const AnsiString& value, Integer count);
