// The same text typed into a sheet's number row, into a dialog's number
// field or carried by a text pin is the same number, or the sheet and the
// dialog refuse it alike; texts found from outside where the places differ.
#include "engine/Publics.h"
#include "platform/AnsiText.h"
#include "platform/NumberText.h"
#include "platform/Utf8Literal.h"

#include <QString>
#include <gtest/gtest.h>

#include <optional>

namespace {

AnsiString Typed(const char* utf8)
{
    return QStringToAnsi(QString::fromUtf8(utf8));
}

// A pin notation ("$" hexadecimal, "%" binary, TRUE) with more after it is
// no number a sheet may take: "$1G" is not 1, "%102" not 2.
TEST(SameTextSameNumber, ASheetTakesAPinNotationOnlyWhole)
{
    const char* const texts[] = {"$1G", "$ 1F", "$1 F", "%1a", "%102", "TRUEx", "xTRUE", "true5",
                                 "FALSE5", "$100000000", "%111111111111111111111111111111111"};
    for (const char* text : texts)
        EXPECT_EQ(ReadValueText(text), std::nullopt) << text;
    // Whole, they are what a pin reads; blanks between binary digits are
    // skipped there, groups as a user writes them.
    EXPECT_EQ(ReadValueText("$1F"), 31);
    EXPECT_EQ(ReadValueText("%1010 0101"), 0xA5);
    EXPECT_EQ(ReadValueText(" true "), 5);
    EXPECT_EQ(ReadValueText("FALSE"), 0);
}

// The direction isolates and embeddings that right-to-left texts put around
// a number (copied from a web page or a document) are no part of it, as the
// direction marks are not.
TEST(SameTextSameNumber, DirectionIsolatesAroundANumberAreLeftOut)
{
    const struct {
        const char* Text;
        Extended Number;
    } rows[] = {
        {"\u2066-5\u2069"_utf8, -5},
        {"\u2067\u0665\u2069"_utf8, 5},
        {"\u2068\u0661\u066C\u0662\u0663\u0664\u2069"_utf8, 1234},
        {"\u202B\u0665\u202C"_utf8, 5},
        {"\u202A-5\u202C"_utf8, -5},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ReadTypedNumber(Typed(row.Text)), row.Number) << row.Text;
        EXPECT_EQ(ReadValueText(Typed(row.Text)), row.Number) << row.Text;
    }
}

} // namespace
