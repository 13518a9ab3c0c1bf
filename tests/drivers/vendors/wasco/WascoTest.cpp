// The WASCO register device on the fake "Wasco.dll": the register names, the
// boards the library reports, one transfer of the chosen width per falling
// clock edge, the record, board 0 and the library missing or incomplete.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/wasco/DLL_Wasco.h"
#include "drivers/vendors/wasco/IO_Wasco.h"
#include "platform/Stream.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using TWascoCalls = std::vector<std::string>;

// Drives the register device through a driver bench whose fake library logs the calls made to it,
// so a test reads the log as the device's whole effect on the hardware. A test picks board,
// function and register through the settings page, starts the device, moves the clock input and
// steps, then compares the log, the outputs or a saved record. The settings and the start ask the
// library themselves, so tests clear the log before the part they measure. Answers scripted for
// the fake are queued before the call that uses them.
class WascoTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }

    // Goes through the settings page with OK, as a user would, so the port has the pins of the
    // chosen function afterwards. Inputs are therefore set after this call: function 0 leaves the
    // clock as input 0, function 4 puts it at input 16.
    static void Choose(TDriverBench& bench, Integer board, Integer function, Integer registerIndex)
    {
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.Set("Board", board);
            page.Set("Funktion", function);
            page.Set("Port", registerIndex);
        });
    }
    // A name that is not in the table gives the table's size, 129, whose register number is 0. A
    // misspelled name therefore fails against the non-zero numbers expected in the name test
    // instead of reading past the end.
    static Integer RegisterIndexOf(const char* name)
    {
        const std::vector<AnsiString>& names = WascoRegisterNames();
        return Integer(std::find(names.begin(), names.end(), name) - names.begin());
    }
    // Returns a reference into the rows of the last settings page, so it is read before the page
    // is opened again. A missing caption fails the test but still yields an empty static row,
    // which keeps the reference valid while the test runs on.
    static const TSettingsRow& Row(const TDriverBench& bench, const char* caption)
    {
        for (const TSettingsRow& row : bench.LastRows)
            if (row.Caption == caption)
                return row;
        ADD_FAILURE() << "no row " << caption;
        static const TSettingsRow none{};
        return none;
    }
    // The component input of the clock: after the data pins of a write, alone for a read.
    static Integer ClockInput(TDriverBench& bench) { return bench.Device().InputCount - 1; }
};

TEST_F(WascoTest, RegisterNamesGiveTheirNumbers)
{
    EXPECT_EQ(WascoRegisterNames().size(), 129u);
    EXPECT_EQ(WascoRegisterNames()[15], "OPTO_IN_A");
    EXPECT_EQ(WascoRegisterNumber(15), 0);
    // Several names may share one number: OPT1_INT_RESET and OPTO_INT_CTRL are both 33. The list
    // position and the register number are separate things, as position 15 with number 0 shows.
    const struct {
        const char* Name;
        Integer Number;
    } cases[] = {{"OPT1_INT_RESET", 33}, {"OPTO_INT_CTRL", 33}, {"OPT0_INT_RESET", 32}, {"AD_CON_5", 14},
                 {"PIO7_CTRL", 31},      {"DAOUT16_16", 30},    {"TIMER_INT_RESET_16", 190}, {"DIGIN_RESET_32", 192}};
    for (const auto& c : cases)
        EXPECT_EQ(WascoRegisterNumber(RegisterIndexOf(c.Name)), c.Number) << c.Name;
    // One below the table, one past its last index 128, and the largest index a byte can hold.
    for (const Integer outside : {-1, 129, 255})
        EXPECT_EQ(WascoRegisterNumber(outside), 0) << outside;
}

TEST_F(WascoTest, TheBoardListIsWhatTheLibraryReportsAndTheStartOpensTheChosenBoard)
{
    TDriverBench bench("TWasco", "Wasco");
    Choose(bench, 2, 4, RegisterIndexOf("OPTO_INT_CTRL"));
    // "Kein" takes position 0, so the position in the list is the board number itself and choosing
    // 2 gives address 2.
    EXPECT_EQ(Row(bench, "Board").Items, (std::vector<AnsiString>{"Kein", "WASCO board 1", "WASCO board 2"}));
    EXPECT_EQ(Row(bench, "Funktion").Items.size(), 6u);
    EXPECT_EQ(Row(bench, "Port").Items, WascoRegisterNames());
    TIOInterface& device = bench.Device();
    EXPECT_EQ(device.Address, 2);
    EXPECT_EQ(device.InputCount, 17);   // WB0 .. WB15 and the clock
    EXPECT_EQ(device.getInputShortName(15), "WB15");
    EXPECT_EQ(device.getInputShortName(16), "|CLK");
    TFakeVendorState& fake = bench.Fake<TWascoLib>();
    fake.Calls.clear();
    bench.Start();
    // The start asks for the board's information again and opens the board by the name it gets,
    // not by its number.
    EXPECT_EQ(fake.Calls, (TWascoCalls{"wasco_getBoardInfo(2)", "wasco_openBoard(WASCO board 2)"}));
    // The handle 0x51 is the 81 that stands first in the logged transfers.
    EXPECT_EQ(WascoBoardHandles[2], 0x51);
    bench.Stop();
    EXPECT_EQ(bench.DriverMissing("Wasco"), 0);
}

// One transfer per falling clock edge: a clock held low transfers once, a
// clock toggled every step every second step; the width and direction are
// the function's.
TEST_F(WascoTest, OneTransferOfTheChosenWidthPerFallingClockEdge)
{
    // Functions 0 to 2 read and 3 to 5 write, with 8, 16 and 32 bits in each group. The written
    // numbers come from the inputs driven high: 0 and 7 give 1 + 128 = 129, 15 gives 32768, and 0
    // and 31 give 1 + 2147483648 = 2147483649, which also shows that the top bit is not taken as a
    // sign.
    const struct {
        Integer Function;
        std::vector<Integer> High;   // data inputs driven high (write functions)
        bool Toggled;
        TWascoCalls Calls;
    } cases[] = {
        {0, {}, false, {"wasco_inportB(81,33)"}},
        {0, {}, true, TWascoCalls(5, "wasco_inportB(81,33)")},
        {1, {}, false, {"wasco_inportW(81,33)"}},
        {2, {}, true, TWascoCalls(5, "wasco_inportD(81,33)")},
        {3, {0, 7}, false, {"wasco_outportB(81,33,129)"}},
        {4, {15}, true, TWascoCalls(5, "wasco_outportW(81,33,32768)")},
        {5, {0, 31}, false, {"wasco_outportD(81,33,2147483649)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Function) + (c.Toggled ? " toggled" : " low"));
        TDriverBench bench("TWasco", "Wasco");
        Choose(bench, 1, c.Function, RegisterIndexOf("OPT1_INT_RESET"));
        for (const Integer input : c.High)
            bench.SetInput(input, true);
        bench.Start();
        TFakeVendorState& fake = bench.Fake<TWascoLib>();
        fake.Calls.clear();
        // Five answers cover the five transfers of a toggled clock. They have just the lowest and
        // the highest bit of their width set, so a read that is too narrow or shifted shows up in
        // the outputs.
        for (Integer transfer = 0; transfer < 5; ++transfer) {
            bench.Script<TWascoLib>("wasco_inportB", {0x81});
            bench.Script<TWascoLib>("wasco_inportW", {0x8001});
            bench.Script<TWascoLib>("wasco_inportD", {0x80000001});
        }
        for (Integer step = 0; step < 10; ++step) {
            // A toggled clock is high on even steps and falls on steps 1, 3, 5, 7 and 9, hence
            // five transfers in ten steps. An untoggled one is low from the first step, which
            // counts as one fall.
            bench.SetInput(ClockInput(bench), c.Toggled && step % 2 == 0);
            bench.Step();
        }
        EXPECT_EQ(fake.Calls, c.Calls);
        if (c.Function < 3) {
            // 8 << 0, 1 and 2 give 8, 16 and 32 outputs; the two end bits must be at 5 V and the
            // rest at 0.
            const Integer width = 8 << c.Function;
            for (Integer bit = 0; bit < width; ++bit)
                EXPECT_EQ(bench.Device().getOutputValue(bit), bit == 0 || bit == width - 1 ? 5.0L : 0.0L) << bit;
        }
        bench.Stop();
    }
}

TEST_F(WascoTest, AClockHighAtTheStartWaitsForItsFall)
{
    TDriverBench bench("TWasco", "Wasco");
    Choose(bench, 1, 0, 15);
    bench.SetInput(ClockInput(bench), true);
    bench.Step();   // the clock pin is high before the start
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TWascoLib>();
    fake.Calls.clear();
    // A high level alone transfers nothing, however many steps pass.
    bench.Step(3);
    EXPECT_TRUE(fake.Calls.empty());
    bench.SetInput(ClockInput(bench), false);
    // Three low steps give one transfer, since the level has to rise again before the next fall.
    bench.Step(3);
    EXPECT_EQ(fake.Calls, (TWascoCalls{"wasco_inportB(81,0)"}));
    bench.Stop();
}

TEST_F(WascoTest, BoardNoneOrNotReportedOpensNothingAndTransfersNothing)
{
    for (const Integer board : {0, 3}) {
        SCOPED_TRACE(board);
        TDriverBench bench("TWasco", "Wasco");
        ASSERT_TRUE(LoadWascoDll());
        // An answer of 0 puts a board in the list. The three are used up by the settings, so board
        // 3 can be chosen there but is no longer reported when the start asks again.
        bench.Script<TWascoLib>("wasco_getBoardInfo", {0, 0, 0});   // boards 1 .. 3 in the list
        Choose(bench, board, 3, 15);
        EXPECT_EQ(bench.Device().Address, board);
        TFakeVendorState& fake = bench.Fake<TWascoLib>();
        fake.Calls.clear();
        bench.Start();
        bench.Step(4);
        bench.Stop();
        // Board 0 does not even ask the library; board 3 asks once and, not being reported, is not
        // opened.
        EXPECT_EQ(fake.Calls, board == 0 ? TWascoCalls{} : TWascoCalls{"wasco_getBoardInfo(3)"});
        EXPECT_EQ(WascoHandle(board), 0);
    }
}

TEST_F(WascoTest, ABoardNameThatFillsItsRecordEndsWithinIt)
{
    TDriverBench bench("TWasco", "Wasco");
    ASSERT_TRUE(LoadWascoDll());
    // The first board is reported and the second is not, so the list ends after one name.
    bench.Script<TWascoLib>("wasco_getBoardInfo", {0, 1});
    auto& bytes = bench.Fake<TWascoLib>().Replies["wasco_getBoardInfo.info"];
    // The record is filled to its last byte with no terminating zero. The name has to stop one
    // character short of the record's size instead of running on into whatever follows.
    bytes.assign(WascoBoardInfoSize, 'A');
    bench.Settings(TDriverBench::Cancel);
    EXPECT_EQ(Row(bench, "Board").Items,
              (std::vector<AnsiString>{"Kein", AnsiString(std::size_t(WascoBoardInfoSize - 1), 'A')}));
}

TEST_F(WascoTest, RecordRestoresFunctionAndRegisterWithTheDefaultPins)
{
    TDriverBench bench("TWasco", "Wasco");
    Choose(bench, 1, 2, 22);
    // A changed description and a changed value tell apart what reading a record rebuilds and what
    // it restores: the description returns to the default of the function, the value of 5 V is
    // kept.
    bench.Device().Ports[0]->Pins[3]->Description = "renamed";
    bench.Device().Ports[0]->Pins[3]->SetValue(5.0L);
    TDriverBench copy("TWasco", "Wasco");
    copy.ReadRecord(bench.Record());
    const TWascoFunctionPort& port = copy.DeviceAs<TWasco>().Port();
    EXPECT_EQ(port.Function, 2);
    EXPECT_EQ(port.RegisterIndex, 22);
    // Function 2 reads 32 bits, so there are 32 data pins and the clock at index 32.
    ASSERT_EQ(port.Pins.size(), 33u);
    EXPECT_EQ(port.Pins[3]->Description, "Read Bit3");
    EXPECT_EQ(port.Pins[3]->GetValue(), 5.0L);
    EXPECT_EQ(port.Pins[32]->ShortName, "|CLK");
    EXPECT_EQ(copy.Device().Address, 1);
}

// A stored function above 5 leaves only the clock pin and transfers nothing;
// a stored register index outside the table is register number 0. Both are
// kept as they are, through the settings too; a number beyond a byte is a
// damaged record.
TEST_F(WascoTest, FunctionsAndRegistersOutsideTheTablesKeepTheirHarmlessResults)
{
    const struct {
        Integer Function, Register;
        std::size_t Pins;
        TWascoCalls Calls;
    } kept[] = {
        {6, 0, 1, {}},
        {255, 15, 1, {}},
        {0, 129, 9, {"wasco_inportB(81,0)"}},
        {1, 255, 17, {"wasco_inportW(81,0)"}},
    };
    for (const auto& c : kept) {
        SCOPED_TRACE(std::to_string(c.Function) + " " + std::to_string(c.Register));
        TDriverBench bench("TWasco", "Wasco");
        Choose(bench, 1, 0, 15);
        TWascoFunctionPort& stored = bench.DeviceAs<TWasco>().Port();
        // Written straight into the port, because the settings offer no such choices. The pins of
        // this bench are not looked at; the copy builds its own from the stored function, 8 + 1 =
        // 9 for function 0 and 16 + 1 = 17 for function 1.
        stored.Function = Byte(c.Function);
        stored.RegisterIndex = Byte(c.Register);
        TDriverBench copy("TWasco", "Wasco");
        copy.ReadRecord(bench.Record());
        const TWascoFunctionPort& port = copy.DeviceAs<TWasco>().Port();
        EXPECT_EQ(port.Function, c.Function);
        EXPECT_EQ(port.RegisterIndex, c.Register);
        ASSERT_EQ(port.Pins.size(), c.Pins);
        EXPECT_EQ(port.Pins.back()->ShortName, "|CLK");
        // The settings show no choice for them and OK keeps them.
        const std::vector<Byte> record = copy.Record();
        copy.Settings(TDriverBench::Ok);
        EXPECT_EQ(port.Function, c.Function);
        EXPECT_EQ(port.RegisterIndex, c.Register);
        // Comparing the whole record shows that OK changed nothing else either.
        EXPECT_EQ(copy.Record(), record);
        copy.Start();
        TFakeVendorState& fake = copy.Fake<TWascoLib>();
        fake.Calls.clear();
        copy.SetInput(ClockInput(copy), false);
        copy.Step(3);
        EXPECT_EQ(fake.Calls, c.Calls);
        copy.Stop();
    }
    // The two integers close the record: a function or register of 256 (a
    // 16-bit integer) is refused.
    TDriverBench bench("TWasco", "Wasco");
    Choose(bench, 1, 0, 7);
    const std::vector<Byte> record = bench.Record();
    // Function 0 and register index 7, each as a type byte 0x02 followed by an 8-bit value. The
    // search takes the last match, as the same four bytes could also occur earlier in the record.
    const std::vector<Byte> tail{0x02, 0x00, 0x02, 0x07};
    const auto at = std::find_end(record.begin(), record.end(), tail.begin(), tail.end());
    ASSERT_NE(at, record.end());
    // In turn a function of 256, a register index of 256 and a function of -1. Type 0x03 is a
    // 16-bit integer with its low byte first, so 00 01 is 256; 0xFF under type 0x02 is signed and
    // therefore -1, not 255.
    for (const std::vector<Byte>& fields : {std::vector<Byte>{0x03, 0x00, 0x01, 0x02, 0x07},
                                            std::vector<Byte>{0x02, 0x00, 0x03, 0x00, 0x01},
                                            std::vector<Byte>{0x02, 0xFF, 0x02, 0x07}}) {
        std::vector<Byte> damaged(record.begin(), at);
        damaged.insert(damaged.end(), fields.begin(), fields.end());
        // The bytes around the pair stay as they were, so the refusal can come from the replaced
        // integers alone.
        damaged.insert(damaged.end(), at + std::ptrdiff_t(tail.size()), record.end());
        TDriverBench copy("TWasco", "Wasco");
        EXPECT_THROW(copy.ReadRecord(damaged), EReadError);
    }
}

TEST_F(WascoTest, WithoutTheLibraryOrAnEntryItWarnsAtSettingsAndEveryStartAndStaysInactive)
{
    // No library at all, then one that lacks an entry; both must behave alike.
    for (const char* folder : {static_cast<const char*>(nullptr), "WascoWithoutInportD"}) {
        SCOPED_TRACE(folder ? folder : "none");
        TDriverBench bench("TWasco", folder);
        bench.Settings(TDriverBench::Ok);
        EXPECT_EQ(bench.DriverMissing("Wasco"), 1);
        EXPECT_EQ(Row(bench, "Board").Items, (std::vector<AnsiString>{"Kein"}));
        // The list holds just "Kein", so a board is set directly to give the start something to
        // open.
        bench.Device().Address = 1;
        for (Integer run = 1; run <= 2; ++run) {
            bench.Start();
            bench.Step(4);
            bench.Stop();
            // The settings warned once and every start adds one, giving 2 and then 3; the steps
            // between add none.
            EXPECT_EQ(bench.DriverMissing("Wasco"), 1 + run);
        }
        // A library that lacks an entry counts as not loaded, not as partly usable.
        EXPECT_FALSE(WascoDllLoaded());
        EXPECT_EQ(WascoHandle(1), 0);
    }
}

} // namespace
