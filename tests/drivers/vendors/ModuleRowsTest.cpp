// Every module row: created by its name and by its older component name,
// its line settings on the shared object, its record read back equal, its
// settings page in three languages (pictures of the pages and symbols under
// ZK_LOOK_DIR), and a record cut short that reads as the stream error.
#include "DeviceRowChecks.h"
#include "ModuleTestSupport.h"

namespace {

// Runs the checks over the rows AllModuleRows returns, which ModuleTest registers by class before
// each test, so a device can be created from its name alone. No board model is served here: the
// devices are created, given a port number or shown on their settings page, but not stepped by
// these tests.
class ModuleRowsTest : public ModuleTest {};

TEST_F(ModuleRowsTest, EveryRowReadsBackItsOwnRecord)
{
    CheckRecordsReadBack(AllModuleRows());
}

TEST_F(ModuleRowsTest, TheOlderComponentNamesGiveTheirDevices)
{
    // Each pair gives the older component name first, then the class name that the other tests
    // use.
    CheckOlderNames({
        {"TBTRelaisSeriell", "TSerRelais"}, {"TBTCompuLab", "TCompuLab"}, {"TBTSIOS", "TSios"},
        {"TBTCSI7002", "TCSI7002"},         {"TBTELVInterface", "TELVInterface"}, {"TBTM232", "TM232"},
        {"TBTWetter", "TWettersensor"},
    });
}

TEST_F(ModuleRowsTest, EachRowSetsItsLineWhenItTakesANumber)
{
    struct TCase {
        const char* Class;
        Cardinal Baud;
        TDataBits Data;
        TParity Parity;
        TStopBits Stop;
    } cases[] = {
        {"TSerRelais", 19200, TDataBits::_8, TParity::None, TStopBits::_1},
        {"TELVInterface", 38400, TDataBits::_8, TParity::Odd, TStopBits::_2},
        {"TCSI7002", 38400, TDataBits::_8, TParity::Odd, TStopBits::_2},
        {"TCompuLab", 19200, TDataBits::_8, TParity::None, TStopBits::_2},
        {"TSios", 19200, TDataBits::_8, TParity::None, TStopBits::_2},
        {"TIO88", 9600, TDataBits::_8, TParity::Even, TStopBits::_1},
        {"TM232", 2400, TDataBits::_8, TParity::None, TStopBits::_1},
        {"TLCR4080", 1200, TDataBits::_7, TParity::Even, TStopBits::_1},
        {"TAN80", 9600, TDataBits::_8, TParity::None, TStopBits::_1},
        {"THTronic_USB_Modul", 115200, TDataBits::_8, TParity::None, TStopBits::_1},
        {"TWettersensor", 19200, TDataBits::_8, TParity::Odd, TStopBits::_2},
    };
    for (const auto& [row, c] : CasesOfRows(AllModuleRows(), std::span<const TCase>(cases))) {
        auto device = Make<TSerialInterface>(c->Class);
        // The case's index makes the port number, so the eleven cases take COM 20 to COM 30:
        // TSerRelais at index 0 gets 20, TIO88 at index 5 gets 25. None of them is COM 3, which
        // the fixture maps to its pty.
        device->SetComPort(20 + Integer(c - cases));
        const TCate& comm = device->GetComm();
        // BaudRate() is an index into BaudRateTable, not the rate itself.
        EXPECT_EQ(BaudRateTable[comm.BaudRate()], c->Baud) << c->Class;
        EXPECT_EQ(comm.Databits(), c->Data) << c->Class;
        EXPECT_EQ(comm.Parity(), c->Parity) << c->Class;
        EXPECT_EQ(comm.Stopbits(), c->Stop) << c->Class;
        // Only TIO88 is expected to have this flag set; for every other case it must be false.
        EXPECT_EQ(comm.Multimeter(), std::string_view(c->Class) == "TIO88") << c->Class;
    }
}

TEST_F(ModuleRowsTest, TheSettingsPagesAndSymbolsInThreeLanguages)
{
    for (Byte language : {0, 1, 2}) {
        // TearDown sets the language back to 0, also when an assertion ends the test early.
        LanguageIndex = language;
        for (const TDeviceRow* row : AllModuleRows()) {
            SCOPED_TRACE(row->Class.Name);
            const std::vector<AnsiString> captions =
                SettingsCaptions(Make<TSerialInterface>(row->Class.Name).release(), row->Class.Name);
            // An assertion rather than an expectation, because front() on an empty vector is
            // undefined.
            ASSERT_FALSE(captions.empty());
            EXPECT_EQ(captions.front(), "COM");
        }
    }
}

} // namespace
