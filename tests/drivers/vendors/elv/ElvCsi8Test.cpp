// The ELV CSI 8 module on the fake D2XX backend, answered by a small model of
// the module: the output frame only on a change, each reply byte taken in a
// turn of its own, the input byte of every reply form, and a module
// unplugged mid-run.
#include "drivers/vendors/VendorFamilies.h"
#include "engine/AnsiLiteral.h"
#include "drivers/vendors/elv/IO_ELV_CSI8.h"
#include "engine/Language.h"
#include "fakes/FakeD2xx.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TCalls = std::vector<std::string>;

// The module: each output frame is acknowledged with 0x04, each request
// answered with the reply set; the frames the program wrote are kept.
struct TCsi8Module {
    TFakeD2xxBoard& Board;
    TFakeBytes InputReply;
    std::vector<TFakeBytes> OutputFrames;
    std::size_t Seen = 0;

    void Answer()
    {
        // An escaped frame holds no 0x04 but its end.
        for (auto end = std::find(Board.Written.begin() + Seen, Board.Written.end(), 0x04);
             end != Board.Written.end(); end = std::find(Board.Written.begin() + Seen, Board.Written.end(), 0x04)) {
            const TFakeBytes frame(Board.Written.begin() + Seen, end + 1);
            Seen = std::size_t(end - Board.Written.begin()) + 1;
            if (frame.size() > 1 && frame[1] == 0x41) {
                OutputFrames.push_back(frame);
                Board.Reply({0x04});
            } else if (frame == TFakeBytes{0x01, 0x44, 0x45, 0x04}) {
                Board.Reply(InputReply);
            }
        }
    }
};

class ElvCsi8Test : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }

    static void ChooseBoard(TDriverBench& bench)
    {
        bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Gerät"_ansi, 1); });
    }
    void Run(TDriverBench& bench, Integer ms)
    {
        for (Integer i = 0; i < ms; ++i) {
            bench.Step();
            module.Answer();
        }
    }
    static Word InputPins(TDriverBench& bench) { return bench.DeviceAs<TELV_CSI8>().Inputs().GetPinsAsMask16(); }

    TFakeD2xx ftdi;
    TFakeD2xxBoard& board = ftdi.Attach("ELV CSI 8");
    TCsi8Module module{board, {0x01, 0x00, 0x04}};
};

TEST_F(ElvCsi8Test, StartSetsTheLineUpAndAsksForTheInputsFirst)
{
    TDriverBench bench("TELV_CSI8");
    ChooseBoard(bench);
    bench.Start();
    EXPECT_EQ(board.Calls, (TCalls{"FT_ResetDevice()", "FT_SetTimeouts(100,100)", "FT_SetBaudRate(38400)",
                                   "FT_SetDataCharacteristics(8,2,1)", "FT_Purge(2)", "FT_Purge(1)"}));
    board.Calls.clear();
    Run(bench, 11);
    // What waits is looked at (the reply wait's readiness, then what is
    // dropped) first; one byte in a write of its own.
    EXPECT_EQ(board.Calls, (TCalls{"FT_GetQueueStatus()", "FT_GetQueueStatus()", "FT_Write(01)", "FT_Write(44)",
                                   "FT_Write(45)", "FT_Write(04)"}));
    bench.Stop();
    EXPECT_EQ(ftdi.HandleFault(), "");
}

TEST_F(ElvCsi8Test, OutputFramesOnlyOnChange)
{
    const struct {
        Byte Outputs;
        TFakeBytes Frame;   // none: nothing sent
    } cases[] = {
        {0x04, {0x01, 0x41, 0x10, 0x14, 0x44, 0x04}},
        {0x04, {}},
        {0x01, {0x01, 0x41, 0x10, 0x11, 0x41, 0x04}},
        {0x50, {0x01, 0x41, 0x50, 0x10, 0x20, 0x04}},
        {0x10, {0x01, 0x41, 0x10, 0x20, 0x50, 0x04}},
        {0xFF, {0x01, 0x41, 0xFF, 0xBF, 0x04}},
        {0x00, {0x01, 0x41, 0x00, 0x40, 0x04}},
    };
    TDriverBench bench("TELV_CSI8");
    ChooseBoard(bench);
    bench.Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Outputs));
        for (Integer i = 0; i < 8; ++i)
            bench.SetInput(i, (c.Outputs >> i) & 1);
        module.OutputFrames.clear();
        // An input cycle (request, three reply bytes) and an output cycle.
        Run(bench, 200);
        EXPECT_EQ(module.OutputFrames, c.Frame.empty() ? std::vector<TFakeBytes>{} : std::vector<TFakeBytes>{c.Frame});
    }
    bench.Stop();
    EXPECT_EQ(ftdi.HandleFault(), "");
}

TEST_F(ElvCsi8Test, InputReplies)
{
    const struct {
        const char* Name;
        TFakeBytes Reply;
        Word Inputs;
    } cases[] = {
        {"input 1 escaped", {0x01, 0x10, 0x11, 0x04}, 0x01},
        {"plain", {0x01, 0x55, 0x04}, 0x55},
        {"escaped 0x04", {0x01, 0x10, 0x14, 0x04}, 0x04},
        {"escaped 0x10", {0x01, 0x10, 0x20, 0x04}, 0x10},
        {"escape before another byte", {0x01, 0x10, 0x55, 0x04}, 0x10},
        {"escape alone", {0x01, 0x10, 0x04}, 0x10},
        {"more bytes than read", {0x01, 0x81, 0x02, 0x03, 0x05, 0x06, 0x07, 0x04}, 0x81},
        {"no input byte: unchanged", {0x01, 0x04}, 0x81},
        {"none", {0x01, 0x00, 0x04}, 0x00},
    };
    TDriverBench bench("TELV_CSI8");
    ChooseBoard(bench);
    bench.Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        module.InputReply = c.Reply;
        Run(bench, 300);
        EXPECT_EQ(InputPins(bench), c.Inputs);
        // Input i+1 is the component's output 8-i-1 counted from the top.
        for (Integer i = 0; i < 8; ++i)
            EXPECT_EQ(bench.Hardware().Outputs[7 - i].Value, (c.Inputs >> i) & 1 ? 5.0L : 0.0L) << i;
    }
    bench.Stop();
}

// A turn of more than 10 ms takes what came of the reply: the step never
// waits, and the reply is read whole in the turn after it came.
TEST_F(ElvCsi8Test, AReplyIsReadInTheTurnAfterItCame)
{
    module.InputReply = {0x01, 0x10, 0x11, 0x04};
    TDriverBench bench("TELV_CSI8");
    ChooseBoard(bench);
    bench.Start();
    Run(bench, 11);
    EXPECT_EQ(board.Replies.size(), 4u);
    EXPECT_EQ(InputPins(bench), 0);
    Run(bench, 11);
    EXPECT_EQ(board.Replies.size(), 0u);
    EXPECT_EQ(InputPins(bench), 0x01);
    EXPECT_EQ(bench.IdleSteps, 0);
    bench.Stop();
}

TEST_F(ElvCsi8Test, PortsAndPinsInThreeLanguages)
{
    const struct {
        Integer Language;
        AnsiString Outputs, Output, Inputs, Input;
    } cases[] = {{0, "Ausgänge"_ansi, "Ausgang 1", "Eingänge"_ansi, "Eingang 8"},
                 {1, "Outputs", "Output 1", "Inputs", "Input 8"},
                 {2, "Sorties", "Sortie 1", "Entrées"_ansi, "Entrée 8"_ansi}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        LanguageIndex = c.Language;
        TDriverBench bench("TELV_CSI8");
        const TELV_CSI8& csi8 = bench.DeviceAs<TELV_CSI8>();
        EXPECT_EQ(csi8.Outputs().PortName, c.Outputs);
        EXPECT_EQ(csi8.Outputs().Pins[0]->Description, c.Output);
        EXPECT_EQ(csi8.Inputs().PortName, c.Inputs);
        EXPECT_EQ(csi8.Inputs().Pins[7]->Description, c.Input);
        EXPECT_EQ(bench.Device().getInputShortName(0), "OUT1");
        EXPECT_EQ(bench.Device().getOutputShortName(7), "IN8");
    }
}

TEST_F(ElvCsi8Test, UnpluggedModuleKeepsTheInputsAndOpensAgainAtTheNextStart)
{
    module.InputReply = {0x01, 0x33, 0x04};
    TDriverBench bench("TELV_CSI8");
    ChooseBoard(bench);
    bench.SetInput(0, true);
    bench.Start();
    Run(bench, 200);
    EXPECT_EQ(InputPins(bench), 0x33);
    ftdi.Unplug(0);
    bench.SetInput(1, true);
    Run(bench, 200);
    // Nothing answers: the cycle asks again, the inputs stay as last read.
    EXPECT_EQ(InputPins(bench), 0x33);
    EXPECT_TRUE(bench.Device().Running);
    bench.Stop();
    ftdi.Replug(0);
    module.InputReply = {0x01, 0x0F, 0x04};
    module.OutputFrames.clear();
    bench.Start();
    Run(bench, 200);
    EXPECT_EQ(InputPins(bench), 0x0F);
    EXPECT_EQ(module.OutputFrames, (std::vector<TFakeBytes>{{0x01, 0x41, 0x03, 0x43, 0x04}}));
    bench.Stop();
    EXPECT_EQ(ftdi.HandleLog, (TCalls{"open 1 board 0", "close 1", "open 2 board 0", "close 2"}));
    EXPECT_EQ(ftdi.HandleFault(), "");
    EXPECT_TRUE(bench.Boxes().empty());
}

} // namespace
