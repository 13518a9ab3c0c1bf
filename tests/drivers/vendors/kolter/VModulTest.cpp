// The VModul modules on their own lines, against shift-register models on
// the fake line bus: break clocks on RS232, 0x00-byte clocks at 256000 7N1
// on USB, the wake-up, the relay word's bit order and first-step rule, the
// A/D module's two turns per channel and the USB modules' inverted data.
#include "drivers/vendors/LineModuleSupport.h"

#include "engine/AnsiLiteral.h"
#include "platform/IniFile.h"

namespace {

using TClockKind = TShiftChip::TClock;

// Chip model and bus are built before the device starts, because opening the line and the wake-up
// already have to reach the chip. Time is the bus's simulated clock: the pauses of the modules
// move it on, and tests add to it with AdvanceMs.
class VModulTest : public LineModuleTest {
protected:
    // The number must be set before SimStart, which opens the line. The device comes back started,
    // and the caller stops it or lets it go.
    template <class Device>
    std::unique_ptr<Device> Start(const char* name, Integer com = BusCom)
    {
        auto device = Make<Device>(name);
        device->Address = com;
        device->updatePorts();
        device->SimStart();
        return device;
    }
    // Bit i sets output pin i. Nothing is sent here; the word goes out with the next MachEsJetzt.
    static void SetRelays(TVModul& device, Word word)
    {
        for (Integer i = 0; i < 16; ++i)
            device.OutPort().Pins[i]->SetLogic((word >> i) & 1);
    }
    // One A/D turn after the pause the module needs.
    static void Turn(TFakeLineBus& bus, TIOInterface& device)
    {
        bus.Clock().AdvanceMs(10);
        device.MachEsJetzt();
    }
};

TEST_F(VModulTest, Rs232RelayWordGoesOutLeastSignificantBitFirst)
{
    TShiftIOChip chip(TClockKind::BreakPulse, false);
    TFakeLineBus bus(line_, chip);
    auto device = Start<TVModul>("TVModul");
    SetRelays(*device, 0x0005);   // relays 1 and 3
    // Removes the edges recorded during the start, so that the first sampled pulse belongs to the
    // relay word.
    bus.Clear();
    device->MachEsJetzt();
    ASSERT_EQ(chip.Words.size(), 1u);
    EXPECT_EQ(chip.Words[0], (std::pair<uint16_t, Integer>{0x0005, 16}));
    EXPECT_EQ(chip.Outputs, 0x0005);
    // DTR at the 16 clock pulses, RTS on through all of them.
    const std::vector<bool> data = bus.Sampled(TBusLine::Dtr, TBusLine::Break);
    const std::vector<bool> frame = bus.Sampled(TBusLine::Rts, TBusLine::Break);
    ASSERT_GE(data.size(), 16u);
    // 0x0005 appears as 1, 0, 1 and then zeros, bit 0 in front.
    EXPECT_EQ(std::vector<bool>(data.begin(), data.begin() + 16),
              (std::vector<bool>{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<bool>(frame.begin(), frame.begin() + 16), std::vector<bool>(16, true));
    // About 70 ms: 5 ms lead, 1 ms set-up and a 3 ms pulse per bit, 1 ms after.
    const auto& edges = bus.Edges();
    const auto rtsOn = std::find_if(edges.begin(), edges.end(),
                                    [](const TBusEdge& e) { return e.Line == TBusLine::Rts && e.Level; });
    // Searches from the rising edge on. If there was none, this search returns the end as well,
    // and the ASSERT stops the test before either iterator is used.
    const auto rtsOff = std::find_if(rtsOn, edges.end(),
                                     [](const TBusEdge& e) { return e.Line == TBusLine::Rts && !e.Level; });
    ASSERT_NE(rtsOff, edges.end());
    // 5 + 16 * (1 + 3) + 1 = 70 ms by the pauses; the bound leaves 1 ms of slack.
    EXPECT_GE(rtsOff->Ns - rtsOn->Ns, 69'000'000);
}

TEST_F(VModulTest, AfterTheStartOnlyAWordOtherThanOneIsWritten)
{
    TShiftIOChip chip(TClockKind::BreakPulse, false);
    TFakeLineBus bus(line_, chip);
    auto device = Start<TVModul>("TVModul");
    // A started module already counts 0x0001 as its last word, so setting just this value causes
    // no transfer.
    SetRelays(*device, 0x0001);
    Steps(*device, 2);
    EXPECT_TRUE(chip.Words.empty());
    SetRelays(*device, 0x0003);
    // Two steps but one word: the second step finds the relays unchanged and sends nothing.
    Steps(*device, 2);
    ASSERT_EQ(chip.Words.size(), 1u);
    EXPECT_EQ(chip.Outputs, 0x0003);
}

TEST_F(VModulTest, Rs232InputsAreScannedAtMostEveryTenMilliseconds)
{
    TShiftIOChip chip(TClockKind::BreakPulse, false);
    chip.Inputs = 0xA5C3;
    TFakeLineBus bus(line_, chip);
    auto device = Start<TVModul>("TVModul");
    // The word 1 keeps the relay transfer out of this test, so the line carries input scans only.
    SetRelays(*device, 1);
    bus.Clock().AdvanceMs(20);
    device->MachEsJetzt();
    EXPECT_EQ(chip.Loads, 1);
    EXPECT_EQ(device->InPort().GetPinsAsMask16(), 0xA5C3);
    // Called again without a pause of 10 ms, so the port keeps the values of the first scan and
    // the chip is not loaded again. The 11 ms below make the next scan due.
    device->MachEsJetzt();
    EXPECT_EQ(chip.Loads, 1);
    bus.Clock().AdvanceMs(11);
    chip.Inputs = 0x0001;
    device->MachEsJetzt();
    EXPECT_EQ(chip.Loads, 2);
    EXPECT_EQ(device->InPort().GetPinsAsMask16(), 0x0001);
}

TEST_F(VModulTest, UsbModulesWakeUpAndTakeZeroBytesAsTheClock)
{
    for (const char* name : {"TVModulUSB", "TxcomUSB"}) {
        SCOPED_TRACE(name);
        TShiftIOChip chip(TClockKind::ZeroByte, true);
        chip.Inputs = 0x8421;
        TFakeLineBus bus(line_, chip);
        auto device = Start<TVModul>(name);
        // The wake-up belongs to SimStart; without it the chip model would still be asleep when
        // the first transfer comes.
        EXPECT_TRUE(chip.Awake());
        const TLineSettings line = bus.Settings();
        EXPECT_EQ(line.BaudRate, 256000u);
        EXPECT_EQ(line.DataBits, 7);
        EXPECT_EQ(line.Parity, 0);
        // 0 is the Windows code for one stop bit, which matches the 1 in 7N1.
        EXPECT_EQ(line.StopBits, 0);
        SetRelays(*device, 0x1234);
        bus.Clear();
        bus.Clock().AdvanceMs(20);
        device->MachEsJetzt();
        EXPECT_EQ(chip.Outputs, 0x1234);
        EXPECT_EQ(device->InPort().GetPinsAsMask16(), 0x8421);
        // One zero byte per bit: 16 clock the relay word out and 16 clock the inputs in.
        EXPECT_EQ(bus.BytesWritten(), 32);
        // The USB scan: 16 bits with a 7 ms pause each, about 113 ms.
        EXPECT_GE(bus.Now(), 112'000'000 + 20'000'000);
        device->SimStop();
        EXPECT_FALSE(line_->IsOpen());
    }
    // Never started: only the pin names given to this class name are checked, which count from 1.
    auto proto = Make<TVModul>("TxcomUSB");
    EXPECT_EQ(proto->OutPort().Pins[0]->ShortName, "O1");
    EXPECT_EQ(proto->InPort().Pins[15]->ShortName, "I16");
}

TEST_F(VModulTest, AdModuleRequestsAndReadsEachChannelInTwoTurns)
{
    TVModulADChip chip(TClockKind::BreakPulse, true);
    chip.Values[0] = 65535;
    chip.Values[1] = 32768;
    TFakeLineBus bus(line_, chip);
    auto device = Start<TVModulAD>("TVModulAD");
    EXPECT_TRUE(chip.Awake());
    // Code 3 spans 0 to 5 V here, so a full count of 65535 reads exactly 5 V.
    device->SetRangeCode(3);
    // Odd turns request a channel and even turns read it, so four turns finish channels 0 and 1
    // and leave no request open.
    for (Integer turn = 0; turn < 4; ++turn)
        Turn(bus, *device);
    EXPECT_EQ(chip.Requests, (std::vector<Integer>{0, 1}));
    EXPECT_EQ(device->InPort().Pins[0]->Value, 5.0L);
    EXPECT_NEAR(double(device->InPort().Pins[1]->Value), 32768.0 * 5.0 / 65535.0, 1e-12);   // 2.50004
    // Within 8 ms of the last turn nothing happens.
    device->MachEsJetzt();
    EXPECT_EQ(chip.Requests.size(), 2u);
    EXPECT_EQ(chip.Loads, 2);
}

TEST_F(VModulTest, UsbAdModulesReadInvertedData)
{
    // Both ends of the default range of -10 to 10 V are checked, because wrongly handled inversion
    // would swap exactly these two.
    const struct {
        const char* Name;
        uint16_t Answer;
        Extended Volts;
    } cases[] = {
        {"TVModulADUSB", 0, -10.0L},     // every CTS sample on: raw 0
        {"TVModulADUSB", 65535, 10.0L},  // every sample off: raw 65535
        {"TMini_AD", 65535, 10.0L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TVModulADChip chip(TClockKind::ZeroByte, true, true);
        chip.Values.fill(c.Answer);
        TFakeLineBus bus(line_, chip);
        auto device = Start<TVModulAD>(c.Name);
        for (Integer turn = 0; turn < 4; ++turn)
            Turn(bus, *device);
        // Compared as string_view, since == on two char pointers would compare addresses. This
        // module has a single channel, so its sweep asks for channel 0 each time.
        const bool mini = std::string_view(c.Name) == "TMini_AD";
        EXPECT_EQ(chip.Requests, (mini ? std::vector<Integer>{0, 0} : std::vector<Integer>{0, 1}));
        EXPECT_EQ(device->InPort().Pins[0]->Value, c.Volts);
        EXPECT_EQ(device->InPort().Pins.size(), mini ? 1u : 16u);
        device->SimStop();
    }
}

// The 32-bit tick count wraps every 49.7 days: wherever the wrap falls
// between two turns, the next turn comes as after any other 10 ms.
TEST_F(VModulTest, AdModuleGoesOnPollingOverTheTickCountWrap)
{
    constexpr Int64 Wrap = Int64(1) << 32;   // milliseconds
    for (const bool usb : {false, true})
        for (Int64 before = 0; before <= 40; before += 2) {
            SCOPED_TRACE(testing::Message() << (usb ? "USB" : "RS232") << ", " << before << " ms before the wrap");
            TVModulADChip chip(usb ? TClockKind::ZeroByte : TClockKind::BreakPulse, true, usb);
            chip.Values.fill(usb ? 0 : 65535);
            TFakeLineBus bus(line_, chip);
            // Moved on before the start, so the tick count the device remembers lies just below
            // the wrap and later ones are small numbers. A plain comparison of the two would stop
            // the polling.
            bus.Clock().AdvanceMs(Wrap - before);
            auto device = Start<TVModulAD>(usb ? "TVModulADUSB" : "TVModulAD");
            for (Integer turn = 0; turn < 10; ++turn)
                Turn(bus, *device);
            // Ten turns make five channels; a single turn lost to the wrap would leave the list
            // short or out of step.
            EXPECT_EQ(chip.Requests, (std::vector<Integer>{0, 1, 2, 3, 4}));
            device->SimStop();
        }
}

// An open that fails (nothing behind the number, or the line held by
// someone else) leaves the device without a line: no transfers, no bit
// waits, the channels keep their values instead of reading full scale.
TEST_F(VModulTest, AFailedOpenLeavesTheDeviceInert)
{
    TShiftIOChip chip(TClockKind::ZeroByte, true);
    TFakeLineBus bus(line_, chip);
    int error = 0;
    // Holds the bus line for the whole test, so the device's own open of BusCom fails because the
    // line is in use. MissingCom covers the other cause, a number with nothing behind it.
    const std::unique_ptr<TSerialLine> holder = OpenSerialLine(3, error);
    ASSERT_NE(holder, nullptr);
    for (const Integer com : {MissingCom, BusCom}) {
        for (const TDeviceRow* row : VModulRows()) {
            SCOPED_TRACE(std::string(row->Class.Name) + " COM" + std::to_string(com));
            std::unique_ptr<TVModulDevice> device(dynamic_cast<TVModulDevice*>(CreateObjectByName(row->Class.Name)));
            device->Address = com;
            device->updatePorts();
            device->SimStart();
            EXPECT_EQ(device->ComHandle, nullptr);
            // 1.5 V is neither zero nor full scale, so any overwritten input shows. 5 V on all
            // outputs gives a relay word that an open line would have to send.
            for (const auto& port : device->Ports)
                for (const auto& pin : port->Pins)
                    pin->SetValue(port->IsInputPort ? 1.5L : 5.0L);
            bus.Clear();
            const Int64 before = bus.Now();
            for (Integer i = 0; i < 10; ++i) {
                bus.Clock().AdvanceMs(20);
                device->MachEsJetzt();
            }
            // The loop itself advances 10 * 20 = 200 ms, so the device may add less than 1 ms. One
            // bit-wise scan of some 113 ms would already break this.
            EXPECT_LT(bus.Now() - before, 201'000'000);
            // No control line may be touched either, not only no byte sent.
            EXPECT_EQ(bus.Escapes(), 0);
            for (const auto& port : device->Ports) {
                if (port->IsInputPort) {
                    for (const auto& pin : port->Pins)
                        EXPECT_EQ(pin->Value, 1.5L);
                }
            }
            device->SimStop();
        }
    }
    EXPECT_EQ(line_->Opens(), 1);   // only the holder's
}

TEST_F(VModulTest, TheComNumberNamesTheLineAndNoneLeavesItClosed)
{
    TShiftIOChip chip(TClockKind::BreakPulse, false);
    TFakeLineBus bus(line_, chip);
    // "COM3" and, from 10 on, "\\.\COM12".
    auto device = Start<TVModul>("TVModul", FarCom);
    // The two-digit number needs the longer device path; with the short form the open would not
    // reach this line.
    EXPECT_TRUE(far_->IsOpen());
    device->SimStop();
    EXPECT_FALSE(far_->IsOpen());
    // The new device is started before the assignment destroys the old one, which was stopped
    // above. Number 0 means no port, and the start passes without opening anything.
    device = Start<TVModul>("TVModul", 0);   // "Kein"
    EXPECT_EQ(device->ComHandle, nullptr);
    // A word that would be due for sending, so the three steps show that the missing handle is
    // respected. The one open counted below is that of the first device.
    SetRelays(*device, 0x00FF);
    Steps(*device, 3);
    EXPECT_EQ(line_->Opens() + far_->Opens(), 1);

    // Applying the settings (the COM row handed over) opens the port once
    // and closes it again.
    device->SimStop();
    // The line has not been opened in this test so far, so one open and a closed line afterwards
    // are the trial open of the settings alone.
    device->Address = BusCom;
    device->applyKonfigData();
    EXPECT_EQ(device->Address, BusCom);
    EXPECT_EQ(line_->Opens(), 1);
    EXPECT_FALSE(line_->IsOpen());
}

TEST_F(VModulTest, SettingsRecordsConnectionsAndOlderNames)
{
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        for (const TDeviceRow* row : VModulRows()) {
            auto* device = dynamic_cast<TVModulDevice*>(CreateObjectByName(row->Class.Name));
            // Has to be asked before SettingsCaptions, which frees the device.
            const bool ad = dynamic_cast<TVModulAD*>(device) != nullptr;
            const auto captions = SettingsCaptions(device, row->Class.Name);   // frees it
            std::vector<AnsiString> expected{"COM"};
            if (ad)
                expected.push_back(Translate("Bereich") + " [Jumper]");
            // Further rows may follow. Only the leading ones are compared, and the size is checked
            // first so that the slice stays within the vector.
            ASSERT_GE(captions.size(), expected.size()) << row->Class.Name;
            EXPECT_EQ(std::vector<AnsiString>(captions.begin(), captions.begin() + std::ptrdiff_t(expected.size())),
                      expected)
                << row->Class.Name;
        }
    }
    // The language is global; the entries checked below are the texts of language 0.
    LanguageIndex = 0;
    auto io = Make<TVModul>("TVModul");
    io->getKonfigData();
    // Entry and COM number agree: 0 is the entry for no port, and the 20th entry, index 19, is COM
    // 19.
    ASSERT_EQ(io->ComNumberList.size(), 20u);
    EXPECT_EQ(io->ComNumberList.front(), "Kein");
    EXPECT_EQ(io->ComNumberList.back(), "COM 19");

    // The A/D record: the range code first; the range follows it back.
    auto ad = Make<TVModulAD>("TVModulADUSB");
    ad->Address = 7;
    ad->SetRangeCode(4);
    const std::vector<Byte> bytes = DeviceRecord(*ad);
    auto copy = Make<TVModulAD>("TVModulADUSB");
    {
        TMemoryStream stream(bytes);
        TReader reader(stream);
        // Read with a reader of its own, to pin down that the range code is the very first value
        // of the record.
        EXPECT_EQ(reader.ReadInteger(), 4);
    }
    {
        TMemoryStream stream(bytes);
        TReader reader(stream);
        copy->readFromStream(stream, reader);
    }
    EXPECT_EQ(copy->RangeCode, 4);
    EXPECT_EQ(copy->Address, 7);
    // Only the code is compared with the record, so the pins must be given their range again on
    // reading: code 4 ends at 2.5 V.
    EXPECT_EQ(copy->InPort().Pins[15]->Max, 2.5L);
    EXPECT_EQ(DeviceRecord(*copy), bytes);
    // An empty record and one short of its last byte: both ends of the reading must report the
    // missing data instead of leaving default values.
    for (std::size_t cut : {std::size_t(0), bytes.size() - 1}) {
        auto cutCopy = Make<TVModulAD>("TVModulADUSB");
        TMemoryStream shortStream(std::vector<Byte>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
        TReader reader(shortStream);
        EXPECT_THROW(cutCopy->readFromStream(shortStream, reader), EReadError) << cut;
    }

    TIniFile links(folder_.File("links.ini"));
    io->Address = 14;
    // The connection is kept apart from the device record: the COM number goes into a section of
    // the INI file, and a new module takes it back from there.
    io->writeConnection(links, "Device1");
    EXPECT_EQ(links.ReadString("Device1", "Name", ""), "VModul-I/O");
    auto linked = Make<TVModul>("TVModul");
    linked->readConnection(links, "Device1");
    EXPECT_EQ(linked->Address, 14);

    // Saved circuits may hold the older class names on the left; each must still create hardware
    // around the device class on the right.
    const std::pair<const char*, const char*> names[] = {
        {"TBTVModul", "TVModul"}, {"TBTVModulUSB", "TVModulUSB"}, {"TBTVModulAD", "TVModulAD"},
        {"TBTVModulADUSB", "TVModulADUSB"}, {"TBT_USB_AD", "TMini_AD"},
    };
    for (const auto& [legacy, device] : names) {
        std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateByLegacyName(legacy));
        ASSERT_NE(hardware, nullptr) << legacy;
        ASSERT_NE(hardware->Device(), nullptr) << legacy;
        EXPECT_STREQ(hardware->Device()->ClassName(), device);
    }
}

TEST_F(VModulTest, TheCircuitStepsDuringTheBitWaitsWithoutASecondTransfer)
{
    TShiftIOChip chip(TClockKind::BreakPulse, false);
    TFakeLineBus bus(line_, chip);
    auto device = Start<TVModul>("TVModul");
    Integer idleSteps = 0;
    // Lets the circuit step on while the module waits between bits, so the device is called again
    // in the middle of its own transfer.
    StepDuringWaits(*device, idleSteps);
    SetRelays(*device, 0x00F0);
    device->MachEsJetzt();
    EXPECT_GT(idleSteps, 100);
    // One word and one load although more than 100 steps ran in between: calls during a transfer
    // must return without touching the line, or the bits of two words would mix.
    EXPECT_EQ(chip.Words.size(), 1u);
    EXPECT_EQ(chip.Loads, 1);
}

} // namespace
