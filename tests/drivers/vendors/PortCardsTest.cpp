// Every card on direct port I/O with an address below 00FF, where the PC's
// DMA, interrupt and timer controllers live: a start, steps and settings
// confirmed during the run claim nothing, open no port library, warn of
// nothing and touch no port, not even with a control word.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/VendorFamilies.h"
#include "engine/Globals.h"
#include "fakes/FakePortSpace.h"
#include "platform/PortIO.h"
#include "platform/ShellExecute.h"
#include "support/AllocationCount.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

TEST(PortCardsTest, AnAddressBelowTheCardsRangeTouchesNoPort)
{
    TDriverBench::RegisterRows(DaqDeviceRows());
    TDriverBench::RegisterRows(VendorDeviceRows());
    for (const char* name : {"T8255Interface", "TPIO32", "TPCIAnalogkarte", "TPCIDigitalkarte", "TAD12LC", "TADGVT",
                             "TADA8", "TADA162", "TOpto3", "TDAC4", "TCounter1", "TDAC416", "TSerai18", "TSerai610",
                             "TSerai812", "T8KanalInterface", "TADS12", "TWatchdogRel", "TELVAnalyser", "TCSI7001"}) {
        for (const Integer address : {0x001, 0x020, 0x040, 0x0FD, 0x0FE}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(address));
            TFakePortSpaceScope ports;
            TDriverBench bench(name);
            bench.Device().Address = address;
            bench.Device().updatePorts();
            for (Integer i = 0; i < bench.Device().InputCount; ++i)
                bench.SetInput(i, true);
            bench.Start();
            bench.Step(5);
            SimulationRunning = true;
            bench.Settings(TDriverBench::Ok);
            SimulationRunning = false;
            bench.Device().resetValues();
            bench.Step(5);
            bench.Stop();
            EXPECT_EQ(bench.Device().Address, address);
            EXPECT_TRUE(ports.Space().AccessCalls.empty());
            EXPECT_TRUE(ports.Space().Log.empty());
            // The DAC-4's settings are its description box.
            EXPECT_EQ(bench.Boxes().size(), std::string(name) == "TDAC4" ? 1u : 0u);
            EXPECT_EQ(PortDll(), nullptr);
        }
    }
}

// Refused ports and no port library: the warning once per run, the maker's
// page for a Kolter card, then the card idles and the run goes on.
TEST(PortCardsTest, ACardWhosePortsAreRefusedWarnsAndIdles)
{
    TDriverBench::RegisterRows(DaqDeviceRows());
    TDriverBench::RegisterRows(VendorDeviceRows());
    std::vector<AnsiString> opened;
    SetShellLauncher([&](const TShellRequest& request) {
        opened.push_back(request.File);
        return true;
    });
    const struct {
        const char* Name;
        Integer Address;
        bool Kolter;
    } cases[] = {{"T8255Interface", 0x300, false}, {"TPIO32", 0x300, false},  {"TPCIAnalogkarte", 0xC000, true},
                 {"TPCIDigitalkarte", 0xC000, true}, {"TAD12LC", 0x300, true}, {"TADGVT", 0x300, true},
                 {"TOpto3", 0x300, true},          {"TDAC4", 0x300, true},  {"TCounter1", 0xC000, true},
                 {"TDAC416", 0xC000, true},
                 {"TSerai18", 0x3F8, false},     {"TSerai610", 0x3F8, false}, {"TSerai812", 0x3F8, false},
                 {"T8KanalInterface", 0x3F8, false}, {"TADS12", 0x3F8, false},
                 {"TWatchdogRel", 0x378, false}, {"TELVAnalyser", 0x378, false},
                 {"TCSI7001", 0x378, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        opened.clear();
        TFakePortSpaceScope ports;
        ports.Space().Refused = {{0, 0xFFFF, true}};
        TDriverBench bench(c.Name);
        bench.Device().Address = c.Address;
        bench.Device().updatePorts();
        for (int run = 1; run <= 2; ++run) {
            bench.Start();
            bench.Step(5);
            EXPECT_TRUE(bench.Device().Running);
            bench.Stop();
            EXPECT_EQ(bench.Boxes(), std::vector<AnsiString>(std::size_t(run), "Port access failed!"));
        }
        EXPECT_EQ(opened.size(), c.Kolter ? 2u : 0u);
        EXPECT_TRUE(ports.Space().Log.empty());
        EXPECT_EQ(ports.Space().Violations, 0);
    }
    SetShellLauncher({});
}

// The base address typed on a Kolter card's page reaches the card and each
// of its ports (whatever else the page applies), and Cancel keeps the
// stored one.
TEST(PortCardsTest, TheTypedBaseAddressReachesEveryPortOnOkOnly)
{
    TDriverBench::RegisterRows(VendorDeviceRows());
    for (const char* name : {"TPCIAnalogkarte", "TPCIDigitalkarte", "TAD12LC", "TADGVT", "TOpto3", "TCounter1",
                             "TDAC416"}) {
        for (const bool ok : {true, false}) {
            SCOPED_TRACE(std::string(name) + (ok ? " OK" : " Cancel"));
            TFakePortSpaceScope ports;
            TDriverBench bench(name);
            bench.Device().Address = 0x300;
            bench.Device().updatePorts();
            bench.Settings(ok ? TDriverBench::Ok : TDriverBench::Cancel,
                           [](TSettingsPage& page) { page.SetText("Basisadresse [hex]", "0310"); });
            const Integer expected = ok ? 0x310 : 0x300;
            EXPECT_EQ(bench.Device().Address, expected);
            for (const auto& port : bench.Device().Ports)
                EXPECT_EQ(port->Address, expected) << port->PortName;
        }
    }
}

// The parallel-port boards read their inputs from the status register,
// whose bits come from outside: whatever it reads, every input is a level
// and every step ends.
TEST(PortCardsTest, AnyStatusByteGivesLevelsOnTheBoardsInputs)
{
    TDriverBench::RegisterRows(VendorDeviceRows());
    std::mt19937 random(1213);
    for (const char* name : {"TWatchdogRel", "TELVAnalyser", "TCSI7001"}) {
        for (const int answers : {0x00, 0xFF, -1}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(answers));
            TFakePortSpaceScope ports;
            ports.Space().Logging = false;
            ports.Space().OnRead = [&](Word) { return answers >= 0 ? Byte(answers) : Byte(random()); };
            TDriverBench bench(name);
            bench.Device().Address = 0x378;
            bench.Device().updatePorts();
            bench.Start();
            for (Integer step = 0; step < 12; ++step) {
                bench.Step();
                for (Integer i = 0; i < bench.Device().GetOutputCount(); ++i) {
                    const Extended value = bench.Device().getOutputValue(i);
                    EXPECT_TRUE(value == 0.0L || value == 5.0L) << bench.Device().getOutputShortName(i);
                }
            }
            bench.Stop();
            EXPECT_EQ(ports.Space().Violations, 0);
        }
    }
}

// What the port cards' step benchmark measures is the cards' own path,
// never the heap.
TEST(PortCardsTest, ABoardOfPortCardsStepsWithoutAllocating)
{
    TDriverBench::RegisterRows(DaqDeviceRows());
    TDriverBench::RegisterRows(VendorDeviceRows());
    TDriverBoard cards(10, true, TDriverBoard::PortCardKinds());
    cards.Board().Step();
    EXPECT_EQ(AllocationsDuring([&] {
                  for (Integer step = 0; step < 1000; ++step)
                      cards.Board().Step();
              }),
              0);
}

} // namespace
