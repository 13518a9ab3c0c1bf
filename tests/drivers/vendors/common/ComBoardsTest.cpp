// The USB I/O 24 and the K8056 relay card against models on a pty: the
// direction frames at start, outputs written on change, the input ports
// polled in turn (asked again when an answer never comes), the directions
// kept while the circuit runs, and the relay card's frame with its reversed
// relay byte and checksum, its address limits and its record.
#include "drivers/vendors/ComDeviceTestSupport.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "platform/Stream.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

// The I/O board: "!" letter direction, letter value, lower-case letter
// (answered with the port's input byte).
class TIOBoard : public TBoardModel {
public:
    using TBoardModel::TBoardModel;
    std::vector<std::string> Frames;
    std::map<char, int> Inputs{{'A', 0x11}, {'B', 0x22}, {'C', 0x33}};

protected:
    void Take(unsigned char byte) override
    {
        frame_ += static_cast<char>(byte);
        const char first = frame_[0];
        const std::size_t size = first == '!' ? 3 : first >= 'a' && first <= 'c' ? 1 : 2;
        if (frame_.size() < size)
            return;
        Frames.push_back(std::exchange(frame_, {}));
        if (size == 1 && !Silent)
            Answer(std::string(1, static_cast<char>(Inputs[static_cast<char>(first - 'a' + 'A')])));
    }

private:
    std::string frame_;
};

// The relay card: 5-byte frames that add up to 0.
class TRelayCard : public TBoardModel {
public:
    using TBoardModel::TBoardModel;
    std::vector<std::string> Frames;

protected:
    void Take(unsigned char byte) override
    {
        frame_ += static_cast<char>(byte);
        if (frame_.size() < 5)
            return;
        Byte sum = 0;
        for (const char c : frame_)
            sum = static_cast<Byte>(sum + static_cast<Byte>(c));
        EXPECT_EQ(sum, 0) << Hex(frame_);
        Frames.push_back(std::exchange(frame_, {}));
    }

private:
    std::string frame_;
};

class ComBoardsTest : public ComDeviceTest {
protected:
    static void SetDirections(TRavar_USB_IO24& device, std::array<Integer, 3> directions)
    {
        for (std::size_t i = 0; i < directions.size(); ++i)
            device.Ports[i]->SetInputPort(directions[i] == 0);
        device.BuildPinList();
    }
};

TEST_F(ComBoardsTest, DirectionFramesAtStartThenOutputsOnChangeAndInputsInTurn)
{
    auto device = Make<TRavar_USB_IO24>("TRavar_USB_IO24");
    EXPECT_EQ(device->InputCount, 0);
    EXPECT_EQ(device->getOutputLongName(0), "Port A; Bit 0");
    EXPECT_EQ(device->getOutputShortName(23), "C7");
    SetDirections(*device, {1, 0, 0});
    EXPECT_EQ(device->InputCount, 8);
    EXPECT_EQ(device->getInputShortName(7), "A7");
    TIOBoard board(pty_.Device);
    Start(*device);
    board.Serve(200);
    board.Serve(50);
    ASSERT_EQ(board.Frames.size(), 3u);
    EXPECT_EQ(Hex(board.Frames[0] + board.Frames[1] + board.Frames[2]), "21 41 00 21 42 FF 21 43 FF");

    device->setPinValue(0, 5.0L);
    device->setPinValue(7, 5.0L);
    const auto step = [&] {
        device->MachEsJetzt();
        board.ServeAndDeliver(100, device->Port(0));
    };
    step();   // A's byte, B asked
    ASSERT_EQ(board.Frames.size(), 5u);
    EXPECT_EQ(Hex(board.Frames[3]), "41 81");
    EXPECT_EQ(board.Frames[4], "b");
    step();   // B's answer taken
    EXPECT_EQ(board.Frames.size(), 5u);
    EXPECT_EQ(device->getOutputValue(1), 5.0L);   // B1 of 22h
    EXPECT_EQ(device->getOutputValue(5), 5.0L);   // B5
    EXPECT_EQ(device->getOutputValue(0), 0.0L);
    step();   // C asked
    EXPECT_EQ(board.Frames.back(), "c");
    step();
    EXPECT_EQ(device->getOutputValue(8), 5.0L);   // C0 of 33h
    // Back to B, A passed over; the board stops answering: the reading
    // stays on B, the run going on, while an answer 3 s late could still
    // come (the board sets no time-out), until the answer is given up (told
    // once) and B asked again at once, the line quiet since its request.
    board.Silent = true;
    step();
    EXPECT_EQ(board.Frames.back(), "b");
    EXPECT_EQ(board.Frames.size(), 7u);
    for (int i = 0; i < 5; ++i)
        step();
    clock_.AdvanceMs(3000);
    step();
    EXPECT_EQ(board.Frames.size(), 7u);
    EXPECT_FALSE(device->RefusedReport());
    board.Inputs['B'] = 0x01;
    board.Silent = false;
    clock_.AdvanceMs(TReplyWait::PatientMs - 3000 + 1);
    device->MachEsJetzt();
    EXPECT_TRUE(device->RefusedReport());
    step();
    EXPECT_EQ(board.Frames.size(), 8u);
    EXPECT_EQ(board.Frames.back(), "b");
    step();
    EXPECT_EQ(device->getOutputValue(0), 5.0L);
    EXPECT_EQ(device->getOutputValue(1), 0.0L);
}

// A direction changes the component's pins and reaches the board only with
// the frames at start: while the circuit runs the rows are there, greyed,
// and OK keeps the directions.
TEST_F(ComBoardsTest, DuringARunTheDirectionRowsAreShownButKeepTheDirections)
{
    std::unique_ptr<TBTHardware> hardware(
        TBTHardware::CreateHolding(Make<TRavar_USB_IO24>("TRavar_USB_IO24").release()));
    auto& device = static_cast<TRavar_USB_IO24&>(*hardware->Device());
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running);
        SimulationRunning = running;
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            Integer directionRows = 0;
            for (const auto& row : dlg.Props->Rows)
                if (row->Editor->CaptionText().startsWith("Port ")) {
                    ++directionRows;
                    EXPECT_EQ(row->Editor->PropPanel->isEnabled(), !running);
                    if (row->Editor->CaptionText() == "Port A")
                        static_cast<TComboPropEditor*>(row->Editor)->Combo->setCurrentIndex(1);
                }
            EXPECT_EQ(directionRows, 3);
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        }});
        hardware->EditProperties();
        SimulationRunning = false;
        EXPECT_EQ(device.Ports[0]->IsInputPort, running);
        EXPECT_EQ(hardware->InputCount, running ? 0 : 8);
    }
}

TEST_F(ComBoardsTest, AllOutputPortsReadNothing)
{
    auto device = Make<TRavar_USB_IO24>("TRavar_USB_IO24");
    SetDirections(*device, {1, 1, 1});
    EXPECT_EQ(device->InputCount, 24);
    TIOBoard board(pty_.Device);
    Start(*device);
    for (int i = 0; i < 4; ++i) {
        device->MachEsJetzt();
        board.Serve(50);
    }
    // The three direction frames and the first byte of each port (the last
    // may still be on its way through the pty).
    QElapsedTimer waited;
    waited.start();
    while (board.Frames.size() < 6u && waited.elapsed() < 2000)
        board.Serve(20);
    EXPECT_EQ(board.Frames.size(), 6u);
    for (const std::string& frame : board.Frames)
        EXPECT_NE(frame.size(), 1u) << frame;
}

TEST_F(ComBoardsTest, TheRelayFrameAndTheAddressLimits)
{
    EXPECT_EQ(Hex(K8056Frame(1, K8056RelayByte(0x81)).View()), "0D 01 42 81 2F");
    EXPECT_EQ(K8056RelayByte(0x01), 0x80);
    EXPECT_EQ(K8056RelayByte(0x06), 0x60);

    auto device = Make<TK8056>("TK8056");
    EXPECT_EQ(device->getInputShortName(7), "R8");
    EXPECT_EQ(device->getInputLongName(0), "Relais 1");
    TRelayCard card(pty_.Device);
    WaitsMoveTheClock(*device, &card);
    Start(*device);
    device->MachEsJetzt();
    card.Serve(100);
    EXPECT_TRUE(card.Frames.empty());   // all off: nothing until a relay goes on
    device->setPinValue(0, 5.0L);
    device->setPinValue(7, 5.0L);
    const Int64 before = QueryPerformanceCounter();
    device->MachEsJetzt();
    card.Serve(200);
    ASSERT_EQ(card.Frames.size(), 1u);
    EXPECT_EQ(Hex(card.Frames[0]), "0D 01 42 81 2F");
    EXPECT_GE(QueryPerformanceCounter() - before, Int64(400'000'000));   // the card's pause
    device->MachEsJetzt();
    card.Serve(50);
    EXPECT_EQ(card.Frames.size(), 1u);

    // Addresses outside 1..255 are limited, also from a file.
    for (const auto& [stored, address] : {std::pair{0, 1}, {300, 255}, {-4, 1}, {17, 17}}) {
        TMemoryStream stream;
        {
            TWriter writer(stream);
            writer.WriteInteger(stored);
            device->WritePortRecord(writer);
            for (const auto& port : device->Ports)
                port->writeToStream(stream, writer);
            writer.WriteInteger(ModuleCom);
        }
        const std::vector<Byte> record = stream.Bytes();
        auto copy = Make<TK8056>("TK8056");
        TMemoryStream in(record);
        TReader reader(in);
        copy->readFromStream(in, reader);
        EXPECT_EQ(copy->KartenAdresse, address) << stored;
        EXPECT_EQ(copy->Port().CardAddress, address) << stored;
        EXPECT_EQ(copy->ComNumber, ModuleCom) << stored;
    }
}

} // namespace
