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
// not fit. Every class that keeps a run-time state gets it back at the start
// after a reopen, however a run changed it.
#include "shell/InstalledDevices.h"

#include "dialogs/ModalForm.h"
#include "engine/Bibo.h"
#include "engine/DeviceInterfaces.h"
#include "engine/Platine.h"
#include "fakes/FakePortSpace.h"
#include "platform/AnsiText.h"
#include "platform/ClassRegistry.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "project/ProjectFile.h"
#include "project/RunStateFile.h"
#include "shell/ComponentClasses.h"
#include "platform/AnsiUtf8.h"
#include "support/ByteSweep.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <string>

namespace {

// Classes that do not go the whole way here, each with its reason; every
// other class of the program does.
const std::map<std::string, const char*> NotPlaced = {
    {"TMakro", "a macro is placed from its macro file with its own board: MacrosTest places, saves and reopens one"},
};
// Classes with text inputs that received bytes do not reach here, each with
// its reason.
const std::map<std::string, const char*> NotSweptWithBytes = {
    {"TBTEXE", "its texts name the program it starts: the sweep would start what a run of bytes names (ExeTest runs a program of its own)"},
    {"TBTEXEPARAM", "its texts name the program it starts: the sweep would start what a run of bytes names (ExeTest runs a program of its own)"},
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

// The run-time states a file keeps, by upper-case section and key, each
// value without blanks at its ends (a numeric input's shown text begins with
// one, which a file in memory does not keep); the panel window's own section
// left out (its place and size are the window manager's).
using TKeptStates = std::map<std::pair<AnsiString, AnsiString>, AnsiString>;
TKeptStates KeptStates(TCustomIniFile& file)
{
    TKeptStates states;
    for (const AnsiString& section : file.ReadSections())
        if (!AnsiSameText(section, "Zentrika"))
            for (const auto& [key, value] : file.ReadSectionValues(section))
                states[{AnsiUpperCase(section), AnsiUpperCase(key)}] = AnsiString(TrimBlanks(value));
    return states;
}
// The states the project's panel and components keep now, as a stop writes them.
TKeptStates KeptStates(TForm1& form)
{
    TMemIniFile file;
    form.Frontplatte->SaveDefaultSettings(file);
    form.MainBoard->SaveComponentStates(file);
    return KeptStates(file);
}
// Every kept state changed as an operator's change while running changes
// it: a number one more (a flag that was off on, a list one entry longer), a
// fraction a half more, a text a letter longer.
void ChangeKeptStates(TForm1& form)
{
    TMemIniFile changed;
    for (const auto& [name, value] : KeptStates(form)) {
        const char* const end = value.data() + value.size();
        long long whole = 0;
        double fraction = 0;
        AnsiString next = value + "x";
        if (const auto read = std::from_chars(value.data(), end, whole); read.ec == std::errc() && read.ptr == end)
            next = std::to_string(whole + 1);
        else if (const auto part = std::from_chars(value.data(), end, fraction); part.ec == std::errc() && part.ptr == end)
            next = QStringToAnsi(QString::number(fraction + 0.5, 'g', 17));
        changed.WriteString(name.first, name.second, next);
    }
    form.Frontplatte->LoadDefaultSettings(changed);
    form.MainBoard->LoadComponentStates(changed, 0);
}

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

// Bytes a device or peer sent (tests/support/ByteSweep.h) on every text
// input of every class, every other input switching between 5 and 0 so that
// triggers and clocks act on them: no text output holds a letter made of the
// bytes; each stays a byte, as a door of single bytes sends it back.
// Reaching the class through the registry, a new class is swept without
// being listed here.
TEST_F(EveryComponentTest, EachClassTakesReceivedBytesOnItsTextInputsAsBytes)
{
    InstallFakeLibraries();
    MissingComLines();
    TFakePortSpaceScope ports;
    RavlinNet().AnswerMs = 20;
    TModalHook person(SaveAsAnswers());
    TForm1& form = Create();
    TBauteilPin text;
    text.Name = "$";
    TBauteilPin number;
    std::vector<std::string> swept;
    for (const auto& [name, reason] : NotSweptWithBytes)
        EXPECT_TRUE(GetClass(name)) << name << " is no class of the program";
    for (const TClassInfo* info : ComponentClassTable()) {
        if (NotPlaced.count(info->Name) || NotSweptWithBytes.count(info->Name))
            continue;
        SCOPED_TRACE(info->Name);
        auto* component = dynamic_cast<TIOBauteil*>(Place(form, info->Name));
        if (!component) {
            DeleteAll(*form.MainBoard);
            continue;
        }
        bool takesText = false;
        for (Integer i = 0; i < component->InputCount; ++i)
            takesText = takesText || component->Inputs[i].IsTextPin();
        if (!takesText) {
            DeleteAll(*form.MainBoard);
            continue;
        }
        swept.push_back(info->Name);
        TPlatine* board = form.MainBoard;
        board->PrepareSimulation();
        for (Integer i = 0; i < component->InputCount; ++i)
            component->Inputs[i].Source = component->Inputs[i].IsTextPin() ? &text : &number;
        PinLinksChanged();
        for (const std::string& bytes : DeviceByteRuns()) {
            text.SetText(AnsiFromDeviceBytes(bytes));
            for (const Extended level : {5.0L, 0.0L}) {
                number.SetValue(level);
                board->Step();
                for (Integer o = 0; o < component->OutputCount; ++o) {
                    const AnsiString& out = component->Outputs[o].Text;
                    if (component->Outputs[o].IsTextPin()) {
                        EXPECT_EQ(AnsiFromDeviceBytes(AnsiToDeviceBytes(out)), out)
                            << "output " << o << " after " << QByteArray::fromStdString(bytes).toHex(' ').toStdString();
                    }
                }
            }
        }
        board->StopSimulation();
        for (Integer i = 0; i < component->InputCount; ++i)
            component->Inputs[i].Source = nullptr;
        PinLinksChanged();
        DeleteAll(*board);
    }
    // Text components, the mail, the I2C master, DDE and the browser among them.
    for (const char* name : {"TBT_Str_Value", "TBTStrCRC", "TBTStrBytes", "TBTStrReplace", "TBTEmailSenden",
                             "TBT_I2C_Master", "TBT_DDE_Client_Poke", "TBTBrowser"})
        EXPECT_NE(std::find(swept.begin(), swept.end(), name), swept.end()) << name;
}

// Every class whose component or panel element keeps a run-time state: the
// state changed twice while running (so a list grows beyond what the project
// file holds and its new entries change too), the run stopped, the project
// opened again from its file and started: every value the stop wrote is back.
TEST_F(EveryComponentTest, EachRunTimeStateChangedWhileRunningIsBackAfterTheProjectIsOpenedAgain)
{
    InstallFakeLibraries();
    MissingComLines();
    TFakePortSpaceScope ports;
    RavlinNet().AnswerMs = 20;
    TModalHook person(SaveAsAnswers());
    WriteFile("Settings/SPEED.INI", "[Speed]\r\nFast=0\r\n");   // a start returns to the test
    TForm1& form = Create();
    QTemporaryDir saved;
    ASSERT_TRUE(saved.isValid());
    std::vector<std::string> swept;
    for (const TClassInfo* info : ComponentClassTable()) {
        if (NotPlaced.count(info->Name))
            continue;
        SCOPED_TRACE(info->Name);
        if (!Place(form, info->Name)) {
            ADD_FAILURE() << "not placed";
            continue;
        }
        if (KeptStates(form).empty()) {
            DeleteAll(*form.MainBoard);
            continue;
        }
        swept.push_back(info->Name);
        saveAs_ = QDir(saved.path()).filePath(QString(info->Name) + ".prj");
        ASSERT_TRUE(form.Speichernals1Click());
        form.StartSimulation();
        ASSERT_TRUE(SimulationRunning);
        ChangeKeptStates(form);
        ChangeKeptStates(form);
        const TKeptStates changed = KeptStates(form);
        form.SB_StopClick();
        TRunStateFile file(QStringToAnsi(saveAs_));
        const TKeptStates written = KeptStates(file);
        EXPECT_TRUE(std::equal(changed.begin(), changed.end(), written.begin(), written.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }))
            << "the stop wrote other keys";
        // A recorder's run changes its project too: the file is opened as
        // saved, the question to save those changes answered no.
        ASSERT_TRUE(form.OpenProject(QStringToAnsi(saveAs_), std::nullopt, true));
        form.StartSimulation();
        ASSERT_TRUE(SimulationRunning);
        EXPECT_EQ(KeptStates(form), written);
        form.SB_StopClick();
        DeleteAll(*form.MainBoard);
    }
    // Components and panel elements alike, the timers with their lists among them.
    for (const char* name : {"TBTWochenSchaltuhr", "TBTTagesSchaltuhr", "TBTCounter", "TBTRSFF", "TBTIntegrierer"})
        EXPECT_NE(std::find(swept.begin(), swept.end(), name), swept.end()) << name;
}

} // namespace
