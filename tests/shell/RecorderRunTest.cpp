// A data recorder on the main window: an inverter fed back to itself clocks
// its |Add input (and drives E1, low at every falling edge), the main window starts the run, and the recorder's file in
// the program's Data folder grows by whole lines while the run goes on; the
// stop writes what was gathered.
#include "shell/ShellFixture.h"
#include "support/TestBoard.h"

#include "components/digital/BT_Gatter.h"
#include "components/system/BT_Messwertrekorder.h"
#include "panel/framework/Frontplatte.h"
#include "platform/FileHeader.h"
#include "ui/controls/UCLHiTimer.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

class RecorderRunTest : public TShellFixture {
protected:
    void TearDown() override
    {
        if (form_) {
            form_->SB_StopClick();
            Control<TUCLHiTimer>(*form_, "SimTimer")->SetEnabled(false);
        }
        TShellFixture::TearDown();
    }
};

TEST_F(RecorderRunTest, TheRecorderWritesItsFileDuringTheRun)
{
    ASSERT_TRUE(QDir(Path("")).mkpath("Data"));
    TForm1::RegisterComponentClasses();
    {
        TTestBoard test;
        auto* clock = test.Place("TBTInverter", 100, 100);
        auto* recorder = dynamic_cast<TBTMesswertRecorder*>(test.Place("TBTMesswertRecorder", 400, 100));
        ASSERT_NE(recorder, nullptr);
        recorder->FilePrefix = "Lauf";
        test.Connect(clock, 0, clock, 0);
        test.Connect(clock, 0, recorder, 0);
        test.Connect(clock, 0, recorder, 1);
        TFileStream file(QtFileName(Program() + "Lauf.prj").toStdString(), TFileMode::fmCreate);
        TWriter writer(file);
        WriteFileHeader(writer, false);
        test.Board().WriteObjects(file, writer, false);
        TFrontplatte panel;
        panel.RootDesign()->WriteToStream(file, writer);
        panel.WriteToStream(file, writer);
    }
    // The timed step (1 ms), so that the test's own loop gets its turns.
    WriteFile("Settings/SPEED.INI", "[Speed]\r\nFast=0\r\n");
    TForm1& form = Create();
    form.OpenProject(Program() + "Lauf.prj");
    form.StartRequest();
    ASSERT_TRUE(SimulationRunning);
    // Lines arrive with the 50 ms tick while the run goes on.
    QElapsedTimer patience;
    patience.start();
    while (QByteArray::fromStdString(ReadFile("Data/Lauf.TXT")).count("\r\n") < 3 && patience.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(SimulationRunning);
    const auto whole = [](const std::string& text) {
        const QRegularExpression line(QStringLiteral("^ 0000[.,]00;\\d\\d:\\d\\d:\\d\\d$"));
        const QStringList lines = QString::fromStdString(text).split(QStringLiteral("\r\n"));
        if (lines.size() < 2 || !lines.back().isEmpty())
            return false;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            if (!line.match(lines[i]).hasMatch())
                return false;
        return true;
    };
    const std::string during = ReadFile("Data/Lauf.TXT");
    EXPECT_TRUE(whole(during)) << during.substr(0, 120);
    form.StopRequest();
    const std::string after = ReadFile("Data/Lauf.TXT");
    EXPECT_TRUE(whole(after));
    EXPECT_GE(after.size(), during.size());
}

} // namespace
