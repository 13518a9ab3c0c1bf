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

class LocaleSeparators : public ::testing::Test, public InSystemLocale {};

// The program reads "," and "." alike as the decimal separator. Where the
// locale writes one of them between groups ("1,000" in English, "1.000" in
// German), a text that reads as a group of three after one to three digits
// could be either number: a field refuses it rather than take a thousand for
// 1. Where it can only be a decimal separator, it is one.
TEST_P(LocaleSeparators, ASeparatorThatCouldGroupIsRefused)
{
    const std::string group = GetParam().Group;
    for (const char separator : {',', '.'}) {
        const bool groups = group == std::string(1, separator);
        const auto text = [separator](const char* pattern) {
            std::string t = pattern;
            for (char& c : t)
                if (c == '_')
                    c = separator;
            return AnsiString(t);
        };
        const struct {
            const char* Pattern;   // "_" the separator
            std::optional<Extended> Number;
        } rows[] = {
            {"1_000", groups ? std::nullopt : std::optional<Extended>(1)},
            {"-250_125", groups ? std::nullopt : std::optional<Extended>(-250.125L)},
            {"12_500e3", groups ? std::nullopt : std::optional<Extended>(12500)},
            {"1_5", 1.5L},
            {"0_125", 0.125L},        // no group begins with 0
            {"1_2345", 1.2345L},
            {"1234_567", 1234.567L},  // a first group of four
            {"1 234_567", 1234.567L}, // grouped by blanks already
            {"_125", 0.125L},
        };
        for (const auto& row : rows) {
            const AnsiString typed = text(row.Pattern);
            SCOPED_TRACE(typed);
            EXPECT_EQ(ReadTypedNumber(typed), row.Number);
            EXPECT_EQ(ReadValueText(typed), row.Number);
        }
        // A whole number field (a Modbus unit, a register) takes no 1 for it.
        EXPECT_EQ(ReadTypedWhole(text("1_000"), 0, 65535), groups ? std::nullopt : std::optional<Int64>(1));
    }
    // What the program shows reads back: its own decimal separator, any digits.
    for (const Extended value : {1.25L, -0.125L, 12.345L, 999.999L, 1234.5L})
        EXPECT_EQ(ReadValueText(ValueToStr(value)), StrToValue(ValueToStr(value))) << ValueToStr(value);
}
ZK_IN_SYSTEM_LOCALES(LocaleSeparators);

} // namespace
