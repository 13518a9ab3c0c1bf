// The OPC Data Access clients against a fake server with items: the
// channels of new and configured clients, the settings dialog (servers,
// browsing, the ordered item list), reads paced by the update rate, writes on
// an "EN" edge and on changes, the group's life, records, and the desktop
// without COM.
#include "hardware/links/IO_OPC.h"

#include "fakes/FakeOpc.h"

#include "dialogs/ModalForm.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/links/DLG_OPCclient.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Stream.h"
#include "support/DeviceRecord.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <memory>

namespace {

class OpcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const TDeviceRow* row : OpcRows())
            RegisterClass(row->Class);
        RegisterClass(TBTHardware::StaticClass());
        auto server = std::make_shared<TFakeOpcServer>();
        server->Items["Tank.Level"] = {VT_R8, "12.5"};
        server->Items["Tank.Name"] = {VT_BSTR, "Nord"};
        server->Items["Pump.On"] = {VT_R8, "TRUE"};
        platform.Servers["Fake.Server.1"] = server;
        platform.Servers["Other.Server.2"] = std::make_shared<TFakeOpcServer>();
        Server = server.get();
    }
    void TearDown() override
    {
        ResetGlobals();
        LanguageIndex = 0;
    }

    static std::unique_ptr<TOPC_DA2_Client> Make(const char* className)
    {
        return std::unique_ptr<TOPC_DA2_Client>(static_cast<TOPC_DA2_Client*>(CreateObjectByName(className)));
    }
    // Configured as the settings do it, without the dialog.
    std::unique_ptr<TOPC_DA2_Client> Configured(const char* className, const std::vector<AnsiString>& ids)
    {
        auto device = Make(className);
        device->ServerProgId = "Fake.Server.1";
        device->PortName = device->ServerProgId;
        for (const AnsiString& id : ids)
            device->Items.push_back({.ItemId = id});
        device->ItemPort->BuildChannels(Integer(ids.size()), device->IsWriteClient());
        device->BuildPinList();
        return device;
    }

    TFakeOpcPlatform platform;
    TFakeOpcServer* Server = nullptr;
};

} // namespace

TEST_F(OpcTest, ANewReadClientHasNoChannelsAndAWriteClientOnlyEN)
{
    const auto read = Make("TOPC_DA2_ReadClient");
    EXPECT_EQ(read->getPinCount(), 0);
    EXPECT_EQ(read->PortName, "OPC Data Access V2 Client (Read)");
    EXPECT_EQ(read->Praefix(), "OPCR-");
    EXPECT_EQ(read->HelpContext, 36006);
    const auto write = Make("TOPC_DA2_WriteClient");
    EXPECT_EQ(write->InputCount, 1);
    EXPECT_EQ(write->getInputShortName(0), "EN");
    EXPECT_EQ(write->getInputLongName(0), "Write Enable");
    EXPECT_EQ(write->BiboName(), "OPC DA V2 Client\r(WRITE)");
    // No server chosen: the start leaves the device idle.
    write->SimStart();
    EXPECT_FALSE(write->Running);
    EXPECT_EQ(platform.Creations, 0);
}

// The dialog lists the host's servers, browses the chosen one and builds the
// ordered item list; OK gives one channel per entry (the same item twice
// gives two), named after the items, string items as text channels.
// ZK_LOOK_DIR set: the dialog as pictures there.
TEST_F(OpcTest, TheDialogChoosesServerAndItems)
{
    const QString look = qEnvironmentVariable("ZK_LOOK_DIR");
    for (Byte language : {0, 1, 2}) {
        LanguageIndex = language;
        std::unique_ptr<TBTHardware> hardware(
            TBTHardware::CreateHolding(static_cast<TIOInterface*>(CreateObjectByName("TOPC_DA2_WriteClient"))));
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = dynamic_cast<TOPCclientDlg&>(form);
            ASSERT_EQ(dlg.cbServers->count(), 2);
            EXPECT_EQ(dlg.cbServers->itemText(0), "Fake.Server.1");
            EXPECT_EQ(dlg.lbItems->count(), 0);
            EXPECT_FALSE(dlg.AddBtn->isEnabled());
            EXPECT_FALSE(dlg.ClearBtn->isEnabled());
            dlg.cbServers->setCurrentIndex(0);
            emit dlg.cbServers->activated(0);
            ASSERT_EQ(dlg.lbItems->count(), 3);
            for (const char* id : {"Tank.Name", "Tank.Level", "Tank.Level"}) {
                dlg.lbItems->setCurrentItem(dlg.lbItems->findItems(id, Qt::MatchExactly).front());
                QTest::mouseClick(dlg.AddBtn, Qt::LeftButton);
            }
            dlg.lbUsedItems->setCurrentRow(0);
            EXPECT_FALSE(dlg.UpBtn->isEnabled());
            QTest::mouseClick(dlg.DownBtn, Qt::LeftButton);
            EXPECT_EQ(dlg.lbUsedItems->item(1)->text(), "Tank.Name");
            EXPECT_TRUE(dlg.UpBtn->isEnabled());
            dlg.seUpdateRate->SetValue(250);
            if (!look.isEmpty()) {
                QCoreApplication::processEvents();
                dlg.grab().save(look + "/OPCclientDlg-" + QString::number(language) + ".png");
            }
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        }});
        EXPECT_EQ(hardware->EditProperties(), mrOk);
        auto* device = static_cast<TOPC_DA2_Client*>(hardware->Device());
        EXPECT_EQ(device->ServerProgId, "Fake.Server.1");
        EXPECT_EQ(device->PortName, "Fake.Server.1");
        EXPECT_EQ(device->UpdateRate, 250);
        ASSERT_EQ(device->InputCount, 4);
        EXPECT_EQ(device->getInputShortName(0), "W0");
        EXPECT_EQ(device->getInputShortName(1), "$W1");
        EXPECT_EQ(device->getInputShortName(2), "W2");
        EXPECT_EQ(device->getInputShortName(3), "EN");
        EXPECT_EQ(device->getInputLongName(1), "Tank.Name");
        EXPECT_EQ(device->getInputLongName(2), "Tank.Level");
        EXPECT_EQ(hardware->InputCount, 4);
        // Applying started and stopped the device once: no group is left.
        EXPECT_TRUE(Server->GroupNames.empty());
    }
}

// OK with the server left as it was keeps the device's name, as a client
// read from its project has it (the record's name is not read back): the
// next save writes the same record. A server chosen names the device.
TEST_F(OpcTest, OkWithTheServerLeftKeepsTheName)
{
    const auto confirm = [](TBTHardware& hardware, Integer server) {
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = dynamic_cast<TOPCclientDlg&>(form);
            if (server >= 0) {
                dlg.cbServers->setCurrentIndex(server);
                emit dlg.cbServers->activated(server);
            }
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        }});
        EXPECT_EQ(hardware.EditProperties(), mrOk);
    };
    auto stored = Configured("TOPC_DA2_ReadClient", {"Tank.Level", "Tank.Name"});
    for (std::size_t i = 0; i < stored->Items.size(); ++i)
        stored->ItemPort->ChannelAt(i).Description = stored->Items[i].ItemId;
    const std::vector<Byte> bytes = DeviceRecord(*stored);
    std::unique_ptr<TBTHardware> hardware(
        TBTHardware::CreateHolding(static_cast<TIOInterface*>(CreateObjectByName("TOPC_DA2_ReadClient"))));
    auto& device = static_cast<TOPC_DA2_Client&>(*hardware->Device());
    ReadDeviceRecord(device, bytes);
    const std::vector<Byte> read = DeviceRecord(device);
    confirm(*hardware, -1);
    EXPECT_EQ(device.PortName, "OPC Data Access V2 Client (Read)");
    EXPECT_EQ(DeviceRecord(device), read);
    confirm(*hardware, 1);
    EXPECT_EQ(device.ServerProgId, "Other.Server.2");
    EXPECT_EQ(device.PortName, "Other.Server.2");
}

// A server that cannot be reached tells no item's type: OK with the item
// list left as shown keeps every channel's name, a text item's "$W" too, and
// the record; the failure is told. An item moved in the list stays a text
// item at its new place.
TEST_F(OpcTest, AnUnreachableServerLeavesTheChannelsAsTheyWere)
{
    const auto confirm = [](TBTHardware& hardware, const std::function<void(TOPCclientDlg&)>& edit) {
        TModalHook messages([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = dynamic_cast<TOPCclientDlg&>(form);
            edit(dlg);
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        }});
        EXPECT_EQ(hardware.EditProperties(), mrOk);
        return messages.Requests().size();
    };
    const auto shortNames = [](TIOInterface& device) {
        std::vector<AnsiString> names;
        for (Integer i = 0; i < device.InputCount; ++i)
            names.push_back(device.getInputShortName(i));
        return names;
    };
    std::unique_ptr<TBTHardware> hardware(
        TBTHardware::CreateHolding(static_cast<TIOInterface*>(CreateObjectByName("TOPC_DA2_WriteClient"))));
    auto& device = static_cast<TOPC_DA2_Client&>(*hardware->Device());
    EXPECT_EQ(confirm(*hardware,
                      [](TOPCclientDlg& dlg) {
                          dlg.cbServers->setCurrentIndex(0);
                          emit dlg.cbServers->activated(0);
                          for (const char* id : {"Tank.Level", "Tank.Name", "Pump.On"}) {
                              dlg.lbItems->setCurrentItem(dlg.lbItems->findItems(id, Qt::MatchExactly).front());
                              QTest::mouseClick(dlg.AddBtn, Qt::LeftButton);
                          }
                      }),
              0u);
    ASSERT_EQ(shortNames(device), (std::vector<AnsiString>{"W0", "$W1", "W2", "EN"}));
    const std::vector<Byte> reached = DeviceRecord(device);
    platform.Servers.erase("Fake.Server.1");
    // Told once by the browsing; an OK without a change starts nothing.
    EXPECT_EQ(confirm(*hardware, [](TOPCclientDlg&) {}), 1u);
    EXPECT_EQ(shortNames(device), (std::vector<AnsiString>{"W0", "$W1", "W2", "EN"}));
    EXPECT_EQ(DeviceRecord(device), reached);
    confirm(*hardware, [](TOPCclientDlg& dlg) {
        dlg.lbUsedItems->setCurrentRow(0);
        QTest::mouseClick(dlg.DelBtn, Qt::LeftButton);
    });
    EXPECT_EQ(shortNames(device), (std::vector<AnsiString>{"$W0", "W1", "EN"}));
    EXPECT_EQ(device.getInputLongName(0), "Tank.Name");
}

TEST_F(OpcTest, ReadsArePacedByTheUpdateRate)
{
    TFakeClock clock(1'000'000'000);
    TScopedClock installed(clock);
    auto device = Configured("TOPC_DA2_ReadClient", {"Tank.Level", "Pump.On", "Tank.Name", "No.Such.Item"});
    device->SimStart();
    EXPECT_EQ(Server->GroupNames, std::vector<AnsiString>{"RealView"});
    EXPECT_EQ(Server->UpdateRateAsked, 500);
    device->MachEsJetzt();
    EXPECT_EQ(Server->Reads, 0);
    clock.AdvanceMs(499);
    device->MachEsJetzt();
    EXPECT_EQ(Server->Reads, 0);
    clock.AdvanceMs(1);
    device->MachEsJetzt();
    EXPECT_EQ(Server->Reads, 4);
    EXPECT_EQ(device->getOutputValue(0), 12.5L);
    EXPECT_EQ(device->getOutputValue(1), 5.0L);
    EXPECT_EQ(device->getStringInput(2), "Nord");
    // The unknown item fails to read: its channel keeps what it had.
    EXPECT_EQ(device->getOutputValue(3), 0.0L);
    Server->Items["Tank.Level"].Value = "13";
    clock.AdvanceMs(300);
    device->MachEsJetzt();
    EXPECT_EQ(device->getOutputValue(0), 12.5L);
    clock.AdvanceMs(200);
    device->MachEsJetzt();
    EXPECT_EQ(device->getOutputValue(0), 13.0L);
    device->SimStop();
    EXPECT_TRUE(Server->GroupNames.empty());
    EXPECT_EQ(device->Server, nullptr);
    // Every start makes the group anew.
    device->SimStart();
    EXPECT_EQ(Server->GroupNames.size(), 1u);
    device->SimStop();
}

TEST_F(OpcTest, RaisingENWritesEveryItemOnceThenOnlyChanges)
{
    TFakeClock clock(1'000'000'000);
    TScopedClock installed(clock);
    auto device = Configured("TOPC_DA2_WriteClient", {"Tank.Level", "Tank.Name"});
    device->UpdateRate = 10;
    device->SimStart();
    // The string item became a text channel at the start.
    device->setPinValue(0, 2.25L);
    device->setStringValue(1, "Sued");
    const auto step = [&] {
        clock.AdvanceMs(10);
        device->MachEsJetzt();
    };
    step();
    EXPECT_TRUE(Server->Items["Tank.Level"].Writes.empty());   // EN low: nothing
    device->setPinValue(2, 5.0L);
    step();
    EXPECT_EQ(Server->Items["Tank.Level"].Writes, std::vector<AnsiString>{"2.25"});
    EXPECT_EQ(Server->Items["Tank.Name"].Writes, std::vector<AnsiString>{"Sued"});
    step();
    EXPECT_EQ(Server->Items["Tank.Level"].Writes.size(), 1u);
    device->setPinValue(0, 3.0L);
    step();
    EXPECT_EQ(Server->Items["Tank.Level"].Writes.back(), "3");
    EXPECT_EQ(Server->Items["Tank.Name"].Writes.size(), 1u);
    // Lowered and raised again: every item once more.
    device->setPinValue(2, 0.0L);
    step();
    device->setPinValue(2, 5.0L);
    step();
    EXPECT_EQ(Server->Items["Tank.Level"].Writes.size(), 3u);
    EXPECT_EQ(Server->Items["Tank.Name"].Writes.size(), 2u);
    device->SimStop();
}

// The dialog confirmed with a change during a run: the device goes on with
// a group made anew for its items (their names as the server's types give
// them) and writes the next change.
TEST_F(OpcTest, TheDialogConfirmedDuringARunKeepsTheDeviceRunning)
{
    TFakeClock clock(1'000'000'000);
    TScopedClock installed(clock);
    auto configured = Configured("TOPC_DA2_WriteClient", {"Tank.Level", "Tank.Name"});
    auto& device = *configured;
    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(configured.release()));
    device.UpdateRate = 10;
    device.SimStart();
    const auto step = [&] {
        clock.AdvanceMs(device.UpdateRate);
        device.MachEsJetzt();
    };
    device.setPinValue(0, 2.25L);
    device.setPinValue(2, 5.0L);
    step();
    EXPECT_EQ(Server->Items["Tank.Level"].Writes, std::vector<AnsiString>{"2.25"});
    SimulationRunning = true;
    TFormHook hook({[](TModalForm& form) {
        auto& dialog = dynamic_cast<TOPCclientDlg&>(form);
        dialog.seUpdateRate->SetValue(20);
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    }});
    EXPECT_EQ(hardware->EditProperties(), mrOk);
    EXPECT_TRUE(device.Running);
    EXPECT_EQ(Server->GroupNames, std::vector<AnsiString>{"RealView"});
    EXPECT_EQ(device.getInputShortName(1), "$W1");
    // The board gives the rebuilt inputs their wires' values in the next step.
    device.setPinValue(0, 3.0L);
    device.setPinValue(2, 5.0L);
    step();
    EXPECT_EQ(Server->Items["Tank.Level"].Writes.back(), "3");
    device.SimStop();
    EXPECT_TRUE(Server->GroupNames.empty());
}

TEST_F(OpcTest, TheRecordReadsBackAndADamagedOneIsRefused)
{
    auto device = Configured("TOPC_DA2_WriteClient", {"A.B", "A.B", "C"});
    device->Host = "plc-7";
    device->UpdateRate = 1500;
    const std::vector<Byte> bytes = DeviceRecord(*device);
    auto copy = Make("TOPC_DA2_WriteClient");
    ReadDeviceRecord(*copy, bytes);
    EXPECT_EQ(copy->Host, "plc-7");
    EXPECT_EQ(copy->ServerProgId, "Fake.Server.1");
    EXPECT_EQ(copy->UpdateRate, 1500);
    ASSERT_EQ(copy->Items.size(), 3u);
    EXPECT_EQ(copy->Items[1].ItemId, "A.B");
    EXPECT_EQ(copy->InputCount, 4);
    for (std::size_t cut = 0; cut + 1 < bytes.size(); cut += 5) {
        auto damaged = Make("TOPC_DA2_WriteClient");
        TMemoryStream in(std::vector<Byte>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
        TReader reader(in);
        EXPECT_THROW(damaged->readFromStream(in, reader), EReadError) << cut;
    }
    // A write record read as a read client: the channels do not fit.
    auto reader = Make("TOPC_DA2_ReadClient");
    TMemoryStream in(bytes);
    TReader r(in);
    EXPECT_THROW(reader->readFromStream(in, r), EReadError);
}

TEST_F(OpcTest, TheServerListIsSortedWithoutDuplicates)
{
    TOPCServerList list;
    list.Update();
    EXPECT_TRUE(list.RegistryReached);
    // Registry and server-list component name the same classes: each once.
    ASSERT_EQ(list.Servers.size(), 2u);
    EXPECT_EQ(list.Servers.begin()->first, "Fake.Server.1");
    EXPECT_EQ(list.Servers.begin()->second.Vendor, "Fake");
}

TEST(OpcDesktopTest, WithoutComThereIsNoServerAndAStartFails)
{
    TOPCServerList list;
    list.Update();
    EXPECT_TRUE(list.Servers.empty());
    EXPECT_FALSE(list.RegistryReached);
    TOPC_DA2_Client device;
    device.ServerProgId = "Some.Server.1";
    EXPECT_THROW(device.SimStart(), EOleSysError);
    EXPECT_FALSE(device.Running);
}
