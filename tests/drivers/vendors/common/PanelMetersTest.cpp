// The PCE and Trumeter rows of the instrument device on the bench: their
// model lists and decoders, the model name that decides the decoder when a
// record is read, and their frames replayed on a pty.
#include "drivers/vendors/ModuleBenchSupport.h"

#include "drivers/instruments/IO_DMM.h"
#include "drivers/instruments/MM_Multimeter.h"

namespace {

class PanelMetersTest : public ModuleBenchTest {
protected:
    // Writes the frames and waits (5 s at most) until channel 0 shows value
    // and the display its text; a polled meter's frame is taken at its tick
    // (the bench's clock moves it), twice as the meter repeats it.
    bool Replay(TDriverBench& bench, TDMMInterface& device, std::initializer_list<const char*> frames,
                long double value, const char* display, bool polled)
    {
        for (int repeat = 0; repeat < (polled ? 2 : 1); ++repeat)
            for (const char* frame : frames) {
                pty_.Device.Write(frame);
                if (!polled)
                    continue;
                QElapsedTimer queued;
                queued.start();
                while (device.Decoder().Comm().InQueue() < Integer(std::strlen(frame)) && queued.elapsed() < 2000)
                    QThread::usleep(200);
                bench.Clock().AdvanceMs(device.Decoder().WatchdogTimer.Interval());
            }
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            QCoreApplication::processEvents();
            if (std::abs(double(device.getOutputValue(0) - value)) < 1e-9 &&
                (!display || device.Decoder().DisplayText() == display))
                return true;
            QThread::usleep(500);
        }
        return false;
    }
};

TEST_F(PanelMetersTest, ModelsGiveTheirDecodersAndTheirChannels)
{
    const struct {
        const char* Class;
        const char* Model;   // nullptr: as placed
        const char* PortName;
        Byte Type;
        std::vector<AnsiString> Pins;
    } cases[] = {
        {"TPCEInterface", nullptr, "PCE", 34, {}},
        {"TPCEInterface", "PCE-T390", "PCE-T390", 35, {}},
        {"TPCEInterface", "PCE-910", "PCE-910", 34, {}},
        {"TTrumeter", nullptr, "DPM822", 25, {}},
        {"TTrumeter", "DPM812", "DPM812", 25, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Class) + " " + (c.Model ? c.Model : "-"));
        auto bench = Bench(c.Class);
        auto& device = bench->DeviceAs<TDMMInterface>();
        if (c.Model)
            bench->Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
                const std::vector<TSettingsRow> rows = page.Rows();
                ASSERT_FALSE(rows.empty());
                const auto& items = rows.front().Items;
                const auto at = std::find(items.begin(), items.end(), c.Model);
                ASSERT_NE(at, items.end());
                EXPECT_EQ(items.size(), 2u);
                page.Set(rows.front().Caption, Integer(at - items.begin()));
            });
        EXPECT_EQ(device.PortName, c.PortName);
        EXPECT_EQ(device.TypeCode, c.Type);
        const Integer channels = c.Type == 35 ? 4 : c.Type == 34 ? 2 : 1;
        // The channels, the error pin and (PCE) the text pin.
        EXPECT_EQ(Integer(device.Port().Pins.size()), channels + (c.Type == 25 ? 1 : 2));
        EXPECT_EQ(device.InputCount, 0);
    }
}

TEST_F(PanelMetersTest, AReadRecordDecodesByItsModelNameWhateverCodeItStored)
{
    auto bench = Bench("TPCEInterface");
    auto& device = bench->DeviceAs<TDMMInterface>();
    device.PortName = "PCE-T390";
    device.TypeCode = 34;   // a record that stored the manometer's code
    const std::vector<Byte> record = bench->Record();
    TDriverBench copy("TPCEInterface");
    copy.ReadRecord(record);
    auto& read = copy.DeviceAs<TDMMInterface>();
    EXPECT_EQ(read.PortName, "PCE-T390");
    EXPECT_EQ(read.TypeCode, 35);
    EXPECT_EQ(read.Decoder().KanalAnz(), 4);
    EXPECT_EQ(read.ComNumber, ModuleCom);
}

TEST_F(PanelMetersTest, TheFramesOfTheThreeDecodersComeThroughThePty)
{
    const struct {
        const char* Class;
        const char* Model;
        std::initializer_list<const char*> Frames;
        long double Channel0;
        const char* Display;
        bool Polled = false;
    } cases[] = {
        {"TPCEInterface", "PCE-910", {"\x02" "41860100010235\r"}, 102350, "1023.500 mbar"},
        {"TPCEInterface", "PCE-T390", {"\x02" "41010100000235\r" "\x02" "42010100000100\r" "\x02" "43010100000300\r"
                                       "\x02" "44010100000400\r"}, 23.5L, "23.500;10.000;30.000;40.000;\xB0" "C"},
        {"TTrumeter", "DPM812", {"41234; xx\r\n"}, 1234, " 1234 V", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Model);
        auto bench = Bench(c.Class);
        auto& device = bench->DeviceAs<TDMMInterface>();
        device.PortName = c.Model;
        device.SetType(device.ModelToType(device.PortName));
        bench->Start();
        ASSERT_TRUE(device.Decoder().Comm().IsOpen());
        EXPECT_TRUE(Replay(*bench, device, c.Frames, c.Channel0, c.Display, c.Polled))
            << double(device.getOutputValue(0)) << " " << device.Decoder().DisplayText();
        bench->Stop();
        pty_.Device.Read(4096, 50);   // what the meter was asked
    }
}

} // namespace
