// The handshake-line device against fake lines with modem lines (a
// pseudo-terminal has none): a device model behind the COM numbers of a
// "ComPorts.ini" in the test's own program folder sees DTR, RTS and the break
// state and sets CTS, DSR, RI and DCD.
#include "drivers/vendors/common/COM_D.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/ComponentRow.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "fakes/ComPortFolder.h"
#include "fakes/FakeSerialLine.h"
#include "hardware/framework/Comm.h"
#include "hardware/framework/BT_Hardware.h"
#include "platform/FileHeader.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// The component's pins: inputs DTR, RTS, TXD; outputs CTS, DSR, RI, DCD.
enum : Integer { DTR, RTS, TXD };
// Indexes for getOutputValue: what the device reads from the lines are outputs of the component in
// the circuit, which is why the helper Inputs below asks for output values.
enum : Integer { CTS, DSR, RI, DCD };

// Each test gets its own folder with a port table and its own fake lines, so open counts and
// recorded escapes start from zero.
class COM_DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hardware class and the device classes must be registered before CreateWithDriver can
        // make them by name.
        RegisterClass(TBTHardware::StaticClass());
        for (const TDeviceRow* row : ComDirectRows())
            RegisterClass(row->Class);
        // Number 4 is listed in the table but gets no fake line, which gives the tests a port that
        // is named and yet cannot be opened.
        folder_.Map({{1, Path(1)}, {3, Path(3)}, {9, Path(9)}, {12, Path(12)}, {4, Path(4)}});   // nothing at 4
        for (const Integer n : {1, 3, 9, 12})
            lines_[n] = fakes_.Add(Path(n));
    }
    void TearDown() override
    {
        // The language test and the dialogs work on program-wide state, which must not leak into
        // the next test.
        ResetGlobals();
        LanguageIndex = 0;
    }

    AnsiString Path(Integer n) const { return folder_.File("fake-com" + std::to_string(n)); }
    static std::unique_ptr<TCOM_D> Device(Integer com)
    {
        auto device = std::make_unique<TCOM_D>(*ComDirectRows().front());
        // The number is set past the dialog, so updatePorts has to follow to bring the ports in
        // line with it.
        device->Address = com;
        device->updatePorts();
        return device;
    }
    // One step as the hardware component makes it.
    static void Step(TCOM_D& device, Extended dtr, Extended rts, Extended txd)
    {
        // The pins are set first, because MachEsJetzt sends the values they hold at that moment
        // and reads the status lines in the same step.
        device.setPinValue(DTR, dtr);
        device.setPinValue(RTS, rts);
        device.setPinValue(TXD, txd);
        device.MachEsJetzt();
    }
    static std::vector<Extended> Inputs(TCOM_D& device)
    {
        return {device.getOutputValue(CTS), device.getOutputValue(DSR), device.getOutputValue(RI),
                device.getOutputValue(DCD)};
    }
    static std::vector<Byte> Record(TCOM_D& device)
    {
        TMemoryStream stream;
        {
            // The writer is buffered: it has to go out of scope before Bytes() is read, or the end
            // of the record could be missing.
            TWriter writer(stream, FilerBufferSize);
            device.writeToStream(stream, writer);
        }
        return stream.Bytes();
    }
    static void Read(TCOM_D& device, const std::vector<Byte>& bytes)
    {
        TMemoryStream stream(bytes);
        TReader reader(stream, FilerBufferSize);
        device.readFromStream(stream, reader);
    }

    TComPortFolder folder_;
    TFakeSerialLines fakes_;
    // Indexed by COM number, hence 13 places for 0 to 12. Places without a fake line stay null.
    std::shared_ptr<TFakeLineDevice> lines_[13];
};

TEST_F(COM_DTest, TheDeviceRowAndItsPortsInEveryLanguage)
{
    const char* const out[] = {"COM-Ausg\xE4nge", "COM outputs", "Sorties COM"};
    // The French literal is split because a hex escape takes in all hex digits that follow:
    // unsplit, the "e" after \xE9 would become part of the escape.
    const char* const in[] = {"COM-Eing\xE4nge", "COM inputs", ("Entr\xE9" "es COM")};
    const char* const bibo[] = {"COM-Port\r(direkt)", "COM-Port\r(direct)", "Port COM\r(direct)"};
    for (Byte language = 0; language < 3; ++language) {
        SCOPED_TRACE(int(language));
        LanguageIndex = language;
        auto device = Device(0);
        EXPECT_STREQ(device->ClassName(), "TCOM_D");
        EXPECT_EQ(device->PortName, "COM-Port");
        EXPECT_EQ(device->Praefix(), "COMD");
        EXPECT_EQ(device->BiboName(), bibo[language]);
        EXPECT_EQ(device->Beschriftung(), "COM");
        EXPECT_EQ(device->HelpContext, 18755);
        EXPECT_EQ(device->ListAtEnd, 1);
        EXPECT_EQ(device->InputCount, 3);
        EXPECT_EQ(device->OutPort().PortName, out[language]);
        EXPECT_EQ(device->InPort().PortName, in[language]);
        const std::vector<AnsiString> inputs = {device->getInputShortName(0), device->getInputShortName(1),
                                                device->getInputShortName(2)};
        EXPECT_EQ(inputs, (std::vector<AnsiString>{"DTR", "RTS", "TXD"}));
        EXPECT_EQ(device->getInputLongName(0), "Data terminal ready");
        ASSERT_EQ(device->GetOutputCount(), 4);
        EXPECT_EQ(device->getOutputShortName(3), "DCD");
        EXPECT_EQ(device->getOutputLongName(2), "Ring indicator");
    }
    // A device row is no component row: it owns no front-panel element.
    EXPECT_STREQ(FrontElementClassOf("TCOM_D"), "");
    // The hardware component takes the device's designator and label.
    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateWithDriver("TBTCOMD"));
    // Asserted, since the lines after it dereference the device.
    ASSERT_NE(hardware->Device(), nullptr);
    EXPECT_STREQ(hardware->Device()->ClassName(), "TCOM_D");
    // The component's own pin counts must agree with those of the device it holds: three inputs,
    // four outputs.
    EXPECT_EQ(hardware->InputCount, 3);
    EXPECT_EQ(hardware->OutputCount, 4);
}

TEST_F(COM_DTest, TheOutputsGoToTheLinesInEveryStep)
{
    auto device = Device(3);
    device->SimStart();
    TFakeLineDevice& line = *lines_[3];
    ASSERT_TRUE(line.IsOpen());

    // The third row sets the threshold: 2.5 V is still low, 2.6 V is high. The two rows with TXD
    // high show that a held break is sent again and not toggled.
    const struct {
        Extended Dtr, Rts, Txd;
        bool LineDtr, LineRts, LineBreak;
    } steps[] = {
        {5, 0, 0, true, false, false},
        {0, 5, 0, false, true, false},
        {2.5, 2.6, 0, false, true, false},   // above 2.5 only
        {0, 0, 5, false, false, true},
        {0, 0, 5, false, false, true},       // the break is held while TXD stays high
        {5, 5, 0, true, true, false},
    };
    std::vector<Integer> expected;
    for (const auto& s : steps) {
        Step(*device, s.Dtr, s.Rts, s.Txd);
        EXPECT_EQ(line.Dtr(), s.LineDtr);
        EXPECT_EQ(line.Rts(), s.LineRts);
        EXPECT_EQ(line.Break(), s.LineBreak);
        // Three escapes per step in fixed order, DTR, RTS, break, also when nothing has changed.
        // Six steps therefore make 18 entries.
        expected.insert(expected.end(), {s.LineDtr ? SETDTR : CLRDTR, s.LineRts ? SETRTS : CLRRTS,
                                         s.LineBreak ? SETBREAK : CLRBREAK});
    }
    // Compared before SimStop, so that closing the port plays no part in the list.
    EXPECT_EQ(line.Escapes(), expected);

    device->SimStop();
    EXPECT_FALSE(line.IsOpen());
    EXPECT_EQ(device->PortHandle, nullptr);
}

TEST_F(COM_DTest, TheInputsFollowTheStatusLinesInEveryStep)
{
    auto device = Device(3);
    device->SimStart();
    TFakeLineDevice& line = *lines_[3];
    // One status bit per output, in the order CTS, DSR, RI, DCD; RLSD is the Windows name for the
    // DCD line.
    const struct {
        Cardinal Bits;
        std::vector<Extended> Values;
    } steps[] = {
        {MS_CTS_ON, {5, 0, 0, 0}},
        {MS_DSR_ON | MS_RLSD_ON, {0, 5, 0, 5}},
        {MS_RING_ON, {0, 0, 5, 0}},
        {MS_CTS_ON | MS_DSR_ON | MS_RING_ON | MS_RLSD_ON, {5, 5, 5, 5}},
        {0, {0, 0, 0, 0}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Bits);
        line.SetModem(s.Bits);
        // The outputs stay at 0 throughout, so the inputs can follow nothing but the status bits.
        Step(*device, 0, 0, 0);
        EXPECT_EQ(Inputs(*device), s.Values);
    }
    // A status the line cannot read shows every input low.
    line.SetModem(MS_CTS_ON | MS_DSR_ON);
    // CTS and DSR are read high first. Otherwise the zeros after the failure could just as well be
    // old values.
    Step(*device, 0, 0, 0);
    line.SetFailing(true);
    Step(*device, 0, 0, 0);
    EXPECT_EQ(Inputs(*device), (std::vector<Extended>{0, 0, 0, 0}));
    device->SimStop();
}

TEST_F(COM_DTest, APortThatCannotOpenReadsLowAndNoPortDoesNothing)
{
    // COM 4 has nothing behind it; COM 3 is taken by another device.
    auto holder = Device(3);
    // Keeps COM 3 open during the loop, so that the second device finds its port taken.
    holder->SimStart();
    for (const Integer com : {4, 3}) {
        SCOPED_TRACE(com);
        auto device = Device(com);
        device->SimStart();
        // Set high by hand after the start has failed: the 0 expected below then proves that the
        // step itself writes the inputs low.
        device->InPort().Pins[CTS]->SetValue(5.0L);
        EXPECT_EQ(device->PortHandle, nullptr);
        Step(*device, 5, 5, 5);
        EXPECT_EQ(Inputs(*device), (std::vector<Extended>{0, 0, 0, 0}));
        device->SimStop();
    }
    holder->SimStop();

    // Without a number nothing opens, and the inputs keep their values.
    auto none = Device(0);
    none->SimStart();
    // The counterpart to the loop above: with number 0 the step leaves the inputs alone, so the 5
    // V set here must still be there.
    none->InPort().Pins[DSR]->SetValue(5.0L);
    Step(*none, 5, 5, 5);
    EXPECT_EQ(Inputs(*none), (std::vector<Extended>{0, 5, 0, 0}));
    none->SimStop();
    // COM 3 counts one opening, the holder's; the refused attempt of the second device adds none.
    // The lines at 1, 9 and 12 were not touched.
    for (const Integer n : {1, 3, 9, 12})
        EXPECT_EQ(lines_[n]->Opens(), n == 3 ? 1 : 0);
}

// Windows opens COM1 to COM9 by their plain names, while higher numbers need the device prefix. 9
// and 12 lie on either side of that limit.
TEST_F(COM_DTest, NumbersFromTenOnOpenThroughTheLongDeviceName)
{
    // ComPorts.ini names COM 9 and COM 12; the line of a number is found
    // through the name the device opens ("COM9", "\\.\COM12").
    for (const Integer com : {9, 12}) {
        SCOPED_TRACE(com);
        auto device = Device(com);
        device->SimStart();
        EXPECT_TRUE(lines_[com]->IsOpen());
        EXPECT_EQ(lines_[com]->Opens(), 1);
        device->SimStop();
    }
}

TEST_F(COM_DTest, OlderRecordsGetTheirComNumberAndTxd)
{
    // The four classic UART base addresses become COM 1 to 4, numbers up to 99 stay as they are,
    // and anything else gives 0. For example 0x378 is 888, which is neither a known base nor
    // within 99.
    const struct {
        Integer Stored;
        Integer Com;
    } cases[] = {{0x3F8, 1}, {0x2F8, 2}, {0x3E8, 3}, {0x2E8, 4}, {7, 7},   {19, 19},
                 {20, 20},   {99, 99},   {100, 0},   {0x378, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        auto old = Device(0);
        // Takes off the last pin to imitate a record with DTR and RTS alone. The pin list is
        // rebuilt afterwards so that it no longer refers to the removed pin.
        old->OutPort().Pins.pop_back();   // made before TXD existed
        old->BuildPinList();
        // Set after construction and without updatePorts, so the old value goes into the record as
        // it is.
        old->Address = c.Stored;
        auto read = Device(0);
        Read(*read, Record(*old));
        EXPECT_EQ(read->Address, c.Com);
        EXPECT_EQ(read->OutPort().Address, c.Com);
        // Reading adds the absent pin. The size is asserted because Pins[2] is used next.
        ASSERT_EQ(read->OutPort().Pins.size(), 3u);
        const TPin& txd = *read->OutPort().Pins[2];
        EXPECT_EQ(txd.ShortName, "TXD");
        EXPECT_EQ(txd.Description, "TXD");
        EXPECT_EQ(txd.Direction, PinHardwareOutput);
        // The added pin must be complete, not just named: direction and the 5 V maximum belong to
        // it as well.
        EXPECT_EQ(txd.Max, 5.0L);
        EXPECT_EQ(read->InputCount, 3);
        EXPECT_EQ(read->getInputShortName(2), "TXD");
    }

    // An older project's component "TBTCOMD": its record has no device class name.
    std::unique_ptr<TBTHardware> stored(TBTHardware::CreateWithDriver("TBTCOMD"));
    auto& old = static_cast<TCOM_D&>(*stored->Device());
    old.OutPort().Pins.pop_back();
    old.BuildPinList();
    old.Address = 0x3F8;
    TMemoryStream project;
    {
        TWriter writer(project, FilerBufferSize);
        // The qualified call writes the base part alone and passes over the component's own
        // WriteData, which would add the device class name. The device's record then follows
        // directly, as in the older layout.
        stored->TGrundBT::WriteData(project, writer);
        old.writeToStream(project, writer);
    }
    project.SetPosition(0);
    std::unique_ptr<TBTHardware> opened(TBTHardware::CreateWithDriver("TBTCOMD"));
    {
        TReader reader(project, FilerBufferSize);
        // The version passed, 46, tells the reader to expect that older layout; the device comes
        // from the name "TBTCOMD" given at creation.
        opened->ReadData(project, reader, 46);
    }
    EXPECT_EQ(opened->Device()->Address, 1);
    EXPECT_EQ(opened->InputCount, 3);
    // The component's own input list must have gained the pin too, not just the device's.
    EXPECT_EQ(opened->Inputs[2].Name, "TXD");

    // A record of today reads as it was written.
    auto today = Device(12);
    today->OutPort().Pins[1]->Description = "Motor";
    today->BuildPinList();
    auto read = Device(0);
    Read(*read, Record(*today));
    EXPECT_EQ(read->Address, 12);
    EXPECT_EQ(read->OutPort().Pins.size(), 3u);
    EXPECT_EQ(read->getInputLongName(1), "Motor");
    // Writing the record that was read must give the same bytes, which covers fields not checked
    // one by one.
    EXPECT_EQ(Record(*read), Record(*today));
}

// Every number the COM row offers, chosen and saved with the project, is the
// number the project opens with: the row's index is the COM number.
TEST_F(COM_DTest, EveryNumberTheRowOffersComesBackFromTheProject)
{
    // The two ends of the list, 0 and 99, with their neighbours, and the numbers around 20.
    for (const Integer chosen : {0, 1, 19, 20, 21, 98, 99}) {
        SCOPED_TRACE(chosen);
        // CreateHolding is given the released pointer, so from here on the component owns the
        // device.
        std::unique_ptr<TBTHardware> saved(TBTHardware::CreateHolding(Device(0).release()));
        // The hook has to exist before EditProperties, which is modal: it works the open dialog
        // and ends it by clicking OK.
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            QComboBox& com = *dynamic_cast<TComboPropEditor&>(*dlg.Props->Rows.at(0)->Editor).Combo;
            // Checks that the entry at an index carries that same number, since the index itself
            // is what gets stored.
            ASSERT_EQ(com.itemText(chosen).toStdString(), chosen == 0 ? "Kein" : "COM " + std::to_string(chosen));
            com.setCurrentIndex(chosen);
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        }});
        ASSERT_EQ(saved->EditProperties(), mrOk);
        TMemoryStream project;
        {
            TWriter writer(project, FilerBufferSize);
            saved->WriteData(project, writer);
        }
        project.SetPosition(0);
        // Starts from a device with number 0, so any other number found after reading must come
        // from the project.
        std::unique_ptr<TBTHardware> opened(TBTHardware::CreateHolding(Device(0).release()));
        {
            TReader reader(project, FilerBufferSize);
            opened->ReadData(project, reader, FileVersion);
        }
        EXPECT_EQ(opened->Device()->Address, chosen);
    }
}

TEST_F(COM_DTest, TheConnectionEntryIsNameAndComNumber)
{
    TIniFile ini(folder_.File("TEMP.INI"));
    auto device = Device(9);
    device->writeConnection(ini, "1.COMD1");
    EXPECT_EQ(ini.ReadString("1.COMD1", "Name", ""), "COM-Port");
    // The default of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(ini.ReadInteger("1.COMD1", "COM", -1), 9);
    const struct {
        const char* Value;
        // Values outside 0 to 99 and a missing entry give 0. The row with 100 comes after 99, so
        // its 0 cannot be a value that was merely kept.
        Integer Com;
    } cases[] = {{"12", 12}, {"0", 0}, {"-4", 0}, {"99", 99}, {"100", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value ? c.Value : "none");
        // Clears the value of the row before; without this the last row would find "100" and not a
        // missing entry.
        ini.EraseSection("2.COMD1");
        if (c.Value)
            ini.WriteString("2.COMD1", "COM", c.Value);
        device->readConnection(ini, "2.COMD1");
        EXPECT_EQ(device->Address, c.Com);
        EXPECT_EQ(device->InPort().Address, c.Com);
    }
}

TEST_F(COM_DTest, ConfirmingKeinDuringARunClosesThePortAtOnce)
{
    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(Device(3).release()));
    auto& device = static_cast<TCOM_D&>(*hardware->Device());
    TFakeLineDevice& line = *lines_[3];
    device.SimStart();
    ASSERT_TRUE(line.IsOpen());
    // The step after this brings CTS to high, so that the low inputs after the port is closed are
    // a real change.
    line.SetModem(MS_CTS_ON);
    Step(device, 5, 0, 0);

    const auto choose = [&](Integer index) {
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            ASSERT_EQ(dlg.Props->Rows.at(0)->Caption, "COM");
            QComboBox& com = *dynamic_cast<TComboPropEditor&>(*dlg.Props->Rows.at(0)->Editor).Combo;
            // "Kein" at index 0 plus COM 1 to COM 99, so index and COM number are the same.
            EXPECT_EQ(com.count(), 100);
            EXPECT_EQ(com.itemText(0), "Kein");
            EXPECT_EQ(com.itemText(12), "COM 12");
            EXPECT_EQ(com.currentIndex(), device.Address);
            com.setCurrentIndex(index);
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        }});
        return hardware->EditProperties();
    };
    EXPECT_EQ(choose(0), mrOk);
    EXPECT_EQ(device.Address, 0);
    EXPECT_FALSE(line.IsOpen());
    // Choosing no port closes the line but does not end the run, which is why a later choice can
    // open a port at once.
    EXPECT_TRUE(device.Running);
    // The count is taken after the close; the step that follows sets RTS and TXD high and must not
    // add to it.
    const std::size_t escapes = line.Escapes().size();
    Step(device, 0, 5, 5);
    EXPECT_EQ(line.Escapes().size(), escapes);
    EXPECT_EQ(Inputs(device), (std::vector<Extended>{0, 0, 0, 0}));

    // Another number opens at once, and outside a run the reset leaves it closed.
    EXPECT_EQ(choose(1), mrOk);
    EXPECT_TRUE(lines_[1]->IsOpen());
    device.SimStop();
    EXPECT_EQ(choose(12), mrOk);
    // One opening and yet closed: outside a run, OK opens the port for the reset and lets it go
    // again.
    EXPECT_EQ(lines_[12]->Opens(), 1);
    EXPECT_FALSE(lines_[12]->IsOpen());
    EXPECT_FALSE(device.Running);
}

} // namespace
