// Every device class of the maker's own families: its record reads back byte
// for byte, the device-record fuzz target has its record as a seed, and the
// device index row hands its number to the library.
#include "QuorinTestSupport.h"
#include "drivers/vendors/quorin/DLL_CH341A.h"
#include "drivers/vendors/quorin/DLL_Tolva.h"
#include "drivers/vendors/quorin/IO_AuxNet.h"
#include "drivers/vendors/quorin/IO_Freq.h"
#include "drivers/vendors/quorin/IO_Garlo.h"
#include "drivers/vendors/quorin/IO_Pindle.h"
#include "drivers/vendors/quorin/IO_QUORIN_Kalvo.h"
#include "drivers/vendors/quorin/KalvoConfig.h"
#include "engine/Language.h"
#include "hardware/framework/DeviceRow.h"

#include <string_view>
#include <type_traits>

namespace {

// The families' replies are read as the module's bytes: a string or a
// literal handed to a reader does not compile.
template <class Reader, class... Args>
concept Reads = std::is_invocable_v<Reader, Args...>;
static_assert(Reads<decltype(&TFreqProtocol::TakeReply), const TFreqProtocol&, TIOInterface&, const TDeviceBytes&> &&
              !Reads<decltype(&TFreqProtocol::TakeReply), const TFreqProtocol&, TIOInterface&, std::string_view> &&
              !Reads<decltype(&TPindleProtocol::TakeReply), const TPindleProtocol&, TIOInterface&, const std::string&> &&
              !Reads<decltype(&TGarloProtocol::TakeReply), const TGarloProtocol&, TIOInterface&, std::string_view> &&
              !Reads<decltype(&TQUORIN_AUX_NET::TakeReply), TQUORIN_AUX_NET&, const char*> &&
              !Reads<decltype(&TKalvoProtocol::TakeLine), TKalvoProtocol&, TIOInterface&, std::string_view>);
static_assert(Reads<decltype(&IsKalvoValueLine), const TDeviceBytes&> && !Reads<decltype(&IsKalvoValueLine), const char*> &&
              !Reads<decltype(&TKalvoConfig::ParseValueLine), TKalvoConfig&, const std::string&>);

template <class Library>
TFakeVendorState& FakeOf(TDriverBench& bench)
{
    return bench.Fake<Library>();
}

TEST_F(QuorinTest, RecordsReadBackAndAreFuzzSeeds)
{
    for (const TDeviceRow* row : QuorinDeviceRows()) {
        SCOPED_TRACE(row->Class.Name);
        TDriverBench bench(row->Class.Name);
        EXPECT_STREQ(bench.Device().ClassName(), row->Class.Name);
        EXPECT_TRUE(bench.RecordReadsBack());
    }
    CheckDeviceRecordSeeds(QuorinDeviceRows());
}

TEST_F(QuorinTest, SettingsAndSymbolsToLookAt)
{
    if (!LookAtRows(QuorinDeviceRows(), "CH341DLL"))
        GTEST_SKIP() << "ZK_LOOK_DIR not set";
}

// The device index row of each device on the bridge: its caption in the
// program's language and its bounds; OK makes it the index the chip is
// opened with, Cancel leaves the device as it was.
TEST_F(QuorinTest, DeviceIndexRowOpensThatChip)
{
    const struct {
        const char* Class;
        const char* Fake;
        TFakeVendorState& (*Library)(TDriverBench&);
        Integer Max;
    } cases[] = {
        {"TQUORIN_DAC", "CH341DLL", &FakeOf<TCH341>, 255},
        {"TQUORIN_ADC", "CH341DLL", &FakeOf<TCH341>, 255},
        {"TQUORIN_ADC_PT100", "CH341DLL", &FakeOf<TCH341>, 255},
        {"TQUORIN_Qyr", "CH341DLL", &FakeOf<TCH341>, 255},
        {"TUSBTolva", "TolvaDLL", &FakeOf<TTolva>, 32},
        {"TCH341A", "CH341DLL", &FakeOf<TCH341>, 255},
    };
    const AnsiString captions[] = {DeviceIndexRow, "Device", "Appareil"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        for (Integer language = 0; language < 3; ++language) {
            LanguageIndex = language;
            TDriverBench bench(c.Class, c.Fake);
            bench.Settings(TDriverBench::Cancel);
            ASSERT_FALSE(bench.LastRows.empty());
            EXPECT_EQ(bench.LastRows[0].Caption, captions[language]);
            EXPECT_EQ(bench.LastRows[0].Kind, TSettingsRow::TKind::Spin);
            EXPECT_EQ(bench.LastRows[0].Min, 0);
            EXPECT_EQ(bench.LastRows[0].Max, c.Max);
        }
        LanguageIndex = 0;
        TDriverBench bench(c.Class, c.Fake);
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set(DeviceIndexRow, c.Max); });
        EXPECT_TRUE(bench.CancelRestores([](TSettingsPage& page) { page.Set(DeviceIndexRow, 1); }));
        bench.Start();
        EXPECT_EQ(c.Library(bench).CallsOf("CH341OpenDevice"),
                  (TCalls{"CH341OpenDevice(" + std::to_string(c.Max) + ")"}));
        bench.Stop();
        EXPECT_EQ(c.Library(bench).Calls.back(), "CH341CloseDevice(" + std::to_string(c.Max) + ")");
        EXPECT_EQ(bench.DriverMissing(bench.Device().PortName), 0);
    }
}

} // namespace
