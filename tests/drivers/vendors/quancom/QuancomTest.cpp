// The Quancom USB boxes on the fake "QLIB32.dll": which box opens, the box
// type in the record's address word, relays written only on change and
// dropped before the box closes, the library or the box missing.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/quancom/DLL_QLib.h"
#include "drivers/vendors/quancom/IO_Quancom.h"
#include "engine/Language.h"
#include "platform/Stream.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TQLibCalls = std::vector<std::string>;

// Registers the DAQ device rows before each test, so that a bench can create the box by its class
// name. Tests then either work through the settings page with Choose or reach the device's own
// fields through Box.
class QuancomTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }

    // A bench on the fake library with the box chosen in the settings.
    static void Choose(TDriverBench& bench, Integer card, Integer type)
    {
        // The type is the position in the settings list, not the card number the library gets:
        // position 3 is USBOPTO8LC, which opens as 68.
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.Set("Karte", card);
            page.Set("Typ", type);
        });
    }
    static TQuancom_USBREL8& Box(TDriverBench& bench) { return bench.DeviceAs<TQuancom_USBREL8>(); }
};

TEST_F(QuancomTest, CardTypeNames)
{
    // Besides known cards, the table holds a gap inside the range (114) and numbers off both ends
    // (-1 and 100000), which must all give "RESERVED".
    const struct {
        Integer Id;
        const char* Name;
    } cases[] = {{0, "PAR8DA"},   {5, "sPAD16"},      {64, "USBREL8"},    {68, "USBOPTO8LC"}, {113, "PCIEXPPROTO1"},
                 {114, "RESERVED"}, {255, "RESERVED"}, {-1, "RESERVED"}, {100000, "RESERVED"}};
    for (const auto& c : cases)
        EXPECT_EQ(QuancomCardTypeName(c.Id), c.Name) << c.Id;
    // The numbers do not rise with the list position: USBREL8LC, at 1, is 67 and USBOPTO8, at 2,
    // is 65. They cannot be had by adding the position to 64.
    const Cardinal ids[] = {64, 67, 65, 68};
    for (Integer type = 0; type < 4; ++type)
        EXPECT_EQ(QuancomUsbCardId(type), ids[type]) << type;
}

TEST_F(QuancomTest, SettingsRowsInThreeLanguages)
{
    const struct {
        Integer Language;
        const char* Card;
        const char* Type;
        const char* Relay;
    } cases[] = {{0, "Karte", "Typ", "Relais"}, {1, "Card", "Type", "Relays"}, {2, "Carte", "Type", "Relais"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        // Set before the bench is built, because the port and pin names are checked straight after
        // construction.
        LanguageIndex = c.Language;
        TDriverBench bench("TQuancom_USBREL8", "QLIB32");
        EXPECT_EQ(bench.Device().PortName, "Quancom");
        EXPECT_EQ(bench.Device().Ports[0]->PortName, c.Relay);
        // Pins count from 0 but their descriptions from 1, so pin 7 reads "Relais8" in German.
        EXPECT_EQ(bench.Device().Ports[0]->Pins[7]->Description, std::string(c.Relay) + "8");
        EXPECT_EQ(bench.Device().getInputShortName(0), "R1");
        bench.Settings(TDriverBench::Cancel);
        // Stops the test here if rows are missing, as the lines below index the first two.
        ASSERT_GE(bench.LastRows.size(), 2u);
        const TSettingsRow& card = bench.LastRows[0];
        EXPECT_EQ(card.Caption, c.Card);
        EXPECT_EQ(card.Kind, TSettingsRow::TKind::Combo);
        const std::string prefix = std::string(c.Card) + " #";
        EXPECT_EQ(card.Items, (std::vector<AnsiString>{prefix + "0", prefix + "1", prefix + "2", prefix + "3"}));
        const TSettingsRow& type = bench.LastRows[1];
        EXPECT_EQ(type.Caption, c.Type);
        EXPECT_EQ(type.Items, (std::vector<AnsiString>{"USBREL8", "USBREL8LC", "USBOPTO8", "USBOPTO8LC"}));
        EXPECT_EQ(type.Bound, 0);
        EXPECT_EQ(bench.DriverMissing("Quancom"), 0);
    }
}

TEST_F(QuancomTest, USBOPTO8LCCard2OpensWith68And2AndReadsItsInputs)
{
    TDriverBench bench("TQuancom_USBREL8", "QLIB32");
    Choose(bench, 2, 3);
    EXPECT_EQ(bench.LastRows[0].Value, 2);
    EXPECT_EQ(bench.LastRows[1].Value, 3);
    TQuancom_USBREL8& box = Box(bench);
    EXPECT_EQ(box.Address, 2);
    EXPECT_EQ(box.CardType, 3);
    // An opto box only reads, so the component has eight outputs and no inputs, the reverse of a
    // relay box.
    EXPECT_EQ(box.InputCount, 0);
    EXPECT_EQ(bench.Hardware().OutputCount, 8);
    EXPECT_EQ(box.getOutputShortName(0), "IN1");
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TQLib>();
    EXPECT_EQ(fake.CallsOf("QAPIExtOpenCard"), (TQLibCalls{"QAPIExtOpenCard(68,2)"}));
    bench.Watched = &fake;
    // One reply for each of the two steps: 0x05 sets bits 0 and 2, that is IN1 and IN3; 0x1FF sets
    // all eight inputs plus bit 8.
    bench.Script<TQLib>("QAPIExtReadDI8", {0x05, 0x1FF});
    bench.Step();
    // The component's last output is IN1.
    EXPECT_EQ(bench.Hardware().Outputs[7].Value, 5.0L);
    // Input bit i arrives at Outputs[7 - i]: bit 1 is clear in 0x05, so Outputs[6] stays at 0,
    // while bit 2 raises Outputs[5].
    EXPECT_EQ(bench.Hardware().Outputs[6].Value, 0.0L);
    EXPECT_EQ(bench.Hardware().Outputs[5].Value, 5.0L);
    // Bits above the eight inputs go nowhere.
    bench.Step();
    for (Integer i = 0; i < 8; ++i)
        EXPECT_EQ(bench.Hardware().Outputs[i].Value, 5.0L) << i;
    // The fake builds its handle from card number and address: 4096 + 68 * 16 + 2 = 5186.
    const std::string handle = std::to_string(0x1000 + 68 * 16 + 2);
    EXPECT_EQ(fake.CallsOf("QAPIExtReadDI8"),
              (TQLibCalls{"QAPIExtReadDI8(" + handle + ",0,0)", "QAPIExtReadDI8(" + handle + ",0,0)"}));
    // Each read waits 10 ms, stepping the board without a second transfer.
    EXPECT_GE(bench.IdleSteps, 20);
    EXPECT_EQ(bench.Reentries, 0);
    bench.Stop();
    EXPECT_EQ(fake.CallsOf("QAPIExtCloseCard"), (TQLibCalls{"QAPIExtCloseCard(" + handle + ")"}));
    EXPECT_TRUE(bench.Boxes().empty());
}

TEST_F(QuancomTest, RecordCarriesTheTypeInTheAddressHighByte)
{
    TDriverBench bench("TQuancom_USBREL8", "QLIB32");
    Choose(bench, 3, 1);
    const std::vector<Byte> record = bench.Record();
    EXPECT_EQ(Box(bench).Address, 3);
    {
        TMemoryStream stream(record);
        TReader reader(stream);
        // The reader runs forward only, so the leading text must be taken before the address word
        // can be read.
        EXPECT_EQ(reader.ReadString(), "Quancom^1");
        // Type 1 sits in the high byte and card 3 in the low byte: 1 * 256 + 3 = 0x0103.
        EXPECT_EQ(reader.ReadInteger(), 0x0103);
    }
    EXPECT_TRUE(bench.RecordReadsBack());
    // A fresh bench starts at type 0 and card 0, so the 1 and 3 found below can only come from the
    // record.
    TDriverBench copy("TQuancom_USBREL8", "QLIB32");
    copy.ReadRecord(record);
    EXPECT_EQ(Box(copy).CardType, 1);
    EXPECT_EQ(Box(copy).Address, 3);
    EXPECT_EQ(copy.Device().getInputShortName(0), "R1");
}

// The address word comes from a file: a box type or card number the boxes do
// not have is a damaged record, never an index into the card table.
TEST_F(QuancomTest, RecordWithoutSuchABoxIsRefused)
{
    // Types and cards both run from 0 to 3. Each row breaks just one of the two limits, so each
    // check is proved separately.
    const struct {
        Byte Type;
        Integer Card;
    } cases[] = {{4, 0}, {255, 0}, {0, 4}, {3, 255}, {0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Type) << " " << c.Card);
        TDriverBench bench("TQuancom_USBREL8");
        // Written straight into the fields, since the settings lists offer only the four valid
        // choices.
        Box(bench).CardType = c.Type;
        Box(bench).Address = c.Card;
        const std::vector<Byte> record = bench.Record();
        TDriverBench copy("TQuancom_USBREL8");
        EXPECT_THROW(copy.ReadRecord(record), EReadError);
    }
}

TEST_F(QuancomTest, CancelRestoresTheDevice)
{
    TDriverBench bench("TQuancom_USBREL8", "QLIB32");
    // Start values that differ from the defaults and from the edits below, so a reset to 0 would
    // not pass for a restore.
    Choose(bench, 1, 1);
    EXPECT_TRUE(bench.CancelRestores([](TSettingsPage& page) {
        page.Set("Karte", 3);
        page.Set("Typ", 2);
    }));
    EXPECT_EQ(Box(bench).Address, 1);
    EXPECT_EQ(Box(bench).CardType, 1);
}

TEST_F(QuancomTest, RelaysWrittenOnChangeAndDroppedBeforeTheBoxCloses)
{
    TDriverBench bench("TQuancom_USBREL8", "QLIB32");
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TQLib>();
    bench.Watched = &fake;
    const std::string handle = std::to_string(0x1000 + 64 * 16);
    // The third argument is the relay mask, with bit 0 for the first relay.
    const auto write = [&](int mask) { return "QAPIExtWriteDO8(" + handle + ",0," + std::to_string(mask) + ",0)"; };
    bench.Step(3);
    EXPECT_TRUE(fake.CallsOf("QAPIExtWriteDO8").empty());
    bench.SetInput(0, true);
    bench.SetInput(7, true);
    bench.Step(3);
    // Both relays changed before the step, so they share one write, 0x01 | 0x80 = 0x81, and the
    // two later steps add none.
    EXPECT_EQ(fake.CallsOf("QAPIExtWriteDO8"), (TQLibCalls{write(0x81)}));
    EXPECT_EQ(bench.Reentries, 0);
    EXPECT_GE(bench.IdleSteps, 10);
    fake.Calls.clear();
    bench.Stop();
    // Compares the whole call list, not just the writes, because the order matters: the write of 0
    // needs a handle that is still open.
    EXPECT_EQ(fake.Calls, (TQLibCalls{write(0), "QAPIExtCloseCard(" + handle + ")"}));
    // A restart with every relay off writes nothing until one changes.
    bench.SetInput(0, false);
    bench.SetInput(7, false);
    fake.Calls.clear();
    bench.Start();
    bench.Step(3);
    // After the stop the relays count as off, so a start with all inputs low has nothing to send.
    EXPECT_EQ(fake.Calls, (TQLibCalls{"QAPIExtOpenCard(64,0)"}));
    bench.SetInput(1, true);
    bench.Step();
    EXPECT_EQ(fake.CallsOf("QAPIExtWriteDO8"), (TQLibCalls{write(0x02)}));
    bench.Stop();
    EXPECT_TRUE(bench.Boxes().empty());
}

TEST_F(QuancomTest, MissingLibraryWarnsAtSettingsAndEveryStartAndTheRunGoesOn)
{
    TDriverBench bench("TQuancom_USBREL8");
    bench.Settings(TDriverBench::Cancel);
    EXPECT_EQ(bench.DriverMissing("Quancom"), 1);
    bench.SetInput(0, true);
    for (Integer run = 1; run <= 2; ++run) {
        bench.Start();
        // The settings page gave the first warning and each start adds one: 2 after the first run,
        // 3 after the second.
        EXPECT_EQ(bench.DriverMissing("Quancom"), 1 + run);
        EXPECT_EQ(Box(bench).CardHandle, 0u);
        bench.Step(3);
        // With no box open there is no transfer, hence no waiting.
        EXPECT_EQ(bench.IdleSteps, 0);
        bench.Stop();
    }
    EXPECT_EQ(bench.Boxes().size(), 3u);
    EXPECT_FALSE(TQLib::Loaded());
}

TEST_F(QuancomTest, BoxThatDoesNotOpenTransfersNothingAndSaysNothing)
{
    // Type 0 writes relays and type 2 reads inputs, so both directions are covered.
    for (const Integer type : {0, 2}) {
        SCOPED_TRACE(type);
        TDriverBench bench("TQuancom_USBREL8", "QLIB32");
        Choose(bench, 0, type);
        // A handle of 0 means that the box did not open.
        bench.Script<TQLib>("QAPIExtOpenCard", {0});
        bench.Script<TQLib>("QAPIExtReadDI8", {0xFF});
        // A relay switched on before the start would be written at the first step if the box were
        // open.
        bench.SetInput(0, true);
        bench.Start();
        bench.Step(3);
        bench.Stop();
        const std::string open = "QAPIExtOpenCard(" + std::to_string(QuancomUsbCardId(type)) + ",0)";
        // The open attempt is the only call: no transfer follows, and no close for a handle of 0.
        EXPECT_EQ(bench.Fake<TQLib>().Calls, (TQLibCalls{open}));
        EXPECT_TRUE(bench.Boxes().empty());
        EXPECT_EQ(bench.IdleSteps, 0);
    }
}

// The library is bound with the entry points it has: a box whose library
// lacks the digital calls opens, and its transfers are failed calls that
// change nothing, never a jump through an empty entry.
TEST_F(QuancomTest, LibraryWithoutTheDigitalCallsTransfersNothing)
{
    for (const Integer type : {0, 2}) {
        SCOPED_TRACE(type);
        TDriverBench bench("TQuancom_USBREL8", "QLIB32WithoutDigitalIO");
        Choose(bench, 1, type);
        EXPECT_TRUE(TQLib::Loaded());
        // The library counts as loaded even though this entry is empty, so loading alone does not
        // show that a call exists.
        EXPECT_EQ(TQLib::Entries().QAPIExtWriteDO8, nullptr);
        bench.SetInput(0, true);
        bench.Start();
        bench.Step(2);
        for (Integer i = 0; i < bench.Hardware().OutputCount; ++i)
            EXPECT_EQ(bench.Hardware().Outputs[i].Value, 0.0L) << i;
        bench.Stop();
        const std::string handle = std::to_string(0x1000 + QuancomUsbCardId(type) * 16 + 1);
        // The open gave a valid handle, so the box is still closed at the stop, but no write of 0
        // precedes it. For type 0 the handle is 4096 + 64 * 16 + 1 = 5121.
        EXPECT_EQ(bench.Fake<TQLib>().Calls,
                  (TQLibCalls{"QAPIExtOpenCard(" + std::to_string(QuancomUsbCardId(type)) + ",1)",
                              "QAPIExtCloseCard(" + handle + ")"}));
        EXPECT_TRUE(bench.Boxes().empty());
    }
}

} // namespace
