/*
 * Tests the colour chooser together with the file that keeps its sixteen custom colours,
 * Settings/Colors.dat. Each test gets a temporary program folder, and a TModalHook answers in
 * place of the user and records what was asked. The tests then compare the returned colour, the
 * colours offered to the dialog and the bytes of the file. OK rewrites the file, while Cancel
 * returns the preset and leaves the disk as it was.
 */
#include "dialogs/ColorChooser.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ColorChooserTest : public ::testing::Test {
protected:
    void SetUp() override { SetProgramFolder(folder.path().toStdString() + "/"); }
    void TearDown() override { SetProgramFolder(""); }

    QString ColorsFile() const { return folder.filePath("Settings/Colors.dat"); }
    QByteArray ReadColors() const
    {
        // Opened without text mode, so the CRLF line ends stay visible to the comparisons. A
        // missing file reads as empty; tests that care about the difference ask QFile::exists.
        QFile file(ColorsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void WriteColors(const QByteArray& text) const
    {
        // Opening a file for writing does not create its folder, so Settings has to exist first.
        QDir(folder.path()).mkpath("Settings");
        QFile file(ColorsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir folder;
};

TEST_F(ColorChooserTest, OkReturnsTheColourAndWritesAllSixteenCustomColours)
{
    // The letter is the index: ColorB fills slot 1, and slot 0 stays at the unset value 0xFFFFFF.
    WriteColors("ColorB=0000ff\n");
    TModalHook hook([](const TModalRequest& request) {
        EXPECT_EQ(request.Kind, TModalKind::ColorDialog);
        EXPECT_EQ(request.Color, 0x123456);
        EXPECT_EQ(request.CustomColors[0], 0xFFFFFF);   // not in the file: unset
        EXPECT_EQ(request.CustomColors[1], 0x0000FF);
        TModalAnswer answer = TModalAnswer::Colour(0x00FF00);
        TCustomColors custom = request.CustomColors;
        custom[0] = 0xABCDEF;
        custom[15] = 0x000001;
        answer.CustomColors = custom;
        return answer;
    });
    EXPECT_EQ(ChooseColor(0x123456), 0x00FF00);

    // The whole file is written anew: all sixteen letters in order, lower-case hex and CRLF, even
    // though the file read had one line ending in LF.
    QByteArray expected = "ColorA=abcdef\r\nColorB=0000ff\r\n";
    for (char letter = 'C'; letter <= 'O'; ++letter)
        expected += QByteArray("Color") + letter + "=ffffff\r\n";
    expected += "ColorP=000001\r\n";
    EXPECT_EQ(ReadColors(), expected);
}

TEST_F(ColorChooserTest, CancelReturnsThePresetAndLeavesTheFile)
{
    const QByteArray before = "ColorA=010203\n";
    WriteColors(before);
    TModalHook hook({TModalAnswer::Cancel()});
    EXPECT_EQ(ChooseColor(0x445566), 0x445566);
    EXPECT_EQ(ReadColors(), before);
}

TEST_F(ColorChooserTest, CancelDoesNotCreateTheFileAndOkDoes)
{
    {
        // The inner block ends this hook before the next one is installed.
        TModalHook hook({TModalAnswer::Cancel()});
        ChooseColor(clRed);
    }
    EXPECT_FALSE(QFile::exists(ColorsFile()));
    TModalHook hook({TModalAnswer::Colour(clBlue)});
    EXPECT_EQ(ChooseColor(clRed), clBlue);
    EXPECT_TRUE(ReadColors().startsWith("ColorA=ffffff\r\n"));
}

TEST_F(ColorChooserTest, AColoursFileTheDiskRefusesIsToldAndTheColourStaysChosen)
{
    QDir(folder.path()).mkpath("Settings/Colors.dat");   // a folder where the file goes
    // The answers are used in order: the first for the colour dialog, the second for the message
    // box about the failed write.
    TModalHook hook({TModalAnswer::Colour(clBlue), TModalAnswer::Button(IDOK)});
    EXPECT_EQ(ChooseColor(clRed), clBlue);
    ASSERT_EQ(hook.Requests().size(), 2u);
    EXPECT_EQ(hook.Requests()[1].Kind, TModalKind::MessageBox);
    EXPECT_NE(hook.Requests()[1].Text.find("Colors.dat"), std::string::npos) << hook.Requests()[1].Text;
    EXPECT_TRUE(QFileInfo(ColorsFile()).isDir());
}

TEST_F(ColorChooserTest, ReadsTheFileTolerantly)
{
    // Letter case, CRLF, blanks and bad lines: good lines count, the rest is unset.
    WriteColors("colorc=00FF00\r\n  ColorD=00ff01  \r\nColorQ=000000\nColorE=xyz\nColorF=1000000\n"
                "junk\n\nColorG=7\n");
    TModalHook hook({TModalAnswer::Cancel()});
    ChooseColor(clBlack);
    // Cancel is enough here, since the parsed colours already show in the request to the dialog.
    const TCustomColors& asked = hook.Requests().at(0).CustomColors;
    EXPECT_EQ(asked[2], 0x00FF00);
    EXPECT_EQ(asked[3], 0x00FF01);
    EXPECT_EQ(asked[4], 0xFFFFFF);
    // 1000000 is hex and one digit too long for a 24-bit colour, so the slot stays unset; the
    // short 7 below is accepted as 0x000007.
    EXPECT_EQ(asked[5], 0xFFFFFF);
    EXPECT_EQ(asked[6], 0x000007);
}

}   // namespace
