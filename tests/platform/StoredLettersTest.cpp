// How a letter beyond Windows-1252 is kept in the program's byte texts: in
// every script no byte of it can be read as ASCII (a digit, a sign, a
// control), texts written in the earlier form (the mark and four
// hexadecimal digits) read back as their letters from project files,
// settings files and fixed-size record fields, and bytes from outside stay
// those bytes.
#include "platform/AnsiChars.h"
#include "platform/AnsiGraphemes.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"
#include "platform/Utf8Literal.h"
#include "support/ByteSweep.h"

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

namespace {

// The character of each received byte: the code page's, or its own number
// for the five bytes the code page leaves undefined.
QString SLCharacters(const std::string& bytes)
{
    QString chars;
    for (const char b : bytes)
        chars.append(QChar(AnsiByteUnicode(static_cast<unsigned char>(b))));
    return chars;
}

}   // namespace

// Bytes from a device, a peer or a file are one character each through every
// text operation, as the user sees them, in the clipboard's text, in a file
// for others, and in the program's own project and settings files; at a door
// out of single bytes they are the same bytes again. No run of them is ever
// read as a letter, whatever form a letter was kept in.
TEST_F(StoredLettersFileTest, BytesFromOutsideStayThoseBytes)
{
    for (const std::string& bytes : ReceivedByteRuns()) {
        SCOPED_TRACE(QByteArray::fromStdString(bytes).toHex(' ').toStdString());
        const AnsiString text = AnsiFromDeviceBytes(bytes);
        EXPECT_EQ(AnsiToDeviceBytes(text), bytes);
        EXPECT_EQ(AnsiCharCount(text), bytes.size());
        const TAnsiGraphemes seen(text);
        EXPECT_EQ(seen.Count(), bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            EXPECT_EQ(AnsiCharCode(text, AnsiCharOffset(text, i)), static_cast<unsigned char>(bytes[i]));
            // Each byte one character the user sees, wherever its stored form ends.
            const std::size_t at = AnsiCharOffset(text, i), next = AnsiCharOffset(text, i + 1);
            EXPECT_EQ(seen.Offset(i), at);
            EXPECT_EQ(seen.Mid(text, i, 1), text.substr(at, next - at));
            for (std::size_t b = at; b < next; ++b) {
                EXPECT_EQ(seen.BeginsAt(b), b == at) << b;
                EXPECT_EQ(seen.IndexAt(b), b == at ? i : i + 1) << b;
            }
        }
        EXPECT_EQ(seen.Offset(bytes.size()), text.size());
        EXPECT_EQ(seen.IndexAt(text.size() + 1), bytes.size());
        EXPECT_EQ(AnsiToQString(text), SLCharacters(bytes));
        EXPECT_EQ(QStringToAnsi(SLCharacters(bytes)), text);
        EXPECT_EQ(AnsiToUtf8(text), SLCharacters(bytes).toStdString());
        EXPECT_EQ(AnsiFromFileText(AnsiFileText(text)), text);
        EXPECT_EQ(AnsiFromStoredText(text), text);
        // The project's stream and a settings file of this version.
        const std::string name = Path("bytes.zk");
        {
            TFileStream file(name, TFileMode::fmCreate);
            TWriter writer(file);
            writer.WriteString(text);
            writer.FlushBuffer();
        }
        TFileStream file(name, TFileMode::fmOpenRead);
        TReader reader(file);
        EXPECT_EQ(reader.ReadString(), text);
        {
            TIniFile ini(Path("bytes.ini"));
            ASSERT_TRUE(ini.WriteString("Device", "Reply", text));
        }
        TIniFile ini(Path("bytes.ini"));
        EXPECT_EQ(ini.ReadString("Device", "Reply", ""), text);
    }
}

// A text of every script leaves for a receiver of single bytes with one '?'
// for each letter beyond Windows-1252 and for a file or page of others in
// UTF-8: never with a mark of the program's texts.
TEST(StoredLetters, TextsLeaveInTheReceiversForm)
{
    for (const TSweepText& t : SweepTexts) {
        const AnsiString text = SLStored(t.Utf8);
        EXPECT_EQ(AnsiToDeviceBytes(text), t.Bytes) << t.Script;
        EXPECT_EQ(AnsiToUtf8(text), t.Utf8) << t.Script;
        const std::string file = AnsiFileText(text);
        EXPECT_EQ(file, "\xEF\xBB\xBF"_utf8 + std::string(t.Utf8)) << t.Script;
    }
}
