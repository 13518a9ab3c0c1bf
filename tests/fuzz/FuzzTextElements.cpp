// The panel's hex, text and table elements on outside bytes. Input: a
// selector, then
// - 0..5: the file version and the record of the hex selector, hex display,
//   ASCII display, ASCII keyboard, text input or table, through the element
//   record round trip;
// - 6: the bytes a device sends, character by character into the ASCII
//   display, which keeps at most 500 lines;
// - 7: cells of any bytes (0-separated) filled into a three-channel table,
//   whose text lines, document, web page and clipboard text are made.
// Its seeds of older versions: fuzz_replay textElements --write-seeds <corpus folder>.
#include "FuzzElementRecord.h"
#include "FuzzSupport.h"

#include "panel/elements/FP_ASCII_Display.h"
#include "panel/elements/FP_HEX_Display.h"
#include "panel/elements/FP_HEX_Eingabe.h"
#include "panel/elements/FP_String_Eingabe.h"
#include "panel/elements/FP_Tabelle.h"
#include "panel/elements/StringGrid.h"

#include <algorithm>
#include <functional>

namespace {

const std::vector<TFuzzElementClass> Classes = {
    {0, "hex-selector", [] { return std::make_unique<THexInput>(); }},
    {1, "hex-display", [] { return std::make_unique<THexDisplay>(); }},
    {2, "ascii-display", [] { return std::make_unique<TASCII_Display>(); }},
    {3, "keyboard", [] { return std::make_unique<TTastatur>(); }},
    {4, "text-input", [] { return std::make_unique<TFP_Str_Edit>(); }},
    {5, "table", [] { return std::make_unique<TTabelle>(); }},
};

void Terminal(std::string_view bytes)
{
    TASCII_Display display;
    for (char c : bytes)
        display.PutChar(static_cast<Byte>(c));
    FUZZ_CHECK(display.LineCount() <= TASCII_Display::MaxLines);
    FUZZ_CHECK(static_cast<Integer>(display.TextLines().size()) == display.LineCount());
}

void Table(TFuzzInput& input)
{
    TTabelle table;
    table.SetKanal(3);
    TMyStringGrid& grid = *table.Grid;
    for (Integer cell = 0; !input.Empty() && cell < 400; ++cell) {
        const Integer column = cell % 5, row = 1 + cell / 5;
        if (row >= grid.RowCount())
            grid.SetRowCount(row + 1);
        grid.SetCell(column, row, AnsiString(input.Text(64)));
    }
    std::vector<AnsiString> lines;
    table.TableLines(lines);
    FUZZ_CHECK(static_cast<Integer>(lines.size()) == grid.RowCount());
    FUZZ_CHECK(table.SeparatedLines(';').size() == lines.size());
    const AnsiString document = table.RtfDocument();
    FUZZ_CHECK(document.starts_with("{\\rtf1") && document.ends_with("}\r\n"));
    // The cells on the web page are text: no markup of theirs survives.
    THtmlLines html;
    table.WriteHtmlDetails(html);
    const auto pre = std::find(html.begin(), html.end(), "<PRE>");
    FUZZ_CHECK(pre != html.end() && html.back() == "</PRE>");
    for (auto line = pre + 1; line + 1 < html.end(); ++line) {
        FUZZ_CHECK(line->ends_with("</BR>"));
        const std::string_view cells(line->data(), line->size() - 5);
        FUZZ_CHECK(cells.find_first_of("<> ") == std::string_view::npos);
    }
    table.CopyToClipboard();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const Byte selector = input.Byte();
    if (const TFuzzElementClass* c = FuzzElementClassOf(Classes, selector)) {
        const Byte version = input.Byte();
        FuzzElementRecord(c->Make, version, input.Rest());
    } else if (selector == 6) {
        Terminal(input.Rest());
    } else if (selector == 7) {
        Table(input);
    }
    return 0;
}

extern "C" int FuzzWriteSeeds(const char* folder)
{
    return FuzzWriteElementSeeds(Classes, folder);
}
