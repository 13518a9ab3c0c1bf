// With ZK_LOOK_DIR set: the hex, text and table elements as operated, their
// settings sheets and their components' symbols in German, English and
// French as pictures in that folder, to be looked at. Without it: skipped.
#include "OperatingElementTest.h"
#include "ElementComponentTest.h"

#include "panel/elements/BT_ASCII.h"
#include "panel/elements/BT_Hex.h"
#include "panel/elements/BT_Tabelle.h"
#include "panel/elements/FP_ASCII_Display.h"
#include "panel/elements/FP_HEX_Display.h"
#include "panel/elements/FP_HEX_Eingabe.h"
#include "panel/elements/FP_String_Eingabe.h"
#include "panel/elements/FP_Tabelle.h"
#include "panel/elements/StringGrid.h"

#include <QPlainTextEdit>

namespace {

// Renders the elements with sample content, so that a person can judge their look. Each pass of
// the language loop sets the language, builds a fresh panel, fills its elements and grabs it. It
// then opens the property sheet of each kind of element through a hook that grabs and cancels it,
// and finally draws the board components into an image of their own. The language number ends
// every file name, so the passes don't overwrite each other.
class TextElementsLook : public OperatingElementTest {};

TEST_F(TextElementsLook, ElementsSheetsAndSymbols)
{
    const QString look = qEnvironmentVariable("ZK_LOOK_DIR");
    if (look.isEmpty())
        GTEST_SKIP() << "ZK_LOOK_DIR not set";
    RegisterElementClasses();
    RegisterRows(HexRows());
    RegisterRows(AsciiRows());
    RegisterRows(TabelleRows());
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        // Language 1, for example, gives elements-1.png, sheet-ascii-1.png and symbols-1.png.
        const QString suffix = "-" + QString::number(language) + ".png";
        QWidget panel;
        panel.resize(560, 260);
        panel.setAutoFillBackground(true);
        QPalette palette = panel.palette();
        palette.setColor(QPalette::Window, QColor(0xEC, 0xE9, 0xD8));
        panel.setPalette(palette);
        auto* hexInput = new THexInput;
        auto* hexInputFocused = new THexInput;
        auto* hexDisplay = new THexDisplay;
        auto* ascii = new TASCII_Display;
        auto* keyboard = new TTastatur;
        auto* text = new TFP_Str_Edit;
        auto* table = new TTabelle;
        // The hex input is placed twice so that one picture shows it with and without the focus.
        // Once parented, the elements belong to the panel, which deletes them at the end of each
        // pass; they need no delete here.
        const std::vector<std::pair<TFP_Element*, QPoint>> placed = {
            {hexInput, {10, 10}}, {hexInputFocused, {50, 10}}, {hexDisplay, {90, 10}}, {ascii, {130, 10}},
            {keyboard, {10, 90}}, {text, {10, 140}},          {table, {300, 10}}};
        for (const auto& [element, at] : placed) {
            element->setParent(&panel);
            element->move(at);
            element->userEdit = false;
            element->SetMouseTransparent(false);
        }
        hexInput->SetStand(10);
        hexInputFocused->SetStand(7);
        hexDisplay->SetStand(0xE);
        for (char c : std::string_view("Hello\r> 12.5 V\rOK"))
            ascii->PutChar(static_cast<Byte>(c));
        keyboard->Memo->setPlainText("typed text");
        text->Take("accepted");
        table->SetKanal(2);
        table->Grid->SetCell(0, 0, "U");
        table->Grid->SetCell(1, 0, "I");
        // Row 0 holds the captions, so the values start at row 1. From r = 2 on the grid is first
        // grown to r + 1 rows, so that row r exists before its cells are set; after r = 12 it has
        // 13 rows.
        for (int r = 1; r <= 12; ++r) {
            if (r > 1)
                table->Grid->SetRowCount(r + 1);
            table->Grid->SetCell(0, r, "1" + std::to_string(r) + ",00");
            table->Grid->SetCell(1, r, "0,5" + std::to_string(r));
            table->Grid->SetCell(2, r, "10:00:" + std::to_string(10 + r));
            table->Grid->SetCell(3, r, "12.12.2026");
        }
        table->Grid->SetTopRow(5);
        panel.show();
        hexInputFocused->setFocus();
        // Lets the pending show, focus and paint events run before the grab.
        QCoreApplication::processEvents();
        panel.grab().save(look + "/elements" + suffix);

        // The hook must be in place before open() is called, because the sheet is modal and open()
        // returns only once it is closed. Leaving through Cancel keeps the run going without
        // accepting the sheet. Every form opened here must be a TDefault_Dlg, as the cast is
        // unchecked.
        auto sheet = [&](const QString& name, const std::function<Integer()>& open) {
            TFormHook hook({[&](TModalForm& form) {
                auto& dlg = static_cast<TDefault_Dlg&>(form);
                QCoreApplication::processEvents();
                dlg.grab().save(look + "/sheet-" + name + suffix);
                QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
            }});
            open();
        };
        sheet("hexinput", [&] { return hexInput->EditProperties(); });
        sheet("hexdisplay", [&] { return hexDisplay->EditProperties(); });
        sheet("ascii", [&] { return ascii->EditProperties(); });
        sheet("keyboard", [&] { return keyboard->EditProperties(); });
        sheet("textinput", [&] { return text->EditProperties(); });
        sheet("table", [&] { return table->EditProperties(); });

        TTestBoard t;
        QImage symbols(1500, 420, QImage::Format_RGB32);
        symbols.fill(Qt::white);
        QPainter painter(&symbols);
        TCanvas canvas(painter);
        // The symbols stand 280 apart, at x = 100, 380, 660, 940 and 1220, which fits the image's
        // width of 1500. A further one would need a wider image.
        Integer x = 100;
        for (const char* name : {"TBTHexDisplay", "TBTHexInput", "TBTASCII_Display", "TBTTastatur", "TBTTabelle"}) {
            TIOBauteil* component = t.Place(name, x, 100);
            component->Draw(canvas);
            x += 280;
        }
        TIOBauteil* tableBT = FindComponent(t.Board(), "TBTTabelle");
        sheet("table-component", [&] { return tableBT->EditProperties(); });
        // Ends the painting so that the image is complete before it is saved.
        painter.end();
        symbols.save(look + "/symbols" + suffix);
    }
}

} // namespace
