// The K8000 card on the fake "K8D.dll" through both drivers: the chips and
// channels of each card, the start sequences, the 500 ms transfer slot, the
// converter counts and the change caches across runs.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/velleman/DLL_K8D.h"
#include "drivers/vendors/velleman/IO_K8000.h"
#include "engine/Language.h"
#include "fakes/FakePortSpace.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

using TK8DCalls = std::vector<std::string>;

// The component's inputs: the 16 digital outputs, then DAC1 .. DAC8 and DA1.
constexpr Integer FirstDac = 16;
// Follows the 16 digital outputs and the eight DACs: 16 + 8 = 24. An input index from 16 up to but
// not including this one is therefore a DAC, which the converter test relies on.
constexpr Integer DA1 = 24;

// Both drivers share this fixture. Its helpers hide how they differ in settings rows, so a test
// can run the same steps on either class and expect the same library calls.
class K8000Test : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }

    // Fits the older driver only, whose page has a port row. Both values are row indexes from 0,
    // so printerPort 0 means LPT 1. The newer driver takes a hex address instead.
    static void Choose(TDriverBench& bench, Integer printerPort, Integer card)
    {
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.Set("Port [LPT]", printerPort);
            page.Set(Translate("Karte"), card);
        });
    }
    // The next step falls into a new transfer slot.
    static void Transfer(TDriverBench& bench)
    {
        // A step counts as 1 ms of its own, so the clock is past the slot boundary when the device
        // is stepped. One call therefore gives one transfer, whatever part of the slot had already
        // passed.
        bench.Clock().AdvanceMs(TK8000::TransferSlotMs);
        bench.Step();
    }
    // Also used on TK8000N devices, where Address holds the port's base address rather than the
    // packed card and port number.
    static TK8000& Card(TDriverBench& bench) { return bench.DeviceAs<TK8000>(); }
    // Card 2: on LPT 1 for the older driver, at $378 for the newer one.
    static void ChooseCard2(TDriverBench& bench)
    {
        // The two classes have different rows, so the choice goes by class name. Either way the
        // card ends up with chips 4 and 5, DAC channels from 17 and DA channel 3, and one list of
        // expected calls serves both.
        if (std::string(bench.Device().ClassName()) == "TK8000") {
            Choose(bench, 0, 2);
            return;
        }
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.SetText(Translate("Adresse") + " [hex]", "378");
            page.Set(Translate("Karte"), 2);
        });
    }
    // The first transfer of a run with every input low: each output sent,
    // each input read, for the card using these chips and channels.
    static TK8DCalls FirstTransfer(Integer chip, Integer firstAD, Integer firstDAC, Integer da)
    {
        // Chips count from 0 and converter channels from 1, across all cards on the bus. Card n
        // has chips 2n and 2n+1, AD channels from 4n+1, DAC channels from 8n+1 and DA channel n+1.
        // Card 3 gives 6, 13, 25 and 4.
        const auto number = [](Integer n) { return std::to_string(n); };
        // The order is part of the expectation: both I/O chips are written before they are read,
        // and the analogue inputs are read before the analogue outputs are sent.
        TK8DCalls calls = {"IOoutput(" + number(chip) + ",0)", "IOoutput(" + number(chip + 1) + ",0)",
                           "ReadIOchip(" + number(chip) + ")", "ReadIOchip(" + number(chip + 1) + ")"};
        for (Integer i = 0; i < 4; ++i)
            calls.push_back("ReadADchannel(" + number(firstAD + i) + ")");
        for (Integer i = 0; i < 8; ++i)
            calls.push_back("OutputDACchannel(" + number(firstDAC + i) + ",0)");
        calls.push_back("OutputDAchannel(" + number(da) + ",0)");
        return calls;
    }
};

const char* const K8000Classes[] = {"TK8000", "TK8000N"};

TEST_F(K8000Test, EachCardReachesItsOwnChipsAndChannels)
{
    // The number passed to the library is not the row index plus one: indexes 0, 1 and 2 select 1,
    // 2 and 0. The third row covers the exception, LPT 3 at $3BC.
    const struct {
        Integer PrinterPort, Card;
        Integer Address;
        const char* Device;
        Word Claimed;
        const char* Select;
        Integer FirstAD, FirstDAC, DA, Chip;
    } cases[] = {
        {1, 3, 0x31, "31", 0x278, "SelectI2CprinterPort(2)", 13, 25, 4, 6},
        {0, 0, 0x00, "00", 0x378, "SelectI2CprinterPort(1)", 1, 1, 1, 0},
        {2, 1, 0x12, "12", 0x3BC, "SelectI2CprinterPort(0)", 5, 9, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        // Declared before the bench so that it is destroyed after it. A new scope for each case
        // also keeps the claims of one case out of the next.
        TFakePortSpaceScope ports;
        TDriverBench bench("TK8000", "K8D");
        Choose(bench, c.PrinterPort, c.Card);
        // The older driver packs both choices into one number, the card in the high hex digit and
        // the port index in the low one: card 3 on port index 1 gives 0x31.
        EXPECT_EQ(Card(bench).Address, c.Address);
        QTemporaryDir folder;
        TIniFile ini(QStringToAnsi(folder.filePath("links.ini")));
        bench.Device().writeConnection(ini, "1");
        EXPECT_EQ(ini.ReadString("1", "Name", ""), "Velleman K8000");
        EXPECT_EQ(ini.ReadString("1", "Device", ""), c.Device);

        bench.Start();
        // The start claims one range of four addresses from the port's base, for example $378 to
        // $37B.
        EXPECT_EQ(ports.Space().AccessCalls,
                  (std::vector<TFakePortSpace::TRange>{{c.Claimed, Word(c.Claimed + 3), true}}));
        TFakeVendorState& fake = bench.Fake<TK8D>();
        // The port is selected after the library's start and before the chips are configured.
        // Nothing is transferred yet; the first values go out one slot later.
        EXPECT_EQ(fake.Calls, (TK8DCalls{"Start_K8000()", c.Select, "ConfigAllIOasOutput()"}));
        fake.Calls.clear();
        Transfer(bench);
        EXPECT_EQ(fake.Calls, FirstTransfer(c.Chip, c.FirstAD, c.FirstDAC, c.DA));
        fake.Calls.clear();
        bench.Stop();
        EXPECT_EQ(fake.Calls, (TK8DCalls{"Stop_K8000()"}));
        EXPECT_TRUE(bench.Boxes().empty());
    }
}

// The newer driver takes the port's base address and the card number apart.
TEST_F(K8000Test, NewerDriverReachesTheCardAtTheBaseAddress)
{
    // The rows vary base and card independently, and "3bc" shows that lower-case hex digits are
    // accepted.
    const struct {
        const char* Text;
        Word Base;
        Integer Card;
        Integer Chip, FirstAD, FirstDAC, DA;
    } cases[] = {{"378", 0x378, 2, 4, 9, 17, 3}, {"278", 0x278, 0, 0, 1, 1, 1}, {"3bc", 0x3BC, 3, 6, 13, 25, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TFakePortSpaceScope ports;
        TDriverBench bench("TK8000N", "K8D");
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.SetText(Translate("Adresse") + " [hex]", c.Text);
            page.Set(Translate("Karte"), c.Card);
        });
        // Only the base address is kept here. The card number is stored with the ports, so it has
        // to be checked through the chips and channels in the calls below.
        EXPECT_EQ(Card(bench).Address, c.Base);
        QTemporaryDir folder;
        TIniFile ini(QStringToAnsi(folder.filePath("links.ini")));
        bench.Device().writeConnection(ini, "1");
        EXPECT_EQ(ini.ReadString("1", "Basisadresse", ""), AddressHex(c.Base));
        bench.Start();
        EXPECT_EQ(ports.Space().AccessCalls, (std::vector<TFakePortSpace::TRange>{{c.Base, Word(c.Base + 3), true}}));
        TFakeVendorState& fake = bench.Fake<TK8D>();
        // The base is passed as a number, which the recorded call shows in decimal: 0x378 appears
        // as 888.
        EXPECT_EQ(fake.Calls, (TK8DCalls{"Start_K8000()", "SetI2CprinterPortAddress(" + std::to_string(c.Base) + ")",
                                         "ConfigAllIOasOutput()"}));
        fake.Calls.clear();
        Transfer(bench);
        EXPECT_EQ(fake.Calls, FirstTransfer(c.Chip, c.FirstAD, c.FirstDAC, c.DA));
        fake.Calls.clear();
        bench.Stop();
        EXPECT_EQ(fake.Calls, (TK8DCalls{"Stop_K8000()"}));
        EXPECT_TRUE(bench.Boxes().empty());
    }
}

TEST_F(K8000Test, ConnectionEntryOfAnotherCardLeavesTheAddress)
{
    QTemporaryDir folder;
    TIniFile ini(QStringToAnsi(folder.filePath("links.ini")));
    TDriverBench bench("TK8000");
    // The rows build on each other because one device reads them all. "41" names card 4, so the
    // 0x03 of the row before stays; "132" likewise leaves 0x32. An empty entry is not refused but
    // gives address 0.
    const struct {
        const char* Device;
        Integer Address;
    } cases[] = {{"21", 0x21}, {"03", 0x03}, {"41", 0x03}, {"", 0x00}, {"32", 0x32}, {"132", 0x32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Device);
        ini.WriteString("1", "Device", c.Device);
        bench.Device().readConnection(ini, "1");
        EXPECT_EQ(Card(bench).Address, c.Address);
        // The ports hold their own copy of the address, which must follow the device's.
        EXPECT_EQ(bench.Device().Ports[3]->Address, c.Address);
    }
}

// Steps between two slots change nothing, not even the inputs; the slot is
// measured across the wrap of the tick count.
TEST_F(K8000Test, OneTransferPerSlotOfHalfASecond)
{
    // 0xFFFFFF00 lies 256 ms before the 32-bit count wraps, so the first slot ends at tick 244.
    // Comparing absolute ticks would fail there; the elapsed difference still gives 500.
    for (const Cardinal startTick : {0u, 0xFFFFFF00u})
    for (const char* name : K8000Classes) {
        SCOPED_TRACE(testing::Message() << name << " " << startTick);
        TDriverBench bench(name, "K8D");
        bench.Clock().SetTickCount(startTick);
        bench.Start();
        TFakeVendorState& fake = bench.Fake<TK8D>();
        fake.Calls.clear();
        // Scripted answers are used up in call order. The first transfer gets 0x01 for the first
        // chip and 0x80 for the second, which raises inputs 0 and 15; the second transfer gets two
        // zeros.
        bench.Script<TK8D>("ReadIOchip", {0x01, 0x80, 0x00, 0x00});
        bench.Script<TK8D>("ReadADchannel", {255, 0, 0, 0});
        bench.Step(100);
        // 100 steps, these 398 ms and one more step make 499 ms, the last moment at which no
        // transfer is due.
        bench.Clock().AdvanceMs(398);
        bench.Step();
        EXPECT_TRUE(fake.Calls.empty());
        bench.Step();   // 500 ms after the start
        EXPECT_EQ(fake.CallsOf("ReadIOchip").size(), 2u);
        TIOInterface& device = bench.Device();
        EXPECT_EQ(device.getOutputValue(0), 5.0L);
        EXPECT_EQ(device.getOutputValue(15), 5.0L);
        EXPECT_EQ(device.getOutputValue(16), 5.0L);
        fake.Calls.clear();
        // The next slot counts from the transfer just made, so 499 further steps must leave both
        // the calls and the values read before untouched.
        bench.Step(499);
        EXPECT_TRUE(fake.Calls.empty());
        EXPECT_EQ(device.getOutputValue(0), 5.0L);
        EXPECT_EQ(device.getOutputValue(16), 5.0L);
        bench.Step();
        EXPECT_EQ(fake.CallsOf("ReadIOchip").size(), 2u);
        EXPECT_EQ(device.getOutputValue(0), 0.0L);
        EXPECT_EQ(device.getOutputValue(16), 0.0L);
        bench.Stop();
    }
}

TEST_F(K8000Test, ConverterCountsRoundHalfToEven)
{
    // A DAC maps 0 to 10 V onto 0 to 63: 5 V gives 31.5, which goes to the even 32, 0.08 V gives
    // 0.504 and so 1, and 12 V is limited to 63. DA1 takes 100 counts per volt, so 2.55 V is its
    // full 255.
    const struct {
        Integer Input;
        Extended Volts;
        const char* Call;
    } cases[] = {
        {FirstDac, 10.0L, "OutputDACchannel(1,63)"}, {FirstDac + 7, 5.0L, "OutputDACchannel(8,32)"},
        {FirstDac, 12.0L, "OutputDACchannel(1,63)"}, {FirstDac + 1, 0.08L, "OutputDACchannel(2,1)"},
        {DA1, 2.55L, "OutputDAchannel(1,255)"},      {DA1, 1.0L, "OutputDAchannel(1,100)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Call);
        TDriverBench bench("TK8000", "K8D");
        bench.Start();
        // This transfer sends all outputs once. Without it the next one would contain the other
        // channels too, and the single expected call could not be told apart.
        Transfer(bench);
        TFakeVendorState& fake = bench.Fake<TK8D>();
        fake.Calls.clear();
        bench.SetInputValue(c.Input, c.Volts);
        Transfer(bench);
        const bool dac = c.Input < DA1;
        EXPECT_EQ(fake.CallsOf(dac ? "OutputDACchannel" : "OutputDAchannel"), (TK8DCalls{c.Call}));
        EXPECT_TRUE(fake.CallsOf(dac ? "OutputDAchannel" : "OutputDACchannel").empty());
        bench.Stop();
    }
}

// Inputs are what the library says: bits above a chip's byte and counts
// outside 0..255 go nowhere.
TEST_F(K8000Test, LibraryValuesOutsideTheirRangeAreLimited)
{
    TDriverBench bench("TK8000", "K8D");
    bench.Start();
    // -1 sets all eight bits of the first chip. Of 0x1F0 only 0xF0 counts, bits 4 to 7 of the
    // second chip, which are inputs 12 to 15; bit 8 must not spill into another input.
    bench.Script<TK8D>("ReadIOchip", {-1, 0x1F0});
    // Negative counts become 0 and large ones 255, that is 5 V. The 128 in range passes unchanged
    // and gives 128 * 5 / 255, about 2.51 V.
    bench.Script<TK8D>("ReadADchannel", {-5, 1000, 0x7FFFFFFF, 128});
    Transfer(bench);
    TIOInterface& device = bench.Device();
    for (Integer i = 0; i < 16; ++i)
        EXPECT_EQ(device.getOutputValue(i), i < 8 || i >= 12 ? 5.0L : 0.0L) << i;
    EXPECT_EQ(device.getOutputValue(16), 0.0L);
    EXPECT_EQ(device.getOutputValue(17), 5.0L);
    EXPECT_EQ(device.getOutputValue(18), 5.0L);
    EXPECT_NEAR(double(device.getOutputValue(19)), 128 * 5.0 / 255, 1e-9);
    bench.Stop();
}

// Outputs go out only when they changed, each I/O chip on its own. A new run
// restarts the card, which clears its outputs: the first transfer sends them
// all again, also a byte of 0xFF and an analogue count sent before.
TEST_F(K8000Test, OutputsSentOnChangeAndAllAgainAfterTheCardsStart)
{
    for (const char* name : K8000Classes) {
    SCOPED_TRACE(name);
    TDriverBench bench(name, "K8D");
    ChooseCard2(bench);
    for (Integer i = 0; i < 8; ++i)
        bench.SetInput(i, true);
    // The third DAC of card 2 is channel 17 + 2 = 19, and 10 V is its full count of 63.
    bench.SetInputValue(FirstDac + 2, 10.0L);
    const TK8DCalls everything = {"IOoutput(4,255)",           "IOoutput(5,0)",
                                  "OutputDACchannel(17,0)",    "OutputDACchannel(18,0)",
                                  "OutputDACchannel(19,63)",   "OutputDACchannel(20,0)",
                                  "OutputDACchannel(21,0)",    "OutputDACchannel(22,0)",
                                  "OutputDACchannel(23,0)",    "OutputDACchannel(24,0)",
                                  "OutputDAchannel(3,0)"};
    // Keeps only the calls that write to the card. The inputs are read in each transfer, changed
    // or not, and would hide that nothing was sent.
    const auto outputs = [](const TFakeVendorState& fake) {
        TK8DCalls sent;
        for (const std::string& call : fake.Calls)
            if (call.rfind("Output", 0) == 0 || call.rfind("IOoutput", 0) == 0)
                sent.push_back(call);
        return sent;
    };
    // The inputs keep their values between the runs. The second run therefore shows that the start
    // itself empties the change caches, since no value differs from the one last sent.
    for (Integer run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        bench.Start();
        TFakeVendorState& fake = bench.Fake<TK8D>();
        fake.Calls.clear();
        Transfer(bench);
        EXPECT_EQ(outputs(fake), everything);
        fake.Calls.clear();
        Transfer(bench);
        EXPECT_TRUE(outputs(fake).empty());
        bench.Stop();
    }
    bench.Start();
    Transfer(bench);
    TFakeVendorState& fake = bench.Fake<TK8D>();
    fake.Calls.clear();
    // Input 8 is bit 0 of the second chip. Chip 4 still holds 255 and must not be sent again along
    // with chip 5.
    bench.SetInput(8, true);
    Transfer(bench);
    EXPECT_EQ(outputs(fake), (TK8DCalls{"IOoutput(5,1)"}));
    bench.Stop();
    }
}

TEST_F(K8000Test, WithoutTheLibraryTheCardIsNotReachedAndNothingIsSaid)
{
    for (const char* name : K8000Classes) {
    SCOPED_TRACE(name);
    // No library name is given, so none is there to load. The settings must still open and show
    // their rows.
    TDriverBench bench(name);
    bench.Settings(TDriverBench::Cancel);
    EXPECT_FALSE(bench.LastRows.empty());
    bench.SetInput(0, true);
    bench.Start();
    Transfer(bench);
    Transfer(bench);
    bench.Stop();
    EXPECT_FALSE(K8DDllLoaded());
    EXPECT_TRUE(bench.Boxes().empty());
    EXPECT_EQ(bench.DriverMissing("Velleman K8000"), 0);
    }
}

TEST_F(K8000Test, SettingsRowsAndRecord)
{
    TDriverBench bench("TK8000", "K8D");
    bench.Settings(TDriverBench::Cancel);
    ASSERT_GE(bench.LastRows.size(), 2u);
    EXPECT_EQ(bench.LastRows[0].Caption, "Port [LPT]");
    EXPECT_EQ(bench.LastRows[0].Items, (std::vector<AnsiString>{"LPT 1 ($378)", "LPT 2 ($278)", "LPT 3 ($3BC)"}));
    const AnsiString card = Translate("Karte");
    EXPECT_EQ(bench.LastRows[1].Caption, card);
    EXPECT_EQ(bench.LastRows[1].Items,
              (std::vector<AnsiString>{card + " #0", card + " #1", card + " #2", card + " #3"}));
    Choose(bench, 2, 3);
    EXPECT_EQ(Card(bench).Address, 0x32);
    // Changes both rows and then cancels; the device must return to card 3 on LPT 3, not keep
    // either change.
    EXPECT_TRUE(bench.CancelRestores([&](TSettingsPage& page) {
        page.Set("Port [LPT]", 0);
        page.Set(card, 1);
    }));
    EXPECT_EQ(Card(bench).Address, 0x32);
    EXPECT_TRUE(bench.RecordReadsBack());
    TDriverBench copy("TK8000");
    copy.ReadRecord(bench.Record());
    EXPECT_EQ(Card(copy).Address, 0x32);
    EXPECT_EQ(copy.Device().Ports[2]->Address, 0x32);
    // The address comes from a file: a card the device lacks is refused.
    for (const Integer address : {0x42, 0x132, -1}) {
        SCOPED_TRACE(address);
        // Set directly, since the settings offer no such card. Writing the record does not check
        // the address; reading does. 0x132 would pass as the valid 0x32 if only its low byte were
        // looked at.
        Card(bench).Address = address;
        TDriverBench damaged("TK8000");
        EXPECT_THROW(damaged.ReadRecord(bench.Record()), EReadError);
    }
}

// A stored printer-port index beyond LPT 3 is kept: the run selects and
// claims no port and the card's transfers go on; the settings show no port
// and OK keeps it.
TEST_F(K8000Test, APrinterPortBeyondLpt3IsKeptAndClaimsNothing)
{
    TFakePortSpaceScope ports;
    TDriverBench bench("TK8000", "K8D");
    Choose(bench, 0, 1);
    // Card 1 with port index 15, a value the settings page cannot produce and which is therefore
    // set directly.
    Card(bench).Address = 0x1F;
    TDriverBench copy("TK8000", "K8D");
    copy.ReadRecord(bench.Record());
    EXPECT_EQ(Card(copy).Address, 0x1F);
    // No row is touched before OK, so a page that wrote back a default port would change the
    // address here.
    copy.Settings(TDriverBench::Ok);
    EXPECT_EQ(Card(copy).Address, 0x1F);
    copy.Start();
    EXPECT_TRUE(ports.Space().AccessCalls.empty());
    TFakeVendorState& fake = copy.Fake<TK8D>();
    EXPECT_EQ(fake.Calls, (TK8DCalls{"Start_K8000()", "ConfigAllIOasOutput()"}));
    fake.Calls.clear();
    Transfer(copy);
    // The card digit still applies without a port: card 1 has chips 2 and 3, AD channels from 5,
    // DAC channels from 9 and DA channel 2.
    EXPECT_EQ(fake.Calls, FirstTransfer(2, 5, 9, 2));
    copy.Stop();
}

TEST_F(K8000Test, NewerDriverKeepsTheCardNumberInItsRecord)
{
    TDriverBench bench("TK8000N", "K8D");
    bench.Settings(TDriverBench::Cancel);
    ASSERT_GE(bench.LastRows.size(), 2u);
    EXPECT_EQ(bench.LastRows[0].Caption, Translate("Adresse") + " [hex]");
    EXPECT_EQ(bench.LastRows[1].Caption, Translate("Karte"));
    ChooseCard2(bench);
    EXPECT_TRUE(bench.CancelRestores([&](TSettingsPage& page) {
        page.SetText(Translate("Adresse") + " [hex]", "278");
        page.Set(Translate("Karte"), 1);
    }));
    EXPECT_TRUE(bench.RecordReadsBack());
    TDriverBench copy("TK8000N");
    copy.ReadRecord(bench.Record());
    EXPECT_EQ(Card(copy).Address, 0x378);
    // The cast relies on the newer driver's ports being TK8000Port objects. Each holds its own
    // card number, which reading the record has to restore alongside the address.
    EXPECT_EQ(static_cast<TK8000Port&>(*copy.Device().Ports[3]).CardNumber, 2);
    // The card number comes from a file: one the bus does not have is refused.
    for (const Integer card : {4, -1, 0x10000}) {
        SCOPED_TRACE(card);
        // The record carries the card number in an integer of a port's first pin. One port with a
        // bad number is enough to refuse the whole record. 0x10000 has low 16 bits of zero, so a
        // shortened value would wrongly pass as card 0.
        bench.Device().Ports[1]->Pins[0]->DriverInts[TK8000N::CardNumberInt] = card;
        TDriverBench damaged("TK8000N");
        EXPECT_THROW(damaged.ReadRecord(bench.Record()), EReadError);
    }
}

} // namespace
