// The mini USB modules through the shared serial-port object, against
// shift-register models on the fake line bus: the counter's command words,
// the D/A converter's complement, the output words written only on change,
// the ports served in turn and the wake-up.
#include "drivers/vendors/LineModuleSupport.h"

#include "engine/AnsiLiteral.h"

namespace {

// The tests declare the chip, then the bus, then the device. They are destroyed in reverse order,
// so the device goes while the bus and chip it talks to still exist.
class KolterUSBTest : public LineModuleTest {
protected:
    // The port is chosen before SimStart, so the start already works with that port. With
    // MissingCom the same path gives a device whose port does not open.
    std::unique_ptr<TKolterUSBInterface> Start(const char* name, Integer com = BusCom)
    {
        auto device = Make<TKolterUSBInterface>(name);
        device->SetComPort(com);
        device->SimStart();
        return device;
    }
    static TPin& Pin(TKolterUSBInterface& device, Integer port, Integer pin)
    {
        return *device.Ports.at(port)->Pins.at(pin);
    }
};

using TWords = std::vector<std::pair<uint16_t, Integer>>;

// The 32-bit count is fetched as two 16-bit halves, each after its own command word, 0x0000 and
// 0x8000. The halves are joined to 0x12345678, which is 305419896.
TEST_F(KolterUSBTest, CounterReadsBothHalvesAndResetsOnAFallingEdge)
{
    TMiniCounterChip chip;
    chip.Count = 0x12345678;
    TFakeLineBus bus(line_, chip);
    auto device = Start("TMini_Counter");
    EXPECT_TRUE(chip.Awake());
    Pin(*device, 1, 0).SetLogic(true);   // RST held high
    // Step 1 serves port 1 (RST: the rising edge only records the state),
    // step 2 the counter.
    bus.Clear();
    Steps(*device, 2);
    EXPECT_EQ(chip.Words, (TWords{{0x0000, 16}, {0x8000, 16}}));
    EXPECT_EQ(Pin(*device, 0, 0).Value, 305419896.0L);
    // Two 16-bit writes and two 16-bit reads: 388 ms at least.
    EXPECT_GE(bus.Now(), 388'000'000);
    // Both ports are served twice more with RST still high, so the high level by itself must not
    // reset the chip.
    Steps(*device, 4);
    EXPECT_EQ(chip.Resets, 0);

    Pin(*device, 1, 0).SetLogic(false);
    // The first of these steps serves RST and sees the falling edge. The second reads the counter,
    // so the new 0 reaches the pin in the same round.
    Steps(*device, 2);
    EXPECT_EQ(chip.Resets, 1);
    EXPECT_EQ(chip.Count, 0u);
    EXPECT_EQ(Pin(*device, 0, 0).Value, 0.0L);
    // RST stays low here, and the count of resets must stay at 1: the edge resets the chip, not
    // the level.
    Steps(*device, 4);
    EXPECT_EQ(chip.Resets, 1);
}

// The raw value is the position in -10 to 10 V times 65535, and the word sent is 65535 minus that.
// For -2.5 V the raw value is 24575.625, rounded to 24576, and the word is 40959. For 10 V the
// word is 0.
TEST_F(KolterUSBTest, DacWritesTheComplementOfTheRawValueOnChange)
{
    const struct {
        Extended Volts;
        uint16_t Word;
    } cases[] = {{10.0L, 0x0000}, {12.0L, 0x0000}, {-10.0L, 0xFFFF}, {0.0L, 32767}, {-2.5L, 40959}};
    TMiniDacChip chip;
    TFakeLineBus bus(line_, chip);
    auto device = Start("TMini_DAC");
    // -10 V at the start is the word set at the start: nothing is written.
    Pin(*device, 0, 0).SetValue(-10.0L);
    Steps(*device, 2);
    EXPECT_TRUE(chip.Words.empty());
    // A range edited in the pins editor does not change the module's scale.
    Pin(*device, 0, 0).Min = 0.0L;
    Pin(*device, 0, 0).Max = 5.0L;
    // The order of the cases matters: 12 V comes directly after 10 V, so that its clamped word
    // equals the last one sent.
    for (const auto& c : cases) {
        Pin(*device, 0, 0).SetValue(c.Volts);
        device->MachEsJetzt();
        EXPECT_EQ(chip.Word, c.Word) << double(c.Volts);
    }
    // 12 V is clamped to the word of 10 V, which is not written again.
    EXPECT_EQ(chip.Words.size(), std::size(cases) - 1);
    // The chip's own reading of the last word may differ from -2.5 V by one step of the converter,
    // about 0.0003 V.
    EXPECT_NEAR(chip.Volts(), -2.5, 20.0 / 65535);
}

// One call of MachEsJetzt serves one port, beginning with port 1, so a complete round takes two
// calls. The input bits 0x2 leave pin 0 at 0 V and put pin 1 at 5 V.
TEST_F(KolterUSBTest, TwoPortModulesServeTheirPortsInTurn)
{
    TShiftIOChip chip(TShiftChip::TClock::BreakPulse, true);
    chip.Inputs = 0x2;
    TFakeLineBus bus(line_, chip);
    auto device = Start("TMini_IO");
    device->MachEsJetzt();   // port 1: the inputs
    EXPECT_EQ(chip.Loads, 1);
    EXPECT_TRUE(chip.Words.empty());
    EXPECT_EQ(Pin(*device, 1, 0).Value, 0.0L);
    EXPECT_EQ(Pin(*device, 1, 1).Value, 5.0L);
    device->MachEsJetzt();   // port 0: both relays off, 0 differs from the start's 0xFFFF
    EXPECT_EQ(chip.Words, (TWords{{0, 2}}));
    device->MachEsJetzt();   // port 1 again
    EXPECT_EQ(chip.Loads, 2);
    // Port 1 was served last, so the first of the two steps writes the relays: pin 1 alone is the
    // word 2, the second word sent in this test.
    Pin(*device, 0, 1).SetLogic(true);
    Steps(*device, 2);
    EXPECT_EQ(chip.Outputs, 2);
    EXPECT_EQ(chip.Words.size(), 2u);
}

// Each module runs in a block of its own, so its device, bus and chip are gone before the next bus
// is set up on the shared line_.
TEST_F(KolterUSBTest, WordModulesWriteOnlyWhenTheirWordChanges)
{
    {
        TShiftIOChip chip(TShiftChip::TClock::BreakPulse, true);
        chip.Inputs = 0xBEEF;
        TFakeLineBus bus(line_, chip);
        auto device = Start("TMini_Proto");
        for (const auto& pin : device->Ports[0]->Pins)
            pin->SetLogic(true);
        // Four steps serve each of the two ports twice, so an unnecessary write would have had two
        // chances to appear.
        Steps(*device, 4);
        EXPECT_TRUE(chip.Words.empty());   // 0xFFFF is the word set at the start
        EXPECT_EQ(device->Ports[1]->GetPinsAsMask16(), 0xBEEF);
        // Clearing the top pin alone turns 0xFFFF into 0x7FFF, and the second step, for the
        // inputs, adds no word.
        Pin(*device, 0, 15).SetLogic(false);
        Steps(*device, 2);
        EXPECT_EQ(chip.Words, (TWords{{0x7FFF, 16}}));
        device->SimStop();
    }
    {
        TShiftIOChip chip(TShiftChip::TClock::BreakPulse, true);
        TFakeLineBus bus(line_, chip);
        auto device = Start("TOpto4Out");
        Pin(*device, 0, 0).SetLogic(true);
        Pin(*device, 0, 3).SetLogic(true);
        // Pins 0 and 3 give binary 1001, or 9, sent as four bits. Further steps with the same pins
        // must not send it again.
        Steps(*device, 3);
        EXPECT_EQ(chip.Words, (TWords{{0x9, 4}}));
        device->SimStop();
    }
    {
        TShiftIOChip chip(TShiftChip::TClock::BreakPulse, true);
        chip.Inputs = 0x5;
        TFakeLineBus bus(line_, chip);
        auto device = Start("TOpto4In");
        device->MachEsJetzt();
        EXPECT_EQ(device->Ports[0]->GetPinsAsMask16(), 0x5);
        device->SimStop();
    }
}

TEST_F(KolterUSBTest, TheModuleIsWokenAndTheLineIsSetForTheVirtualPort)
{
    TShiftIOChip chip(TShiftChip::TClock::BreakPulse, true);
    TFakeLineBus bus(line_, chip);
    auto device = Start("TOpto4Out");
    EXPECT_TRUE(chip.Awake());
    // After the wake-up both control lines must be left low.
    EXPECT_FALSE(bus.Level(TBusLine::Dtr));
    EXPECT_FALSE(bus.Level(TBusLine::Rts));
    const TLineSettings line = bus.Settings();
    EXPECT_EQ(line.BaudRate, 256000u);
    EXPECT_EQ(line.DataBits, 7);
    EXPECT_EQ(line.Parity, 0);
    EXPECT_EQ(line.StopBits, 0);
}

// The device is stepped again from inside the waits of a running transfer. These nested calls must
// return without touching the line, since bits of a second transfer would mix with those of the
// first.
TEST_F(KolterUSBTest, ATransferIsNotStartedInsideAnother)
{
    TMiniCounterChip chip;
    TFakeLineBus bus(line_, chip);
    auto device = Start("TMini_Counter");
    Integer idleSteps = 0;
    StepDuringWaits(*device, idleSteps);
    Steps(*device, 2);
    // Shows that the nested calls really took place; without them the two checks below would prove
    // nothing.
    EXPECT_GT(idleSteps, 1000);
    EXPECT_EQ(chip.Words.size(), 2u);
    // The two outer steps serve port 1 and then port 0. Nested calls must not move the cursor on.
    EXPECT_EQ(device->PortCursor, 0);
}

TEST_F(KolterUSBTest, AClosedPortKeepsTheChannels)
{
    TMiniCounterChip chip;
    TFakeLineBus bus(line_, chip);
    for (const TDeviceRow* row : KolterUSBRows()) {
        SCOPED_TRACE(row->Class.Name);
        auto device = Start(row->Class.Name, MissingCom);
        // Input channels get 2.0, which is neither of the logic levels 0 and 5, so a read that
        // stored something in spite of the closed port would be noticed.
        for (const auto& port : device->Ports)
            for (const auto& pin : port->Pins)
                pin->SetValue(port->IsInputPort ? 2.0L : 5.0L);
        const Int64 before = bus.Now();
        Steps(*device, 6);
        // Six steps must take less than 1 ms of the bus's time, whereas a single reading of the
        // counter takes at least 388 ms. A closed port thus costs no transfer waits.
        EXPECT_LT(bus.Now() - before, 1'000'000);
        for (const auto& port : device->Ports) {
            if (port->IsInputPort) {
                for (const auto& pin : port->Pins)
                    EXPECT_EQ(pin->Value, 2.0L);
            }
        }
        device->SimStop();
    }
    EXPECT_EQ(line_->Opens(), 0);
}

TEST_F(KolterUSBTest, RecordsSettingsAndOlderNames)
{
    CheckRecordsReadBack(KolterUSBRows());
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        for (const TDeviceRow* row : KolterUSBRows()) {
            const auto captions =
                SettingsCaptions(Make<TKolterUSBInterface>(row->Class.Name).release(), row->Class.Name);
            // Guards the call of front() below, which needs a list that is not empty.
            ASSERT_FALSE(captions.empty()) << row->Class.Name;
            EXPECT_EQ(captions.front(), "COM");
        }
        // Created anew for each language, after LanguageIndex is set, so that the descriptions are
        // in that language. The short names are the same in all three.
        auto proto = Make<TKolterUSBInterface>("TMini_Proto");
        EXPECT_EQ(proto->Ports[0]->Pins[15]->Description,
                  ByLanguage<AnsiString>("TTL-Ausgang 15", "TTL output 15", "Sortie TTL 15"));
        EXPECT_EQ(proto->Ports[1]->Pins[0]->ShortName, "I0");
        // Of the two 16-pin ports, only the module's output port counts as inputs of the device.
        EXPECT_EQ(proto->InputCount, 16);
    }
    // Each pair holds a name from older files and the class that must be created for it.
    const std::pair<const char*, const char*> names[] = {
        {"TBTUSB_Counter", "TMini_Counter"}, {"TBT_USB_DAC", "TMini_DAC"},
        {"TBT_USB_IO", "TMini_IO"}, {"TBT_USB_Proto", "TMini_Proto"},
        {"TBT_USB_Opto4_Out", "TOpto4Out"}, {"TBT_USB_Opto4_In", "TOpto4In"},
    };
    for (const auto& [legacy, device] : names) {
        std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateByLegacyName(legacy));
        // These checks stop the test before a null pointer is used and name the entry that failed.
        ASSERT_NE(hardware, nullptr) << legacy;
        ASSERT_NE(hardware->Device(), nullptr) << legacy;
        EXPECT_STREQ(hardware->Device()->ClassName(), device);
    }
}

} // namespace
