// The register devices: their pins with the channel-less clock, one transfer
// per falling clock edge, byte and word registers, and their settings.
#include "PortTestFixture.h"
#include "support/TextLimit.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "platform/AnsiText.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using TAccess = TFakePortSpace::TAccess;
using PortRegisterTest = PortDeviceTest;

// Write devices list their data inputs from D0 upwards with the clock last. Read devices have the
// clock as their sole input and list their outputs from the highest channel down. Other tests
// index the pins by this order, and a board written to memory and read back must give the same
// pins and address.
TEST_F(PortRegisterTest, PinsAreTheDataChannelsAndTheClock)
{
    const struct {
        const char* Class;
        std::vector<std::string> Inputs, Outputs;
    } cases[] = {
        {"TwPort", {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "|CK"}, {}},
        {"TrPort", {"|CK"}, {"D7", "D6", "D5", "D4", "D3", "D2", "D1", "D0"}},
        {"TwPort16", {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9", "D10", "D11", "D12", "D13",
                      "D14", "D15", "|CK"}, {}},
        {"TrPort16", {"|CK"}, {"D15", "D14", "D13", "D12", "D11", "D10", "D9", "D8", "D7", "D6", "D5", "D4", "D3",
                               "D2", "D1", "D0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        TBTHardware* hardware = Place(c.Class, 0x300);
        EXPECT_EQ(Names(hardware->Inputs), c.Inputs);
        EXPECT_EQ(Names(hardware->Outputs), c.Outputs);
        EXPECT_EQ(hardware->HelpContext, 42000);
        // The record keeps them.
        const std::vector<Byte> bytes = t.WriteToMemory();
        TTestBoard copy;
        copy.ReadFromMemory(bytes);
        // The cast leaves a null result null, so the assertion below stops the test before the
        // pins are read.
        auto* read = static_cast<TBTHardware*>(FindComponent(copy.Board(), "TBTHardware"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(Names(read->Inputs), c.Inputs);
        EXPECT_EQ(read->Device()->Address, 0x300);
        // The next case writes the same board to memory again. With this device still on it, the
        // copy would hold two TBTHardware objects for FindComponent to choose from.
        t.Board().RemoveObject(hardware);
    }
}

TEST_F(PortRegisterTest, ARegisterIsWrittenOncePerFallingClockEdge)
{
    TBTHardware* hardware = Place("TwPort", 0x300);
    // An unconnected input counts as high unless inverted, so bits 0, 2, 4 and 6 are set: 1 + 4 +
    // 16 + 64 = 0x55.
    for (Integer i = 0; i < 8; ++i)
        hardware->Inputs[i].Inverted = (i % 2) != 0;   // unconnected: 0x55
    Start({hardware});
    // Clock levels step by step: only high-then-low writes; the clock starts
    // low, so a low first step writes nothing.
    for (const bool clock : {false, true, true, false, false, true, false})
        Step(hardware, 8, clock);
    // The clock falls at the fourth and the seventh step, which gives two writes; the repeated
    // high and low levels add none.
    EXPECT_EQ(Space().Writes(), (std::vector<TAccess>{{true, 0x300, 8, 0x55}, {true, 0x300, 8, 0x55}}));
    Stop({hardware});
}

TEST_F(PortRegisterTest, AnUnconnectedClockNeverWrites)
{
    TBTHardware* hardware = Place("TwPort16", 0x300);
    Start({hardware});
    // Calculate runs without Step, so nothing drives the clock input and its level never falls.
    for (int step = 0; step < 5; ++step)
        hardware->Calculate();
    EXPECT_TRUE(Space().Log.empty());
    Stop({hardware});
}

TEST_F(PortRegisterTest, ReadAndWordRegistersTransferTheirWidth)
{
    // The low byte lies at the base port and the high byte at the next one, so a word read at
    // 0x310 gives 0x3CA5.
    Space().OnRead = [](Word port) -> Byte { return port == 0x310 ? 0xA5 : port == 0x311 ? 0x3C : 0; };
    TBTHardware* read8 = Place("TrPort", 0x310, 100);
    TBTHardware* read16 = Place("TrPort16", 0x310, 400);
    TBTHardware* write16 = Place("TwPort16", 0x320, 700);
    for (Integer i = 0; i < 16; ++i)
        write16->Inputs[i].Inverted = i >= 8;   // 0x00FF
    Start({read8, read16, write16});
    // One full clock: the high pass only arms the edge, and the transfers happen in the low pass
    // in the order of the calls, which the log below repeats.
    for (const bool clock : {true, false}) {
        Step(read8, 0, clock);
        Step(read16, 0, clock);
        // The second argument is the index of the clock input, 16 here because it follows the data
        // inputs D0 to D15.
        Step(write16, 16, clock);
    }
    // Each word transfer must be a single 16-bit access, not two byte accesses.
    EXPECT_EQ(Space().Log, (std::vector<TAccess>{
                               {false, 0x310, 8, 0xA5}, {false, 0x310, 16, 0x3CA5}, {true, 0x320, 16, 0x00FF}}));
    // The outputs show the last channel on top.
    const auto level = [](TBTHardware* h, Integer channel) { return h->Outputs[h->OutputCount - 1 - channel].Value; };
    for (Integer bit = 0; bit < 16; ++bit) {
        SCOPED_TRACE(bit);
        // The byte device has eight outputs; for channel 8 the index would be 8 - 1 - 8 = -1.
        if (bit < 8) {
            EXPECT_EQ(level(read8, bit), (0xA5 >> bit & 1) ? 5.0L : 0.0L);
        }
        EXPECT_EQ(level(read16, bit), (0x3CA5 >> bit & 1) ? 5.0L : 0.0L);
    }
    EXPECT_EQ(Space().Violations, 0);
    Stop({read8, read16, write16});
}

TEST_F(PortRegisterTest, SettingsEditTheAddressInEveryLanguage)
{
    // The typed text is read as hexadecimal, and the G in "G1" adds nothing to the value. Low
    // addresses such as 8a are accepted here; they are refused only when the device claims its
    // range.
    const struct {
        Integer Language;
        const char* Typed;
        Integer Address;
        const char* Caption;
        const char* Title;
    } cases[] = {
        {0, "3bc", 0x3BC, "Adresse [hex]", "8-Bit-Register (write)"},
        {1, "8a", 0x008A, "Address [hex]", "Port write (8 bit)"},
        {2, "G1", 0x0001, "Adresse [hex]", "Ecriture port (8 bits)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        LanguageIndex = c.Language;
        TBTHardware* hardware = Place("TwPort", 0x300);
        AnsiString caption, title;
        // The hook runs while EditProperties has the dialog open. It copies the title and caption
        // out for the checks afterwards and must click OK, which ends the dialog with mrOk.
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            title = QStringToAnsi(dlg.windowTitle());
            caption = dlg.Props->Rows.at(0)->Caption;
            auto& edit = dynamic_cast<TEditPropEditor&>(*dlg.Props->Rows.at(0)->Editor);
            EXPECT_EQ(edit.Edit->text(), QStringLiteral("0300"));
            EXPECT_EQ(TextLimit(*edit.Edit), 4);
            edit.Edit->setText(QString::fromLatin1(c.Typed));
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        }});
        EXPECT_EQ(hardware->EditProperties(), mrOk);
        EXPECT_EQ(caption, c.Caption);
        EXPECT_EQ(title, c.Title);
        EXPECT_EQ(hardware->Device()->Address, c.Address);
        // The port keeps its own base address for its transfers, so an edit has to reach it as
        // well as the device.
        EXPECT_EQ(hardware->Device()->Ports[0]->Address, c.Address);
        EXPECT_EQ(Names(hardware->Inputs).back(), "|CK");
        EXPECT_EQ(hardware->InputCount, 9);
    }
}

} // namespace
