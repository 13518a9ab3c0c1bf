// Text components on letters of every script: lengths and 1-based positions
// count characters as the user sees them (a letter outside Windows-1252 and an
// emoji are one character each), a cut never splits a letter, and the case
// change touches "a".."z" / "A".."Z" alone. The expected texts are made from
// the words' code points, apart from the program.
#include "StringRig.h"

#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/DeviceBytes.h"
#include "platform/Utf8Literal.h"
#include "support/ByteSweep.h"
#include "support/TestNames.h"
#include "support/TypedNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QByteArray>
#include <QString>

using namespace std::string_literals;

namespace {

struct TScript {
    const char* Name;
    const char* Word;   // UTF-8, at least five characters, all different
};

const TScript Scripts[] = {
    {"Czech", "Měření"_utf8},   {"Polish", "Łódźką"_utf8}, {"Greek", "Ωμέγας"_utf8},  {"Russian", "Привет"_utf8},
    {"Hebrew", "שלומכם"_utf8}, {"Chinese", "中文字符串"_utf8}, {"Emoji", "a😀b🎉c"_utf8}, {"Ascii", "Hello"},
};

// The program's text of a run of code points.
AnsiString Ansi(const std::u32string& points)
{
    return QStringToAnsi(QString::fromStdU32String(points));
}

// What the user sees, in UTF-8 so that a failure shows it.
std::string Shown(const AnsiString& text)
{
    return AnsiToQString(text).toStdString();
}

std::string Shown(const std::u32string& points)
{
    return QString::fromStdU32String(points).toStdString();
}

std::u32string Points(const char* utf8)
{
    return QString::fromUtf8(utf8).toStdU32String();
}

void PrintTo(const TScript& script, std::ostream* os)
{
    *os << script.Name;
}

class Letters : public ::testing::TestWithParam<TScript> {
protected:
    void SetUp() override { RegisterAllComponents(); }
    void TearDown() override { ResetGlobals(); }
    const std::u32string w = Points(GetParam().Word);
    const AnsiString word = Ansi(w);
    std::u32string Sub(std::size_t at, std::size_t n) const { return w.substr(at, n); }
};

TEST_P(Letters, LengthCountsCharacters)
{
    TStringRig rig("TBTStrLength", {word});
    rig.Step();
    EXPECT_EQ(rig.Value(0), static_cast<Extended>(w.size()));
}

TEST_P(Letters, CaseChangesOnlyAsciiLetters)
{
    // Both modes, on the word framed by ASCII letters of both cases.
    const std::u32string framed = U"aZ" + w + U"zA";
    std::u32string upper = framed;
    std::u32string lower = framed;
    for (char32_t& c : upper)
        if (c >= U'a' && c <= U'z')
            c -= 32;
    for (char32_t& c : lower)
        if (c >= U'A' && c <= U'Z')
            c += 32;
    TStringRig up("TBTStrUpper", {Ansi(framed), "5"});
    up.Step();
    EXPECT_EQ(Shown(up.Text(0)), Shown(upper));
    TStringRig down("TBTStrUpper", {Ansi(framed), "0"});
    down.Step();
    EXPECT_EQ(Shown(down.Text(0)), Shown(lower));
}

TEST_P(Letters, PositionsAndCutsAreCharacters)
{
    struct TRow {
        const char* Class;
        std::vector<std::optional<AnsiString>> Inputs;
        std::u32string Expected;
    };
    const TRow rows[] = {
        {"TBTStrIndex", {word, "2"}, Sub(1, 1)},
        {"TBTStrIndex", {word, std::to_string(w.size())}, Sub(w.size() - 1, 1)},
        {"TBTStrIndex", {word, std::to_string(w.size() + 1)}, U""},
        {"TBTStrCopy", {word, "2", "3"}, Sub(1, 3)},
        {"TBTStrCopy", {word, std::to_string(w.size()), "9"}, Sub(w.size() - 1, 1)},
        {"TBTStrCopy", {word, std::to_string(w.size() + 1), "1"}, U""},
        {"TBTStrDelete", {word, "2", "2"}, Sub(0, 1) + Sub(3, std::u32string::npos)},
        {"TBTStrDelete", {word, std::to_string(w.size() + 1), "1"}, w},
        {"TBTStrInsert", {word, "-", "3"}, Sub(0, 2) + U"-" + Sub(2, std::u32string::npos)},
        {"TBTStrInsert", {word, "-", std::to_string(w.size() + 1)}, w + U"-"},
        {"TBTStrTrim", {" \t" + word + "\r\n", "5", "5"}, w},
        {"TBTStrReplace", {word + word, Ansi(Sub(2, 2)), "-", "5", "5"},
         Sub(0, 2) + U"-" + Sub(4, std::u32string::npos) + Sub(0, 2) + U"-" + Sub(4, std::u32string::npos)},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Class + " "s + row.Inputs[1].value_or("") + " " + row.Inputs.back().value_or(""));
        TStringRig rig(row.Class, row.Inputs);
        rig.Step();
        EXPECT_EQ(Shown(rig.Text(0)), Shown(row.Expected));
    }
}

TEST_P(Letters, PositionIsTheCharacterWhereTheTextIsFound)
{
    TStringRig rig("TBTStrPos", {word, Ansi(Sub(2, 2))});
    rig.Step();
    EXPECT_EQ(rig.Value(0), 3.0L);
    // A piece of a letter's stored form is no text the user can find in it.
    for (const AnsiString& piece : {word.substr(1, 3), word.substr(word.size() - 2)}) {
        if (AnsiToQString(word).contains(AnsiToQString(piece)))
            continue;
        rig.Set(1, piece);
        rig.Step();
        EXPECT_EQ(rig.Value(0), 0.0L) << piece;
    }
}

TEST_P(Letters, PartsSplitOnlyBetweenCharacters)
{
    // Separators whose bytes a letter's stored form may also hold (µ and Ÿ
    // are bytes of "е" and "П"; digits and "F" were in the earlier form)
    // split only where the user put one.
    for (const char separator : {'0', '1', 'F', ';', '\xB5', '\x9F'}) {
        SCOPED_TRACE(std::string(1, separator));
        const std::u32string s(1, char32_t(AnsiByteUnicode(static_cast<unsigned char>(separator))));
        TStringRig rig("TBTStrParts", {Ansi(Sub(0, 2) + s + Sub(2, 2) + s + Sub(4, std::u32string::npos))});
        static_cast<TBTStrParts*>(rig.C)->Separator = separator;
        rig.Step();
        const Integer top = rig.C->OutputCount - 1;
        EXPECT_EQ(Shown(rig.Text(top)), Shown(Sub(0, 2)));
        EXPECT_EQ(Shown(rig.Text(top - 1)), Shown(Sub(2, 2)));
        EXPECT_EQ(Shown(rig.Text(top - 2)), Shown(Sub(4, std::u32string::npos)));
        EXPECT_EQ(rig.Text(top - 3), "");
    }
}

TEST_P(Letters, BufferHandsOutWholeCharacters)
{
    // Inputs "$", "|W", "|R", "/CLR", "N": the word written, then two taken.
    TStringRig rig("TBTStrBuffer", {word, "5", "5", "5", "2"});
    rig.C->ResetForStart();
    rig.Step();
    rig.Set({word, "0", "5", "5", "2"});
    rig.Step();
    rig.Set({word, "0", "0", "5", "2"});
    rig.Step();
    EXPECT_EQ(Shown(rig.Text(1)), Shown(Sub(0, 2)));
    EXPECT_EQ(Shown(rig.Text(0)), Shown(Sub(2, std::u32string::npos)));
}

TEST_P(Letters, CompareAndCodeGoByCharacterCodes)
{
    // Character codes position by position: the first character against
    // "ÿ" (255) decides by its code alone.
    const char32_t first = w[0];
    const AnsiString y = "\xFF";
    TStringRig compare("TBTStrCompare", {Ansi(Sub(0, 1)), y});
    compare.Step();
    EXPECT_EQ(compare.Value(0), first > 255 ? 5.0L : 0.0L) << "A>B";
    EXPECT_EQ(compare.Value(2), first < 255 ? 5.0L : 0.0L) << "A<B";
    TStringRig code("TBTStrASCII", {word});
    code.Step();
    EXPECT_EQ(code.Value(0), static_cast<Extended>(first));
}

INSTANTIATE_TEST_SUITE_P(Scripts, Letters, ::testing::ValuesIn(Scripts), TRowName());

TEST(LettersAcrossCase, ReplaceWithoutCaseMatchesWholeLetters)
{
    RegisterAllComponents();
    // Ω and ω are one letter in two cases; the search never matches a piece
    // of a letter's stored form ("A9" is in the digits of Ω).
    const AnsiString omegas = QStringToAnsi(QString::fromUtf8("ΩωA9"_utf8));
    TStringRig rig("TBTStrReplace", {omegas, QStringToAnsi(QString::fromUtf8("ω"_utf8)), "o", "5", "0"});
    rig.Step();
    EXPECT_EQ(rig.Text(0), "ooA9");
    rig.Set({omegas, "a9", "-", "5", "0"});
    rig.Step();
    EXPECT_EQ(Shown(rig.Text(0)), "Ωω-"_utf8);
    ResetGlobals();
}

// What the user sees as one character: a letter with a combining accent,
// a flag of two regional indicators, emoji joined into a family, a Hangul
// syllable of three jamo. Counted, cut, deleted, inserted between and found
// whole; the accent never moves onto another letter, and an "e" with a
// combining accent is an accented letter, which the case change leaves alone.
TEST(Graphemes, TextComponentsTakeWhatTheUserSeesAsOneCharacter)
{
    RegisterAllComponents();
    const std::vector<std::u32string> seen = {
        U"a", U"e\u0301", U"b", U"\U0001F1E9\U0001F1EA", U"\U0001F468\u200D\U0001F469\u200D\U0001F467",
        U"\u1112\u1161\u11AB", U"c",
    };
    const auto join = [&](std::size_t from, std::size_t n) {
        std::u32string text;
        for (std::size_t i = from; i < std::min(from + n, seen.size()); ++i)
            text += seen[i];
        return text;
    };
    const std::u32string whole = join(0, seen.size());
    const AnsiString word = Ansi(whole);
    struct TRow {
        const char* Class;
        std::vector<std::optional<AnsiString>> Inputs;
        std::u32string Expected;
    };
    const TRow rows[] = {
        {"TBTStrIndex", {word, "2"}, seen[1]},
        {"TBTStrIndex", {word, "5"}, seen[4]},
        {"TBTStrCopy", {word, "4", "2"}, join(3, 2)},
        {"TBTStrDelete", {word, "2", "1"}, join(0, 1) + join(2, 5)},
        {"TBTStrDelete", {word, "4", "2"}, join(0, 3) + join(5, 2)},
        {"TBTStrInsert", {word, "-", "3"}, join(0, 2) + U"-" + join(2, 5)},
        {"TBTStrInsert", {word, "-", "5"}, join(0, 4) + U"-" + join(4, 3)},
        {"TBTStrUpper", {word, "5"}, U"A" + seen[1] + U"B" + join(3, 3) + U"C"},
        {"TBTStrUpper", {Ansi(U"E\u0301"), "0"}, U"E\u0301"},
        {"TBTStrReplace", {word, "e", "E", "5", "5"}, whole},
        {"TBTStrReplace", {word, Ansi(seen[3]), "-", "5", "5"}, join(0, 3) + U"-" + join(4, 3)},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Class + " "s + Shown(row.Inputs[1].value_or("")));
        TStringRig rig(row.Class, row.Inputs);
        rig.Step();
        EXPECT_EQ(Shown(rig.Text(0)), Shown(row.Expected));
    }
    TStringRig length("TBTStrLength", {word});
    length.Step();
    EXPECT_EQ(length.Value(0), 7.0L);
    TStringRig position("TBTStrPos", {word, Ansi(seen[5])});
    position.Step();
    EXPECT_EQ(position.Value(0), 6.0L);
    position.Set(1, "e");
    position.Step();
    EXPECT_EQ(position.Value(0), 0.0L);
    // The buffer hands out whole characters; the comparison takes an e with
    // a combining accent as the accented letter it shows.
    TStringRig buffer("TBTStrBuffer", {word, "5", "5", "5", "3"});
    buffer.C->ResetForStart();
    buffer.Step();
    for (const char* write : {"0", "5"}) {
        buffer.Set({word, write, "0", "5", "3"});
        buffer.Step();
    }
    EXPECT_EQ(Shown(buffer.Text(1)), Shown(join(0, 3)));
    EXPECT_EQ(Shown(buffer.Text(0)), Shown(join(3, 4)));
    TStringRig compare("TBTStrCompare", {Ansi(U"Cafe\u0301"), Ansi(U"Caf\u00E9")});
    compare.Step();
    EXPECT_EQ(compare.Value(1), 5.0L) << "A=B";
    compare.Set(1, Ansi(U"Caf\u00EA"));
    compare.Step();
    EXPECT_EQ(compare.Value(2), 5.0L) << "A<B";
    ResetGlobals();
}

}   // namespace

namespace {

// A wired text source feeding $Value, and a text pin feeding the numeric code
// input of $CHR: the number the text shows, never digits of a letter's bytes.
TEST(LettersAsNumbers, WiredTextsGiveTheNumbersTheyShow)
{
    const struct {
        const char* Utf8;
        Extended Value;
    } cases[] = {
        {"Spannung 230 V", 230},        {"Napětí 230 V"_utf8, 230}, {"Напряжение 230"_utf8, 230},
        {"Ωμέγα 5"_utf8, 5},            {"١٢٫٥"_utf8, 12.5L},       {"۱۲"_utf8, 12},
        {"שלום"_utf8, 0},               {"電圧 65"_utf8, 65},        {"แรงดัน ๖๕"_utf8, 65},   // Thai digits
    };
    for (const auto& c : cases) {
        const AnsiString text = QStringToAnsi(QString::fromUtf8(c.Utf8));
        TStringRig value("TBT_Str_Value", {text});
        value.Step();
        EXPECT_EQ(value.Value(0), c.Value) << c.Utf8;
        TStringRig chr("TBTStrChr", {text});
        chr.Step();
        EXPECT_EQ(chr.Text(0), AnsiString(1, static_cast<char>(static_cast<Integer>(c.Value) & 0xFF))) << c.Utf8;
    }
    ResetGlobals();
}

// Numbers as typed in other scripts, wired into $Value: the number the text
// shows; where a group sign could mean two numbers, no number (0), never one
// of them.
TEST(LettersAsNumbers, TypedNumbersOfOtherScriptsGiveTheNumbersTheyShow)
{
    for (const auto& c : TypedNumbers) {
        TStringRig value("TBT_Str_Value", {QStringToAnsi(QString::fromUtf8(c.Utf8))});
        value.Step();
        EXPECT_EQ(value.Value(0), c.PinReads()) << c.Utf8;
    }
    ResetGlobals();
}

}   // namespace

namespace {

// Bytes a device, peer or file sent, as their text reaches the text
// components: one character each, whatever forms a letter was ever kept in.
// Every result, brought back to bytes as a door of single bytes sends it, is
// what the same operation on the bytes gives; no run is read as a letter.
TEST(ReceivedBytes, EveryTextComponentTakesThemOneByteACharacter)
{
    struct TRow {
        const char* Class;
        std::function<std::vector<std::optional<AnsiString>>(const AnsiString& text, const std::string& bytes)> Inputs;
        std::function<void(TStringRig&, const std::string& bytes)> Check;
    };
    const auto text = [](Integer output, std::function<std::string(const std::string&)> expected) {
        return [output, expected](TStringRig& rig, const std::string& bytes) {
            EXPECT_EQ(AnsiToDeviceBytes(rig.Text(output)), expected(bytes));
        };
    };
    const auto value = [](Integer output, std::function<Extended(const std::string&)> expected) {
        return [output, expected](TStringRig& rig, const std::string& bytes) {
            EXPECT_EQ(rig.Value(output), expected(bytes));
        };
    };
    const auto of = [](const AnsiString& received, const std::string&) {
        return std::vector<std::optional<AnsiString>>{received};
    };
    const TRow rows[] = {
        {"TBTStrLength", of, value(0, [](const std::string& b) { return Extended(b.size()); })},
        {"TBTStrASCII", of, value(0, [](const std::string& b) { return Extended(static_cast<unsigned char>(b[0])); })},
        {"TBTStrIndex", [](const AnsiString& r, const std::string&) { return std::vector<std::optional<AnsiString>>{r, "2"}; },
         text(0, [](const std::string& b) { return b.substr(1, 1); })},
        {"TBTStrCopy", [](const AnsiString& r, const std::string&) { return std::vector<std::optional<AnsiString>>{r, "2", "3"}; },
         text(0, [](const std::string& b) { return b.substr(1, 3); })},
        {"TBTStrDelete", [](const AnsiString& r, const std::string&) { return std::vector<std::optional<AnsiString>>{r, "2", "2"}; },
         text(0, [](const std::string& b) { return b.substr(0, 1) + b.substr(std::min<std::size_t>(3, b.size())); })},
        {"TBTStrInsert", [](const AnsiString& r, const std::string&) { return std::vector<std::optional<AnsiString>>{r, "-", "3"}; },
         text(0, [](const std::string& b) { return b.substr(0, 2) + "-" + b.substr(2); })},
        {"TBTStrPos",
         [](const AnsiString& r, const std::string& b) {
             return std::vector<std::optional<AnsiString>>{r, AnsiFromDeviceBytes(b.substr(1))};
         },
         value(0, [](const std::string& b) { return Extended(b.find(b.substr(1)) + 1); })},
        // A received zero byte or other code below 33 at either end is trimmed as a blank is.
        {"TBTStrTrim", [](const AnsiString& r, const std::string&) { return std::vector<std::optional<AnsiString>>{r, "5", "5"}; },
         text(0, [](const std::string& b) {
             const auto kept = [](char c) { return static_cast<unsigned char>(c) > 32; };
             const auto first = std::find_if(b.begin(), b.end(), kept);
             return std::string(first, std::find_if(b.rbegin(), std::make_reverse_iterator(first), kept).base());
         })},
        {"TBTStrUpper", [](const AnsiString& r, const std::string&) { return std::vector<std::optional<AnsiString>>{r, "0"}; },
         text(0, [](const std::string& b) {
             std::string lower = b;
             for (char& c : lower)
                 c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
             return lower;
         })},
        // Inputs "$IN", B1..B8; outputs B8..B1 from index 0 up, "$OUT" on top.
        {"TBTStrBytes",
         [](const AnsiString& r, const std::string& b) {
             std::vector<std::optional<AnsiString>> inputs{r};
             for (std::size_t k = 0; k < 8; ++k)
                 inputs.emplace_back(std::to_string(k < b.size() ? static_cast<unsigned char>(b[k]) : 0));
             return inputs;
         },
         [](TStringRig& rig, const std::string& b) {
             for (std::size_t k = 0; k < 8; ++k)
                 EXPECT_EQ(rig.Value(Integer(7 - k)), Extended(k < b.size() ? static_cast<unsigned char>(b[k]) : 0)) << k;
             std::string built = b.substr(0, 8);
             built.resize(8, '\0');
             EXPECT_EQ(AnsiToDeviceBytes(rig.Text(8)), built);
             EXPECT_EQ(AnsiCharCount(rig.Text(8)), 8u);
         }},
        // CRC-16/X-25: the published parameters of qChecksum's ISO 3309.
        {"TBTStrCRC",
         [](const AnsiString& r, const std::string&) {
             return std::vector<std::optional<AnsiString>>{r, "16", "4129", "65535", "0", Open, "0", "65535"};
         },
         value(0, [](const std::string& b) { return Extended(qChecksum(QByteArrayView(b.data(), qsizetype(b.size())))); })},
    };
    RegisterAllComponents();
    for (const std::string& bytes : DeviceByteRuns()) {
        const AnsiString received = AnsiFromDeviceBytes(bytes);
        for (const TRow& row : rows) {
            SCOPED_TRACE(row.Class + " "s + QByteArray::fromStdString(bytes).toHex(' ').toStdString());
            TStringRig rig(row.Class, row.Inputs(received, bytes));
            rig.Step();
            row.Check(rig, bytes);
        }
        // The buffer: written whole, two taken, the rest kept.
        TStringRig buffer("TBTStrBuffer", {received, "5", "5", "5", "2"});
        buffer.C->ResetForStart();
        buffer.Step();
        buffer.Set({received, "0", "5", "5", "2"});
        buffer.Step();
        buffer.Set({received, "0", "0", "5", "2"});
        buffer.Step();
        EXPECT_EQ(AnsiToDeviceBytes(buffer.Text(1)), bytes.substr(0, 2));
        EXPECT_EQ(AnsiToDeviceBytes(buffer.Text(0)), bytes.substr(2));
    }
    // Arabic digits as bytes are no number; the byte 129 is that byte.
    TStringRig number("TBT_Str_Value", {AnsiFromDeviceBytes(HexBytes("81 D9 A1 81 D9 A2"))});
    number.Step();
    EXPECT_EQ(number.Value(0), 0.0L);
    TStringRig chr("TBTStrChr", {"129"});
    chr.Step();
    EXPECT_EQ(AnsiToDeviceBytes(chr.Text(0)), "\x81");
    EXPECT_EQ(AnsiCharCount(chr.Text(0)), 1u);
    ResetGlobals();
}

// $CSV joins and $Parts splits with every separator of their list, the byte
// 0x81 among them, as a device sends it: the separator is one character of
// its own, never the start of a letter with the bytes after it, and what a
// join sends to a receiver of single bytes is the parts' bytes with the
// separator byte between them. Texts: received bytes and typed scripts.
TEST(ReceivedBytes, JoinsAndPartsTakeEverySeparatorAsOneCharacter)
{
    const auto received = [](std::string_view hex) { return TDeviceBytes(HexBytes(hex)).Text(); };
    const auto out = [](const AnsiString& text) { return std::string(TDeviceBytes::FromText(text).View()); };
    // "a" and a device's C4 9B joined by 0x81: four bytes, four characters.
    TStringRig csv("TBTStrCSV", {"a", received("C4 9B")}, 2);
    static_cast<TStrJoin*>(csv.C)->Separator = 0x81;
    csv.Step();
    EXPECT_EQ(out(csv.Text(0)), HexBytes("61 81 C4 9B"));
    EXPECT_EQ(AnsiCharCount(csv.Text(0)), 4u);
    // A device's frame 41 81 42 81 43 is three parts.
    TStringRig parts("TBTStrParts", {received("41 81 42 81 43")});
    static_cast<TBTStrParts*>(parts.C)->Separator = 0x81;
    parts.Step();
    const Integer top = parts.C->OutputCount - 1;
    EXPECT_EQ(out(parts.Text(top)), "A");
    EXPECT_EQ(out(parts.Text(top - 1)), "B");
    EXPECT_EQ(out(parts.Text(top - 2)), "C");
    EXPECT_EQ(parts.Text(top - 3), "");

    // Every separator, every received run and every typed script: the join
    // goes out as the bytes with the separator byte between them; received
    // bytes split where those bytes hold the separator byte, typed texts
    // back into themselves where the user typed no separator.
    struct TText {
        AnsiString Text;
        std::string Bytes;   // what goes out
        QString Typed;       // empty for received bytes
    };
    std::vector<TText> texts;
    for (const std::string& bytes : DeviceByteRuns())
        texts.push_back({TDeviceBytes(bytes).Text(), bytes, {}});
    for (const TSweepText& t : SweepTexts)
        texts.push_back({QStringToAnsi(QString::fromUtf8(t.Utf8)), t.Bytes, QString::fromUtf8(t.Utf8)});
    TStringRig join("TBTStrCSV", {"", ""}, 2);
    TStringRig split("TBTStrParts", {""});
    const Integer last = split.C->OutputCount - 1;
    for (int code = 1; code < 256; ++code) {
        static_cast<TStrJoin*>(join.C)->Separator = code;
        static_cast<TBTStrParts*>(split.C)->Separator = code;
        const char separator = static_cast<char>(code);
        const QChar shown(char16_t(AnsiByteUnicode(static_cast<unsigned char>(code))));
        for (std::size_t k = 0; k < texts.size(); ++k) {
            const TText& first = texts[k];
            const TText& second = texts[(k + 1) % texts.size()];
            SCOPED_TRACE(std::to_string(code) + ": " + QByteArray::fromStdString(first.Bytes).toHex(' ').toStdString());
            join.Set({first.Text, second.Text});
            join.Step();
            const std::string joined = first.Bytes + separator + second.Bytes;
            ASSERT_EQ(out(join.Text(0)), joined);
            split.Set(0, join.Text(0));
            split.Step();
            std::vector<std::string> pieces;
            if (first.Typed.isEmpty() && second.Typed.isEmpty()) {
                std::size_t from = 0;
                for (std::size_t at; pieces.size() < std::size_t(last) &&
                                     (at = joined.find(separator, from)) != std::string::npos;
                     from = at + 1)
                    pieces.push_back(joined.substr(from, at - from));
                pieces.push_back(joined.substr(from));
            } else if (!first.Typed.isEmpty() && !second.Typed.isEmpty() && !first.Typed.contains(shown) &&
                       !second.Typed.contains(shown)) {
                pieces = {first.Bytes, second.Bytes};
                ASSERT_EQ(split.Text(last), first.Text);
                ASSERT_EQ(split.Text(last - 1), second.Text);
            }
            for (std::size_t p = 0; p < pieces.size(); ++p)
                ASSERT_EQ(out(split.Text(last - Integer(p))), pieces[p]) << p;
        }
    }
    ResetGlobals();
}

// A typed text leaves the byte components as a device of single bytes gets
// it: its $Bytes and its CRC those of one '?' a letter beyond Windows-1252.
TEST(ReceivedBytes, TypedLettersLeaveAsSingleBytes)
{
    for (const TSweepText& t : SweepTexts) {
        SCOPED_TRACE(t.Script);
        const AnsiString typed = QStringToAnsi(QString::fromUtf8(t.Utf8));
        TStringRig bytes("TBTStrBytes", {typed});
        bytes.Step();
        for (std::size_t k = 0; k < 8; ++k)
            EXPECT_EQ(bytes.Value(Integer(7 - k)), Extended(k < t.Bytes.size() ? static_cast<unsigned char>(t.Bytes[k]) : 0))
                << k;
        TStringRig crc("TBTStrCRC", {typed, "16", "4129", "65535", "0", Open, "0", "65535"});
        crc.Step();
        EXPECT_EQ(crc.Value(0), Extended(qChecksum(QByteArrayView(t.Bytes.data(), qsizetype(t.Bytes.size())))));
    }
    ResetGlobals();
}

}   // namespace
