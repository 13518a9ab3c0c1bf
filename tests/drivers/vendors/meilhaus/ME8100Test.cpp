// The single-port cards ME-1400, ME-8100 and ME-1000 on their fake
// libraries: the port letter rebuilding the pins while the settings are
// open (undone by Cancel), the direction taking effect with OK, the
// library's port numbers, the
// ME-8100's output enable around a new word, its driver mode, a negative
// input word, and the ME-1000's connection entry.
#include "dialogs/Props.h"
#include "drivers/vendors/meilhaus/DLL_Meilhaus.h"
#include "drivers/vendors/meilhaus/IO_Meilhaus_ME8100.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "tests/drivers/vendors/meilhaus/MeilhausTestSupport.h"

#include <QTemporaryDir>

namespace {

class ME8100Test : public MeilhausTest {
protected:
    static TME8100& Card(TDriverBench& bench) { return bench.DeviceAs<TME8100>(); }
    // The port row, the direction row (0 input, 1 output) and OK.
    static void Choose(TDriverBench& bench, Integer letter, Integer direction)
    {
        // Both rows are set on one open page and left through OK, since a direction chosen here
        // takes effect only then.
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.Set("Port", letter);
            page.Set("Richtung", direction);
        });
    }
};

TEST_F(ME8100Test, LettersAddressTheLibrarysPortNumbers)
{
    // Letters 0 to 2 would hide the mapping, as letter 2 is port 2; on the ME-1400 letters 3, 4
    // and 5 must arrive as 8, 9 and 10. A null Write means that the direction call is the only one
    // expected.
    const struct {
        const char* Class;
        const char* Library;
        Integer Letter;
        const char* Direction;
        const char* Write;
    } cases[] = {
        {"TME1400", "ME1400", 3, "me1400DIOSetPortDirection(0,8,1)", "me1400DOSetByte(0,8,0)"},
        {"TME1400", "ME1400", 4, "me1400DIOSetPortDirection(0,9,1)", "me1400DOSetByte(0,9,0)"},
        {"TME1400", "ME1400", 5, "me1400DIOSetPortDirection(0,10,1)", "me1400DOSetByte(0,10,0)"},
        {"TME1400", "ME1400", 2, "me1400DIOSetPortDirection(0,2,1)", "me1400DOSetByte(0,2,0)"},
        {"TME8100", "ME8100", 1, "me8100SetSinkSourceMode(0,1,0)", "me8100DOSetWord(0,1,0)"},
        {"TME1000", "ME1000", 3, "me1000DIOSetPortDirection(0,3,1)", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Class << " " << c.Letter);
        TDriverBench bench(c.Class, c.Library);
        Choose(bench, c.Letter, 1);
        bench.Start();
        // The second step must add no call, because the whole call list is compared below.
        bench.Step(2);
        bench.Stop();
        TMeilhausCalls expected = {c.Direction};
        // An ME-1000 output equal to the word of a new device is not written.
        if (c.Write)
            expected.push_back(c.Write);
        // The std::string on one side makes this compare characters; two plain const char* would
        // compare addresses.
        const TMeilhausCalls& calls = c.Library == std::string("ME1400")   ? bench.Fake<TMe1400>().Calls
                                      : c.Library == std::string("ME8100") ? bench.Fake<TMe8100>().Calls
                                                                           : bench.Fake<TMe1000>().Calls;
        EXPECT_EQ(calls, expected);
    }
}

TEST_F(ME8100Test, ThePortRowRebuildsThePinsAtOnceTheDirectionWaitsForOk)
{
    TDriverBench bench("TME8100", "ME8100");
    TME8100& card = Card(bench);
    EXPECT_EQ(Shorts(card.Port()).back(), "OE");
    // 16 data bits and the "OE" pin.
    EXPECT_EQ(card.InputCount, 17);
    EXPECT_TRUE(bench.CancelRestores([&](TSettingsPage& page) {
        // Looks the row up anew at each call. The cast gives both returns the same type, which the
        // deduced return type of a lambda needs.
        const auto modeRow = [&] {
            for (const auto& row : page.Dialog().Props->Rows)
                if (row->Caption == "Modus")
                    return row->Editor;
            return static_cast<TPropEditor*>(nullptr);
        };
        // A failed ASSERT leaves only this lambda, before the null editor is used; the checks
        // after CancelRestores still run.
        ASSERT_NE(modeRow(), nullptr);
        EXPECT_FALSE(modeRow()->isHidden());
        page.Set("Port", 1);
        page.Set("Richtung", 0);
        // The letter at once; the direction (and with it the "OE" pin) with OK.
        EXPECT_EQ(card.Port().PortName, "ME-8100 Port B");
        // Still 16 bits and "OE", although the direction row already says input.
        EXPECT_EQ(card.Port().Pins.size(), 17u);
        EXPECT_EQ(card.Port().Pins[3]->Description, "Port B Bit 3");
        // Unlike the pins, the mode row has already changed while the page is open.
        EXPECT_TRUE(modeRow()->isHidden());
        const auto& ports = PinPortDlg().PinEdit->Portliste();
        ASSERT_EQ(ports.size(), 1u);
        EXPECT_EQ(ports[0]->Pins[0]->Direction, PinHardwareOutput);
    }));
    EXPECT_EQ(card.Port().PortName, "ME-8100 Port A");
    EXPECT_EQ(Shorts(card.Port()).back(), "OE");

    // The same choice as above, now with OK: the 17 inputs give way to 16 outputs and "OE" is
    // gone.
    Choose(bench, 1, 0);
    EXPECT_EQ(card.InputCount, 0);
    EXPECT_EQ(bench.Hardware().OutputCount, 16);
    EXPECT_TRUE(bench.RecordReadsBack());
}

TEST_F(ME8100Test, OutputEnableSwitchesTristateAroundTheWord)
{
    // The pin index of "OE", right after data bits 0 to 15.
    constexpr Integer OE = 16;
    TDriverBench bench("TME8100", "ME8100");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        page.Set("Karte", 2);
        page.Set("Modus", 1);
    });
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TMe8100>();
    EXPECT_EQ(fake.Calls, (TMeilhausCalls{"me8100SetSinkSourceMode(2,0,1)"}));
    // OE low from the first step on: the word, no tristate call.
    fake.Calls.clear();
    bench.Step(2);
    EXPECT_EQ(fake.Calls, (TMeilhausCalls{"me8100DOSetWord(2,0,0)"}));
    // The rows build on each other, so their order matters: a bit once set stays set, and the word
    // grows from 1 to 3 (1 + 2) to 7 (3 + 4). When enabling, the new word is written before
    // tristate goes off; when disabling, tristate goes on before the word, so the port does not
    // drive a word meant for the other state.
    const struct {
        bool Enable;
        Integer Bit;   // set in this step, -1: none
        TMeilhausCalls Calls;
    } steps[] = {
        {true, 0, {"me8100DOSetWord(2,0,1)", "me8100DIOSetTristateOFF(2,0)"}},
        {true, -1, {}},
        {false, 1, {"me8100DIOSetTristateON(2,0)", "me8100DOSetWord(2,0,3)"}},
        {false, 2, {"me8100DOSetWord(2,0,7)"}},
        {true, -1, {"me8100DIOSetTristateOFF(2,0)"}},
    };
    for (const auto& s : steps) {
        // Leaves only the calls of this row's step to compare.
        fake.Calls.clear();
        bench.SetInput(OE, s.Enable);
        if (s.Bit >= 0)
            bench.SetInput(s.Bit, true);
        bench.Step();
        EXPECT_EQ(fake.Calls, s.Calls);
    }
    bench.Stop();
}

TEST_F(ME8100Test, InputWordsTakenButANegativeOneIgnored)
{
    TDriverBench bench("TME8100", "ME8100");
    Choose(bench, 0, 0);
    bench.Start();
    // One value for each step. 0x8001 sets bits 0 and 15. If -2 were taken, its low 16 bits,
    // 0xFFFE, would clear A0 and set A1. 0x10002 has a bit above the word, and its low 16 bits set
    // A1 alone.
    bench.Script<TMe8100>("me8100DIGetWord", {0x8001, -2, 0x10002});
    bench.Step();
    EXPECT_EQ(OutputOf(bench, "A0"), 5.0L);
    EXPECT_EQ(OutputOf(bench, "A15"), 5.0L);
    bench.Step();
    // A0 and A1 still show the word of the step before.
    EXPECT_EQ(OutputOf(bench, "A0"), 5.0L);
    EXPECT_EQ(OutputOf(bench, "A1"), 0.0L);
    bench.Step();
    EXPECT_EQ(OutputOf(bench, "A0"), 0.0L);
    EXPECT_EQ(OutputOf(bench, "A1"), 5.0L);
    EXPECT_EQ(OutputOf(bench, "A15"), 0.0L);
    bench.Stop();
}

TEST_F(ME8100Test, ME1000FoundAgainThroughItsDeviceKey)
{
    TDriverBench bench("TME1000", "ME1000");
    // 26 is 0x1A, saved below as four hex digits.
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Karte", 26); });
    // Declared before the ini file, so the folder is removed only after that object is destroyed.
    QTemporaryDir folder;
    TIniFile ini(QStringToAnsi(folder.filePath("links.ini")));
    bench.Device().writeConnection(ini, "HW");
    EXPECT_EQ(ini.ReadString("HW", "Device", ""), "001A");
    // Getting the default back shows that no such key was written.
    EXPECT_EQ(ini.ReadString("HW", "Basisadresse", "none"), "none");
    ini.WriteString("HW", "Device", "0003");
    bench.Device().readConnection(ini, "HW");
    EXPECT_EQ(bench.Device().Address, 3);
    // 0xFFFF lies above the highest card number and is limited to 31.
    ini.WriteString("HW", "Device", "FFFF");
    bench.Device().readConnection(ini, "HW");
    EXPECT_EQ(bench.Device().Address, 31);
    bench.Start();
    bench.Step();
    // The limited number is also the one the library gets. The step adds no write, as the output
    // word is still 0.
    EXPECT_EQ(bench.Fake<TMe1000>().Calls, (TMeilhausCalls{"me1000DIOSetPortDirection(31,0,1)"}));
    bench.Stop();
}

} // namespace
