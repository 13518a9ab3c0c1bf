// Printing the board: the size formula, the preview dialog's OK, Cancel and
// "Drucken", the print-out as a PDF whose rasterised page shows the board's
// objects where the settings put them, and print settings from files.
#include "platform/Utf8Literal.h"
#include "shell/ShellFixture.h"
#include "support/TestBoard.h"

#include "components/digital/BT_Gatter.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Printing.h"
#include "panel/framework/PreviewDlg.h"
#include "shell/BoardPrint.h"
#include "shell/MaterialsList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QMouseEvent>
#include <QToolButton>
#include <QGroupBox>

#include <cmath>

namespace {

// Each test drives the print command on a real form: PutGate fills the board, RunPrint triggers
// the menu item, and a TFormHook callback operates the preview while it is open. A TPrintHook
// sends the print-out to a PDF, which Rasterise turns into pixels and Ink into one box to compare
// with the print layout. Both hooks must therefore exist before RunPrint is called.
class BoardPrintTest : public TShellFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the component classes are then registered because
        // PutGate creates its gate by class name.
        TShellFixture::SetUp();
        TForm1::RegisterComponentClasses();
    }

    TIOBauteil* PutGate(TForm1& form, Integer x, Integer y)
    {
        // The position is set before the pins are laid out, and the gate goes onto the board only
        // after that, so it arrives complete. The tests never delete the returned gate.
        auto* gate = CreateComponent("TBTAnd");
        gate->X = x;
        gate->Y = y;
        gate->LayoutPins();
        form.MainBoard->InsertObject(gate);
        return gate;
    }
    // The command as the menu enables it.
    static void RunPrint(TForm1& form)
    {
        // A real menu announces itself before it opens, and the command's enabled state is brought
        // up to date then; the signal stands in for opening it.
        emit form.findChild<QMenu*>("Datei1")->aboutToShow();
        QAction* command = form.findChild<QAction*>("Drucken1");
        // Triggering a disabled action does nothing in Qt, so a disabled command has to fail here.
        // The ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(command && command->isEnabled());
        command->trigger();
    }

    // The page rasterised at 72 dots per inch (one pixel per point).
    QImage Rasterise(const QString& pdf)
    {
        // With -singlefile pdftoppm writes the first page only, to the base name plus ".png"
        // without a page number. Every call overwrites the same picture, which is harmless because
        // QImage has loaded it by then.
        const QString base = Path("page");
        QProcess process;
        process.start(QStringLiteral("pdftoppm"), {"-r", "72", "-png", "-singlefile", pdf, base});
        // A tool that is not installed, hangs for a minute or fails gives a null image, which
        // callers must check or pass to Ink, where it has no ink.
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return {};
        return QImage(base + ".png");
    }
    static int PageCount(const QString& pdf)
    {
        QProcess process;
        process.start(QStringLiteral("pdfinfo"), {pdf});
        // Failure gives -1, as does output without a "Pages:" line, so it can never pass for a
        // real page count.
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return -1;
        for (const QString& line : QString::fromLatin1(process.readAllStandardOutput()).split('\n'))
            if (line.startsWith("Pages:"))
                return line.mid(6).trimmed().toInt();
        return -1;
    }
    // Printer pixels per board unit: the objects' box fills the printable
    // area's width or height, times the size factor.
    static double PixelsPerUnit(const TPlatine& board, const QRect& printable)
    {
        const TRect objects = board.Objects.GetObjectsRect(false);
        // The smaller ratio wins so that the whole box fits. A box of 200 by 100 units on 1000 by
        // 800 pixels gives min(5, 8) = 5 pixels per unit, and a size factor of 0.5 makes it 2.5.
        // The board needs an object with an extent, since the box's sides are divisors.
        return std::min(double(printable.width()) / (objects.Right - objects.Left),
                        double(printable.height()) / (objects.Bottom - objects.Top)) *
               PrintFactorOf(board.PrintLayout.PrintSize);
    }
    // A left-button drag on the widget.
    static void Drag(QWidget& widget, QPointF from, QPointF to)
    {
        // The events are delivered synchronously, so the widget has handled the whole drag on
        // return. As in Qt's own events, the move names no changed button but holds the left one,
        // and the release names the left one but holds none. Local and global positions are the
        // same here, so only their differences mean anything.
        QMouseEvent press(QEvent::MouseButtonPress, from, from, Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(&widget, &press);
        QMouseEvent move(QEvent::MouseMove, to, to, Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&widget, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, to, Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(&widget, &release);
    }
    // The box of the dark pixels.
    static QRect Ink(const QImage& image)
    {
        // Starts as a null rectangle, which uniting ignores, so the first dark pixel sets the box
        // and a blank page or null image leaves it empty. Pixels of grey 128 and lighter, such as
        // faint smoothed edges, do not count.
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
};

TEST_F(BoardPrintTest, SizePositionGivesTheScale)
{
    // The values follow 10 to the power of (100 - size) / 100: size 120 gives 10^-0.2 = 0.631 and
    // size 50 gives 10^0.5 = 3.162. They are rounded to three places, hence the tolerance.
    const struct {
        Integer Size;
        double Scale;
    } cases[] = {{0, 10.0}, {100, 1.0}, {200, 0.1}, {120, 0.631}, {50, 3.162}};
    for (const auto& c : cases)
        EXPECT_NEAR(PrintScaleOf(c.Size), c.Scale, 0.001) << c.Size;
}

// Three rounds on the same board, each starting from the layout the one before left behind. Each
// hook lives in its own block so that it is gone before the next one is set.
TEST_F(BoardPrintTest, OkKeepsTheSettingsCancelDiscardsThemAndTheScaleFollowsTheSize)
{
    TForm1& form = Create();
    PutGate(form, 1000, 1000);
    TPlatine& board = *form.MainBoard;
    board.PrintLayout.PrintHeadline = "Kopf";
    board.PrintLayout.PrintTextLines = {"eins", "zwei"};
    TPrintHook printer(Path("unused.pdf"));

    // OK without a change keeps the stored layout, its scale of 0.5 too
    // (the preview showed the size's, as every preview works it out again).
    {
        TFormHook hook({[](TModalForm& shown) {
            auto& dialog = dynamic_cast<TPreviewDlg&>(shown);
            EXPECT_EQ(dialog.ZoomScroller->value(), 120);
            EXPECT_TRUE(dialog.CB_Mitte->isChecked());
            EXPECT_TRUE(dialog.CB_SW->isChecked());
            // isHidden asks whether the control itself was hidden, whatever the state of its
            // parents.
            EXPECT_TRUE(dialog.TextBtn->isHidden());
            EXPECT_TRUE(dialog.cb_Hintergrund->isHidden());
            // BitBtn2 is the button that accepts the settings; the member called OK is the one
            // that prints.
            dialog.BitBtn2->click();
        }});
        RunPrint(form);
        // Without this a preview that never opened would pass unnoticed, because the checks inside
        // the callback would simply not run.
        EXPECT_EQ(hook.Shown().size(), 1u);
    }
    EXPECT_EQ(board.PrintLayout.PrintSize, 120);
    // The formula gives 0.631 for size 120, so 0.5 shows that the stored scale was kept and not
    // worked out again.
    EXPECT_DOUBLE_EQ(board.PrintLayout.PrintScale, 0.5);

    // Cancel puts everything back, the scale the size bar changed too.
    {
        TFormHook hook({[](TModalForm& shown) {
            auto& dialog = dynamic_cast<TPreviewDlg&>(shown);
            dialog.ZoomScroller->setValue(100);
            dialog.CB_SW->setChecked(false);
            dialog.CB_Mitte->setChecked(false);
            dialog.CancelBtn->click();
        }});
        RunPrint(form);
    }
    EXPECT_EQ(board.PrintLayout.PrintSize, 120);
    // Neither the 1.0 of the tried size 100 nor the 0.631 of size 120 may remain here.
    EXPECT_DOUBLE_EQ(board.PrintLayout.PrintScale, 0.5);
    EXPECT_TRUE(board.PrintLayout.PrintBlackWhiteOption);
    EXPECT_TRUE(board.PrintLayout.PrintCentred);

    // OK keeps them; the headline and lines pass unchanged.
    {
        TFormHook hook({[](TModalForm& shown) {
            auto& dialog = dynamic_cast<TPreviewDlg&>(shown);
            dialog.ZoomScroller->setValue(100);
            dialog.CB_SW->setChecked(false);
            dialog.CB_Mitte->setChecked(false);
            // The offset is set directly, without a drag, to see that it reaches the stored layout
            // as PreviewOffsetX.
            dialog.PreviewOffset.setX(17);
            dialog.BitBtn2->click();
        }});
        RunPrint(form);
    }
    EXPECT_EQ(board.PrintLayout.PrintSize, 100);
    // Now that the size has changed, the scale follows it: size 100 gives 1.0.
    EXPECT_DOUBLE_EQ(board.PrintLayout.PrintScale, 1.0);
    EXPECT_FALSE(board.PrintLayout.PrintBlackWhiteOption);
    EXPECT_FALSE(board.PrintLayout.PrintCentred);
    EXPECT_EQ(board.PrintLayout.PreviewOffsetX, 17);
    EXPECT_EQ(board.PrintLayout.PrintHeadline, "Kopf");
    EXPECT_EQ(board.PrintLayout.PrintTextLines, (std::vector<AnsiString>{"eins", "zwei"}));
}

TEST_F(BoardPrintTest, PrintOutShowsTheBoardCentredAtTheChosenSize)
{
    TForm1& form = Create();
    PutGate(form, 1000, 1000);
    PutGate(form, 1400, 1200);
    TPlatine& board = *form.MainBoard;
    const TRect objects = board.Objects.GetObjectsRect(false);
    const QString pdf = Path("board.pdf");
    TPrintHook printer(pdf);
    {
        TFormHook hook({[](TModalForm& shown) {
            auto& dialog = dynamic_cast<TPreviewDlg&>(shown);
            dialog.ZoomScroller->setValue(150);    // half the filled page
            dialog.pvPaintBox->grab();             // the preview places the picture
            dialog.OK->click();
        }});
        RunPrint(form);
    }
    EXPECT_EQ(board.PrintLayout.PrintSize, 150);
    EXPECT_DOUBLE_EQ(board.PrintLayout.PrintScale, PrintScaleOf(150));
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(PageCount(pdf), 1);

    const QImage page = Rasterise(pdf);
    ASSERT_FALSE(page.isNull()) << "pdftoppm (poppler-utils) is needed";
    const QRect ink = Ink(page);
    ASSERT_FALSE(ink.isEmpty());

    // Where the settings put it: the objects' box, k printer pixels per board
    // unit, centred on the printable area.
    QPrinter& used = BoardPrinter();
    const double dpi = used.resolution();
    const QRect printable = used.pageLayout().paintRectPixels(static_cast<int>(dpi));
    const double k = PixelsPerUnit(board, printable);
    // Converts printer pixels to points, which are the raster's pixels: at 600 dots per inch the
    // factor is 0.12, so 4000 pixels become 480 points.
    const double toPoints = 72.0 / dpi;
    const double width = (objects.Right - objects.Left) * k * toPoints;
    const double height = (objects.Bottom - objects.Top) * k * toPoints;
    const double centreX = (printable.left() + printable.width() / 2.0) * toPoints;
    const double centreY = (printable.top() + printable.height() / 2.0) * toPoints;
    // The ink falls a little short of the objects' box. If 12 percent of the width is missing on
    // one side only, the centre moves by half of that, so the centre gets 6 percent and the extent
    // 12, each plus 3 points. A box 200 points wide allows 15 and 27.
    EXPECT_NEAR(ink.center().x(), centreX, 0.06 * width + 3);
    EXPECT_NEAR(ink.center().y(), centreY, 0.06 * height + 3);
    EXPECT_NEAR(ink.width(), width, 0.12 * width + 3);
    EXPECT_NEAR(ink.height(), height, 0.12 * height + 3);
}

TEST_F(BoardPrintTest, DefaultPrintFillsThePrintableWidthOrHeightWhateverTheViewZoom)
{
    // Two gates side by side are wider than the page is tall relative to
    // its width; two above each other are taller. The size bar scales the
    // filled page.
    const struct {
        const char* Name;
        TPoint Second;
        Integer Size;
        bool Wide;
        double Share;   // of the printable width (wide) or height (tall)
    } cases[] = {
        {"side by side", {3000, 1000}, 120, true, 1.0},
        {"above each other", {1000, 3000}, 120, false, 1.0},
        {"side by side at half", {3000, 1000}, 150, true, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm1& form = Create();
        PutGate(form, 1000, 1000);
        PutGate(form, c.Second.X, c.Second.Y);
        TPlatine& board = *form.MainBoard;
        // Set on the board before the command runs; the preview is then printed without touching
        // the size bar.
        board.PrintLayout.PrintSize = c.Size;
        QRect inks[2];
        for (int i = 0; i < 2; ++i) {
            // The same board is printed at two very different view zooms, and the two ink boxes
            // must match to the pixel.
            board.SetZoom(i == 0 ? 1.0 : 20.0);
            const QString pdf = Path(QString("zoom%1.pdf").arg(i));
            TPrintHook printer(pdf);
            TFormHook hook({[](TModalForm& shown) { dynamic_cast<TPreviewDlg&>(shown).OK->click(); }});
            RunPrint(form);
            const QImage page = Rasterise(pdf);
            ASSERT_FALSE(page.isNull());
            inks[i] = Ink(page);
        }
        EXPECT_EQ(inks[0], inks[1]) << "the view's zoom changed the print-out";

        QPrinter& used = BoardPrinter();
        // Points can be compared directly with the ink, because the page is rasterised at one
        // pixel per point.
        const QRectF printable = used.pageLayout().paintRectPoints();
        const QRect& ink = inks[0];
        // The gates' bounds reach a little beyond their ink.
        const double across = c.Wide ? printable.width() : printable.height();
        const double inked = c.Wide ? ink.width() : ink.height();
        EXPECT_NEAR(inked, c.Share * across, 0.03 * across);
        // One point of room on each side allows for rounding at the edges of the printable area.
        EXPECT_TRUE(printable.toRect().adjusted(-1, -1, 1, 1).contains(ink));
        EXPECT_NEAR(ink.center().x(), printable.center().x(), 3);
        EXPECT_NEAR(ink.center().y(), printable.center().y(), 3);
    }
}

TEST_F(BoardPrintTest, ThePreviewSpeaksEachLanguage)
{
    const struct {
        Integer Language;
        const char* Caption;
        const char* Size;
        const char* Print;
        const char* BlackWhite;
    } cases[] = {
        {0, "Schreiber-Druckvorschau", "Größe"_utf8, "Drucken", "s/w-&Druck"},
        {1, "Preview", "Size", "&Print", "&Black&&White"},
        {2, "Vue préliminaire"_utf8, "Dimensions", "&Imprimer", "&Noir&&Blanc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        // Set before the dialog is built, since the captions are checked straight after
        // construction without showing it. In the expected texts a single & marks the shortcut
        // letter and && stands for a visible ampersand.
        LanguageIndex = c.Language;
        TPreviewDlg dialog;
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.Caption));
        EXPECT_EQ(dialog.GroupBox1->title(), QString::fromUtf8(c.Size));
        EXPECT_EQ(dialog.OK->text(), QString::fromUtf8(c.Print));
        EXPECT_EQ(dialog.CB_SW->text(), QString::fromUtf8(c.BlackWhite));
    }
    // The language is global, so it is put back for the tests that follow.
    LanguageIndex = 0;
}

TEST_F(BoardPrintTest, PrintWithoutAPrinterSaysWhatToDoAndPrintingToAFileStillWorks)
{
    const struct {
        Integer Language;
        const char* Text;
    } cases[] = {
        {0, "Es ist kein Drucker verfügbar. Wählen Sie unter „Setup...“ einen Drucker oder den Druck in eine Datei (PDF)."_utf8},
        {1, "No printer is available. Under \"Setup...\", choose a printer or printing to a file (PDF)."},
        {2, "Aucune imprimante n'est disponible. Sous « Setup... », choisissez une imprimante ou l'impression dans un "
            "fichier (PDF)."_utf8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        TForm1& form = Create();
        LanguageIndex = c.Language;   // after the start-up, which reads the language
        PutGate(form, 1000, 1000);
        const QString pdf = Path(QString("chosen%1.pdf").arg(c.Language));
        // An empty file name makes the hook stand for a system without a printer.
        TPrintHook noPrinter{QString()};
        TModalHook answers({TModalAnswer::Button(IDOK)});
        bool stayedOpen = false;
        TFormHook hook({[&](TModalForm& shown) {
            auto& dialog = dynamic_cast<TPreviewDlg&>(shown);
            dialog.OK->click();
            // Read between the two clicks: the first must only bring the message and leave the
            // preview open, the second prints to the file.
            stayedOpen = dialog.isVisible();
            // What the print dialog does when the user picks a file.
            dialog.Printer.setOutputFileName(pdf);
            dialog.OK->click();
        }});
        RunPrint(form);
        EXPECT_TRUE(stayedOpen);
        // Exactly one message: the second click, with an output file set, must not complain again.
        ASSERT_EQ(answers.Requests().size(), 1u);
        EXPECT_EQ(AnsiToQString(answers.Requests()[0].Text), QString::fromUtf8(c.Text));
        EXPECT_EQ(PageCount(pdf), 1);
        EXPECT_FALSE(Ink(Rasterise(pdf)).isEmpty());
    }
    LanguageIndex = 0;
}

TEST_F(BoardPrintTest, WithoutCentringTheDraggedPreviewPlacesThePrintOut)
{
    TForm1& form = Create();
    PutGate(form, 0, 0);
    TPlatine& board = *form.MainBoard;
    const QString pdf = Path("dragged.pdf");
    TPrintHook printer(pdf);
    {
        TFormHook hook({[](TModalForm& shown) {
            auto& dialog = dynamic_cast<TPreviewDlg&>(shown);
            dialog.ZoomScroller->setValue(200);    // a sixth of the filled page
            dialog.CB_Mitte->setChecked(false);
            // The picture dragged right and down.
            Drag(*dialog.pvPaintBox, {10, 10}, {70, 100});
            dialog.pvPaintBox->grab();
            dialog.OK->click();
        }});
        RunPrint(form);
    }
    // The drag from (10, 10) to (70, 100) moves the picture by 60 and 90.
    EXPECT_EQ(board.PrintLayout.PreviewOffsetX, 60);
    EXPECT_EQ(board.PrintLayout.PreviewOffsetY, 90);
    const QImage page = Rasterise(pdf);
    ASSERT_FALSE(page.isNull());
    const QRect ink = Ink(page);
    ASSERT_FALSE(ink.isEmpty());
    // The offsets scale with the page: 60 of the preview's width to the left edge.
    QPrinter& used = BoardPrinter();
    const QRect printable = used.pageLayout().paintRectPixels(used.resolution());
    const double toPoints = 72.0 / used.resolution();
    const double k = PixelsPerUnit(board, printable);
    // The gate's bounds reach a little beyond its ink (pin names, caption room).
    const TRect bounds = board.Objects.GetObjectsRect(false);
    // Origin and bounds are in board units, so they are scaled by k before the printable area's
    // left edge is added in pixels. With an edge at 100, origin 50, bounds from 10, k = 2 and 600
    // dots per inch this is (100 + 60 * 2) * 0.12 = 26.4 points.
    const double left = (printable.left() + (board.PrintLayout.PrintOriginX + bounds.Left) * k) * toPoints;
    EXPECT_GE(ink.left(), left - 1);
    EXPECT_LE(ink.left(), left + 0.2 * (bounds.Right - bounds.Left) * k * toPoints + 1);
    // More than 10 points inside the printable edge, so a print-out that ignored the drag and
    // began at the edge fails.
    EXPECT_GT(ink.left(), printable.left() * toPoints + 10);
}

TEST_F(BoardPrintTest, StoredSettingsKeepTheirBytesAndDamagedOnesAreClamped)
{
    TForm1& form = Create();
    PutGate(form, 1000, 1000);
    const AnsiString first = Program() + "eins.prj";
    const AnsiString second = Program() + "zwei.prj";
    // Answers No to however many questions saving and opening may ask.
    TModalHook answers([](const TModalRequest&) { return TModalAnswer::Button(IDNO); });
    form.SaveProject(first);
    ASSERT_TRUE(form.OpenProject(first));
    EXPECT_EQ(form.MainBoard->PrintLayout.PrintSize, 120);
    EXPECT_EQ(form.MainBoard->PrintLayout.PrintScale, 0.5);
    form.SaveProject(second);
    // Opening and saving again must give the same file byte for byte; a scale recalculated to
    // 0.631 on the way would show here.
    EXPECT_EQ(ReadFile("eins.prj"), ReadFile("zwei.prj"));

    TPlatine& board = *form.MainBoard;
    // Values far outside their ranges go through a save and a reopening, and each must come back
    // at the nearest limit, for example orientation 77 as 1 and printer index -9 as -1.
    board.PrintLayout.PrintSize = 100000;
    board.PrintLayout.PrintScale = -4.0;
    board.PrintLayout.PrintOriginX = 2000000000;
    board.PrintLayout.PreviewOffsetY = -2000000000;
    board.PrintLayout.PrintOrientation = 77;
    board.PrintLayout.PrinterIndex = -9;
    form.SaveProject(first);
    ASSERT_TRUE(form.OpenProject(first));
    // The board is fetched from the form again after opening instead of relying on the earlier
    // reference.
    TPlatine& read = *form.MainBoard;
    EXPECT_EQ(read.PrintLayout.PrintSize, 200);
    EXPECT_DOUBLE_EQ(read.PrintLayout.PrintScale, 0.1);
    EXPECT_EQ(read.PrintLayout.PrintOriginX, 1000000);
    EXPECT_EQ(read.PrintLayout.PreviewOffsetY, -1000000);
    EXPECT_EQ(read.PrintLayout.PrintOrientation, 1);
    EXPECT_EQ(read.PrintLayout.PrinterIndex, -1);
}

TEST_F(BoardPrintTest, MaterialsTextPrintsAfterThePrintDialog)
{
    TForm1& form = Create();
    TSList& window = MaterialsWindow(form);
    window.Memo->setPlainText("Stückliste\n\n1x AND"_utf8);
    {
        // The second argument makes the print dialog end in Cancel: it must appear once and leave
        // no file.
        TPrintHook cancelled(Path("none.pdf"), false);
        window.SB_Print->click();
        EXPECT_EQ(cancelled.DialogsShown, 1);
    }
    EXPECT_FALSE(QFile::exists(Path("none.pdf")));
    const QString pdf = Path("list.pdf");
    TPrintHook printer(pdf);
    window.SB_Print->click();
    ASSERT_TRUE(QFile::exists(pdf));
    const QImage page = Rasterise(pdf);
    ASSERT_FALSE(page.isNull());
    const QRect ink = Ink(page);
    ASSERT_FALSE(ink.isEmpty());
    // Three empty lines above the text, a tab before it.
    const double line = 72.0 / 7;
    EXPECT_GT(ink.top(), 3 * line);
    EXPECT_GT(ink.left(), 20);
}

}   // namespace
