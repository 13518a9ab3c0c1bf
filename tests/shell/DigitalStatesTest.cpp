// The retained states of the flip-flops and monoflops in the project's
// run-state file, through the main window's save at the stop and load at
// the start.
#include "shell/ShellFixture.h"

#include "components/digital/BT_FlipFlop.h"
#include "components/digital/BT_MonoFlop.h"
#include "engine/Globals.h"
#include "engine/Platine.h"
#include "platform/IniFile.h"
#include "project/RunStateFile.h"

namespace {

using DigitalStatesTest = TShellFixture;

// Runs one flip-flop and one monoflop through a save, a stop, a new start and a load, on the same
// board throughout. Q and Triggered are set to the opposite of what PrepareSimulation gives them,
// so only the load can account for the values seen at the end. The file's text is checked in
// between, which pins its section and key names.
TEST_F(DigitalStatesTest, FlipFlopsAndMonoflopsKeepTheirStatesInTheProjectsStateFile)
{
    TForm1::RegisterComponentClasses();
    TForm1& form = Create();
    TPlatine& board = *form.MainBoard;
    auto* jk = static_cast<TBTJKFF*>(CreateComponent("TBTJKFF"));
    auto* mono = static_cast<TBTMonoFlop*>(CreateComponent("TBTMonoFlop"));
    board.InsertObject(jk);
    board.InsertObject(mono);
    const AnsiString project = Program() + "Zaehler.prj";

    board.PrepareSimulation();
    jk->Q = false;
    jk->Master = true;   // the J latch
    mono->Triggered = true;
    SaveRunState(*form.MainBoard, nullptr, project);
    board.StopSimulation();

    TIniFile file(Program() + "ZAEHLER_Default.set");
    // The whole list is compared, so an extra section or another order fails too.
    EXPECT_EQ(file.ReadSections(), (std::vector<AnsiString>{"MAIN.JK1", "MAIN.MF1"}));
    EXPECT_EQ(file.ReadString("MAIN.JK1", "Q", "?"), "0");
    EXPECT_EQ(file.ReadString("MAIN.JK1", "J1internal", "?"), "1");
    EXPECT_EQ(file.ReadString("MAIN.JK1", "K1internal", "?"), "0");
    EXPECT_EQ(file.ReadString("MAIN.MF1", "Triggered", "?"), "1");

    board.PrepareSimulation();
    // The second start has put back Q = true and Triggered = false, so nothing is left over from
    // the first run.
    EXPECT_TRUE(jk->Q);
    EXPECT_FALSE(mono->Triggered);
    TRunStateFile states(project, *form.MainBoard, nullptr);
    form.MainBoard->LoadComponentStates(states, 0);
    EXPECT_FALSE(jk->Q);
    EXPECT_TRUE(jk->Master);
    // No Step runs after the load, so the load itself has to bring the output pins in line with
    // the states.
    EXPECT_EQ(jk->Outputs[1].Value, LowLevel);
    EXPECT_TRUE(mono->Triggered);
    EXPECT_EQ(mono->Outputs[1].Value, HighLevel);
    board.StopSimulation();
}

} // namespace
