// The run-state file beside a project, through the main window: what the
// operator changes while running comes back at the next start of the project
// opened again from its file, whatever that file holds; a run-state file an
// editor saved with a UTF-8 mark reads whole; a stop in another window state
// keeps the panel's normal place and size.
#include "shell/ShellFixture.h"

#include "panel/elements/FP_Counter.h"
#include "panel/framework/Frontplatte.h"
#include "panel/instruments/FP_WochenSchaltuhr.h"
#include "platform/IniFile.h"
#include "platform/Utf8Literal.h"

#include <QRegularExpression>

namespace {

class RunStateFileTest : public TShellFixture {
protected:
    void SetUp() override
    {
        TShellFixture::SetUp();
        TForm1::RegisterComponentClasses();
        // Slow runs: a start returns to the test, which plays the operator.
        WriteFile("Settings/SPEED.INI", "[Speed]\r\nFast=0\r\n");
    }
    void TearDown() override
    {
        if (form_ && SimulationRunning)
            form_->StopRequest();
        TShellFixture::TearDown();
    }
    AnsiString Project() const { return Program() + "Anlage.prj"; }
    static TFrontplatte& Panel(TForm1& form) { return static_cast<TFrontplatte&>(*form.Frontplatte); }
};

// "day/hour:minute on|off" for each switching time, in list order.
std::string Times(const TWochenSchaltuhr& timer)
{
    std::string text;
    for (const TSchaltZeit& t : timer.SwitchTimes) {
        if (!text.empty())
            text += "; ";
        text += std::to_string(t.Day) + "/" + std::to_string(t.Hour) + ":" + std::to_string(t.Minute) +
                (t.SwitchOn ? " on" : " off");
    }
    return text;
}

// A week timer's switching times set on its web page while the project runs:
// the stop keeps them, and every later start of the project opened from its
// file (which holds the times it was saved with) has them.
TEST_F(RunStateFileTest, WeekTimerTimesSetWhileRunningComeBackAtEveryLaterStart)
{
    struct TCase {
        const char* Name;
        std::vector<TSchaltZeit> InFile;
        const char* SetOnTheWebPage;   // lines of "H;M;S;D;STAT"
        const char* Expected;
    };
    const TCase cases[] = {
        {"one time in the file, three set while running", {{.Hour = 8, .Day = 2, .SwitchOn = 1}},
         "9;0;0;2;1\r\n17;30;0;6;0\r\n6;15;0;1;1\r\n", "1/6:15 on; 2/9:0 on; 6/17:30 off"},
        {"none in the file, two set while running", {}, "7;0;0;3;1\r\n18;0;0;3;0\r\n", "3/7:0 on; 3/18:0 off"},
        {"three in the file, one left while running", {{.Hour = 8, .Day = 2, .SwitchOn = 1}, {.Hour = 12, .Day = 2}, {.Hour = 8, .Day = 3, .SwitchOn = 1}},
         "10;5;0;4;1\r\n", "4/10:5 on"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(AnsiToQString(Program() + "ANLAGE_Default.set"));
        {
            TForm1& form = Create();
            TIOBauteil* component = Paste(*form.MainBoard, "TBTWochenSchaltuhr");
            ASSERT_NE(component, nullptr);
            auto* timer = dynamic_cast<TWochenSchaltuhr*>(component->PanelElement);
            ASSERT_NE(timer, nullptr);
            timer->SwitchTimes = c.InFile;
            form.SaveProject(Project());
            form.StartSimulation();
            ASSERT_TRUE(SimulationRunning);
            timer->WebSetValue(c.SetOnTheWebPage);
            ASSERT_EQ(Times(*timer), c.Expected);
            form.SB_StopClick();
        }
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            TForm1& form = Create();
            ASSERT_TRUE(form.OpenProject(Project()));
            auto* timer = dynamic_cast<TWochenSchaltuhr*>(Find<TIOBauteil>(*form.MainBoard)->PanelElement);
            ASSERT_NE(timer, nullptr);
            form.StartSimulation();
            ASSERT_TRUE(SimulationRunning);
            EXPECT_EQ(Times(*timer), c.Expected);
            form.SB_StopClick();
        }
    }
}

// A stranger's keys in the timer's own section (keys no class writes, a
// number spelled as none is written) are neither read nor written back; the
// timer's own keys are.
TEST_F(RunStateFileTest, KeysNoClassWritesInAProjectsSectionNeverGoBack)
{
    const QString states = AnsiToQString(Program() + "ANLAGE_Default.set");
    QByteArray section;
    {
        TForm1& form = Create();
        ASSERT_NE(Paste(*form.MainBoard, "TBTWochenSchaltuhr"), nullptr);
        form.SaveProject(Project());
        form.StartSimulation();
        form.SB_StopClick();
        const QRegularExpressionMatch found =
            QRegularExpression(R"(\[([^\]\r\n]+)\]\r\nActionCount=)").match(QString::fromLatin1(FileBytes(states)));
        ASSERT_TRUE(found.hasMatch()) << FileBytes(states).toStdString();
        section = found.captured(1).toLatin1();
    }
    WriteFile("ANLAGE_Default.set", "[" + section + "]\r\nActionCount=2\r\nHour01=5\r\nSchluessel=1\r\nCount=3\r\n"
                                    "Hour1=6\r\nMinute1=0\r\nSecond1=0\r\nDay1=2\r\nAction1=1\r\n"
                                    "Hour2=7\r\nMinute2=0\r\nSecond2=0\r\nDay2=2\r\nAction2=0\r\n");
    TForm1& form = Create();
    ASSERT_TRUE(form.OpenProject(Project()));
    auto* timer = dynamic_cast<TWochenSchaltuhr*>(Find<TIOBauteil>(*form.MainBoard)->PanelElement);
    ASSERT_NE(timer, nullptr);
    form.StartSimulation();
    EXPECT_EQ(Times(*timer), "2/6:0 on; 2/7:0 off");
    form.SB_StopClick();
    const QByteArray after = FileBytes(states);
    EXPECT_TRUE(after.contains("Hour2=7")) << after.toStdString();
    for (const char* stranger : {"\nHour01=", "\nSchluessel=", "\nCount="})
        EXPECT_FALSE(after.contains(stranger)) << stranger;
}

// A run-state file an editor saved as UTF-8 with its byte order mark: the
// first section counts as every other (the panel counter set to 7 there is
// 7 at the start) and the stop writes it back.
TEST_F(RunStateFileTest, AFileSavedWithAByteOrderMarkKeepsItsFirstSection)
{
    const QString states = AnsiToQString(Program() + "ANLAGE_Default.set");
    QString section;
    {
        TForm1& form = Create();
        ASSERT_NE(Paste(*form.MainBoard, "TBTCounter"), nullptr);
        form.SaveProject(Project());
        form.StartSimulation();
        form.SB_StopClick();
        // The counter's section, as the operator finds it in the file.
        const QRegularExpressionMatch found =
            QRegularExpression(R"(\[([^\]\r\n]+)\]\r\n(?:[^\[][^\r\n]*\r\n)*?Count=)").match(QString::fromLatin1(FileBytes(states)));
        ASSERT_TRUE(found.hasMatch()) << FileBytes(states).toStdString();
        section = found.captured(1);
    }
    {
        QFile file(states);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("\xEF\xBB\xBF["_utf8 + section.toLatin1() + "]\r\nCount=7\r\n[Zentrika]\r\nAutoSave=1\r\n");
    }
    TForm1& form = Create();
    ASSERT_TRUE(form.OpenProject(Project()));
    auto* counter = dynamic_cast<TCounter*>(Find<TIOBauteil>(*form.MainBoard)->PanelElement);
    ASSERT_NE(counter, nullptr);
    form.StartSimulation();
    EXPECT_EQ(counter->GetCZaehlerstand(), 7);
    form.SB_StopClick();
    EXPECT_EQ(TIniFile(QStringToAnsi(states)).ReadInteger(QStringToAnsi(section), "Count", -1), 7);
}

// A run stopped with the panel maximised or minimised writes no bounds (they
// are not the window's then): the file keeps the normal place and size an
// earlier stop wrote.
TEST_F(RunStateFileTest, AStopInAnotherWindowStateKeepsThePanelsNormalPlaceAndSize)
{
    const struct {
        const char* Name;
        Qt::WindowState State;
        Integer Stored;
    } cases[] = {{"maximised", Qt::WindowMaximized, 2}, {"minimised", Qt::WindowMinimized, 1}};
    const QRect normal(60, 90, 340, 220);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(AnsiToQString(Program() + "ANLAGE_Default.set"));
        TForm1& form = Create();
        form.show();
        TFrontplatte& panel = Panel(form);
        ASSERT_TRUE(panel.AutoSave());
        form.SaveProject(Project());
        form.StartRequest();
        panel.SetWindowBounds(normal);   // the operator moves it
        form.StopRequest();
        form.StartRequest();
        panel.setWindowState(c.State);
        form.StopRequest();
        TIniFile file(Program() + "ANLAGE_Default.set");
        EXPECT_EQ(file.ReadInteger("Zentrika", "Window state", -1), c.Stored);
        EXPECT_EQ(QRect(file.ReadInteger("Zentrika", "Left", -1), file.ReadInteger("Zentrika", "Top", -1),
                        file.ReadInteger("Zentrika", "Width", -1), file.ReadInteger("Zentrika", "Height", -1)),
                  normal);
    }
}

}   // namespace
