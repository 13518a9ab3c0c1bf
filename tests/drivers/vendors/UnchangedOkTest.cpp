// An OK that changes nothing changes nothing, on every registered device
// class's sheet: the device is given the second of two modules of each kind
// where its sheet offers a choice of the modules found, the modules are then
// plugged in the other order, or the chosen one unplugged, and the sheet
// opened and confirmed without a change leaves the device's record as it
// was, byte for byte.
#include "EveryDeviceRow.h"
#include "fakes/FakeD2xx.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The USB modules of the FTDI chip as they name themselves, two of each.
const char* const ModuleKinds[] = {"ELV USB-I/O-Interface", "ELV USB-DA-Wandler", "ELV USB-AD-Wandler",
                                   "ELV CSI 8",             "TCTEC USB RELAY",    "TCTEC TOP16DIO"};

const AnsiString ModuleRow = "Ger\xE4t";

// What happens to the modules between the device's set-up and the OK.
struct TModuleChange {
    const char* Name;
    void (*Apply)(TFakeD2xx& ftdi);
};

void PrintTo(const TModuleChange& change, std::ostream* out)
{
    *out << change.Name;
}

const TModuleChange ModuleChanges[] = {
    // The first of each kind plugged in again: it comes after the second.
    {"Reordered",
     [](TFakeD2xx& ftdi) {
         for (std::size_t board = 0; board < ftdi.BoardCount(); board += 2) {
             ftdi.Unplug(board);
             ftdi.Replug(board);
         }
     }},
    // The chosen second one taken away between runs, the first stays: the
    // device does not take the one that now sits first.
    {"ChosenOneUnplugged",
     [](TFakeD2xx& ftdi) {
         for (std::size_t board = 1; board < ftdi.BoardCount(); board += 2)
             ftdi.Unplug(board);
     }},
};

class UnchangedOkTest : public ::testing::TestWithParam<TModuleChange> {};

TEST_P(UnchangedOkTest, EveryDeviceKeepsItsRecordThroughAnUnchangedOk)
{
    TDriverBench::RegisterRows(EveryRegisteredDeviceRow());
    int chosen = 0;
    for (const TDeviceRow* row : EveryRegisteredDeviceRow()) {
        SCOPED_TRACE(row->Class.Name);
        TFakeD2xx ftdi;
        for (const char* kind : ModuleKinds) {
            ftdi.Attach(kind, std::string(kind) + " A");
            ftdi.Attach(kind, std::string(kind) + " B");
        }
        TDriverBench bench(row->Class.Name, EveryFakeLibrary);
        bool choice = false;
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            for (const TSettingsRow& shown : page.Rows())
                if (shown.Kind == TSettingsRow::TKind::Combo && shown.Caption == ModuleRow && shown.Items.size() > 2) {
                    page.Set(shown.Caption, Integer(shown.Items.size()) - 1);
                    choice = true;
                }
        });
        chosen += choice;
        const std::vector<Byte> record = bench.Record();
        GetParam().Apply(ftdi);
        bench.Settings(TDriverBench::Ok);
        EXPECT_EQ(bench.Record(), record) << "an unchanged OK changed the device";
    }
    // The FTDI modules' classes offer their modules.
    EXPECT_GE(chosen, 6);
}

INSTANTIATE_TEST_SUITE_P(Modules, UnchangedOkTest, ::testing::ValuesIn(ModuleChanges),
                         [](const ::testing::TestParamInfo<TModuleChange>& info) { return info.param.Name; });

} // namespace
