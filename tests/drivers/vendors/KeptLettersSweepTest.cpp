// Every reader of the program's text bytes against texts in many scripts: a
// letter beyond Windows-1252 is one character to each, no reader takes a byte
// of it for a digit, a sign or a code-page character, and a device that shows
// only single bytes shows one sign for it. Each reader is a row; each text
// carries what the user sees, written by hand.
#include "drivers/vendors/quorin/KalvoConfig.h"
#include "drivers/vendors/quorin/Mardo.h"
#include "engine/Publics.h"
#include "hardware/links/IO_LCD.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/Dde.h"
#include "platform/Utf8Literal.h"
#include "support/ByteSweep.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>

namespace {

AnsiString Stored(const TSweepText& t)
{
    return QStringToAnsi(QString::fromUtf8(t.Utf8));
}

std::u32string Typed(const TSweepText& t)
{
    return QString::fromUtf8(t.Utf8).toStdU32String();
}

std::string AsciiOf(std::string_view bytes)
{
    std::string ascii;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) < 0x80)
            ascii.push_back(c);
    return ascii;
}

struct TSweepReader {
    const char* Name;
    std::function<void(const TSweepText&)> Check;
};

const TSweepReader SweepReaders[] = {
    {"characters",
     [](const TSweepText& t) {
         EXPECT_EQ(AnsiCharCount(Stored(t)), Typed(t).size());
         EXPECT_EQ(AnsiToQString(Stored(t)), QString::fromUtf8(t.Utf8));
     }},
    {"a reader of bytes sees only the ASCII typed",
     [](const TSweepText& t) { EXPECT_EQ(AsciiOf(Stored(t)), AsciiOf(t.Utf8)); }},
    {"$Value", [](const TSweepText& t) { EXPECT_EQ(StrToValue(Stored(t)), t.Number); }},
    {"search for a digit not typed",
     [](const TSweepText& t) {
         for (const char d : std::string_view("0123456789ABCDEF")) {
             if (AsciiOf(t.Utf8).find(d) == std::string::npos) {
                 EXPECT_FALSE(AnsiFindText(Stored(t), std::string(1, d)).Found()) << d;
             }
         }
     }},
    {"comparison by codes",
     [](const TSweepText& t) {
         for (const TSweepText& other : SweepTexts) {
             const int expected = Typed(t) < Typed(other) ? -1 : Typed(other) < Typed(t) ? 1 : 0;
             EXPECT_EQ(AnsiCompareCodes(Stored(t), Stored(other)), expected) << other.Script;
         }
     }},
    {"comparison without regard to case",
     [](const TSweepText& t) {
         EXPECT_TRUE(AnsiSameText(Stored(t), AnsiAsciiUpperCase(Stored(t))));
         for (const TSweepText& other : SweepTexts)
             EXPECT_EQ(AnsiSameText(Stored(t), Stored(other)), &t == &other) << other.Script;
     }},
    {"letter case keeps every character",
     [](const TSweepText& t) {
         EXPECT_EQ(AnsiCharCount(AnsiUpperCase(Stored(t))), Typed(t).size());
         EXPECT_EQ(AsciiOf(AnsiLowerCase(Stored(t))), AnsiLowerCase(AsciiOf(t.Utf8)));
     }},
    {"file for other programs",
     [](const TSweepText& t) {
         const std::string file = AnsiFileText(Stored(t));
         EXPECT_EQ(file, "\xEF\xBB\xBF"_utf8 + std::string(t.Utf8));
         EXPECT_EQ(AnsiFromFileText(file), Stored(t));
     }},
    {"file of another program, UTF-8 without the mark",
     [](const TSweepText& t) { EXPECT_EQ(AnsiFromFileText(t.Utf8), Stored(t)); }},
    {"text LCD",
     [](const TSweepText& t) {
         TInsert insert;
         insert.Text = Stored(t);
         EXPECT_EQ(insert.FormatText(nullptr), t.Cells);
         TLCDAnalogPort values;
         values.Pins[0]->Text = Stored(t);
         TInsert string;
         string.InsertType = ikString;
         string.Channel = 0;
         string.Digits = 3;
         string.RightAlign = false;
         EXPECT_EQ(string.FormatText(&values), t.Cells.substr(0, 3));
     }},
    {"Kalvo display", [](const TSweepText& t) { EXPECT_EQ(TKalvoConfig::EncodeLcdText(Stored(t)), t.Cells); }},
    {"Mardo name of 17 characters",
     [](const TSweepText& t) {
         TMardo mardo;
         mardo.SetName(1, Stored(t) + Stored(t));
         EXPECT_EQ(mardo.Name(1), (t.Bytes + t.Bytes).substr(0, MardoNameSize - 1));
     }},
    {"receiver of single bytes", [](const TSweepText& t) { EXPECT_EQ(AnsiToDeviceBytes(Stored(t)), t.Bytes); }},
    {"DDE peer",
     [](const TSweepText& t) {
         const std::string frame(TDdeMessage{TDdeMessage::Poke, Stored(t), Stored(t)}.Encode().View());
         EXPECT_EQ(frame.find('\x81'), std::string::npos);
         EXPECT_TRUE(frame.ends_with(t.Bytes));
     }},
};

TEST(KeptLettersSweep, EveryReaderReadsEveryScript)
{
    for (const TSweepReader& reader : SweepReaders)
        for (const TSweepText& text : SweepTexts) {
            SCOPED_TRACE(std::string(reader.Name) + " / " + text.Script);
            reader.Check(text);
        }
}

}   // namespace

namespace {

// What the user sees as one character is one cell of a display: an e typed
// with a combining acute is é, a joined emoji one '?'.
TEST(KeptLettersSweep, ACharacterOfSeveralCodesIsOneCell)
{
    const AnsiString typed = QStringToAnsi(QString::fromUtf8("Cafe\u0301 \U0001F468\u200D\U0001F469 x\u0308"_utf8));
    const AnsiString shown = "Caf\xE9 ? ?";   // x with a diaeresis has no composed form
    TInsert insert;
    insert.Text = typed;
    EXPECT_EQ(insert.FormatText(nullptr), shown);
    EXPECT_EQ(TKalvoConfig::EncodeLcdText(typed), shown);
}

}   // namespace
