// The file components: bytes read at falling clock edges and rewound by
// /RST, bytes appended at rising edges and the file emptied by /RST, lines
// chosen by a rounded index and loaded again on a fall of |RST; files that
// are missing, no plain files or too large.
#include "SystemTestSupport.h"

#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/Utf8Literal.h"
#include "ui/controls/UCLBrowseEdit.h"
#include "support/ByteSweep.h"

#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

using FilesTest = SystemTest;

TEST_F(FilesTest, ReaderShowsEachByteThenTheEndAndRewindsOnReset)
{
    WriteFile("Data/Bytes.txt", "A\x81z");
    auto reader = Make<TBTFileRead>("TBTFileRead");
    EXPECT_EQ(reader->Outputs[0].Name, "/EOF");
    EXPECT_EQ(reader->Outputs[8].Name, "D0");
    EXPECT_EQ(reader->Outputs[1].Name, "D7");
    reader->ResetForStart();
    for (const Integer expected : {0x41, 0x81, 0x7A}) {
        Clock(*reader);
        EXPECT_TRUE(High(*reader, 0));
        EXPECT_EQ(ByteShown(*reader), expected);
    }
    Clock(*reader);
    EXPECT_FALSE(High(*reader, 0));
    EXPECT_EQ(ByteShown(*reader), 0);
    EXPECT_EQ(reader->Position, 3);
    // /RST low at a falling edge: no read.
    Clock(*reader, false);
    EXPECT_EQ(reader->Position, 0);   // the rising edge saw /RST low: rewound
    Clock(*reader);
    EXPECT_EQ(ByteShown(*reader), 0x41);
    EXPECT_EQ(reader->Position, 1);
    // Stopping the simulation closes the file and nothing more: the last
    // byte stays on the outputs until the next start clears them.
    reader->SimulationStopped();
    EXPECT_EQ(ByteShown(*reader), 0x41);
    EXPECT_TRUE(High(*reader, 0));
    reader->ResetForStart();
    EXPECT_EQ(ByteShown(*reader), 0);
}

TEST_F(FilesTest, ReaderWithResetLowAtTheFallingEdgeKeepsItsPlace)
{
    WriteFile("Data/Bytes.txt", "AB");
    auto reader = Make<TBTFileRead>("TBTFileRead");
    reader->ResetForStart();
    Clock(*reader);
    // /RST goes low only after the rising edge.
    Step(*reader, {{0, 5.0L}, {1, 5.0L}});
    Step(*reader, {{0, 0.0L}, {1, 0.0L}});
    EXPECT_EQ(reader->Position, 1);
    EXPECT_EQ(ByteShown(*reader), 0x41);
}

TEST_F(FilesTest, ReaderOfAMissingOrUnplainFileShowsTheEnd)
{
    auto reader = Make<TBTFileRead>("TBTFileRead");
    reader->ResetForStart();
    Clock(*reader);
    EXPECT_FALSE(High(*reader, 0));
    EXPECT_EQ(ByteShown(*reader), 0);
    EXPECT_EQ(reader->Position, 0);
    // A pipe would wait for a writer: it reads as the end, at once.
    ASSERT_EQ(::mkfifo(Path("Data/pipe").toLocal8Bit().constData(), 0600), 0);
    reader->FileName = Program() + "Data/pipe";
    Clock(*reader);
    EXPECT_FALSE(High(*reader, 0));
}

TEST_F(FilesTest, WriterAppendsBytesAndEmptiesTheFileOnReset)
{
    WriteFile("Data/out.bin", "xy");
    auto writer = Make<TBTFileWrite>("TBTFileWrite");
    EXPECT_EQ(writer->Inputs[8].Name, "|CLK");
    writer->FileName = Program() + "Data/out.bin";
    writer->ResetForStart();
    const auto clock = [&](Integer byte, bool reset) {
        std::map<Integer, Extended> in;
        for (Integer i = 0; i < 8; ++i)
            in[i] = (byte >> i & 1) ? 5.0L : 0.0L;
        in[9] = reset ? 5.0L : 0.0L;
        in[8] = 5.0L;
        Step(*writer, in);
        in[8] = 0.0L;
        Step(*writer, in);
    };
    for (const Integer byte : {0x41, 0x42, 0x43})
        clock(byte, true);
    EXPECT_EQ(ReadFile("Data/out.bin"), "xyABC");
    // /RST low at a falling edge empties the file (the rising edge before
    // still wrote); no byte while the last sample was low.
    clock(0x44, false);
    EXPECT_TRUE(Exists("Data/out.bin"));
    EXPECT_EQ(ReadFile("Data/out.bin"), "");
    clock(0x45, false);
    EXPECT_EQ(ReadFile("Data/out.bin"), "");
    clock(0x46, true);
    clock(0x47, true);
    EXPECT_EQ(ReadFile("Data/out.bin"), "G");
}

// A folder that does not exist, and a bare name (no folder at all), give the
// resolved data-file name, kept in the component.
TEST_F(FilesTest, WriterWithAMissingFolderWritesIntoTheDataFolder)
{
    const struct {
        const char* Name;
        const char* Written;
    } cases[] = {{"/no/such/folder/Out.txt", "Data/Out.txt"}, {"Plain.txt", "Data/Plain.txt"}};
    for (const auto& c : cases) {
        auto writer = Make<TBTFileWrite>("TBTFileWrite");
        writer->FileName = c.Name;
        writer->ResetForStart();
        Step(*writer, {{0, 5.0L}, {8, 5.0L}});
        EXPECT_EQ(writer->FileName, Program() + c.Written) << c.Name;
        EXPECT_EQ(ReadFile(c.Written), "\xFF") << c.Name;
    }
}

TEST_F(FilesTest, LineReaderChoosesLinesByRoundedIndex)
{
    WriteFile("Data/Lines.txt", "eins\r\nzwei\ndrei\rvier");
    auto lines = Make<TBTFileReadLine>("TBTFileReadLine");
    lines->ResetForStart();
    ASSERT_EQ(lines->Lines.size(), 4u);
    const struct {
        Extended Index;
        bool Eof;
        const char* Text;
    } cases[] = {
        {0.0L, true, "eins"}, {1.5L, true, "drei"}, {2.5L, true, "drei"}, {0.5L, true, "eins"},
        {3.0L, true, "vier"}, {4.0L, false, ""},    {-1.0L, false, ""},  {1.0L, true, "zwei"},
        {1e30L, false, ""},   {NAN, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.Index));
        Step(*lines, {{0, c.Index}});
        EXPECT_EQ(High(*lines, 0), c.Eof);
        EXPECT_EQ(lines->Outputs[1].GetText(), c.Text);
    }
}

TEST_F(FilesTest, LineReaderWritesNothingForMinusOneAfterAResetAndReloadsOnItsFall)
{
    WriteFile("Data/Lines.txt", "a\nb\n");
    auto lines = Make<TBTFileReadLine>("TBTFileReadLine");
    lines->ResetForStart();
    lines->Outputs[1].SetText("untouched");
    Step(*lines, {{0, -1.0L}});
    EXPECT_EQ(lines->Outputs[1].GetText(), "untouched");
    Step(*lines, {{0, 1.0L}});
    EXPECT_EQ(lines->Outputs[1].GetText(), "b");
    // A change on disk is seen only after a fall of |RST.
    WriteFile("Data/Lines.txt", "c\nd\n");
    Step(*lines, {{0, 0.0L}});
    EXPECT_EQ(lines->Outputs[1].GetText(), "a");
    Step(*lines, {{1, 0.0L}});
    EXPECT_EQ(lines->Lines, (std::vector<AnsiString>{"c", "d"}));
    Step(*lines, {{0, 1.0L}, {1, 5.0L}});
    EXPECT_EQ(lines->Outputs[1].GetText(), "d");
}

TEST_F(FilesTest, LineReaderOfAMissingFileHasNoLines)
{
    auto lines = Make<TBTFileReadLine>("TBTFileReadLine");
    lines->ResetForStart();
    EXPECT_TRUE(lines->Lines.empty());
    Step(*lines, {{0, 0.0L}});
    EXPECT_FALSE(High(*lines, 0));
}

// A file in UTF-8 behind its byte-order mark (as the data recorder and other
// programs write letters beyond Windows-1252), or without the mark when its
// bytes are UTF-8 throughout and hold a letter beyond ASCII, gives its lines
// as their letters; any other file gives its bytes as they are.
TEST_F(FilesTest, LineReaderReadsTheLettersOfAUtf8File)
{
    const struct {
        QByteArray File;
        std::vector<const char*> Lines;   // UTF-8
    } cases[] = {
        {"\uFEFFM\u011B\u0159en\u00ED\r\n\u041F\u0440\u0438\u0432\u0435\u0442\n\u4E2D\U0001F600"_utf8,
         {"M\u011B\u0159en\u00ED"_utf8, "\u041F\u0440\u0438\u0432\u0435\u0442"_utf8, "\u4E2D\U0001F600"_utf8}},
        {"Gr\xFC\xDF" "e\r\n\x80", {"Gr\u00FC\u00DFe"_utf8, "\u20AC"_utf8}},
        {"M\u011B\u0159en\u00ED\r\n\u041F\u0440\u0438\u0432\u0435\u0442 230\n\u0661\u0662"_utf8,
         {"M\u011B\u0159en\u00ED"_utf8, "\u041F\u0440\u0438\u0432\u0435\u0442 230"_utf8, "\u0661\u0662"_utf8}},
        {"plain\nascii", {"plain", "ascii"}},
        // UTF-8 at first, then a byte no UTF-8 text holds: the file's bytes.
        // (A lead byte at the very end is a letter not yet written whole.)
        {QByteArray("\u00E4\n"_utf8) + "\xE4\n", {"\u00C3\u00A4"_utf8, "\u00E4"_utf8}},
        // Bytes of a Windows-1252 file are one character each, never a letter.
        {QByteArray::fromStdString(HexBytes("81 C4 9B")) + "\r\n\x81" "1234", {"\u0081\u00C4\u203A"_utf8, "\u0081" "1234"_utf8}},
    };
    for (const auto& c : cases) {
        WriteFile("Data/Lines.txt", c.File);
        auto lines = Make<TBTFileReadLine>("TBTFileReadLine");
        lines->ResetForStart();
        for (std::size_t k = 0; k < c.Lines.size(); ++k) {
            Step(*lines, {{0, static_cast<Extended>(k)}});
            EXPECT_EQ(AnsiToQString(lines->Outputs[1].GetText()).toStdString(), c.Lines[k]) << k;
        }
    }
}

// A file beyond what is loaded into memory (sparse here: no disk) is read
// where it lies: its lines by index as for a small file, and on as it was
// when it is deleted and written anew before the next reset.
TEST_F(FilesTest, LineReaderReadsAFileBeyondItsMemoryLimitWhereItLies)
{
    auto lines = Make<TBTFileReadLine>("TBTFileReadLine");
    const QByteArray head = "first\r\nsecond\r\n";
    WriteFile("Data/Lines.txt", head);
    {
        QFile big(Path("Data/Lines.txt"));
        ASSERT_TRUE(big.open(QIODevice::ReadWrite));
        ASSERT_TRUE(big.resize(TBTFileReadLine::MaxLoadedBytes + 1));
        ASSERT_TRUE(big.seek(big.size()));
        big.write("\r\nthird\rlast");
    }
    lines->ResetForStart();
    EXPECT_TRUE(lines->Lines.empty()) << "not in memory";
    ASSERT_TRUE(QFile::remove(Path("Data/Lines.txt")));
    WriteFile("Data/Lines.txt", "other\n");
    // Line 2 is the sparse part: zero bytes up to the third line.
    const struct {
        Extended Index;
        bool InRange;
        const char* Text;
    } steps[] = {{0, true, "first"}, {3, true, "third"}, {1, true, "second"}, {4, true, "last"},
                 {5, false, ""},     {-1, false, ""},    {4, true, "last"},   {0, true, "first"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(double(step.Index));
        Step(*lines, {{0, step.Index}, {1, 5.0L}});
        EXPECT_EQ(High(*lines, 0), step.InRange);
        EXPECT_EQ(lines->Outputs[1].GetText(), step.Text);
    }
    // The next reset reads the file as it is now.
    Step(*lines, {{0, 0.0L}, {1, 0.0L}});
    Step(*lines, {{0, 1.0L}, {1, 5.0L}});
    Step(*lines, {{0, 0.0L}, {1, 5.0L}});
    EXPECT_EQ(lines->Outputs[1].GetText(), "other");
}

// A file too large to hold, in UTF-8 without the mark, is told by its head.
TEST_F(FilesTest, LineReaderReadsTheLettersOfALargeUtf8FileWithoutTheMark)
{
    WriteFile("Data/Lines.txt", "M\u011B\u0159en\u00ED\r\n"_utf8);
    {
        QFile big(Path("Data/Lines.txt"));
        ASSERT_TRUE(big.open(QIODevice::ReadWrite));
        ASSERT_TRUE(big.resize(TBTFileReadLine::MaxLoadedBytes + 1));
    }
    auto lines = Make<TBTFileReadLine>("TBTFileReadLine");
    lines->ResetForStart();
    Step(*lines, {{0, 0.0L}, {1, 5.0L}});
    EXPECT_EQ(AnsiToQString(lines->Outputs[1].GetText()).toStdString(), "M\u011B\u0159en\u00ED"_utf8);
}

// Whether a file is UTF-8 is told by all of it, whether it is loaded or
// read where it lies: between the head and the tail of each file lies a
// filler line, one byte in the small file and zeros past the memory limit
// in the large one (sparse: no disk), so every letter of the tail lies far
// beyond the first 64 KiB. A file still being written may end inside a
// letter; the lines before it are no less UTF-8.
TEST_F(FilesTest, LineReaderTellsUtf8FromTheWholeFile)
{
    const struct {
        const char* Name;
        QByteArray Head, Tail;   // the tail begins by ending the filler line
        std::vector<std::pair<int, const char*>> Lines;   // index, UTF-8
    } cases[] = {
        {"UTF-8 whose first letter lies in the tail",
         "first\r\n",
         "\r\nM\u011B\u0159en\u00ED\r\nlast"_utf8,
         {{0, "first"}, {2, "M\u011B\u0159en\u00ED"_utf8}, {3, "last"}}},
        {"Windows-1252 whose head alone would be UTF-8",
         QByteArray::fromStdString(HexBytes("C2 B0 0D 0A")),
         "\r\n25\xB0" "C\r\n",
         {{0, "\u00C2\u00B0"_utf8}, {2, "25\u00B0" "C"_utf8}}},
        {"UTF-8 whose last letter is not yet written whole",
         "M\u011B\u0159en\u00ED\r\n"_utf8,
         "\r\nM\xC4",
         {{0, "M\u011B\u0159en\u00ED"_utf8}, {2, "M"}}},
        {"the mark, and ASCII up to a letter in the tail",
         "\uFEFFfirst\r\n"_utf8,
         "\r\n\u4E2D"_utf8,
         {{0, "first"}, {2, "\u4E2D"_utf8}}},
        {"the mark before Windows-1252 bytes",
         QByteArray("\uFEFFCaf"_utf8) + "\xE9\r\n",
         "\r\n\u00E9t\u00E9"_utf8,
         {{0, "Caf\u00E9"_utf8}, {2, "\u00E9t\u00E9"_utf8}}},
    };
    for (const auto& c : cases) {
        for (const bool large : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (large ? ", large" : ", small"));
            WriteFile("Data/Lines.txt", c.Head);
            {
                QFile file(Path("Data/Lines.txt"));
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                if (large) {
                    ASSERT_TRUE(file.resize(TBTFileReadLine::MaxLoadedBytes + 1));
                }
                ASSERT_TRUE(file.seek(file.size()));
                ASSERT_EQ(file.write((large ? QByteArray() : QByteArray("-")) + c.Tail), c.Tail.size() + !large);
            }
            auto lines = Make<TBTFileReadLine>("TBTFileReadLine");
            lines->ResetForStart();
            EXPECT_EQ(lines->Lines.empty(), large);
            for (const auto& [index, text] : c.Lines) {
                Step(*lines, {{0, Extended(index)}});
                EXPECT_EQ(AnsiToQString(lines->Outputs[1].GetText()).toStdString(), text) << index;
            }
        }
    }
    ASSERT_TRUE(QFile::remove(Path("Data/Lines.txt")));
}

// What the recorder writes, the line reader reads back: the file says it is
// Windows-1252, so the bytes a device sent stay those bytes even where they
// spell UTF-8 (a mark, a letter) or a text in Windows-1252 is UTF-8 by
// chance; once a letter beyond Windows-1252 has turned it into UTF-8, the
// same bytes and the letter read back as well.
TEST_F(FilesTest, LineReaderReadsTheRecordersBytesAsTheyWereSent)
{
    {
        // The attribute by which a file says its encoding is kept here.
        QFile probe(Path("Data/probe"));
        ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
        if (::fsetxattr(probe.handle(), "user.charset", "x", 1, 0) != 0)
            GTEST_SKIP() << "the file system keeps no attributes";
    }
    const AnsiString mark = AnsiFromDeviceBytes(HexBytes("EF BB BF 41"));   // the mark's bytes, then "A"
    const AnsiString letter = AnsiFromDeviceBytes(HexBytes("C4 9B"));       // the bytes of U+011B
    const AnsiString chance = "Strau" + AnsiFromDeviceBytes(HexBytes("DF 92")) + " Walzer";   // UTF-8 by chance
    const AnsiString letters = QStringToAnsi(QString::fromUtf8("M\u011B\u0159en\u00ED"_utf8));
    // A byte 0x81 before hexadecimal digits, the form earlier versions kept
    // a letter in, is that byte before those digits.
    const AnsiString earlierForm = AnsiFromDeviceBytes(HexBytes("81") + "0422emperatura");
    std::vector<std::vector<AnsiString>> runs = {
        {mark}, {letter}, {chance}, {mark, letter, chance, letters}, {earlierForm}, {earlierForm, letters, earlierForm}};
    for (const std::string& bytes : ReceivedByteRuns())
        runs.push_back({AnsiFromDeviceBytes(bytes)});
    for (const std::vector<AnsiString>& sent : runs) {
        SCOPED_TRACE(QByteArray::fromStdString(sent.front()).toHex(' ').toStdString() + ", " +
                     std::to_string(sent.size()) + " lines");
        auto recorder = Make<TBTMesswertRecorder>("TBTMesswertRecorder");
        recorder->FilePrefix = "Sent";
        recorder->RecordTime = false;
        recorder->Formats[0].Options = {TFormatOption::Unformatted};
        recorder->ResetForStart();
        for (const AnsiString& text : sent) {
            FeedText(*recorder, 0, text);
            Step(*recorder, {{1, 5.0L}, {2, 5.0L}});
            Step(*recorder, {{1, 0.0L}, {2, 5.0L}});
        }
        recorder->SimulationStopped();
        ASSERT_TRUE(NothingWrittenBeside(Path("Data")));
        if (sent.size() == 1) {
            ASSERT_EQ(ReadFile("Data/Sent.TXT").toStdString(), AnsiToDeviceBytes(sent[0]) + "\r\n");
        }
        auto lines = Make<TBTFileReadLine>("TBTFileReadLine");
        lines->FileName = Program() + "Data/Sent.TXT";
        lines->ResetForStart();
        for (std::size_t k = 0; k < sent.size(); ++k) {
            // The index as a text: the pin carried the recorder's texts.
            FeedText(*lines, 0, std::to_string(k));
            Step(*lines, {{1, 5.0L}});
            EXPECT_EQ(lines->Outputs[1].GetText(), sent[k]) << k;
        }
    }
}

// A UTF-16 file in the given byte order: its head, then (for a large file)
// zeros up to past the memory limit (sparse: no disk), then its tail and a
// lone byte a writer left at its end.
void WriteUtf16File(const QString& path, std::u16string_view head, std::u16string_view tail, bool little, bool large)
{
    const auto units = [little](std::u16string_view text) {
        QByteArray bytes;
        for (const char16_t c : text) {
            const char hi = char(c >> 8), lo = char(c & 0xFF);
            bytes.append(little ? lo : hi).append(little ? hi : lo);
        }
        return bytes;
    };
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(units(head)), qint64(head.size() * 2));
    if (large) {
        ASSERT_TRUE(file.resize(TBTFileReadLine::MaxLoadedBytes + 2));
    }
    ASSERT_TRUE(file.seek(file.size()));
    const QByteArray rest = units(tail) + "\x41";
    ASSERT_EQ(file.write(rest), rest.size());
}

// A file with the mark of UTF-16 (as other programs write them) is read by
// its 16-bit units, in either byte order, whether it is loaded or read where
// it lies: between its head and its tail lies a filler line, one unit in the
// small file and zeros past the memory limit in the large one (sparse: no
// disk). Its lines end in CR LF, CR or LF; a lone byte a writer left at its
// end is no letter.
TEST_F(FilesTest, LineReaderReadsUtf16FilesByTheirMark)
{
    // The mark first (fromUtf8 would take it for UTF-8's own and drop it).
    const QString head = QChar(0xFEFF) + QString::fromUtf8("M\u011B\u0159en\u00ED\r\n\u041F\u0440\u0438\u0432\u0435\u0442\r\n"_utf8);
    const QString tail = QString::fromUtf8("\r\n\U0001F600 a\rb\n\u0436\u00E9\n"_utf8);
    const std::vector<std::pair<int, const char*>> expected = {
        {0, "M\u011B\u0159en\u00ED"_utf8}, {1, "\u041F\u0440\u0438\u0432\u0435\u0442"_utf8},
        {3, "\U0001F600 a"_utf8}, {4, "b"}, {5, "\u0436\u00E9"_utf8}};
    for (const bool little : {true, false}) {
        for (const bool large : {false, true}) {
            SCOPED_TRACE(std::string(little ? "UTF-16LE" : "UTF-16BE") + (large ? ", large" : ", small"));
            ASSERT_NO_FATAL_FAILURE(WriteUtf16File(Path("Data/Lines.txt"), head.toStdU16String(),
                                                   ((large ? QString() : QString("-")) + tail).toStdU16String(),
                                                   little, large));
            auto lines = Make<TBTFileReadLine>("TBTFileReadLine");
            lines->ResetForStart();
            EXPECT_EQ(lines->Lines.empty(), large);
            for (const auto& [index, text] : expected) {
                Step(*lines, {{0, Extended(index)}, {1, 5.0L}});
                EXPECT_TRUE(High(*lines, 0)) << index;
                // No more than a line's worth shown where the zeros were read as one.
                EXPECT_EQ(AnsiToQString(lines->Outputs[1].GetText()).left(16).toStdString(), text) << index;
            }
            Step(*lines, {{0, Extended(6)}, {1, 5.0L}});
            EXPECT_FALSE(High(*lines, 0)) << "six lines";
        }
    }
    ASSERT_TRUE(QFile::remove(Path("Data/Lines.txt")));
}

// Two UTF-16 files put one after the other (a second mark at a line's start)
// and units no other program would write (a lone surrogate, an odd last
// byte), in a small file and one read where it lies: the mark is no
// character of the line, a lone surrogate is one character that a UTF-8
// reader gets as the replacement sign, and the lines are the same either way.
TEST_F(FilesTest, LineReaderReadsMarksInsideAndLoneSurrogatesOfUtf16FilesAsOneCharacter)
{
    const std::u16string head = u"\uFEFFA\r\n", tail = u"\r\n\uFEFFB\r\n\xD800" u"a\r\nx\xDC00\r\n\xFEFF";
    const struct {
        int Line;   // after the first line and the empty or sparse one
        const char* Utf8;
        std::size_t Characters;
    } expected[] = {{0, "B", 1}, {1, "\uFFFDa"_utf8, 2}, {2, "x\uFFFD"_utf8, 2}};
    for (const bool little : {true, false}) {
        for (const bool large : {false, true}) {
            SCOPED_TRACE(std::string(little ? "UTF-16LE" : "UTF-16BE") + (large ? ", large" : ", small"));
            ASSERT_NO_FATAL_FAILURE(WriteUtf16File(Path("Data/Lines.txt"), head, tail, little, large));
            auto lines = Make<TBTFileReadLine>("TBTFileReadLine");
            lines->ResetForStart();
            for (const auto& e : expected) {
                Step(*lines, {{0, Extended(e.Line + 2)}, {1, 5.0L}});
                EXPECT_TRUE(High(*lines, 0)) << e.Line;
                EXPECT_EQ(AnsiToUtf8(lines->Outputs[1].GetText()), e.Utf8) << e.Line;
                EXPECT_EQ(AnsiCharCount(lines->Outputs[1].GetText()), e.Characters) << e.Line;
            }
            // The mark alone on the last line, the odd byte after it: no character.
            Step(*lines, {{0, 5.0L}, {1, 5.0L}});
            EXPECT_TRUE(High(*lines, 0));
            EXPECT_EQ(lines->Outputs[1].GetText(), "");
        }
    }
    ASSERT_TRUE(QFile::remove(Path("Data/Lines.txt")));
}

// A large UTF-8 file whose line is changed in place after the reader opened
// it, into bytes that are no UTF-8, gives that line's bytes as they are now,
// not replacement signs.
TEST_F(FilesTest, LineReaderGivesTheBytesOfALineChangedInPlace)
{
    const QByteArray head = "M\u011B\u0159en\u00ED\r\n"_utf8;
    WriteFile("Data/Lines.txt", head);
    qint64 at = 0;
    {
        QFile big(Path("Data/Lines.txt"));
        ASSERT_TRUE(big.open(QIODevice::ReadWrite));
        ASSERT_TRUE(big.resize(TBTFileReadLine::MaxLoadedBytes + 1));
        ASSERT_TRUE(big.seek(big.size()));
        at = big.size() + 2;
        big.write("\r\nCaf\u00E9\r\n"_utf8);
    }
    auto lines = Make<TBTFileReadLine>("TBTFileReadLine");
    lines->ResetForStart();
    {
        QFile big(Path("Data/Lines.txt"));
        ASSERT_TRUE(big.open(QIODevice::ReadWrite));
        ASSERT_TRUE(big.seek(at));
        ASSERT_EQ(big.write("Caf\xE9!"), 5);
    }
    Step(*lines, {{0, 2.0L}});
    EXPECT_EQ(AnsiToQString(lines->Outputs[1].GetText()).toStdString(), "Caf\u00E9!"_utf8);
    Step(*lines, {{0, 0.0L}});
    EXPECT_EQ(AnsiToQString(lines->Outputs[1].GetText()).toStdString(), "M\u011B\u0159en\u00ED"_utf8);
    ASSERT_TRUE(QFile::remove(Path("Data/Lines.txt")));
}

// The lines read where the file lies are the lines of the same text split
// in memory: ends of every kind, across the reader's 1 MiB chunks, past the
// marks it keeps every 1024 lines and 64 KiB.
TEST_F(FilesTest, ALineFileReadsTheLinesSplittingGives)
{
    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    std::string straddling((1 << 20) - 1, 'x');
    straddling += "\r\ny\r";
    straddling += std::string(1 << 20, 'z');
    const struct {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"empty", ""},
        {"one end", "\n"},
        {"no end", "a"},
        {"mixed ends", "a\r\n\r\nb"},
        {"LF CR", "a\n\rb\r"},
        {"many lines", many},
        {"CR LF across a chunk", straddling},
        {"long lines", std::string(200000, 'a') + "\n" + std::string(70000, 'b') + "\r\nc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile("Data/text.txt", QByteArray::fromStdString(c.Text));
        const std::vector<AnsiString> expected = SplitTextLines(c.Text);
        TLineFile file;
        ASSERT_TRUE(file.Open(Path("Data/text.txt")));
        ASSERT_EQ(file.Count(), Int64(expected.size()));
        // Backwards, so each line is found from a mark, not from the last read.
        for (Int64 k = file.Count() - 1; k >= 0; --k)
            ASSERT_EQ(file.Line(k), expected[std::size_t(k)]) << k;
        EXPECT_EQ(file.Line(file.Count()), "");
    }
    TLineFile missing;
    EXPECT_FALSE(missing.Open(Path("Data/none.txt")));
    EXPECT_EQ(missing.Count(), 0);
}

TEST_F(FilesTest, SplittingTextIntoLines)
{
    const struct {
        const char* Text;
        std::vector<AnsiString> Lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb\r", {"a", "", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitTextLines(c.Text), c.Lines) << c.Text;
}

TEST_F(FilesTest, RecordsSheetsAndHints)
{
    auto writer = Make<TBTFileWrite>("TBTFileWrite");
    EXPECT_EQ(writer->FileName, "DATA\\BYTES.TXT");
    EXPECT_EQ(writer->GetHintText(), "FileWrite 0\r" + writer->GetTypeName() + "\rBYTES.TXT");
    writer->FileName = "C:\\x\\Mine.bin";
    EXPECT_EQ(ReadBack<TBTFileWrite>(Record(*writer), "TBTFileWrite")->FileName, "C:\\x\\Mine.bin");
    for (const Byte language : {0, 1, 2}) {
        LanguageIndex = language;
        for (const char* name : {"TBTFileRead", "TBTFileReadLine", "TBTFileWrite"}) {
            auto component = Make<TFileBT>(name);
            const AnsiString before = component->FileName;
            EXPECT_EQ(Edit(*component, false), 2);
            const QStringList expected{"Datei [*.*]", "File [*.*]", "Ficher [*.*]"};
            EXPECT_EQ(RowCaptions.value(0), expected[language]);
            EXPECT_EQ(HelpContext, component->HelpContext);
            EXPECT_EQ(component->FileName, before);
        }
    }
    auto reader = Make<TBTFileRead>("TBTFileRead");
    EXPECT_EQ(Edit(*reader, true, [](TDefault_Dlg& dlg) {
                  dynamic_cast<TFilePropEditor&>(*dlg.Props->Rows[0]->Editor).FileEdit->SetText("other.bin");
              }),
              1);
    EXPECT_EQ(reader->FileName, "other.bin");
}

} // namespace
