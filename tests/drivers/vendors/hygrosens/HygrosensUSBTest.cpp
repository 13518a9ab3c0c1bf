// The HYGROSENS USB cards on their fake libraries: the slot search by
// identification word, the 100 ms pace of each port, the relay card's one
// call for relays and inputs, the IN32-OUT32's blocks in alternate steps,
// and the OUT8-IN8-AD4-DA's converter modes, signed counts and D/A write.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/hygrosens/DLL_HygrosensUSB.h"
#include "drivers/vendors/hygrosens/IO_HT_USB.h"
#include "drivers/vendors/hygrosens/IO_HT_USB_8841.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using THygrosensCalls = std::vector<std::string>;

// Far from zero, so the first step of a run is more than 100 ms after a
// mark that was never set.
constexpr Cardinal HygrosensTestTicks = 1'000'000;

class HygrosensUSBTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }

    // The board prepares the run (library and slot search), then starts it.
    static void Run(TDriverBench& bench)
    {
        bench.Device().openDevice();
        bench.Start();
    }
    static AnsiString CardRow() { return Translate("Karte") + " # [0..31]"; }
};

// The fake behind a device's library, once the library is bound.
TFakeVendorState& FakeOf(TDriverBench& bench)
{
    TFakeVendorState* state = nullptr;
    if (dynamic_cast<THT_USB_8841*>(&bench.Device()))
        state = FakeVendorStateOf<TUsb8IoAdd>();
    else if (dynamic_cast<THT_USB_32In32Out*>(&bench.Device()))
        state = FakeVendorStateOf<TUsb32Io>();
    else
        state = FakeVendorStateOf<TUsb8Io>();
    if (!state)
        ADD_FAILURE() << "the fake library is not bound";
    static TFakeVendorState none;
    return state ? *state : none;
}

// Each library looks for its own kind of card with the number asked for,
// slot by slot; it closes each slot that answered and stops at the card.
TEST_F(HygrosensUSBTest, TheSearchFindsTheSlotOfTheCardsKindAndNumber)
{
    struct TSlot {
        Integer Slot;
        std::int64_t Word;
    };
    const struct {
        const char* Device;
        const char* Library;
        std::vector<TSlot> Cards;
        Integer Number;
        Byte Expected;
    } cases[] = {
        {"THT_USB_REL", "USB8IO", {{2, 0x105}}, 5, 2},
        // Another kind with the same number, the same kind with another.
        {"THT_USB_REL", "USB8IO", {{0, 0x205}, {1, 0x104}, {7, 0x105}, {9, 0x105}}, 5, 7},
        {"THT_USB_REL", "USB8IO", {{0, 0x205}, {1, 0x405}}, 5, NoHygrosensSlot},
        {"THT_USB_REL", "USB8IO", {{31, 0x11F}}, 31, 31},
        // Bits above the 16-bit word are not the card's.
        {"THT_USB_REL", "USB8IO", {{3, 0x7FFF0100}}, 0, 3},
        {"THT_USB_32In32Out", "USB32IO", {{0, 0x105}, {4, 0x205}}, 5, 4},
        {"THT_USB_8841", "USB8IOADD", {{0, 0x205}, {1, 0x400}}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Device) + " card " + std::to_string(c.Number));
        TDriverBench bench(c.Device, c.Library);
        auto& device = bench.DeviceAs<THygrosensUSB>();
        device.Address = c.Number;
        device.openDevice();
        TFakeVendorState& fake = FakeOf(bench);
    fake.Clear();
        fake.Clear();
        THygrosensCalls expected;
        for (const TSlot& card : c.Cards)
            fake.Replies["Slot." + std::to_string(card.Slot)] = {card.Word};
        const Integer last = c.Expected == NoHygrosensSlot ? 31 : c.Expected;
        for (Integer slot = 0; slot <= last; ++slot) {
            expected.push_back("OpenDevice(" + std::to_string(slot) + ",EZUSB,0,0)");
            expected.push_back("GetDeviceError(" + std::to_string(slot) + ")");
            for (const TSlot& card : c.Cards)
                if (card.Slot == slot)
                    expected.push_back("CloseDevice(" + std::to_string(slot) + ")");
        }
        fake.Calls.clear();
        device.openDevice();
        EXPECT_EQ(device.HygrosensSlot, c.Expected);
        EXPECT_EQ(fake.Calls, expected);
    }
}

// A slot whose open the library reports as failed is passed over, whatever
// it answered; without the library nothing is called and nothing is said.
TEST_F(HygrosensUSBTest, SlotsWithErrorsAndAMissingLibraryFindNoCard)
{
    {
        TDriverBench bench("THT_USB_REL", "USB8IO");
        bench.Device().Address = 5;
        bench.Device().openDevice();
        TFakeVendorState& fake = FakeOf(bench);
    fake.Clear();
        fake.Clear();
        fake.Replies["Slot.2"] = {0x105};
        fake.Replies["GetDeviceError"] = {1, 1, 7};
        fake.Calls.clear();
        bench.Device().openDevice();
        EXPECT_EQ(bench.DeviceAs<THygrosensUSB>().HygrosensSlot, NoHygrosensSlot);
        EXPECT_TRUE(fake.CallsOf("CloseDevice").empty());
        EXPECT_EQ(fake.CallsOf("OpenDevice").size(), 32u);
    }
    for (const char* device : {"THT_USB_REL", "THT_USB_32In32Out", "THT_USB_8841"}) {
        SCOPED_TRACE(device);
        TDriverBench bench(device);
        bench.Clock().SetTickCount(HygrosensTestTicks);
        bench.SetInput(0, true);
        Run(bench);
        bench.Step(300);
        bench.Stop();
        EXPECT_EQ(bench.DeviceAs<THygrosensUSB>().HygrosensSlot, NoHygrosensSlot);
        EXPECT_FALSE(TUsb8Io::Loaded() || TUsb32Io::Loaded() || TUsb8IoAdd::Loaded());
        EXPECT_TRUE(bench.Boxes().empty());
        EXPECT_EQ(bench.DriverMissing(bench.Device().PortName), 0);
    }
}

// Relays out and inputs in with one call, at most every 100 ms; the inputs
// show the byte of the latest exchange at every step.
TEST_F(HygrosensUSBTest, RelayCardExchangesRelaysAndInputsInOneCallEvery100Ms)
{
    TDriverBench bench("THT_USB_REL", "USB8IO");
    bench.Clock().SetTickCount(HygrosensTestTicks);
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set(CardRow(), 5); });
    EXPECT_EQ(bench.Device().Address, 5);
    bench.Device().openDevice();
    TFakeVendorState& fake = FakeOf(bench);
    fake.Clear();
    fake.Replies["Slot.2"] = {0x105};
    bench.SetInput(0, true);   // R1
    bench.SetInput(7, true);   // R8
    fake.Calls.clear();
    Run(bench);
    EXPECT_EQ(fake.Calls, (THygrosensCalls{"OpenDevice(0,EZUSB,0,0)", "GetDeviceError(0)", "OpenDevice(1,EZUSB,0,0)",
                                           "GetDeviceError(1)", "OpenDevice(2,EZUSB,0,0)", "GetDeviceError(2)",
                                           "CloseDevice(2)", "OpenDevice(2,EZUSB,0,0)", "SetDeviceEnabled(2,1)"}));
    bench.Watched = &fake;
    fake.Calls.clear();
    fake.Replies["PB_ReadByte"] = {0xA5, 0x7FFFFF01};
    bench.Step();
    EXPECT_EQ(fake.Calls, (THygrosensCalls{"PB_ReadByte(2,129)"}));
    TIOInterface& device = bench.Device();
    const bool high[8] = {true, false, true, false, false, true, false, true};
    for (Integer i = 0; i < 8; ++i)
        EXPECT_EQ(device.getOutputValue(i), high[i] ? 5.0L : 0.0L) << "DI" << i;
    bench.SetInput(7, false);
    bench.Step(100);
    EXPECT_EQ(fake.Calls.size(), 1u);
    EXPECT_EQ(device.getOutputValue(0), 5.0L);
    bench.Step();
    EXPECT_EQ(fake.CallsOf("PB_ReadByte"), (THygrosensCalls{"PB_ReadByte(2,129)", "PB_ReadByte(2,1)"}));
    // Only the low byte of the library's answer is the card's.
    EXPECT_EQ(device.getOutputValue(0), 5.0L);
    EXPECT_EQ(device.getOutputValue(2), 0.0L);
    // A tick count that wrapped starts the pace again from there.
    bench.Clock().SetTickCount(50);
    bench.Step(101);
    EXPECT_EQ(fake.CallsOf("PB_ReadByte").size(), 2u);
    bench.Step();
    EXPECT_EQ(fake.CallsOf("PB_ReadByte").size(), 3u);
    EXPECT_EQ(bench.Reentries, 0);
    fake.Calls.clear();
    bench.Stop();
    EXPECT_EQ(fake.Calls, (THygrosensCalls{"CloseDevice(2)"}));
    EXPECT_TRUE(bench.Boxes().empty());
}

// A card that is not found is left alone: no transfer, the inputs keep
// their values, and the stop closes nothing.
TEST_F(HygrosensUSBTest, ACardNotFoundIsLeftAlone)
{
    for (const char* device : {"THT_USB_REL", "THT_USB_32In32Out"}) {
        SCOPED_TRACE(device);
        TDriverBench bench(device, std::string(device) == "THT_USB_REL" ? "USB8IO" : "USB32IO");
        bench.Clock().SetTickCount(HygrosensTestTicks);
        bench.Device().openDevice();
        TFakeVendorState& fake = FakeOf(bench);
    fake.Clear();
        fake.Clear();
        fake.Replies["Slot.0"] = {0x101};
        fake.Calls.clear();
        bench.SetInput(0, true);
        Run(bench);
        bench.Step(500);
        bench.Stop();
        // The search only: 32 slots opened and asked, slot 0 closed.
        EXPECT_EQ(fake.Calls.size(), 65u);
        EXPECT_EQ(bench.Device().getOutputValue(0), 0.0L);
    }
}

// The outputs go as one block of six bytes, pins 1..32 low byte first and
// two zero bytes; the inputs come as four bytes. The two ports take turns,
// each more than 100 ms after its own last transfer, counted from the start.
TEST_F(HygrosensUSBTest, In32Out32WritesAndReadsItsBlocksInTurn)
{
    TDriverBench bench("THT_USB_32In32Out", "USB32IO");
    bench.Clock().SetTickCount(HygrosensTestTicks);
    bench.Device().Address = 9;
    bench.Device().openDevice();
    TFakeVendorState& fake = FakeOf(bench);
    fake.Clear();
    fake.Replies["Slot.3"] = {0x209};
    bench.SetInput(16, true);   // DO17
    Run(bench);
    bench.Watched = &fake;
    fake.Calls.clear();
    bench.Step(100);
    EXPECT_TRUE(fake.Calls.empty());
    fake.Replies["PB_ReadBlockInc.buffer"] = {0x01, 0x80, 0x00, 0xFF};
    bench.Step();
    EXPECT_EQ(fake.Calls, (THygrosensCalls{"PB_WriteBlockInc(3,0,000001000000,6)"}));
    bench.Step();
    EXPECT_EQ(fake.CallsOf("PB_ReadBlockInc"), (THygrosensCalls{"PB_ReadBlockInc(3,0,4)"}));
    TIOInterface& device = bench.Device();
    for (Integer i = 0; i < 32; ++i)
        EXPECT_EQ(device.getOutputValue(i), i == 0 || i == 15 || i >= 24 ? 5.0L : 0.0L) << "DI" << i;
    // A read the library reports as failed keeps the inputs.
    fake.Replies["GetDeviceError"] = {1};
    fake.Replies["PB_ReadBlockInc.buffer"] = {0, 0, 0, 0};
    fake.Calls.clear();
    bench.SetInput(31, true);   // DO32
    bench.SetInput(0, true);    // DO1
    bench.Step(102);
    EXPECT_EQ(fake.Calls, (THygrosensCalls{"PB_WriteBlockInc(3,0,010001800000,6)", "PB_ReadBlockInc(3,0,4)",
                                           "GetDeviceError(3)"}));
    EXPECT_EQ(device.getOutputValue(0), 5.0L);
    EXPECT_EQ(device.getOutputValue(31), 5.0L);
    EXPECT_EQ(bench.Reentries, 0);
    fake.Calls.clear();
    bench.Stop();
    EXPECT_EQ(fake.Calls, (THygrosensCalls{"CloseDevice(3)"}));
}

TEST_F(HygrosensUSBTest, TheCardNumberIsTheDeviceEntryOfTheLinkFile)
{
    QTemporaryDir folder;
    TIniFile ini(QStringToAnsi(folder.filePath("links.ini")));
    TDriverBench bench("THT_USB_32In32Out", "USB32IO");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set(CardRow(), 31); });
    ASSERT_FALSE(bench.LastRows.empty());
    EXPECT_EQ(bench.LastRows[0].Max, 31);
    bench.Device().writeConnection(ini, "1");
    EXPECT_EQ(ini.ReadString("1", "Name", ""), "USB IN32-OUT32");
    EXPECT_EQ(ini.ReadString("1", "Device", ""), "001F");
    ini.WriteString("1", "Device", "0007");
    bench.Device().readConnection(ini, "1");
    EXPECT_EQ(bench.Device().Address, 7);
    EXPECT_EQ(bench.Device().Ports[1]->Address, 7);
    EXPECT_TRUE(bench.RecordReadsBack());
}

// The converter's channels by mode: how many bytes are read (the first is
// the previous conversion's and goes nowhere), which channels are signed.
TEST_F(HygrosensUSBTest, ConverterModesReadTheirChannelsSignedOrNot)
{
    const struct {
        Integer Mode;
        std::vector<std::string> Pins;   // short names
        std::vector<std::int64_t> Bytes;
        std::vector<Extended> Values;
        const char* Control;   // the control byte, as the write logs it
    } cases[] = {
        {0, {"AD0", "AD1", "AD2", "AD3"}, {0x55, 0x00, 0x80, 0xFF, 0x7F}, {0, 128, 255, 127}, "44"},
        {1, {"AD03", "AD13", "AD23"}, {0x55, 0xFF, 0x80, 0x7F}, {-1, -128, 127}, "54"},
        {2, {"AD0", "AD1", "AD23"}, {0x55, 0x0A, 0xC8, 0xFF}, {10, 200, -1}, "64"},
        {3, {"AD01", "AD23"}, {0x55, 0x00, 0x81}, {0, -127}, "74"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode);
        TDriverBench bench("THT_USB_8841", "USB8IOADD");
        bench.Clock().SetTickCount(HygrosensTestTicks);
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set(Translate("Modus"), c.Mode); });
        auto& device = bench.DeviceAs<THT_USB_8841>();
        EXPECT_EQ(device.AIn().Mode, c.Mode);
        std::vector<std::string> pins;
        for (const auto& pin : device.AIn().Pins)
            pins.push_back(pin->ShortName);
        EXPECT_EQ(pins, c.Pins);
        EXPECT_EQ(device.InputCount, 9);
        EXPECT_EQ(device.getPinCount(), Integer(9 + 8 + c.Pins.size()));
        device.openDevice();
        TFakeVendorState& fake = FakeOf(bench);
        fake.Clear();
        fake.Replies["Slot.0"] = {0x400};
        fake.Replies["I2C_ReadBlock.buffer"] = {c.Bytes.begin(), c.Bytes.end()};
        bench.SetInputValue(8, 1.25L);   // DA
        Run(bench);
        bench.Watched = &fake;
        fake.Calls.clear();
        bench.Step();
        EXPECT_EQ(fake.Calls,
                  (THygrosensCalls{"PB_ReadByte(0,0)", "I2C_ReadBlock(0,144," + std::to_string(c.Bytes.size()) + ")",
                                   "GetDeviceError(0)", "I2C_WriteBlock(0,144," + std::string(c.Control) + "80,2)"}));
        for (std::size_t i = 0; i < c.Values.size(); ++i)
            EXPECT_EQ(device.getOutputValue(Integer(8 + i)), c.Values[i]) << pins[i];
        bench.Stop();
    }
}

// A read the library reports as failed keeps the channels; the card is not
// closed at the stop; digital outputs and inputs go as on the relay card.
TEST_F(HygrosensUSBTest, AFailedConverterReadKeepsTheChannels)
{
    TDriverBench bench("THT_USB_8841", "USB8IOADD");
    bench.Clock().SetTickCount(HygrosensTestTicks);
    bench.Device().Address = 3;
    bench.Device().openDevice();
    TFakeVendorState& fake = FakeOf(bench);
    fake.Clear();
    fake.Replies["Slot.5"] = {0x403};
    fake.Replies["I2C_ReadBlock.buffer"] = {0, 10, 20, 30, 40};
    fake.Replies["PB_ReadByte"] = {0x81};
    bench.SetInput(1, true);   // DO2
    Run(bench);
    bench.Step();
    TIOInterface& device = bench.Device();
    EXPECT_EQ(fake.CallsOf("PB_ReadByte"), (THygrosensCalls{"PB_ReadByte(5,2)"}));
    EXPECT_EQ(device.getOutputValue(0), 5.0L);   // DI0
    EXPECT_EQ(device.getOutputValue(7), 5.0L);   // DI7
    EXPECT_EQ(device.getOutputValue(8), 10.0L);  // AD0
    fake.Replies["GetDeviceError"] = {5};
    fake.Replies["I2C_ReadBlock.buffer"] = {0, 99, 99, 99, 99};
    bench.Step(101);
    EXPECT_EQ(fake.CallsOf("I2C_ReadBlock").size(), 2u);
    for (Integer i = 0; i < 4; ++i)
        EXPECT_EQ(device.getOutputValue(8 + i), 10.0L * (i + 1)) << "AD" << i;
    // Without the library's error the next read counts again.
    fake.Replies["I2C_ReadBlock.buffer"] = {0, 1, 2, 3, 4};
    bench.Step(101);
    EXPECT_EQ(device.getOutputValue(11), 4.0L);
    fake.Calls.clear();
    bench.Stop();
    EXPECT_TRUE(fake.Calls.empty());
}

// The mode row makes the converter's pins at once; Cancel brings back the
// old ones; OK keeps the new mode in the record. A confirmed page that kept
// the mode leaves the pins as the pins editor set them.
TEST_F(HygrosensUSBTest, TheModeRowRebuildsThePinsAtOnceAndCancelRestoresThem)
{
    TDriverBench bench("THT_USB_8841", "USB8IOADD");
    auto& device = bench.DeviceAs<THT_USB_8841>();
    EXPECT_TRUE(bench.CancelRestores([&](TSettingsPage& page) {
        page.Set(Translate("Modus"), 3);
        EXPECT_EQ(device.AIn().Pins.size(), 2u);
        EXPECT_EQ(device.getPinCount(), 9 + 8 + 2);
    }));
    EXPECT_EQ(device.AIn().Mode, 0);
    EXPECT_EQ(device.AIn().Pins.size(), 4u);
    const auto modeRow = std::find_if(bench.LastRows.begin(), bench.LastRows.end(),
                                      [](const TSettingsRow& row) { return row.Caption == Translate("Modus"); });
    ASSERT_NE(modeRow, bench.LastRows.end());
    EXPECT_EQ(modeRow->Items,
              (std::vector<AnsiString>{"4 SINGLE ENDED", "3 DIFFERENTIAL", "2 SE / 1 DIFF", "2 DIFFERENTIAL"}));
    device.AIn().Pins[0]->Max = 10.0L;
    bench.Settings(TDriverBench::Ok);
    EXPECT_EQ(device.AIn().Pins[0]->Max, 10.0L);
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set(Translate("Modus"), 1); });
    EXPECT_EQ(device.AIn().Mode, 1);
    EXPECT_EQ(device.AIn().Pins[0]->Description, "AD0-AD3");
    EXPECT_EQ(device.AIn().Pins[0]->Min, -128.0L);
    EXPECT_TRUE(bench.RecordReadsBack());
    TDriverBench fresh("THT_USB_8841");
    fresh.ReadRecord(bench.Record());
    EXPECT_EQ(fresh.DeviceAs<THT_USB_8841>().AIn().Mode, 1);
    EXPECT_EQ(fresh.Device().getPinCount(), 9 + 8 + 3);
}

// The stored mode is the record's last integer. A mode out of range is taken
// as the last one; a mode whose pins the stored ones are not gets its own, so
// a read never asks the converter for more channels than the mode has.
TEST_F(HygrosensUSBTest, AStoredModeBringsItsOwnPinsWhenTheStoredOnesDoNotFit)
{
    TDriverBench bench("THT_USB_8841");
    std::vector<Byte> record = bench.Record();
    ASSERT_GE(record.size(), 2u);
    ASSERT_EQ(record[record.size() - 2], Byte(TValueType::vaInt8));
    ASSERT_EQ(record.back(), 0);   // mode 0 with its four pins
    record.back() = 3;
    TDriverBench damaged("THT_USB_8841");
    damaged.ReadRecord(record);
    auto& device = damaged.DeviceAs<THT_USB_8841>();
    EXPECT_EQ(device.AIn().Mode, 3);
    ASSERT_EQ(device.AIn().Pins.size(), 2u);
    EXPECT_EQ(device.AIn().Pins[0]->ShortName, "AD01");
    EXPECT_EQ(device.getPinCount(), 9 + 8 + 2);
}

// A mode outside the list (damaged, edited by hand or newer) is no choice of
// the user's: the record is refused rather than read as mode 3 (control byte
// 0x74) with the analogue pins rebuilt as two channels.
TEST_F(HygrosensUSBTest, AStoredModeOutsideTheListIsRefused)
{
    TDriverBench bench("THT_USB_8841");
    std::vector<Byte> record = bench.Record();
    ASSERT_EQ(record.back(), 0);
    for (const Byte mode : {Byte(4), Byte(0x7F), Byte(0x80)}) {
        SCOPED_TRACE(int(mode));
        record.back() = mode;
        TDriverBench damaged("THT_USB_8841");
        EXPECT_THROW(damaged.ReadRecord(record), EReadError);
        EXPECT_EQ(damaged.DeviceAs<THT_USB_8841>().AIn().Mode, 0);
        EXPECT_EQ(damaged.DeviceAs<THT_USB_8841>().AIn().Pins.size(), 4u);
    }
}

} // namespace
