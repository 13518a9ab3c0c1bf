// The SERAI 8/12 USB box on the EZ-USB memory model: the device file of the
// device number, the 8051 held in reset around the firmware download, the
// memory reads once per tick and their decoding, port C's firmware variant
// and its output byte written on change, failed requests keeping the pins,
// and the Intel-HEX decoder's refusals.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/serai/IO_Serai812_USB.h"
#include "drivers/vendors/serai/IntelHex.h"
#include "engine/AnsiLiteral.h"
#include "fakes/FakeEzUsb.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<Byte>;
using TEvents = std::vector<std::string>;

// Drives the USB box's driver through a bench against a simulated EZ-USB. A test picks the
// settings, starts the device, puts values into the simulated memory and steps the bench; the pins
// then show what the driver decoded, and the event and request logs show what it sent. Starting
// holds the CPU, downloads the firmware and releases it, so tests about the steps forget those
// entries first. The simulated box belongs to the fixture: benches within one test share its logs
// and memory, while each test begins with a fresh one.
class Serai812USBTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }
    static TSerai812_USB& Device(TDriverBench& bench) { return bench.DeviceAs<TSerai812_USB>(); }
    // The settings go through the page and OK, so the driver rebuilds its ports as it would for a
    // user. The device number counts from 1, with 0 for none; portC is 0 for inputs and 1 for
    // outputs.
    static void Choose(TDriverBench& bench, Integer device, Integer portC)
    {
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.Set("Gerät"_ansi, device);
            page.Set("Port C", portC);
        });
    }
    // Port 0 holds the analogue channels, 1 to 3 the digital ports A to C. The pin index counts
    // only the pins the device has: index 0 is PA4 on port 1 and PB5 on port 2.
    static Extended Pin(TDriverBench& bench, std::size_t port, std::size_t i)
    {
        return Device(bench).Ports[port]->Pins[i]->Value;
    }
    // Started on device 1 with the start's requests forgotten.
    void StartOnDeviceOne(TDriverBench& bench, Integer portC)
    {
        Choose(bench, 1, portC);
        bench.Start();
        ezusb.Events.clear();
        ezusb.Driver.Requests.clear();
    }
    // The three pin registers are adjacent, which lets the driver fetch them in one request of
    // three bytes.
    void PutPinStates(Byte a, Byte b, Byte c)
    {
        ezusb.Memory[0x7F99] = a;
        ezusb.Memory[0x7F9A] = b;
        ezusb.Memory[0x7F9B] = c;
    }

    TFakeEzUsb ezusb;
};

TEST_F(Serai812USBTest, StartHoldsTheCpuInResetAroundTheDownload)
{
    TDriverBench bench("TSerai812_USB");
    Choose(bench, 1, 0);
    bench.Start();
    // The device file counts from zero, so device 1 opens ezusb-0.
    EXPECT_EQ(ezusb.Driver.Opened, (std::vector<AnsiString>{"\\\\.\\ezusb-0"}));
    // Writing 1 to 7F92 stops the 8051 and 0 lets it run. The download has to lie between the two,
    // or the CPU would execute memory that is being replaced.
    ASSERT_EQ(ezusb.Events.size(), 3u);
    EXPECT_EQ(ezusb.Events[0], "7F92:=01");
    EXPECT_TRUE(ezusb.Events[1].starts_with("download "));
    EXPECT_EQ(ezusb.Events[2], "7F92:=00");
    const auto& reset = ezusb.Driver.Requests[0];
    EXPECT_EQ(reset.Code, TFakeEzUsb::VendorRequest);
    // A memory request is A0, the address low byte first, two zeros, the length low byte first,
    // the direction (0 writes, 1 reads) and the data byte. Here that is one byte, 01, to 7F92.
    EXPECT_EQ(reset.In, (TBytes{0xA0, 0x92, 0x7F, 0, 0, 1, 0, 0, 1}));
    EXPECT_TRUE(reset.Out.empty());
    const auto& download = ezusb.Driver.Requests[1];
    EXPECT_EQ(download.Code, TFakeEzUsb::AnchorDownload);
    EXPECT_EQ(download.In, (TBytes{0, 0}));
    // The image is what the firmware's records put below its end.
    EXPECT_FALSE(ezusb.Downloaded.empty());
    EXPECT_LE(ezusb.Downloaded.size(), Device(bench).Image.size());
    EXPECT_TRUE(std::equal(ezusb.Downloaded.begin(), ezusb.Downloaded.end(), Device(bench).Image.begin()));
    bench.Stop();
    // Stopping puts the CPU back into reset, which needs the handle still open.
    EXPECT_EQ(ezusb.Events.back(), "7F92:=01");
    EXPECT_EQ(ezusb.Driver.OpenDevices, 0);
    EXPECT_TRUE(bench.Boxes().empty());
}

TEST_F(Serai812USBTest, ReadsTheResultsAndPinStatesOncePerTick)
{
    TDriverBench bench("TSerai812_USB");
    StartOnDeviceOne(bench, 0);
    // Two bytes per channel, the upper eight bits first: the count is first * 16 + second, and a
    // count is 1 mV. FF 0F gives 4095, 00 01 gives 1 and 80 00 gives 2048; FF FF would give 4335
    // and is limited to 4095.
    const TBytes results = {0x0F, 0x0F, 0xFF, 0x0F, 0x00, 0x01, 0x80, 0x00, 0xFF, 0xFF};
    std::copy(results.begin(), results.end(), ezusb.Memory.begin() + 0x0200);
    // 0x30 sets bits 4 and 5 of port A. 0xA0 sets bits 5 and 7 of port B, leaving PB6 low between
    // two high pins.
    PutPinStates(0x30, 0xA0, 0x5A);
    bench.Step();
    EXPECT_EQ(ezusb.Events, (TEvents{"read 0200+16", "read 7F99+3"}));
    const auto& read = ezusb.Driver.Requests[0];
    EXPECT_EQ(read.In, (TBytes{0xA0, 0x00, 0x02, 0, 0, 16, 0, 1, 0}));
    EXPECT_EQ(read.Out.size(), 41u);
    EXPECT_NEAR(Pin(bench, 0, 0), 0.255L, 1e-12L);   // 0x0F * 16 + 0x0F = 255 counts
    EXPECT_NEAR(Pin(bench, 0, 1), 4.095L, 1e-12L);
    EXPECT_NEAR(Pin(bench, 0, 2), 0.001L, 1e-12L);
    EXPECT_NEAR(Pin(bench, 0, 3), 2.048L, 1e-12L);
    // Bytes past 12 bits stop at full scale.
    EXPECT_NEAR(Pin(bench, 0, 4), 4.095L, 1e-12L);
    EXPECT_EQ(Pin(bench, 1, 0), 5.0L);   // PA4
    EXPECT_EQ(Pin(bench, 1, 1), 5.0L);   // PA5
    EXPECT_EQ(Pin(bench, 2, 0), 5.0L);   // PB5
    EXPECT_EQ(Pin(bench, 2, 1), 0.0L);   // PB6
    EXPECT_EQ(Pin(bench, 2, 2), 5.0L);   // PB7
    EXPECT_EQ(Device(bench).Ports[3]->GetPinsAsMask16(), 0x5A);
    // A second step within the same millisecond transfers nothing.
    Device(bench).MachEsJetzt();
    EXPECT_EQ(ezusb.Events.size(), 2u);
    // The bench's step moves the clock on, so both reads come again.
    bench.Step();
    EXPECT_EQ(ezusb.Events.size(), 4u);
    bench.Stop();
}

TEST_F(Serai812USBTest, PortCAsOutputTakesItsFirmwareAtTheNextStartAndWritesOnChange)
{
    TDriverBench bench("TSerai812_USB");
    Choose(bench, 1, 0);
    bench.Start();
    const TBytes inputImage = ezusb.Downloaded;
    bench.Stop();
    Choose(bench, 1, 1);
    // The choice changes the ports at once, giving the component eight inputs for port C, while
    // the firmware has to wait for a start.
    EXPECT_TRUE(Device(bench).PortCOutput);
    EXPECT_EQ(Device(bench).InputCount, 8);
    EXPECT_EQ(ezusb.Downloaded, inputImage);   // nothing reaches the box before the start
    // Forgets the first run's reset writes, so that the 1 and 0 below belong to the second start
    // alone.
    ezusb.Events.clear();
    bench.Start();
    EXPECT_NE(ezusb.Downloaded, inputImage);
    EXPECT_EQ(ezusb.WritesTo(0x7F92), (TBytes{1, 0}));
    // All ones on port C differ from the outputs set below; a driver that copied them onto its
    // output pins would show FF instead of 05.
    PutPinStates(0, 0, 0xFF);
    bench.SetInput(0, true);
    bench.SetInput(2, true);
    bench.Step();
    // Inputs 0 and 2 make 1 + 4 = 0x05. The output byte lies at 0210, directly behind the sixteen
    // result bytes.
    EXPECT_EQ(ezusb.WritesTo(0x0210), (TBytes{0x05}));
    bench.Step(3);
    EXPECT_EQ(ezusb.WritesTo(0x0210), (TBytes{0x05}));
    // The pins read back from the box do not touch the outputs.
    EXPECT_EQ(Device(bench).Ports[3]->GetPinsAsMask16(), 0x05);
    // The port is written as a whole byte: bit 7 joins the two still set, 0x05 + 0x80 = 0x85.
    bench.SetInput(7, true);
    bench.Step();
    EXPECT_EQ(ezusb.WritesTo(0x0210), (TBytes{0x05, 0x85}));
    bench.Stop();
    // Back to inputs: the input variant again at the next start.
    Choose(bench, 1, 0);
    bench.Start();
    EXPECT_EQ(ezusb.Downloaded, inputImage);
    bench.Stop();
}

// A failed or short request leaves every pin it would have set as it was,
// sends no undefined byte, and an output byte it did not deliver is tried
// again at the next tick.
TEST_F(Serai812USBTest, FailedRequestsKeepThePins)
{
    for (const bool shortReads : {false, true}) {
        SCOPED_TRACE(shortReads ? "short" : "failed");
        TDriverBench bench("TSerai812_USB");
        StartOnDeviceOne(bench, 0);
        // The good tick gives every port a value other than zero: 0x0F * 16 = 240 counts, PA4, PB5
        // and bit 0 of port C. The memory is then cleared, so a reply taken by mistake would show
        // as zeros.
        ezusb.Memory[0x0200] = 0x0F;
        PutPinStates(0x10, 0x20, 0x01);
        bench.Step();
        ezusb.Memory[0x0200] = 0;
        PutPinStates(0, 0, 0);
        ezusb.ShortReads = shortReads;
        // Covers both reads of one tick; the tick after it succeeds again.
        ezusb.FailRequests = 2;
        ezusb.Driver.Requests.clear();
        bench.Step();
        // The second read is still made after the first one fails.
        ASSERT_EQ(ezusb.Driver.Requests.size(), 2u);
        EXPECT_EQ(ezusb.Driver.Requests[1].In, (TBytes{0xA0, 0x99, 0x7F, 0, 0, 3, 0, 1, 0}));
        EXPECT_NEAR(Pin(bench, 0, 0), 0.240L, 1e-12L);
        EXPECT_EQ(Pin(bench, 1, 0), 5.0L);
        EXPECT_EQ(Pin(bench, 2, 0), 5.0L);
        EXPECT_EQ(Device(bench).Ports[3]->GetPinsAsMask16(), 0x01);
        // With the failures used up, the zeros in memory finally reach the pins.
        bench.Step();
        EXPECT_EQ(Pin(bench, 0, 0), 0.0L);
        EXPECT_EQ(Pin(bench, 1, 0), 0.0L);
        bench.Stop();
    }
    TDriverBench bench("TSerai812_USB");
    StartOnDeviceOne(bench, 1);
    bench.SetInput(1, true);
    ezusb.ShortReads = false;
    ezusb.FailRequests = 3;   // both reads and the write
    bench.Step();
    EXPECT_TRUE(ezusb.WritesTo(0x0210).empty());
    // The input has not changed since the failed write. The byte may count as sent only after a
    // successful request, or the write on change would hold it back here.
    bench.Step();
    EXPECT_EQ(ezusb.WritesTo(0x0210), (TBytes{0x02}));
    bench.Stop();
}

TEST_F(Serai812USBTest, WithoutTheBoxNothingIsSent)
{
    {
        TDriverBench bench("TSerai812_USB");   // no device number
        bench.Start();
        bench.Step(2);
        bench.Stop();
        EXPECT_TRUE(ezusb.Driver.Opened.empty());
    }
    ezusb.Driver.RefuseOpen = true;
    TDriverBench bench("TSerai812_USB");
    Choose(bench, 3, 0);
    // A step before any start must not reach for the box either.
    bench.Step();
    bench.Start();
    bench.Step(2);
    bench.Stop();
    EXPECT_TRUE(ezusb.Driver.Requests.empty());
    EXPECT_TRUE(bench.Boxes().empty());
    // A refused start leaves nothing behind that blocks the next one. The refused attempt is not
    // in the list of opened files, which holds device 3's name once.
    ezusb.Driver.RefuseOpen = false;
    bench.Start();
    EXPECT_EQ(ezusb.Driver.Opened, (std::vector<AnsiString>{"\\\\.\\ezusb-2"}));
    bench.Stop();
}

// Records the decoder refuses leave the 8051 in reset: no download, no run,
// no transfer in the steps.
TEST_F(Serai812USBTest, RefusedFirmwareKeepsTheCpuInReset)
{
    TDriverBench bench("TSerai812_USB");
    Choose(bench, 1, 0);
    // Changed after the settings and before the start, because the start decodes the lines.
    Device(bench).FirmwareLines[0].back() ^= 1;   // checksum off by one
    bench.Start();
    bench.Step(2);
    bench.Stop();
    // The log covers start, steps and stop: the CPU is held once, and the release, 7F92:=00, does
    // not appear.
    EXPECT_EQ(ezusb.Events, (TEvents{"7F92:=01"}));
    EXPECT_EQ(ezusb.Driver.OpenDevices, 0);
}

TEST_F(Serai812USBTest, SettingsAndRecord)
{
    TDriverBench bench("TSerai812_USB");
    Choose(bench, 2, 1);
    ASSERT_GE(bench.LastRows.size(), 2u);
    const auto& device = bench.LastRows[0];
    const auto& portC = bench.LastRows[1];
    EXPECT_EQ(device.Caption, "Gerät"_ansi);
    // The row's index is the device number: entry 2 is box #2, and the ten entries reach number 9.
    EXPECT_EQ(device.Items.size(), 10u);
    EXPECT_EQ(device.Items[2], "SERAI USB #2");
    EXPECT_EQ(portC.Caption, "Port C");
    EXPECT_EQ(portC.Items, (std::vector<AnsiString>{"Eingang", "Ausgang"}));
    EXPECT_EQ(Device(bench).Address, 2);
    EXPECT_TRUE(bench.RecordReadsBack());
    EXPECT_TRUE(bench.CancelRestores([](TSettingsPage& page) {
        page.Set("Gerät"_ansi, 5);
        page.Set("Port C", 0);
    }));
    // A fresh device has to rebuild from the record alone what follows from the port C choice: the
    // firmware variant and the eight inputs.
    TDriverBench reread("TSerai812_USB");
    reread.ReadRecord(bench.Record());
    EXPECT_TRUE(Device(reread).PortCOutput);
    EXPECT_EQ(Device(reread).FirmwareLines, Device(bench).FirmwareLines);
    EXPECT_EQ(Device(reread).InputCount, 8);
}

TEST(IntelHexTest, DecodesOrRefusesTheWholeText)
{
    const std::vector<AnsiString> end = {":00000001FF"};
    // Count is the end of the highest data, not the number of bytes: a byte at 0x0010 gives 17
    // although the records hold only three. A record's bytes, checksum included, add up to zero in
    // the low byte, as in 02 + 80 + FE + 80 = 0x200.
    const struct {
        const char* Name;
        std::vector<AnsiString> Records;
        std::optional<Integer> Count;
    } cases[] = {
        {"two records", {":0200000080FE80", ":0100100000EF", ":00000001FF"}, 17},
        {"lower case", {":0200000080fe80", ":00000001ff"}, 2},
        {"the image's last byte", {":01019000AAC4", ":00000001FF"}, 401},
        {"only the end", end, 0},
        {"records after the end", {":00000001FF", ":02FFF000AABBAA"}, 0},
        {"bad checksum", {":0200000080FE81", ":00000001FF"}, std::nullopt},
        {"past the image", {":02019000AABB08", ":00000001FF"}, std::nullopt},
        {"odd digit count", {":0200000080FE8", ":00000001FF"}, std::nullopt},
        {"length beyond the data", {":0300000080FE7F", ":00000001FF"}, std::nullopt},
        {"not hexadecimal", {":02000000G0FE80", ":00000001FF"}, std::nullopt},
        {"no end record", {":0200000080FE80"}, std::nullopt},
        {"extended address", {":020000040000FA", ":00000001FF"}, std::nullopt},
        {"no start code", {"0200000080FE80", ":00000001FF"}, std::nullopt},
        {"empty record", {":", ":00000001FF"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::array<Byte, 401> image;
        image.fill(0x55);
        EXPECT_EQ(DecodeIntelHex(c.Records, image), c.Count);
        // A refusal must leave the image untouched even when the first record was good, as in the
        // case without an end record. So the whole text has to pass before anything is stored.
        if (!c.Count) {
            EXPECT_EQ(image[0], 0x55);
        }
    }
    std::array<Byte, 401> image{};
    // Data goes to the record's address: 0x0190 is 400, the last index of the image.
    ASSERT_TRUE(DecodeIntelHex({":0200000080FE80", ":01019000AAC4", ":00000001FF"}, image));
    EXPECT_EQ(image[0], 0x80);
    EXPECT_EQ(image[1], 0xFE);
    EXPECT_EQ(image[400], 0xAA);
}

TEST(IntelHexTest, RecordsAreTheLinesWithAStartCode)
{
    // Notes and blank lines are dropped, CR LF and LF both end a line, and the last line needs no
    // ending.
    EXPECT_EQ(IntelHexRecords("; a note\r\n:0200000080FE80\r\n\n:00000001FF"),
              (std::vector<AnsiString>{":0200000080FE80", ":00000001FF"}));
}

} // namespace
