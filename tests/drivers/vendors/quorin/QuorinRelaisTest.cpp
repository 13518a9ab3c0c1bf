// The USB relay card on a virtual COM port against a model of the card on a
// pty: one byte per changed relay when the relay is visited, one relay per
// step in relay order, the wait after each step, nothing without a port.
#include "drivers/vendors/ModuleTestSupport.h"
#include "drivers/vendors/quorin/IO_QuorinRelais.h"
#include "platform/Stream.h"

namespace {

// The card: each byte switches the relay of its low bits, on with 80h.
class TUsbRelayCard : public TBoardModel {
public:
    using TBoardModel::TBoardModel;
    std::map<int, bool> Relays;

protected:
    void Take(unsigned char byte) override
    {
        const int relay = byte & 0x7F;
        EXPECT_TRUE(relay >= 1 && relay <= 8) << int(byte);
        Relays[relay] = byte & 0x80;
    }
};

class QuorinRelaisTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        for (const TDeviceRow* row : QuorinRelaisRows())
            RegisterClass(row->Class);
    }
    // One step of the device; the bytes it wrote are taken in (waiting for
    // one at most waitMs).
    static void Step(TIOInterface& device, TBoardModel& card, int waitMs = 0)
    {
        device.MachEsJetzt();
        card.Serve(waitMs);
    }
};

TEST_F(QuorinRelaisTest, ChangedRelayIsSentWhenVisited)
{
    auto device = Make<TQuorinRelais>("TQuorinRelais");
    TUsbRelayCard card(pty_.Device);
    Start(*device);
    device->setPinValue(2, 5.0L);   // relay 3
    Step(*device, card);
    Step(*device, card);
    EXPECT_EQ(card.Received, "");
    Step(*device, card, 2000);
    EXPECT_EQ(Hex(card.Received), "83");
    EXPECT_TRUE(card.Relays[3]);
    // An unchanged relay is not sent again on the next pass.
    for (int i = 0; i < 8; ++i)
        Step(*device, card);
    device->setPinValue(2, 0.0L);
    for (int i = 0; i < 7; ++i)
        Step(*device, card);
    Step(*device, card, 2000);
    EXPECT_EQ(Hex(card.Received), "83 03");
    EXPECT_FALSE(card.Relays[3]);
    device->SimStop();
}

// Relays changing together go out over the next eight steps, from the relay
// visited next.
TEST_F(QuorinRelaisTest, RelaysChangingTogetherGoOutInRelayOrderFromTheNextVisited)
{
    auto device = Make<TQuorinRelais>("TQuorinRelais");
    TUsbRelayCard card(pty_.Device);
    Start(*device);
    for (int i = 0; i < 3; ++i)
        Step(*device, card);
    for (Integer i = 0; i < 8; ++i)
        device->setPinValue(i, 5.0L);
    ASSERT_TRUE(StepUntil(*device, card, [&] { return card.Received.size() >= 8; }));
    EXPECT_EQ(Hex(card.Received), "84 85 86 87 88 81 82 83");
    device->SimStop();
}

// Each step waits 10 ms for the card, the circuit stepping meanwhile; without
// a port nothing is sent and nothing waits.
TEST_F(QuorinRelaisTest, StepWaitsOnlyWithAPort)
{
    for (const bool withPort : {true, false}) {
        SCOPED_TRACE(withPort);
        auto device = Make<TQuorinRelais>("TQuorinRelais");
        TUsbRelayCard card(pty_.Device);
        if (withPort)
            Start(*device);
        else
            device->SimStart();
        Integer idle = 0;
        device->Port().OnIdle = [&] { ++idle; };
        device->setPinValue(0, 5.0L);
        Step(*device, card, withPort ? 2000 : 50);
        EXPECT_EQ(idle > 0, withPort);
        EXPECT_EQ(card.Received.empty(), !withPort);
        device->SimStop();
    }
}

// The record keeps the COM number as a typed integer after the device's own.
TEST_F(QuorinRelaisTest, RecordKeepsTheComNumber)
{
    auto device = Make<TQuorinRelais>("TQuorinRelais");
    device->SetComPort(ModuleCom);
    TMemoryStream stream;
    {
        TWriter writer(stream, FilerBufferSize);
        device->writeToStream(stream, writer);
    }
    stream.SetPosition(0);
    auto copy = Make<TQuorinRelais>("TQuorinRelais");
    TReader reader(stream, FilerBufferSize);
    copy->readFromStream(stream, reader);
    EXPECT_EQ(copy->Address, ModuleCom);
    EXPECT_EQ(copy->Port().Comm, &copy->GetComm());
}

} // namespace
