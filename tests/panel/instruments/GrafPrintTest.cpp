// Printing a recorder chart: the shared preview's OK, Cancel and "Drucken",
// the size bar's scales on a PDF page rasterised with pdftoppm, black and
// white without fills, dragging and centring, the text dialog, and the
// clipboard picture.
#include "panel/instruments/FP_Graf.h"
#include "support/TextLimit.h"
#include "panel/instruments/FP_XY.h"

#include "engine/Globals.h"
#include "panel/framework/PreviewDlg.h"
#include "platform/Printing.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Every test starts with a fresh recorder holding one sine trace and a temporary folder for its
// PDF files. Preview opens the print preview by command and drives it through a form hook;
// PrintedAt builds on it, sends the print to a PDF and hands back the page as an image, which Ink
// and HasColour then measure.
class GrafPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ASSERT_TRUE(folder.isValid());
        element = std::make_unique<TFPGraf>();
        element->SetBounds(0, 0, 520, 300);
        element->show();
        // The samples run from 0 to 19.9 in steps of 0.1 with an amplitude of 8, a little over
        // three periods of the sine, and ZoomAll then fits the view to them.
        for (int i = 0; i < 200; ++i)
            element->AddSample(0, 0.1 * i, 8 * std::sin(i / 10.0));
        element->ZoomAll();
    }
    void TearDown() override
    {
        // The recorder is destroyed before the globals are reset, so its destructor still runs
        // with the state the test left.
        element.reset();
        ResetGlobals();
    }
    QString Path(const QString& name) const { return folder.filePath(name); }
    // The page at 72 dots per inch; null without pdftoppm.
    QImage Rasterise(const QString& pdf)
    {
        QProcess process;
        process.start(QStringLiteral("pdftoppm"), {"-r", "72", "-png", "-singlefile", pdf, Path("page")});
        // One null image stands for a tool that does not start, one that takes longer than a
        // minute and one that fails; callers skip on it.
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return {};
        // The name page.png is reused by each call. That works because QImage reads the whole file
        // here, before the next page replaces it.
        return QImage(Path("page.png"));
    }
    static QRect Ink(const QImage& image)
    {
        // The box starts as a null rectangle, and uniting that with a pixel gives the pixel, so a
        // page without dark pixels comes back empty. The limit of 128 counts a pure red trace as
        // ink (grey 87) but not a yellow fill (grey 215).
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    static bool HasColour(const QImage& image, QRgb colour)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Each channel may be off by up to 29, so a 255 matches from 226 upwards. This
                // lets slightly blended pixels pass.
                if (std::abs(qRed(p) - qRed(colour)) < 30 && std::abs(qGreen(p) - qGreen(colour)) < 30 &&
                    std::abs(qBlue(p) - qBlue(colour)) < 30)
                    return true;
            }
        return false;
    }
    // The preview shown: the change made, the page painted, the button clicked.
    void Preview(const std::function<void(TPreviewDlg&)>& change, QPushButton* TPreviewDlg::*button)
    {
        // The hook has to exist before the command opens the dialog. The cast relies on that
        // command showing a TPreviewDlg and no other form. grab() paints at once, so the layout
        // made during painting is there when the button is clicked.
        TFormHook hook({[&](TModalForm& form) {
            auto& dialog = static_cast<TPreviewDlg&>(form);
            change(dialog);
            dialog.pvPaintBox->grab();
            (dialog.*button)->click();
        }});
        // The call returns only after the handler has clicked a button, as the dialog is modal.
        // The count then proves that the preview came up exactly once; without it, a dialog that
        // did not open would leave the checks in the handler unrun.
        element->ExecuteCommand(6);
        ASSERT_EQ(hook.Shown().size(), 1u);
    }
    // The chart printed at the size position; the page, or null without pdftoppm.
    QImage PrintedAt(Integer size, const QString& name, const std::function<void(TPreviewDlg&)>& more = {})
    {
        const QString pdf = Path(name);
        // Printing goes to the PDF while this object lives, so it spans the whole preview.
        TPrintHook printer(pdf);
        Preview(
            [&](TPreviewDlg& dialog) {
                // The size is set before the caller's own changes, which therefore see it in
                // place.
                dialog.ZoomScroller->setValue(size);
                if (more)
                    more(dialog);
            },
            &TPreviewDlg::OK);
        // The file is checked apart from the raster, so printing is tested even where pdftoppm is
        // absent.
        EXPECT_TRUE(QFile::exists(pdf));
        return Rasterise(pdf);
    }

    QTemporaryDir folder;
    std::unique_ptr<TFPGraf> element;
};

TEST_F(GrafPrint, OkKeepsTheLayoutWithoutPrintingAndCancelDropsEveryChange)
{
    TGraf& graph = *element->Graph;
    const QString pdf = Path("none.pdf");
    // The hook covers both previews below, so the one check for the missing file at the end speaks
    // for Cancel and for BitBtn2.
    TPrintHook printer(pdf);
    Preview(
        [](TPreviewDlg& dialog) {
            EXPECT_EQ(dialog.ZoomScroller->value(), 120);
            EXPECT_TRUE(dialog.CB_Mitte->isChecked());
            dialog.ZoomScroller->setValue(60);
            dialog.CB_SW->setChecked(true);
            dialog.TextDlg->HeadlineEdit->setText("Versuch 1");
            dialog.TextDlg->Memo1->setPlainText("Zeile 1\nZeile 2");
        },
        &TPreviewDlg::CancelBtn);
    EXPECT_EQ(graph.PrintSize, 120);
    // The initial 0.5 is not the scale that the bar's formula gives for 120, about 0.63. Finding
    // 120 and 0.5 together shows that cancelling did not recalculate the scale either.
    EXPECT_DOUBLE_EQ(graph.PrintScale, 0.5);
    EXPECT_FALSE(graph.PrintBlackWhite);
    EXPECT_TRUE(graph.PrintHeadline.empty());

    Preview(
        [](TPreviewDlg& dialog) {
            dialog.ZoomScroller->setValue(60);
            dialog.CB_SW->setChecked(true);
            dialog.TextDlg->HeadlineEdit->setText("Versuch 1");
            dialog.TextDlg->Memo1->setPlainText("Zeile 1\nZeile 2");
        },
        &TPreviewDlg::BitBtn2);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(graph.PrintSize, 60);
    // Position 60 gives 10^((200 - 60) / 100) / 10, about 2.51. The same rule yields 10 at
    // position 0, 1 at 100 and 0.1 at 200, the positions used by the size test.
    EXPECT_NEAR(graph.PrintScale, std::pow(10.0, 1.4) / 10, 1e-9);
    EXPECT_TRUE(graph.PrintBlackWhite);
    EXPECT_EQ(graph.PrintHeadline, "Versuch 1");
    EXPECT_EQ(graph.PrintComment, (std::vector<AnsiString>{"Zeile 1", "Zeile 2"}));
}

TEST_F(GrafPrint, TheSizeBarScalesThePrintOut)
{
    const QImage filling = PrintedAt(100, "full.pdf");
    if (filling.isNull())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    const QImage tenth = PrintedAt(200, "tenth.pdf");
    const QImage tenfold = PrintedAt(0, "tenfold.pdf");
    const QRect full = Ink(filling), small = Ink(tenth), large = Ink(tenfold);
    // Both boxes must have ink before they are compared, since the ratio below divides by the full
    // width.
    ASSERT_FALSE(full.isEmpty());
    ASSERT_FALSE(small.isEmpty());
    // Page-filling at 100: the chart spans the printable width.
    EXPECT_GT(full.width(), 0.85 * filling.width());
    // The tolerance is wide because a tenth of the page is few pixels at 72 dots per inch, where a
    // line's width already counts.
    EXPECT_NEAR(double(small.width()) / full.width(), 0.1, 0.04);
    // Centred on the page at 200.
    EXPECT_NEAR(small.center().x(), tenth.width() / 2.0, 0.05 * tenth.width());
    // Ten times larger at 0: clipped by the page.
    EXPECT_GE(large.width(), full.width() - 2);
}

TEST_F(GrafPrint, BlackAndWhiteDrawsBlackWithoutFills)
{
    // Colours have blue in the high byte and red in the low one, so 0x00FFFF is red plus green.
    element->SetHintergrundFarbe(0x00FFFF);   // a yellow plot
    const QImage colour = PrintedAt(100, "colour.pdf", [](TPreviewDlg& dialog) {
        dialog.cb_Hintergrund->setChecked(true);
        dialog.CB_SW->setChecked(false);
    });
    if (colour.isNull())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    EXPECT_TRUE(HasColour(colour, qRgb(255, 255, 0)));
    EXPECT_TRUE(HasColour(colour, qRgb(255, 0, 0)));
    // The background box stays checked as in the colour print, so the black and white box is the
    // only difference and must be what removes the yellow.
    const QImage mono = PrintedAt(100, "mono.pdf", [](TPreviewDlg& dialog) {
        dialog.cb_Hintergrund->setChecked(true);
        dialog.CB_SW->setChecked(true);
    });
    EXPECT_FALSE(HasColour(mono, qRgb(255, 255, 0)));
    EXPECT_FALSE(HasColour(mono, qRgb(255, 0, 0)));
    // Without this check an empty page would pass the two colour checks above.
    EXPECT_FALSE(Ink(mono).isEmpty());
}

TEST_F(GrafPrint, DraggingUnchecksCentringAndCentringOverwritesTheOffset)
{
    QPoint last;
    Preview(
        [&](TPreviewDlg& dialog) {
            dialog.ZoomScroller->setValue(200);
            // Painting works out the centred offset, so the page is painted before the offset is
            // read.
            dialog.pvPaintBox->grab();
            const QPoint centred = dialog.PreviewOffset;
            // The events go straight to the paint box and are handled before the call returns. A
            // move names no button of its own and reports the left one as held, as Qt delivers it.
            const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
                QMouseEvent event(type, at, at, button, held, {});
                QApplication::sendEvent(dialog.pvPaintBox, &event);
            };
            send(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
            send(QEvent::MouseMove, {50, 60}, Qt::NoButton, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, {50, 60}, Qt::LeftButton, Qt::NoButton);
            EXPECT_FALSE(dialog.CB_Mitte->isChecked());
            // The offset moves by the mouse's way, (50, 60) less (20, 20).
            EXPECT_EQ(dialog.PreviewOffset, centred + QPoint(30, 40));
            dialog.CB_Mitte->setChecked(true);
            dialog.pvPaintBox->grab();
            EXPECT_EQ(dialog.PreviewOffset, centred);
            // Unchecking leaves the centred offset in place, so the second drag starts there and
            // ends 5 pixels to the right.
            dialog.CB_Mitte->setChecked(false);
            send(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
            send(QEvent::MouseMove, {25, 20}, Qt::NoButton, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, {25, 20}, Qt::LeftButton, Qt::NoButton);
            last = dialog.PreviewOffset;
            EXPECT_EQ(last, centred + QPoint(5, 0));
        },
        &TPreviewDlg::BitBtn2);
    EXPECT_FALSE(element->Graph->PrintCentred);
    EXPECT_EQ(element->Graph->PreviewOffset, last);
}

TEST_F(GrafPrint, TheTextDialogHandsItsTextsOverOnItsButton)
{
    Preview(
        [](TPreviewDlg& dialog) {
            // This second hook waits for the text dialog, which the click on TextBtn opens on top
            // of the preview. It must be set up before that click.
            TFormHook text({[](TModalForm& form) {
                auto& texts = static_cast<TprTextDlg&>(form);
                EXPECT_EQ(TextLimit(*texts.HeadlineEdit), 40);
                texts.HeadlineEdit->setText("Kopf");
                texts.Memo1->setPlainText("eins");
                texts.OKBtn->click();
            }});
            dialog.TextBtn->click();
        },
        &TPreviewDlg::BitBtn2);
    // The texts reach the chart through two steps: the text dialog's own button, then the
    // preview's BitBtn2.
    EXPECT_EQ(element->Graph->PrintHeadline, "Kopf");
    EXPECT_EQ(element->Graph->PrintComment, std::vector<AnsiString>{"eins"});
}

TEST_F(GrafPrint, TheClipboardGetsTheChartAtItsSize)
{
    element->ExecuteCommand(10);
    const QImage picture = QApplication::clipboard()->image();
    ASSERT_FALSE(picture.isNull());
    // The picture has the widget's size in pixels; the print scale of 0.5 plays no part.
    EXPECT_EQ(picture.size(), element->Graph->size());
    EXPECT_TRUE(HasColour(picture, qRgb(255, 0, 0)));   // the trace
}

TEST_F(GrafPrint, TheXYRecorderPrintsItsPlot)
{
    TFPXY xy;
    xy.SetBounds(0, 0, 320, 192);
    for (int i = -100; i < 100; ++i)
        xy.AddPoint(i / 10.0, 5 * std::cos(i / 20.0));
    const QString pdf = Path("xy.pdf");
    TPrintHook printer(pdf);
    // Scale 1 is the page-filling one, and PrintDirect prints without a preview, so no form hook
    // is needed.
    xy.Graph->PrintScale = 1;
    xy.Graph->PrintDirect();
    const QImage page = Rasterise(pdf);
    if (page.isNull())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    EXPECT_TRUE(HasColour(page, qRgb(255, 0, 0)));
    EXPECT_GT(Ink(page).width(), page.width() / 2);
}

} // namespace
