// The two framed I/O boards against a model of each on a pty: the exact
// frames (stuffing, checksum), the alternation of outputs and inputs, the
// reset frame of the PC-IO, inputs reaching pins, and a board that never
// does not answer: asked again after the reply wait, told once.
#include "ModuleTestSupport.h"

#include "platform/Clock.h"

#include <map>

namespace {

// A board of the framed protocol as the maker describes it: frames from 01h
// to 04h, 01h 04h 10h stuffed with 10h and the board's code.
class TFramedBoard : public TBoardModel {
public:
    TFramedBoard(const TPtyEnd& end, std::map<int, int> codes, char setCommand, std::string read, int maskBytes)
        : TBoardModel(end), codes_(std::move(codes)), setCommand_(setCommand), read_(std::move(read)),
          maskBytes_(maskBytes)
    {
    }

    std::vector<std::string> Frames;   // unstuffed, without 01h and 04h
    Word Outputs = 0;
    Word Inputs = 0;
    Integer Resets = 0;

    std::string Stuffed(int data) const
    {
        for (const auto& [byte, code] : codes_)
            if (byte == data)
                return Bytes({0x10, code});
        return Bytes({data});
    }

protected:
    void Take(unsigned char byte) override
    {
        if (byte == 0x04) {
            Frame(frame_);
            frame_.clear();
            escaped_ = false;
            return;
        }
        if (escaped_) {
            escaped_ = false;
            for (const auto& [data, code] : codes_)
                if (code == byte)
                    frame_ += static_cast<char>(data);
            return;
        }
        if (byte == 0x10) {
            escaped_ = true;
            return;
        }
        if (byte != 0x01)
            frame_ += static_cast<char>(byte);
    }

private:
    void Frame(const std::string& frame)
    {
        Frames.push_back(frame);
        if (Silent)
            return;
        if (frame == "SR") {
            ++Resets;
            Answer(Bytes({0x04}));
        } else if (frame == read_) {
            std::string reply = Bytes({0x01});
            for (int i = 0; i < maskBytes_; ++i)
                reply += Stuffed((Inputs >> (8 * i)) & 0xFF);
            Answer(reply + Bytes({0x04}));
        } else if (!frame.empty() && frame[0] == setCommand_ && frame.size() == std::size_t(maskBytes_) + 2) {
            Byte checksum = 0x01 ^ Byte(setCommand_);
            Outputs = 0;
            for (int i = 0; i < maskBytes_; ++i) {
                checksum ^= Byte(frame[1 + i]);
                Outputs |= Word(Byte(frame[1 + i]) << (8 * i));
            }
            EXPECT_EQ(checksum, Byte(frame.back())) << "checksum of " << Hex(frame);
            Answer(Bytes({0x04}));
        }
    }

    std::map<int, int> codes_;
    char setCommand_;
    std::string read_;
    int maskBytes_;
    std::string frame_;
    bool escaped_ = false;
};

class FramedIOTest : public ModuleTest {
protected:
    TFramedBoard PcIo() { return {pty_.Device, {{0x01, 0x81}, {0x04, 0x84}, {0x10, 0x90}}, 'C', "FG", 2}; }
    TFramedBoard Csi() { return {pty_.Device, {{0x01, 0x11}, {0x04, 0x14}, {0x10, 0x20}}, 'A', "DE", 1}; }
};

TEST_F(FramedIOTest, ThePcIoResetsThenSendsItsStuffedOutputsAndReadsItsInputs)
{
    auto device = Make<TFramedIOInterface>("TELVInterface");
    ASSERT_EQ(device->InputCount, 16);
    ASSERT_EQ(device->getPinCount(), 32);
    EXPECT_EQ(device->getInputShortName(8), "OB0");
    EXPECT_EQ(device->getInputLongName(8), "Ausgang B0 - Pin 15");
    EXPECT_EQ(device->getOutputShortName(0), "IA0");
    EXPECT_EQ(device->getOutputLongName(0), "Eingang A0 - Pin 2");
    TFramedBoard board = PcIo();
    board.Inputs = 0x8001;
    Start(*device);
    board.Serve(2000);
    EXPECT_EQ(Hex(board.Received), "01 53 52 04");

    device->setPinValue(0, 5.0L);   // A0
    device->setPinValue(8, 5.0L);   // B0
    ASSERT_TRUE(StepUntil(*device, board, [&] { return board.Frames.size() >= 3; }));
    // The reset's 04h ends the output port's turn: the inputs come next.
    EXPECT_EQ(Hex(board.Received), "01 53 52 04 01 46 47 04 01 43 10 81 10 81 42 04");
    EXPECT_EQ(board.Outputs, 0x0101);
    ASSERT_TRUE(StepUntil(*device, board, [&] { return device->getOutputValue(0) == 5.0L; }));
    EXPECT_EQ(device->getOutputValue(15), 5.0L);   // IB7
    EXPECT_EQ(device->getOutputValue(1), 0.0L);
}

TEST_F(FramedIOTest, TheCsiSendsItsRelayFrameAndTakesAStuffedInputByte)
{
    auto device = Make<TFramedIOInterface>("TCSI7002");
    ASSERT_EQ(device->InputCount, 8);
    EXPECT_EQ(device->getInputShortName(0), "R1");
    EXPECT_EQ(device->getInputLongName(7), "Relais 8");
    EXPECT_EQ(device->getOutputShortName(2), "IN3");
    TFramedBoard board = Csi();
    board.Inputs = 0x04;   // sent as 10h 14h
    Start(*device);
    device->setPinValue(0, 5.0L);
    device->setPinValue(2, 5.0L);
    ASSERT_TRUE(StepUntil(*device, board, [&] { return device->getOutputValue(2) == 5.0L; }));
    EXPECT_EQ(Hex(board.Received.substr(0, 5)), "01 41 05 45 04");
    EXPECT_EQ(Hex(board.Received.substr(5, 4)), "01 44 45 04");
    for (Integer i : {0, 1, 3, 4, 5, 6, 7})
        EXPECT_EQ(device->getOutputValue(i), 0.0L) << i;
}

TEST_F(FramedIOTest, UnchangedOutputsAreNotSentAndTheDeviceReadsTheInputsInstead)
{
    auto device = Make<TFramedIOInterface>("TCSI7002");
    TFramedBoard board = Csi();
    Start(*device);
    device->setPinValue(7, 5.0L);
    ASSERT_TRUE(StepUntil(*device, board, [&] { return board.Frames.size() >= 2; }));
    ASSERT_TRUE(StepUntil(*device, board, [&] { return board.Frames.size() >= 4; }));
    // The outputs went once; every later turn of the output port passed.
    std::size_t sets = 0;
    for (const std::string& frame : board.Frames)
        sets += frame[0] == 'A';
    EXPECT_EQ(sets, 1u);
    EXPECT_EQ(board.Frames.back(), "DE");
    device->setPinValue(7, 0.0L);
    ASSERT_TRUE(StepUntil(*device, board, [&] { return board.Frames.back()[0] == 'A'; }));
    EXPECT_EQ(board.Outputs, 0);
}

TEST_F(FramedIOTest, AChecksumThatIsAFrameByteIsStuffed)
{
    // Low 46h XOR high 00h XOR 42h is 04h: unstuffed it would end the frame.
    const TFramedProtocol& pcIo = Make<TFramedIOInterface>("TELVInterface")->Protocol();
    EXPECT_EQ(Hex(FramedSetFrame(pcIo, 0x0046).View()), "01 43 46 00 10 84 04");
    const TFramedProtocol& csi = Make<TFramedIOInterface>("TCSI7002")->Protocol();
    EXPECT_EQ(Hex(FramedSetFrame(csi, 0x41).View()), "01 41 41 10 11 04");
    EXPECT_EQ(Hex(FramedSetFrame(csi, 0x10).View()), "01 41 10 20 50 04");
}

TEST_F(FramedIOTest, RepliesTooShortForTheirDataLeaveTheInputsAsTheyWere)
{
    const TFramedProtocol& pcIo = Make<TFramedIOInterface>("TELVInterface")->Protocol();
    EXPECT_EQ(FramedInputs(pcIo, DeviceBytes({0x01, 0x10, 0x81, 0x10, 0x90, 0x04})), 0x1001);
    EXPECT_EQ(FramedInputs(pcIo, DeviceBytes({0x01, 0x05, 0x04})), std::nullopt);
    EXPECT_EQ(FramedInputs(pcIo, DeviceBytes({0x01, 0x05, 0x10, 0x04})), std::nullopt);
    EXPECT_EQ(FramedInputs(pcIo, DeviceBytes({0x04})), std::nullopt);
}

TEST_F(FramedIOTest, ABoardThatNeverAnswersIsAskedAgainAfterItsBoundAndToldOnce)
{
    TFakeClock clock;
    TScopedClock clockScope(clock);
    auto device = Make<TFramedIOInterface>("TCSI7002");
    TFramedBoard board = Csi();
    board.Silent = true;
    Start(*device);
    device->setPinValue(0, 5.0L);
    Steps(*device, board, 50);
    // One set frame (its 01h stuffed), then nothing while the reply wait lasts.
    const std::string setFrame = "01 41 10 11 41 04";
    EXPECT_EQ(Hex(board.Received), setFrame);
    EXPECT_EQ(device->Phase, 0);
    EXPECT_TRUE(device->ReplyWait().Awaiting());
    // The board sets no time-out and answers at once (some 5 ms on its line,
    // a relay's switching, the machine's latency): a reply 200 ms late would
    // still be read.
    clock.AdvanceMs(200);
    Steps(*device, board, 5);
    EXPECT_TRUE(device->ReplyWait().Awaiting());
    EXPECT_FALSE(device->RefusedReport());
    // The 04h stayed away: the reply is refused (told once); the line was
    // quiet since the request, so the outputs go again at once.
    clock.AdvanceMs(21);
    device->MachEsJetzt();
    EXPECT_TRUE(device->RefusedReport());
    EXPECT_FALSE(device->RefusedReport());   // once per run
    Steps(*device, board, 5);
    EXPECT_EQ(Hex(board.Received), setFrame + " " + setFrame);
    EXPECT_EQ(device->Phase, 0);
    clock.AdvanceMs(221);
    Steps(*device, board, 5);
    EXPECT_EQ(Hex(board.Received), setFrame + " " + setFrame + " " + setFrame);
    EXPECT_FALSE(device->RefusedReport());   // refused again, told no more
    // A new start begins anew: the outputs first, then the inputs.
    device->SimStop();
    board.Silent = false;
    board.Received.clear();
    device->SimStart();
    ASSERT_TRUE(StepUntil(*device, board, [&] { return board.Frames.size() >= 5; }));
    EXPECT_EQ(Hex(board.Received.substr(0, 10)), "01 41 10 11 41 04 01 44 45 04");
}

} // namespace
