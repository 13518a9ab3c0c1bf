// The serial device base on real pseudo-terminals ("ComPorts.ini" in a
// program folder of the test's own maps COM 3 and COM 5 to ptys, COM 7 to a
// device that does not exist): the serial-port object shared per number and
// kept while a device uses it, moving to another number with the line
// settings, start and stop of the port, the COM row, the resource line, the
// connection keys and the record.
#include "hardware/framework/SerialInterface.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "fakes/ComPortFolder.h"
#include "fakes/PtyPair.h"
#include "hardware/framework/BT_Hardware.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"
#include "support/TestBoard.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

// A serial device as drivers build one: the two standard ports, a fixed
// baud rate of 19200 as its defaults and the shared "Baud" row.
class TTestSerialDevice : public TSerialInterface {
    // The runtime class comes from the device's row, so one C++ type can stand for several device
    // classes. A device built without a row passes nullptr here.
    ZK_ROW_BASE_CLASS(TTestSerialDevice, TSerialInterface, Row() ? &Row()->Class : nullptr)

public:
    TTestSerialDevice() { AddPorts(); }
    explicit TTestSerialDevice(const TDeviceRow& row) : TSerialInterface(row) { AddPorts(); }

    // The unchecked casts here and in InPort rely on the order in which AddPorts fills Ports:
    // output at 0, input at 1.
    TSerialPort& OutPort() const { return static_cast<TSerialPort&>(*Ports[0]); }
    TSerialPort& InPort() const { return static_cast<TSerialPort&>(*Ports[1]); }

    void setDefaultComParams() override
    {
        // The line is taken off its port before the rate is set. The 8 is an index, not a rate:
        // the settings dialog shows it as 19200, and 12 as 115200.
        TCate& comm = GetComm();
        if (comm.Port() != NoPort)
            comm.SetPort(NoPort);
        comm.SetBaudRate(8);
    }
    // The line's baud row.
    std::span<const TDeviceField> Fields() const override { return std::span(SerialLineRows).subspan(1, 1); }

private:
    void AddPorts()
    {
        // The output port must go in first, because OutPort and InPort go by index. The pin list
        // and the port update come last, when both ports exist.
        Ports.push_back(std::make_unique<TSerialDOutPort>());
        Ports.push_back(std::make_unique<TSerialDInPort>());
        BuildPinList();
        updatePorts();
    }
};

// The second row differs by its PortName, which replaces "Serial interface" in the resource line:
// "Scale: Com 42". Accented letters are single bytes, not UTF-8.
const TDeviceRow TestRows[] = {
    {.Class = DeviceRowClass<TTestSerialDevice>("TTestSerialDevice"),
     .Praefix = "SER",
     .BiboName = {"Serielles Testger\xE4t", "Serial test device", "Appareil s\xE9rie de test"}},
    {.Class = DeviceRowClass<TTestSerialDevice>("TNamedSerialDevice"), .PortName = {"Waage", "Scale", "Balance"}},
};

class SerialInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes are registered before any test runs, since the project test at the end has
        // to create the hardware component and its device again from their stored form.
        RegisterClass(TBTHardware::StaticClass());
        RegisterDeviceRows(TestRows);
        folder_.Map({{3, com3_.PortName()}, {5, com5_.PortName()}, {7, folder_.File("no-such-tty")}});
    }
    void TearDown() override
    {
        ResetGlobals();
        // The language is global to the program, so a test that changed it would otherwise pass it
        // on to the next one.
        LanguageIndex = 0;
    }

    static std::unique_ptr<TTestSerialDevice> Device(Integer com, const TDeviceRow& row = TestRows[0])
    {
        auto device = std::make_unique<TTestSerialDevice>(row);
        device->SetComPort(com);
        return device;
    }
    // The bytes a device writes arrive at the pty's device end.
    static std::string Sent(TTestSerialDevice& device, TPtyPair& pty, const std::string& bytes)
    {
        // Writes through the output port's own Comm, not through GetComm, so a port still pointing
        // at another number's object would be noticed.
        const Integer written = device.OutPort().Comm->Write(bytes.data(), static_cast<Integer>(bytes.size()));
        EXPECT_EQ(written, static_cast<Integer>(bytes.size()));
        return pty.Device.Read(bytes.size(), 5000);
    }
    // Bytes cross the pty with a delay, so the queue is polled, with up to 5000 sleeps of a
    // millisecond. More bytes than count also give false.
    static bool WaitForInQueue(TCate& comm, Integer count)
    {
        for (int i = 0; i < 5000 && comm.InQueue() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return comm.InQueue() == count;
    }
    // Runs the device's settings through its hardware component.
    static Integer Edit(TBTHardware& hardware, const std::function<void(TDefault_Dlg&)>& action)
    {
        TFormHook hook({[&](TModalForm& form) { action(static_cast<TDefault_Dlg&>(form)); }});
        return hardware.EditProperties();
    }
    static QComboBox& Combo(TDefault_Dlg& dlg, std::size_t row)
    {
        // A missing row or an editor that is no combo box throws, which fails the test instead of
        // reading a wrong object.
        return *dynamic_cast<TComboPropEditor&>(*dlg.Props->Rows.at(row)->Editor).Combo;
    }

    TComPortFolder folder_;
    TPtyPair com3_;
    TPtyPair com5_;
};

TEST_F(SerialInterfaceTest, TwoDevicesOnOneNumberShareItsObjectAndStoppingEitherClosesIt)
{
    auto first = Device(3);
    auto second = Device(3);
    TCate& comm = first->GetComm();
    EXPECT_EQ(&second->GetComm(), &comm);
    // Users counts devices, not open lines: it is 2 before either has started.
    EXPECT_EQ(ComPortTable().Users(3), 2);
    for (auto* device : {first.get(), second.get()}) {
        EXPECT_EQ(device->OutPort().Comm, &comm);
        EXPECT_EQ(device->InPort().Comm, &comm);
    }

    first->SimStart();
    second->SimStart();
    ASSERT_TRUE(comm.IsOpen());
    EXPECT_EQ(comm.Port(), 3);
    EXPECT_EQ(Sent(*first, com3_, "one"), "one");
    EXPECT_EQ(Sent(*second, com3_, "two"), "two");

    second->SimStop();
    EXPECT_FALSE(comm.IsOpen());
    // Stopping takes the object off its port but leaves it in place for the devices. The first
    // device therefore still gets the same object, and its own stop must cope with a line already
    // closed.
    EXPECT_EQ(comm.Port(), NoPort);
    EXPECT_EQ(&first->GetComm(), &comm);
    first->SimStop();
    EXPECT_FALSE(first->Running);
}

TEST_F(SerialInterfaceTest, MovingCarriesTheLineSettingsAndFreesTheOldObjectWithItsLastDevice)
{
    auto device = Device(3);
    TCate& com3 = device->GetComm();
    // 12 is not the default of 8, so a new object with default settings could not pass for one
    // that took these over.
    com3.SetBaudRate(12);
    com3.SetParity(TParity::Even);
    com3.SetDatabits(TDataBits::_7);
    com3.SetStopbits(TStopBits::_2);

    // The only user leaves COM 3 here, which frees its object. The reference com3 must not be used
    // from this line on; the checks ask the table instead.
    device->SetComPort(5);
    EXPECT_EQ(ComPortTable().Find(3), nullptr);
    EXPECT_EQ(ComPortTable().Users(3), 0);
    EXPECT_EQ(device->ComNumber, 5);
    EXPECT_EQ(device->Address, 5);
    TCate& com5 = device->GetComm();
    EXPECT_EQ(ComPortTable().Find(5), &com5);
    EXPECT_EQ(device->OutPort().Comm, &com5);
    EXPECT_EQ(com5.BaudRate(), 12);
    EXPECT_EQ(com5.Parity(), TParity::Even);
    EXPECT_EQ(com5.Databits(), TDataBits::_7);
    EXPECT_EQ(com5.Stopbits(), TStopBits::_2);
    // A new number's object is made for a serial device.
    EXPECT_EQ(com5.ReadBufferSize(), 16000);

    device->SimStart();
    ASSERT_TRUE(com5.IsOpen());
    EXPECT_EQ(Sent(*device, com5_, "moved"), "moved");
    device->SimStop();
}

TEST_F(SerialInterfaceTest, TheDeviceLeftOnTheOldNumberKeepsAWorkingObject)
{
    auto staying = Device(3);
    auto moving = Device(3);
    TCate& com3 = staying->GetComm();
    // Set through one device but valid for both, as they share the object. The moving device takes
    // the 9 along to COM 5.
    com3.SetBaudRate(9);
    moving->SetComPort(5);
    EXPECT_EQ(ComPortTable().Find(3), &com3);
    EXPECT_EQ(ComPortTable().Users(3), 1);
    EXPECT_EQ(staying->OutPort().Comm, &com3);
    EXPECT_EQ(moving->GetComm().BaudRate(), 9);

    // Both lines are open at once, and each text must arrive at its own pty.
    staying->SimStart();
    moving->SimStart();
    ASSERT_TRUE(com3.IsOpen());
    ASSERT_TRUE(moving->GetComm().IsOpen());
    EXPECT_EQ(Sent(*staying, com3_, "stays"), "stays");
    EXPECT_EQ(Sent(*moving, com5_, "moves"), "moves");
    staying->SimStop();
    moving->SimStop();

    // The last device leaving a number frees its object; so does the end of a device.
    staying.reset();
    EXPECT_EQ(ComPortTable().Find(3), nullptr);
    moving.reset();
    EXPECT_EQ(ComPortTable().Find(5), nullptr);
}

TEST_F(SerialInterfaceTest, TheSameOrAnImpossibleNumberChangesNothing)
{
    auto device = Device(3);
    TCate& comm = device->GetComm();
    comm.SetBaudRate(11);
    // 3 is the number already held, the others lie outside 0 to 100. The user count staying at 1
    // and the baud rate at 11 show that the object was neither counted twice nor made anew.
    for (const Integer n : {3, -1, 101, 1000}) {
        SCOPED_TRACE(n);
        device->SetComPort(n);
        EXPECT_EQ(device->ComNumber, 3);
        EXPECT_EQ(device->Address, 3);
        EXPECT_EQ(&device->GetComm(), &comm);
        EXPECT_EQ(ComPortTable().Users(3), 1);
        EXPECT_EQ(comm.BaudRate(), 11);
    }
    // 100 is the highest number a device can take.
    device->SetComPort(100);
    EXPECT_EQ(device->ComNumber, 100);
}

TEST_F(SerialInterfaceTest, APortThatCannotOpenLeavesTheRunGoingWithTheLineClosed)
{
    // COM 7 has no device; COM 3 refuses four data bits.
    auto missing = Device(7);
    // A failed open does not stop the run: the device counts as running, and reads and writes on
    // its closed line return 0 bytes.
    missing->SimStart();
    EXPECT_TRUE(missing->Running);
    EXPECT_FALSE(missing->GetComm().IsOpen());
    char byte = 0;
    EXPECT_EQ(missing->InPort().Comm->Read(&byte, 1), 0);
    EXPECT_EQ(missing->OutPort().Comm->Write("x", 1), 0);
    missing->SimStop();

    auto refused = Device(3);
    // The pty exists here, so only the setting can make the open fail. Terminal lines on this
    // platform know five to eight data bits.
    refused->GetComm().SetDatabits(TDataBits::_4);
    EXPECT_NO_THROW(refused->SimStart());
    EXPECT_TRUE(refused->Running);
    EXPECT_FALSE(refused->GetComm().IsOpen());
    EXPECT_EQ(refused->GetComm().Port(), NoPort);
    refused->SimStop();
}

TEST_F(SerialInterfaceTest, ResetDropsWhatWaitsAndKeepsTheLineOpen)
{
    auto device = Device(3);
    device->SimStart();
    TCate& comm = device->GetComm();
    com3_.Device.Write("stale");
    // The five bytes must have arrived before the reset. Otherwise they could come in after it and
    // be counted with the new ones.
    ASSERT_TRUE(WaitForInQueue(comm, 5));
    // A value other than 0, so that the 0 after the reset is the reset's work.
    device->InPort().Pins[0]->SetValue(5.0L);
    device->resetValues();
    EXPECT_TRUE(comm.IsOpen());
    EXPECT_EQ(comm.InQueue(), 0);
    EXPECT_EQ(device->InPort().Pins[0]->GetValue(), 0.0L);
    com3_.Device.Write("new");
    ASSERT_TRUE(WaitForInQueue(comm, 3));
    char bytes[3] = {};
    EXPECT_EQ(comm.Read(bytes, 3), 3);
    EXPECT_EQ(std::string(bytes, 3), "new");
    device->SimStop();
}

TEST_F(SerialInterfaceTest, TheComRowListsKeinAndNinetyNinePortsInEveryLanguage)
{
    const char* const none[] = {"Kein", "None", "Aucun"};
    const char* const captions[] = {"Serielles Testger\xE4t", "Serial test device", "Appareil s\xE9rie de test"};
    for (Byte language = 0; language < 3; ++language) {
        SCOPED_TRACE(int(language));
        LanguageIndex = language;
        // The component takes over the released device and frees it, so the reference below is
        // valid only as long as hardware lives.
        std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(Device(3).release()));
        auto& device = static_cast<TTestSerialDevice&>(*hardware->Device());
        const Integer result = Edit(*hardware, [&](TDefault_Dlg& dlg) {
            EXPECT_EQ(dlg.Caption(), captions[language]);
            ASSERT_EQ(dlg.Props->Rows.at(0)->Caption, "COM");
            QComboBox& com = Combo(dlg, 0);
            // The entry for no port plus COM 1 to COM 99. An entry's index is therefore its COM
            // number: index 3 is COM 3, and index 0 sets ComNumber to 0.
            ASSERT_EQ(com.count(), 100);
            EXPECT_EQ(com.itemText(0), none[language]);
            EXPECT_EQ(com.itemText(1), "COM 1");
            EXPECT_EQ(com.itemText(99), "COM 99");
            EXPECT_EQ(com.currentIndex(), 3);
            EXPECT_EQ(Combo(dlg, 1).currentText(), "19200");
            // Number and baud rate change in the same OK. The rate must end up in the object of
            // the new number 0, as index 12, while COM 3's object goes with its last user.
            com.setCurrentIndex(0);
            Combo(dlg, 1).setCurrentText("115200");
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        });
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(device.ComNumber, 0);
        EXPECT_EQ(device.Address, 0);
        EXPECT_EQ(ComPortTable().Find(3), nullptr);
        EXPECT_EQ(device.GetComm().BaudRate(), 12);
        EXPECT_EQ(device.OutPort().Comm, &device.GetComm());
    }
}

TEST_F(SerialInterfaceTest, CancelKeepsTheNumberAndTheObject)
{
    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(Device(3).release()));
    auto& device = static_cast<TTestSerialDevice&>(*hardware->Device());
    TCate& comm = device.GetComm();
    Edit(*hardware, [&](TDefault_Dlg& dlg) {
        Combo(dlg, 0).setCurrentIndex(5);
        QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
    });
    EXPECT_EQ(device.ComNumber, 3);
    EXPECT_EQ(&device.GetComm(), &comm);
    // Choosing COM 5 in the list makes no object for it; that waits for OK.
    EXPECT_EQ(ComPortTable().Find(5), nullptr);
}

TEST_F(SerialInterfaceTest, NamesAndTheResourceLine)
{
    const struct {
        Byte Language;
        const TDeviceRow& Row;
        Integer Com;
        const char* Line;
    } cases[] = {
        {1, TestRows[0], 2, "Serial interface: Com 2"},
        {0, TestRows[0], 2, "Serielle Schnittstelle: Com 2"},
        {2, TestRows[0], 0, "Interface s\xE9rie: keine"},
        {1, TestRows[1], 42, "Scale: Com 42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        LanguageIndex = c.Language;
        // Made after the language is set, and anew for each case. Number 0 prints a word in place
        // of "Com" and a number.
        auto device = Device(c.Com, c.Row);
        device->getResources();
        EXPECT_EQ(device->Resources, std::vector<AnsiString>{c.Line});
    }

    const char* const outNames[] = {"8-Bit Digital Ausgang", "8 bit digital output", "Sortie digitale 8 bits"};
    // The last literal is split because a hex escape takes every hex digit that follows: written
    // in one piece, the "e" after \xE9 would become part of it.
    const char* const inNames[] = {"8-Bit Digitaleingang", "8 bit digital input", ("Entr\xE9" "e digitale 8 bits")};
    for (Byte language = 0; language < 3; ++language) {
        LanguageIndex = language;
        // Both ports are built inside the loop, after the language has changed, so each pair is
        // made under the language it is checked for.
        const TSerialDOutPort out;
        const TSerialDInPort in;
        EXPECT_EQ(out.PortName, outNames[language]);
        EXPECT_EQ(in.PortName, inNames[language]);
        ASSERT_EQ(out.Pins.size(), 8u);
        ASSERT_EQ(in.Pins.size(), 8u);
        EXPECT_EQ(out.Pins[7]->ShortName, "DO7");
        EXPECT_EQ(in.Pins[0]->ShortName, "DI0");
        EXPECT_EQ(in.Pins[0]->Description, "Bit 0");
        EXPECT_EQ(out.Pins[0]->Direction, PinHardwareOutput);
        EXPECT_EQ(in.Pins[0]->Direction, PinHardwareInput);
        EXPECT_FALSE(out.Pins[0]->Configurable);
        EXPECT_EQ(in.Pins[0]->Max, 5.0L);
    }
}

TEST_F(SerialInterfaceTest, TheConnectionEntryIsNameAndComNumber)
{
    TIniFile ini(folder_.File("TEMP.INI"));
    LanguageIndex = 1;
    auto device = Device(3);
    device->writeConnection(ini, "1.SER1");
    EXPECT_EQ(ini.ReadString("1.SER1", "Name", ""), "Serial interface");
    EXPECT_EQ(ini.ReadInteger("1.SER1", "COM", -1), 3);

    const struct {
        const char* Value;   // nullptr: no key
        Integer Com;
    } cases[] = {{"5", 5}, {"101", 5}, {"-2", 5}, {"0", 0}, {"7", 7}, {nullptr, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value ? c.Value : "none");
        // Without this the last case would still find the 7 written before it.
        ini.EraseSection("2.SER1");
        if (c.Value)
            ini.WriteString("2.SER1", "COM", c.Value);
        device->readConnection(ini, "2.SER1");
        EXPECT_EQ(device->ComNumber, c.Com);
        // Holds for number 0 as well: no port still means an object in the table, and the ports
        // point at it.
        EXPECT_EQ(device->OutPort().Comm, ComPortTable().Find(c.Com));
    }
}

TEST_F(SerialInterfaceTest, TheRecordKeepsTheComNumber)
{
    const struct {
        Integer Stored;
        Integer Com;
    } cases[] = {{4, 4}, {0, 0}, {100, 100}, {500, 0}, {-3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        auto device = Device(0);
        // Set directly, past the range check in SetComPort, so that 500 and -3 get into the
        // record. Reading has to check again: 100 is taken, 500 gives 0.
        device->Address = c.Stored;
        TMemoryStream stream;
        {
            // The writer is buffered and ends with this block, before the stream is rewound and
            // read.
            TWriter writer(stream, FilerBufferSize);
            device->writeToStream(stream, writer);
        }
        auto read = Device(0);
        stream.SetPosition(0);
        TReader reader(stream, FilerBufferSize);
        read->readFromStream(stream, reader);
        EXPECT_EQ(read->ComNumber, c.Com);
        EXPECT_EQ(read->Address, c.Com);
        EXPECT_EQ(read->InPort().Comm, &read->GetComm());
        EXPECT_EQ(ComPortTable().Find(c.Com), &read->GetComm());
    }

    // And through the hardware component in a project.
    TTestBoard t;
    t.Board().InsertObject(TBTHardware::CreateHolding(Device(12).release()));
    TTestBoard copy;
    copy.ReadFromMemory(t.WriteToMemory());
    auto* hardware = static_cast<TBTHardware*>(FindComponent(copy.Board(), "TBTHardware"));
    ASSERT_NE(hardware, nullptr);
    auto* device = dynamic_cast<TTestSerialDevice*>(hardware->Device());
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->ClassName(), "TTestSerialDevice");
    EXPECT_EQ(device->ComNumber, 12);
    // The original board still holds its device, so the original and the copy share the object of
    // COM 12.
    EXPECT_EQ(ComPortTable().Users(12), 2);
}

} // namespace
