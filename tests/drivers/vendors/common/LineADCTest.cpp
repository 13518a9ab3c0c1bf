// The converter boxes on the modem lines, each against a bit-level model of
// its chip on the fake line bus: the driver clocks the model through DTR,
// RTS and the break state and reads what the model drives on CTS and DSR.
#include "drivers/vendors/LineModuleSupport.h"

#include "engine/AnsiLiteral.h"

#include <cmath>

namespace {

class LineADCTest : public LineModuleTest {
protected:
    std::unique_ptr<TLineADC> Start(const char* name, Integer com = BusCom)
    {
        auto device = Make<TLineADC>(name);
        device->SetComPort(com);
        device->SimStart();
        return device;
    }
    static Extended Channel(TLineADC& device, Integer i) { return device.Port().Pins.at(i)->Value; }
    static Integer Raw(TLineADC& device, Integer i) { return device.Port().Pins.at(i)->GetRawValue(); }
};

TEST_F(LineADCTest, Serai18ReadsEightBitsMsbFirstOnItsSupply)
{
    TSerai18Chip chip;
    chip.Value = 0x81;   // CTS on for the first and the last bit only
    TFakeLineBus bus(line_, chip);
    auto device = Start("TSerai18_API");
    EXPECT_TRUE(bus.Level(TBusLine::Break));   // the box's supply, on at the start
    device->MachEsJetzt();
    EXPECT_EQ(chip.Conversions, 1);
    EXPECT_EQ(Raw(*device, 0), 129);
    EXPECT_NEAR(double(Channel(*device, 0)), 129.0 / 255.0 * 5.0, 1e-9);
    // Eight clock pulses of 2 ms each.
    const std::vector<bool> clocks = bus.Sampled(TBusLine::Cts, TBusLine::Dtr);
    EXPECT_EQ(clocks.size(), 8u);
}

TEST_F(LineADCTest, Serai610AnswersOneConversionLateAndWaitsForDsr)
{
    TSerai610Chip chip;
    for (Integer a = 0; a < 6; ++a)
        chip.Values[a] = static_cast<uint16_t>(100 * (a + 1));
    TFakeLineBus bus(line_, chip);
    auto device = Start("TSerai610_API");
    // Not ready: nothing is read and the channel does not advance.
    bus.Drive(TBusLine::Dsr, false);
    bus.Clear();
    for (Integer i = 0; i < 3; ++i) {
        bus.Clock().AdvanceMs(5);
        device->MachEsJetzt();
    }
    EXPECT_TRUE(chip.Addresses.empty());
    EXPECT_EQ(device->Port().ChannelIndex, 0);
    EXPECT_EQ(bus.Escapes(), 0);

    bus.Drive(TBusLine::Dsr, true);
    for (Integer i = 0; i < 7; ++i) {
        bus.Clock().AdvanceMs(5);
        device->MachEsJetzt();
        // Within the 3 ms of the last conversion nothing happens.
        device->MachEsJetzt();
    }
    EXPECT_EQ(chip.Addresses, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 0}));
    // K2 .. K7 hold the answers to the commands one step before.
    for (Integer k = 0; k < 6; ++k)
        EXPECT_EQ(Raw(*device, k), 100 * (k + 1)) << "K" << k + 2;
    // The ranges of the terminals: K2 -5..5 V, K3 0..10 V.
    EXPECT_NEAR(double(Channel(*device, 0)), -5.0 + 10.0 * 100 / 1023, 1e-9);
    EXPECT_NEAR(double(Channel(*device, 1)), 10.0 * 200 / 1023, 1e-9);
}

TEST_F(LineADCTest, Serai812SendsTheControlByteOfEachChannel)
{
    TSerai812Chip chip;
    for (Integer c = 0; c < 8; ++c)
        chip.Values[c] = static_cast<uint16_t>(c == 3 ? 4095 : 500 + c);
    TFakeLineBus bus(line_, chip);
    auto device = Start("TSerai812_API");
    bus.Clear();
    device->MachEsJetzt();
    // One conversion: 8 * 3 + 1 + 16 * 2 line changes.
    EXPECT_EQ(bus.Escapes(), 57);
    Steps(*device, 7);
    EXPECT_EQ(chip.Controls, (std::vector<uint8_t>{0xFE, 0xBE, 0xEE, 0xAE, 0xDE, 0x9E, 0xCE, 0x8E}));
    for (Integer c = 0; c < 8; ++c)
        EXPECT_EQ(Raw(*device, c), c == 3 ? 4095 : 500 + c) << c;
    EXPECT_NEAR(double(Channel(*device, 3)), 4.095, 1e-12);
}

TEST_F(LineADCTest, Conrad8CommandsAndInvertedAnswersArePipelined)
{
    TConrad8Chip chip;
    for (Integer c = 0; c < 8; ++c)
        chip.Values[c] = static_cast<uint16_t>(c == 5 ? 4095 : 1000 + c);
    TFakeLineBus bus(line_, chip);
    auto device = Start("T8KanalInterface_API");
    for (Integer i = 0; i < 9; ++i) {
        bus.Clock().AdvanceMs(3);
        device->MachEsJetzt();
    }
    ASSERT_EQ(chip.Commands.size(), 9u);
    EXPECT_EQ(chip.Commands[5], (std::vector<bool>{1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1}));
    // The first answer belonged to no command and went to channel 7; the
    // ninth step answered channel 0's command again.
    for (Integer c = 0; c < 8; ++c)
        EXPECT_EQ(Raw(*device, c), c == 5 ? 4095 : 1000 + c) << c;
    // CTS held off throughout reads 4095 of the raw range 4096.
    EXPECT_NEAR(double(Channel(*device, 5)), 4095.0 / 4096.0 * 5.0, 1e-12);
    // At most one conversion every 2 ms.
    device->MachEsJetzt();
    EXPECT_EQ(chip.Commands.size(), 9u);
}

TEST_F(LineADCTest, Ads12ConvertsAllEightChannelsInEveryStep)
{
    TADS12Chip chip;
    for (Integer c = 0; c < 8; ++c)
        chip.Values[c] = static_cast<uint16_t>(0x800 + c * 0x111);
    TFakeLineBus bus(line_, chip);
    auto device = Start("TADS12_API");
    const Int64 before = bus.Now();
    device->MachEsJetzt();
    EXPECT_EQ(chip.Controls, (std::vector<uint8_t>{0x8E, 0xCE, 0x9E, 0xDE, 0xAE, 0xEE, 0xBE, 0xFE}));
    for (Integer c = 0; c < 8; ++c)
        EXPECT_EQ(Raw(*device, c), 0x800 + c * 0x111) << c;
    EXPECT_GE(bus.Now() - before, 16'000'000);   // 2 ms per channel at least
    EXPECT_TRUE(bus.Level(TBusLine::Break));    // deselected between transfers

    // A 1 among the four trailing bits: the marker count 10000.
    chip.TrailingOne = true;
    device->MachEsJetzt();
    EXPECT_NEAR(double(Channel(*device, 2)), 10000.0 * 4.095 / 4095.0, 1e-9);
}

TEST_F(LineADCTest, Ltc2400ReadsOnlyAFinishedConversion)
{
    TLTC2400Chip chip;
    chip.SetReading(true, false, 0x8000000);
    TFakeLineBus bus(line_, chip);
    auto device = Start("TLTC2400");
    device->MachEsJetzt();
    EXPECT_EQ(chip.Reads, 1);
    EXPECT_NEAR(double(Channel(*device, 0)), 134217728.0 / 268435455.0 * 5.0, 1e-9);   // about 2.5 V
    // The next conversion runs: CTS on, no read.
    const Integer escapes = bus.Escapes();
    device->MachEsJetzt();
    EXPECT_EQ(chip.Reads, 1);
    EXPECT_EQ(bus.Escapes(), escapes);

    // A negative input and one over the range.
    const struct {
        bool Sign, Extended;
        uint32_t Data;
        double Volts;
    } cases[] = {
        {false, false, 0x0FFFFFFF, (0x0FFFFFFF - 0x10000000) / 268435455.0 * 5.0},
        {true, true, 0x0000010, (0x10 + 0x0FFFFFFF) / 268435455.0 * 5.0},
    };
    for (const auto& c : cases) {
        chip.SetReading(c.Sign, c.Extended, c.Data);
        bus.Clock().AdvanceMs(200);
        device->MachEsJetzt();
        EXPECT_NEAR(double(Channel(*device, 0)), c.Volts, 1e-9) << c.Data;
    }
}

TEST_F(LineADCTest, ClosedPortsKeepTheirChannelsAndTakeNoTime)
{
    TSerai18Chip chip;
    TFakeLineBus bus(line_, chip);
    for (const TDeviceRow* row : LineADCRows()) {
        SCOPED_TRACE(row->Class.Name);
        auto device = Start(row->Class.Name, MissingCom);
        ASSERT_FALSE(device->GetComm().IsOpen());
        for (const auto& pin : device->Port().Pins)
            pin->SetValue(1.25L);
        const Int64 before = bus.Now();
        bus.Clock().AdvanceMs(10);
        Steps(*device, 5);
        EXPECT_LT(bus.Now() - before, 11'000'000);
        for (const auto& pin : device->Port().Pins)
            EXPECT_EQ(pin->Value, 1.25L);
        device->SimStop();
    }
    EXPECT_EQ(line_->Opens(), 0);
}

TEST_F(LineADCTest, RecordsSettingsAndOlderNames)
{
    CheckRecordsReadBack(LineADCRows());
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        for (const TDeviceRow* row : LineADCRows()) {
            const auto captions =
                SettingsCaptions(Make<TLineADC>(row->Class.Name).release(), row->Class.Name);
            ASSERT_FALSE(captions.empty()) << row->Class.Name;
            EXPECT_EQ(captions.front(), "COM");
        }
        const auto conrad = Make<TLineADC>("T8KanalInterface_API");
        EXPECT_EQ(conrad->Port().PortName, ByLanguage<AnsiString>("Analog-Eingänge"_ansi, "Analogue inputs",
                                                                    "Entrées analogiques"_ansi));
        EXPECT_EQ(Make<TLineADC>("TSerai812_API")->Port().Pins[0]->ShortName,
                  ByLanguage<AnsiString>("K1", "CH1", "C1"));
    }
    const std::pair<const char*, const char*> names[] = {
        {"TBTSERAI18API", "TSerai18_API"}, {"TBTSERAI610API", "TSerai610_API"},
        {"TBTSERAI812API", "TSerai812_API"}, {"TBTConrad8_API", "T8KanalInterface_API"},
        {"TBTADS12_API", "TADS12_API"},
    };
    for (const auto& [legacy, device] : names) {
        std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateByLegacyName(legacy));
        ASSERT_NE(hardware, nullptr) << legacy;
        ASSERT_NE(hardware->Device(), nullptr) << legacy;
        EXPECT_STREQ(hardware->Device()->ClassName(), device);
    }
}

} // namespace
