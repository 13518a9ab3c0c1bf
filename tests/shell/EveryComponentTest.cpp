// Every component class of the program through what a person does with it,
// in one main window: placed as the palette places it, its settings opened
// and cancelled, a few steps of a run, the project saved, the component
// deleted, the file opened again (it saves the same bytes), and deleted once
// more. The program folder holds the fakes (InstalledDevices.h); a device
// without one takes the driver-missing way. COM numbers name missing
// lines, the network modules are pointed at 127.0.0.1 and the port
// instructions go to a simulated port space, so no device reaches a real
// line, module or card. Saved in one language, every class's project opens
// in the others and saves its file. Every input of every class at the
// limits of the numbers (NaN, the infinities, the largest and smallest long
// doubles, the edges of the integer ranges) runs and the project opens
// again; the checked build sees each float-to-integer conversion that does
// not fit.
#include "shell/InstalledDevices.h"

#include "dialogs/ModalForm.h"
#include "engine/Bibo.h"
#include "engine/DeviceInterfaces.h"
#include "engine/Platine.h"
#include "fakes/FakePortSpace.h"
#include "platform/AnsiText.h"
#include "platform/ClassRegistry.h"
#include "platform/Dialogs.h"
#include "project/ProjectFile.h"
#include "shell/ComponentClasses.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <map>
#include <string>

namespace {

// Classes that do not go the whole way here, each with its reason; every
// other class of the program does.
const std::map<std::string, const char*> NotPlaced = {
    {"TMakro", "a macro is placed from its macro file with its own board: MacrosTest places, saves and reopens one"},
};
// The class a placed object shows in the library: a hardware component's
// device class, or its own.
std::string LibraryClass(const TBauteil& object)
{
    if (const auto* hardware = dynamic_cast<const IHardwareComponent*>(&object))
        if (const auto* device = dynamic_cast<const TPersistent*>(hardware->Driver()))
            return device->ClassName();
    return object.ClassName();
}

// The last object of the class on the board, or nullptr.
TBauteil* Placed(const TPlatine& board, const std::string& className)
{
    for (auto it = board.Objects.rbegin(); it != board.Objects.rend(); ++it)
        if (LibraryClass(**it) == className)
            return *it;
    return nullptr;
}

// The values every input meets in turn: each followed by a step at 0, so
// clock and edge inputs see edges too.
const Extended LimitValues[] = {
    0.0L,
    -0.0L,
    2.5L,
    -0.5L,
    65535.5L,
    2147483647.5L,
    -2147483648.5L,
    4294967295.5L,
    9.3e18L,   // above the 64-bit signed range
    1.9e19L,   // above the 64-bit unsigned range
    1e300L,
    -1e300L,
    std::numeric_limits<Extended>::max(),
    std::numeric_limits<Extended>::lowest(),
    std::numeric_limits<Extended>::denorm_min(),
    std::numeric_limits<Extended>::infinity(),
    -std::numeric_limits<Extended>::infinity(),
    std::numeric_limits<Extended>::quiet_NaN(),
};

class EveryComponentTest : public TInstalledDevicesFixture {
protected:
    // The component of the class placed as the palette places it, with the
    // network module of its link on 127.0.0.1; nullptr when it is not.
    TBauteil* Place(TForm1& form, const AnsiString& className)
    {
        TPlatine* board = form.MainBoard;
        {
            std::unique_ptr<TBauteil> source(CreateLibraryObject(className));
            TMemoryStream stream;
            WritePlacingStream(*source, stream);
            board->PasteFromStream(stream, FileVersion);
        }
        board->EndDrag(0, 0, 0, TMouseButton::mbLeft);
        TBauteil* placed = Placed(*board, className);
        return placed && KeepOnLoopback(*placed, className) ? placed : nullptr;
    }
    // The component of the class placed, set up, run, saved, deleted, read
    // back and deleted again.
    ::testing::AssertionResult GoesTheWholeWay(TForm1& form, const AnsiString& className, const QString& file)
    {
        TPlatine* board = form.MainBoard;
        TBauteil* placed = Place(form, className);
        if (!placed)
            return ::testing::AssertionFailure() << "not placed";
        {
            // Every form and question cancelled, as a person closes them.
            TFormHook forms(std::vector<TFormHook::TAction>{});
            placed->EditProperties();
        }
        board->PrepareSimulation();
        for (int step = 0; step < 3; ++step)
            board->Step();
        board->StopSimulation();
        saveAs_ = file;
        if (!form.Speichernals1Click())
            return ::testing::AssertionFailure() << "not saved";
        QFile savedFile(file);
        if (!savedFile.open(QIODevice::ReadOnly))
            return ::testing::AssertionFailure() << "not saved";
        const QByteArray saved = savedFile.readAll();
        DeleteAll(*board);
        if (!form.OpenProject(QStringToAnsi(file)))
            return ::testing::AssertionFailure() << "not opened again";
        board = form.MainBoard;
        if (!Placed(*board, className))
            return ::testing::AssertionFailure() << "not read back";
        const QByteArray again = form.ProjectBytes();
        DeleteAll(*board);
        if (!board->Objects.empty())
            return ::testing::AssertionFailure() << "not deleted";
        if (again != saved)
            return ::testing::AssertionFailure() << "opened again it saves other bytes";
        return ::testing::AssertionSuccess();
    }
    // The component of the class placed, every input fed each limit value in
    // a run stepped by the board, the project saved and opened again.
    ::testing::AssertionResult RunsAtTheLimits(TForm1& form, const AnsiString& className, const QString& file)
    {
        TPlatine* board = form.MainBoard;
        TBauteil* placed = Place(form, className);
        if (!placed)
            return ::testing::AssertionFailure() << "not placed";
        // A board text has no pins.
        auto* component = dynamic_cast<TIOBauteil*>(placed);
        const Integer inputs = component ? component->InputCount : 0;
        board->PrepareSimulation();
        TBauteilPin feed;
        for (Integer i = 0; i < inputs; ++i)
            component->Inputs[i].Source = &feed;
        PinLinksChanged();
        for (const Extended value : LimitValues) {
            feed.SetValue(value);
            board->Step();
            feed.SetValue(0.0L);
            board->Step();
        }
        board->StopSimulation();
        for (Integer i = 0; i < inputs; ++i)
            component->Inputs[i].Source = nullptr;
        PinLinksChanged();
        saveAs_ = file;
        if (!form.Speichernals1Click())
            return ::testing::AssertionFailure() << "not saved";
        DeleteAll(*board);
        if (!form.OpenProject(QStringToAnsi(file)))
            return ::testing::AssertionFailure() << "not opened again";
        if (!Placed(*form.MainBoard, className))
            return ::testing::AssertionFailure() << "not read back";
        DeleteAll(*form.MainBoard);
        return ::testing::AssertionSuccess();
    }
    // Message boxes (driver missing, a line that cannot be opened) are
    // cancelled; Save As is given saveAs_.
    TModalHandler SaveAsAnswers()
    {
        return [this](const TModalRequest& request) {
            return request.Kind == TModalKind::FileDialog ? TModalAnswer::File(QStringToAnsi(saveAs_))
                                                          : TModalAnswer::Cancel();
        };
    }
    // The name Save As is given.
    QString saveAs_;
    static void DeleteAll(TPlatine& board)
    {
        board.Objects.SelectAll(true);
        board.DeleteSelected();
    }
};

TEST_F(EveryComponentTest, EachClassIsPlacedSetUpRunSavedReopenedAndDeleted)
{
    InstallFakeLibraries();
    MissingComLines();
    TFakePortSpaceScope ports;
    // Nothing answers the modules' requests: a short wait for each.
    RavlinNet().AnswerMs = 250;
    TModalHook person(SaveAsAnswers());
    TForm1& form = Create();
    QTemporaryDir saved;
    ASSERT_TRUE(saved.isValid());

    const std::vector<const TClassInfo*> classes = ComponentClassTable();
    ASSERT_FALSE(classes.empty());
    ASSERT_TRUE(silentPeer_.Bound() && closedPort_.Bound());
    const auto isClass = [&](const std::string& name) {
        return std::any_of(classes.begin(), classes.end(), [&](const TClassInfo* c) { return name == c->Name; });
    };
    for (const auto& [name, reason] : NotPlaced)
        EXPECT_TRUE(isClass(name)) << name << " is no class of the program";
    for (const auto& [name, link] : NetworkModules)
        EXPECT_TRUE(isClass(name)) << name << " is no class of the program";
    for (const TClassInfo* info : classes) {
        if (NotPlaced.count(info->Name))
            continue;
        EXPECT_TRUE(GoesTheWholeWay(form, info->Name, QDir(saved.path()).filePath(QString(info->Name) + ".prj")))
            << info->Name;
    }
}

// A project saved in one language, opened in another, saves the bytes of its
// file, also after a device's settings were looked at: the names of its ports
// and channels, which the program gives in its language, are written as the
// file held them for as long as the program gives them the same names.
TEST_F(EveryComponentTest, EachClassSavedInOneLanguageOpensInAnotherAndSavesItsFile)
{
    InstallFakeLibraries();
    MissingComLines();
    TFakePortSpaceScope ports;
    TModalHook person(SaveAsAnswers());
    TForm1& form = Create();
    QTemporaryDir saved;
    ASSERT_TRUE(saved.isValid());
    for (const TClassInfo* info : ComponentClassTable()) {
        if (NotPlaced.count(info->Name))
            continue;
        SCOPED_TRACE(info->Name);
        LanguageIndex = 0;
        TPlatine* board = form.MainBoard;
        {
            std::unique_ptr<TBauteil> source(CreateLibraryObject(info->Name));
            TMemoryStream stream;
            WritePlacingStream(*source, stream);
            board->PasteFromStream(stream, FileVersion);
        }
        board->EndDrag(0, 0, 0, TMouseButton::mbLeft);
        saveAs_ = QDir(saved.path()).filePath(QString(info->Name) + ".prj");
        ASSERT_TRUE(form.Speichernals1Click());
        const QByteArray file = FileBytes(saveAs_);
        for (const Integer language : {1, 2}) {
            LanguageIndex = language;
            ASSERT_TRUE(form.OpenProject(QStringToAnsi(saveAs_)));
            EXPECT_TRUE(form.ProjectBytes() == file) << info->Name << " in language " << language;
            TBauteil* placed = form.MainBoard->Objects.back();
            if (language == 2 && dynamic_cast<IHardwareComponent*>(placed)) {
                // A device's settings looked at and cancelled (it reads its
                // record again) change nothing either.
                TFormHook forms(std::vector<TFormHook::TAction>{});
                placed->EditProperties();
                EXPECT_TRUE(form.ProjectBytes() == file) << info->Name << " after its settings were cancelled";
            }
        }
        LanguageIndex = 0;
        DeleteAll(*form.MainBoard);
    }
}

TEST_F(EveryComponentTest, EachClassRunsWithItsInputsAtTheLimitsOfTheNumbersAndOpensAgain)
{
    InstallFakeLibraries();
    MissingComLines();
    TFakePortSpaceScope ports;
    // Nothing answers the modules' requests: a short wait for each.
    RavlinNet().AnswerMs = 20;
    TModalHook person(SaveAsAnswers());
    TForm1& form = Create();
    QTemporaryDir saved;
    ASSERT_TRUE(saved.isValid());
    ASSERT_TRUE(silentPeer_.Bound() && closedPort_.Bound());
    for (const TClassInfo* info : ComponentClassTable()) {
        if (NotPlaced.count(info->Name))
            continue;
        EXPECT_TRUE(RunsAtTheLimits(form, info->Name, QDir(saved.path()).filePath(QString(info->Name) + ".prj")))
            << info->Name;
    }
}

} // namespace
