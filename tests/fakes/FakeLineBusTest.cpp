// The fake line bus: the program's line changes reach the chip as edges
// with time stamps, what the chip drives reaches the program's status read,
// and written bytes reach the chip.
#include "fakes/ComPortFolder.h"
#include "fakes/FakeLineBus.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Echoes DTR on CTS and counts bytes and status reads.
class TEchoChip : public TLineChip {
public:
    void Edge(TBusLine line, bool level) override
    {
        if (line == TBusLine::Dtr)
            Bus->Drive(TBusLine::Cts, level);
    }
    void Byte(uint8_t value) override { Bytes.push_back(value); }
    void Poll() override { ++Polls; }
    std::vector<uint8_t> Bytes;
    int Polls = 0;
};

TEST(FakeLineBusTest, EdgesCarryTimeStampsAndReachTheChip)
{
    TComPortFolder folder;
    folder.Map({{5, folder.File("bus")}});
    TFakeSerialLines lines;
    auto device = lines.Add(folder.File("bus"));
    TEchoChip chip;
    TFakeLineBus bus(device, chip, 1000);
    int error = 0;
    auto line = OpenSerialLine(5, error);
    ASSERT_NE(line, nullptr);
    for (const Integer f : {SETDTR, SETDTR, SETBREAK, CLRDTR, SETRTS})
        ASSERT_TRUE(line->Escape(f));
    Cardinal bits = 0;
    ASSERT_TRUE(line->ModemStatus(bits));
    EXPECT_EQ(bits, 0u);
    EXPECT_EQ(chip.Polls, 1);
    EXPECT_EQ(bus.Escapes(), 5);

    // A repeated SETDTR is no edge; the chip's CTS follows DTR.
    const std::vector<std::pair<TBusLine, bool>> expected = {
        {TBusLine::Dtr, true}, {TBusLine::Cts, true}, {TBusLine::Break, true},
        {TBusLine::Dtr, false}, {TBusLine::Cts, false}, {TBusLine::Rts, true}};
    ASSERT_EQ(bus.Edges().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(bus.Edges()[i].Line, expected[i].first) << i;
        EXPECT_EQ(bus.Edges()[i].Level, expected[i].second) << i;
    }
    EXPECT_EQ(bus.Sampled(TBusLine::Break, TBusLine::Dtr, false), std::vector<bool>{true});

    const Byte bytes[] = {0, 0x55};
    EXPECT_EQ(line->Write(bytes, 2, 100), 2);
    EXPECT_EQ(chip.Bytes, (std::vector<uint8_t>{0, 0x55}));
    EXPECT_EQ(bus.BytesWritten(), 2);

    // Time stamps come from the bus clock, which every read moves on.
    const Int64 before = bus.Now();
    EXPECT_EQ(QueryPerformanceCounter(), before + 1000);
    bus.Clock().AdvanceMs(5);
    ASSERT_TRUE(line->Escape(SETDTR));
    EXPECT_EQ(bus.Edges().back().Ns - before, 5'001'000);
    ASSERT_TRUE(line->ModemStatus(bits));
    EXPECT_EQ(bits, Cardinal(MS_CTS_ON));
}

} // namespace
