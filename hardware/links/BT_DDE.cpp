/*
 * Publishes the input texts of board components as DDE items, and follows or writes items of other
 * programs. The servers share one conversation, one active-server pointer and one time stamp,
 * through which their Calculate calls pass the turn to each other. A client links from Calculate,
 * attaches its item once the link stands, and then copies changed text to its output. The poke
 * client runs that same step first and then looks at its clock input. ResetForStart sets the time
 * stamps from which the waits are measured, so it has to run before Calculate.
 */
#include "hardware/links/BT_DDE.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/AnsiChars.h"
#include "platform/Clock.h"
#include "platform/Dde.h"
#include "platform/Dialogs.h"
#include "platform/Stream.h"

#include <QCoreApplication>

#include <string>
#include <utility>

TDdeServerConv* DdeServerConversation = nullptr;
TBT_DDE_Server* ActiveDdeServer = nullptr;
Int64 LastDdeUpdate = 0;

namespace {

// The poke client shares its type name and help context with the plain client; class, designator
// and the two inputs set the rows apart.
const TComponentRow Rows[] = {
    {.Class = RowClass<TBT_DDE_Server>("TBT_DDE_Server"),
     .TypeName = {"DDE Server", "DDE server", "Serveur DDE"},
     .Designator = "DDES",
     .HelpContext = 18859,
     .HasDialog = true,
     .Inputs = {.Count = 4, .Min = 1, .Max = TBT_DDE_Server::MaxInputs},
     .Outputs = {.Count = 0}},
    {.Class = RowClass<TBT_DDE_Client>("TBT_DDE_Client"),
     .TypeName = {"DDE Client", "DDE client", "Client DDE"},
     .Designator = "DDEC",
     .HelpContext = 18862,
     .HasDialog = true,
     .Inputs = {.Count = 0},
     .Outputs = {.Count = 1, .Names = "$"}},
    {.Class = RowClass<TBT_DDE_Client_Poke>("TBT_DDE_Client_Poke"),
     .TypeName = {"DDE Client", "DDE client", "Client DDE"},
     .Designator = "DDECP",
     .HelpContext = 18862,
     .HasDialog = true,
     .Inputs = {.Count = 2, .Names = "$,|CLK"},
     .Outputs = {.Count = 1, .Names = "$"}},
};

// A poke carries at most this many characters, never part of one.
constexpr std::size_t MaxPokeText = 1000;

// A board's conversation: a client conversation of the platform.
class TDdeLinkConversation : public IDdeConversation {
public:
    TDdeLinkConversation()
    {
        // The callback holds this object's address, so the object must stay where it was made.
        // OnClose is looked up only when the link closes, so it may be set later.
        conv_.OnClose = [this] {
            if (OnClose)
                OnClose(this);
        };
    }
    bool SetLink(const AnsiString& service, const AnsiString& topic) override
    {
        return conv_.SetLink(service, topic);
    }
    TDdeClientConv& Conv() { return conv_; }

private:
    TDdeClientConv conv_;
};

// Set once the user heard that another program serves the service; cleared
// when this program serves it again.
bool DdeServiceTakenTold = false;

// Deleting the conversation already clears the pointer through the destroyed handler; the other
// globals are reset too, so that the next server component starts with a new conversation and no
// turn left over.
void FreeServerConversation()
{
    delete DdeServerConversation;
    DdeServerConversation = nullptr;
    ActiveDdeServer = nullptr;
    LastDdeUpdate = 0;
    DdeServiceTakenTold = false;
}

// Another program that serves the same service keeps it (clients reach that
// one), so the items of this program's servers are out of other programs'
// reach: a start takes the service over when that program has gone, and
// tells the user once while it has not.
void ServeDdeService()
{
    if (!DdeServerConversation || DdeServerConversation->Listen()) {
        DdeServiceTakenTold = false;
        return;
    }
    // exchange sets the flag and returns its old value: the first failed start shows the message,
    // later ones return here until a successful Listen clears the flag.
    if (std::exchange(DdeServiceTakenTold, true))
        return;
    const AnsiString service = DdeServiceName();
    MessageBox(ByLanguage<std::string>("Der DDE-Dienst \"" + service +
                                           "\" wird schon von einem anderen Programm angeboten.\rDie DDE-Server "
                                           "dieses Projekts sind f\xFCr andere Programme nicht erreichbar, solange "
                                           "jenes Programm l\xE4uft.",
                                       "The DDE service \"" + service +
                                           "\" is already served by another program.\rOther programs cannot reach "
                                           "the DDE servers of this project while that program runs.",
                                       "Le service DDE \"" + service +
                                           "\" est d\xE9j\xE0 fourni par un autre programme.\rLes autres programmes "
                                           "n'atteignent pas les serveurs DDE de ce projet tant que celui-ci "
                                           "fonctionne."),
               "DDE", MB_OK | MB_ICONWARNING);
}

const bool DdeGlobalsReset = AddGlobalsReset(&FreeServerConversation);

} // namespace

TRowList DdeRows()
{
    return RowList(Rows);
}

// ---- Server

TBT_DDE_Server::TBT_DDE_Server(const TComponentRow& row) : TGrundBT(row)
{
    if (!DdeServerConversation) {
        // Lives as long as the application object, like the main window's.
        DdeServerConversation = new TDdeServerConv("DDE", QCoreApplication::instance());
        // The application object is the parent and may delete the conversation first; the handler
        // then keeps the global from dangling.
        QObject::connect(DdeServerConversation, &QObject::destroyed, [] { DdeServerConversation = nullptr; });
    }
    // A virtual call made during the base constructor does not reach this class, so the inputs get
    // their names here.
    InputsCreated();
}

TBT_DDE_Server::~TBT_DDE_Server()
{
    ClearItems();
    // Other servers read JustUpdated through this pointer in Calculate, so it must not outlive the
    // component.
    if (ActiveDdeServer == this)
        ActiveDdeServer = nullptr;
}

AnsiString TBT_DDE_Server::ItemName(Integer input) const
{
    return BoardPath + "_" + Designator + std::to_string(Number) + "_S" + std::to_string(input);
}

void TBT_DDE_Server::InputsCreated()
{
    for (Integer i = 0; i < InputCount; ++i)
        Inputs[i].Name = "S" + std::to_string(i);
}

void TBT_DDE_Server::ClearItems()
{
    Items.clear();
}

void TBT_DDE_Server::CreateItems()
{
    // A component without a positive number gets no items, which is why Calculate checks the item
    // count before it uses one.
    if (Number <= 0)
        return;
    for (Integer i = 0; i < InputCount; ++i) {
        auto item = std::make_unique<TDdeServerItem>(ItemName(i));
        item->SetServerConv(DdeServerConversation);
        Items.push_back(std::move(item));
    }
}

Integer TBT_DDE_Server::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.SetCaption(GetTypeName());
    dlg.SetHelpContext(HelpContext);
    const Integer result = EditInputCount(dlg, *this, 1, MaxInputs);
    // Count and names of the items follow the inputs. CreateItems appends, so the old items have
    // to go first or they would be doubled.
    ClearItems();
    CreateItems();
    return result;
}

void TBT_DDE_Server::ResetForStart()
{
    TGrundBT::ResetForStart();
    LastDdeUpdate = QueryPerformanceCounter();
    ItemIndex = 0;
    ServeDdeService();
}

void TBT_DDE_Server::Calculate()
{
    const Int64 now = QueryPerformanceCounter();
    // The wait is shared by all servers, because LastDdeUpdate is one global that each update
    // renews.
    if (static_cast<double>(now - LastDdeUpdate) / static_cast<double>(QueryPerformanceFrequency()) < 0.001)
        return;
    // The turn is free once the active server has cleared JustUpdated. Example with servers A and
    // B: A updates and sets its flag; a millisecond later A's next call only clears it; B's call
    // then finds the turn free, takes it and updates.
    if (!ActiveDdeServer || !ActiveDdeServer->JustUpdated)
        ActiveDdeServer = this;
    if (ActiveDdeServer != this)
        return;
    if (JustUpdated) {
        JustUpdated = false;   // the next server's turn
        return;
    }
    LastDdeUpdate = now;
    // The index moves on before the update, so after a start with 4 inputs the order is 1, 2, 3,
    // 0. With one input it stays at 0.
    ItemIndex = ItemIndex + 1 < InputCount ? ItemIndex + 1 : 0;
    if (ItemIndex < static_cast<Integer>(Items.size())) {
        const AnsiString text = InputString(ItemIndex);
        TDdeServerItem& item = *Items[static_cast<std::size_t>(ItemIndex)];
        // Unchanged text is not set again, though the turn counts as used either way.
        if (item.Text() != text)
            item.SetText(text);
    }
    JustUpdated = true;
}

void TBT_DDE_Server::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawVerticalCaption(canvas, "DDE", FigureColor());
}

// ---- Client

TBT_DDE_Client::TBT_DDE_Client(const TComponentRow& row) : TGrundBT(row), Item(std::make_unique<TDdeClientItem>())
{
    // The first client installs the factory, unless one is already set.
    if (!CreateDdeConversation)
        CreateDdeConversation = [] { return std::make_unique<TDdeLinkConversation>(); };
}

TBT_DDE_Client::~TBT_DDE_Client()
{
    // The item leaves its conversation before it is destroyed, as the conversation belongs to the
    // board and may live on.
    Item->SetConv(nullptr);
}

TDdeClientConv* TBT_DDE_Client::ClientConv(IDdeConversation* conversation)
{
    // The cast gives nullptr for a null pointer and for a conversation of another class, so
    // callers must expect nullptr.
    auto* link = dynamic_cast<TDdeLinkConversation*>(conversation);
    return link ? &link->Conv() : nullptr;
}

void TBT_DDE_Client::AttachItem(IDdeConversation* conversation)
{
    Item->SetConv(ClientConv(conversation));
}

void TBT_DDE_Client::OutputsCreated()
{
    if (OutputCount > 0)
        Outputs[0].Name = "$";
}

Integer TBT_DDE_Client::EditProperties()
{
    TSettingsSheet sheet(*this, GetCaption());
    sheet.Dialog().SetHelpContext(0);
    TPropScrollbox& props = sheet.Props();
    props.AddEdit(Translate("Server"), Service, 0, 200);
    props.AddEdit(Translate("Thema"), Topic, 0, 200);
    props.AddEdit(Translate("Objekt"), ItemName, 0, 200);
    return sheet.Show(200);
}

void TBT_DDE_Client::ResetForStart()
{
    TGrundBT::ResetForStart();
    if (Linked)
        Item->SetItemName(ItemName);
    // Makes the remembered text differ from what was last put out, so that an unchanged item text
    // is still written to the output after a start.
    LastText += "x";
    LastLinkTry = GetTickCount();
}

void TBT_DDE_Client::SimulationStopped()
{
    TGrundBT::SimulationStopped();
    Linked = false;
    Item->SetConv(nullptr);
}

void TBT_DDE_Client::Calculate()
{
    if (!Linked) {
        // A retry once the wait has passed: a tick count that must hit a
        // multiple of the wait exactly would be missed by longer steps.
        const Cardinal now = GetTickCount();
        // The unsigned difference stays right when the tick count wraps past zero. As
        // ResetForStart sets LastLinkTry, the first try comes 3000 ms after the start.
        if (now - LastLinkTry < DdeRetryMs)
            return;
        LastLinkTry = now;
        // The earlier value is put back afterwards instead of false, so a mark set by an outer
        // caller survives.
        const bool marked = DdeLinking;
        DdeLinking = true;
        Linked = Conversation && Conversation->SetLink(Service, Topic);
        if (Linked) {
            // The item joins only after the link has succeeded; its text is first read in the next
            // call.
            Item->SetConv(ClientConv(Conversation));
            Item->SetItemName(ItemName);
        }
        DdeLinking = marked;
        return;
    }
    const AnsiString& text = Item->Text();
    if (text != LastText) {
        LastText = text;
        SetOutputString(0, text);
    }
}

void TBT_DDE_Client::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawVerticalCaption(canvas, "DDE", FigureColor());
}

void TBT_DDE_Client::WriteData(TStream& stream, TWriter& writer)
{
    TGrundBT::WriteData(stream, writer);
    writer.WriteString(Service);
    writer.WriteString(Topic);
    writer.WriteString(ItemName);
}

void TBT_DDE_Client::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TGrundBT::ReadData(stream, reader, version);
    // The strings must be read in the order in which WriteData writes them.
    Service = reader.ReadString();
    Topic = reader.ReadString();
    ItemName = reader.ReadString();
}

// ---- Poke client

void TBT_DDE_Client_Poke::InputsCreated()
{
    if (InputCount >= 2) {
        Inputs[0].Name = "$";
        Inputs[1].Name = "|CLK";
    }
}

void TBT_DDE_Client_Poke::Calculate()
{
    TBT_DDE_Client::Calculate();
    if (!Linked)
        return;
    const bool level = InputLogic(1);
    if (level == LastClock)
        return;
    // The level is remembered on both edges, but only the change from high to low pokes. A clock
    // held low therefore writes once, not in every step.
    LastClock = level;
    if (!level)
        if (TDdeClientConv* conv = ClientConv(Conversation))
            conv->PokeData(ItemName, AnsiLeftStr(InputString(0), MaxPokeText));
}
