// The text LCD device: the inserts' texts, the pages, the bus command queue
// and the device on a simulated parallel port, whose writes are replayed into
// a small model of the display controller to see what the display shows.
#include "drivers/vendors/common/PortTestFixture.h"
#include "hardware/links/IO_LCD.h"

#include "engine/Globals.h"
#include "engine/ClockTexts.h"
#include "platform/Clock.h"
#include "platform/Stream.h"
#include "platform/Utf8Literal.h"
#include "support/SystemLocale.h"

#include <QLocale>

namespace {

using TAccess = TFakePortSpace::TAccess;
using C = TOutputCommand;

const AnsiString Block(1, LcdFullBlock);

AnsiString Blocks(int n)
{
    return AnsiString(static_cast<std::size_t>(n), LcdFullBlock);
}

// An HD44780 as far as the device uses it: on each falling edge of E (the
// strobe line, inverted in the port) a write cycle (R/W low) takes the data
// register as a command (RS low: set address, clear) or as a character into
// the display memory at the address, which then counts up.
class TLcdControllerModel {
public:
    // Addresses have seven bits, hence 128 cells.
    std::array<char, 128> Ram{};
    Byte AddressCounter = 0;
    Integer Characters = 0;   // characters written

    // Cells that were not written read as blanks, as on a cleared display, so lines can be
    // compared as full-width texts.
    TLcdControllerModel() { Ram.fill(' '); }

    // The log is played in its order and reads are skipped. The data register is at base and the
    // control register at base + 2. The state stays between calls, so a second call goes on from
    // the first.
    void Replay(const std::vector<TAccess>& log, Word base)
    {
        for (const TAccess& access : log) {
            if (!access.Write)
                continue;
            if (access.Port == base) {
                data_ = Byte(access.Value);
            } else if (access.Port == base + 2) {
                // The strobe bit is inverted, so a 0 in bit 0 means that E is high. Writing 0xF4
                // and then 0xF5 is therefore one full pulse with RS high.
                const bool e = (access.Value & 0x01) == 0;
                control_ = Byte(access.Value);
                // The control byte is stored before the edge is judged, so Latch sees R/W and RS
                // as they stand at the falling edge. The data byte it takes is the last one
                // written to the data register.
                if (enable_ && !e)
                    Latch();
                enable_ = e;
            }
        }
    }
    // The backlight bit is inverted too: set means off. As control_ starts at 0xFF, the light
    // counts as off until the first control write.
    bool BacklightOn() const { return (control_ & 0x08) == 0; }

    // What the display shows in line 1..4 of the type.
    AnsiString Line(Integer type, Integer line) const
    {
        const auto columns = static_cast<std::size_t>(LcdColumns(type));
        // The 8+8 type shows one line of 16 characters, but the controller holds it as two lines
        // of 8 at separate addresses. The line number asked for plays no part here.
        if (type == 2)
            return Text(LcdLineAddress(type, 1), 8) + Text(LcdLineAddress(type, 2), 8);
        return Text(LcdLineAddress(type, line), columns);
    }

private:
    AnsiString Text(Byte at, std::size_t count) const
    {
        AnsiString text;
        // The mask lets a text that runs past address 0x7F go on at 0, as the address counter
        // does.
        for (std::size_t i = 0; i < count; ++i)
            text += Ram[(at + i) & 0x7F];
        return text;
    }
    void Latch()
    {
        // Bit 1 is inverted, so a set bit means R/W low, a write. A pulse with the bit clear
        // changes nothing in the model.
        const bool readCycle = (control_ & 0x02) == 0;   // auto-feed inverted: R/W high
        if (readCycle)
            return;
        // RS is not inverted: a set bit 2 means a character. It goes to the current address, which
        // then counts up and wraps from 0x7F to 0, so one address command is enough for a whole
        // line.
        if (control_ & 0x04) {
            Ram[AddressCounter & 0x7F] = static_cast<char>(data_);
            AddressCounter = Byte((AddressCounter + 1) & 0x7F);
            ++Characters;
        } else if (data_ & 0x80) {
            AddressCounter = data_ & 0x7F;
        } else if (data_ == 0x01) {
            // Clearing also returns the address to 0. It does not count as characters written, and
            // other commands, such as 0x3C or 0x06, pass without effect.
            Ram.fill(' ');
            AddressCounter = 0;
        }
    }
    Byte data_ = 0xFF;
    // With all bits set the strobe line is high and E is low, which matches enable_ = false. The
    // first control write can therefore not be taken for a falling edge.
    Byte control_ = 0xFF;
    bool enable_ = false;
};

// ---- Inserts and pages

struct TInsertCase {
    const char* Name;
    Byte Kind;
    Integer Digits;
    Extended Value;
    AnsiString Expected;
    // From here on the fields have defaults, so a case names values just as far as the last one it
    // changes. The trailing "true, false, false" means with sign, without leading zeros,
    // left-aligned.
    bool ShowSign = true;
    bool LeadingZeros = false;
    bool RightAlign = true;
    Integer Decimals = 2;
    AnsiString High = "HIGH";
    AnsiString Low = "LOW";
    AnsiString Text = "";
};

class LcdInsertTest : public ::testing::Test {
protected:
    // The expected texts are written with a decimal point, so the C locale keeps the computer's
    // own settings out of them.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// With ShowSign a number has one cell for the sign in front of its digits: 42 in 5 digits gives
// six cells. A value that does not fit fills the digits with ">" and keeps its sign, so -3e12 in 3
// digits reads "->>>". FIXED adds the point and the decimals: sign, 3 digits, point and 2 decimals
// make 7 cells for 12.5.
TEST_F(LcdInsertTest, ValuesAreFormattedByTheKindsRules)
{
    // Rounding goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4, and 12345 in EXP gives
    // 1.234. FLOAT cuts instead, so 3.14159 in 5 digits ends in 1415. A bar of 10 at 55 % is 5.5
    // cells, which becomes 6. BIN shows the first letters of the two texts, so 5 in 4 digits is
    // "LHLH".
    const TInsertCase cases[] = {
        {"INT too wide", ikInt, 3, 1234, " >>>"},
        {"INT zeros and sign", ikInt, 4, -7, "-0007", true, true},
        {"INT right-aligned", ikInt, 5, 42, "    42"},
        {"INT halves to even", ikInt, 1, 2.5L, " 2"},
        {"INT halves to even up", ikInt, 1, 3.5L, " 4"},
        {"INT no sign clamps at 0", ikInt, 3, -5, "  0", false},
        {"INT beyond 32 bits", ikInt, 3, 3e12L, " >>>"},
        {"INT beyond 32 bits, negative", ikInt, 3, -3e12L, "->>>"},
        {"INT NaN", ikInt, 2, std::numeric_limits<Extended>::quiet_NaN(), " >>"},
        {"INT wide", ikInt, 10, 2147483647, " 2147483647"},
        {"FIXED", ikFixed, 3, 12.5L, "  12.50"},
        {"FIXED zeros", ikFixed, 3, 12.5L, " 012.50", true, true},
        {"FIXED negative", ikFixed, 3, -1.5L, "  -1.50"},
        {"FIXED no sign drops the minus", ikFixed, 3, -1.5L, "  1.50", false},
        {"FIXED left", ikFixed, 3, 1.5L, "1.50", true, false, false},
        {"FLOAT", ikFloat, 5, 3.14159L, " 3.1415"},
        {"EXP", ikExp, 4, 12346, " 1.235E+04"},
        {"EXP halves to even", ikExp, 4, 12345, " 1.234E+04"},
        {"EXP no sign", ikExp, 4, -12346, "1.235E+04", false},
        {"HEX", ikHex, 4, 255, "00FF"},
        {"HEX too wide", ikHex, 4, 70000, ">>>>"},
        {"HEX beyond 32 bits", ikHex, 4, 3e10L, ">>>>"},
        {"BOOL at 2.5 is low", ikBool, 5, 2.5L, "LOW"},
        {"BOOL above 2.5 is high", ikBool, 5, 2.51L, "HIGH"},
        {"BIN", ikBin, 4, 5, "0101", true, false, true, 2, "1", "0"},
        {"BIN first characters", ikBin, 4, 5, "LHLH"},
        {"BIN too wide", ikBin, 4, 16, ">>>>"},
        {"BIN negative", ikBin, 4, -1, ">>>>"},
        {"BIN beyond 32 bits", ikBin, 40, 1e13L, AnsiString(40, '>')},
        {"%BAR 55 of 10", ikBar, 10, 55, "    " + Blocks(6)},
        {"%BAR left", ikBar, 10, 55, Blocks(6), true, false, false},
        {"%BAR empty", ikBar, 4, 0, "    "},
        {"%BAR above 100", ikBar, 4, 100.5L, ">>>>"},
        {"%BAR below 0", ikBar, 4, -1, ">>>>"},
        {"TEXT", ikText, 5, 0, "Hello", true, false, true, 2, "HIGH", "LOW", "Hello"},
        {"unknown kind", 12, 5, 0, ""},
    };
    TLCDAnalogPort values;
    for (const auto& c : cases) {
        TInsert insert;
        insert.InsertType = c.Kind;
        insert.Digits = c.Digits;
        insert.ShowSign = c.ShowSign;
        insert.LeadingZeros = c.LeadingZeros;
        insert.RightAlign = c.RightAlign;
        insert.Decimals = c.Decimals;
        insert.HighText = c.High;
        insert.LowText = c.Low;
        insert.Text = c.Text;
        // Channel and pin have to agree. A number other than 0 also shows that the insert reads
        // the channel it was given.
        insert.Channel = 3;
        values.Pins[3]->SetValue(c.Value);
        EXPECT_EQ(insert.FormatText(&values), c.Expected) << c.Name;
    }
}

TEST_F(LcdInsertTest, StringsShowTheInputsTextCutToTheDigits)
{
    TLCDAnalogPort values;
    values.Pins[7]->Text = "ABCDEFG";
    TInsert insert;
    insert.InsertType = ikString;
    insert.Channel = 7;
    // Digits is left at its default of 5, which both cuts the seven letters to "ABCDE" and pads
    // "AB" with three blanks on the left.
    EXPECT_EQ(insert.FormatText(&values), "ABCDE");
    values.Pins[7]->Text = "AB";
    EXPECT_EQ(insert.FormatText(&values), "   AB");
    insert.RightAlign = false;
    EXPECT_EQ(insert.FormatText(&values), "AB");
    // A channel the port does not have reads as 0 and an empty text.
    insert.Channel = 40;
    // Right alignment is already off here, so the empty text is not padded to five blanks.
    EXPECT_EQ(insert.FormatText(&values), "");
}

TEST_F(LcdInsertTest, WithoutAnInputTheInsertShowsItsWidestSample)
{
    // Without a port the inserts show a sample, so the Value column is not used. Numbers are as
    // many nines as there are digits; HEX shows 9999 as 270F. Ten nines exceed 32 bits, so that
    // sample turns into ">" signs. BOOL and BIN show their low text, BIN its first letter per
    // digit.
    const TInsertCase cases[] = {
        {"INT", ikInt, 3, 0, "-999"},
        {"INT unsigned", ikInt, 3, 0, "999", false},
        {"INT beyond 32 bits", ikInt, 10, 0, "->>>>>>>>>>"},
        {"FIXED", ikFixed, 3, 0, "-999.99"},
        {"FLOAT", ikFloat, 4, 0, "-999.9"},
        {"EXP", ikExp, 5, 0, "-1.2346E+12"},
        {"HEX", ikHex, 4, 0, "270F"},
        {"BOOL", ikBool, 4, 0, "LOW"},
        {"BIN", ikBin, 3, 0, "LLL"},
        {"%BAR", ikBar, 4, 0, Blocks(4)},
        {"STRING", ikString, 7, 0, "$ABBCCD"},
    };
    for (const auto& c : cases) {
        TInsert insert;
        insert.InsertType = c.Kind;
        insert.Digits = c.Digits;
        insert.ShowSign = c.ShowSign;
        EXPECT_EQ(insert.FormatText(nullptr), c.Expected) << c.Name;
    }
}

// The editor's preview under every system locale: the whole sample, with
// the locale's decimal separator.
class LcdSampleInLocale : public ::testing::Test, public InSystemLocale {};
ZK_IN_SYSTEM_LOCALES(LcdSampleInLocale);

TEST_P(LcdSampleInLocale, ShowsTheWholeSample)
{
    // The expected texts keep the decimal point, and Localised turns them into the form of the
    // locale under test. FIXED and FLOAT have a separator, INT and HEX have none.
    const TInsertCase cases[] = {
        {"INT", ikInt, 3, 0, "-999"},
        {"FIXED", ikFixed, 3, 0, "-999.99"},
        {"FLOAT", ikFloat, 4, 0, "-999.9"},
        {"HEX", ikHex, 4, 0, "270F"},
    };
    for (const auto& c : cases) {
        TInsert insert;
        insert.InsertType = c.Kind;
        insert.Digits = c.Digits;
        insert.ShowSign = c.ShowSign;
        EXPECT_EQ(insert.FormatText(nullptr), Localised(c.Expected)) << c.Name;
    }
}

TEST_F(LcdInsertTest, TimeAndDateAreTheClockTextsOfTheCircuit)
{
    const TDateTime when = 46000.75;   // 9 December 2025, 18:00
    TFakeClock clock(0, when);
    // The inserts take the time from the installed clock, so it has to stay in scope for the calls
    // below.
    TScopedClock installed(clock);
    TInsert insert;
    insert.InsertType = ikTime;
    // These two kinds need no input: with a null port they show the real time and date and not a
    // sample.
    EXPECT_EQ(insert.FormatText(nullptr), LongTimeText(when));
    insert.InsertType = ikDate;
    EXPECT_EQ(insert.FormatText(nullptr), ShortDateText(when));
    // Comparing with ShortDateText would also pass for a year of two digits, so the full year is
    // looked for as well.
    EXPECT_NE(insert.FormatText(nullptr).find("2025"), AnsiString::npos);
}

// A letter the controller has no sign for takes one cell, its replacement
// sign, in every kind of insert that shows a text; letters it has stay.
TEST_F(LcdInsertTest, ALetterTheDisplayLacksTakesOneCell)
{
    const auto typed = [](const char* utf8) { return QStringToAnsi(QString::fromUtf8(utf8)); };
    const AnsiString missing(1, LcdMissingSign);
    TLCDAnalogPort values;
    values.Pins[3]->Text = typed("Привет"_utf8);
    // 5 serves both later inserts: it is above 2.5 and so high for BOOL, and it is 101 in binary
    // for BIN, which uses both of its texts.
    values.Pins[4]->Value = 5;
    TInsert text;
    text.Text = typed("Привет 230 V"_utf8);
    EXPECT_EQ(text.FormatText(&values), AnsiString(6, LcdMissingSign) + " 230 V");
    text.Text = typed("Grüße Ω😀"_utf8);
    // The literal is split because "\xDFe" would be read as one escape, e being a hexadecimal
    // digit. The emoji lies beyond 16 bits and still has to take a single cell.
    EXPECT_EQ(text.FormatText(&values), "Gr\xFC\xDF" "e " + missing + missing);
    TInsert string;
    string.InsertType = ikString;
    string.Channel = 3;
    string.Digits = 3;
    // Cutting and padding count characters, not the bytes they are stored in: six letters are cut
    // to 3 signs here and get two blanks in front with 8 digits below.
    EXPECT_EQ(string.FormatText(&values), AnsiString(3, LcdMissingSign));
    string.Digits = 8;
    EXPECT_EQ(string.FormatText(&values), "  " + AnsiString(6, LcdMissingSign));
    TInsert boolean;
    boolean.InsertType = ikBool;
    boolean.Channel = 4;
    boolean.HighText = typed("Вкл"_utf8);
    EXPECT_EQ(boolean.FormatText(&values), AnsiString(3, LcdMissingSign));
    TInsert bin;
    bin.InsertType = ikBin;
    bin.Channel = 4;
    bin.Digits = 3;
    bin.HighText = typed("Д"_utf8);
    bin.LowText = typed("н"_utf8);
    EXPECT_EQ(bin.FormatText(&values), AnsiString(3, LcdMissingSign));

    // The page: one cell per character, whatever follows stays in its column.
    TLCDScreen page;
    // Five Greek letters and "=5" fill columns 1 to 7. The "!" placed at column 9 must still be
    // there, with a blank on either side.
    page.Inserts.front()->Text = typed("Ωμέγα=5"_utf8);
    page.Inserts.push_back(std::make_unique<TInsert>());
    page.Inserts.back()->Text = "!";
    page.Inserts.back()->Column = 9;
    page.Render(&values);
    EXPECT_EQ(page.Lines[0].substr(0, 10), AnsiString(5, LcdMissingSign) + "=5 ! ");
}

// The time insert under locales that write the time with letters beyond the
// code page (an AM/PM of another alphabet): one cell per character.
class LcdTimeInLocale : public ::testing::Test, public InSystemLocale {};
ZK_IN_DIGIT_LOCALES(LcdTimeInLocale);

TEST_P(LcdTimeInLocale, TheTimeTakesOneCellPerCharacter)
{
    const TDateTime when = 46000.75;   // 9 December 2025, 18:00
    TFakeClock clock(0, when);
    TScopedClock installed(clock);
    TInsert insert;
    insert.InsertType = ikTime;
    const AnsiString shown = insert.FormatText(nullptr);
    // The length is compared in whole code points, so that a character made of two 16-bit units
    // counts once.
    EXPECT_EQ(shown.size(), std::size_t(AnsiToQString(LongTimeText(when)).toUcs4().size())) << LongTimeText(when);
    EXPECT_EQ(shown.find('\x81'), AnsiString::npos) << shown;
    // Hour, minute and second have to survive as three numbers, even where the letters around them
    // are replaced.
    EXPECT_EQ(NumbersShown(shown).size(), 3u) << shown;
}

// FormatText changes the insert here: it stores "1" and "0" in the empty texts, so the insert
// keeps them after the call. The value 6 is 110 in binary.
TEST_F(LcdInsertTest, ABinInsertStoresOneAndZeroForEmptyTexts)
{
    TInsert insert;
    insert.InsertType = ikBin;
    insert.Digits = 3;
    insert.HighText.clear();
    insert.LowText.clear();
    TLCDAnalogPort values;
    values.Pins[0]->SetValue(6);
    EXPECT_EQ(insert.FormatText(&values), "110");
    EXPECT_EQ(insert.HighText, "1");
    EXPECT_EQ(insert.LowText, "0");
}

// The fields hold what a record says, so FormatText has to limit them itself. The largest number
// would otherwise ask for a text of two thousand million characters, and the smallest for a
// negative length.
TEST_F(LcdInsertTest, WildDigitCountsFromARecordStayBounded)
{
    for (Byte kind = 0; kind < InsertKindCount; ++kind) {
        TInsert insert;
        insert.InsertType = kind;
        insert.Digits = std::numeric_limits<Integer>::max();
        insert.Decimals = std::numeric_limits<Integer>::max();
        EXPECT_LE(insert.FormatText(nullptr).size(), 600u) << int(kind);
        insert.Digits = insert.Decimals = std::numeric_limits<Integer>::min();
        EXPECT_LE(insert.FormatText(nullptr).size(), 600u) << int(kind);
    }
}

TEST_F(LcdInsertTest, DescriptionsNameKindAndInput)
{
    // TEXT shows its own text, here the default "ABC", and the kinds that read a numeric value
    // name their input. TIME, DATE and $STRING stand alone, and 12 lies outside the known kinds.
    const struct {
        Byte Kind;
        const char* Expected;
    } cases[] = {
        {ikText, "TEXT(\"ABC\")"}, {ikInt, "INT(IN2)"},  {ikFixed, "FIXED(IN2)"}, {ikFloat, "FLOAT(IN2)"},
        {ikExp, "EXP(IN2)"},       {ikHex, "HEX(IN2)"},  {ikBool, "BOOL(IN2)"},   {ikBin, "BIN(IN2)"},
        {ikBar, "%BAR(IN2)"},      {ikTime, "TIME"},     {ikDate, "DATE"},        {ikString, "$STRING"},
        {12, "???"},
    };
    for (const auto& c : cases) {
        TInsert insert;
        insert.InsertType = c.Kind;
        insert.Channel = 2;
        EXPECT_EQ(insert.Description(), c.Expected);
    }
}

// A new page already has one insert, which the test reuses for the first text. It covers columns 3
// to 8, and "xy" at column 5 then replaces its C and D, because inserts are drawn in their order
// in the list.
TEST_F(LcdInsertTest, RenderPlacesInsertsLaterOnesOverwritingAndCutsAtColumn50)
{
    TLCDScreen page;
    page.Inserts.front()->Text = "ABCDEF";
    page.Inserts.front()->Column = 3;
    const auto add = [&page](Integer row, Integer column, const AnsiString& text) {
        page.Inserts.push_back(std::make_unique<TInsert>());
        page.Inserts.back()->Row = row;
        page.Inserts.back()->Column = column;
        page.Inserts.back()->Text = text;
    };
    add(1, 5, "xy");
    add(4, 48, "12345");
    add(2, -1, "abcd");   // from a record: the part before column 1 is cut
    add(5, 1, "lost");    // no line 5
    add(0, 1, "lost");
    // With the largest column, adding the text length would overflow, so the insert has to be
    // dropped before such a sum is made.
    add(3, std::numeric_limits<Integer>::max(), "far");
    page.Render(nullptr);
    EXPECT_EQ(page.Lines[0], "  ABxyEF" + AnsiString(42, ' '));
    // "abcd" starts at column -1, so a and b fall on columns -1 and 0, and c and d on 1 and 2.
    EXPECT_EQ(page.Lines[1], "cd" + AnsiString(48, ' '));
    EXPECT_EQ(page.Lines[2], AnsiString(50, ' '));
    EXPECT_EQ(page.Lines[3], AnsiString(47, ' ') + "123");
}

TEST_F(LcdInsertTest, TheDisplayTypesSizesAndLineAddresses)
{
    EXPECT_EQ(LcdRows(12), 4);
    EXPECT_EQ(LcdColumns(12), 20);
    EXPECT_EQ(LcdLineAddress(12, 3), 0x14);
    EXPECT_EQ(LcdLineAddress(11, 4), 0x50);
    EXPECT_EQ(LcdLineAddress(2, 2), 0x40);
    EXPECT_EQ(LcdLineAddress(7, 3), 0x00);
    EXPECT_EQ(LcdLineAddress(7, 4), 0x40);
    EXPECT_EQ(LcdLineAddress(1, 2), 0x00);
    EXPECT_EQ(LcdRows(13), 1);
    EXPECT_EQ(LcdColumns(-1), 1);
    EXPECT_EQ(LcdLineAddress(13, 2), 0x00);
    EXPECT_STREQ(LcdTypeName(2), "8+8");
}

// ---- The command queue

std::vector<C> AddressAndText(Byte address, const AnsiString& text)
{
    // A command is a line or the data byte, its value and the time to wait afterwards. The address
    // goes out with RS low and its top bit set, followed by a pulse on E. RS then goes high once
    // for the whole text, and a character takes three commands, so n characters make 5 + 3 * n.
    std::vector<C> commands{{C::RS, 0, 0}, {C::Data, Byte(address | 0x80), 1}, {C::E, 1, 1}, {C::E, 0, 1}};
    commands.push_back({C::RS, 1, 1});
    for (char c : text) {
        commands.push_back({C::Data, Byte(c), 0});
        commands.push_back({C::E, 1, 1});
        commands.push_back({C::E, 0, 1});
    }
    return commands;
}

std::vector<C> Queue(const TLCDControlPort& port)
{
    return {port.Commands.begin(), port.Commands.end()};
}

TEST(LcdQueueTest, InitialisationSaysTheFunctionFiveTimesThenSetsTheDisplayUp)
{
    // Nothing runs the port here, so no command is taken off and the queue can be compared as a
    // whole.
    TPortAccess access;
    TLCDControlPort port(access);
    port.InitDisplay();
    // R/W and RS are set low once and stay so for the nine bytes. The first byte is followed by
    // the longest wait, 10 instead of 1. With three commands per byte the queue has 2 + 9 * 3 = 29
    // entries.
    std::vector<C> expected{{C::RW, 0, 0}, {C::RS, 0, 0}};
    for (auto [b, delay] : std::initializer_list<std::pair<Byte, Integer>>{
             {0x3C, 10}, {0x3C, 1}, {0x3C, 1}, {0x3C, 1}, {0x3C, 1}, {0x08, 1}, {0x01, 1}, {0x06, 1}, {0x0C, 1}}) {
        expected.push_back({C::Data, b, delay});
        expected.push_back({C::E, 1, 1});
        expected.push_back({C::E, 0, 1});
    }
    EXPECT_EQ(Queue(port), expected);
}

TEST(LcdQueueTest, OnlyTheLinesThatChangedAreQueued)
{
    TPortAccess access;
    TLCDControlPort port(access);
    port.DisplayType = 12;   // 4x20
    TLCDScreen page;
    page.Inserts.front()->Text = "Top";
    port.ShowScreen(page);
    const AnsiString blank(20, ' ');
    // At the first page nothing is known about the display, so blank lines are sent as well. The
    // lines go out from 1 to 4, whose addresses are 0x00, 0x40, 0x14 and 0x54.
    std::vector<C> all = AddressAndText(0x00, "Top" + AnsiString(17, ' '));
    for (Byte address : {0x40, 0x14, 0x54}) {
        const auto line = AddressAndText(address, blank);
        all.insert(all.end(), line.begin(), line.end());
    }
    EXPECT_EQ(Queue(port), all);
    EXPECT_EQ(all.size(), 4u * (3 * 20 + 5));

    // The queue is emptied without being sent. The port compares a page with the lines it last
    // queued, not with what reached the bus, so the same page adds nothing.
    port.Commands.clear();
    port.ShowScreen(page);
    EXPECT_TRUE(port.Commands.empty()) << "an unchanged page queues nothing";

    page.Inserts.push_back(std::make_unique<TInsert>());
    page.Inserts.back()->Row = 3;
    page.Inserts.back()->Text = "Line three";
    port.ShowScreen(page);
    // A line goes out whole: the ten blanks behind the text are sent again although they did not
    // change.
    EXPECT_EQ(Queue(port), AddressAndText(0x14, "Line three" + AnsiString(10, ' ')));
}

TEST(LcdQueueTest, An8Plus8LineGoesOutAsTwoHalves)
{
    TPortAccess access;
    TLCDControlPort port(access);
    port.DisplayType = 2;
    TLCDScreen page;
    // The text has 18 characters and the display 16, so "GH" is dropped. The second half needs an
    // address of its own, since the counter would go on at 0x08 and not at 0x40.
    page.Inserts.front()->Text = "0123456789ABCDEFGH";
    port.ShowScreen(page);
    std::vector<C> expected = AddressAndText(0x00, "01234567");
    const auto second = AddressAndText(0x40, "89ABCDEF");
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(Queue(port), expected);
}

// ---- The device on a simulated port

class LcdDeviceTest : public PortDeviceTest {
protected:
    // Place finds the device by its class name, so the device classes are registered before a test
    // can call it. LcdRows without an argument lists device rows, unlike LcdRows(type), which
    // counts lines.
    void SetUp() override
    {
        PortDeviceTest::SetUp();
        for (const TDeviceRow* row : LcdRows())
            RegisterClass(row->Class);
        SimSpeedFast = true;
    }

    // A device at the address on the board, its select and backlight inputs
    // low (an unconnected input reads high unless inverted).
    TBTHardware* PlaceLcd(Integer address)
    {
        TBTHardware* hardware = Place("TLCD", address);
        // Inputs 0 to 7 select the page and 16 is the backlight. Inverting them gives page 0 with
        // the light off, and a test raises one by setting Inverted back to false. The value inputs
        // 8 to 15 are left alone and read 5.
        for (Integer i : {0, 1, 2, 3, 4, 5, 6, 7, 16})
            hardware->Inputs[i].Inverted = true;
        return hardware;
    }
    static TLCD& Lcd(TBTHardware* hardware) { return static_cast<TLCD&>(*hardware->Device()); }

    // The start of a run; the waits of the commands step the fake clock.
    void Start(TBTHardware* hardware)
    {
        PortDeviceTest::Start({hardware});
        // A wait ends when the clock has moved on, and the fake clock moves just when told to.
        // Without this step a command with a wait would never finish.
        for (IDevicePort* port : Lcd(hardware).DevicePorts())
            port->OnIdle = [this] { clock_.AdvanceMs(1); };
    }
    // Steps until the display shows the page: the steps taken.
    int Settle(TBTHardware* hardware, int limit = 2000)
    {
        // At least one step is made before the queue is looked at, because the page is compared
        // within the step. A result of 1 thus means that nothing needed sending. With one command
        // per step, a start on 4x16 takes about 29 + 4 * 53 = 241 steps, far below the limit.
        for (int step = 1; step <= limit; ++step) {
            hardware->Calculate();
            if (Lcd(hardware).ControlPort().Commands.empty())
                return step;
        }
        ADD_FAILURE() << "the queue never ran empty";
        return limit;
    }
    TLcdControllerModel Display(Word base = 0x378) const
    {
        // The model is built from the whole log, so Characters counts from the log's beginning,
        // and a test that clears the log also loses what was shown before.
        TLcdControllerModel model;
        model.Replay(Space().Log, base);
        return model;
    }

    // The clock is declared first because installed_ refers to it. Members are destroyed in
    // reverse order, so the installation ends before the clock does.
    TFakeClock clock_;
    TScopedClock installed_{clock_};
};

TEST_F(LcdDeviceTest, SeventeenInputsElevenBusOutputsAndItsRow)
{
    TBTHardware* hardware = PlaceLcd(0x378);
    std::vector<std::string> inputs;
    for (int n = 0; n < 8; ++n)
        inputs.push_back("SC" + std::to_string(n));
    for (int n = 0; n < 8; ++n)
        inputs.push_back("$IN" + std::to_string(n));
    inputs.push_back("BL");
    // The order matters to the other tests, which reach the inputs by number: 0 to 7 select the
    // page, 8 to 15 carry the values, and 16 is the backlight.
    EXPECT_EQ(Names(hardware->Inputs), inputs);
    EXPECT_EQ(Names(hardware->Outputs),
              (std::vector<std::string>{"E", "R/W", "RS", "D7", "D6", "D5", "D4", "D3", "D2", "D1", "D0"}));
    TLCD& lcd = Lcd(hardware);
    EXPECT_EQ(lcd.getOutputLongName(10), "LCD enable/clk");
    EXPECT_EQ(lcd.getInputLongName(16), "Backlight");
    EXPECT_EQ(lcd.PortName, "LCD");
    EXPECT_EQ(hardware->HelpContext, 18835);
    EXPECT_TRUE(lcd.IsListedAtEnd());
    EXPECT_EQ(lcd.ControlPort().DisplayType, 11);
    EXPECT_EQ(lcd.Screens[12].Inserts.front()->Text, "[#12]");
    for (int language : {0, 1, 2}) {
        LanguageIndex = language;
        // The device takes its name when it is built, so a new one is made for each language. The
        // name of its analogue port stays the same in all three.
        TLCD fresh;
        EXPECT_EQ(fresh.BiboName(), language == 0 ? "LCD-Display" : language == 1 ? "LCD display" : "LCD");
        EXPECT_EQ(fresh.Ports[2]->PortName, "Analogue channels");
    }
}

TEST_F(LcdDeviceTest, ANewDeviceShowsItsPageNumberAfterTheStart)
{
    TBTHardware* hardware = PlaceLcd(0x378);
    Start(hardware);
    Settle(hardware);
    const TLcdControllerModel display = Display();
    EXPECT_EQ(display.Line(11, 1), "[#0]" + AnsiString(12, ' '));
    for (Integer line = 2; line <= 4; ++line)
        EXPECT_EQ(display.Line(11, line), AnsiString(16, ' ')) << line;
    EXPECT_EQ(Space().Violations, 0);
    EXPECT_FALSE(display.BacklightOn());
    Stop({hardware});
}

TEST_F(LcdDeviceTest, ThePageFollowsTheSelectInputsAndAnEqualPageSendsNothing)
{
    TBTHardware* hardware = PlaceLcd(0x378);
    TLCD& lcd = Lcd(hardware);
    // Page 1 gets the text that page 0 already has, so switching to it changes the page number but
    // no line.
    lcd.Screens[1].Inserts.front()->Text = "[#0]";
    lcd.Screens[3].Inserts.front()->Text = "Page three";
    lcd.Screens[3].Inserts.front()->Row = 2;
    Start(hardware);
    Settle(hardware);
    const Integer written = Display().Characters;

    hardware->Inputs[0].Inverted = false;   // SC0 high: page 1, the same text
    EXPECT_EQ(Settle(hardware), 1);
    EXPECT_EQ(Display().Characters, written);

    // SC0 is still high, so SC1 adds 2 to the 1 and selects page 3.
    hardware->Inputs[1].Inverted = false;   // page 3
    Settle(hardware);
    const TLcdControllerModel display = Display();
    EXPECT_EQ(display.Line(11, 1), AnsiString(16, ' '));
    EXPECT_EQ(display.Line(11, 2), "Page three" + AnsiString(6, ' '));
    EXPECT_EQ(display.Characters, written + 32) << "the two changed lines only";
    Stop({hardware});
}

TEST_F(LcdDeviceTest, ValuesReachTheDisplayByTheirInputs)
{
    TBTHardware* hardware = PlaceLcd(0x378);
    TLCD& lcd = Lcd(hardware);
    lcd.ControlPort().DisplayType = 12;
    TLCDScreen& page = lcd.Screens[0];
    page.Inserts.front()->InsertType = ikInt;
    page.Inserts.front()->Channel = 2;
    page.Inserts.front()->Digits = 3;
    page.Inserts.push_back(std::make_unique<TInsert>());
    page.Inserts.back()->InsertType = ikBar;
    page.Inserts.back()->Channel = 5;
    page.Inserts.back()->Digits = 20;
    page.Inserts.back()->Row = 3;
    // $IN2 and $IN5 unconnected: 5, which is 5 % of 20 columns for the bar.
    hardware->Inputs[16].Inverted = false;   // BL on
    Start(hardware);
    Settle(hardware);
    TLcdControllerModel display = Display();
    EXPECT_EQ(display.Line(12, 1), "   5" + AnsiString(16, ' '));
    // 5 % of 20 columns is one block, and right alignment puts it into the last column.
    EXPECT_EQ(display.Line(12, 3), AnsiString(19, ' ') + Block);
    EXPECT_TRUE(display.BacklightOn());

    // A rebuilt channel list leaves the inserts reading by number.
    lcd.AnalogPort().Pins.resize(5);
    Settle(hardware);
    display = Display();
    EXPECT_EQ(display.Line(12, 1), "   5" + AnsiString(16, ' '));
    // Five channels are left, numbers 0 to 4. Channel 2 still reads 5, but channel 5 no longer
    // exists and reads as 0, so the bar is empty.
    EXPECT_EQ(display.Line(12, 3), AnsiString(20, ' '));
    Stop({hardware});
}

TEST_F(LcdDeviceTest, EachStepPutsOneCommandOnTheBusWithTheControlBitsOfTheConnector)
{
    TBTHardware* hardware = PlaceLcd(0x378);
    TLCD& lcd = Lcd(hardware);
    Start(hardware);
    Space().Log.clear();
    // The start has queued the initialisation. It is removed so that the four commands below are
    // the next ones on the bus.
    lcd.ControlPort().Commands.clear();
    lcd.ControlPort().Enqueue(C::RW, 0, 0);
    lcd.ControlPort().Enqueue(C::RS, 1, 0);
    lcd.ControlPort().Enqueue(C::Data, 0xA5, 0);
    lcd.ControlPort().Enqueue(C::E, 1, 3);
    // Control bits are changed by reading the register, altering a bit and writing it back. The
    // fixed answer 0xF0 does not follow the writes, so a write shows just the bit of its own
    // change: 0xF8 for the backlight and then 0xF2 without it.
    Space().OnRead = [](Word) -> Byte { return 0xF0; };
    std::vector<std::vector<TAccess>> steps;
    for (int i = 0; i < 4; ++i) {
        hardware->Calculate();
        steps.push_back(Space().Log);
        Space().Log.clear();
    }
    // Backlight off: bit 3 set, every step; then the command.
    EXPECT_EQ(steps[0], (std::vector<TAccess>{{false, 0x37A, 8, 0xF0},
                                              {true, 0x37A, 8, 0xF8},
                                              {false, 0x37A, 8, 0xF0},
                                              {true, 0x37A, 8, 0xF2}}))
        << "R/W low: auto-feed bit set";
    EXPECT_EQ(steps[1][3], (TAccess{true, 0x37A, 8, 0xF4})) << "RS high: init bit set";
    // The data register is written without reading it first, so this write is the third access of
    // its step and not the fourth.
    EXPECT_EQ(steps[2][2], (TAccess{true, 0x378, 8, 0xA5}));
    EXPECT_EQ(steps[3][3], (TAccess{true, 0x37A, 8, 0xF0})) << "E high: strobe bit clear";
    // The other three commands have no wait, so the clock has moved by the 3 ms of the last one
    // alone.
    EXPECT_EQ(clock_.Nanoseconds(), 3'000'000) << "the settling time of the last command";
    const TIOInterface& device = lcd;
    std::vector<Extended> outputs;
    for (Integer i = 0; i < 11; ++i)
        outputs.push_back(const_cast<TIOInterface&>(device).getOutputValue(i));
    // The device numbers its outputs from D0 upwards, the reverse of the board's list, where E
    // comes first. 0xA5 therefore reads 5, 0, 5, 0, 0, 5, 0, 5 from D0 to D7, followed by RS high,
    // R/W low and E high.
    EXPECT_EQ(outputs, (std::vector<Extended>{5, 0, 5, 0, 0, 5, 0, 5, 5, 0, 5}));
    lcd.ControlPort().Commands.clear();
    Stop({hardware});
}

TEST_F(LcdDeviceTest, WithoutAPortTheBusStillShowsOnTheOutputs)
{
    TBTHardware* hardware = PlaceLcd(0);
    Start(hardware);
    int enablePulses = 0;
    bool enable = false;
    // The queue is checked from the second round on, so that at least one step runs before an
    // empty queue can end the loop.
    for (int step = 0; step < 2000 && !(step > 0 && Lcd(hardware).ControlPort().Commands.empty()); ++step) {
        hardware->Calculate();
        const bool high = hardware->Outputs[0].Value > 2.5L;   // E
        // This counts falling edges, the moment at which the controller takes a byte. A level that
        // stays high over several steps counts once.
        enablePulses += enable && !high;
        enable = high;
    }
    // Initialisation: nine bytes; the page: an address and 16 characters per line.
    EXPECT_EQ(enablePulses, 9 + 4 * (1 + 16));
    EXPECT_TRUE(Space().Log.empty());
    Stop({hardware});
}

TEST_F(LcdDeviceTest, StopCompletesTheQueuedUpdateAndMayClearTheDisplay)
{
    for (bool clear : {false, true}) {
        // The second pass reuses the address, so the first pass's accesses have to go, or the
        // model would start from its display.
        Space().Log.clear();
        TBTHardware* hardware = PlaceLcd(0x378);
        TLCD& lcd = Lcd(hardware);
        lcd.ClearOnStop = clear;
        hardware->Inputs[16].Inverted = false;   // backlight on
        Start(hardware);
        Settle(hardware);
        lcd.Screens[0].Inserts.front()->Text = "Bye";
        for (int i = 0; i < 3; ++i)
            hardware->Calculate();
        ASSERT_FALSE(lcd.ControlPort().Commands.empty());
        Stop({hardware});
        EXPECT_TRUE(lcd.ControlPort().Commands.empty());
        const TLcdControllerModel display = Display();
        EXPECT_EQ(display.Line(11, 1), (clear ? AnsiString() : AnsiString("Bye")) + AnsiString(clear ? 16 : 13, ' '))
            << clear;
        // The backlight input stays high in both passes. The light goes out at the stop just when
        // the display is cleared too.
        EXPECT_EQ(display.BacklightOn(), !clear);
        // After the stop the control port must not keep its pointer to the input values.
        EXPECT_EQ(lcd.ControlPort().Values, nullptr);
        t.Board().RemoveObject(hardware);
    }
}

TEST_F(LcdDeviceTest, TheRecordKeepsTypePagesAndOptions)
{
    TLCD lcd;
    lcd.ControlPort().DisplayType = 2;
    lcd.ClearOnStop = true;
    // An empty page has to come back empty and must not get its default "[#0]" again. Page 255,
    // the last one, keeps its default insert, so the new one is its second.
    lcd.Screens[0].Inserts.clear();
    TInsert& insert = *lcd.Screens[255].Inserts.emplace_back(std::make_unique<TInsert>());
    insert.Row = 3;
    insert.Column = 17;
    insert.InsertType = ikBin;
    // The byte 0xFF is part of the text and has to pass through the record unchanged.
    insert.Text = "x\xFFy";
    insert.Channel = 6;
    insert.Digits = 7;
    insert.Decimals = 4;
    insert.ShowSign = false;
    insert.LeadingZeros = true;
    insert.RightAlign = false;
    insert.HighText = "#";
    insert.LowText = "_";
    TMemoryStream stream;
    {
        // The block ends the writer before the stream is read, so whatever it still holds has been
        // written by then.
        TWriter writer(stream);
        lcd.writeToStream(stream, writer);
    }
    TLCD copy;
    stream.SetPosition(0);
    {
        TReader reader(stream);
        copy.readFromStream(stream, reader);
    }
    EXPECT_EQ(copy.ControlPort().DisplayType, 2);
    EXPECT_TRUE(copy.ClearOnStop);
    EXPECT_TRUE(copy.Screens[0].Inserts.empty());
    ASSERT_EQ(copy.Screens[255].Inserts.size(), 2u);
    const TInsert& read = *copy.Screens[255].Inserts[1];
    EXPECT_EQ(read.Row, 3);
    EXPECT_EQ(read.Column, 17);
    EXPECT_EQ(read.InsertType, ikBin);
    EXPECT_EQ(read.Text, "x\xFFy");
    EXPECT_EQ(read.Channel, 6);
    EXPECT_EQ(read.Digits, 7);
    EXPECT_EQ(read.Decimals, 4);
    EXPECT_FALSE(read.ShowSign);
    EXPECT_TRUE(read.LeadingZeros);
    EXPECT_FALSE(read.RightAlign);
    EXPECT_EQ(read.HighText, "#");
    EXPECT_EQ(read.LowText, "_");
    EXPECT_EQ(copy.InputCount, 17);

    // A record cut short or with a negative count changes no page.
    const std::vector<Byte>& bytes = stream.Bytes();
    // One cut takes the last three bytes, the other half of the record. Even when nearly
    // everything has been read, the device must keep its old pages and options, so the values may
    // be taken over just after the whole record is in.
    for (std::size_t cut : {bytes.size() - 3, bytes.size() / 2}) {
        TMemoryStream shortStream(std::vector<Byte>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        TLCD target;
        EXPECT_THROW(
            {
                TReader reader(shortStream);
                target.readFromStream(shortStream, reader);
            },
            EReadError);
        EXPECT_EQ(target.Screens[7].Inserts.front()->Text, "[#7]");
        EXPECT_FALSE(target.ClearOnStop);
    }
}

} // namespace
