// The FTDI device base and its D2XX layer on the fake backend: which board of
// a description an address opens, the settings' board list, the library
// missing, the error box texts, a board unplugged mid-run and reopened, every
// handle closed once, every board found again when the devices swap places;
// the layer over the maker's library (a fake of it) and over libftdi1
// without any board.
#include "dialogs/DLG_Default.h"
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/ftdi/D2xxLibFtdi.h"
#include "drivers/vendors/ftdi/DLL_Ftd2xx.h"
#include "drivers/vendors/ftdi/FtdiTransport.h"
#include "drivers/vendors/ftdi/IO_FTDI.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "fakes/FakeD2xx.h"
#include "platform/Paths.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A board's read within its time-out gives its bytes, never a string.
template <class Into>
concept ReadsWithinInto = requires(TFtdiTransport& board, Into& into) { board.ReadWithin(into, 1); };
static_assert(ReadsWithinInto<TDeviceBytes> && !ReadsWithinInto<std::string>);

using TTexts = std::vector<AnsiString>;
using TCalls = std::vector<std::string>;

// A board of the base's own: its eight inputs are the chip's pins, read in
// bit-bang mode each step.
struct TFtdiTestRow {
    TDeviceRow Device;
    const char* Description;
};

class TFtdiTestBoard : public TFTDIDevice {
    ZK_ROW_BASE_CLASS(TFtdiTestBoard, TFTDIDevice, Row() ? &Row()->Class : nullptr)

public:
    TFtdiTestBoard();
    explicit TFtdiTestBoard(const TDeviceRow& row)
        : TFTDIDevice(row, FamilyRow<TFtdiTestRow>(row).Description)
    {
        auto port = std::make_unique<TFTDIPort>();
        for (Integer n = 1; n <= 8; ++n)
            port->AddPin("IN" + std::to_string(n), "IN" + std::to_string(n), 0.0L, 5.0L, false);
        port->SetInputPort(true);
        Ports.push_back(std::move(port));
        BuildPinList();
    }

    FT_STATUS LastStatus = FT_OK;

    void SimStart() override
    {
        if (!ensureDriver())
            return;
        TFTDIDevice::SimStart();
        if (Handle)
            D2xx::FT_SetBitMode(Handle, 0x00, FT_BITMODE_ASYNC_BITBANG);
    }
    void MachEsJetzt() override
    {
        if (!Running)
            return;
        UCHAR pins = 0;
        LastStatus = D2xx::FT_GetBitMode(Handle, &pins);
        if (LastStatus == FT_OK)
            Ports[0]->SetPinsFromMask16(pins);
    }
};

const TFtdiTestRow FtdiTestRows[] = {
    {{.Class = DeviceRowClass<TFtdiTestBoard>("TFtdiTestBoard"), .PortName = {"Test board"}}, "Test board"},
    {{.Class = DeviceRowClass<TFtdiTestBoard>("TFtdiAnyBoard"), .PortName = {"Any FTDI"}}, ""},
};

TFtdiTestBoard::TFtdiTestBoard() : TFtdiTestBoard(FtdiTestRows[0].Device) {}

class FtdiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDriverBench::RegisterRows({&FtdiTestRows[0].Device, &FtdiTestRows[1].Device});
    }
    static TFtdiTestBoard& Board(TDriverBench& bench) { return bench.DeviceAs<TFtdiTestBoard>(); }
    // The component's outputs: the board's inputs as levels.
    static int Inputs(TDriverBench& bench)
    {
        int mask = 0;
        for (Integer i = 0; i < 8; ++i)
            mask |= bench.Hardware().Outputs[i].Value > 2.5L ? 1 << i : 0;
        return mask;
    }
};

// Which attached board the address opens, and the board list the settings
// show for it.
TEST_F(FtdiTest, TheAddressCountsTheBoardsOfTheDescription)
{
    const struct {
        const char* Trace;
        const char* DeviceClass;
        std::vector<const char*> Attached;
        Integer Address;
        TTexts Items;
        Integer Shown;     // the entry the settings show chosen
        int Opened;        // the fake's board opened at the start, -1: none
    } cases[] = {
        {"second of two, another device between", "TFtdiTestBoard", {"Test board", "Other", "Test board"}, 2,
         {"Kein", "Test board #1", "Test board #2"}, 2, 2},
        {"first of two", "TFtdiTestBoard", {"Test board", "Other", "Test board"}, 1,
         {"Kein", "Test board #1", "Test board #2"}, 1, 0},
        {"stored 2, one attached", "TFtdiTestBoard", {"Other", "Test board"}, 2, {"Kein", "Test board #1"}, 0, -1},
        {"address 0", "TFtdiTestBoard", {"Test board"}, 0, {"Kein", "Test board #1"}, 0, -1},
        {"description differs in case", "TFtdiTestBoard", {"TEST BOARD"}, 1, {"Kein"}, 0, -1},
        {"empty description: every device", "TFtdiAnyBoard", {"A", "Test board", "B"}, 3,
         {"Kein", " #1", " #2", " #3"}, 3, 2},
        {"nothing attached", "TFtdiTestBoard", {}, 1, {"Kein"}, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        TFakeD2xx ftdi;
        for (const char* description : c.Attached)
            ftdi.Attach(description);
        TDriverBench bench(c.DeviceClass);
        Board(bench).Address = c.Address;
        bench.Settings(TDriverBench::Cancel);
        ASSERT_GE(bench.LastRows.size(), 1u);
        EXPECT_EQ(bench.LastRows[0].Caption, "Gerät"_ansi);
        EXPECT_EQ(bench.LastRows[0].Items, c.Items);
        EXPECT_EQ(bench.LastRows[0].Value, c.Shown);
        EXPECT_EQ(Board(bench).Address, c.Address);
        bench.Start();
        EXPECT_EQ(Board(bench).Running, c.Opened >= 0);
        EXPECT_EQ(Board(bench).Handle != 0, c.Opened >= 0);
        if (c.Opened >= 0)
            EXPECT_EQ(ftdi.HandleLog, (TTexts{"open 1 board " + std::to_string(c.Opened)}));
        else
            EXPECT_TRUE(ftdi.HandleLog.empty());
        bench.Stop();
        EXPECT_EQ(Board(bench).Handle, 0u);
        EXPECT_EQ(ftdi.HandleFault(), "");
        // Not finding the board is no error.
        EXPECT_TRUE(bench.Boxes().empty());
    }
}

TEST_F(FtdiTest, SettingsChooseTheBoardInThreeLanguages)
{
    const char* none[] = {"Kein", "None", "Aucun"};
    const AnsiString device[] = {"Gerät"_ansi, "Device", "Appareil"};
    for (Integer language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        LanguageIndex = language;
        TFakeD2xx ftdi;
        ftdi.Attach("Test board");
        ftdi.Attach("Test board");
        TDriverBench bench("TFtdiTestBoard");
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            EXPECT_EQ(page.Dialog().Caption(), "Test board");
            page.Set(device[language], 2);
        });
        ASSERT_GE(bench.LastRows.size(), 1u);
        EXPECT_EQ(bench.LastRows[0].Items[0], none[language]);
        EXPECT_EQ(Board(bench).Address, 2);
        EXPECT_TRUE(bench.RecordReadsBack());
        EXPECT_TRUE(bench.CancelRestores([&](TSettingsPage& page) { page.Set(device[language], 1); }));
        EXPECT_EQ(Board(bench).Address, 2);
    }
}

TEST_F(FtdiTest, MissingLibraryWarnsAtTheSettingsAndTheStart)
{
    TFakeD2xx ftdi;
    ftdi.Missing = true;
    ftdi.Attach("Test board");
    TDriverBench bench("TFtdiTestBoard");
    Board(bench).Address = 1;
    // The page opens, with nothing to choose.
    bench.Settings(TDriverBench::Ok);
    ASSERT_GE(bench.LastRows.size(), 1u);
    EXPECT_EQ(bench.LastRows[0].Items, (TTexts{"Kein"}));
    // The board not found stays chosen.
    EXPECT_EQ(Board(bench).Address, 1);
    EXPECT_EQ(bench.DriverMissing("Test board"), 1);
    bench.Start();
    EXPECT_FALSE(Board(bench).Running);
    EXPECT_EQ(bench.DriverMissing("Test board"), 2);
    bench.Step();
    bench.Stop();
    EXPECT_TRUE(ftdi.HandleLog.empty());
    EXPECT_EQ(bench.Boxes().size(), 2u);
    // Calls without the library fail with a status, never through nothing.
    FT_HANDLE handle = 7;
    DWORD count = 9;
    UCHAR pins = 0;
    EXPECT_EQ(D2xx::FT_ListDevices(&count, FT_LIST_NUMBER_ONLY), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(D2xx::FT_Open(0, &handle), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(D2xx::FT_OpenEx("FT1", FT_OPEN_BY_SERIAL_NUMBER, &handle), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(D2xx::FT_GetBitMode(1, &pins), FT_INVALID_HANDLE);
    EXPECT_EQ(D2xx::FT_Close(1), FT_INVALID_HANDLE);
}

TEST_F(FtdiTest, StatusTexts)
{
    const struct {
        FT_STATUS Status;
        const char* Text;
    } cases[] = {
        {FT_INVALID_HANDLE, " - Invalid handle..."},
        {FT_DEVICE_NOT_FOUND, " - Device not found..."},
        {FT_DEVICE_NOT_OPENED_FOR_ERASE, " Device not opened for erase..."},
        {FT_DEVICE_NOT_OPENED_FOR_WRITE, " Device not opened for write..."},
        {FT_INVALID_ARGS, " - Invalid arguments..."},
        {FT_OTHER_ERROR, " - Other error ..."},
        {18, " - Unknown error 18..."},
        {0xFFFFFFFF, " - Unknown error 4294967295..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        TModalHook boxes({TModalAnswer::Button(IDOK)});
        ShowFtdiError("FT_Open", c.Status);
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Requests()[0].Text, std::string("FT_Open") + c.Text);
        EXPECT_EQ(boxes.Requests()[0].Flags, Cardinal(MB_OK | MB_ICONERROR));
    }
    TModalHook boxes(std::vector<TModalAnswer>{});
    ShowFtdiError("FT_Open", FT_OK);
    EXPECT_TRUE(boxes.Requests().empty());
}

// A count that fails is the one status the base shows: the start finds no
// board, and the next start counts again.
TEST_F(FtdiTest, FailedCountIsShown)
{
    TFakeD2xx ftdi;
    ftdi.Attach("Test board");
    TDriverBench bench("TFtdiTestBoard");
    Board(bench).Address = 1;
    ftdi.Fail("FT_ListDevices", FT_DEVICE_NOT_FOUND);
    bench.Start();
    EXPECT_EQ(bench.Boxes(), TTexts{"GetFTDeviceCount - Device not found..."});
    EXPECT_FALSE(Board(bench).Running);
    bench.Stop();
    bench.Start();
    EXPECT_TRUE(Board(bench).Running);
    bench.Stop();
    EXPECT_EQ(bench.Boxes().size(), 1u);
    EXPECT_EQ(ftdi.HandleFault(), "");
}

TEST_F(FtdiTest, UnpluggedMidRunKeepsThePinsAndTheNextStartReopens)
{
    TFakeD2xx ftdi;
    ftdi.Attach("Other");
    TFakeD2xxBoard& board = ftdi.Attach("Test board", "TB1");
    TDriverBench bench("TFtdiTestBoard");
    Board(bench).Address = 1;
    bench.Start();
    EXPECT_EQ(board.BitMode, FT_BITMODE_ASYNC_BITBANG);
    board.Pins = 0x5A;
    bench.Step();
    EXPECT_EQ(Inputs(bench), 0x5A);
    ftdi.Unplug(1);
    board.Pins = 0xFF;
    bench.Step(2);
    EXPECT_EQ(Board(bench).LastStatus, FT_IO_ERROR);
    EXPECT_EQ(Inputs(bench), 0x5A);
    bench.Stop();
    EXPECT_EQ(ftdi.HandleLog, (TTexts{"open 1 board 1", "close 1"}));
    // Still unplugged: the device stays stopped, without a word.
    bench.Start();
    EXPECT_FALSE(Board(bench).Running);
    bench.Stop();
    ftdi.Replug(1);
    bench.Start();
    EXPECT_TRUE(Board(bench).Running);
    bench.Step();
    EXPECT_EQ(Board(bench).LastStatus, FT_OK);
    EXPECT_EQ(Inputs(bench), 0xFF);
    bench.Stop();
    EXPECT_EQ(ftdi.HandleLog, (TTexts{"open 1 board 1", "close 1", "open 2 board 1", "close 2"}));
    EXPECT_EQ(ftdi.HandleFault(), "");
    EXPECT_TRUE(bench.Boxes().empty());
}

// A user re-plugs the USB devices between two runs: as many as before, in
// other places. Each board of the base finds its own again, never the
// device now at its old place.
TEST_F(FtdiTest, EveryBoardFindsItsOwnAfterTheDevicesSwappedPlaces)
{
    TDriverBench::RegisterRows(VendorDeviceRows());
    TDriverBench::RegisterRows(DaqDeviceRows());
    const struct {
        const char* DeviceClass;
        const char* Description;
    } boards[] = {
        {"TFtdiTestBoard", "Test board"},     {"TUAD8", "ELV USB-AD-Wandler"}, {"TUDA7", "ELV USB-DA-Wandler"},
        {"TSuper4Rel", "TCTEC USB RELAY"},    {"TTop16", "TCTEC TOP16DIO"},    {"TELV_CSI8", "ELV CSI 8"},
    };
    for (const auto& b : boards) {
        SCOPED_TRACE(b.DeviceClass);
        TFakeD2xx ftdi;
        TFakeD2xxBoard& other = ftdi.Attach("USB <-> Serial", "OTHER");
        TFakeD2xxBoard& own = ftdi.Attach(b.Description, "OWN");
        TDriverBench bench(b.DeviceClass);
        bench.DeviceAs<TFTDIDevice>().Address = 1;
        bench.Start();
        bench.Step(2);
        bench.Stop();
        ftdi.Unplug(0);
        ftdi.Replug(0);
        own.Calls.clear();
        bench.Start();
        bench.Step(2);
        bench.Stop();
        EXPECT_EQ(ftdi.HandleLog, (TTexts{"open 1 board 1", "close 1", "open 2 board 1", "close 2"}));
        // Its start command, line settings and requests went to its own board.
        EXPECT_FALSE(own.Calls.empty());
        EXPECT_TRUE(other.Calls.empty()) << other.Calls.front();
        EXPECT_TRUE(other.Written.empty());
        EXPECT_EQ(ftdi.HandleFault(), "");
        EXPECT_TRUE(bench.Boxes().empty());
    }
}

// Two devices on one board: the second does not open it again, and closing
// a handle twice never reaches another device.
TEST_F(FtdiTest, EveryHandleClosedOnce)
{
    TFakeD2xx ftdi;
    ftdi.Attach("Test board", "A");
    ftdi.Attach("Test board", "B");
    {
        TDriverBench first("TFtdiTestBoard");
        TDriverBench second("TFtdiTestBoard");
        Board(first).Address = 1;
        Board(second).Address = 1;
        first.Start();
        second.Start();
        EXPECT_NE(Board(first).Handle, 0u);
        EXPECT_EQ(Board(second).Handle, 0u);
        EXPECT_EQ(ftdi.OpenHandles(), 1);
        const FT_HANDLE shared = Board(first).Handle;
        EXPECT_EQ(D2xx::FT_Close(shared), FT_OK);
        FT_HANDLE other = 0;
        EXPECT_EQ(D2xx::FT_OpenEx("B", FT_OPEN_BY_SERIAL_NUMBER, &other), FT_OK);
        EXPECT_NE(other, shared);
        // The first device's stop closes its handle again: refused, and the
        // board opened since stays open.
        first.Stop();
        second.Stop();
        EXPECT_EQ(ftdi.OpenHandles(), 1);
        EXPECT_EQ(ftdi.HandleFault(), "handle 2 not closed");
    }
    // The end (the benches' reset of the program's globals) closes what is left.
    EXPECT_EQ(ftdi.HandleFault(), "");
    EXPECT_EQ(ftdi.HandleLog, (TTexts{"open 1 board 0", "close 1", "open 2 board 1", "close 2"}));
}

// The maker's library, found in the program folder, takes every call.
TEST_F(FtdiTest, CallsReachTheMakersLibrary)
{
    TD2xxHook defaultFinder(&FindD2xxBackend);
    TDriverBench bench("TFtdiAnyBoard", "ftd2xx");
    ASSERT_TRUE(TFtd2xx::Loaded());
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Gerät"_ansi, 1); });
    EXPECT_EQ(bench.LastRows[0].Items, (TTexts{"Kein", " #1"}));
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TFtd2xx>();
    EXPECT_EQ(fake.CallsOf("FT_Open"), (TCalls{"FT_Open(0)"}));
    EXPECT_EQ(fake.CallsOf("FT_SetBitMode"), (TCalls{"FT_SetBitMode(ptr,0,1)"}));
    DWORD written = 0;
    const Byte frame[] = {0x02, 'I', 0x03};
    EXPECT_EQ(D2xx::FT_Write(Board(bench).Handle, frame, 3, &written), FT_OK);
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(fake.CallsOf("FT_Write"), (TCalls{"FT_Write(ptr,024903,3)"}));
    AnsiString serial;
    EXPECT_EQ(D2xx::FT_ListDevices(0, &serial, FT_LIST_BY_INDEX | FT_OPEN_BY_SERIAL_NUMBER), FT_OK);
    EXPECT_EQ(serial, "FAKE1");
    bench.Script<TFtd2xx>("FT_Purge", {FT_IO_ERROR});
    EXPECT_EQ(D2xx::FT_Purge(Board(bench).Handle, FT_PURGE_RX | FT_PURGE_TX), FT_IO_ERROR);
    bench.Stop();
    EXPECT_EQ(fake.CallsOf("FT_Close"), (TCalls{"FT_Close(ptr)"}));
    EXPECT_TRUE(bench.Boxes().empty());
}

TEST_F(FtdiTest, EntryTheMakersLibraryLacksIsAFailedCall)
{
    TD2xxHook defaultFinder(&FindD2xxBackend);
    TDriverBench bench("TFtdiAnyBoard", "ftd2xxWithoutBitMode");
    ASSERT_TRUE(TFtd2xx::Loaded());
    EXPECT_EQ(TFtd2xx::Entries().FT_SetBitMode, nullptr);
    FT_HANDLE handle = 0;
    ASSERT_EQ(D2xx::FT_Open(0, &handle), FT_OK);
    EXPECT_EQ(D2xx::FT_SetBitMode(handle, 0xFF, FT_BITMODE_ASYNC_BITBANG), FT_OTHER_ERROR);
    EXPECT_EQ(D2xx::FT_SetBaudRate(handle, 38400), FT_OK);
    EXPECT_EQ(bench.Fake<TFtd2xx>().CallsOf("FT_SetBaudRate"), (TCalls{"FT_SetBaudRate(ptr,38400)"}));
    EXPECT_EQ(D2xx::FT_Close(handle), FT_OK);
}

// No board is attached here, and the machine may have no USB at all: the
// layer over libftdi1 either counts (no board of ours) or is missing.
TEST_F(FtdiTest, LibFtdiWithoutBoards)
{
    TD2xxHook libFtdi(&LibFtdiBackend);
    if (!LoadFtd2xxDll()) {
        TDriverBench bench("TFtdiTestBoard");
        Board(bench).Address = 1;
        bench.Start();
        EXPECT_FALSE(Board(bench).Running);
        EXPECT_EQ(bench.DriverMissing("Test board"), 1);
        GTEST_SKIP() << "libusb does not initialise here: the library counts as missing";
    }
    DWORD count = 99;
    ASSERT_EQ(D2xx::FT_ListDevices(&count, FT_LIST_NUMBER_ONLY), FT_OK);
    EXPECT_EQ(count, 0u) << "an FTDI device is attached to this machine";
    FT_HANDLE handle = 5;
    EXPECT_EQ(D2xx::FT_Open(count, &handle), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(D2xx::FT_OpenEx("no such board", FT_OPEN_BY_SERIAL_NUMBER, &handle), FT_DEVICE_NOT_FOUND);
    AnsiString text = "x";
    EXPECT_EQ(D2xx::FT_ListDevices(count, &text, FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(text, "");
    TDriverBench bench("TFtdiTestBoard");
    Board(bench).Address = 1;
    bench.Start();
    EXPECT_FALSE(Board(bench).Running);
    bench.Stop();
    EXPECT_TRUE(bench.Boxes().empty());
}

} // namespace
