// The IO-Warrior chips on the fake "iowkit.dll": the chips the library opens
// and lists, the report of each product id (written on change or in every
// step, read from the second step of a run), device number 0 and a number
// without a chip, a chip unplugged during the run, the library missing.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/iowarrior/DLL_IOWKit.h"
#include "drivers/vendors/iowarrior/IO_IOWarrior.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using TIowCalls = std::vector<std::string>;

class IOWarriorTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }

    static TWarrior& Chip(TDriverBench& bench) { return bench.DeviceAs<TWarrior>(); }
    // The chips attached, by product id in the library's order (0: unplugged).
    static void Attach(TDriverBench& bench, std::deque<std::int64_t> products)
    {
        bench.Fake<TIOWKit>().Replies["devices"] = std::move(products);
    }
    static void Choose(TDriverBench& bench, Integer number)
    {
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set("Gerät"_ansi, number); });
    }
    // Sets the component input that feeds the device pin of that short name.
    static void SetPin(TDriverBench& bench, const AnsiString& shortName, bool high)
    {
        bench.SetInput(InputNamed(bench.Device(), shortName), high);
    }
    // The settings page's device row, as last shown.
    static const TSettingsRow& DeviceList(const TDriverBench& bench)
    {
        static const TSettingsRow none;
        for (const TSettingsRow& row : bench.LastRows)
            if (row.Kind == TSettingsRow::TKind::Combo)
                return row;
        ADD_FAILURE() << "no device row";
        return none;
    }
    static Word ReadByte(TDriverBench& bench, Integer port) { return Chip(bench).ReadPort(port).GetPinsAsMask16(); }
};

TEST_F(IOWarriorTest, PortsAndPinsOfBothChipRows)
{
    const struct {
        const char* Class;
        const char* Name;
        Integer Ports;
    } cases[] = {{"TWarrior", "CodeMercs\rIO-Warrior 24/40", 4}, {"TWarrior56", "CodeMercs\rIO-Warrior 56", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        TDriverBench bench(c.Class, "iowkit");
        TWarrior& chip = Chip(bench);
        EXPECT_EQ(chip.PortName, c.Name);
        EXPECT_EQ(chip.BiboName(), c.Name);
        EXPECT_EQ(chip.Praefix(), "IOW-");
        EXPECT_EQ(chip.Ports.size(), std::size_t(2 * c.Ports));
        EXPECT_EQ(chip.InputCount, 8 * c.Ports);
        EXPECT_EQ(bench.Hardware().OutputCount, 8 * c.Ports);
        const std::string last = std::to_string(c.Ports - 1);
        EXPECT_EQ(chip.WritePort(c.Ports - 1).PortName, "Port " + last + " (Write)");
        EXPECT_EQ(chip.ReadPort(c.Ports - 1).PortName, "Port " + last + " (Read)");
        EXPECT_EQ(chip.ReadPort(c.Ports - 1).Pins[7]->Description, "Port " + last + " Bit 7");
        EXPECT_EQ(chip.getInputShortName(0), "W0.0");
        EXPECT_EQ(chip.getInputShortName(8 * c.Ports - 1), "W" + last + ".7");
        EXPECT_EQ(chip.getOutputShortName(0), "R0.0");
        EXPECT_EQ(chip.getOutputShortName(8 * c.Ports - 1), "R" + last + ".7");
        Choose(bench, 1);
        EXPECT_TRUE(bench.RecordReadsBack());
    }
}

TEST_F(IOWarriorTest, DeviceListInThreeLanguagesAndAStoredNumberBeyondIt)
{
    const struct {
        Integer Language;
        AnsiString None;
        AnsiString Device;
    } cases[] = {{0, "Kein", "Gerät"_ansi}, {1, "None", "Device"}, {2, "Aucun", "Appareil"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        LanguageIndex = c.Language;
        TDriverBench bench("TWarrior", "iowkit");
        Attach(bench, {0x1501, 0x1500});
        Chip(bench).Address = 3;
        bench.Settings(TDriverBench::Cancel);
        EXPECT_EQ(DeviceList(bench).Caption, c.Device);
        EXPECT_EQ(DeviceList(bench).Items, (std::vector<AnsiString>{c.None, "IO-Warrior #1", "IO-Warrior #2"}));
        EXPECT_EQ(DeviceList(bench).Value, 0);
        EXPECT_EQ(Chip(bench).Address, 3);
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set(c.Device, 2); });
        EXPECT_EQ(Chip(bench).Address, 2);
        EXPECT_EQ(bench.DriverMissing(Chip(bench).PortName), 0);
    }
}

TEST_F(IOWarriorTest, LibraryOpensTheChipsOnceWhenTheFirstDeviceIsPlaced)
{
    TDriverBench bench("TWarrior", "iowkit");
    TDriverBench second("TWarrior56", "iowkit");
    Choose(bench, 1);
    bench.Start();
    bench.Stop();
    EXPECT_EQ(bench.Fake<TIOWKit>().CallsOf("IowKitOpenDevice"), (TIowCalls{"IowKitOpenDevice()"}));
    EXPECT_TRUE(bench.Fake<TIOWKit>().CallsOf("IowKitCloseDevice").empty());
}

// IO-Warrior 24: bit 0 of write port 0 and bit 7 of write port 1 make the
// report 00 01 80; an unchanged report is not written again, and the first
// step of a run reads nothing.
TEST_F(IOWarriorTest, IOWarrior24WritesOnChangeAndReadsFromTheSecondStep)
{
    TDriverBench bench("TWarrior", "iowkit");
    Choose(bench, 1);
    TFakeVendorState& fake = bench.Fake<TIOWKit>();
    fake.Calls.clear();
    bench.Watched = &fake;
    SetPin(bench, "W0.0", true);
    SetPin(bench, "W1.7", true);
    bench.Start();
    EXPECT_EQ(fake.Calls, (TIowCalls{"IowKitGetDeviceHandle(1)", "IowKitGetProductId(1)", "IowKitSetTimeout(1,1000)"}));
    fake.Calls.clear();
    bench.Step();
    EXPECT_EQ(fake.Calls, (TIowCalls{"IowKitWrite(1,0,000180,3)"}));
    fake.Calls.clear();
    bench.Script<TIOWKit>("IowKitReadNonBlocking.report", {0x00, 0x81, 0x02});
    bench.Step();
    EXPECT_EQ(fake.Calls, (TIowCalls{"IowKitReadNonBlocking(1,0,3)"}));
    EXPECT_EQ(ReadByte(bench, 0), 0x81);
    EXPECT_EQ(ReadByte(bench, 1), 0x02);
    // No report waiting: the inputs stay.
    bench.Step();
    EXPECT_EQ(ReadByte(bench, 0), 0x81);
    SetPin(bench, "W1.7", false);
    fake.Calls.clear();
    bench.Step();
    EXPECT_EQ(fake.Calls, (TIowCalls{"IowKitWrite(1,0,000100,3)", "IowKitReadNonBlocking(1,0,3)"}));
    // Every transfer pauses 10 ms while the circuit steps, none inside another.
    EXPECT_GE(bench.IdleSteps, 40);
    EXPECT_EQ(bench.Reentries, 0);
    bench.Stop();
    // A new run writes its first report whatever was written before.
    fake.Calls.clear();
    bench.Start();
    bench.Step();
    EXPECT_EQ(fake.CallsOf("IowKitWrite"), (TIowCalls{"IowKitWrite(1,0,000100,3)"}));
    EXPECT_TRUE(fake.CallsOf("IowKitReadNonBlocking").empty());
    bench.Stop();
    EXPECT_TRUE(bench.Boxes().empty());
}

// Each chip row knows its product ids; the report carries as many ports as
// the chip has, the 56 is written in every step and read from the first,
// a chip the row does not know transfers nothing.
TEST_F(IOWarriorTest, ReportOfEachProductId)
{
    const struct {
        const char* Class;
        std::int64_t Product;
        std::vector<std::string> Writes;   // in three steps
        Integer Reads;
        Integer Ports;                     // read ports the report fills
        bool Pauses;
    } cases[] = {
        {"TWarrior", 0x1500, {"0001020408"}, 2, 4, true},
        {"TWarrior", 0x1501, {"000102"}, 2, 2, true},
        {"TWarrior", 0x1511, {"000102"}, 2, 2, true},
        {"TWarrior", 0x1512, {"000102"}, 2, 2, true},
        {"TWarrior56", 0x1503, {"0001020408102040", "0001020408102040", "0001020408102040"}, 3, 7, true},
        {"TWarrior", 0x1503, {}, 0, 0, true},
        {"TWarrior", 0x1234, {}, 0, 0, true},
        {"TWarrior56", 0x1500, {}, 0, 0, false},
        {"TWarrior56", 0x1501, {}, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Class << " " << std::hex << c.Product);
        TDriverBench bench(c.Class, "iowkit");
        Attach(bench, {c.Product});
        Choose(bench, 1);
        const Integer ports = Integer(Chip(bench).Ports.size() / 2);
        for (Integer n = 0; n < ports; ++n)
            SetPin(bench, "W" + std::to_string(n) + "." + std::to_string(n), true);
        bench.Start();
        EXPECT_EQ(Chip(bench).ProductId, c.Product);
        TFakeVendorState& fake = bench.Fake<TIOWKit>();
        fake.Calls.clear();
        // Every read finds a report of 0x11, 0x22 ... in its ports' bytes.
        for (Integer step = 0; step < 3; ++step) {
            bench.Script<TIOWKit>("IowKitReadNonBlocking.report", {0});
            for (Integer n = 0; n < c.Ports; ++n)
                bench.Script<TIOWKit>("IowKitReadNonBlocking.report", {0x11 * (n + 1)});
        }
        bench.Step(3);
        std::vector<std::string> writes;
        for (const std::string& write : fake.CallsOf("IowKitWrite"))
            writes.push_back(write.substr(16, write.find(',', 16) - 16));
        EXPECT_EQ(writes, c.Writes);
        EXPECT_EQ(Integer(fake.CallsOf("IowKitReadNonBlocking").size()), c.Reads);
        for (Integer n = 0; n < ports; ++n)
            EXPECT_EQ(ReadByte(bench, n), n < c.Ports ? 0x11 * (n + 1) : 0) << n;
        EXPECT_EQ(bench.IdleSteps > 0, c.Pauses);
        EXPECT_EQ(bench.Reentries, 0);
        bench.Stop();
    }
}

// Number 0 is "Kein": the library is not asked for a chip, whatever it would
// answer; a number without a chip gets no handle and is asked nothing more.
// Both runs go on without a transfer and without a word.
TEST_F(IOWarriorTest, DeviceNumberZeroOrWithoutAChipOpensNothing)
{
    for (const Integer number : {0, 3}) {
        SCOPED_TRACE(number);
        TDriverBench bench("TWarrior", "iowkit");
        Attach(bench, {0x1501, 0x1500});
        Chip(bench).Address = number;
        TFakeVendorState& fake = bench.Fake<TIOWKit>();
        fake.Calls.clear();
        SetPin(bench, "W0.0", true);
        bench.Script<TIOWKit>("IowKitReadNonBlocking.report", {0, 0xFF, 0xFF});
        bench.Start();
        bench.Step(3);
        bench.Stop();
        EXPECT_EQ(fake.Calls, number ? TIowCalls{"IowKitGetDeviceHandle(3)"} : TIowCalls{});
        EXPECT_EQ(Chip(bench).DeviceHandle, nullptr);
        EXPECT_EQ(ReadByte(bench, 0), 0);
        EXPECT_TRUE(bench.Boxes().empty());
    }
}

// A chip pulled out during the run takes no report: the outputs are written
// again in every step until one is taken, the inputs keep their last values,
// and the run goes on without a word.
TEST_F(IOWarriorTest, ChipUnpluggedDuringTheRun)
{
    TDriverBench bench("TWarrior", "iowkit");
    Attach(bench, {0x1500});
    Choose(bench, 1);
    TFakeVendorState& fake = bench.Fake<TIOWKit>();
    bench.Start();
    bench.Script<TIOWKit>("IowKitReadNonBlocking.report", {0, 0x0F, 0, 0, 0xF0});
    bench.Step(2);
    EXPECT_EQ(ReadByte(bench, 0), 0x0F);
    Attach(bench, {0});
    SetPin(bench, "W2.1", true);
    fake.Calls.clear();
    bench.Script<TIOWKit>("IowKitReadNonBlocking.report", {0, 0xFF, 0xFF, 0xFF, 0xFF});
    const Integer idle = bench.IdleSteps;
    bench.Step(3);
    const std::string write = "IowKitWrite(1,0,0000000200,5)";
    const std::string read = "IowKitReadNonBlocking(1,0,5)";
    EXPECT_EQ(fake.Calls, (TIowCalls{write, read, write, read, write, read}));
    EXPECT_EQ(ReadByte(bench, 0), 0x0F);
    EXPECT_EQ(ReadByte(bench, 3), 0xF0);
    EXPECT_GE(bench.IdleSteps - idle, 30);
    // Plugged in again, the chip takes the report once and answers.
    Attach(bench, {0x1500});
    fake.Calls.clear();
    bench.Step(2);
    EXPECT_EQ(fake.Calls, (TIowCalls{write, read, read}));
    EXPECT_EQ(ReadByte(bench, 0), 0xFF);
    bench.Stop();
    EXPECT_TRUE(bench.Boxes().empty());
}

// A report shorter than the chip's fills the ports whose bytes it holds; a
// count larger than the report reads no byte past it.
TEST_F(IOWarriorTest, ShortReportFillsOnlyItsPorts)
{
    TDriverBench bench("TWarrior", "iowkit");
    Attach(bench, {0x1500});
    Choose(bench, 1);
    bench.Start();
    bench.Step();
    bench.Script<TIOWKit>("IowKitReadNonBlocking.report", {0, 0x01, 0x02});
    bench.Step();
    EXPECT_EQ(ReadByte(bench, 0), 0x01);
    EXPECT_EQ(ReadByte(bench, 1), 0x02);
    EXPECT_EQ(ReadByte(bench, 2), 0);
    bench.Script<TIOWKit>("IowKitReadNonBlocking.report", {0, 0x10, 0x20, 0x30, 0x40});
    bench.Script<TIOWKit>("IowKitReadNonBlocking", {64});
    bench.Step();
    EXPECT_EQ(ReadByte(bench, 3), 0x40);
    bench.Stop();
}

TEST_F(IOWarriorTest, MissingLibraryWarnsAtTheFirstSettingsAndEveryStart)
{
    TDriverBench bench("TWarrior");
    const AnsiString name = Chip(bench).PortName;
    bench.Settings(TDriverBench::Cancel);
    EXPECT_EQ(DeviceList(bench).Items, (std::vector<AnsiString>{"Kein"}));
    bench.Settings(TDriverBench::Cancel);
    EXPECT_EQ(bench.DriverMissing(name), 1);
    Chip(bench).Address = 1;
    for (Integer run = 1; run <= 2; ++run) {
        bench.Start();
        EXPECT_EQ(bench.DriverMissing(name), 1 + run);
        EXPECT_FALSE(Chip(bench).Running);
        bench.Step(3);
        EXPECT_EQ(bench.IdleSteps, 0);
        bench.Stop();
    }
    EXPECT_FALSE(TIOWKit::Loaded());
}

} // namespace
