// How a letter beyond Windows-1252 is kept in the program's byte texts: in
// every script no byte of it can be read as ASCII (a digit, a sign, a
// control), and texts written in the earlier form (the mark and four
// hexadecimal digits) read back as their letters from project files,
// settings files and fixed-size record fields.
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"
#include "platform/Utf8Literal.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>

namespace {

struct TSLScript {
    const char* Name;
    const char* Utf8;
};

const TSLScript SLScripts[] = {
    {"Czech", "Napětí 230 V"_utf8},
    {"Cyrillic", "Напряжение 230"_utf8},
    {"Greek", "Ωμέγα 5"_utf8},
    {"Hebrew", "שלום"_utf8},
    {"Arabic", "الجهد ١٢٫٥"_utf8},
    {"Persian", "ولتاژ ۱۲"_utf8},
    {"CJK", "電圧 230 V"_utf8},
    {"Thai", "แรงดัน 230"_utf8},
    {"Emoji", "⚡😀 7"_utf8},
};

AnsiString SLStored(const char* utf8)
{
    return QStringToAnsi(QString::fromUtf8(utf8));
}

}   // namespace

// Every character the user sees is one character of the text, and every byte
// of a letter the code page lacks lies above 0x7F.
TEST(StoredLetters, NoByteOfAKeptLetterReadsAsAscii)
{
    for (const TSLScript& s : SLScripts) {
        const QString typed = QString::fromUtf8(s.Utf8);
        const AnsiString stored = QStringToAnsi(typed);
        EXPECT_EQ(AnsiCharCount(stored), std::size_t(typed.toUcs4().size())) << s.Name;
        for (std::size_t at = 0; at < stored.size(); at += AnsiCharBytes(stored, at)) {
            const std::size_t n = AnsiCharBytes(stored, at);
            if (n == 1)
                continue;
            for (std::size_t k = 0; k < n; ++k)
                EXPECT_GE(static_cast<unsigned char>(stored[at + k]), 0x80) << s.Name << " byte " << at + k;
        }
        // The ASCII the user typed is all the ASCII the text holds.
        std::string asciiTyped, asciiStored;
        for (const QChar c : typed)
            if (c.unicode() < 0x80)
                asciiTyped.push_back(char(c.unicode()));
        for (const char c : stored)
            if (static_cast<unsigned char>(c) < 0x80)
                asciiStored.push_back(c);
        EXPECT_EQ(asciiStored, asciiTyped) << s.Name;
        EXPECT_EQ(AnsiToQString(stored), typed) << s.Name;
    }
}

namespace {

// The earlier form of "Měření" (ě U+011B, ř U+0159) and of 😀 (two halves).
const AnsiString SLOldCzech = "M\x81" "011B\x81" "0159en\xED";
const AnsiString SLOldEmoji = "\x81" "D83D\x81" "DE00!";

class StoredLettersFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string Path(const char* name) { return QFile::encodeName(dir.filePath(name)).toStdString(); }
};

}   // namespace

// A project, macro or library file keeps its texts as stream strings.
TEST_F(StoredLettersFileTest, AProjectFileOfTheEarlierFormReadsItsLetters)
{
    const std::string name = Path("old.zk");
    {
        TFileStream file(name, TFileMode::fmCreate);
        TWriter writer(file);
        writer.WriteString(SLOldCzech);
        writer.WriteString(SLOldEmoji + AnsiString(300, 'x'));   // a long string
        writer.WriteString(SLStored("Ж 230"_utf8));
        writer.FlushBuffer();
    }
    TFileStream file(name, TFileMode::fmOpenRead);
    TReader reader(file);
    EXPECT_EQ(reader.ReadString(), SLStored("Měření"_utf8));
    EXPECT_EQ(reader.ReadString(), SLStored("😀!"_utf8) + AnsiString(300, 'x'));
    EXPECT_EQ(reader.ReadString(), SLStored("Ж 230"_utf8));
}

TEST_F(StoredLettersFileTest, SettingsOfTheEarlierFormReadTheirLetters)
{
    const std::string name = Path("old.ini");
    {
        QFile f(QString::fromStdString(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const AnsiString content = "[Channel]\r\nName=" + SLOldCzech + "\r\nUnit=\x81" "0416\r\n";
        f.write(content.data(), qsizetype(content.size()));
    }
    TIniFile ini(name);
    EXPECT_EQ(ini.ReadString("Channel", "Name", ""), SLStored("Měření"_utf8));
    EXPECT_EQ(ini.ReadString("Channel", "Unit", ""), SLStored("Ж"_utf8));
}

TEST(StoredLetters, AFixedFieldOfTheEarlierFormReadsItsLetters)
{
    std::array<Byte, 32> block{};
    block[0] = Byte(SLOldCzech.size());
    std::copy(SLOldCzech.begin(), SLOldCzech.end(), block.begin() + 1);
    bool follows = true;
    EXPECT_EQ(GetShortBlock(block.data(), block.size(), follows), SLStored("Měření"_utf8));
    EXPECT_FALSE(follows);
}
