// The M232 against a model on a pty: the turns of its three ports, the
// output mask with input lines kept high, the hexadecimal replies of the
// inputs and the analogue channels, the direction rows that move a line's
// pin at once, and the record with the directions.
#include "drivers/vendors/ModuleTestSupport.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "platform/Clock.h"
#include "platform/Stream.h"
#include "support/DriverBench.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <cstdio>

namespace {

// The module: commands from 01h to 0Dh, each acknowledged with 06h.
class TM232Board : public TBoardModel {
public:
    using TBoardModel::TBoardModel;
    std::vector<std::string> Commands;
    Byte Inputs = 0;
    std::array<int, 6> Analog{};

protected:
    void Take(unsigned char byte) override
    {
        if (byte != 0x0D) {
            if (byte != 0x01)
                command_ += static_cast<char>(byte);
            return;
        }
        Commands.push_back(command_);
        const std::string command = std::exchange(command_, {});
        if (Silent)
            return;
        char text[8];
        if (command == "v") {
            std::snprintf(text, sizeof text, "%02X", Inputs);
            Answer(std::string(text) + "\x06");
        } else if (command.size() == 2 && command[0] == 'a') {
            std::snprintf(text, sizeof text, "%03X", Analog.at(std::size_t(command[1] - '0')));
            Answer(std::string(text) + "\x06");
        } else if (command[0] == 'W') {
            Answer("\x06");
        }
    }

private:
    std::string command_;
};

class M232Test : public ModuleTest {};

TEST_F(M232Test, OutputLinesMakeTheMaskAndInputLinesTheirPins)
{
    auto device = Make<TM232>("TM232");
    EXPECT_EQ(device->InputCount, 0);
    EXPECT_EQ(device->DIn().Pins.size(), 8u);
    device->SetLineDirections({false, false, true, true, true, true, true, true});
    ASSERT_EQ(device->InputCount, 2);
    EXPECT_EQ(device->getInputShortName(1), "I01");
    EXPECT_EQ(device->getOutputShortName(0), "I02");
    EXPECT_EQ(device->getOutputShortName(6), "AN0");
    EXPECT_EQ(device->getOutputLongName(7), "Analog 1-Pin 2");
    TM232Board board(pty_.Device);
    board.Inputs = 0x84;   // lines 2 and 7
    board.Analog[0] = 0x200;
    Start(*device);
    device->setPinValue(0, 5.0L);
    device->setPinValue(1, 0.0L);
    ASSERT_TRUE(StepUntil(*device, board, [&] { return board.Commands.size() >= 4 && device->Phase == 1; }));
    EXPECT_EQ(board.Commands[0], "M0");   // the analogue set-up at start
    EXPECT_EQ(board.Commands[1], "WFD");
    EXPECT_EQ(board.Commands[2], "v");
    EXPECT_EQ(board.Commands[3], "a0");
    EXPECT_EQ(Hex(board.Received.substr(4, 5)), "01 57 46 44 0D");
    EXPECT_EQ(device->getOutputValue(0), 5.0L);   // I02
    EXPECT_EQ(device->getOutputValue(5), 5.0L);   // I07
    EXPECT_EQ(device->getOutputValue(1), 0.0L);
    EXPECT_EQ(device->getOutputValue(6), 2.5L);   // 200h of 0..1024
}

TEST_F(M232Test, AllLinesInputsSendAllOnesAndTheAnalogueChannelsTakeTheirTurns)
{
    auto device = Make<TM232>("TM232");
    TM232Board board(pty_.Device);
    board.Analog = {1, 2, 0x3FF, 4, 5, 6};
    Start(*device);
    ASSERT_TRUE(StepUntil(*device, board, [&] { return board.Commands.size() >= 10 && device->Phase == 0; }));
    EXPECT_EQ(board.Commands[1], "WFF");
    EXPECT_EQ(board.Commands[4], "WFF");   // sent on every turn, unchanged or not
    EXPECT_EQ(board.Commands[9], "a2");
    EXPECT_NEAR(double(device->getOutputValue(10)), 1023 * 5.0 / 1024, 1e-12);   // AN2
    EXPECT_EQ(M232AnalogValue(TDeviceBytes::FromText("3FF")), 1023);
    EXPECT_EQ(M232AnalogValue(TDeviceBytes::FromText("xZ")), 0);
    EXPECT_EQ(M232DigitalValue(TDeviceBytes::FromText("1F")), 0x1F);
    EXPECT_EQ(M232DigitalValue(TDeviceBytes::FromText("G1F")), 0x01);   // the first two characters only
}

// No time-out of its own, and a prompt module (some 38 ms on its line at
// 2400 baud, its own time, the machine's latency): a missing 06h keeps the
// device in that port's phase, asking nothing more and telling nothing,
// while it could still come (200 ms late); then it is given up, told once,
// and the outputs asked again at once, the phase kept.
TEST_F(M232Test, AModuleThatDoesNotAcknowledgeIsGivenUpAfterItsBoundThenAskedAgain)
{
    TFakeClock clock;
    TScopedClock clockScope(clock);
    auto device = Make<TM232>("TM232");
    TM232Board board(pty_.Device);
    board.Silent = true;
    Start(*device);
    Steps(*device, board, 100);
    ASSERT_EQ(board.Commands.size(), 2u);
    EXPECT_EQ(device->Phase, 0);
    for (const Int64 ms : {100, 100}) {
        clock.AdvanceMs(ms);
        Steps(*device, board, 5);
        EXPECT_EQ(board.Commands.size(), 2u);
        EXPECT_EQ(device->Phase, 0);
    }
    EXPECT_FALSE(device->RefusedReport());
    for (int i = 0; i < 20 && board.Commands.size() == 2u; ++i) {
        clock.AdvanceMs(25);
        Steps(*device, board, 5);
    }
    ASSERT_EQ(board.Commands.size(), 3u) << "never asked again";
    EXPECT_LE(clock.Nanoseconds() / 1'000'000, 300) << "a prompt module's outputs went again only after its patient wait";
    EXPECT_EQ(board.Commands[2], board.Commands[1]);
    EXPECT_EQ(device->Phase, 0);
    EXPECT_TRUE(device->RefusedReport());
    // Stopped while waiting, the next start does not wait for the lost 06h.
    device->SimStop();
    board.Silent = false;
    device->SimStart();
    ASSERT_TRUE(StepUntil(*device, board, [&] { return device->Phase == 2; }));
}

TEST_F(M232Test, ADirectionRowMovesTheLinesPinAtOnceAndTheRecordKeepsIt)
{
    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(Make<TM232>("TM232").release()));
    auto& device = static_cast<TM232&>(*hardware->Device());
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        TSettingsPage(dlg).Set("Digital 3", 1);
        EXPECT_EQ(device.DOut().Pins.size(), 1u);
        EXPECT_EQ(device.DIn().Pins.size(), 7u);
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    }});
    hardware->EditProperties();
    EXPECT_FALSE(device.LineIsInput[3]);
    EXPECT_EQ(hardware->InputCount, 1);
    EXPECT_EQ(device.getInputShortName(0), "I03");

    TMemoryStream stream;
    {
        TWriter writer(stream);
        device.writeToStream(stream, writer);
    }
    auto copy = Make<TM232>("TM232");
    stream.SetPosition(0);
    {
        TReader reader(stream);
        copy->readFromStream(stream, reader);
    }
    EXPECT_EQ(copy->LineIsInput, device.LineIsInput);
    EXPECT_EQ(copy->InputCount, 1);
    EXPECT_EQ(copy->getInputShortName(0), "I03");
}

} // namespace
