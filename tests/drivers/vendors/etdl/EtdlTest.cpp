// The ETDL drivers on the fake "ETDL.dll": the IP text held as a number,
// the shared connection, transfers paced by the request delay, outputs
// written only when their byte changed, one library call at a time across
// devices, and the analogue input's type and channel kept in the project.
// The IP row takes 15 characters, while a longer stored text still reads.
#include "dialogs/DLG_Default.h"
#include "support/TextLimit.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "drivers/vendors/SerialModule.h"
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/etdl/IO_ETDL.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using TCalls = std::vector<std::string>;

// 192.168.1.20
constexpr Cardinal EtdlIp = 0xC0A80114u;

std::size_t CountOf(const TCalls& calls, const std::string& start)
{
    return std::size_t(std::count_if(calls.begin(), calls.end(), [&](const std::string& call) {
        return call.rfind(start, 0) == 0;
    }));
}

class EtdlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDriverBench::RegisterRows(VendorDeviceRows());
        SetModuleSleep([this](Cardinal ms) { Pauses.push_back(ms); });
    }
    void TearDown() override { SetModuleSleep(nullptr); }

    // The blocking pauses the drivers took.
    std::vector<Cardinal> Pauses;

    // A bench on the fake library with the module at 192.168.1.20.
    static std::unique_ptr<TDriverBench> Bench(const char* name, Integer delay = 0)
    {
        auto bench = std::make_unique<TDriverBench>(name, "ETDL");
        bench->Settings(TDriverBench::Ok, [delay](TSettingsPage& page) {
            page.SetText("IP", "192.168.1.20");
            page.Set("Module", 3);
            page.Set("Request Delay [ms] ", delay);
        });
        return bench;
    }
};

TEST_F(EtdlTest, IpTextHeldAsNumber)
{
    const std::pair<const char*, Cardinal> cases[] = {
        {"192.168.1.20", EtdlIp}, {"0.0.0.0", 0},      {"255.255.255.255", 0xFFFFFFFFu},
        {"192.168.1", 0},         {"a.b.c.d", 0},      {"1.2.3.4.5", 0},
        {"10.0.0.300", 0x0A00002Cu}, {"", 0},
    };
    for (const auto& [text, address] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TextToIPAddress(text), address);
    }
    EXPECT_EQ(IPAddressToText(EtdlIp), "192.168.1.20");
    EXPECT_EQ(IPAddressToText(TextToIPAddress("192.168.1")), "0.0.0.0");
    auto bench = Bench("TETDL_ReadDI");
    EXPECT_EQ(bench->DeviceAs<TETDLInterface>().Port().IPAddress, EtdlIp);
    EXPECT_TRUE(bench->RecordReadsBack());
}

TEST_F(EtdlTest, InputsReadTwiceOutputsOnChange)
{
    auto in = Bench("TETDL_ReadDI");
    auto& fake = in->Fake<TEtdl>();
    fake.Clear();
    in->Start();
    EXPECT_EQ(fake.Calls, (TCalls{"ETDL_Status()", "ETDL_Connect(3232235796)"}));
    fake.Calls.clear();
    in->Script<TEtdl>("ReadDigital.data", {0x00, 0x1A5});
    in->Script<TEtdl>("ReadDigital", {0, 0});
    in->Step();
    EXPECT_EQ(fake.Calls, (TCalls{"ReadDigital(3232235796,0,3)", "ReadDigital(3232235796,0,3)"}));
    const auto& pins = in->DeviceAs<TETDLInterface>().Port().Pins;
    EXPECT_EQ(pins[0]->Value, 5.0L);
    EXPECT_EQ(pins[1]->Value, 0.0L);
    EXPECT_EQ(pins[7]->Value, 5.0L);
    // A failed second read keeps the values.
    in->Script<TEtdl>("ReadDigital.data", {0, 0});
    in->Script<TEtdl>("ReadDigital", {0, 1});
    in->Step();
    EXPECT_EQ(pins[0]->Value, 5.0L);
    in->Stop();
    EXPECT_EQ(fake.Calls.back(), "ETDL_Disconnect()");

    auto out = Bench("TETDL_WriteDO");
    out->SetInput(1, true);
    out->SetInput(6, true);
    out->Start();
    fake.Calls.clear();
    out->Step(3);
    EXPECT_EQ(fake.Calls, (TCalls{"WriteDigital(3232235796,0,3,66)", "WriteDigital(3232235796,0,3,66)"}));
    fake.Calls.clear();
    out->SetInput(6, false);
    out->Step();
    EXPECT_EQ(fake.Calls, (TCalls{"WriteDigital(3232235796,0,3,2)", "WriteDigital(3232235796,0,3,2)"}));
    out->Stop();
    // The next run writes the byte once more, unchanged or not.
    out->Start();
    fake.Calls.clear();
    out->Step();
    EXPECT_EQ(CountOf(fake.Calls, "WriteDigital"), 2u);
    out->Stop();
}

TEST_F(EtdlTest, RequestDelayOf500IsTwoTransfersASecond)
{
    auto bench = Bench("TETDL_ReadDI", 500);
    auto& fake = bench->Fake<TEtdl>();
    bench->Start();
    fake.Calls.clear();
    bench->Step(2000);
    EXPECT_EQ(CountOf(fake.Calls, "ReadDigital"), 2u * 4);
    bench->Stop();
}

// Connecting blocks for the request delay before the first request; a
// stopping device pauses before it disconnects, so that a transfer under way
// ends first. Without the library nothing pauses.
TEST_F(EtdlTest, ConnectTakesTheRequestDelayAndStopPausesBeforeDisconnecting)
{
    auto bench = Bench("TETDL_ReadDI", 500);
    auto& fake = bench->Fake<TEtdl>();
    bench->Start();
    EXPECT_EQ(Pauses, std::vector<Cardinal>{500});
    bench->Stop();
    EXPECT_EQ(Pauses, (std::vector<Cardinal>{500, 100}));
    EXPECT_EQ(fake.Calls.back(), "ETDL_Disconnect()");

    bench.reset();
    Pauses.clear();
    TDriverBench missing("TETDL_ReadDI");
    missing.Start();
    missing.Stop();
    EXPECT_TRUE(Pauses.empty());
}

// While one device's transfer waits, the circuit steps on (window messages
// included); another ETDL device's transfer in that time calls nothing. A
// failed analogue read leaves its value and the others go on.
TEST_F(EtdlTest, OneCallAtATimeAndFailuresDoNotStopOthers)
{
    auto analog = Bench("TETDL_ReadAI");
    auto& fake = analog->Fake<TEtdl>();
    analog->Start();
    TETDLInterface digital(*EtdlRows()[0]);
    digital.Port().IPAddress = EtdlIp;
    digital.Port().Module = 1;
    digital.SimStart();
    // Its waits step the bench's clock, as a board would step.
    digital.Port().OnIdle = [&] { analog->Clock().AdvanceMs(1); };
    auto& value = *analog->DeviceAs<TETDLInterface>().Port().Pins[0];
    analog->Script<TEtdl>("ReadAnalog.value", {FakeRealReply(2.5)});
    analog->Step();
    EXPECT_EQ(value.Value, 2.5L);
    fake.Calls.clear();
    TCalls inside;
    QTimer::singleShot(0, [&] {
        digital.MachEsJetzt();
        inside = fake.Calls;
    });
    analog->Script<TEtdl>("ReadAnalog", {1});
    analog->Script<TEtdl>("ReadAnalog.value", {FakeRealReply(9)});
    analog->Step();
    EXPECT_EQ(inside, (TCalls{"ReadAnalog(3232235796,0,0,3,0)"}));
    EXPECT_EQ(value.Value, 2.5L);
    EXPECT_FALSE(EtdlBusy);
    fake.Calls.clear();
    analog->Clock().AdvanceMs(1);
    digital.MachEsJetzt();
    EXPECT_EQ(fake.Calls, (TCalls{"ReadDigital(3232235796,0,1)", "ReadDigital(3232235796,0,1)"}));
    digital.SimStop();
    analog->Stop();
}

TEST_F(EtdlTest, AnalogTypeAndChannelKeptInTheProject)
{
    auto bench = Bench("TETDL_ReadAI");
    bench->Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        page.Set("Type", 4);
        page.Set("Channel", 7);
    });
    TDriverBench reloaded("TETDL_ReadAI", "ETDL");
    reloaded.ReadRecord(bench->Record());
    auto& port = reloaded.DeviceAs<TETDLInterface>().Port();
    EXPECT_EQ(port.AnalogType(), 4);
    EXPECT_EQ(port.Channel(), 7);
    EXPECT_EQ(port.IPAddress, EtdlIp);
    auto& fake = reloaded.Fake<TEtdl>();
    reloaded.Start();
    fake.Calls.clear();
    reloaded.Step();
    EXPECT_EQ(fake.Calls, (TCalls{"ReadAnalog(3232235796,0,4,3,7)"}));
    reloaded.Stop();
}

TEST_F(EtdlTest, TheIpRowTakesFifteenCharactersWhileALongerStoredAddressReads)
{
    auto bench = Bench("TETDL_ReadDI");
    std::vector<Byte> record = bench->Record();
    const std::string shown = "192.168.1.20", stored = "192.168.0001.0020";
    auto at = std::search(record.begin(), record.end(), shown.begin(), shown.end());
    ASSERT_NE(at, record.end());
    ASSERT_EQ(*(at - 1), Byte(shown.size()));   // the text's length byte
    *(at - 1) = Byte(stored.size());
    at = record.erase(at, at + std::ptrdiff_t(shown.size()));
    record.insert(at, stored.begin(), stored.end());
    TDriverBench reloaded("TETDL_ReadDI", "ETDL");
    reloaded.ReadRecord(record);
    EXPECT_EQ(reloaded.DeviceAs<TETDLInterface>().Port().IPAddress, EtdlIp);
    int maxLength = -1;
    reloaded.Settings(TDriverBench::Cancel, [&](TSettingsPage& page) {
        for (const auto& row : page.Dialog().Props->Rows)
            if (row->Caption == "IP")
                maxLength = TextLimit(*dynamic_cast<TEditPropEditor&>(*row->Editor).Edit);
    });
    EXPECT_EQ(maxLength, 15);
}

TEST_F(EtdlTest, MissingLibraryWarnsUnderEtdlAndShowsTheSettings)
{
    TDriverBench bench("TETDL_WriteDO");
    EXPECT_EQ(bench.Settings(TDriverBench::Ok), mrOk);
    EXPECT_FALSE(bench.LastRows.empty());
    bench.Start();
    bench.Step(10);
    bench.Stop();
    EXPECT_EQ(bench.DriverMissing("ETDL"), 2);
}

} // namespace
