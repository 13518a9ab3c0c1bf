// Every module class tested on the bench: its record reads back byte for
// byte and is the device-record fuzz target's seed, a start without a port
// steps without a word, and its settings page and symbol to look at.
#include "ModuleBenchSupport.h"

#include <set>
#include <string_view>

namespace {

class ModuleBenchRowsTest : public ModuleBenchTest {};

TEST_F(ModuleBenchRowsTest, RecordsReadBackAndAreFuzzSeeds)
{
    for (const TDeviceRow* row : BenchModuleRows()) {
        SCOPED_TRACE(row->Class.Name);
        TDriverBench bench(row->Class.Name);
        EXPECT_STREQ(bench.Device().ClassName(), row->Class.Name);
        EXPECT_TRUE(bench.RecordReadsBack());
    }
    CheckDeviceRecordSeeds(BenchModuleRows());
}

TEST_F(ModuleBenchRowsTest, WithoutAPortTheDevicesStepQuietly)
{
    for (const TDeviceRow* row : BenchModuleRows()) {
        SCOPED_TRACE(row->Class.Name);
        TDriverBench bench(row->Class.Name);
        bench.Start();
        bench.Step(50);
        bench.Stop();
        EXPECT_TRUE(bench.Boxes().empty());
    }
}

TEST_F(ModuleBenchRowsTest, EachRowSetsItsLineWhenItTakesANumber)
{
    struct TLineCase {
        const char* Class;
        Cardinal Baud;
        TStopBits Stop;
        bool Multimeter;   // DTR on
        Integer Timeouts;
    };
    const TLineCase cases[] = {
        {"TAD210", 38400, TStopBits::_1, false, 1000},         {"TWR64", 9600, TStopBits::_1, false, 1000},
        {"TRD30", 9600, TStopBits::_1, false, 1000},           {"TRelInt", 9600, TStopBits::_2, false, 1000},
        {"TIR365RF", 2400, TStopBits::_1, false, 1000},        {"TPSVC", 2400, TStopBits::_1, false, 1000},
        {"THTronic_BT_Modul", 9600, TStopBits::_1, false, 3000}, {"THTronic_HB627", 9600, TStopBits::_1, false, 3000},
        {"THTronic_HB628", 9600, TStopBits::_1, false, 3000},  {"TELV_SLA1", 9600, TStopBits::_1, true, 1000},
        {"TBK1856D", 9600, TStopBits::_1, true, 1000},         {"TChromoFlex", 9600, TStopBits::_1, false, 1000},
        {"TIBP", 9600, TStopBits::_1, false, 1000},            {"TUserInterface", 9600, TStopBits::_1, false, 1000},
        {"TDLP_IO8", 115200, TStopBits::_1, false, 1000},      {"TDLP_IOR4", 9600, TStopBits::_1, false, 1000},
    };
    // Every family on the bench has its line row, but the panel meters: their
    // line is their model's meter row, checked with the meters.
    const std::set<std::string_view> meterLines = {"TPCEInterface", "TTrumeter"};
    std::vector<const TDeviceRow*> rows = BenchModuleRows();
    std::erase_if(rows, [&](const TDeviceRow* row) { return meterLines.count(row->Class.Name) != 0; });
    for (const auto& [row, c] : CasesOfRows(rows, std::span<const TLineCase>(cases))) {
        SCOPED_TRACE(c->Class);
        TDriverBench bench(c->Class);
        auto& device = dynamic_cast<TSerialInterface&>(bench.Device());
        device.SetComPort(20);
        const TCate& comm = device.GetComm();
        EXPECT_EQ(BaudRateTable[comm.BaudRate()], c->Baud);
        EXPECT_EQ(comm.Databits(), TDataBits::_8);
        EXPECT_EQ(comm.Parity(), TParity::None);
        EXPECT_EQ(comm.Stopbits(), c->Stop);
        EXPECT_EQ(comm.Multimeter(), c->Multimeter);
        EXPECT_EQ(comm.ReadTimeout, c->Timeouts);
        EXPECT_EQ(comm.WriteTimeout, c->Timeouts);
    }
}

TEST_F(ModuleBenchRowsTest, SettingsAndSymbolsToLookAt)
{
    if (!LookAtRows(BenchModuleRows()))
        GTEST_SKIP() << "ZK_LOOK_DIR not set";
}

} // namespace
