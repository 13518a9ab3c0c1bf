/*
 * Moves values between device channels and the items of an OPC server, item i always paired with
 * channel i. A start opens one group and adds the items; from then on each due step reads the
 * items onto the channels or writes changed channels to their items. Server, Group and GroupHandle
 * are filled by OpenGroup and dropped together by ReleaseGroup. Applying changed settings rebuilds
 * items and channels, and on a stopped device borrows a short start to learn the item types from
 * the server.
 */
#include "hardware/links/IO_OPC.h"

#include "dialogs/DLG_Default.h"
#include "engine/Publics.h"
#include "hardware/links/DLG_OPCclient.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Both rows make the same class, so the row a device was built with is what tells reading from
// writing. The default constructor takes the first row, which gives a read client.
const TDeviceRow Rows[] = {
    {.Class = DeviceRowClass<TOPC_DA2_Client>("TOPC_DA2_ReadClient"),
     .PortName = {"OPC Data Access V2 Client (Read)"},
     .Praefix = "OPCR-",
     .BiboName = {"OPC DA V2 Client\r(READ)"},
     .Beschriftung = {"OPC"},
     .HelpContext = 36006},
    {.Class = DeviceRowClass<TOPC_DA2_Client>("TOPC_DA2_WriteClient"),
     .PortName = {"OPC Data Access V2 Client (Write)"},
     .Praefix = "OPCW-",
     .BiboName = {"OPC DA V2 Client\r(WRITE)"},
     .Beschriftung = {"OPC"},
     .HelpContext = 36006},
};

// IsWriteClient compares addresses with this row, so the write client has to stay the second entry
// of the table.
const TDeviceRow& WriteRow = Rows[1];

// The rate the dialog shows, within its range (a typed one may not have
// been brought into it yet, as leaving the edit does).
Integer UpdateRateOf(TOPCclientDlg& dlg)
{
    return std::clamp(dlg.seUpdateRate->Value(), dlg.seUpdateRate->MinValue(), dlg.seUpdateRate->MaxValue());
}

} // namespace

std::vector<const TDeviceRow*> OpcRows()
{
    return DeviceRowList(Rows);
}

// ---- Port

TOPC_DA2_Client_Port::TOPC_DA2_Client_Port()
{
    BuildChannels(0, false);
}

// Three items give "$R0" to "$R2" for reading, but "W0" to "W2" and "EN" for writing. The old
// channels go, and with them their values, descriptions and any "$W" names, so a caller that needs
// those must fetch them first.
void TOPC_DA2_Client_Port::BuildChannels(Integer count, bool write)
{
    clearPins();
    PortName = write ? "Write items" : "Read items";
    for (Integer i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        if (write)
            AddPin("Write Item " + n, "W" + n, 0.0L, 5.0L, false);
        else
            AddPin("Read Item " + n, "$R" + n, 0.0L, 5.0L, false);
    }
    // The enable comes last so that channel numbers equal item numbers; SimStart and WriteItems
    // find it as the last channel.
    if (write)
        AddPin("Write Enable", "EN", 0.0L, 5.0L, false);
    // Input is meant from the program's side: read channels bring values in, write channels take
    // them out of the circuit.
    SetInputPort(!write);
}

// ---- Device

TOPC_DA2_Client::TOPC_DA2_Client() : TOPC_DA2_Client(Rows[0]) {}

TOPC_DA2_Client::TOPC_DA2_Client(const TDeviceRow& row) : TIOInterface(row)
{
    auto port = std::make_unique<TOPC_DA2_Client_Port>();
    // A plain pointer to the port that Ports owns; it holds only as long as that port stays in the
    // list.
    ItemPort = port.get();
    Ports.push_back(std::move(port));
    // The port's own constructor could not know the row and built itself for reading, so the
    // direction is set here.
    ItemPort->BuildChannels(0, IsWriteClient());
    HelpContext = 36006;
    BuildPinList();
}

TOPC_DA2_Client::~TOPC_DA2_Client()
{
    ReleaseGroup();
}

bool TOPC_DA2_Client::IsWriteClient() const
{
    return Row() == &WriteRow;
}

// The group is removed while the server is still held, since the handle means something to that
// server alone. With nothing open this only clears the members, so it may be called at any time.
void TOPC_DA2_Client::ReleaseGroup()
{
    if (Server && Group)
        Server->RemoveGroup(GroupHandle, false);
    Group.reset();
    Server.reset();
    GroupHandle = 0;
}

void TOPC_DA2_Client::SimStart()
{
    if (Running)
        return;
    // Comes before OpenGroup, which may create the server.
    OpcPlatform().InitializeSecurity();
    // Without a chosen server the base start is not reached either. The same holds when OpenGroup
    // throws, as it runs before the base start.
    if (ServerProgId.empty())
        return;
    OpenGroup();
    TIOInterface::SimStart();
    // Counting from now puts the first read or write one full update period after the start.
    LastTick = GetTickCount();
    // Raising "EN" after a start writes every item once.
    if (IsWriteClient())
        ItemPort->LastChannel().LastLevel = 0;
}

void TOPC_DA2_Client::OpenGroup()
{
    if (Server && Group)
        Server->RemoveGroup(GroupHandle, false);
    Group.reset();
    GroupHandle = 0;
    // A server still held is used again, so a change of items during a run needs only a new group.
    // Whoever wants another server must call ReleaseGroup first.
    if (!Server)
        Server = OpcPlatform().CreateServer(Host, ServerProgId);
    std::shared_ptr<IOpcGroup> group;
    Integer handle = 0;
    // A refused group is no error here: Group stays empty, and the steps test it before each read
    // or write.
    if (Server->AddGroup("RealView", true, UpdateRate, 0, group, handle) == S_OK && group) {
        Group = std::move(group);
        GroupHandle = handle;
    }
    for (TItemData& item : Items) {
        Integer serverHandle = 0;
        // Asking for VT_EMPTY leaves the choice of type to the server; the type it reports decides
        // whether WriteItems compares text or numbers.
        Word type = VT_EMPTY;
        if (Group && Group->AddItem(item.ItemId, 0, VT_EMPTY, serverHandle, type) == S_OK) {
            item.ServerHandle = serverHandle;
            item.CanonicalType = type;
        } else {
            item.ServerHandle = 0;
        }
    }
}

void TOPC_DA2_Client::SimStop()
{
    if (!Running)
        return;
    TIOInterface::SimStop();
    ReleaseGroup();
}

void TOPC_DA2_Client::MachEsJetzt()
{
    if (!Running)
        return;
    const Cardinal now = GetTickCount();
    // A count below the mark means that the counter has wrapped or restarted. Moving the mark back
    // limits the wait to one update period.
    if (now < LastTick)
        LastTick = now;
    // The sum is made in 64 bits: a mark of 4294967000 plus 500 would wrap to 204 in 32 bits and
    // make the device due at once.
    if (Int64(now) < Int64(LastTick) + UpdateRate)
        return;
    // The mark is the real time, not the planned one, so a late step is not made up for: due at
    // 1500 but run at 1730, the next is due at 2230.
    LastTick = now;
    if (IsWriteClient())
        WriteItems();
    else
        ReadItems();
}

void TOPC_DA2_Client::ReadItems()
{
    for (std::size_t i = 0; i < Items.size() && i < ItemPort->Pins.size(); ++i) {
        TItemData& item = Items[i];
        AnsiString value;
        Word quality = 0;
        // A failed read keeps the last value on the channel.
        if (Group && Group->Read(item.ServerHandle, value, quality) == S_OK) {
            item.ValueText = value;
            item.Quality = quality;
        }
        // The channel gets the item's last text both as a number and as text, also after a failed
        // read.
        TPin& channel = ItemPort->ChannelAt(i);
        channel.SetValue(ParseValueText(item.ValueText));
        channel.Text = item.ValueText;
    }
}

void TOPC_DA2_Client::WriteItems()
{
    if (ItemPort->Pins.empty())
        return;
    TPin& enable = ItemPort->LastChannel();
    const Byte level = enable.GetLogic() ? 1 : 0;
    // Past the test for a low level below, force can only mean that "EN" has just risen. With
    // levels 0, 1, 1 the second step writes every item and the third only the changed ones.
    const bool force = level != enable.LastLevel;
    // Noted before the return for a low level; otherwise a fall would go unnoticed and the next
    // rise would force nothing.
    enable.LastLevel = level;
    if (!level)
        return;
    // Leaves out "EN". The test for an empty port above keeps this unsigned subtraction from
    // wrapping.
    const std::size_t channels = ItemPort->Pins.size() - 1;
    for (std::size_t i = 0; i < Items.size() && i < channels; ++i) {
        TItemData& item = Items[i];
        TPin& channel = ItemPort->ChannelAt(i);
        if (item.CanonicalType == VT_BSTR) {
            if (channel.Text == channel.LastSentText && !force)
                continue;
            if (Group)
                Group->Write(item.ServerHandle, channel.Text);
            channel.LastSentText = channel.Text;
            item.ValueText = channel.Text;
        } else {
            const Extended value = channel.GetValue();
            if (value == channel.LastSentValue && !force)
                continue;
            const AnsiString text = LocaliseDecimalSeparator(FormatGeneral(value, 15, 0));
            if (Group)
                Group->Write(item.ServerHandle, text);
            // The mark keeps the number itself rather than its formatted text, so rounding to 15
            // digits cannot make an unchanged channel look changed.
            channel.LastSentValue = value;
            item.ValueText = text;
        }
    }
}

// ---- Settings

TDefault_Dlg* TOPC_DA2_Client::createKonfigDialog()
{
    return new TOPCclientDlg();
}

TOPCclientDlg* TOPC_DA2_Client::Dialog() const
{
    // Null without a dialog or with one of another class; both users then leave the settings
    // alone.
    return dynamic_cast<TOPCclientDlg*>(KonfigDialog);
}

void TOPC_DA2_Client::getKonfigData()
{
    TIOInterface::getKonfigData();
    TOPCclientDlg* dlg = Dialog();
    if (!dlg)
        return;
    dlg->lbUsedItems->clear();
    for (const TItemData& item : Items)
        dlg->lbUsedItems->addItem(AnsiToQString(item.ItemId));
    dlg->HostEdit->setText(AnsiToQString(Host));
    dlg->cbServers->setEditText(AnsiToQString(ServerProgId));
    dlg->seUpdateRate->SetValue(UpdateRate);
    dlg->UpdateButtons();
}

void TOPC_DA2_Client::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    TOPCclientDlg* dlg = Dialog();
    if (!dlg)
        return;
    dlg->SetCaption(PortName);
    // The device is named after a server chosen now; one left as it was keeps
    // the name the device has.
    const AnsiString progId = QStringToAnsi(dlg->cbServers->currentText());
    // Cut at MaxItems, the same limit readFromStream enforces, so a list applied here is not
    // refused for its length when loaded.
    std::vector<AnsiString> chosen;
    for (int i = 0; i < dlg->lbUsedItems->count() && i < MaxItems; ++i)
        chosen.push_back(QStringToAnsi(dlg->lbUsedItems->item(i)->text()));
    // The same server, items and rate: the channels stay as they are, values included.
    if (progId == ServerProgId && QStringToAnsi(dlg->HostEdit->text()) == Host &&
        UpdateRateOf(*dlg) == UpdateRate &&
        std::ranges::equal(chosen, Items, {}, {}, &TItemData::ItemId))
        return;
    if (progId != ServerProgId) {
        // OpenGroup would otherwise go on using the old server.
        ReleaseGroup();
        PortName = progId;
    }
    Host = QStringToAnsi(dlg->HostEdit->text());
    ServerProgId = progId;
    UpdateRate = UpdateRateOf(*dlg);
    const bool write = IsWriteClient();
    // The items that are text channels now: a server that tells no type
    // (unreachable, or an item it does not add) leaves them text channels.
    std::set<AnsiString> textItems;
    // Must run before the items are cleared and the channels rebuilt, because the "$" names are
    // lost there.
    for (std::size_t i = 0; write && i < Items.size() && i < ItemPort->Pins.size(); ++i)
        if (ItemPort->ChannelAt(i).ShortName.starts_with('$'))
            textItems.insert(Items[i].ItemId);
    Items.clear();
    for (const AnsiString& item : chosen)
        Items.push_back({.ItemId = item});
    ItemPort->BuildChannels(static_cast<Integer>(Items.size()), write);
    // The start asks the server for every item's type; a server that cannot
    // be reached still leaves the channels named after their items. Applied
    // during a run, the running device makes its group anew with the items
    // and goes on.
    const bool running = Running;
    // Kept until the channels are named and a borrowed start is ended; the message comes last,
    // when the device is in order again.
    AnsiString failure;
    try {
        if (!running)
            SimStart();
        else if (!ServerProgId.empty())
            OpenGroup();
    } catch (const EOleSysError& error) {
        failure = QStringToAnsi(QString::fromUtf8(error.what()));
    }
    for (std::size_t i = 0; i < Items.size(); ++i) {
        TPin& channel = ItemPort->ChannelAt(i);
        channel.Description = Items[i].ItemId;
        const Word type = Items[i].CanonicalType;
        // A first item of type VT_BSTR becomes "$W0", while a numeric second one keeps the name
        // "W1" from BuildChannels.
        if (write && (type == VT_BSTR || (type == VT_EMPTY && textItems.count(Items[i].ItemId))))
            channel.ShortName = "$W" + std::to_string(i);
    }
    // Ends the start borrowed above; it returns at once if that start did not get as far as
    // running.
    if (!running)
        SimStop();
    BuildPinList();
    if (!failure.empty())
        ShowMessage(failure);
}

// ---- Record

void TOPC_DA2_Client::writeToStream(TStream& stream, TWriter& writer)
{
    // The order must match readFromStream. Handles and types are left out, as OpenGroup asks the
    // server for them anew.
    TIOInterface::writeToStream(stream, writer);
    writer.WriteString(Host);
    writer.WriteString(ServerProgId);
    writer.WriteInteger(UpdateRate);
    writer.WriteInteger(static_cast<Integer>(Items.size()));
    for (const TItemData& item : Items)
        writer.WriteString(item.ItemId);
}

void TOPC_DA2_Client::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    AnsiString host = reader.ReadString();
    AnsiString progId = reader.ReadString();
    const Integer rate = reader.ReadInteger();
    const Integer n = reader.ReadInteger();
    // The port's channels came from the record: one per item (and "EN").
    const std::size_t channels = static_cast<std::size_t>(n) + (IsWriteClient() ? 1 : 0);
    // Three items need three channels on a read client and four on a write client. The check
    // stands before the members below are replaced, so a damaged record does not leave half of
    // them changed.
    if (rate < 0 || n < 0 || n > MaxItems || Ports.size() != 1 || ItemPort->Pins.size() != channels)
        throw EReadError(SInvalidPropertyValue);
    TItemList items;
    for (Integer i = 0; i < n; ++i)
        items.push_back({.ItemId = reader.ReadString()});
    // An open group would still hold the items of the former list.
    ReleaseGroup();
    Host = std::move(host);
    ServerProgId = std::move(progId);
    UpdateRate = rate;
    Items = std::move(items);
    ItemPort->SetInputPort(!IsWriteClient());
    BuildPinList();
}

// ---- Server list

void TOPCServerList::Update()
{
    Servers.clear();
    RegistryReached = false;
    // The first server found for a class id stays, and emplace does not replace a known ProgID
    // either. As the registry is asked first, its entries win over those of the server list.
    const auto add = [this](const TOpcServerClass& server) {
        for (const auto& [progId, known] : Servers)
            if (known.ClassId == server.ClassId)
                return;
        Servers.emplace(server.ProgId, server);
    };
    if (UseRegistry) {
        std::vector<TOpcServerClass> found;
        RegistryReached = OpcPlatform().RegisteredServers(Host, found);
        for (const TOpcServerClass& server : found)
            add(server);
    }
    if (UseServerList)
        for (const TOpcServerClass& server : OpcPlatform().ListedServers(Host, Categories))
            add(server);
}
