// The user-configured text receiver on the bench against a pty: lines cut
// at the separator into the channels, CR and LF both ending a line, empty
// lines skipped, lines in pieces, and the record with the separator and
// the user's line settings.
#include "drivers/vendors/ModuleBenchSupport.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "platform/AnsiText.h"
#include "platform/Utf8Literal.h"
#include "ui/controls/UCLSpinEdit.h"

namespace {

// Drives the text receiver from its settings page to its channel values. Settings made in a
// callback are accepted with Ok, then a source that ignores whatever it receives writes text into
// the pty, the test waits until the transport holds those bytes, and one bench step has to turn
// them into pin values. The record tests write a device's record and read it into a second bench
// to compare. The last test needs neither line nor bench and hands bytes straight to a port.
class TTextSource : public TBoardModel {
public:
    using TBoardModel::TBoardModel;

protected:
    void Take(unsigned char) override {}
};

// The channel count's spin (its heading has the same caption).
void SetChannelCount(TSettingsPage& page, Integer count)
{
    // Without a matching spin row this changes nothing and reports nothing, so the separator test
    // asserts the pin count afterwards.
    for (const auto& row : page.Dialog().Props->Rows)
        if (auto* spin = dynamic_cast<TSpinProp*>(row.get()); spin && row->Caption == "Kanäle"_ansi)
            spin->Ed().Spin->SetValue(count);
}

class UserInterfaceTest : public ModuleBenchTest {
protected:
    TUserInterface& Receiver(TDriverBench& bench) const { return bench.DeviceAs<TUserInterface>(); }
};

TEST_F(UserInterfaceTest, LinesAreCutAtTheSeparatorIntoTheChannels)
{
    auto bench = Bench("TUserInterface");
    bench->Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        SetChannelCount(page, 3);
        page.SetText("ASCII-Separator", ";");
    });
    auto& in = Receiver(*bench).In();
    ASSERT_EQ(in.Pins.size(), 3u);
    TTextSource source(pty_.Device);
    bench->Start();
    // Four characters of each value are kept: 1 prints as 1.000000 and becomes "1.00", 42 becomes
    // "42.0".
    const auto channels = [&] {
        std::string text;
        for (const auto& pin : in.Pins)
            text += std::to_string(double(pin->GetValue())).substr(0, 4) + " ";
        return text;
    };
    // The cases share one running device, so their order matters. Missing fields and fields
    // without a number give 0, a fourth field is dropped, and a comma counts as a decimal point.
    // "1" has no line end and leaves the channels alone; the next case completes it to "10;2",
    // hence 10 and 2.
    const struct {
        const char* Bytes;
        const char* Channels;
    } cases[] = {
        {"1;2;3\r\n", "1.00 2.00 3.00 "},   // the LF ends an empty line, which changes nothing
        {"4;5\n", "4.00 5.00 0.00 "},
        {"6;7;8;9\r", "6.00 7.00 8.00 "},
        {"42 V\n", "42.0 0.00 0.00 "},
        {"x;7,5;y\n", "0.00 7.50 0.00 "},
        {"1", "0.00 7.50 0.00 "},
        {"0;2\n", "10.0 2.00 0.00 "},
        {"\n\r\n", "10.0 2.00 0.00 "},
    };
    for (const auto& c : cases) {
        source.Answer(c.Bytes);
        QElapsedTimer waited;
        waited.start();
        // The count fits this case alone only because the step before emptied the queue. After 2 s
        // the wait gives up and the channel check fails instead of the test hanging.
        while (in.Transport().Available() < Integer(std::strlen(c.Bytes)) && waited.elapsed() < 2000)
            QThread::usleep(200);
        bench->Step();
        EXPECT_EQ(channels(), c.Channels) << c.Bytes;
    }
}

TEST_F(UserInterfaceTest, SettingsRowsAndTheRecordKeepLineChannelsAndSeparator)
{
    auto bench = Bench("TUserInterface");
    bench->Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        const std::vector<AnsiString> captions = page.Captions();
        const std::vector<AnsiString> expected = {"COM",    "Parameter", "Baud",   "Data",
                                                  "Parity", "Stop",      "Kanäle"_ansi, "Kanäle"_ansi,
                                                  "ASCII-Separator"};
        // Guards the range built from begin() below; a failure here leaves only the callback, not
        // the test.
        ASSERT_GE(captions.size(), expected.size());
        EXPECT_EQ(std::vector<AnsiString>(captions.begin(), captions.begin() + std::ptrdiff_t(expected.size())),
                  expected);
        page.Set("Baud", 9);
        page.Set("Parity", 2);
        page.Set("Stop", 2);
        page.Set("Data", 3);
        page.SetText("ASCII-Separator", "#");
    });
    TUserInterface& device = Receiver(*bench);
    EXPECT_EQ(device.GetComm().BaudRate(), 9);
    EXPECT_EQ(device.GetComm().Parity(), TParity::Even);
    // Stop bits and parity are both 2, so neither this check nor the record bytes would notice the
    // two being swapped.
    EXPECT_EQ((std::array{device.BaudIndex, device.DataBitsIndex, device.StopBitsIndex, device.ParityIndex}),
              (std::array{9, 3, 2, 2}));
    EXPECT_TRUE(bench->RecordReadsBack());
    // Each value follows a type byte 02, so the ten bytes read as COM 3, baud 9, data 3, stop 2,
    // parity 2.
    const std::vector<Byte> record = bench->Record();
    // COM, baud, data bits, stop bits, parity: typed 8-bit integers.
    EXPECT_EQ(Hex(std::string(record.end() - 10, record.end())), "02 03 02 09 02 03 02 02 02 02");
    auto copy = std::make_unique<TDriverBench>("TUserInterface");
    copy->ReadRecord(record);
    TUserInterface& read = Receiver(*copy);
    EXPECT_EQ(read.In().Separator, "#");
    EXPECT_EQ(read.ComNumber, ModuleCom);
    EXPECT_EQ(read.DataBitsIndex, 3);
    EXPECT_TRUE(bench->CancelRestores([](TSettingsPage& page) { SetChannelCount(page, 40); }));
}

// A separator typed beyond ASCII is the byte a device of single bytes
// sends for it ("?" for a letter no single byte holds): its lines are cut
// there, and the project keeps that byte as the separator's code and reads
// it back as that character.
TEST_F(UserInterfaceTest, ASeparatorBeyondAsciiIsTheByteTheDeviceSends)
{
    const struct {
        AnsiString Typed;
        Byte Sent;
        AnsiString ReadBack;
    } cases[] = {{"§"_ansi, 0xA7, "§"_ansi},
                 {"€"_ansi, 0x80, "€"_ansi},
                 {"ü"_ansi, 0xFC, "ü"_ansi},
                 {QStringToAnsi(QString::fromUtf8("Ж"_utf8)), '?', "?"},
                 {QStringToAnsi(QString::fromUtf8("→"_utf8)), '?', "?"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Sent));
        auto bench = Bench("TUserInterface");
        bench->Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            SetChannelCount(page, 3);
            page.SetText("ASCII-Separator", c.Typed);
        });
        auto& in = Receiver(*bench).In();
        // The typed character stays in the running device even where it is sent as "?"; only
        // reading the record replaces it.
        ASSERT_EQ(in.Separator, c.Typed);
        TTextSource source(pty_.Device);
        bench->Start();
        const char separator = char(c.Sent);
        const std::string line = std::string("1.5") + separator + "2,5" + separator + "-3\n";
        source.Answer(line);
        // The single step below must find the whole line, its line end included, or the pins would
        // still hold their old values.
        AwaitAvailable(in, Integer(line.size()), 5000);
        bench->Step();
        EXPECT_EQ(in.Pins[0]->GetValue(), 1.5L);
        EXPECT_EQ(in.Pins[1]->GetValue(), 2.5L);
        EXPECT_EQ(in.Pins[2]->GetValue(), -3.0L);
        bench->Stop();
        const std::vector<Byte> record = bench->Record();
        // The code is stored as an unsigned number, 167 for 0xA7, and 63 for both letters that
        // become "?".
        EXPECT_EQ(Receiver(*bench).In().ChannelAt(0).DriverInts[8], Integer(c.Sent));
        auto copy = std::make_unique<TDriverBench>("TUserInterface");
        copy->ReadRecord(record);
        EXPECT_EQ(Receiver(*copy).In().Separator, c.ReadBack);
    }
}

TEST(UserInterfaceLineTest, AStreamWithoutLineEndKeepsAtMostItsLimit)
{
    // The first ValueLineLimit digits stay and the ten beyond are counted as refused. The line end
    // still evaluates the shortened line, so the pin gets a huge number, and empties the buffer
    // for the next one.
    TUserInterfacePort port;
    port.TakeBytes(TDeviceBytes(std::string(ValueLineLimit + 10, '5')));
    EXPECT_EQ(port.LineText.Size(), ValueLineLimit);
    EXPECT_EQ(port.Refused.Count(), 10u);
    port.TakeBytes(TDeviceBytes::FromText("\n"));
    EXPECT_TRUE(port.LineText.Empty());
    EXPECT_GT(port.Pins[0]->GetValue(), 1e100L);
}

} // namespace
