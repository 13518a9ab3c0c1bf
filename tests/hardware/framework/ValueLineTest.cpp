// Value lines: parts cut at the separator and trimmed, then one value a
// channel, channels without a part at 0.
#include "hardware/framework/ValueLine.h"

#include "hardware/framework/IO_Port.h"
#include "support/ByteSweep.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <string>
#include <vector>

namespace {

TEST(ValueLineTest, PartsAreTrimmedOfBlanksAndControlCharacters)
{
    const auto split = [](std::string_view line, Byte separator) {
        return SplitValueLine(TDeviceBytes(line), separator);
    };
    EXPECT_EQ(split(" 1.5 / 2,25/ -3\r\n", '/'), (std::vector<AnsiString>{"1.5", "2,25", "-3"}));
    EXPECT_EQ(split("", '/'), std::vector<AnsiString>{""});
    EXPECT_EQ(split("//", '/'), (std::vector<AnsiString>{"", "", ""}));
    EXPECT_EQ(split("\t a \x01", ';'), std::vector<AnsiString>{"a"});
}

TEST(ValueLineTest, EachChannelTakesItsPartAndThoseWithoutOneZero)
{
    const struct {
        std::string Line;
        char Separator;
        std::vector<Extended> Values;   // four channels that read 9 before
    } cases[] = {
        {"1.5 / 2,25/ -3\n", '/', {1.5L, 2.25L, -3, 0}},
        {"7/8", '/', {7, 8, 0, 0}},
        {"1;2;3;4;5;6", ';', {1, 2, 3, 4}},
        {"12/13", ';', {12, 0, 0, 0}},   // no separator: the whole line is channel 1's
        {"a;;x1", ';', {0, 0, 1, 0}},    // no digit gives 0, else the first number found
        // Bytes that spell other scripts' digits as UTF-8 are no digits:
        // only the ASCII ".5" after them is a number.
        {HexBytes("81 D9 A1 81 D9 A2 2F 81 EF BC 95 2F 81 DB B3 2E 35"), '/', {0, 0, 0.5L, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QByteArray::fromStdString(c.Line).toHex(' ').toStdString());
        TIOPort port;
        for (int i = 0; i < 4; ++i)
            port.AddPin("c", "c", 0, 5, false).Value = 9;
        SetChannelsFromLine(port, TDeviceBytes(c.Line), Byte(c.Separator));
        for (std::size_t i = 0; i < c.Values.size(); ++i)
            EXPECT_EQ(port.ChannelAt(Integer(i)).Value, c.Values[i]) << "channel " << i + 1;
    }
}

} // namespace
