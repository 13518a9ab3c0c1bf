// What the build puts into the program folder for a new user: the example
// projects of each language, each opened and run, a help page in each
// language for every help context the program can ask for, and the meter's
// page in the texts its settings and pins show.
#include "platform/Utf8Literal.h"
#include "shell/ShellFixture.h"
#include "support/FramedProject.h"

#include "components/analog/BT_Regler.h"
#include "components/digital/BT_Dekoder.h"
#include "components/digital/BT_Gatter.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "drivers/instruments/MM_Multimeter.h"
#include "engine/Bauteil.h"
#include "engine/Platine.h"
#include "hardware/framework/BT_Hardware.h"
#include "panel/elements/FP_7Segment.h"
#include "panel/elements/FP_LED.h"
#include "panel/elements/FP_Lampe.h"
#include "panel/elements/FP_Schalter.h"
#include "panel/framework/FP_Element.h"
#include "panel/framework/Frontplatte.h"
#include "platform/AnsiText.h"
#include "platform/ClassRegistry.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/HtmlHelp.h"
#include "project/ProjectFile.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const ExampleFolders[3] = {"Beispiele", "Examples", "Exemples"};
const char* const HelpFolders[3] = {"de", "en", "fr"};

QString ProgramDir()
{
    return QString::fromUtf8(ZK_PROGRAM_DIR);
}

class ProgramFolderTest : public TShellFixture {};

TEST_F(ProgramFolderTest, TheBuildMakesTheFoldersTheProgramWritesAndReads)
{
    for (const char* folder : {"Settings", "Beispiele", "Examples", "Exemples", "help/de", "help/en", "help/fr"})
        EXPECT_TRUE(QFileInfo(ProgramDir() + "/" + folder).isDir()) << folder;
}

// A gate's output after a step follows from its inputs as they are now.
bool GateAgrees(TIOBauteil& c)
{
    const bool out = c.Outputs[0].ReadValue() >= 2.5L;
    const std::string_view gate = c.ClassName();
    if (gate == "TBTInverter")
        return out == !c.InputLogic(0);
    const bool a = c.InputLogic(0), b = c.InputLogic(1);
    if (gate == "TBTAnd")
        return out == (a && b);
    if (gate == "TBTOr")
        return out == (a || b);
    if (gate == "TBTExor")
        return out == (a != b);
    return true;
}

// The components of a registered class on the board.
std::vector<TIOBauteil*> All(TPlatine& board, std::string_view className)
{
    std::vector<TIOBauteil*> found;
    for (TBauteil* object : board.Objects)
        if (className == object->ClassName())
            found.push_back(static_cast<TIOBauteil*>(object));
    return found;
}

// The components of class T on the board.
template <class T>
std::vector<T*> All(TPlatine& board)
{
    std::vector<T*> found;
    for (TBauteil* object : board.Objects)
        if (auto* c = dynamic_cast<T*>(object))
            found.push_back(c);
    return found;
}

// Runs an opened example: Run(n) takes n steps of 100 ms and checks after
// each that every input is wired and every gate agrees with its inputs.
struct TExampleRun {
    TPlatine& Board;
    TFakeClock& Clock;

    void Run(int steps)
    {
        for (int step = 0; step < steps; ++step) {
            Clock.AdvanceMs(100);
            Board.Step();
            for (TBauteil* object : Board.Objects) {
                auto* c = dynamic_cast<TIOBauteil*>(object);
                if (!c)
                    continue;
                for (std::size_t i = 0; i < c->Inputs.size(); ++i)
                    ASSERT_NE(c->Inputs[i].Source, nullptr) << c->Caption << " input " << i << " is not wired";
                if (!c->Inputs.empty() && !c->Outputs.empty()) {
                    ASSERT_TRUE(GateAgrees(*c)) << c->Caption << " in step " << step;
                }
            }
        }
    }
};

// Gates: the clocked inverter goes through both states.
void GatesChange(TExampleRun& run)
{
    const std::vector<TIOBauteil*> inverters = All(run.Board, "TBTInverter");
    ASSERT_FALSE(inverters.empty());
    std::set<bool> seen;
    for (int step = 0; step < 40; ++step) {
        run.Run(1);
        seen.insert(inverters[0]->Outputs[0].ReadValue() >= 2.5L);
    }
    EXPECT_EQ(seen.size(), 2u) << "the clocked part never changed";
}

// Counter: the digit the seven-segment display on the panel shows counts up
// one by one.
void DigitCounts(TExampleRun& run)
{
    const std::vector<TBTSeg7Decoder*> decoders = All<TBTSeg7Decoder>(run.Board);
    ASSERT_EQ(decoders.size(), 1u);
    const std::vector<TIOBauteil*> digits = All(run.Board, "TBT7Segment");
    ASSERT_EQ(digits.size(), 1u);
    auto* digit = dynamic_cast<T7Segment*>(digits[0]->PanelElement);
    ASSERT_NE(digit, nullptr) << "the display without its element";
    // Segment s (a = 0) from the decoder's output 6 - s (its outputs run g to a).
    for (int s = 0; s < 7; ++s)
        ASSERT_EQ(digits[0]->Inputs[s].Source, &decoders[0]->Outputs[6 - s]) << "segment " << s;
    std::vector<int> shown;
    for (int step = 0; step < 60; ++step) {
        run.Run(1);
        int pattern = 0;
        for (int s = 0; s < 7; ++s)
            pattern |= (digit->Display->Pattern() >> s & 1) << (6 - s);
        const Byte* patterns = TBTSeg7Decoder::Patterns;
        const int value = static_cast<int>(std::find(patterns, patterns + 10, pattern) - patterns);
        ASSERT_LT(value, 10) << "the display shows no digit: segments " << pattern << " in step " << step;
        if (shown.empty() || shown.back() != value)
            shown.push_back(value);
    }
    ASSERT_GE(shown.size(), 5u) << "the digit hardly changed";
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], (shown[i - 1] + 1) % 10) << "after " << shown[i - 1];
}

// Blinking LED: the LED on the panel goes on and off again and again.
void LedBlinks(TExampleRun& run)
{
    const std::vector<TIOBauteil*> leds = All(run.Board, "TBTLed");
    ASSERT_EQ(leds.size(), 1u);
    auto* element = dynamic_cast<TPLED*>(leds[0]->PanelElement);
    ASSERT_NE(element, nullptr);
    int changes = 0;
    bool last = element->GetEingeschaltet();
    for (int step = 0; step < 40; ++step) {
        run.Run(1);
        changes += element->GetEingeschaltet() != last;
        last = element->GetEingeschaltet();
    }
    EXPECT_GE(changes, 4);
}

// Switch and lamp: the lamp on the panel follows the switch on the panel.
void LampFollowsSwitch(TExampleRun& run)
{
    const std::vector<TIOBauteil*> switches = All(run.Board, "TBTSchalter");
    const std::vector<TIOBauteil*> lamps = All(run.Board, "TBTLampe");
    ASSERT_EQ(switches.size(), 1u);
    ASSERT_EQ(lamps.size(), 1u);
    auto* sw = dynamic_cast<TSchalter*>(switches[0]->PanelElement);
    auto* lamp = dynamic_cast<TPLampe*>(lamps[0]->PanelElement);
    ASSERT_TRUE(sw && lamp);
    for (bool on : {true, false, true, false}) {
        sw->SetEingeschaltet(on);
        run.Run(2);
        EXPECT_EQ(lamp->IstSpannung, on ? 5.0L : 0.0L) << "switch " << (on ? "on" : "off");
    }
}

// PID loop: the actual value approaches the setpoint the switch on the
// panel chooses, and the lamp on the panel shows it.
void PidSettles(TExampleRun& run)
{
    const std::vector<TBT_PID_Regler*> controllers = All<TBT_PID_Regler>(run.Board);
    const std::vector<TIOBauteil*> switches = All(run.Board, "TBTAnalogSchalter");
    const std::vector<TIOBauteil*> lamps = All(run.Board, "TBTLampe");
    ASSERT_EQ(controllers.size(), 1u);
    ASSERT_EQ(switches.size(), 1u);
    ASSERT_EQ(lamps.size(), 1u);
    auto* sw = dynamic_cast<TSchalter*>(switches[0]->PanelElement);
    auto* lamp = dynamic_cast<TPLampe*>(lamps[0]->PanelElement);
    ASSERT_TRUE(sw && lamp);
    TBT_PID_Regler& pid = *controllers[0];
    Extended previous = -1;
    for (bool on : {false, true, false}) {
        SCOPED_TRACE(on ? "switch on" : "switch off");
        sw->SetEingeschaltet(on);
        run.Run(1);
        const Extended setpoint = pid.InputValue(0);
        EXPECT_NE(setpoint, previous) << "the switch does not change the setpoint";
        previous = setpoint;
        Extended error = std::fabs(setpoint - pid.InputValue(1));
        EXPECT_GT(error, 1.0L) << "no way to go";
        for (int second = 0; second < 6; ++second) {
            run.Run(10);
            const Extended now = std::fabs(setpoint - pid.InputValue(1));
            if (second < 3) {
                EXPECT_LT(now, error) << "in second " << second;
            }
            error = now;
        }
        EXPECT_LT(error, 0.05L);
        EXPECT_NEAR(static_cast<double>(lamp->IstSpannung), static_cast<double>(pid.InputValue(1)), 0.01);
    }
}

// Each example by its file name in each language, with what it shows.
struct TExampleCheck {
    const char* FileName[3];
    void (*Check)(TExampleRun&);
};
const TExampleCheck ExampleChecks[] = {
    {{"Gatter.prj", "Gates.prj", "Portes logiques.prj"}, GatesChange},
    {{"Zähler.prj"_utf8, "Counter.prj", "Compteur.prj"}, DigitCounts},
    {{"Blinklicht.prj", "Blinking LED.prj", "LED clignotante.prj"}, LedBlinks},
    {{"Schalter und Lampe.prj", "Switch and lamp.prj", "Interrupteur et lampe.prj"}, LampFollowsSwitch},
    {{"PID-Regler.prj", "PID controller.prj", "Régulateur PID.prj"_utf8}, PidSettles},
};

TEST_F(ProgramFolderTest, EveryLanguageHasExamplesThatOpenAndRun)
{
    TFakeClock clock;
    TScopedClock useClock(clock);
    for (int language = 0; language < 3; ++language) {
        const QDir folder(ProgramDir() + "/" + ExampleFolders[language]);
        const QStringList projects = folder.entryList({"*.prj"}, QDir::Files);
        SCOPED_TRACE(folder.path().toStdString());
        for (const TExampleCheck& example : ExampleChecks)
            EXPECT_TRUE(projects.contains(QString::fromUtf8(example.FileName[language])))
                << "missing " << example.FileName[language];
        for (const QString& project : projects) {
            SCOPED_TRACE(project.toStdString());
            const auto check = std::find_if(std::begin(ExampleChecks), std::end(ExampleChecks),
                                            [&](const TExampleCheck& c) {
                                                return QString::fromUtf8(c.FileName[language]) == project;
                                            });
            ASSERT_NE(check, std::end(ExampleChecks)) << "an example without its check";
            TForm1& form = Create();
            LanguageIndex = language;
            TModalHook noQuestions(std::vector<TModalAnswer>{});
            ASSERT_NO_THROW(form.OpenProject(QStringToAnsi(folder.filePath(project))));
            EXPECT_TRUE(noQuestions.Requests().empty());
            TPlatine& board = *form.MainBoard;
            ASSERT_FALSE(board.Objects.empty());
            board.PrepareSimulation();
            TExampleRun run{board, clock};
            check->Check(run);
            board.StopSimulation();
            form_.reset();
        }
    }
}

// An example opened from the command line, its windows shown and painted, is
// as it was read and as its file holds it: nobody changed it, so saving
// writes the file's bytes and closing asks nothing. Besides the examples, a
// project of two pages and a macro's panel whose elements keep a frame colour
// of their own in another panel colour than a started program's: elements
// on the page not shown and in the container are read the same way.
TEST_F(ProgramFolderTest, AnExampleJustOpenedAndShownSavesItsFileAndClosesWithoutAQuestion)
{
    Create();
    const QString framed = Path("Rahmen.prj");
    WriteFramedProject(QStringToAnsi(framed));
    form_.reset();
    for (int language = 0; language < 3; ++language) {
        const QDir folder(ProgramDir() + "/" + ExampleFolders[language]);
        QStringList projects;
        for (const QString& project : folder.entryList({"*.prj"}, QDir::Files))
            projects.push_back(folder.filePath(project));
        projects.push_back(framed);
        for (const QString& project : projects) {
            SCOPED_TRACE(project.toStdString());
            const QByteArray onDisk = FileBytes(project);
            ASSERT_FALSE(onDisk.isEmpty());
            WriteFile("SPRACHE.INI", "[Sprache]\r\nSprache=" + QByteArray::number(language) + "\r\n");
            TForm1& form = Create({project});
            form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            ASSERT_EQ(form.ProjectFileName, QStringToAnsi(project));
            QWidget* panel = form.Frontplatte->Window();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
            // Every element of the panel painted, whenever the window system asks.
            panel->grab();
            QCoreApplication::processEvents();
            EXPECT_TRUE(form.ProjectBytes() == onDisk) << "saved unchanged, the project differs from its file";
            TModalHook noQuestions(std::vector<TModalAnswer>{});
            EXPECT_TRUE(form.close());
            EXPECT_EQ(noQuestions.Requests().size(), 0u);
            form_.reset();
        }
    }
}

// Read in a program that has another project open, in another panel colour,
// each example and the framed project still save the bytes of their files.
TEST_F(ProgramFolderTest, AProjectReadWhileAnotherIsOpenSavesItsFile)
{
    TForm1& form = Create();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QString framed = Path("Rahmen.prj");
    WriteFramedProject(QStringToAnsi(framed));
    const QByteArray framedBytes = FileBytes(framed);
    TModalHook noQuestions(std::vector<TModalAnswer>{});
    ASSERT_TRUE(form.OpenProject(QStringToAnsi(framed)));
    for (int language = 0; language < 3; ++language) {
        LanguageIndex = language;
        const QDir folder(ProgramDir() + "/" + ExampleFolders[language]);
        for (const QString& example : folder.entryList({"*.prj"}, QDir::Files)) {
            SCOPED_TRACE(folder.filePath(example).toStdString());
            ASSERT_TRUE(form.OpenProject(QStringToAnsi(folder.filePath(example))));
            form.Frontplatte->Window()->grab();
            EXPECT_TRUE(form.ProjectBytes() == FileBytes(folder.filePath(example))) << "the example differs";
            ASSERT_TRUE(form.OpenProject(QStringToAnsi(framed)));
            form.Frontplatte->Window()->grab();
            EXPECT_TRUE(form.ProjectBytes() == framedBytes) << "the framed project differs";
        }
    }
    EXPECT_EQ(noQuestions.Requests().size(), 0u);
}

// An example opened in the program of another of its three languages keeps
// its components' default captions as they stand: it saves the bytes of its
// file.
TEST_F(ProgramFolderTest, AnExampleOpenedInAnotherLanguageSavesItsFile)
{
    TForm1& form = Create();
    TModalHook noQuestions(std::vector<TModalAnswer>{});
    for (int made = 0; made < 3; ++made) {
        const QDir folder(ProgramDir() + "/" + ExampleFolders[made]);
        for (const QString& example : folder.entryList({"*.prj"}, QDir::Files))
            for (int opened = 0; opened < 3; ++opened) {
                if (opened == made)
                    continue;
                SCOPED_TRACE(folder.filePath(example).toStdString() + " in language " + std::to_string(opened));
                LanguageIndex = opened;
                ASSERT_TRUE(form.OpenProject(QStringToAnsi(folder.filePath(example))));
                EXPECT_TRUE(form.ProjectBytes() == FileBytes(folder.filePath(example))) << "the example differs";
            }
    }
    EXPECT_EQ(noQuestions.Requests().size(), 0u);
}

// The program's start and its examples in one main window: the search list
// reads every library file of the program folder as the start does (each
// with LibraryLoading set), then each example of each language opens, runs,
// stops and is saved with Save As; the saved file opened again saves the
// same bytes.
TEST_F(ProgramFolderTest, TheLibraryFilesLoadAtStartAndEveryExampleSavesWhatItOpened)
{
    const QDir library(ProgramDir() + "/EXP_BIBO");
    const QStringList files = library.entryList({"*.bib"}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    ASSERT_TRUE(QDir(folder_.path()).mkpath("EXP_BIBO"));
    for (const QString& file : files)
        ASSERT_TRUE(QFile::copy(library.filePath(file), Path("EXP_BIBO/" + file))) << file.toStdString();

    TFakeClock clock;
    TScopedClock useClock(clock);
    // The file dialog of Save As names the file; any other question is kept.
    QString saveAs;
    std::vector<AnsiString> questions;
    TModalHook person([&](const TModalRequest& request) {
        if (request.Kind == TModalKind::FileDialog)
            return TModalAnswer::File(QStringToAnsi(saveAs));
        questions.push_back(request.Text);
        return TModalAnswer::Cancel();
    });
    TForm1& form = Create();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(questions, std::vector<AnsiString>{});
    EXPECT_FALSE(LibraryLoading);
    // Every library file was read: the search list names components of each.
    EXPECT_GE(form.SearchNames.size(), static_cast<std::size_t>(files.size()));

    QTemporaryDir saved;
    ASSERT_TRUE(saved.isValid());
    const QDir savedFolder(saved.path());
    for (int language = 0; language < 3; ++language) {
        const QDir folder(ProgramDir() + "/" + ExampleFolders[language]);
        for (const QString& project : folder.entryList({"*.prj"}, QDir::Files)) {
            SCOPED_TRACE(folder.filePath(project).toStdString());
            LanguageIndex = language;
            ASSERT_TRUE(form.OpenProject(QStringToAnsi(folder.filePath(project))));
            TPlatine& board = *form.MainBoard;
            board.PrepareSimulation();
            for (int step = 0; step < 300; ++step) {
                clock.AdvanceMs(10);
                board.Step();
            }
            board.StopSimulation();
            const QString name = QString::number(language) + "-" + project;
            saveAs = savedFolder.filePath(name);
            ASSERT_TRUE(form.Speichernals1Click());
            ASSERT_TRUE(form.OpenProject(QStringToAnsi(saveAs)));
            saveAs = savedFolder.filePath("again-" + name);
            ASSERT_TRUE(form.Speichernals1Click());
            QFile first(savedFolder.filePath(name)), again(saveAs);
            ASSERT_TRUE(first.open(QIODevice::ReadOnly) && again.open(QIODevice::ReadOnly));
            const QByteArray bytes = first.readAll();
            EXPECT_FALSE(bytes.isEmpty());
            EXPECT_TRUE(bytes == again.readAll()) << "the reopened project saves other bytes";
        }
    }
    EXPECT_EQ(questions, std::vector<AnsiString>{});
}

// The help contexts the program can ask for: every registered component
// class, and every number the sources hand to the help or to a dialog.
std::map<int, std::string> AskedHelpContexts()
{
    std::map<int, std::string> contexts;
    TForm1::RegisterComponentClasses();
    ForEachRegisteredComponent([&](const TClassInfo& info, TIOBauteil& component) {
        contexts.emplace(component.HelpContext, std::string("class ") + info.Name);
    });
    static const QRegularExpression literal(
        QStringLiteral("(?:ShowHelpTopic|SetHelpContext|CallHtmlHelp\\([^,]*,[^,]*,\\s*15,)\\s*\\(?\\s*(\\d+)\\s*\\)|"
                       "HelpContext\\s*=\\s*(\\d+)\\s*;"));
    for (const char* dir : {"engine", "dialogs", "components", "panel", "hardware", "drivers", "shell"}) {
        QDirIterator files(QString::fromUtf8(ZK_SOURCE_DIR) + "/" + dir, {"*.cpp", "*.h"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = literal.globalMatch(text); match.hasNext();) {
                const auto m = match.next();
                const int context = (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toInt();
                if (context != 0)
                    contexts.emplace(context, QDir(ZK_SOURCE_DIR).relativeFilePath(file.fileName()).toStdString());
            }
        }
    }
    return contexts;
}

TEST_F(ProgramFolderTest, EveryHelpContextHasItsPageInEveryLanguage)
{
    const std::map<int, std::string> contexts = AskedHelpContexts();
    ASSERT_GT(contexts.size(), 10u);
    for (int language = 0; language < 3; ++language) {
        const QString folder = ProgramDir() + "/help/" + HelpFolders[language] + "/";
        EXPECT_TRUE(QFile::exists(folder + "index.html")) << "no contents page in " << folder.toStdString();
        for (const auto& [context, asker] : contexts)
            EXPECT_TRUE(QFile::exists(folder + QString::number(context) + ".html"))
                << asker << " (help context " << context << "): no page help/" << HelpFolders[language] << "/"
                << context << ".html; add resources/help/<name>.page with \"context: " << context << "\"";
    }
}

// The meter's page names its settings rows as the settings page shows them
// and its channels by their short names, in the page's language.
TEST_F(ProgramFolderTest, TheMeterPageUsesTheTextsOfItsSettingsAndPins)
{
    const QRegularExpression channel(QStringLiteral("\\b(K|CH)[1-4]\\b"));
    for (Byte language : {0, 1, 2}) {
        SCOPED_TRACE(HelpFolders[language]);
        LanguageIndex = language;
        QFile file(ProgramDir() + "/help/" + HelpFolders[language] + "/36000.html");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(file.readAll());
        for (const AnsiString& row : {Translate("Ger\xE4t"), Translate("Treiber") + " [HID]", AnsiString("COM")})
            EXPECT_TRUE(page.contains("<li>" + AnsiToQString(row).toHtmlEscaped())) << AnsiToQString(row).toStdString();
        TMultimeter meter;
        meter.SetKanalAnz(1);
        const QString prefix = AnsiToQString(meter.ShortNames[0]).chopped(1);
        int named = 0;
        for (auto match = channel.globalMatch(page); match.hasNext(); ++named)
            EXPECT_EQ(match.next().captured(1), prefix);
        EXPECT_GT(named, 0);
        // The text device's pin.
        EXPECT_TRUE(page.contains("$D"));
    }
}

TEST_F(ProgramFolderTest, F1OnASelectedComponentOpensItsPageInTheLanguage)
{
    QDir(folder_.path()).mkpath("help/fr");
    RegisterRows(GateRows());
    const QString page =
        Path("help/fr/" + QString::number(std::unique_ptr<TIOBauteil>(CreateComponent("TBTAnd"))->HelpContext) + ".html");
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    std::vector<QUrl> opened;
    SetHelpOpener([&](const QUrl& url) { opened.push_back(url); });
    TForm1& form = Create();
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    LanguageIndex = 2;
    TIOBauteil* gate = CreateComponent("TBTAnd");
    form.MainBoard->InsertObject(gate);
    form.MainBoard->Objects.Select(gate, true);
    form.FocusBoard();
    QTest::keyClick(Control<QStackedWidget>(form, "Panel4")->currentWidget(), Qt::Key_F1);
    SetHelpOpener({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(page));
}

// F1 in a settings dialog opens the dialog's help page in the program's
// language, as F1 on a component in the main window does: the title bar's
// help button was all a dialog had, and a window manager may not draw it.
struct TSettingsCase {
    const char* Name;
    // Places the component and opens the settings dialog; its help context.
    std::function<Integer(TForm1& form)> Open;
    Integer Context;
};

class DialogHelpTest : public ProgramFolderTest {
protected:
    // The URLs the help opened while open ran; each dialog gets F1 on the
    // control that has its focus.
    std::vector<QUrl> PressF1In(const std::function<void()>& open)
    {
        std::vector<QUrl> opened;
        SetHelpOpener([&](const QUrl& url) { opened.push_back(url); });
        TModalHook questions(std::vector<TModalAnswer>{});
        TFormHook forms({[](TModalForm& form) {
            QWidget* focused = form.focusWidget();
            EXPECT_NE(focused, nullptr) << form.Caption();
            QTest::keyClick(focused ? focused : &form, Qt::Key_F1);
        }});
        open();
        SetHelpOpener({});
        return opened;
    }
};

TEST_F(DialogHelpTest, F1InADevicesAndAnElementsSettingsOpensTheirPageInEachLanguage)
{
    const std::vector<TSettingsCase> cases = {
        {"device",
         [](TForm1& form) {
             // As the library places the serial multimeter.
             TBauteil* meter = CreateLibraryObject("TDMMInterface");
             EXPECT_NE(dynamic_cast<TBTHardware*>(meter), nullptr);
             form.MainBoard->InsertObject(meter);
             return meter->EditProperties();
         },
         36000},
        {"element",
         [](TForm1& form) {
             TIOBauteil* bar = Paste(*form.MainBoard, "TBTLedBar");
             return bar->PanelElement->EditProperties();
         },
         18020},
    };
    const char* const folders[3] = {"de", "en", "fr"};
    for (Byte language : {0, 1, 2}) {
        SCOPED_TRACE(folders[language]);
        QDir(folder_.path()).mkpath(QString("help/") + folders[language]);
        TForm1& form = Create();
        LanguageIndex = language;
        for (const TSettingsCase& c : cases) {
            SCOPED_TRACE(c.Name);
            const QString page = Path(QString("help/%1/%2.html").arg(folders[language]).arg(c.Context));
            QFile file(page);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.close();
            const std::vector<QUrl> opened = PressF1In([&] { c.Open(form); });
            EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile(page)});
        }
    }
}

// A dialog that offers no help (context 0, or a run-only copy) leaves F1
// alone.
TEST_F(DialogHelpTest, F1DoesNothingWhereTheDialogHasNoHelp)
{
    QDir(folder_.path()).mkpath("help/de");
    TForm1& form = Create();
    TIOBauteil* bar = Paste(*form.MainBoard, "TBTLedBar");
    QFile file(Path("help/de/18020.html"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(PressF1In([&] { AnsiString name = "LB1"; EditTextRow("Text", 0, "Name", name, 10, 64); }), std::vector<QUrl>{});
    RunOnlyMode = true;
    EXPECT_EQ(PressF1In([&] { bar->PanelElement->EditProperties(); }), std::vector<QUrl>{});
    RunOnlyMode = false;
}

}   // namespace
