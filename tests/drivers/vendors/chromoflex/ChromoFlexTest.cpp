// ChromoFlex frames: the frame bytes with their CRC (vectors written from
// the frame's layout and the Modbus CRC), the escaping and its decoding
// back, the limits of address, command and data, and the clock's falling
// edge on the bench against a pty.
#include "drivers/vendors/ModuleBenchSupport.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "support/ByteSweep.h"

#include <QString>

namespace {

TEST(ChromoFlexFrameTest, FramesWithTheirCrcAndEscapes)
{
    const struct {
        long double Address;
        long double Command;
        std::string Data;
        const char* Sent;
    } cases[] = {
        {1193046, 7, "", "CA 12 34 56 00 00 07 F0 93"},
        {202, 300, "AB", "CA 00 00 CB 00 00 02 FF 41 42 16 B4"},   // the address byte CAh escaped, CMD 255
        {0, 0, "\xCA\xCB", "CA 00 00 00 00 02 00 CB 00 CB 01 DA 32"},
        {1056, 7, "", "CA 00 04 20 00 00 07 CE CB 00"},             // a CRC byte escaped
        {2e9L, 1, "x", "CA FF FF FF 00 01 01 78 42 93"},          // the address limited to 24 bits
        {-5, -1, "", "CA 00 00 00 00 00 00 0C 71"},                // negative values as 0
    };
    for (const auto& c : cases) {
        const TDeviceBytes frame = ChromoFlexFrame(c.Address, c.Command, TDeviceBytes(c.Data));
        const TDeviceBytes sent = ChromoFlexEscaped(frame);
        EXPECT_EQ(Hex(sent.View()), c.Sent) << double(c.Address);
        // The receiver's view: every byte after the start unescaped gives the frame back.
        TDeviceBytes decoded = sent.Part(0, 1);
        Byte value = 0;
        for (std::size_t at = 1; ChromoFlexEscaping.Take(sent, at, value);)
            decoded.Append(value);
        EXPECT_EQ(decoded, frame);
    }
}

TEST(ChromoFlexFrameTest, DataLongerThanTheClassicBufferMakesItsOwnFrameUpToTheLengthField)
{
    for (const std::size_t length : {std::size_t(992), std::size_t(993), std::size_t(5000), std::size_t(70000)}) {
        const TDeviceBytes frame = ChromoFlexFrame(1, 2, TDeviceBytes(std::string(length, 'a')));
        const std::size_t kept = std::min<std::size_t>(length, 65535);
        ASSERT_EQ(frame.Size(), kept + 9) << length;
        EXPECT_EQ((frame[4] << 8) | frame[5], kept) << length;
    }
}

class TFrameSink : public TBoardModel {
public:
    using TBoardModel::TBoardModel;

protected:
    void Take(unsigned char) override {}
};

class ChromoFlexTest : public ModuleBenchTest {};

TEST_F(ChromoFlexTest, OnlyAFallingClockEdgeSendsAFrame)
{
    enum : Integer { Address, Command, Clock = 3 };   // the text input $DTA stays empty
    auto bench = Bench("TChromoFlex");
    TFrameSink controller(pty_.Device);
    bench->SetInputValue(Address, 1193046);
    bench->SetInputValue(Command, 7);
    bench->Start();
    const auto step = [&] {
        bench->Step();
        controller.Serve(30);
        return Hex(std::exchange(controller.Received, {}));
    };
    EXPECT_EQ(step(), "");
    bench->SetInput(Clock, true);
    EXPECT_EQ(step(), "");   // rising
    EXPECT_EQ(step(), "");
    bench->SetInput(Clock, false);
    EXPECT_EQ(step(), "CA 12 34 56 00 00 07 F0 93");
    EXPECT_EQ(step(), "");
}

// The data of a frame is single bytes: a text of received bytes goes out as
// those bytes, a typed one with one '?' for each letter beyond
// Windows-1252, never with a mark of the program's texts.
TEST_F(ChromoFlexTest, ReceivedBytesGoAsThemselvesAndLettersAsSingleBytes)
{
    enum : Integer { Address, Command, Data, Clock };
    auto bench = Bench("TChromoFlex");
    TFrameSink controller(pty_.Device);
    bench->SetInputValue(Address, 1);
    bench->SetInputValue(Command, 2);
    bench->Start();
    const auto sent = [&](const AnsiString& text) {
        bench->SetInputText(Data, text);
        bench->SetInput(Clock, true);
        bench->Step();
        bench->SetInput(Clock, false);
        bench->Step();
        controller.Serve(30);
        return Hex(std::exchange(controller.Received, {}));
    };
    for (const std::string& bytes : DeviceByteRuns())
        EXPECT_EQ(sent(AnsiFromDeviceBytes(bytes)), Hex(ChromoFlexEscaped(ChromoFlexFrame(1, 2, TDeviceBytes(bytes))).View()))
            << Hex(bytes);
    for (const TSweepText& script : SweepTexts)
        EXPECT_EQ(sent(QStringToAnsi(QString::fromUtf8(script.Utf8))),
                  Hex(ChromoFlexEscaped(ChromoFlexFrame(1, 2, TDeviceBytes(std::string_view(script.Bytes)))).View()))
            << script.Script;
}

} // namespace
