// The Mardo module device on the bench: its ports, the request cycle with
// the trigger rule against a module model on 127.0.0.x and on a pty, the
// back-off of a silent module or a missing COM port, the transport chosen
// at each start, and the address taken from the configuration dialog.
#include "dialogs/Props.h"
#include "drivers/vendors/QuorinFamilies.h"
#include "drivers/vendors/quorin/DLG_Mardo_Config.h"
#include "drivers/vendors/quorin/IO_QUORIN_Mardo.h"
#include "drivers/vendors/quorin/MardoModel.h"
#include "engine/Language.h"
#include "hardware/framework/TcpSocket.h"
#include "fakes/ComPortFolder.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/Comm.h"
#include "platform/Dialogs.h"
#include "platform/Utf8Literal.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <string>
#include <vector>

namespace {

// Fixture for the device on the bench. SetUp registers the driver rows, and a test then builds a
// module model, points the device at it, starts the bench and exchanges requests. What the device
// did is checked from both ends: the model's log and written values, and the device's pins,
// back-off and request times. The network models share port_ and are kept apart by their loopback
// addresses. Transport and address have to be set before Start, because they take effect there.
class MardoDeviceTest : public RavlinNetTest {
protected:
    void SetUp() override
    {
        RavlinNetTest::SetUp();
        TDriverBench::RegisterRows(QuorinDeviceRows());
    }

    // The component input of a write pin by its description ("WRITE C3").
    static Integer Input(TIOInterface& device, const AnsiString& description)
    {
        // The index follows from the pin's text, so the tests don't depend on the order of the
        // inputs.
        for (Integer i = 0; i < device.InputCount; ++i)
            if (device.getInputLongName(i) == description)
                return i;
        // A missing pin fails the test but doesn't stop it: the steps that follow then act on
        // input 0.
        ADD_FAILURE() << description;
        return 0;
    }
    static void OnNetwork(TQUORIN_Mardo& mardo, const char* address, Integer port)
    {
        // Call this before Start. It takes away the default 250 ms between requests; a test that
        // measures the gap has to set RequestDelay again afterwards.
        mardo.Host = address;
        mardo.Port = port;
        mardo.RequestDelay = 0;
        mardo.Mardo.ComReadTimeoutMs = 3000;
    }
};

TEST_F(MardoDeviceTest, PortsPinsAndTheComponentInputs)
{
    TQUORIN_Mardo mardo;
    const std::vector<AnsiString> names = {"READ B", "READ C", "READ D", "WRITE B", "WRITE C", "WRITE D"};
    // The count has to match before the loop, which indexes Ports by the positions in names.
    ASSERT_EQ(mardo.Ports.size(), names.size());
    for (std::size_t p = 0; p < names.size(); ++p) {
        const TIOPort& port = *mardo.Ports[p];
        EXPECT_EQ(port.PortName, names[p]);
        ASSERT_EQ(port.Pins.size(), 6u);
        // Ports 2 and 5 are the D ports. Their six pins run from D2 to D7, while B and C run from
        // 0 to 5. For p = 4 the expected first pin is "C0", for p = 5 it is "D2".
        const bool d = p % 3 == 2;
        EXPECT_EQ(port.Pins[0]->ShortName, d ? AnsiString(1, 'D') + "2" : AnsiString(1, "BCD"[p % 3]) + "0");
        EXPECT_EQ(port.Pins[5]->Description, names[p] + (d ? "7" : "5"));
        EXPECT_EQ(port.Pins[0]->ChannelMode, d ? 0 : 1);
        EXPECT_EQ(port.Pins[0]->Direction, p < 3 ? PinHardwareInput : PinHardwareOutput);
    }
    // A freshly placed device offers its 18 write channels as inputs.
    EXPECT_EQ(mardo.InputCount, 18);
    EXPECT_EQ(mardo.getInputLongName(0), "WRITE B0");
    EXPECT_EQ(mardo.Host, "192.168.2.221");
    EXPECT_EQ(mardo.Port, 37155);
    EXPECT_EQ(mardo.RequestDelay, 250);
    EXPECT_TRUE(mardo.ProhibitWrite);
}

TEST_F(MardoDeviceTest, RequestsCarryTheValuesAndTheFirstTriggeringChannel)
{
    TMardoNetModel model("127.0.0.84", port_);
    ASSERT_TRUE(model.Module.Bound());
    // Table index is B0 to B5 = 0 to 5, C0 to C5 = 6 to 11, D2 to D7 = 12 to 17. A request names a
    // channel by index plus one, so C3 at index 9 appears in the log as 10, and 0 means that no
    // channel triggered.
    model.With([](TMardoChannels& c, auto&) {
        c.Modes[9] = 9;    // C3 pulse
        c.Modes[1] = 11;   // B1 ramp
        c.Modes[0] = 4;    // B0 output: never triggers
        for (std::size_t k = 0; k < 18; ++k)
            c.Values[k] = static_cast<unsigned char>(200 + k);
        return 0;
    });
    TDriverBench bench("TQUORIN_Mardo");
    auto& mardo = bench.DeviceAs<TQUORIN_Mardo>();
    OnNetwork(mardo, "127.0.0.84", port_);
    bench.Start();
    // Start reads the modes and nothing else. The trigger rule needs them to tell a pulse or ramp
    // channel from a plain output.
    EXPECT_EQ(model.Log(), (std::vector<std::string>{"E 0"}));
    EXPECT_EQ(mardo.Mardo.Modes[9], 9);
    EXPECT_EQ(bench.IdleSteps, 0);   // no pause of its own after the modes were read

    const Integer b0 = Input(mardo, "WRITE B0");
    const Integer b1 = Input(mardo, "WRITE B1");
    const Integer c3 = Input(mardo, "WRITE C3");
    const Integer d7 = Input(mardo, "WRITE D7");
    // One exchange: the inputs set before it, whether writing is prohibited, and the last line the
    // module logged after it.
    struct TStepCase {
        const char* Name;
        std::vector<std::pair<Integer, Extended>> Inputs;
        bool Prohibit;
        const char* Logged;
    };
    // The steps build on each other, as an input keeps its value. C3 goes to 1 in the first step,
    // so the 0 in the second is a falling edge. When B1 and C3 change together, the lower channel
    // goes first as 2, and C3's change stays pending for the next frame, which carries 10 without
    // any new input.
    const TStepCase cases[] = {
        // Nothing is written while writing is prohibited; the trigger rule holds.
        {"ProhibitedByDefault", {{c3, 1}}, true, "T 10"},
        {"C3Falls", {{c3, 0}}, false, "S 10"},
        {"C3Rises", {{c3, 1}, {d7, 300}}, false, "S 10"},
        {"B0OutputDoesNotTrigger", {{b0, 5}}, false, "S 0"},
        {"B1AndC3Together", {{b1, 1}, {c3, 0}}, false, "S 2"},
        {"C3InTheNextFrame", {}, false, "S 10"},
        {"Nothing", {}, false, "S 0"},
    };
    for (const TStepCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const auto& [input, value] : c.Inputs)
            bench.SetInputValue(input, value);
        mardo.ProhibitWrite = c.Prohibit;
        Exchange(bench);
        EXPECT_EQ(model.Log().back(), c.Logged);
    }
    const TMardoChannels module = model.Channels();
    // 300 - 256 = 44. D7 was set three steps before the first frame without a trigger change, yet
    // its value is still in the last "S", because such a frame carries the values of all 18
    // channels.
    EXPECT_EQ(module.Written[17], 44);   // 300 in its low 8 bits
    EXPECT_EQ(module.Written[0], 5);
    EXPECT_EQ(module.Written[9], 0);
    // The read pins carry the module's values as they come.
    EXPECT_EQ(mardo.Ports[TQUORIN_Mardo::ReadB]->Pins[0]->GetValue(), 200);
    // The model answers both "T" and "S" from Values, not from what was written, so D7 reads 200 +
    // 17 = 217 although 44 was sent to it.
    EXPECT_EQ(mardo.Ports[TQUORIN_Mardo::ReadD]->Pins[5]->GetValue(), 217);
    bench.Stop();
}

TEST_F(MardoDeviceTest, ASilentModuleBacksOffTwentySecondsAndKeepsThePins)
{
    TMardoNetModel model("127.0.0.85", port_);
    ASSERT_TRUE(model.Module.Bound());
    // Scripted replies are used up one per request, in order. Start takes the 20 zero bytes as
    // modes, the next three requests fail, and after that the module answers from its table again.
    // 19 bytes are one short of a full frame.
    model.With([](TMardoChannels& c, auto& scripted) {
        c.Values[0] = 42;
        // The modes at the start, then two silent requests and a short reply.
        scripted = {std::string(20, '\0'), "", "", std::string(19, '\1')};
        return 0;
    });
    TDriverBench bench("TQUORIN_Mardo");
    auto& mardo = bench.DeviceAs<TQUORIN_Mardo>();
    OnNetwork(mardo, "127.0.0.85", port_);
    mardo.RequestDelay = 250;
    bench.Start();
    Cardinal last = 0;
    // Pin B0 has to stay 0 throughout: neither the 1 bytes of the short reply nor the module's 42
    // may reach it.
    for (int i = 0; i < 3; ++i) {
        Exchange(bench);
        EXPECT_EQ(mardo.BackOff, TQUORIN_Mardo::BackOffMs);
        EXPECT_EQ(mardo.Ports[0]->Pins[0]->GetValue(), 0);
        // The first failure has no earlier request time to compare with. From the second on, the
        // gap is the request delay plus the back-off, 20250 ms.
        if (i > 0) {
            EXPECT_EQ(mardo.LastRequest - last, 250u + 20000u);
        }
        last = mardo.LastRequest;
    }
    // The first full reply clears the back-off and brings the 42 to the pin.
    Exchange(bench);
    EXPECT_EQ(mardo.BackOff, 0u);
    EXPECT_EQ(mardo.Ports[0]->Pins[0]->GetValue(), 42);
    bench.Stop();
}

TEST_F(MardoDeviceTest, WithoutAComNumberEveryRequestFailsAndBacksOff)
{
    TDriverBench bench("TQUORIN_Mardo");
    auto& mardo = bench.DeviceAs<TQUORIN_Mardo>();
    mardo.UseCom = true;
    mardo.ComIndex = 0;
    bench.Start();
    // The transport object exists even though no port could be opened, and the mode read at the
    // start has already failed on it.
    ASSERT_NE(mardo.Comm, nullptr);
    EXPECT_FALSE(mardo.Comm->IsOpen());
    EXPECT_TRUE(mardo.Mardo.NoResponse);
    std::vector<Cardinal> requests;
    // Requests are counted by the change of LastRequest. The step limit ends the loop if the
    // device stops sending, and the size check below then fails.
    for (Integer i = 0; i < 50000 && requests.size() < 3; ++i) {
        const Cardinal before = mardo.LastRequest;
        bench.Step();
        // A request that could not be sent must not leave the device waiting for a reply.
        EXPECT_FALSE(mardo.Awaiting());
        if (mardo.LastRequest != before)
            requests.push_back(mardo.LastRequest);
    }
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2] - requests[1], 250u + 20000u);
    EXPECT_EQ(mardo.BackOff, TQUORIN_Mardo::BackOffMs);
    bench.Stop();
    EXPECT_EQ(mardo.Comm, nullptr);
}

TEST_F(MardoDeviceTest, TheTransportIsChosenAtEachStart)
{
    TDriverBench bench("TQUORIN_Mardo");
    // After the bench, whose program folder it replaces.
    TPtyPair pty;
    TComPortFolder folder;
    folder.Map({{3, pty.PortName()}});
    // Declared after the pty, so its thread is joined before the pty it reads from goes away.
    TMardoSerialModel serial(pty.Device);
    serial.With([](TMardoChannels& c, auto&) {
        c.Values[3] = 33;
        return 0;
    });
    TMardoNetModel net("127.0.0.86", port_);
    ASSERT_TRUE(net.Module.Bound());
    // Both models report a different value for B3, 33 on the COM port and 66 on the network, so
    // the pin shows which transport answered.
    net.With([](TMardoChannels& c, auto&) {
        c.Values[3] = 66;
        return 0;
    });
    auto& mardo = bench.DeviceAs<TQUORIN_Mardo>();
    OnNetwork(mardo, "127.0.0.86", port_);
    mardo.UseCom = true;
    mardo.ComIndex = 3;
    bench.Start();
    ASSERT_NE(mardo.Comm, nullptr);
    EXPECT_TRUE(mardo.Comm->IsOpen());
    Exchange(bench);
    EXPECT_EQ(mardo.Ports[0]->Pins[3]->GetValue(), 33);
    bench.Stop();
    // One mode read from the start and one value request. It is "T" because writing is prohibited
    // by default, and its parameter is 0 because no channel has a triggering mode.
    EXPECT_EQ(serial.Log(), (std::vector<std::string>{"E 0", "T 0"}));

    // Only this switch changes between the two runs; the address set earlier is still in the
    // device.
    mardo.UseCom = false;
    bench.Start();
    EXPECT_EQ(mardo.Comm, nullptr);
    Exchange(bench);
    EXPECT_EQ(mardo.Ports[0]->Pins[3]->GetValue(), 66);
    bench.Stop();
    EXPECT_EQ(net.Log(), (std::vector<std::string>{"E 0", "T 0"}));
    // The second run sent nothing to the COM port.
    EXPECT_EQ(serial.Log().size(), 2u);
}

TEST_F(MardoDeviceTest, SettingsRowsAndTheRecord)
{
    TDriverBench bench("TQUORIN_Mardo");
    auto& mardo = bench.DeviceAs<TQUORIN_Mardo>();
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        page.Set("Request Delay [ms] ", 900);
        page.Set("Schreibzugriff verbieten", 0);
    });
    std::vector<AnsiString> captions;
    for (const TSettingsRow& row : bench.LastRows)
        captions.push_back(row.Caption);
    // The blank at the end of "Request Delay [ms] " belongs to the caption.
    EXPECT_EQ(captions, (std::vector<AnsiString>{"Konfiguration", "Optionen", "Request Delay [ms] ",
                                                 "Schreibzugriff verbieten", "Zur Laufzeit einstellbar"}));
    EXPECT_EQ(mardo.RequestDelay, 900);
    EXPECT_FALSE(mardo.ProhibitWrite);
    mardo.Host = "10.1.2.3";
    mardo.Port = 4000;
    mardo.ComIndex = 7;
    mardo.UseCom = true;
    EXPECT_TRUE(bench.RecordReadsBack());
    EXPECT_TRUE(bench.CancelRestores([](TSettingsPage& page) { page.Set("Request Delay [ms] ", 5); }));
}

// The dialog shows the device's address and transport; only OK gives them
// back, and a port that is no number is refused.
TEST_F(MardoDeviceTest, TheConfigurationDialogTakesAndGivesTheAddress)
{
    TQUORIN_Mardo mardo;
    mardo.Host = "127.0.0.87";
    mardo.Port = port_;
    mardo.ComIndex = 0;
    mardo.BeforeConfigDialog();
    TMardoConfigForm& form = MardoConfigForm();
    EXPECT_EQ(form.IP_Edit->text(), "127.0.0.87");
    EXPECT_EQ(form.Port_Edit->text(), QString::number(port_));
    EXPECT_TRUE(form.rbNET->isChecked());
    EXPECT_EQ(form.Comm(), nullptr);

    struct TAfterCase {
        const char* Name;
        Integer Result;
        const char* Host;
        const char* Port;
        Integer Com;
        bool UseCom;
        AnsiString ExpectedHost;
        Integer ExpectedPort;
        Integer ExpectedCom;
        bool ExpectedUseCom;
        bool Told = false;   // the port refused with a message
    };
    // The device is not reset between rows. A refused port therefore leaves the one from the row
    // before: "12a" keeps 1234 and "70000", above 65535, keeps 4321. Host, COM number and
    // transport are still taken in those rows. The Persian digits are read as 4321.
    const TAfterCase cases[] = {
        {"Cancel", mrCancel, "10.0.0.1", "1234", 5, true, "127.0.0.87", port_, 0, false},
        {"Ok", mrOk, "10.0.0.1", "1234", 5, true, "10.0.0.1", 1234, 5, true},
        {"PortNoNumber", mrOk, "10.0.0.2", "12a", 6, false, "10.0.0.2", 1234, 6, false, true},
        {"PortPersian", mrOk, "10.0.0.2", "\u06F4\u06F3\u06F2\u06F1"_utf8, 6, false, "10.0.0.2", 4321, 6, false},
        {"PortBeyondRange", mrOk, "10.0.0.2", "70000", 6, false, "10.0.0.2", 4321, 6, false, true},
        // The host keeps its Windows-1252 bytes both ways.
        {"HostBeyondAscii", mrOk, "Büro"_utf8, "1234", 6, false, "B\xFCro", 1234, 6, false},
    };
    for (const TAfterCase& c : cases) {
        SCOPED_TRACE(c.Name);
        form.IP_Edit->setText(c.Host);
        form.Port_Edit->setText(c.Port);
        form.ComCombo->setCurrentIndex(c.Com);
        (c.UseCom ? form.rbUSB : form.rbNET)->setChecked(true);
        mardo.DialogResult = c.Result;
        // A new hook for each row, so its requests count only the messages of that row.
        TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
        mardo.AfterConfigDialog();
        EXPECT_EQ(mardo.Host, c.ExpectedHost);
        EXPECT_EQ(mardo.Port, c.ExpectedPort);
        // A refused port is told as the module's port row tells it.
        ASSERT_EQ(person.Requests().size(), c.Told ? 1u : 0u);
        if (c.Told) {
            EXPECT_EQ(person.Requests().front().Text, PortRowMessage(c.Port));
        }
        EXPECT_EQ(mardo.ComIndex, c.ExpectedCom);
        EXPECT_EQ(mardo.UseCom, c.ExpectedUseCom);
    }
    // The last row left the host as the bytes B, FC, r, o; opening the dialog again has to turn FC
    // back into the letter ü.
    mardo.BeforeConfigDialog();
    EXPECT_EQ(form.IP_Edit->text(), QString::fromUtf8("Büro"_utf8));
}

} // namespace
