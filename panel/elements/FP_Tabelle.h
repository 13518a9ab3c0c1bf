// The panel's value table: one column per channel plus a time and a date
// column, filled row by row by the table component while the circuit runs.
// The operator exports it to a ";"-separated text file, copies it to the
// clipboard as tab-separated text, or hands it to the desktop's spreadsheet,
// word processor or text editor (a temporary file opened with the desktop's
// default application; with a spreadsheet or word-processor template, a copy
// of the template, the table on the clipboard). The rows live only in memory.
#pragma once

#include "engine/Formats.h"
#include "panel/framework/FP_Element.h"

#include <array>
#include <functional>

class QMenu;
class TMyStringGrid;

class TTabelle : public TFP_Element {
    ZK_CLASS(TTabelle, TFP_Element)
public:
    TTabelle();
    ~TTabelle() override;

    static constexpr Integer MaxKanal = 64;
    static constexpr Integer HotkeyCount = 10;
    enum TAction : Integer { NoAction = 0, AddRow, ClearAll, Copy, ToSpreadsheet, ToWordProcessor, ToTextEditor };
    // What the table hands to the desktop, and the file it writes for it.
    enum class THandOff { Spreadsheet, WordProcessor, TextEditor };

    AnsiString WordTemplate;    // "MS-Word", "*.DOT"
    AnsiString ExcelTemplate;   // "MS-Excel", "*.XLT"
    Integer Kanal = 1;          // channel columns, 1..64
    // The number format of each column; channel column c uses entry c.
    std::array<TFormat, MaxKanal + 1> ColumnFormats;
    TMyStringGrid* Grid = nullptr;   // child
    std::function<void(TTabelle* sender)> OnAddRow;
    QMenu* Menu = nullptr;           // the operator's pop-up menu (child)

    // Columns 0..n-1 for the channels, then time and date; the title cells
    // of the former time and date columns are emptied. n is kept to 1..64.
    void SetKanal(Integer n);
    // The title row and one empty data row.
    void ClearRows();
    // The title line and one line per data row, cells separated by tabs;
    // "." in the channel and time cells becomes the system's decimal
    // separator when that is another character, the date keeps its dots.
    void TableLines(std::vector<AnsiString>& lines) const;
    // The same lines with separator in place of the tab.
    std::vector<AnsiString> SeparatedLines(char separator) const;
    void CopyToClipboard();
    // Asks for a file and writes the ";"-separated lines (CR LF) to it
    // through a temporary file renamed over it; one it cannot write is told.
    void ExportText();
    // Copies, writes the table into a temporary file of the kind and opens it
    // with the desktop's default application; the file, or "" on failure.
    // With the kind's template (made a full name as a data file) the file is
    // a copy of the template instead, to paste the table into.
    AnsiString HandOff(THandOff kind);
    // The table as a word-processor document (RTF) in the grid's font.
    AnsiString RtfDocument() const;
    // Every channel column's format takes over the given one.
    void ApplyFormatToAll(const TFormat& format);
    // The time title ("Zeit", "Time", "Heure") and the date title.
    static AnsiString TimeTitle();
    static AnsiString DateTitle();

    // ---- Element
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void SetHintergrundFarbe(TColor color) override;
    void WriteHtmlDetails(THtmlLines& lines) override;

protected:
    void HotkeyPressed(THotkey* hotkey) override;
    void HotkeyReleased(THotkey* hotkey) override;
    void SizeChanged() override;

private:
    void RunAction(Integer action);
    // The grid fills the area inside the frame.
    void LayoutGrid();
    void ShowMenu(QPoint globalPos);
    // The grid's font on its canvas; the default row height follows it.
    void ApplyGridFont();
};
