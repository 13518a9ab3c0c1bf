// The byte-command boxes against models on a pty: the CompuLAB's and the
// SIOS's request cycles (outputs with every request, inputs and analogue
// inputs in turn, the analogue outputs B first, nothing before the first
// step, a box that never answers asked again), and the IO-88's escaped frames, its answers
// and its 10 ms turns in which the circuit steps.
#include "drivers/vendors/ModuleTestSupport.h"

#include "platform/Clock.h"

#include <gmock/gmock.h>

#include <map>

namespace {

// A box of single command bytes: set commands take one data byte, read
// commands are answered with one byte.
class TByteBox : public TBoardModel {
public:
    TByteBox(const TPtyEnd& end, std::string setCommands, std::map<int, int> reads)
        : TBoardModel(end), Reads(std::move(reads)), sets_(std::move(setCommands))
    {
    }
    std::map<int, int> Reads;     // read command -> answer
    std::map<int, int> Written;   // set command -> its last data byte
    std::string Commands;         // the commands in order

protected:
    void Take(unsigned char byte) override
    {
        if (pending_ >= 0) {
            Written[pending_] = byte;
            pending_ = -1;
            return;
        }
        Commands += static_cast<char>(byte);
        if (sets_.find(static_cast<char>(byte)) != std::string::npos) {
            pending_ = byte;
            return;
        }
        const auto read = Reads.find(byte);
        if (read != Reads.end() && !Silent)
            Answer(Bytes({read->second}));
    }

private:
    std::string sets_;
    int pending_ = -1;
};

class ByteCommandTest : public ModuleTest {};

TEST_F(ByteCommandTest, TheCompuLabAsksInputsThenAnalogueBAndRefreshesItsOutputsWithEachRequest)
{
    auto device = Make<TByteCommandInterface>("TCompuLab");
    ASSERT_EQ(device->InputCount, 8);
    ASSERT_EQ(device->getPinCount(), 18);
    EXPECT_EQ(device->getOutputShortName(8), "AIA");
    EXPECT_EQ(device->getOutputLongName(9), "Analog B");
    TByteBox box(pty_.Device, "H", {{0x40, 0x81}, {'<', 0x33}, {':', 0xFF}});
    Start(*device);
    device->setPinValue(2, 5.0L);
    device->MachEsJetzt();
    box.Serve(1000);
    box.Serve(50);
    EXPECT_EQ(Hex(box.Received), "48 04 40");

    ASSERT_TRUE(StepUntil(*device, box, [&] { return device->Phase == TByteCommandInterface::AnalogIn; }));
    for (Integer i = 0; i < 8; ++i)
        EXPECT_EQ(device->getOutputValue(i), i == 0 || i == 7 ? 5.0L : 0.0L) << i;
    box.Received.clear();
    device->MachEsJetzt();
    box.Serve(1000);
    box.Serve(50);
    EXPECT_EQ(Hex(box.Received), "48 04 3A");
    ASSERT_TRUE(StepUntil(*device, box, [&] { return device->Phase == TByteCommandInterface::DigitalIn; }));
    EXPECT_EQ(device->getOutputValue(9), 5.0L);   // B: FFh
    EXPECT_EQ(device->getOutputValue(8), 0.0L);
    // Then A, then B again.
    ASSERT_TRUE(StepUntil(*device, box, [&] { return device->getOutputValue(8) != 0.0L; }));
    EXPECT_NEAR(double(device->getOutputValue(8)), 0x33 * 5.0 / 255, 1e-12);
    EXPECT_EQ(box.Commands.find("<"), box.Commands.rfind("<"));
}

TEST_F(ByteCommandTest, TheSiosCyclesItsAnalogueInputsAndSetsItsAnalogueOutputsBFirst)
{
    auto device = Make<TByteCommandInterface>("TSios");
    ASSERT_EQ(device->InputCount, 10);
    EXPECT_EQ(device->getInputShortName(8), "AOA");
    EXPECT_EQ(device->getOutputShortName(11), "AID");
    TByteBox box(pty_.Device, Bytes({0x10, 0x40, 0x41}),
                 {{0x20, 0x00}, {'0', 0x10}, {'1', 0x20}, {'2', 0xFF}, {'3', 0x40}});
    device->setPinValue(8, 1.0L);   // AOA: count 51
    device->setPinValue(9, 5.0L);   // AOB: count 255
    Start(*device);
    device->MachEsJetzt();
    box.Serve(1000);
    box.Serve(50);
    // The start's reset runs while the line is still closed: the box hears
    // the first step first (no zeros that drop its outputs at every start).
    EXPECT_EQ(Hex(box.Received), "10 00 20");
    box.Commands.clear();
    ASSERT_TRUE(StepUntil(*device, box, [&] { return box.Commands.find('3') != std::string::npos; }));
    ASSERT_TRUE(StepUntil(*device, box, [&] { return device->AIn().ChannelIndex == 0; }));
    std::string analogReads;
    for (const char c : box.Commands)
        if (c >= '0' && c <= '3')
            analogReads += c;
    EXPECT_EQ(analogReads, "0123");
    EXPECT_EQ(device->getOutputValue(10), 2.5L);   // C: FFh on 0..2.5
    EXPECT_NEAR(double(device->getOutputValue(8)), 0x10 * 5.0 / 255, 1e-12);
    // The analogue outputs: B first, then A.
    const std::size_t b = box.Commands.find('\x41');
    const std::size_t a = box.Commands.find('\x40');
    ASSERT_NE(b, std::string::npos);
    ASSERT_NE(a, std::string::npos);
    EXPECT_LT(b, a);
    EXPECT_EQ(box.Written[0x41], 255);
    EXPECT_EQ(box.Written[0x40], 51);
}

// No time-out of its own: a box that does not answer stays in its phase
// with its read out, asking nothing more while an answer 3 s late could
// still come (1.1, 1.5, 3 s); its answer, when it comes, is that read's.
// One that never comes is given up, told once, and the read asked again;
// the next start asks at once.
TEST_F(ByteCommandTest, ABoxThatDoesNotAnswerIsWaitedForThreeSecondsThenAskedAgain)
{
    TFakeClock clock;
    TScopedClock clockScope(clock);
    auto device = Make<TByteCommandInterface>("TCompuLab");
    TByteBox box(pty_.Device, "H", {{0x40, 0x81}});
    box.Silent = true;
    Start(*device);
    Steps(*device, box, 100);
    EXPECT_EQ(Hex(box.Received), "48 00 40");
    for (const Int64 ms : {1100, 400, 1500}) {
        clock.AdvanceMs(ms);
        Steps(*device, box, 5);
        EXPECT_TRUE(device->ReplyWait().Awaiting());
        EXPECT_EQ(Hex(box.Received), "48 00 40");
    }
    EXPECT_FALSE(device->RefusedReport());
    // 81h: inputs 0 and 7 of the digital read that is out.
    box.Silent = false;
    box.Answer(Bytes({0x81}));
    ASSERT_TRUE(StepUntil(*device, box, [&] { return !device->ReplyWait().Awaiting(); }));
    for (Integer i = 0; i < 8; ++i)
        EXPECT_EQ(device->getOutputValue(i), i == 0 || i == 7 ? 5.0L : 0.0L) << i;
    EXPECT_EQ(device->Phase, TByteCommandInterface::AnalogIn);
    // Silent again: the analogue read (input B first) goes out, is given
    // up, told, and asked again; the inputs keep what was read.
    box.Silent = true;
    box.Received.clear();
    Steps(*device, box, 5);
    EXPECT_EQ(Hex(box.Received), "48 00 3A");
    for (int i = 0; i < 20; ++i) {
        clock.AdvanceMs(500);
        Steps(*device, box, 5);
    }
    EXPECT_TRUE(device->RefusedReport());
    EXPECT_THAT(Hex(box.Received), ::testing::StartsWith("48 00 3A 48 00 3A"));
    EXPECT_EQ(device->Phase, TByteCommandInterface::AnalogIn);
    EXPECT_EQ(device->getOutputValue(7), 5.0L);
    // The next start asks at once.
    device->SimStop();
    box.Received.clear();
    device->SimStart();
    device->MachEsJetzt();
    box.Serve(1000);
    EXPECT_EQ(Hex(box.Received), "48 00 40");
}

// The IO-88: frames 02h, command, data, 03h with 02h 03h 05h escaped by 05h.
class TIO88Board : public TBoardModel {
public:
    using TBoardModel::TBoardModel;
    std::vector<std::string> Frames;
    std::string Answer88;   // the answer to a read, as sent
    bool AnswerOnce = false;   // silent after the first answer

protected:
    void Take(unsigned char byte) override
    {
        frame_ += static_cast<char>(byte);
        if (byte != 0x03)   // an escaped 03h is 05h 13h
            return;
        Frames.push_back(frame_);
        if (frame_ == Bytes({0x02, 'I', 0x03}) && !Silent) {
            Answer(Answer88);
            Silent = AnswerOnce;
        }
        frame_.clear();
    }

private:
    std::string frame_;
};

TEST_F(ByteCommandTest, TheIO88EscapesItsFramesAndTakesItsAnswersWhileTheCircuitSteps)
{
    EXPECT_EQ(Hex(IO88SetFrame(0x02).View()), "02 6F 05 12 03");
    EXPECT_EQ(Hex(IO88SetFrame(0x05).View()), "02 6F 05 15 03");
    EXPECT_EQ(Hex(IO88SetFrame(0x80).View()), "02 6F 80 03");
    EXPECT_EQ(IO88Inputs(DeviceBytes({0x02, 0x49, 0x05, 0x13, 0x03})), 0x03);
    EXPECT_EQ(IO88Inputs(DeviceBytes({0x02, 0x49, 0x05, 0x20, 0x03})), 0x00);
    EXPECT_EQ(IO88Inputs(DeviceBytes({0x02, 0x48, 0x07, 0x03})), std::nullopt);
    EXPECT_EQ(IO88Inputs(DeviceBytes({0x02, 0x49, 0x03})), std::nullopt);

    auto device = Make<TIO88>("TIO88");
    EXPECT_EQ(device->getInputShortName(0), "DO0");
    EXPECT_EQ(device->getInputLongName(3), "Ausgang 3");
    EXPECT_EQ(device->getOutputShortName(7), "DI7");
    TIO88Board board(pty_.Device);
    board.Answer88 = Bytes({0x02, 0x49, 0x05, 0x13, 0x03});
    Start(*device);
    EXPECT_EQ(device->GetComm().BaudRate(), BaudIndex(9600));
    EXPECT_EQ(device->GetComm().Parity(), TParity::Even);
    EXPECT_TRUE(device->GetComm().Multimeter());
    ASSERT_TRUE(device->GetComm().IsOpen());
    // The circuit steps inside the turns: here it is the board answering.
    Integer idleSteps = 0;
    for (auto& port : device->Ports)
        port->OnIdle = [&] {
            ++idleSteps;
            board.Serve();
        };
    device->setPinValue(1, 5.0L);
    // Each turn, inputs first, waits while the circuit steps.
    for (int turn = 0; turn < 2; ++turn) {
        idleSteps = 0;
        device->MachEsJetzt();
        EXPECT_GT(idleSteps, 0) << turn;
    }
    // An answer later than the wait is taken at the next input turn.
    ASSERT_TRUE(StepUntil(*device, board, [&] { return device->getOutputValue(1) == 5.0L; }));
    EXPECT_EQ(device->getOutputValue(0), 5.0L);
    EXPECT_EQ(device->getOutputValue(2), 0.0L);
    board.Answer88 = Bytes({0x02, 0x49, 0x05, 0x20, 0x03});
    ASSERT_TRUE(StepUntil(*device, board, [&] { return device->getOutputValue(1) == 0.0L; }));
    for (Integer i = 0; i < 8; ++i)
        EXPECT_EQ(device->getOutputValue(i), 0.0L) << i;
    // The outputs went once: unchanged, they are not sent again.
    std::vector<std::string> sets;
    for (const std::string& frame : board.Frames)
        if (frame != Bytes({0x02, 'I', 0x03}))
            sets.push_back(Hex(frame));
    EXPECT_EQ(sets, std::vector<std::string>{"02 6F 05 12 03"});
    EXPECT_GT(board.Frames.size(), 3u);
}

// Answers as the board's frames give them: an answer is read at its 03h when
// it begins with 02h and "I"; anything else up to an 03h is dropped, counted
// and told once, and the answers after it read.
TEST_F(ByteCommandTest, TheIO88DropsAnswersOfAnotherShapeCountedAndReadsTheNext)
{
    const struct {
        const char* Name;
        std::vector<int> Answer;   // what the board sends for one read
        Word Inputs;               // the inputs after it
        std::size_t Refused;       // bytes dropped
    } rows[] = {
        {"a whole answer", {0x02, 0x49, 0x5A, 0x03}, 0x5A, 0},
        {"an escaped data byte", {0x02, 0x49, 0x05, 0x12, 0x03}, 0x02, 0},
        {"the answer twice", {0x02, 0x49, 0x5A, 0x03, 0x02, 0x49, 0x5A, 0x03}, 0x5A, 0},
        {"another command's frame first", {0x02, 0x48, 0x07, 0x03, 0x02, 0x49, 0x5A, 0x03}, 0x5A, 4},
        {"garbage before the next answer", {0xFF, 0x02, 0x49, 0x3C, 0x03, 0x02, 0x49, 0x5A, 0x03}, 0x5A, 5},
        {"an answer without its data", {0x02, 0x49, 0x03, 0x02, 0x49, 0x81, 0x03}, 0x81, 3},
    };
    LanguageIndex = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        auto device = Make<TIO88>("TIO88");
        TIO88Board board(pty_.Device);
        board.Answer88 = std::string(row.Answer.begin(), row.Answer.end());
        board.AnswerOnce = true;
        Start(*device);
        ASSERT_TRUE(StepUntil(*device, board, [&] { return board.Silent; }));
        Steps(*device, board, 4);
        EXPECT_EQ(device->InPort().GetPinsAsMask16(), row.Inputs);
        const std::optional<TRefusedReport> report = device->RefusedReport();
        if (row.Refused == 0) {
            EXPECT_FALSE(report);
        } else {
            ASSERT_TRUE(report);
            EXPECT_EQ(report->Detail, std::to_string(row.Refused) + " bytes were no whole record of the board and were dropped.");
            EXPECT_FALSE(device->RefusedReport());   // once per run
        }
        device->SimStop();
        pty_.Device.Read(4096, 0);
    }
}

} // namespace
