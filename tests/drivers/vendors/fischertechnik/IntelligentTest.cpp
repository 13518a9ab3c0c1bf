// The robotics interface against a model on a pty: the motor byte, the
// alternating command bytes, the reply read a cycle after its request with
// the analogue value going to EX or EY by the current command byte, only
// whole replies read, the extension's three-byte requests and four-byte
// replies, and the replies lining up again after a lost byte.
#include "drivers/vendors/ComDeviceTestSupport.h"

namespace {

// The interface: each request (2 bytes, or 3 with the extension) is
// answered with Reply, or with LostByteReply once.
class TInterfaceModel : public TBoardModel {
public:
    TInterfaceModel(const TPtyEnd& end, std::size_t requestSize) : TBoardModel(end), size_(requestSize) {}
    std::vector<std::string> Requests;
    std::string Reply;
    std::string LostByteReply;

protected:
    void Take(unsigned char byte) override
    {
        request_ += static_cast<char>(byte);
        if (request_.size() < size_)
            return;
        Requests.push_back(std::exchange(request_, {}));
        if (Silent)
            return;
        if (!LostByteReply.empty())
            Answer(std::exchange(LostByteReply, {}));
        else
            Answer(Reply);
    }

private:
    std::size_t size_;
    std::string request_;
};

class IntelligentTest : public ComDeviceTest {
protected:
    // One transfer cycle: 21 ms later on the clock, the step, the model
    // taking the request and its reply arriving. A request may be late
    // through the pty on a loaded machine: the model waits for it up to a
    // second (all of it in the one cycle that sends nothing).
    void Cycle(TIOInterface& device, TInterfaceModel& model)
    {
        const std::size_t requests = model.Requests.size();
        clock_.AdvanceMs(21);
        device.MachEsJetzt();
        auto& port = static_cast<TSerialPort&>(*device.Ports[0]);
        QElapsedTimer waited;
        waited.start();
        do
            model.ServeAndDeliver(20, port);
        while (model.Requests.size() == requests && waited.elapsed() < 1000);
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
    model.Silent = true;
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

TEST_F(IntelligentTest, TheAnalogueValueGoesByTheCurrentCommandByte)
{
    auto device = Make<TFT_Intelligent>("TFT_Intelligent");
    TInterfaceModel model(pty_.Device, 2);
    model.Silent = true;
    Start(*device);
    auto& port = static_cast<TSerialPort&>(*device->Ports[0]);
    model.Answer(Bytes({0x05, 0x02, 0x00}));
    WaitQueued(port, 3);
    Cycle(*device, model);   // sends C9, reads the reply
    const Extended expected[] = {5, 0, 5, 0, 0, 0, 0, 0, 50, 0};
    for (Integer i = 0; i < 10; ++i)
        EXPECT_EQ(device->getOutputValue(i), expected[i]) << i;

    // Only two bytes: nothing is read; the next cycle reads the three.
    model.Answer(Bytes({0x80, 0x01}));
    WaitQueued(port, 2);
    Cycle(*device, model);   // sends C5
    EXPECT_EQ(device->getOutputValue(7), 0.0L);
    model.Answer(Bytes({0x00}));
    WaitQueued(port, 3);
    Cycle(*device, model);   // sends C9
    EXPECT_EQ(device->getOutputValue(7), 5.0L);
    EXPECT_EQ(device->getOutputValue(0), 0.0L);
    EXPECT_EQ(device->getOutputValue(8), 25.0L);   // EX, raw 256
    model.Answer(Bytes({0x00, 0x04, 0x00}));
    WaitQueued(port, 3);
    Cycle(*device, model);   // sends C5: EY
    EXPECT_EQ(device->getOutputValue(9), 100.0L);
    EXPECT_EQ(device->getOutputValue(8), 25.0L);
}

TEST_F(IntelligentTest, TheExtensionSendsThreeBytesAndReadsFour)
{
    auto device = Make<TFT_IntelligentExtension>("TFT_IntelligentExtension");
    EXPECT_EQ(device->InputCount, 16);
    EXPECT_EQ(device->getInputShortName(8), "M5L");
    EXPECT_EQ(device->getOutputShortName(15), "E16");
    EXPECT_EQ(device->getOutputShortName(17), "EY");
    TInterfaceModel model(pty_.Device, 3);
    model.Reply = Bytes({0x01, 0x80, 0x02, 0x00});
    Start(*device);
    device->setPinValue(8, 5.0L);   // motor 5 left
    Cycle(*device, model);
    ASSERT_EQ(model.Requests.size(), 1u);
    EXPECT_EQ(Hex(model.Requests[0]), "CA 00 01");
    // More than one reply's bytes must wait: a reply is read two cycles
    // after its request, while the same command byte is current again.
    Cycle(*device, model);
    EXPECT_EQ(Hex(model.Requests[1]), "C6 00 01");
    EXPECT_EQ(device->getOutputValue(0), 0.0L);
    Cycle(*device, model);
    EXPECT_EQ(device->getOutputValue(0), 5.0L);
    EXPECT_EQ(device->getOutputValue(15), 5.0L);
    EXPECT_EQ(device->getOutputValue(17), 50.0L);   // CA: EY
    EXPECT_EQ(device->getOutputValue(16), 0.0L);
    Cycle(*device, model);
    EXPECT_EQ(device->getOutputValue(16), 50.0L);   // C6: EX
}

TEST_F(IntelligentTest, RepliesLineUpAgainAfterALostByte)
{
    auto device = Make<TFT_Intelligent>("TFT_Intelligent");
    TInterfaceModel model(pty_.Device, 2);
    model.Reply = Bytes({0x81, 0x01, 0x00});
    Start(*device);
    for (int i = 0; i < 6; ++i)
        Cycle(*device, model);
    EXPECT_EQ(model.Requests.size(), 6u);
    EXPECT_EQ(device->getOutputValue(7), 5.0L);

    // A reply loses its last byte: every later reply would be read shifted.
    model.LostByteReply = Bytes({0x81, 0x01});
    for (int i = 0; i < 4; ++i)
        Cycle(*device, model);
    // One request is skipped while the line settles, then the replies line
    // up again and stay so.
    for (int i = 0; i < 6; ++i) {
        Cycle(*device, model);
        if (i >= 2) {
            EXPECT_EQ(device->getOutputValue(0), 5.0L) << i;
            EXPECT_EQ(device->getOutputValue(7), 5.0L) << i;
            EXPECT_EQ(device->getOutputValue(8), 25.0L) << i;
            EXPECT_EQ(device->getOutputValue(9), 25.0L) << i;
        }
    }
    EXPECT_EQ(model.Requests.size(), 15u);
}

} // namespace
