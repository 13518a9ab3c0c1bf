// Every registered device class with a text channel (a component pin whose
// name begins with "$"): where the received byte runs (DeviceByteRuns) pass
// its real transport into the program and texts of ten scripts leave through
// it, or why they cannot. The sweeps themselves live with each family's
// tests, on the family's own peer; this walk of the registry makes a new
// class with a text channel fail here until it is swept or named.
#include "EveryDeviceRow.h"
#include "hardware/framework/BT_Hardware.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace {

struct TTextChannelSweep {
    const char* Program;   // the test program that holds the sweep
    const char* Test;      // "Suite.Test"; a parameterised one without its prefix and index
};

// The classes whose text channels are swept with the received runs through
// their real transport (a received text back out as the same bytes where
// the class sends texts), and where.
const std::map<std::string, TTextChannelSweep> TextChannelSweeps = {
    {"TComStringEmpfangen", {"test_drivers_vendors", "ComInterfaceQuietLineTest.EveryByteComesBackAsThatByte"}},
    {"TComRequestResponse", {"test_drivers_vendors", "ComInterfaceQuietLineTest.EveryByteComesBackAsThatByte"}},
    {"TComStringSenden", {"test_drivers_vendors", "ComInterfaceSendTest.TheFramedPayloadGoesOutOnEachFallingEdgeOnly"}},
    {"TPureTCP", {"test_hardware_links", "TcpLinkTest.EveryByteComesBackAsThatByteAndLettersGoAsSingleBytes"}},
    {"TBK1856D", {"test_drivers_vendors", "BK1856DTest.EveryByteOfALineIsKeptAsThatByte"}},
    {"TCH341A", {"test_drivers_vendors", "CH341ATest.EveryByteComesBackAsThatByteAndLettersGoAsSingleBytes"}},
    {"TChromoFlex", {"test_drivers_vendors", "ChromoFlexTest.ReceivedBytesGoAsThemselvesAndLettersAsSingleBytes"}},
    {"TELV_BAT", {"test_drivers_vendors", "ElvBatTest.ReceivedBytesAreTheirOwnCellsAndScriptsTheCellsShown"}},
};

const char* const MeterDisplay =
    "\"$D\" is the display the meter's decoder builds from a frame's digits, units and segments, a run of bytes "
    "being no frame of any meter (the frames are swept by MeterStreamSweepTest); where the display is the record as "
    "sent, each byte is one character (MeterRunTest.TheDisplayPinShowsEachByteOfTheRecordAsItself)";

// The classes with text channels that the received runs do not reach, each
// with its reason.
const std::map<std::string, const char*> TextChannelsNotSwept = {
    {"TModbusList",
     "its texts are the program's own: \"$ERR\" its messages, the request channels numbers it formats from "
     "registers and reads from texts ($DEC, $HEX, $BIN, $BOOL, $FLOAT); no register byte becomes a character"},
    {"TDMMStringInterface", MeterDisplay},
    {"TPCEInterface", MeterDisplay},
    {"TLCD",
     "a display of single-byte cells on the parallel port, whose bytes are controller commands: what a text shows "
     "is the text LCD row of KeptLettersSweep.EveryReaderReadsEveryScript"},
};

// The names of the component pins of a device class that are text pins.
std::set<std::string> TextPins(const char* deviceClass)
{
    TDriverBench bench(deviceClass, EveryFakeLibrary);
    std::set<std::string> pins;
    const TBTHardware& hardware = bench.Hardware();
    for (Integer i = 0; i < hardware.InputCount; ++i)
        if (hardware.Inputs[i].IsTextPin())
            pins.insert(hardware.Inputs[i].Name);
    for (Integer i = 0; i < hardware.OutputCount; ++i)
        if (hardware.Outputs[i].IsTextPin())
            pins.insert(hardware.Outputs[i].Name);
    return pins;
}

// Whether this program holds the test, under any parameter prefix or index.
bool HoldsTest(std::string_view name)
{
    const std::size_t dot = name.find('.');
    const std::string_view suite = name.substr(0, dot);
    const std::string_view test = name.substr(dot + 1);
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& found = *unit.GetTestSuite(s);
        const std::string_view suiteName = found.name();
        if (suiteName != suite && !suiteName.ends_with("/" + std::string(suite)))
            continue;
        for (int t = 0; t < found.total_test_count(); ++t) {
            const std::string_view testName = found.GetTestInfo(t)->name();
            if (testName == test || testName.starts_with(std::string(test) + "/"))
                return true;
        }
    }
    return false;
}

TEST(DeviceTextChannelsTest, EveryClassWithATextChannelIsSweptOrNamedWithWhy)
{
    TDriverBench::RegisterRows(EveryRegisteredDeviceRow());
    std::set<std::string> withText;
    for (const TDeviceRow* row : EveryRegisteredDeviceRow()) {
        const std::set<std::string> pins = TextPins(row->Class.Name);
        if (pins.empty())
            continue;
        const std::string name = row->Class.Name;
        withText.insert(name);
        std::string shown;
        for (const std::string& pin : pins)
            shown += " " + pin;
        EXPECT_EQ(TextChannelSweeps.count(name) + TextChannelsNotSwept.count(name), 1u)
            << name << " has the text channels" << shown << ": sweep them with DeviceByteRuns or say why not";
    }
    for (const auto& [name, sweep] : TextChannelSweeps) {
        EXPECT_TRUE(withText.count(name)) << name << " is no registered class with a text channel";
        if (std::string_view(sweep.Program) == "test_drivers_vendors") {
            EXPECT_TRUE(HoldsTest(sweep.Test)) << sweep.Test;
        }
    }
    for (const auto& [name, reason] : TextChannelsNotSwept)
        EXPECT_TRUE(withText.count(name)) << name << " is no registered class with a text channel";
}

} // namespace
