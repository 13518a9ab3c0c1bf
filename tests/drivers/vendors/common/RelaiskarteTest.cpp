// The plain relay card on the printer devices, which point at files of the
// test's own folder: one byte per change of the relays, the LPT number
// through the settings, the connection and the resource line.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/common/IO_Relaiskarte.h"
#include "platform/IniFile.h"
#include "platform/PrinterDevice.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class RelaiskarteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDriverBench::RegisterRows(VendorDeviceRows());
        ASSERT_TRUE(folder_.isValid());
        SetPrinterDevicePaths({Node(1), Node(2), Node(3)});
    }
    void TearDown() override { SetPrinterDevicePaths({}); }

    AnsiString Node(Integer lpt) const
    {
        return folder_.filePath(QString("lp%1").arg(lpt - 1)).toStdString();
    }
    // The printer device exists (an empty file).
    void Attach(Integer lpt) const
    {
        QFile file(QString::fromStdString(Node(lpt)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Everything written to the device so far.
    std::string Printed(Integer lpt) const
    {
        QFile file(QString::fromStdString(Node(lpt)));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(none)");
    }
    static void SetAddress(TDriverBench& bench, Integer lpt)
    {
        bench.Device().Address = lpt;
        bench.Device().updatePorts();
    }

    QTemporaryDir folder_;
};

TEST_F(RelaiskarteTest, OneByteGoesToThePrinterDeviceOnEveryChange)
{
    for (Integer lpt = 1; lpt <= 3; ++lpt)
        Attach(lpt);
    TDriverBench bench("TRelaiskarte");
    SetAddress(bench, 2);
    bench.SetInput(0, true);   // RL1
    bench.SetInput(7, true);   // RL8
    bench.Start();
    EXPECT_EQ(Printed(2), "");   // nothing at the start
    bench.Step(4);
    EXPECT_EQ(Printed(2), "\x81");
    bench.SetInput(7, false);
    bench.Step(3);
    EXPECT_EQ(Printed(2), "\x81\x01");
    // A reset forgets the byte: the same pattern goes again.
    bench.Device().resetValues();
    bench.Step();
    EXPECT_EQ(Printed(2), std::string("\x81\x01\x01", 3));
    bench.Stop();
    EXPECT_EQ(Printed(1), "");
    EXPECT_EQ(Printed(3), "");
    EXPECT_TRUE(bench.Boxes().empty());
}

// No parallel port yet: the run goes on without a word, and the pattern the
// device did not take goes once it can be opened, without waiting for a change.
TEST_F(RelaiskarteTest, APatternThePrinterDeviceDidNotTakeGoesOnceItCan)
{
    TDriverBench bench("TRelaiskarte");
    SetAddress(bench, 1);
    bench.SetInput(2, true);
    bench.Start();
    bench.Step(2);
    EXPECT_TRUE(bench.Device().Running);
    Attach(1);
    bench.Step(2);
    EXPECT_EQ(Printed(1), "\x04");
    bench.SetInput(3, true);
    bench.Step();
    EXPECT_EQ(Printed(1), "\x04\x0C");
    bench.Stop();
    EXPECT_TRUE(bench.Boxes().empty());
}

TEST_F(RelaiskarteTest, NoLptNumberWritesNothing)
{
    for (Integer lpt = 1; lpt <= 3; ++lpt)
        Attach(lpt);
    for (const Integer address : {0, 4, -1, 0x378}) {
        SCOPED_TRACE(address);
        TDriverBench bench("TRelaiskarte");
        SetAddress(bench, address);
        bench.SetInput(0, true);
        bench.Start();
        bench.Step(3);
        bench.Stop();
        for (Integer lpt = 1; lpt <= 3; ++lpt)
            EXPECT_EQ(Printed(lpt), "");
        // The settings offer "Kein" for a number that names no device.
        bench.Settings(TDriverBench::Ok);
        EXPECT_EQ(bench.Device().Address, address >= 1 && address <= 3 ? address : 0);
    }
}

TEST_F(RelaiskarteTest, TheLptNumberSurvivesConnectionAndSettings)
{
    QTemporaryDir iniFolder;
    TIniFile ini(iniFolder.filePath("connections.ini").toStdString());
    {
        TDriverBench bench("TRelaiskarte");
        SetAddress(bench, 3);
        bench.Device().writeConnection(ini, "Relais");
    }
    EXPECT_EQ(ini.ReadInteger("Relais", "LPT", -1), 3);
    EXPECT_EQ(ini.ReadString("Relais", "Name", ""), "LPT-Relaiskarte");
    TDriverBench bench("TRelaiskarte");
    bench.Device().readConnection(ini, "Relais");
    EXPECT_EQ(bench.Device().Address, 3);
    bench.Settings(TDriverBench::Ok);
    const auto row = std::find_if(bench.LastRows.begin(), bench.LastRows.end(),
                                  [](const TSettingsRow& r) { return r.Caption == "LPT"; });
    ASSERT_NE(row, bench.LastRows.end());
    EXPECT_EQ(row->Kind, TSettingsRow::TKind::Combo);
    EXPECT_EQ(row->Items, (std::vector<AnsiString>{"Kein", "LPT 1", "LPT 2", "LPT 3"}));
    EXPECT_EQ(row->Value, 3);
    EXPECT_EQ(bench.Device().Address, 3);
    EXPECT_TRUE(bench.RecordReadsBack());
}

TEST_F(RelaiskarteTest, AHandEditedNumberOutsideTheListShowsAsNoneAndOkTakesNone)
{
    const struct {
        Integer Stored;                 // the connection's number
        TDriverBench::TButton Button;
        Integer Shown;                  // the row's entry
        Integer Address;                // afterwards
    } cases[] = {
        {7, TDriverBench::Ok, 0, 0},
        {-1, TDriverBench::Ok, 0, 0},
        {7, TDriverBench::Cancel, 0, 7},
        {2, TDriverBench::Ok, 2, 2},
    };
    QTemporaryDir iniFolder;
    TIniFile ini(iniFolder.filePath("connections.ini").toStdString());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        ini.WriteInteger("Relais", "LPT", c.Stored);
        TDriverBench bench("TRelaiskarte");
        bench.Device().readConnection(ini, "Relais");
        bench.Settings(c.Button);
        const auto row = std::find_if(bench.LastRows.begin(), bench.LastRows.end(),
                                      [](const TSettingsRow& r) { return r.Caption == "LPT"; });
        ASSERT_NE(row, bench.LastRows.end());
        EXPECT_EQ(row->Value, c.Shown);
        EXPECT_EQ(bench.Device().Address, c.Address);
    }
}

TEST_F(RelaiskarteTest, TheResourceLineNamesTheLpt)
{
    TDriverBench bench("TRelaiskarte");
    for (const auto& [lpt, line] : std::vector<std::pair<Integer, AnsiString>>{
             {0, "LPT-Relaiskarte: keine"}, {2, "LPT-Relaiskarte: LPT 2"}}) {
        SetAddress(bench, lpt);
        bench.Device().getResources();
        EXPECT_EQ(bench.Device().Resources, std::vector<AnsiString>{line});
    }
}

} // namespace
