// The meter, counter and digit on web pages: they publish through the
// elements' common web output (title, picture linked to the detail page, a
// picture file of their current look); a browser's values and unknown
// actions change nothing.
#include "panel/elements/FP_7Segment.h"
#include "panel/elements/FP_Counter.h"
#include "panel/elements/FP_Meter.h"
#include "panel/framework/FrontplatteGlobals.h"

#include "engine/Globals.h"
#include "platform/AnsiText.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Has the meter, the counter and the digit publish themselves into a temporary web folder and
// checks the HTML lines and picture files that result. SetUp resets the globals and points the web
// output at that folder. The two publishing tests name each element and match its full name first,
// then let Picture trigger the refresh action and load the file it left; the last test sends input
// the other way, from browser to element.
class ReadoutWeb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        // A fatal failure in SetUp keeps the test body from running, so no test writes to a folder
        // that was not created.
        ASSERT_TRUE(base_.isValid());
        WebBaseFolder = QStringToAnsi(base_.path()) + "/";
        WebClientNumber = 3;
    }
    void TearDown() override { ResetGlobals(); }

    // The picture the browser is sent after the refresh action.
    QImage Picture(TFP_Element& element)
    {
        element.WebAction(1);
        const QString file = base_.path() + "/TempFiles/" + AnsiToQString(element.WebPictureName()) + ".JPG";
        // Checked without ASSERT because the function returns a value; a missing file gives a null
        // image, and the size comparison then fails too.
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        return QImage(file);
    }
    static bool Mentions(const THtmlLines& lines, const AnsiString& text)
    {
        return std::any_of(lines.begin(), lines.end(), [&](const AnsiString& l) { return l.find(text) != l.npos; });
    }

    QTemporaryDir base_;
};

TEST_F(ReadoutWeb, EachPublishesItsPictureLinkedToItsDetailPage)
{
    TMeter meter;
    TCounter counter;
    T7Segment digit;
    for (auto [element, name] : {std::pair<TFP_Element*, const char*>{&meter, "M1"}, {&counter, "CO1"},
                                 {&digit, "7Seg1"}}) {
        SCOPED_TRACE(name);
        element->SetElementName(name);
        element->MatchFullName("MainModul", "");
        THtmlLines lines;
        element->WriteHtml(lines);
        EXPECT_TRUE(Mentions(lines, element->WebPictureName() + ".jpg"));
        EXPECT_TRUE(Mentions(lines, "Control=" + element->GetWebId()));
        const QImage picture = Picture(*element);
        EXPECT_EQ(picture.size(), element->size());
    }
}

TEST_F(ReadoutWeb, ThePictureShowsTheCurrentValue)
{
    TMeter meter;
    meter.SetElementName("M1");
    meter.MatchFullName("MainModul", "");
    meter.SetMTraegheit(0);
    meter.SetMWert(0);
    const QImage low = Picture(meter);
    meter.SetMWert(100);
    const QImage high = Picture(meter);
    // Two null images would compare equal, so missing files cannot pass here.
    EXPECT_NE(low, high);

    T7Segment digit;
    digit.SetElementName("7Seg1");
    digit.MatchFullName("MainModul", "");
    const QImage dark = Picture(digit);
    // One bit for each of the seven segments: 0x7F sets bits 0 to 6.
    digit.SetPattern(0x7F);
    const QImage eight = Picture(digit);
    // The middle of segment g: dark green, then lit green (JPEG: nearly).
    const QColor off = dark.pixelColor(16, 32), on = eight.pixelColor(16, 32);
    EXPECT_LT(off.green(), 170);
    EXPECT_GT(on.green(), 200);
}

TEST_F(ReadoutWeb, BrowserValuesAndUnknownActionsChangeNothing)
{
    TCounter counter;
    counter.SetCZaehlerstand(12);
    TMeter meter;
    meter.SetMWert(30);
    for (const char* value : {"99999999999", "-1", "A5", "", "\xFF\xFE"}) {
        counter.WebSetValue(value);
        meter.WebSetValue(value);
    }
    // Action 1 is left out because it is the refresh that Picture uses.
    for (Byte action : {Byte(0), Byte(2), Byte(12), Byte(255)}) {
        counter.WebAction(action);
        meter.WebAction(action);
    }
    EXPECT_EQ(counter.GetCZaehlerstand(), 12);
    EXPECT_DOUBLE_EQ(meter.MWert, 30);
}

} // namespace
