// The robotics interface against a model on a pty: the motor byte, the
// alternating command bytes, each reply's analogue value on the input its
// own request asked for, only whole replies read, the extension's
// three-byte requests and four-byte replies, and a flooding interface that
// costs exchanges, not the run. The spoiled and late replies of every
// request/reply device are in ReplyRealignTest.
#include "drivers/vendors/ComDeviceTestSupport.h"

#include <QElapsedTimer>

namespace {

// The interface: each request (2 bytes, or 3 with the extension) answered
// with the inputs and the analogue value its command byte asks for (EX for
// C5h and C6h, EY for C9h and CAh), high byte first.
class TInterfaceModel : public TBoardModel {
public:
    TInterfaceModel(const TPtyEnd& end, std::size_t requestSize) : TBoardModel(end), size_(requestSize) {}
    std::vector<std::string> Requests;
    bool LastUnanswered = false;   // the last request came while silent
    std::string InputBytes = Bytes({0x81});
    Word Ex = 0x100;
    Word Ey = 0x200;

    std::string ReplyTo(const std::string& request) const
    {
        const Byte command = static_cast<Byte>(request[0]);
        const Word word = command == 0xC5 || command == 0xC6 ? Ex : Ey;
        return InputBytes + static_cast<char>(word >> 8) + static_cast<char>(word & 0xFF);
    }

protected:
    void Take(unsigned char byte) override
    {
        request_ += static_cast<char>(byte);
        if (request_.size() < size_)
            return;
        Requests.push_back(std::exchange(request_, {}));
        LastUnanswered = Silent;
        if (!Silent)
            Answer(ReplyTo(Requests.back()));
    }

private:
    std::size_t size_;
    std::string request_;
};

class IntelligentTest : public ComDeviceTest {
protected:
    // One transfer cycle: 21 ms later on the clock, the step, the model
    // taking the request and its reply arriving. A request may be late
    // through the pty on a loaded machine: the model waits for it up to
    // requestWaitMs.
    void Cycle(TIOInterface& device, TInterfaceModel& model, int requestWaitMs = 1000)
    {
        const std::size_t requests = model.Requests.size();
        clock_.AdvanceMs(21);
        device.MachEsJetzt();
        auto& port = static_cast<TSerialPort&>(*device.Ports[0]);
        QElapsedTimer waited;
        waited.start();
        do
            model.ServeAndDeliver(20, port);
        while (model.Requests.size() == requests && waited.elapsed() < requestWaitMs);
    }
    static void WaitQueued(TSerialPort& port, Integer count)
    {
        QElapsedTimer timer;
        timer.start();
        while (port.Transport().Available() < count && timer.elapsed() < 2000)
            QThread::msleep(1);
    }
};

TEST_F(IntelligentTest, MotorByteAndAlternatingCommandBytes)
{
    auto device = Make<TFT_Intelligent>("TFT_Intelligent");
    EXPECT_EQ(device->InputCount, 8);
    EXPECT_EQ(device->getInputShortName(2), "M2L");
    EXPECT_EQ(device->getInputLongName(7), "Motor 4 rechts");
    EXPECT_EQ(device->getOutputShortName(9), "EY");
    TInterfaceModel model(pty_.Device, 2);
    Start(*device);
    device->setPinValue(2, 5.0L);   // motor 2 left
    device->setPinValue(7, 5.0L);   // motor 4 right
    for (int i = 0; i < 3; ++i)
        Cycle(*device, model);
    ASSERT_EQ(model.Requests.size(), 3u);
    EXPECT_EQ(Hex(model.Requests[0]), "C9 84");
    EXPECT_EQ(Hex(model.Requests[1]), "C5 84");
    EXPECT_EQ(Hex(model.Requests[2]), "C9 84");
    // Within 20 ms of the last cycle nothing is sent.
    device->MachEsJetzt();
    model.Serve(20);
    EXPECT_EQ(model.Requests.size(), 3u);
}

TEST_F(IntelligentTest, EachReplyGoesToTheInputItsRequestAskedFor)
{
    auto device = Make<TFT_Intelligent>("TFT_Intelligent");
    TInterfaceModel model(pty_.Device, 2);
    model.Silent = true;
    Start(*device);
    auto& port = static_cast<TSerialPort&>(*device->Ports[0]);
    Cycle(*device, model);   // asks C9: EY
    ASSERT_EQ(model.Requests.size(), 1u);

    // Two bytes of the reply: nothing is read, and nothing is asked while
    // the rest may come.
    model.Answer(Bytes({0x05, 0x04}));
    WaitQueued(port, 2);
    Cycle(*device, model);
    EXPECT_EQ(model.Requests.size(), 1u);
    EXPECT_EQ(device->getOutputValue(0), 0.0L);
    model.Answer(Bytes({0x00}));
    WaitQueued(port, 3);
    Cycle(*device, model);   // the reply read, C5 asked: EX
    const Extended afterEy[] = {5, 0, 5, 0, 0, 0, 0, 0, 0, 100};
    for (Integer i = 0; i < 10; ++i)
        EXPECT_EQ(device->getOutputValue(i), afterEy[i]) << i;
    ASSERT_EQ(model.Requests.size(), 2u);
    EXPECT_EQ(Hex(model.Requests[1]), "C5 00");

    model.Answer(Bytes({0x80, 0x01, 0x00}));
    WaitQueued(port, 3);
    Cycle(*device, model);   // C9 asked
    EXPECT_EQ(device->getOutputValue(7), 5.0L);
    EXPECT_EQ(device->getOutputValue(0), 0.0L);
    EXPECT_EQ(device->getOutputValue(8), 25.0L);   // EX, raw 256
    EXPECT_EQ(device->getOutputValue(9), 100.0L);
    EXPECT_FALSE(device->RefusedReport());
}

// A reply cut short by a byte is given up after the reply wait and told;
// the requests, which carry the motors, go on, so a motor switched on
// afterwards runs and the inputs are read again (alone and with the
// extension, whose request and reply are a byte longer).
TEST_F(IntelligentTest, AMotorSwitchedOnAfterAReplyCutShortRuns)
{
    struct TCase {
        const char* Class;
        std::size_t RequestSize;
        std::string InputBytes;
    };
    for (const TCase& c : {TCase{"TFT_Intelligent", 2, Bytes({0x81})},
                           TCase{"TFT_IntelligentExtension", 3, Bytes({0x81, 0x00})}}) {
        SCOPED_TRACE(c.Class);
        auto device = Make<TFT_Intelligent>(c.Class);
        TInterfaceModel model(pty_.Device, c.RequestSize);
        model.InputBytes = c.InputBytes;
        model.Silent = true;
        Start(*device);
        auto& port = static_cast<TSerialPort&>(*device->Ports[0]);
        Cycle(*device, model);
        ASSERT_EQ(model.Requests.size(), 1u);
        std::string cut = model.ReplyTo(model.Requests[0]);
        cut.pop_back();
        model.Answer(cut);
        WaitQueued(port, Integer(cut.size()));
        model.Silent = false;
        device->setPinValue(2, 5.0L);   // motor 2 left
        for (int i = 0; i < 500 && model.Requests.size() == 1; ++i)
            Cycle(*device, model, 0);
        ASSERT_GE(model.Requests.size(), 2u) << "never asked again";
        EXPECT_EQ(Hex(model.Requests[1].substr(1, 1)), "04");
        Cycle(*device, model);
        EXPECT_EQ(device->getOutputValue(0), 5.0L);   // input 1 of 81h
        EXPECT_EQ(device->getOutputValue(7), 5.0L);   // input 8
        EXPECT_TRUE(device->RefusedReport());
        device->SimStop();
    }
}

TEST_F(IntelligentTest, TheExtensionSendsThreeBytesAndReadsFour)
{
    auto device = Make<TFT_IntelligentExtension>("TFT_IntelligentExtension");
    EXPECT_EQ(device->InputCount, 16);
    EXPECT_EQ(device->getInputShortName(8), "M5L");
    EXPECT_EQ(device->getOutputShortName(15), "E16");
    EXPECT_EQ(device->getOutputShortName(17), "EY");
    TInterfaceModel model(pty_.Device, 3);
    model.InputBytes = Bytes({0x01, 0x80});
    Start(*device);
    device->setPinValue(8, 5.0L);   // motor 5 left
    Cycle(*device, model);
    ASSERT_EQ(model.Requests.size(), 1u);
    EXPECT_EQ(Hex(model.Requests[0]), "CA 00 01");
    EXPECT_EQ(device->getOutputValue(0), 0.0L);
    // Each reply is read in the cycle after its request, the next request
    // going out in the same cycle.
    Cycle(*device, model);
    ASSERT_EQ(model.Requests.size(), 2u);
    EXPECT_EQ(Hex(model.Requests[1]), "C6 00 01");
    EXPECT_EQ(device->getOutputValue(0), 5.0L);
    EXPECT_EQ(device->getOutputValue(15), 5.0L);
    EXPECT_EQ(device->getOutputValue(17), 50.0L);   // CA: EY, raw 512
    EXPECT_EQ(device->getOutputValue(16), 0.0L);
    Cycle(*device, model);
    EXPECT_EQ(device->getOutputValue(16), 25.0L);   // C6: EX, raw 256
    EXPECT_EQ(device->getOutputValue(17), 50.0L);
}

// An interface that sends without end for a while (a line noise, a device
// gone wrong): the first look finds more than a reply and refuses it; while
// the bytes go on (they answer no request) the device asks again only once
// each quiet wait has reached its bound, three of its time-outs (each at
// least its 240 ms); once the line is quiet the replies read right on the
// right inputs, and the run tells once.
TEST_F(IntelligentTest, AFloodCostsExchangesNotTheRun)
{
    auto device = Make<TFT_Intelligent>("TFT_Intelligent");
    TInterfaceModel model(pty_.Device, 2);
    Start(*device);
    for (int i = 0; i < 4; ++i)
        Cycle(*device, model);
    ASSERT_EQ(model.Requests.size(), 4u);
    model.Silent = true;
    // The last request's reply is taken and one more request goes out,
    // which the flood then meets.
    Cycle(*device, model);
    auto& port = static_cast<TSerialPort&>(*device->Ports[0]);
    const std::size_t beforeFlood = model.Requests.size();
    QElapsedTimer flood;
    flood.start();
    for (int i = 0; i < 60; ++i) {
        model.Answer(std::string(37, '\x5A'));
        WaitQueued(port, 37);
        Cycle(*device, model, 0);
    }
    EXPECT_LE(model.Requests.size() - beforeFlood, 1 + static_cast<std::size_t>(flood.elapsed() / 720));
    ASSERT_TRUE(device->RefusedReport());
    model.Silent = false;
    model.Ex = 0x3FF;
    model.Ey = 0x080;
    // Quiet: asked again, and once the line stayed quiet after the answer to
    // that request asked twice, the exchanges go on.
    for (int i = 0; i < 400 && model.Requests.size() <= beforeFlood + 5; ++i)
        Cycle(*device, model, 0);
    Cycle(*device, model);
    EXPECT_GT(model.Requests.size(), beforeFlood + 5);
    EXPECT_EQ(device->getOutputValue(0), 5.0L);
    EXPECT_EQ(device->getOutputValue(7), 5.0L);
    EXPECT_EQ(device->Analog().Pins[0]->GetRawValue(), 0x3FF);
    EXPECT_EQ(device->Analog().Pins[1]->GetRawValue(), 0x080);
    EXPECT_FALSE(device->RefusedReport());
}

} // namespace
