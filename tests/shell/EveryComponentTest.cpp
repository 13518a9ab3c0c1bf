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
#include "engine/GrundBT.h"
#include "engine/Platine.h"
#include "fakes/FakePortSpace.h"
#include "platform/AnsiText.h"
#include "platform/ClassRegistry.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "panel/framework/Design.h"
#include "panel/framework/FP_Element.h"
#include "panel/framework/Frontplatte.h"
#include "project/ProjectFile.h"
#include "project/RunStateFile.h"
#include "shell/ComponentClasses.h"
#include "platform/AnsiUtf8.h"
#include "support/ByteSweep.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <map>
#include <optional>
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

// A received byte at or above 0x80, as one that spells no UTF-8 sequence
// (a continuation byte alone): a class that takes the bytes as bytes counts,
// finds and compares them alike; one that reads UTF-8 letters out of them
// does not.
std::string NoUtf8(std::string bytes)
{
    for (char& byte : bytes)
        if (static_cast<unsigned char>(byte) >= 0x80)
            byte = '\xA4';
    return bytes;
}

// Planted faults of the byte sweep's kind: a length that counts received
// bytes as UTF-8 letters, spelled three ways.
class TPlantedUtf8Length : public TGrundBT {
    ZK_CLASS(TPlantedUtf8Length, TGrundBT)
public:
    TPlantedUtf8Length()
    {
        SetInputCount(1);
        SetOutputCount(1);
        Designator = "PL";
    }
    void InputsCreated() override { Inputs[0].Name = "$"; }
    void Calculate() override { SetOutputValue(0, Extended(QString::fromUtf8(InputString(0)).size())); }
    AnsiString GetTypeName() const override { return "Planted"; }
};
class TPlantedLeadByteCount : public TPlantedUtf8Length {
    ZK_CLASS(TPlantedLeadByteCount, TPlantedUtf8Length)
public:
    void Calculate() override
    {
        const AnsiString text = InputString(0);
        SetOutputValue(0, Extended(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; })));
    }
};
class TPlantedCodePointCount : public TPlantedUtf8Length {
    ZK_CLASS(TPlantedCodePointCount, TPlantedUtf8Length)
public:
    void Calculate() override
    {
        SetOutputValue(0, Extended(QString::fromStdString(std::string(InputString(0))).toUcs4().size()));
    }
};
// Classes whose numbers measure each received byte's value (a check sum, a
// byte's code), so a byte replaced changes them; every other number of a
// class that takes text stays.
const std::map<std::string, const char*> NumbersOfEachByte = {
    {"TBTStrASCII", "its number is the first byte's code (LettersTest holds it for every byte)"},
    {"TBTStrBytes", "its numbers are the bytes' codes (LettersTest holds them for every byte)"},
    {"TBTStrCRC", "its number is the bytes' check sum (LettersTest holds it against the bytes)"},
};

// What the outputs of a class show after each step of the sweep: each text,
// each number.
using TOutputsSeen = std::vector<std::pair<AnsiString, Extended>>;

// The class placed, every text input fed each run of received bytes in its
// kept form as `shape` gives it, every other input switching between 5 and
// 0 so that triggers and clocks act on them: the outputs after each step;
// none for a class without a text input.
std::optional<std::vector<TOutputsSeen>> OutputsOnBytes(TForm1& form, const std::function<TBauteil*()>& place,
                                                        const std::function<std::string(const std::string&)>& shape)
{
    auto* component = dynamic_cast<TIOBauteil*>(place());
    TPlatine* board = form.MainBoard;
    const auto clear = [&] {
        board->Objects.SelectAll(true);
        board->DeleteSelected();
    };
    bool takesText = false;
    for (Integer i = 0; component && i < component->InputCount; ++i)
        takesText = takesText || component->Inputs[i].IsTextPin();
    if (!takesText) {
        clear();
        return std::nullopt;
    }
    TBauteilPin text;
    text.Name = "$";
    TBauteilPin number;
    board->PrepareSimulation();
    for (Integer i = 0; i < component->InputCount; ++i)
        component->Inputs[i].Source = component->Inputs[i].IsTextPin() ? &text : &number;
    PinLinksChanged();
    std::vector<TOutputsSeen> seen;
    for (const std::string& bytes : DeviceByteRuns()) {
        text.SetText(AnsiFromDeviceBytes(shape(bytes)));
        for (const Extended level : {5.0L, 0.0L}) {
            number.SetValue(level);
            board->Step();
            TOutputsSeen outputs;
            for (Integer o = 0; o < component->OutputCount; ++o)
                outputs.emplace_back(component->Outputs[o].IsTextPin() ? component->Outputs[o].Text : AnsiString(),
                                     component->Outputs[o].IsTextPin() ? 0.0L : component->Outputs[o].Value);
            seen.push_back(std::move(outputs));
        }
    }
    board->StopSimulation();
    for (Integer i = 0; i < component->InputCount; ++i)
        component->Inputs[i].Source = nullptr;
    PinLinksChanged();
    clear();
    return seen;
}

// What the byte sweep finds wrong with a class: a text output holding a
// letter made of received bytes (each stays a byte, as a door of single
// bytes sends it back), or a text output's length in bytes or a number
// output that changes when the received bytes spell no UTF-8 sequence;
// nothing for a class without a text input.
std::vector<std::string> ByteFaults(TForm1& form, const std::string& name, const std::function<TBauteil*()>& place,
                                    bool& swept)
{
    const auto asReceived = OutputsOnBytes(form, place, [](const std::string& bytes) { return bytes; });
    swept = asReceived.has_value();
    if (!swept)
        return {};
    const auto noUtf8 = NumbersOfEachByte.count(name) ? asReceived : OutputsOnBytes(form, place, NoUtf8);
    std::vector<std::string> faults;
    const std::vector<std::string> runs = DeviceByteRuns();
    for (std::size_t step = 0; step < asReceived->size(); ++step) {
        const std::string after =
            " after " + QByteArray::fromStdString(runs[step / 2]).toHex(' ').toStdString() + (step % 2 ? " at 0" : " at 5");
        const TOutputsSeen& seen = (*asReceived)[step];
        for (std::size_t o = 0; o < seen.size(); ++o) {
            const AnsiString& out = seen[o].first;
            if (AnsiFromDeviceBytes(AnsiToDeviceBytes(out)) != out)
                faults.push_back(name + ": text output " + std::to_string(o) + " holds a letter made of bytes" + after);
            const bool compared = noUtf8 && step < noUtf8->size() && o < (*noUtf8)[step].size();
            // Bytes taken as bytes give a text of as many bytes whatever their
            // values; one cut or counted by UTF-8 letters does not.
            const std::size_t bytes = AnsiToDeviceBytes(out).size();
            const std::size_t otherBytes = compared ? AnsiToDeviceBytes((*noUtf8)[step][o].first).size() : bytes;
            if (bytes != otherBytes)
                faults.push_back(name + ": text output " + std::to_string(o) + " has " + std::to_string(bytes) +
                                 " bytes, " + std::to_string(otherBytes) + " for bytes that spell no UTF-8" + after);
            const Extended value = seen[o].second;
            const Extended other = compared ? (*noUtf8)[step][o].second : value;
            if (!(value == other || (value != value && other != other)))
                faults.push_back(name + ": number output " + std::to_string(o) + " is " +
                                 QString::number(double(value), 'g', 17).toStdString() + ", " +
                                 QString::number(double(other), 'g', 17).toStdString() +
                                 " for bytes that spell no UTF-8" + after);
        }
    }
    return faults;
}

// Bytes a device or peer sent (tests/support/ByteSweep.h) on every text
// input of every class, every other input switching between 5 and 0 so that
// triggers and clocks act on them: no text output holds a letter made of the
// bytes, and no text output's length in bytes and no number output changes
// when the same bytes spell no UTF-8 sequence. Reaching the class through the registry, a new class is swept
// without being listed here.
TEST_F(EveryComponentTest, EachClassTakesReceivedBytesOnItsTextInputsAsBytes)
{
    InstallFakeLibraries();
    MissingComLines();
    TFakePortSpaceScope ports;
    RavlinNet().AnswerMs = 20;
    TModalHook person(SaveAsAnswers());
    TForm1& form = Create();
    std::vector<std::string> swept;
    for (const auto& [name, reason] : NotSweptWithBytes)
        EXPECT_TRUE(GetClass(name)) << name << " is no class of the program";
    for (const auto& [name, reason] : NumbersOfEachByte)
        EXPECT_TRUE(GetClass(name)) << name << " is no class of the program";
    for (const TClassInfo* info : ComponentClassTable()) {
        if (NotPlaced.count(info->Name) || NotSweptWithBytes.count(info->Name))
            continue;
        bool takesText = false;
        const std::vector<std::string> found =
            ByteFaults(form, info->Name, [&] { return Place(form, info->Name); }, takesText);
        // The first of a class's faults, and how many there are.
        if (!found.empty())
            ADD_FAILURE() << found.front() << " (" << found.size() << " in all)";
        if (takesText)
            swept.push_back(info->Name);
    }
    // Text components, the mail, the I2C master, DDE and the browser among them.
    for (const char* name : {"TBT_Str_Value", "TBTStrCRC", "TBTStrBytes", "TBTStrReplace", "TBTEmailSenden",
                             "TBT_I2C_Master", "TBT_DDE_Client_Poke", "TBTBrowser", "TBTStrLength"})
        EXPECT_NE(std::find(swept.begin(), swept.end(), name), swept.end()) << name;
}

// The sweep against classes built for it, each counting received bytes as
// UTF-8 letters in a way of its own: each is reported.
TEST_F(EveryComponentTest, TheByteSweepSeesALengthOfUtf8LettersHoweverItIsCounted)
{
    TModalHook person(SaveAsAnswers());
    TForm1& form = Create();
    for (const TClassInfo* info : {&TPlantedUtf8Length::StaticClass(), &TPlantedLeadByteCount::StaticClass(),
                                   &TPlantedCodePointCount::StaticClass()}) {
        RegisterClass(*info);
        bool swept = false;
        const auto place = [&]() -> TBauteil* {
            auto* planted = dynamic_cast<TIOBauteil*>(CreateLibraryObject(info->Name));
            planted->X = 100;
            planted->Y = 100;
            planted->LayoutPins();
            form.MainBoard->InsertObject(planted);
            return planted;
        };
        const std::vector<std::string> faults = ByteFaults(form, info->Name, place, swept);
        EXPECT_TRUE(swept) << info->Name;
        EXPECT_FALSE(faults.empty()) << info->Name;
    }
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

// Every run-time state kept as a whole number, found in the project's file
// at a limit of the integers or just beyond it (a stranger's file), the
// project started and run, every panel element stepped up and down as an
// operator steps it: the start takes the number or leaves the state, and
// nothing computed from it afterwards leaves what its type holds (the
// checked build sees each overflow and each index outside its table).
TEST_F(EveryComponentTest, EachRunTimeNumberAtTheLimitsOfTheIntegersStartsAndRuns)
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
    // The integers' ends (each start takes seconds: the values just beyond
    // a class's own limits are its unit tests').
    const char* const limits[] = {"-2147483648", "2147483647"};
    std::size_t swept = 0;
    for (const TClassInfo* info : ComponentClassTable()) {
        if (NotPlaced.count(info->Name))
            continue;
        SCOPED_TRACE(info->Name);
        if (!Place(form, info->Name)) {
            ADD_FAILURE() << "not placed";
            continue;
        }
        const TKeptStates kept = KeptStates(form);
        saveAs_ = QDir(saved.path()).filePath(QString(info->Name) + ".prj");
        ASSERT_TRUE(form.Speichernals1Click());
        // Every whole number of the class's states at the limit at once.
        const auto whole = [](const AnsiString& value) {
            long long number = 0;
            const char* const end = value.data() + value.size();
            const auto read = std::from_chars(value.data(), end, number);
            return read.ec == std::errc() && read.ptr == end;
        };
        if (std::none_of(kept.begin(), kept.end(), [&](const auto& state) { return whole(state.second); })) {
            DeleteAll(*form.MainBoard);
            continue;
        }
        ++swept;
        for (const char* limit : limits) {
            SCOPED_TRACE(limit);
            {
                TRunStateFile file(QStringToAnsi(saveAs_));
                for (const auto& [name, value] : kept)
                    file.WriteString(name.first, name.second, whole(value) ? AnsiString(limit) : value);
            }
            form.StartSimulation();
            ASSERT_TRUE(SimulationRunning);
            for (TFP_Element* element : static_cast<TFrontplatte&>(*form.Frontplatte).Root->Elements)
                for (const Qt::Key key : {Qt::Key_PageUp, Qt::Key_Up, Qt::Key_Right, Qt::Key_Plus, Qt::Key_PageDown,
                                          Qt::Key_Down, Qt::Key_Left, Qt::Key_Minus}) {
                    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                    QCoreApplication::sendEvent(element, &press);
                }
            QTest::qWait(10);
            form.SB_StopClick();
            ASSERT_FALSE(SimulationRunning);
        }
        DeleteAll(*form.MainBoard);
    }
    EXPECT_GT(swept, 0u);
}

} // namespace
