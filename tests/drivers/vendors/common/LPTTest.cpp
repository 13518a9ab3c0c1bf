// The parallel port device: its channels, the data and control registers
// written and the status register read every step, its resources, settings
// and the records of older versions with a strobe channel.
#include "PortTestFixture.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "platform/AnsiText.h"
#include "platform/Stream.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using TAccess = TFakePortSpace::TAccess;
using LPTTest = PortDeviceTest;

// The macro's pin lists and the device's own channel numbers are checked separately because they
// need not run the same way: the inputs agree, the outputs are reversed.
TEST_F(LPTTest, ElevenOutputsAndFiveInputs)
{
    TBTHardware* lpt = Place("TLPTInterface", 0x378);
    EXPECT_EQ(Names(lpt->Inputs),
              (std::vector<std::string>{"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "AF", "IT", "SLI"}));
    // BSY comes first here but is the device's output 4, as its long name below shows; code that
    // indexes one list by the other's numbers would swap BSY with ERR and ACK with SLT.
    EXPECT_EQ(Names(lpt->Outputs), (std::vector<std::string>{"BSY", "ACK", "PE", "SLT", "ERR"}));
    TIOInterface& device = *lpt->Device();
    EXPECT_EQ(device.getInputLongName(0), "Pin 2  - DATA 0");
    EXPECT_EQ(device.getInputLongName(7), "Pin 9  - DATA 7");
    EXPECT_EQ(device.getInputLongName(10), "Pin 17 - SELECT IN");
    EXPECT_EQ(device.getOutputLongName(4), "Pin 11 - BUSY");
    EXPECT_EQ(lpt->Designator.Str().substr(0, 3), "LPT");
    EXPECT_EQ(lpt->HelpContext, 18750);
    EXPECT_TRUE(device.IsListedAtEnd());
}

TEST_F(LPTTest, EachStepWritesDataAndControlAndReadsTheStatus)
{
    // Control register: the upper bits stay; status: ERR and PE set, BUSY bit 0.
    Space().OnRead = [](Word port) -> Byte { return port == 0x37A ? 0xE5 : port == 0x379 ? 0x28 : 0; };
    TBTHardware* lpt = Place("TLPTInterface", 0x378);
    // Indexes follow the input names: 1 is D1, 8 to 10 are AF, IT and SLI. Nothing drives the
    // inputs, and the expected data byte 0xFD (1111 1101) has only bit 1 clear, so an open input
    // counts as high and Inverted turns it low.
    for (Integer i = 0; i < 11; ++i)
        lpt->Inputs[i].Inverted = i == 1 || i == 8 || i == 9 || i == 10;
    Start({lpt});
    // The whole log is compared, so an extra access or another order fails. Control is read before
    // it is written because its upper half must survive: 0xE5 becomes 0xEA, the E kept and the
    // lower four bits built anew from 0101 to 1010.
    lpt->Calculate();
    // AF low: bit 1 set; IT low: bit 2 clear; SLI low: bit 3 set.
    EXPECT_EQ(Space().Log, (std::vector<TAccess>{{true, 0x378, 8, 0xFD},
                                                 {false, 0x37A, 8, 0xE5},
                                                 {true, 0x37A, 8, 0xEA},
                                                 {false, 0x379, 8, 0x28}}));
    // In device order, which is status bits 3 to 7: 0x28 is 0010 1000, giving 1, 0, 1, 0, 0. The
    // last reads 5 V all the same, since BUSY is inverted.
    const std::vector<Extended> status = {5.0L, 0.0L, 5.0L, 0.0L, 5.0L};   // ERR SLT PE ACK BSY
    for (Integer i = 0; i < 5; ++i)
        EXPECT_EQ(lpt->Device()->getOutputValue(i), status[std::size_t(i)]) << i;
    Stop({lpt});
}

TEST_F(LPTTest, ResourcesNameTheKnownPorts)
{
    // 0x3BC expects an empty list, neither a port name nor "keine"; the latter is for 254 and 0.
    const struct {
        Integer Address;
        std::vector<AnsiString> Lines;
    } cases[] = {
        {0x378, {"LPT-Port: LPT 1"}}, {0x278, {"LPT-Port: LPT 2"}}, {0x3BC, {}},
        {254, {"LPT-Port: keine"}},   {0, {"LPT-Port: keine"}},
    };
    for (const auto& c : cases) {
        auto* device = static_cast<TIOInterface*>(CreateObjectByName("TLPTInterface"));
        device->Address = c.Address;
        // The lines depend on the address, so it has to be set first.
        device->getResources();
        EXPECT_EQ(device->Resources, c.Lines) << c.Address;
        delete device;
    }
}

TEST_F(LPTTest, SettingsShowThePortsHeadingAndAddressInEveryLanguage)
{
    // Languages 0 and 2 share the address caption, so only the title tells them apart.
    const struct {
        Integer Language;
        const char* Title;
        const char* Caption;
    } cases[] = {{0, "LPT-Port", "Adresse [LPT]"}, {1, "LPT port", "Address [LPT]"}, {2, "Port LPT", "Adresse [LPT]"}};
    for (const auto& c : cases) {
        LanguageIndex = c.Language;
        TBTHardware* lpt = Place("TLPTInterface", 0x378);
        std::vector<AnsiString> captions;
        AnsiString title;
        // The hook must exist before EditProperties opens the form. It copies the texts out, so
        // the checks after the dialog has closed need nothing from it.
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            title = QStringToAnsi(dlg.windowTitle());
            for (const auto& row : dlg.Props->Rows)
                captions.push_back(row->Caption);
            // Typed without a prefix and in lower case, "3bc" must still be taken as hexadecimal,
            // 0x3BC.
            dynamic_cast<TEditPropEditor&>(*dlg.Props->Rows.at(1)->Editor).Edit->setText("3bc");
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        }});
        EXPECT_EQ(lpt->EditProperties(), mrOk);
        EXPECT_EQ(title, c.Title);
        // Stops the test before captions[1] could be read out of range.
        ASSERT_GE(captions.size(), 2u);
        EXPECT_EQ(captions[0], "LPT1=0378 LPT2=0278 LPT3=03BC");
        EXPECT_EQ(captions[1], c.Caption);
        EXPECT_EQ(lpt->Device()->Address, 0x3BC);
        // A new address must reach the device's ports too; otherwise this one would still work at
        // 0x378.
        EXPECT_EQ(lpt->Device()->Ports[1]->Address, 0x3BC);
    }
}

TEST_F(LPTTest, AnOlderRecordWithAStrobeChannelReadsBackWithoutIt)
{
    TBTHardware* lpt = Place("TLPTInterface", 0x378);
    TIOPort& out = *lpt->Device()->Ports[0];
    // Makes a twelfth channel, so that the record written below has the older shape.
    out.AddPin("Pin 1  - STROBE", "STR", 0, 5, false);
    out.SetInputPort(false);
    TMemoryStream stream;
    {
        TWriter writer(stream);
        lpt->Device()->writeToStream(stream, writer);
    }
    auto* copy = static_cast<TIOInterface*>(CreateObjectByName("TLPTInterface"));
    // Writing left the position at the end, where the reader would find nothing.
    stream.SetPosition(0);
    {
        TReader reader(stream);
        copy->readFromStream(stream, reader);
    }
    ASSERT_EQ(copy->Ports[0]->Pins.size(), 11u);
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_NE(copy->Ports[0]->Pins[i]->ShortName, "STR");
        // The indexes must run from 0 to 10 with no gap or offset left by the dropped channel.
        EXPECT_EQ(copy->Ports[0]->Pins[i]->PinIndex, Integer(i));
    }
    // Checked apart from the pin list, as a count still at 12 would pass everything above.
    EXPECT_EQ(copy->InputCount, 11);
    delete copy;
}

} // namespace
