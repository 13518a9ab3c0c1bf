// Graph files: the bytes as the format's table has them, a recorder saved and
// loaded back, the older layouts, files with more than four traces, texts
// with line breaks, and damaged or missing files refused with the recorder
// left as it was.
#include "panel/instruments/FP_Graf.h"
#include "panel/instruments/GraphFile.h"

#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The eight range lines shared by the files below: x from 0 to 10, y from -1 to 1, then the limit
// pairs of 1E33 and 1E20, the last being the recorder's YMaxLimit. A real is written as a blank or
// minus, one digit, fourteen decimals and a four-digit exponent.
const std::string Reals8 = " 0.00000000000000E+0000\r\n 1.00000000000000E+0001\r\n-1.00000000000000E+0000\r\n"
                           " 1.00000000000000E+0000\r\n-1.00000000000000E+0033\r\n 1.00000000000000E+0033\r\n"
                           "-1.00000000000000E+0020\r\n 1.00000000000000E+0020\r\n";

// Each test gets a fresh recorder and a temporary folder. Write and Read move raw bytes to and
// from disk, so a test can feed the recorder a handmade file or compare what it saved with the
// expected lines, while WriteGraphFile and ParseGraphFile are also called directly, without a
// recorder.
class GraphFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ASSERT_TRUE(folder.isValid());
        element = std::make_unique<TFPGraf>();
        element->SetBounds(0, 0, 520, 300);
    }
    void TearDown() override
    {
        element.reset();
        ResetGlobals();
    }
    AnsiString Path(const char* name) const { return folder.filePath(name).toStdString(); }
    AnsiString Write(const char* name, const std::string& bytes) const
    {
        QFile file(QString::fromStdString(Path(name)));
        // The file is opened without text mode, so line ends reach the disk as given. Opening for
        // writing also empties an existing file, which lets tests reuse a name.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        return Path(name);
    }
    std::string Read(const AnsiString& path) const
    {
        QFile file(QString::fromStdString(path));
        // A file that cannot be opened reads as an empty string.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    QTemporaryDir folder;
    std::unique_ptr<TFPGraf> element;
};

TEST_F(GraphFileTest, WritesTheFormatsLinesByteForByte)
{
    TGraphFile file;
    file.TimebaseIndex = 6;
    file.TimeLabel = "t";
    file.UnitLabel = "V";
    file.XStart = 0;
    file.XEnd = 10;
    file.YStart = -1;
    file.YEnd = 1;
    file.Headline = "Kopf";
    file.TimeMode = tmZeit;
    file.StartZeit = 45000.5;
    file.Comment = {"a"};
    file.Traces = {{"", "Kurve", 255, {{0, -0.5}}}};
    // The letter is a single byte, 0xE4, and has to come out as that same byte.
    file.Annotations = {{"x\xE4", 1, 2, 3, 4}};
    // The order is index, time label, unit label, eight reals, headline with the version mark
    // attached, time mode, start time, then three counted blocks: comment lines, traces and
    // annotations. A trace gives its text, name, colour and sample count before the samples, each
    // with time and value on separate lines. The start 45000.5 becomes 4.50005E+0004.
    const std::string expected = "6\r\nt\r\nV\r\n" + Reals8 +
                                 "Kopf#FileVersion40\r\n1\r\n 4.50005000000000E+0004\r\n1\r\na\r\n"
                                 "1\r\n\r\nKurve\r\n255\r\n1\r\n 0.00000000000000E+0000\r\n-5.00000000000000E-0001\r\n"
                                 "1\r\nx\xE4\r\n 1.00000000000000E+0000\r\n 2.00000000000000E+0000\r\n"
                                 " 3.00000000000000E+0000\r\n 4.00000000000000E+0000\r\n";
    EXPECT_EQ(WriteGraphFile(file), expected);
    // An empty recorder: four traces without samples, no annotation.
    element->SaveGraphFile(Path("empty.grf"));
    const std::string empty = Read(Path("empty.grf"));
    // The 4 is the trace count. The first trace then has an empty text, its name, 255 for red and
    // no samples; the second has 16711680, which is 0xFF0000, blue.
    EXPECT_NE(empty.find("\r\n4\r\n\r\nKurve\r\n255\r\n0\r\n\r\nKurve\r\n16711680\r\n0\r\n"), std::string::npos);
    // The last five bytes are a line end and the line with 0, the annotation count.
    EXPECT_EQ(empty.substr(empty.size() - 5), "\r\n0\r\n");
}

TEST_F(GraphFileTest, ARecorderSavedAndLoadedComesBackAsItWas)
{
    // Each channel gets its own tens and thirds, such as 20.333 for channel 2, so swapped channels
    // would show and the values do not end within the decimals written.
    for (Integer c = 0; c < 4; ++c)
        for (int i = 0; i < 3; ++i)
            element->AddSample(c, 0.1 * i, c * 10 + i / 3.0);
    element->Graph->PrintComment = {"first", "second"};
    element->Graph->PrintHeadline = "Test run";
    element->Graph->Curves[2]->Color = 0x00FFFF;
    element->Graph->Curves[1]->CurveName = "Pressure";
    element->Graph->SetTimeMode(tmUhrzeit);
    element->Graph->SetStartZeit(45000.25);
    element->Graph->UnitLabel->setText("bar");
    element->Graph->SetView(-1, 5, -20, 40);
    TKommentar* label = element->Graph->Raster->AddAnnotation("Peak", 1, 2, 0.5, 1.5);
    element->TimebaseIndex = 3;
    element->SaveGraphFile(Path("run.grf"));

    TFPGraf copy;
    copy.SetBounds(0, 0, 520, 300);
    EXPECT_EQ(copy.LoadGraphFile(Path("run.grf")), 0);
    EXPECT_EQ(copy.TimebaseIndex, 3);
    // The file stores only the index of the timebase, so the interval must be derived from it on
    // loading; index 3 gives 0.01.
    EXPECT_DOUBLE_EQ(copy.SampleInterval, 0.01);
    for (std::size_t c = 0; c < 4; ++c) {
        ASSERT_EQ(copy.Channels[c].size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(copy.Channels[c][i].Time, element->Channels[c][i].Time, 1e-15);
            // The largest value, 30.666..., is written with 15 digits, so the last one is worth
            // 1E-13 and rounding costs at most half of that.
            EXPECT_NEAR(copy.Channels[c][i].Value, element->Channels[c][i].Value, 1e-13);
        }
    }
    EXPECT_EQ(copy.Graph->PrintComment, element->Graph->PrintComment);
    EXPECT_EQ(copy.Graph->PrintHeadline, "Test run");
    EXPECT_EQ(copy.Graph->Curves[2]->Color, 0x00FFFFu);
    EXPECT_EQ(copy.Graph->Curves[1]->CurveName, "Pressure");
    EXPECT_EQ(copy.Graph->TimeMode(), tmUhrzeit);
    EXPECT_DOUBLE_EQ(copy.Graph->StartZeit(), 45000.25);
    EXPECT_EQ(copy.Graph->UnitLabel->text(), "bar");
    EXPECT_DOUBLE_EQ(copy.Graph->XScale->XMin, -1);
    EXPECT_DOUBLE_EQ(copy.Graph->YScale->YMax, 40);
    EXPECT_DOUBLE_EQ(copy.Graph->YMaxLimit, 1e20);
    ASSERT_EQ(copy.Graph->Raster->Annotations.size(), 1u);
    const TKommentar& read = *copy.Graph->Raster->Annotations[0];
    EXPECT_EQ(read.Text(), "Peak");
    EXPECT_DOUBLE_EQ(double(read.LabelX), double(label->LabelX));
    EXPECT_DOUBLE_EQ(double(read.PointY), 1.5);
    // Written again, the same bytes.
    copy.SaveGraphFile(Path("again.grf"));
    // Comparing the bytes also covers fields not checked one by one above, and shows that a second
    // pass through text changes no number.
    EXPECT_EQ(Read(Path("again.grf")), Read(Path("run.grf")));
}

TEST_F(GraphFileTest, AnnotationsKeepTheir80BitValues)
{
    // Texts whose 80-bit value is not a double's.
    const char* const texts[] = {" 1.00000000000001E+0000", "-3.33333333333333E-0001", " 2.71828182845905E+0002",
                                 " 1.23456789012345E-0003"};
    // This is the annotation block as it stands in a file: the count, the text and the four reals.
    // It is kept apart so that the saved file can be searched for it.
    std::string annotation = "1\r\nNote\r\n";
    for (const char* text : texts)
        annotation += std::string(text) + "\r\n";
    // The two zeros before the annotations say that there are no comment lines and no traces.
    const std::string bytes = "0\r\nt\r\nV\r\n" + Reals8 + "#FileVersion40\r\n1\r\n 0.00000000000000E+0000\r\n0\r\n0\r\n" +
                              annotation;
    const std::vector<Extended> expected = {1.00000000000001L, -3.33333333333333E-1L, 2.71828182845905E2L,
                                            1.23456789012345E-3L};
    // This guards the test itself: a value that fits a double would survive a detour through one
    // unnoticed. It also fails where Extended is no wider than a double.
    for (const Extended value : expected)
        ASSERT_NE(value, static_cast<Extended>(static_cast<double>(value)));
    // The values are checked after parsing, in the loaded recorder and in the saved file, so a
    // loss of digits can be traced to its stage. The comparisons are exact.
    const TGraphFile file = ParseGraphFile(bytes);
    ASSERT_EQ(file.Annotations.size(), 1u);
    const TGraphAnnotation& a = file.Annotations[0];
    EXPECT_EQ((std::vector<Extended>{a.LabelX, a.LabelY, a.PointX, a.PointY}), expected);

    element->LoadGraphFile(Write("note.grf", bytes));
    ASSERT_EQ(element->Graph->Raster->Annotations.size(), 1u);
    const TKommentar& label = *element->Graph->Raster->Annotations[0];
    EXPECT_EQ((std::vector<Extended>{label.LabelX, label.LabelY, label.PointX, label.PointY}), expected);
    // Saved again, the same lines.
    element->SaveGraphFile(Path("again.grf"));
    EXPECT_NE(Read(Path("again.grf")).find(annotation), std::string::npos);
}

TEST_F(GraphFileTest, ReadsTheOlderLayouts)
{
    // Three zero counts end each file: no comment lines, no traces, no annotations.
    const std::string tail = "0\r\n0\r\n0\r\n";
    struct TCase {
        const char* Name;
        std::string Bytes;
        Integer Timebase;
        const char* TimeLabel;
        Byte TimeMode;
    };
    // A file whose first line is not a number has no index line and is given index 6. Only the
    // version 40 case has lines for time mode and start time after the headline; version 39,
    // version -1 and an unmarked headline go straight to the counts. The last case also has short
    // reals and no line end after its final 0.
    const TCase cases[] = {
        {"first layout", "t\r\nV\r\n" + Reals8 + "Kopf\r\n" + tail, 6, "t", tmZeit},
        {"index 0", "0\r\nZeit\r\nV\r\n" + Reals8 + "Kopf\r\n" + tail, 0, "Zeit", tmZeit},
        {"version 39", "2\r\nt\r\nV\r\n" + Reals8 + "Kopf#FileVersion39\r\n" + tail, 2, "t", tmZeit},
        {"version 40", "2\r\nt\r\nV\r\n" + Reals8 + "Kopf#FileVersion40\r\n0\r\n 0.0\r\n" + tail, 2, "t", tmNone},
        {"version -1", "3\r\nt\r\nV\r\n" + Reals8 + "Kopf#FileVersion-1\r\n" + tail, 3, "t", tmZeit},
        // An index outside the sampling table is kept and changes no entry.
        {"index beyond the table", "25\r\nt\r\nV\r\n" + Reals8 + "Kopf\r\n" + tail, 25, "t", tmZeit},
        {"LF only", "9\nt\nV\n0\n10\n-1\n1\n-1e33\n1e33\n-1e20\n1e20\nKopf\n0\n0\n0", 9, "t", tmZeit},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The mode is put back before each load, so tmNone from the version 40 case cannot carry
        // over into the next one.
        element->Graph->SetTimeMode(tmZeit);
        const TGraphFile file = ParseGraphFile(c.Bytes);
        // The version mark is cut off, so each layout yields the same bare headline.
        EXPECT_EQ(file.Headline, "Kopf");
        element->LoadGraphFile(Write("old.grf", c.Bytes));
        EXPECT_EQ(element->TimebaseIndex, c.Timebase);
        EXPECT_EQ(element->Graph->TimeLabel->text().toStdString(), c.TimeLabel);
        EXPECT_EQ(element->Graph->TimeMode(), c.TimeMode);
        EXPECT_DOUBLE_EQ(element->Graph->XScale->XMax, 10);
    }
}

// The texts of a file an earlier version wrote, which kept a letter beyond
// the code page as 0x81 and its four hexadecimal digits, read with their
// letters; the texts this version writes, a device's byte 0x81 among them,
// read back as they were.
TEST_F(GraphFileTest, TextsOfAnEarlierVersionReadWithTheirLetters)
{
    // The literal is split because a hexadecimal escape takes in as many hexadecimal digits as
    // follow; unsplit, it would swallow 0422e. The digits 0422 name the Cyrillic letter expected
    // in the next line.
    const std::string earlier = "\x81" "0422emperatura";
    const QString shown = QString::fromUtf8("\u0422emperatura");
    // The same text stands in each place that can hold one: both axis labels, the headline, a
    // comment line, a trace's text and name, and an annotation.
    const std::string bytes = "2\r\n" + earlier + "\r\n" + earlier + "\r\n" + Reals8 + earlier +
                              "#FileVersion40\r\n0\r\n 0.0\r\n1\r\n" + earlier + "\r\n1\r\n" + earlier + "\r\n" +
                              earlier + "\r\n255\r\n0\r\n1\r\n" + earlier + "\r\n0\r\n0\r\n0\r\n0\r\n";
    element->LoadGraphFile(Write("earlier.grf", bytes));
    EXPECT_EQ(element->Graph->TimeLabel->text(), shown);
    EXPECT_EQ(element->Graph->UnitLabel->text(), shown);
    EXPECT_EQ(AnsiToQString(element->Graph->PrintHeadline), shown);
    ASSERT_EQ(element->Graph->PrintComment.size(), 1u);
    EXPECT_EQ(AnsiToQString(element->Graph->PrintComment[0]), shown);
    EXPECT_EQ(AnsiToQString(element->Graph->Curves[0]->CurveText), shown);
    EXPECT_EQ(AnsiToQString(element->Graph->Curves[0]->CurveName), shown);
    ASSERT_EQ(element->Graph->Raster->Annotations.size(), 1u);
    EXPECT_EQ(AnsiToQString(element->Graph->Raster->Annotations[0]->Text()), shown);

    // A device's byte 0x81 before hexadecimal digits, the earlier form's
    // shape, is that byte before those digits again.
    for (const char* typed : {"Z\u0081hler \u0422emperatura \u011B", "\u0081" "0422emperatura \u0081" "D83D\u0081" "DE00"}) {
        SCOPED_TRACE(typed);
        // The second text puts 0x81 before 0422 and also before D83D and DE00, which have the
        // shape of a surrogate pair. None of these may turn into a letter on the way through the
        // file.
        const AnsiString kept = QStringToAnsi(QString::fromUtf8(typed));
        element->Graph->PrintHeadline = kept;
        element->Graph->Curves[1]->CurveName = kept;
        element->SaveGraphFile(Path("again.grf"));
        // A new recorder is loaded, so the texts can only have come from the file.
        TFPGraf copy;
        copy.LoadGraphFile(Path("again.grf"));
        EXPECT_EQ(AnsiToQString(copy.Graph->PrintHeadline), QString::fromUtf8(typed));
        EXPECT_EQ(AnsiToQString(copy.Graph->Curves[1]->CurveName), QString::fromUtf8(typed));
    }
}

TEST_F(GraphFileTest, TracesBeyondFourAreSkippedAndReported)
{
    TGraphFile file;
    // Trace i has the value i in both samples, so the 3 in the last channel shows that the first
    // four were kept in their order.
    for (int i = 0; i < 6; ++i)
        file.Traces.push_back({"", "Kurve", 255, {{0, double(i)}, {1, double(i)}}});
    const AnsiString path = Write("six.grf", WriteGraphFile(file));
    // The result is the number of traces left out, here 6 less 4.
    EXPECT_EQ(element->LoadGraphFile(path), 2);
    EXPECT_EQ(element->Channels[3].size(), 2u);
    EXPECT_DOUBLE_EQ(element->Channels[3][0].Value, 3);
    // The message names the total in the file, not the number skipped. The entries follow
    // LanguageIndex: German, English, French.
    const char* words[3] = {"6 Kurven", "6 traces", "6 courbes"};
    for (Integer language = 0; language < 3; ++language) {
        LanguageIndex = language;
        // The hook answers the message box and must be in place before the load opens it.
        TModalHook hook({TModalAnswer::Button(IDOK)});
        element->LoadGraphFileReporting(path);
        ASSERT_EQ(hook.Requests().size(), 1u);
        EXPECT_NE(hook.Requests()[0].Text.find(words[language]), AnsiString::npos) << hook.Requests()[0].Text;
    }
}

TEST_F(GraphFileTest, LineBreaksInTextsAreWrittenAsBlanks)
{
    // A text takes one line of the file, so a break inside it would shift the lines after it. CR
    // and LF are replaced one for one, which is why the headline comes back with two blanks.
    element->Graph->PrintHeadline = "two\r\nlines";
    element->Graph->Raster->AddAnnotation("a\nb", 0, 0, 0, 0);
    element->Graph->Curves[0]->CurveText = "c\rd";
    element->SaveGraphFile(Path("breaks.grf"));
    TFPGraf copy;
    copy.LoadGraphFile(Path("breaks.grf"));
    EXPECT_EQ(copy.Graph->PrintHeadline, "two  lines");
    EXPECT_EQ(copy.Graph->Raster->Annotations[0]->Text(), "a b");
    EXPECT_EQ(copy.Graph->Curves[0]->CurveText, "c d");
}

TEST_F(GraphFileTest, DamagedFilesAreRefusedAndTheRecorderStaysAsItWas)
{
    TGraphFile good;
    good.Traces = {{"", "Kurve", 255, {{0, 1}, {1, 2}}}};
    const std::string bytes = WriteGraphFile(good);
    struct TCase {
        const char* Name;
        std::string Bytes;
    };
    // Each case breaks one rule. 3000000000 is more than a 32-bit integer holds, unlike the 25 of
    // the older layouts, which is merely outside the table and accepted. The count of 2000000000
    // samples is followed by a single line, so it must be refused against the length of the file.
    const TCase cases[] = {
        {"empty", ""},
        {"ends early", bytes.substr(0, bytes.size() / 2)},
        {"a text where a real belongs", "6\r\nt\r\nV\r\nzero\r\n"},
        {"an index beyond a whole number", "3000000000\r\nt\r\nV\r\n" + Reals8 + "K\r\n0\r\n0\r\n0\r\n"},
        {"a version that is no number", "6\r\nt\r\nV\r\n" + Reals8 + "K#FileVersionxx\r\n0\r\n0\r\n0\r\n"},
        {"a count beyond the file", "6\r\nt\r\nV\r\n" + Reals8 + "K\r\n0\r\n1\r\n\r\nKurve\r\n255\r\n2000000000\r\n1\r\n"},
        {"a negative count", "6\r\nt\r\nV\r\n" + Reals8 + "K\r\n-1\r\n0\r\n0\r\n"},
        {"a time mode beyond the modes", "6\r\nt\r\nV\r\n" + Reals8 + "K#FileVersion40\r\n7\r\n0\r\n0\r\n0\r\n0\r\n"},
    };
    // Five samples, index 2 and the unit kPa differ from what the damaged files carry, mostly
    // index 6 and V, so a load that had applied some lines before failing would show.
    for (int i = 0; i < 5; ++i)
        element->AddSample(0, 0.1 * i, 7);
    element->TimebaseIndex = 2;
    element->Graph->UnitLabel->setText("kPa");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Loading directly throws, and the checks after it run against the same recorder for each
        // case, so damage would add up and be seen.
        EXPECT_THROW(element->LoadGraphFile(Write("bad.grf", c.Bytes)), EGraphFileError);
        EXPECT_EQ(element->Channels[0].size(), 5u);
        EXPECT_EQ(element->TimebaseIndex, 2);
        EXPECT_EQ(element->Graph->UnitLabel->text(), "kPa");
    }
    // A missing file and a damaged one reach the operator as a message.
    for (const AnsiString& path : {Path("missing.grf"), Write("bad.grf", "6\r\n")}) {
        // The reporting call turns the error into one message instead of letting it out; an
        // exception here would fail the test.
        TModalHook hook({TModalAnswer::Button(IDOK)});
        element->LoadGraphFileReporting(path);
        ASSERT_EQ(hook.Requests().size(), 1u);
        // The path is found in the message's details, which tells the operator which file was
        // meant.
        EXPECT_EQ(hook.Requests()[0].Details, path);
    }
    EXPECT_EQ(element->Channels[0].size(), 5u);
}

TEST_F(GraphFileTest, AFileThatCannotBeWrittenIsAnError)
{
    // The folders in this path do not exist, so the file cannot be created. Saving reports this
    // with the same exception type that loading uses.
    EXPECT_THROW(element->SaveGraphFile(Path("no/such/folder/x.grf")), EGraphFileError);
}

} // namespace
