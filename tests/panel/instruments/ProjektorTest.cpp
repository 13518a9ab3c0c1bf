// The projector element and its component: the picture choice with its
// clamp, the width that follows the picture, the record with the data-folder
// look-up, the slide-tray dialog, and the component's input rules.
#include "panel/instruments/BT_Projektor.h"
#include "panel/instruments/DLG_Projektor.h"
#include "panel/instruments/FP_Projektor.h"
#include "panel/instruments/InstrumentClasses.h"

#include "panel/elements/ElementComponentTest.h"

#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Stream.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

// Exercises the projector element by itself, through its stored record, through its tray dialog
// and through the component that drives it. The fixture writes real image files into a temporary
// folder that also serves as the program folder, so clamping, scaling and look-up are checked
// against pictures of known sizes. An element's record is written to bytes and read into another
// element to show what survives. Dialog tests queue their handlers in a form hook before calling
// EditProperties, because the handlers run inside that call and the element is examined only after
// it returns.
class Projektor : public ElementComponentTest {
protected:
    void SetUp() override
    {
        ResetGlobals();
        RegisterInstrumentClasses();
        RegisterRows(ProjektorRows());
        ASSERT_TRUE(folder.isValid());
        // The record test saves an image below this folder, and QImage::save does not create
        // missing directories.
        ASSERT_TRUE(QDir(folder.path()).mkpath("Data"));
        // QTemporaryDir::path() has no closing slash, so one is added here.
        SetProgramFolder(folder.path().toStdString() + "/");
    }
    void TearDown() override
    {
        ElementComponentTest::TearDown();
        // The program folder is cleared before the fixture's destructor lets QTemporaryDir delete
        // the directory from disk.
        SetProgramFolder("");
    }
    // A picture of the size in one colour; its path.
    AnsiString Picture(const QString& name, int w, int h, Qt::GlobalColor colour = Qt::red)
    {
        QImage image(w, h, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels until it is filled.
        image.fill(colour);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path));
        return QStringToAnsi(path);
    }
    // An element with five pictures of different sizes.
    std::unique_ptr<TProjektor> Tray()
    {
        // The widths are 40, 80, 120, 160 and 200 at height 30, so the width of a loaded image
        // tells which picture it is: 200 is picture 5, 120 is picture 3.
        auto element = std::make_unique<TProjektor>();
        for (int i = 1; i <= 5; ++i)
            element->Pictures.push_back(Picture(QString("p%1.png").arg(i), 40 * i, 30));
        return element;
    }
    static std::vector<Byte> Record(TProjektor& element)
    {
        TMemoryStream stream;
        TWriter writer(stream);
        element.WriteData(stream, writer);
        // The writer buffers, so without the flush the end of the record could be absent from the
        // bytes returned below.
        writer.FlushBuffer();
        return stream.Bytes();
    }
    static void Read(TProjektor& element, const std::vector<Byte>& bytes)
    {
        TMemoryStream stream(bytes);
        TReader reader(stream);
        // 255 is the highest version a Byte can hold, so fields that need some minimum version are
        // read as well.
        element.ReadData(stream, reader, 255);
    }

    QTemporaryDir folder;
};

TEST_F(Projektor, CreatedWithItsSizeAndHintInEachLanguage)
{
    const char* const hints[] = {"Projektor", "Projector", "Projecteur"};
    for (Integer language = 0; language < 3; ++language) {
        // Set before the element is constructed, because its initial hint is compared without any
        // further call.
        LanguageIndex = language;
        TProjektor element;
        EXPECT_EQ(element.Hint(), hints[language]);
        EXPECT_EQ(element.width(), 128);
        EXPECT_EQ(element.height(), 96);
        EXPECT_EQ(element.PictureIndex(), 0);
        EXPECT_TRUE(element.BackgroundFollowsPanel);
    }
}

TEST_F(Projektor, IndexBeyondTheTrayShowsTheLastAndNothingHidesIt)
{
    auto element = Tray();
    element->SetPictureIndex(7);
    EXPECT_EQ(element->PictureIndex(), 5);
    ASSERT_FALSE(element->Image().isNull());
    EXPECT_EQ(element->Image().width(), 200);
    // Picture 5 again (6 is clamped to it): the file is not read again.
    ASSERT_TRUE(QFile::remove(folder.filePath("p5.png")));
    element->SetPictureIndex(6);
    EXPECT_EQ(element->PictureIndex(), 5);
    EXPECT_FALSE(element->Image().isNull());
    element->SetPictureIndex(5);
    EXPECT_FALSE(element->Image().isNull());
    for (Integer hidden : {0, -3}) {
        // Loads a picture before each hidden index, so that the null image afterwards comes from
        // the hiding and not from the previous round. Only the upper end is clamped: -3 is kept as
        // -3.
        element->SetPictureIndex(2);
        element->SetPictureIndex(hidden);
        EXPECT_EQ(element->PictureIndex(), hidden);
        EXPECT_TRUE(element->Image().isNull());
    }
    // A missing file shows nothing.
    element->SetPictureIndex(5);
    // The same index kept its image above, but the loop has moved to other indexes since, so the
    // picture must be loaded again and its file is gone.
    EXPECT_TRUE(element->Image().isNull());
}

TEST_F(Projektor, WidthFollowsThePictureAtTheElementsHeight)
{
    TProjektor element;
    element.Pictures = {Picture("wide.png", 400, 300), Picture("tall.png", 30, 90), Picture("broken.png", 1, 1)};
    // The file was first saved as a valid image; truncating it keeps the path in the tray while
    // its content can no longer be decoded.
    QFile broken(folder.filePath("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("no picture");
    broken.close();
    element.SetPictureIndex(1);
    // 400 x 300 at height 96 gives 96 * 400 / 300 = 128, which equals the initial width; the next
    // picture, 30 x 90, gives 96 * 30 / 90 = 32 and so shows that the width really follows.
    EXPECT_EQ(element.width(), 128);
    EXPECT_EQ(element.height(), 96);
    element.SetPictureIndex(2);
    EXPECT_EQ(element.width(), 32);
    // A file that is no picture: hidden, the width stays.
    element.SetPictureIndex(3);
    EXPECT_TRUE(element.Image().isNull());
    EXPECT_EQ(element.width(), 32);
}

TEST_F(Projektor, RecordKeepsTheTrayAndFindsPicturesInTheDataFolder)
{
    auto element = Tray();
    // Differs from the initial 128 x 96, so the copy can only get this size from the record.
    element->SetBounds(0, 0, 150, 80);
    // A tray from another machine: the picture now lies in the data folder.
    Picture("Data/slide.png", 20, 10);
    element->Pictures.push_back("C:\\Projekte\\slide.png");
    const std::vector<Byte> bytes = Record(*element);

    TProjektor copy;
    Read(copy, bytes);
    EXPECT_EQ(copy.width(), 150);
    EXPECT_EQ(copy.height(), 80);
    ASSERT_EQ(copy.Pictures.size(), 6u);
    // This file still exists where the tray says, so its path comes back unchanged.
    EXPECT_EQ(copy.Pictures[0], element->Pictures[0]);
    // The sixth entry keeps only its file name, slide.png, and is found under Data.
    EXPECT_EQ(QtFileName(copy.Pictures[5]), folder.filePath("Data/slide.png"));
    copy.SetPictureIndex(6);
    EXPECT_FALSE(copy.Image().isNull());

    // An empty tray is stored as count - 1 = -1 and reads back empty.
    TProjektor empty;
    const std::vector<Byte> none = Record(empty);
    // The target still holds six pictures, so this also shows that reading replaces the tray and
    // does not append to it.
    Read(*element, none);
    EXPECT_TRUE(element->Pictures.empty());
    // A damaged count ends at the stream's end with the stream error.
    std::vector<Byte> damaged = Record(*Tray());
    // With ten bytes cut off, the record asks for more than the stream holds.
    damaged.resize(damaged.size() - 10);
    TProjektor victim;
    EXPECT_THROW(Read(victim, damaged), EReadError);
}

TEST_F(Projektor, TrayDialogEditsACopyThatOkTakesOver)
{
    LanguageIndex = 1;
    auto element = Tray();
    element->SetHint("Slides");
    element->SetPictureIndex(2);
    // The upper-case suffix separates what is shown from what is kept: the grid shows added.png,
    // the tray keeps the path as chosen.
    const AnsiString added = Picture("Added.PNG", 60, 30);
    // Answers the file dialog that the Add button opens; it has to be in place before the click.
    TModalHook files({TModalAnswer::File(added)});
    TFormHook forms({[&](TModalForm& form) {
        auto& dlg = static_cast<TProjektor_Dlg&>(form);
        EXPECT_EQ(dlg.Caption(), "Slides");
        EXPECT_EQ(dlg.HintEdit->text(), "Slides");
        ASSERT_EQ(dlg.Grid->rowCount(), 5);
        EXPECT_EQ(dlg.Grid->horizontalHeaderItem(0)->text(), "Slide");
        EXPECT_EQ(dlg.Grid->item(1, 1)->text(), "p2.png");
        // CurrentRow counts from 1 while Grid->item counts from 0. The dialog opens on the first
        // slide although picture 2 is being shown, so Up has nowhere to go.
        EXPECT_EQ(dlg.CurrentRow(), 1);
        EXPECT_FALSE(dlg.UpBtn->isEnabled());
        EXPECT_TRUE(dlg.DownBtn->isEnabled());
        dlg.AddBtn->click();
        ASSERT_EQ(dlg.Grid->rowCount(), 6);
        EXPECT_EQ(dlg.Grid->item(5, 1)->text(), "added.png");
        EXPECT_EQ(dlg.CurrentRow(), 6);
        EXPECT_FALSE(dlg.DownBtn->isEnabled());
        dlg.UpBtn->click();
        EXPECT_EQ(dlg.CurrentRow(), 5);
        EXPECT_EQ(dlg.Grid->item(4, 1)->text(), "added.png");
        dlg.SelectRow(1);
        // Leaves p2, p3, p4, added, p5, which is why the added path is expected at Pictures[3]
        // after OK.
        dlg.DelBtn->click();
        EXPECT_EQ(dlg.Grid->item(0, 1)->text(), "p2.png");
        dlg.HintEdit->setText("Tray");
        dlg.cb_Editierbar->setChecked(true);
        dlg.OKBtn->click();
    }});
    EXPECT_EQ(element->EditProperties(), mrOk);
    ASSERT_EQ(element->Pictures.size(), 5u);
    EXPECT_EQ(element->Pictures[3], added);
    EXPECT_EQ(element->Hint(), "Tray");
    EXPECT_TRUE(element->RuntimeAdjustable);
    // Picture 2 is loaded again: now the former third (width 120 at 30).
    EXPECT_EQ(element->PictureIndex(), 2);
    EXPECT_EQ(element->Image().width(), 120);
}

TEST_F(Projektor, TrayDialogCancelKeepsTheTrayAndEmptyTraySaysSo)
{
    auto element = Tray();
    // One handler for each dialog opened, taken in order: the first serves the call that is
    // cancelled, the second the call with userEdit off.
    TFormHook forms({[&](TModalForm& form) {
                         auto& dlg = static_cast<TProjektor_Dlg&>(form);
                         for (int i = 0; i < 5; ++i)
                             dlg.DelBtn->click();
                         // The empty tray still has one row, which carries the message.
                         EXPECT_EQ(dlg.Grid->rowCount(), 1);
                         EXPECT_EQ(dlg.Grid->item(0, 0)->text(), "keine Bilder geladen");
                         EXPECT_FALSE(dlg.DelBtn->isEnabled());
                         EXPECT_FALSE(dlg.Image1->isVisibleTo(&dlg));
                         dlg.HintEdit->setText("Tray");
                         // Toggled instead of set, so the box differs from the element's flag
                         // whatever that was, and Cancel has something to discard.
                         dlg.cb_Editierbar->setChecked(!dlg.cb_Editierbar->isChecked());
                         dlg.CancelBtn->click();
                     },
                     [&](TModalForm& form) {
                         // Opened while the panel runs: no run-time flag.
                         EXPECT_FALSE(static_cast<TProjektor_Dlg&>(form).cb_Editierbar->isVisibleTo(&form));
                     }});
    const AnsiString hint = element->Hint();
    const bool adjustable = element->RuntimeAdjustable;
    EXPECT_EQ(element->EditProperties(), mrCancel);
    EXPECT_EQ(element->Pictures.size(), 5u);
    EXPECT_EQ(element->Hint(), hint);
    EXPECT_EQ(element->RuntimeAdjustable, adjustable);
    element->userEdit = false;
    element->EditProperties();
}

TEST_F(Projektor, ComponentLimitsTruncatesAndSetsOncePerRun)
{
    TProjektor element;
    for (int i = 1; i <= 5; ++i)
        element.Pictures.push_back(Picture(QString("p%1.png").arg(i), 40, 30));
    // The source stands before the component: it reads this step's value.
    auto* source = t.Place<TBTTestSource>(100, 100);
    auto* component = Place<TBTProjektor>("TBTProjektor", 1000, 100);
    ASSERT_NE(component, nullptr);
    component->SetPanelElement(&element);
    EXPECT_EQ(component->Designator, "PJ");
    EXPECT_EQ(component->HelpContext, 18085);
    EXPECT_EQ(component->Inputs[0].Name, "");

    // An open input reads 5 V: picture 5.
    component->ResetForStart();
    t.CalculateAll();
    EXPECT_EQ(element.PictureIndex(), 5);
    // The start and the stop hide the picture.
    component->ResetForStart();
    EXPECT_EQ(element.PictureIndex(), 0);

    t.Connect(source, 0, component, 0);
    struct TCase {
        Extended Input;
        Integer Shown;
    };
    // 2.9 is cut to 2, not rounded to 3; -1 is raised to 0 and 5000 lowered to 5. The last case
    // leaves the input at 1, which the steps below rely on.
    for (const TCase& c : {TCase{2.9L, 2}, TCase{-1, 0}, TCase{5000, 5}, TCase{1, 1}}) {
        SCOPED_TRACE(static_cast<double>(c.Input));
        source->Values[0] = c.Input;
        t.CalculateAll();
        EXPECT_EQ(element.PictureIndex(), c.Shown);
    }
    // An unchanged value is not applied again within a run, but after a
    // restart it is.
    element.SetPictureIndex(3);
    // The input is still 1, so the 3 set directly on the element stays until ResetForStart makes
    // the component apply its input again.
    t.CalculateAll();
    EXPECT_EQ(element.PictureIndex(), 3);
    component->ResetForStart();
    t.CalculateAll();
    EXPECT_EQ(element.PictureIndex(), 1);
}

} // namespace
