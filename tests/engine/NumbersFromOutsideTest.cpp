// Numbers as they come from outside a typed field: a cell copied from a
// spreadsheet and pasted, the thin and figure spaces of typeset documents
// between digit groups, and a separator that the locale writes between groups
// while the program also reads it as a decimal separator. A field reads the
// number the text shows, or refuses it; a pin given the same text reads the
// same number.
#include "engine/Publics.h"
#include "platform/AnsiText.h"
#include "platform/NumberText.h"
#include "platform/Utf8Literal.h"
#include "support/SystemLocale.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QString>
#include <gtest/gtest.h>

#include <optional>

namespace {

AnsiString Typed(const char* utf8)
{
    return QStringToAnsi(QString::fromUtf8(utf8));
}

// A spreadsheet puts a line break after a copied cell (and tabs between
// cells); a line edit keeps them when the cell is pasted. Around a number
// they are blanks, to the fields as to the pins.
TEST(NumbersFromOutside, ACellPastedFromASpreadsheetIsItsNumber)
{
    const struct {
        const char* Clipboard;
        Extended Number;
    } cells[] = {
        {"12,5\n", 12.5L},
        {"-3\r\n", -3},
        {"\t7\t", 7},
        {"1\u00A0" "234\n"_utf8, 1234},
        {"\u2212" "0,25\r\n"_utf8, -0.25L},
    };
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.Clipboard);
        QLineEdit edit;
        QGuiApplication::clipboard()->setText(QString::fromUtf8(cell.Clipboard));
        edit.paste();
        const AnsiString text = QStringToAnsi(edit.text());
        EXPECT_EQ(ReadTypedNumber(text), cell.Number);
        EXPECT_EQ(ReadValueText(text), cell.Number);
        EXPECT_EQ(StrToValue(text), cell.Number);
    }
    // Inside a number a line break or a tab is no group sign.
    for (const char* text : {"1\n234", "1\t234", "\n", "1,5\n2"}) {
        EXPECT_EQ(ReadTypedNumber(text), std::nullopt) << text;
        EXPECT_EQ(ReadValueText(text), std::nullopt) << text;
    }
}

// The thin space (typeset numbers, the SI's way) and the figure space stand
// between digit groups as the no-break spaces do: the same groups of three,
// and what a pin reads of a text no field takes is what it reads of the
// no-break space's.
TEST(NumbersFromOutside, ThinAndFigureSpacesGroupDigits)
{
    const struct {
        const char* Text;
        std::optional<Extended> Number;   // none: refused
        Extended Pin;
    } rows[] = {
        {"1\u2009" "234"_utf8, 1234, 1234},
        {"1\u2007" "234\u2007" "567,5"_utf8, 1234567.5L, 1234567.5L},
        {"\u2212" "12\u2009" "345"_utf8, -12345, -12345},
        {"1\u2009" "23"_utf8, std::nullopt, 123},
        {"1\u2009" "234\u00A0" "567"_utf8, 1234567, 1234567},   // both show a no-break space
        {"1\u2009" "234'567"_utf8, std::nullopt, 1234},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(ReadTypedNumber(Typed(row.Text)), row.Number);
        EXPECT_EQ(ReadValueText(Typed(row.Text)), row.Number);
        EXPECT_EQ(StrToValue(Typed(row.Text)), row.Pin);
    }
}

} // namespace
