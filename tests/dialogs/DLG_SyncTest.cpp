/*
 * Tests the two dialogs in which byte sequences are typed: one for a single definition, one for a
 * prefix and a suffix around a value. A definition mixes quoted text, hex numbers after a dollar
 * sign and plain decimal numbers, and the preview line shows the resulting bytes in hex. The tests
 * set or type definitions and compare that line, then check the texts per language and the way the
 * buttons end a modal run.
 */
#include "dialogs/DLG_Sync.h"

#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Utf8Literal.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The reset stands in TearDown so that it also happens when a test is left early.
class ByteDialogs : public ::testing::Test {
protected:
    void TearDown() override { LanguageIndex = 0; }
};

TEST_F(ByteDialogs, SyncPreviewFollowsTheDefinition)
{
    TSync_Dlg dlg;
    dlg.SetDefinition("\"Hello\" $0D $0A");
    // Each byte is shown as a blank and two hex digits. "Hello" gives its five letters, and $0D
    // and $0A give one byte each.
    EXPECT_EQ(dlg.PreviewLine(), " 48 65 6C 6C 6F 0D 0A");
    // The keys land behind the text just set, so the definition now ends in the decimal number 7,
    // previewed as 07.
    QTest::keyClicks(dlg.SynchronEdit, " 7");
    EXPECT_EQ(dlg.PreviewLine(), " 48 65 6C 6C 6F 0D 0A 07");
    dlg.SetDefinition("");
    EXPECT_EQ(dlg.PreviewLine(), "");
}

// What the user types beyond Windows-1252 is previewed as it goes out: a
// letter as the '?' a receiver of single bytes gets, another script's digits
// as the number they spell.
TEST_F(ByteDialogs, TypedLettersAndDigitsPreviewTheBytesThatGoOut)
{
    // Key presses that carry each character, as a keyboard of that script
    // sends them (the test library's key clicks know ASCII only).
    const auto type = [](QWidget* edit, const QString& text) {
        // Sends one key event per UTF-16 unit, which is enough here because each character used
        // fits into a single unit.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    };
    TSync_Dlg sync;
    // Both accented letters have no place in Windows-1252 and become 3F. The three Arabic digits
    // spell 127, which is 7F.
    type(sync.SynchronEdit, QString::fromUtf8("\"Měř\" ١٢٧"_utf8));
    EXPECT_EQ(sync.PreviewLine(), " 4D 3F 3F 7F");
    TFrame_Dlg frame;
    frame.show();
    // The Greek letter becomes 3F. An Arabic zero followed by a Latin D after the dollar sign
    // reads as hex 0D.
    type(frame.PrefixEdit, QString::fromUtf8("\"Ω\" $٠D"_utf8));
    EXPECT_EQ(frame.PreviewLine(), " 3F 0D <Wert>");
}

TEST_F(ByteDialogs, PreviewIsCutAt255Characters)
{
    TSync_Dlg dlg;
    dlg.SetDefinition("\"" + std::string(120, 'A') + "\"");
    const AnsiString line = dlg.PreviewLine();
    // 120 letters would need 360 characters at three per byte. The cut at 255 falls on a byte
    // boundary, after 85 bytes.
    EXPECT_EQ(line.size(), 255u);
    EXPECT_EQ(line.substr(0, 6), " 41 41");
    EXPECT_EQ(dlg.SynchronEdit->maxLength(), 200);
}

TEST_F(ByteDialogs, FramePreviewPutsTheValuePlaceholderBetweenPrefixAndSuffix)
{
    // The French placeholder is split behind \xE9, since the following e is a hex digit and would
    // be drawn into the escape.
    const struct {
        Integer Language;
        const char* Placeholder;
    } cases[] = {{0, " <Wert>"}, {1, " <Data>"}, {2, " <Donn\xE9" "e>"}};
    for (const auto& c : cases) {
        LanguageIndex = c.Language;
        TFrame_Dlg dlg;
        dlg.show();
        EXPECT_EQ(dlg.PreviewLine(), c.Placeholder);   // empty definitions: only the placeholder
        dlg.SetPrefix("2");
        dlg.SetSuffix("$0D 10");
        // The numbers differ in base: "2" and "10" are decimal, giving 02 and 0A, while $0D is
        // hex.
        EXPECT_EQ(dlg.PreviewLine(), AnsiString(" 02") + c.Placeholder + " 0D 0A");
    }
}

TEST_F(ByteDialogs, TextsFollowTheLanguage)
{
    const struct {
        Integer Language;
        const char* SyncCaption;
        const char* FrameCaption;
        const char* Cancel;
    } cases[] = {
        {0, "Synchronzeichen definieren", "\xDC" "bertragung einrahmen", "&Abbrechen"},
        {1, "Define sync. bytes", "Frame parameters", "&Cancel"},
        {2, "Definir octets sync.", "Param\xE8tres trame", "&Annuler"},
    };
    for (const auto& c : cases) {
        LanguageIndex = c.Language;
        TSync_Dlg sync;
        TFrame_Dlg frame;
        EXPECT_EQ(sync.Caption(), c.SyncCaption);
        EXPECT_EQ(frame.Caption(), c.FrameCaption);
        EXPECT_EQ(QStringToAnsi(sync.Button1->text()), c.Cancel);
        EXPECT_EQ(QStringToAnsi(frame.Button1->text()), c.Cancel);
        EXPECT_EQ(frame.PrefixEdit->maxLength(), 200);
        EXPECT_EQ(frame.SuffixEdit->maxLength(), 200);
    }
}

TEST_F(ByteDialogs, ButtonsCloseWithOkAndCancel)
{
    TSync_Dlg dlg;
    // Each ShowModal takes the next action in the list. Button2 accepts, Button1 cancels, and
    // Escape cancels like Button1.
    TFormHook hook({[](TModalForm& form) {
                        auto& sync = static_cast<TSync_Dlg&>(form);
                        sync.SynchronEdit->setText("13");
                        QTest::mouseClick(sync.Button2, Qt::LeftButton);
                    },
                    [](TModalForm& form) { QTest::mouseClick(static_cast<TSync_Dlg&>(form).Button1, Qt::LeftButton); },
                    [](TModalForm& form) { QTest::keyClick(&form, Qt::Key_Escape); }});
    EXPECT_EQ(dlg.ShowModal(), mrOk);
    EXPECT_EQ(dlg.Definition(), "13");
    EXPECT_EQ(dlg.ShowModal(), mrCancel);
    EXPECT_EQ(dlg.ShowModal(), mrCancel);
    EXPECT_EQ(dlg.ShowModal(), mrCancel);   // no action left: cancelled
    // The hook also counts the fourth showing, for which no action was left.
    EXPECT_EQ(hook.Shown().size(), 4u);
}

}   // namespace
