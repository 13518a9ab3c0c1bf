// The ELV UIO88 on the fake D2XX layer: output bytes framed and escaped,
// input replies read a byte per turn, turns that wait without sending, the
// module found again by its place when its serial number is gone, and the
// module unplugged mid-run.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/elv/IO_UIO88.h"
#include "fakes/FakeD2xx.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char* const Module = "ELV USB-I/O-Interface";
const TFakeBytes InputRequest = {0x02, 0x49, 0x03};

class UIO88Test : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }

    static TUIO88& Uio88(TDriverBench& bench) { return bench.DeviceAs<TUIO88>(); }
    static void Choose(TDriverBench& bench, Integer entry)
    {
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set("Ger\xE4t", entry); });
    }
    static std::vector<std::string> Writes(const TFakeD2xxBoard& board)
    {
        std::vector<std::string> writes;
        std::copy_if(board.Calls.begin(), board.Calls.end(), std::back_inserter(writes),
                     [](const std::string& call) { return call.rfind("FT_Write(", 0) == 0; });
        return writes;
    }
};

TEST_F(UIO88Test, OpensTheChosenModuleBySerialNumberWithItsLine)
{
    TFakeD2xx ftdi;
    ftdi.Attach("USB <-> Serial", "X0");
    ftdi.Attach(Module, "U1");
    TFakeD2xxBoard& board = ftdi.Attach(Module, "U2");
    TDriverBench bench("TUIO88");
    Choose(bench, 2);
    EXPECT_EQ(bench.LastRows[0].Items, (std::vector<AnsiString>{"Kein", "ELV - UIO88 #1", "ELV - UIO88 #2"}));
    EXPECT_EQ(Uio88(bench).PreferedSerialNo, "U2");
    EXPECT_EQ(bench.Device().getInputShortName(0), "DO0");
    EXPECT_EQ(bench.Device().getOutputShortName(0), "DI0");
    bench.Start();
    EXPECT_EQ(ftdi.HandleLog, (std::vector<std::string>{"open 1 board 2"}));
    EXPECT_EQ(board.BaudRate, 9600u);
    EXPECT_EQ(board.Parity, FT_PARITY_EVEN);
    EXPECT_EQ(board.Flow, FT_FLOW_NONE);
    EXPECT_EQ(board.ReadTimeout, 1u);
    // The first turn is the inputs'.
    bench.Step();
    EXPECT_EQ(board.Written, InputRequest);
    bench.Stop();
    EXPECT_EQ(ftdi.HandleFault(), "");

    TDriverBench copy("TUIO88");
    copy.ReadRecord(bench.Record());
    EXPECT_EQ(Uio88(copy).PreferedSerialNo, "U2");
    EXPECT_TRUE(bench.RecordReadsBack());
}

TEST_F(UIO88Test, OutputBytesAreFramedAndEscaped)
{
    const struct {
        Byte Data;
        const char* Frame;
    } cases[] = {
        {0x41, "FT_Write(02 6F 41 03)"},
        {0x03, "FT_Write(02 6F 05 13 03)"},
        {0x02, "FT_Write(02 6F 05 12 03)"},
        {0x05, "FT_Write(02 6F 05 15 03)"},
        {0xFF, "FT_Write(02 6F FF 03)"},
    };
    TFakeD2xx ftdi;
    TFakeD2xxBoard& board = ftdi.Attach(Module, "U1");
    TDriverBench bench("TUIO88");
    Choose(bench, 1);
    bench.Start();
    bench.Step();
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Data));
        for (Integer bit = 0; bit < 8; ++bit)
            bench.SetInput(bit, (c.Data >> bit) & 1);
        board.Calls.clear();
        bench.Step(2);
        EXPECT_EQ(Writes(board), (std::vector<std::string>{c.Frame}));
    }
    bench.Stop();
}

TEST_F(UIO88Test, InputRepliesAreReadWholeAtTheNextInputTurn)
{
    const struct {
        TFakeBytes Reply;
        Word Inputs;
    } cases[] = {
        {{0x02, 0x49, 0x41, 0x03}, 0x41},
        {{0x02, 0x49, 0x05, 0x15, 0x03}, 0x05},
        {{0x02, 0x49, 0x05, 0x12, 0x03}, 0x02},
        {{0x02, 0x49, 0x05, 0x20, 0x03}, 0x00},
        // Bytes ahead of the frame belong to none.
        {{0x49, 0x7F, 0x02, 0x49, 0x80, 0x03}, 0x80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Reply));
        TFakeD2xx ftdi;
        TFakeD2xxBoard& board = ftdi.Attach(Module, "U1");
        board.Answer(InputRequest, c.Reply);
        TDriverBench bench("TUIO88");
        Choose(bench, 1);
        Uio88(bench).InPort().SetPinsFromMask16(0xAA);
        bench.Start();
        // The request, the output port's turn, then the reply whole.
        bench.Step(3);
        EXPECT_EQ(Uio88(bench).InPort().GetPinsAsMask16(), c.Inputs);
        EXPECT_FALSE(Uio88(bench).InPort().ReplyWait.Awaiting());
        // The component's last output is DI0.
        EXPECT_EQ(bench.Hardware().Outputs[7].Value, (c.Inputs & 1) ? 5.0L : 0.0L);
        board.Calls.clear();
        bench.Step(2);
        EXPECT_EQ(Writes(board), (std::vector<std::string>{"FT_Write(02 49 03)"}));
        bench.Stop();
    }
}

// A reply without its data byte answers nothing: the request stays open and
// the next frame answers it.
TEST_F(UIO88Test, MalformedReplyLeavesTheRequestOpen)
{
    TFakeD2xx ftdi;
    TFakeD2xxBoard& board = ftdi.Attach(Module, "U1");
    TDriverBench bench("TUIO88");
    Choose(bench, 1);
    bench.Start();
    bench.Step();
    board.Reply({0x02, 0x49, 0x03});
    bench.Step(2);
    EXPECT_TRUE(Uio88(bench).InPort().ReplyWait.Awaiting());
    board.Reply({0x02, 0x49, 0x21, 0x03});
    bench.Step(2);
    EXPECT_EQ(Uio88(bench).InPort().GetPinsAsMask16(), 0x21);
    EXPECT_EQ(Writes(board), (std::vector<std::string>{"FT_Write(02 49 03)"}));
    bench.Stop();
}

TEST_F(UIO88Test, UnchangedOutputsSendNothingButTheTurnStillWaits)
{
    TFakeD2xx ftdi;
    TFakeD2xxBoard& board = ftdi.Attach(Module, "U1");
    TDriverBench bench("TUIO88");
    Choose(bench, 1);
    bench.Start();
    bench.Step();
    const Integer idle = bench.IdleSteps;
    board.Calls.clear();
    bench.Step();
    EXPECT_TRUE(board.Calls.empty());
    EXPECT_GE(bench.IdleSteps - idle, 10);
    bench.Stop();
}

// Two modules plugged in the other order since the choice: an OK without a
// change keeps the module chosen, which the next run drives; choosing a
// place anew takes the module that sits there now.
TEST_F(UIO88Test, AnOkWithoutAChangeKeepsTheChosenModuleWhateverItsPlaceNow)
{
    TFakeD2xx ftdi;
    ftdi.Attach(Module, "U1");
    TFakeD2xxBoard& second = ftdi.Attach(Module, "U2");
    TDriverBench bench("TUIO88");
    Choose(bench, 2);
    EXPECT_EQ(Uio88(bench).PreferedSerialNo, "U2");
    const std::vector<Byte> chosen = bench.Record();
    // Plugged in again: U2 is #1 now, U1 #2.
    ftdi.Unplug(0);
    ftdi.Replug(0);
    EXPECT_EQ(bench.Settings(TDriverBench::Ok), mrOk);
    EXPECT_EQ(Uio88(bench).PreferedSerialNo, "U2");
    EXPECT_EQ(bench.Record(), chosen);
    bench.Start();
    EXPECT_EQ(ftdi.HandleLog, (std::vector<std::string>{"open 1 board 1"}));
    bench.Step();
    EXPECT_EQ(second.Written, InputRequest);
    bench.Stop();
    Choose(bench, 1);
    Choose(bench, 2);
    EXPECT_EQ(Uio88(bench).PreferedSerialNo, "U1");
    EXPECT_EQ(ftdi.HandleFault(), "");
}

TEST_F(UIO88Test, ReplacedModuleIsFoundByItsPlaceAndRemembered)
{
    TFakeD2xx ftdi;
    ftdi.Attach(Module, "OLD");
    TDriverBench bench("TUIO88");
    Choose(bench, 1);
    EXPECT_EQ(Uio88(bench).PreferedSerialNo, "OLD");
    ftdi.Unplug(0);
    TFakeD2xxBoard& replacement = ftdi.Attach(Module, "NEW");
    bench.Start();
    EXPECT_EQ(ftdi.HandleLog, (std::vector<std::string>{"open 1 board 1"}));
    EXPECT_EQ(Uio88(bench).PreferedSerialNo, "NEW");
    bench.Step();
    EXPECT_EQ(replacement.Written, InputRequest);
    bench.Stop();
    EXPECT_EQ(ftdi.HandleFault(), "");
}

// A sheet closed untouched keeps the module remembered, also where another
// now sits at its place (the start finds a replaced one there); a number
// beyond the list (a module not plugged in) shows "Kein" and stays, through
// OK and Cancel.
TEST_F(UIO88Test, AnUntouchedSheetKeepsTheRememberedModuleAndANumberBeyond)
{
    const struct {
        const char* Name;
        Integer Stored;
        TDriverBench::TButton Button;
        Integer Shown;
        Integer Address;
        const char* Remembered;
    } cases[] = {
        {"module replaced, OK", 1, TDriverBench::Ok, 1, 1, "OLD"},
        {"number beyond, OK", 3, TDriverBench::Ok, 0, 3, "OLD"},
        {"number beyond, Cancel", 3, TDriverBench::Cancel, 0, 3, "OLD"},
        {"none chosen, OK", 0, TDriverBench::Ok, 0, 0, "OLD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeD2xx ftdi;
        ftdi.Attach(Module, "NEW");
        TDriverBench bench("TUIO88");
        Uio88(bench).PreferedSerialNo = "OLD";
        bench.Device().Address = c.Stored;
        bench.Settings(c.Button);
        ASSERT_FALSE(bench.LastRows.empty());
        EXPECT_EQ(bench.LastRows[0].Items, (std::vector<AnsiString>{"Kein", "ELV - UIO88 #1"}));
        EXPECT_EQ(bench.LastRows[0].Value, c.Shown);
        EXPECT_EQ(bench.Device().Address, c.Address);
        EXPECT_EQ(Uio88(bench).PreferedSerialNo, c.Remembered);
    }
}

TEST_F(UIO88Test, UnpluggedMidRunKeepsItsPinsAndReopensAtTheNextStart)
{
    TFakeD2xx ftdi;
    TFakeD2xxBoard& board = ftdi.Attach(Module, "U1");
    board.Answer(InputRequest, {0x02, 0x49, 0x0F, 0x03});
    TDriverBench bench("TUIO88");
    Choose(bench, 1);
    bench.Start();
    bench.Step(9);
    EXPECT_EQ(Uio88(bench).InPort().GetPinsAsMask16(), 0x0F);
    ftdi.Unplug(0);
    bench.SetInput(0, true);
    bench.Step(10);
    EXPECT_EQ(Uio88(bench).InPort().GetPinsAsMask16(), 0x0F);
    bench.Stop();
    ftdi.Replug(0);
    board.Calls.clear();
    bench.Start();
    bench.Step(9);
    bench.Stop();
    // The output byte that never went out goes out now.
    const std::vector<std::string> writes = Writes(board);
    EXPECT_NE(std::find(writes.begin(), writes.end(), "FT_Write(02 6F 01 03)"), writes.end());
    EXPECT_EQ(ftdi.HandleLog, (std::vector<std::string>{"open 1 board 0", "close 1", "open 2 board 0", "close 2"}));
    EXPECT_EQ(ftdi.HandleFault(), "");
    // Its requests unanswered while it was gone: told once at most.
    EXPECT_LE(bench.Boxes().size(), 1u);
}

// Without the library the module stays inactive, without a warning.
TEST_F(UIO88Test, MissingLibraryLeavesTheDeviceInactiveWithoutAWord)
{
    TFakeD2xx ftdi;
    ftdi.Missing = true;
    ftdi.Attach(Module, "U1");
    TDriverBench bench("TUIO88");
    bench.Settings(TDriverBench::Cancel);
    EXPECT_EQ(bench.LastRows[0].Items, (std::vector<AnsiString>{"Kein"}));
    Uio88(bench).Address = 1;
    Uio88(bench).PreferedSerialNo = "U1";
    bench.Start();
    bench.Step(4);
    bench.Stop();
    EXPECT_TRUE(ftdi.HandleLog.empty());
    EXPECT_TRUE(bench.Boxes().empty());
    EXPECT_EQ(bench.DriverMissing("ELV-UIO88"), 0);
}

} // namespace
