// The USB Tolva output module on the fake "TolvaDLL.dll": the output word of
// each output, when it is written, and the device index from the connection
// entry.
#include "QuorinTestSupport.h"
#include "drivers/vendors/quorin/DLL_Tolva.h"
#include "drivers/vendors/quorin/IO_QUORIN_USBTolva.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"

#include <QTemporaryDir>

namespace {

std::string TolvaWrite(Integer index, Cardinal word)
{
    return "CH341SetOutput(" + std::to_string(index) + ",4294967295,4294967295," + std::to_string(word) + ")";
}

TEST_F(QuorinTest, TolvaOutputsGoToTheirBitsOfTheOutputWord)
{
    const struct {
        std::vector<Integer> On;
        Cardinal Word;
    } cases[] = {
        {{}, 0},          {{0}, 0x400},      {{1}, 0x2000},      {{2}, 0x200},
        {{3}, 0x800},     {{4}, 0x4000},     {{5}, 0x100},       {{6}, 0x10000},
        {{7}, 0x8000},    {{8}, 0x20000},    {{0, 1, 2, 3, 4, 5, 6, 7, 8}, 0x3EF00},   // bit 12 belongs to no output
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Word);
        TDriverBench bench("TUSBTolva", "TolvaDLL");
        for (const Integer i : c.On)
            bench.SetInput(i, true);
        bench.Start();
        bench.Step();
        EXPECT_EQ(bench.Fake<TTolva>().CallsOf("CH341SetOutput"), (TCalls{TolvaWrite(0, c.Word)}));
        bench.Stop();
    }
}

TEST_F(QuorinTest, TolvaWritesOnChangeAndAtTheFirstStepOfEachRun)
{
    TDriverBench bench("TUSBTolva", "TolvaDLL");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set(DeviceIndexRow, 5); });
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TTolva>();
    bench.Watched = &fake;
    bench.Step(3);
    bench.SetInput(0, true);
    bench.Step(2);
    EXPECT_EQ(fake.Calls, (TCalls{"CH341OpenDevice(5)", TolvaWrite(5, 0), TolvaWrite(5, 0x400)}));
    // Every step waits 1 ms, changed or not, without a second transfer.
    EXPECT_GE(bench.IdleSteps, 5);
    EXPECT_EQ(bench.Reentries, 0);
    bench.Stop();
    EXPECT_EQ(fake.Calls.back(), "CH341CloseDevice(5)");
    fake.Calls.clear();
    bench.Start();
    bench.Step(2);
    EXPECT_EQ(fake.CallsOf("CH341SetOutput"), (TCalls{TolvaWrite(5, 0x400)}));
    bench.Stop();
}

// The device index is kept under "Device" as four hexadecimal digits.
TEST_F(QuorinTest, TolvaConnectionEntryChoosesTheDeviceIndex)
{
    QTemporaryDir folder;
    TIniFile ini(QStringToAnsi(folder.filePath("links.ini")));
    ini.WriteString("1", "Device", "001F");
    TDriverBench bench("TUSBTolva", "TolvaDLL");
    bench.Device().readConnection(ini, "1");
    EXPECT_EQ(bench.Device().Address, 31);
    bench.Start();
    EXPECT_EQ(bench.Fake<TTolva>().Calls, (TCalls{"CH341OpenDevice(31)"}));
    bench.Stop();
    bench.Device().writeConnection(ini, "2");
    EXPECT_EQ(ini.ReadString("2", "Name", ""), "USB-Tolva");
    EXPECT_EQ(ini.ReadString("2", "Device", ""), "001F");
    // No module has an index above 32.
    ini.WriteString("3", "Device", "0100");
    bench.Device().readConnection(ini, "3");
    EXPECT_EQ(bench.Device().Address, 32);
}

} // namespace
