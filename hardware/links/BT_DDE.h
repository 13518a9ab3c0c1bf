// The DDE components: the server publishes the texts of its inputs as items
// of the program's DDE service (topic "DDE"), one item per input named by the
// board path, the component and the input (MAIN_DDES1_S0); the client follows
// an item of another program's server on its output; the poke client also
// writes the text of its input into that item on a falling clock edge.
// All DDE servers together refresh at most one item per millisecond, taking
// turns after every update.
#pragma once

#include "engine/DdeInterfaces.h"
#include "engine/GrundBT.h"
#include "engine/ComponentRow.h"

#include <memory>
#include <vector>

class TDdeClientItem;
class TDdeServerConv;
class TDdeServerItem;

class TBT_DDE_Server : public TGrundBT, public IDdeServer {
public:
    static constexpr Integer MaxInputs = 16;

    explicit TBT_DDE_Server(const TComponentRow& row);
    ~TBT_DDE_Server() override;

    // TDDEServerList: the items this component owns, one per input.
    std::vector<std::unique_ptr<TDdeServerItem>> Items;
    Integer ItemIndex = 0;
    bool JustUpdated = false;
    AnsiString BoardPath;

    // BoardPath "_" Designator Number "_S" input.
    AnsiString ItemName(Integer input) const;

    void SetBoardPath(const AnsiString& boardName) override { BoardPath = boardName; }
    void ClearItems() override;
    void CreateItems() override;
    void InputsCreated() override;
    Integer EditProperties() override;
    void ResetForStart() override;
    void Calculate() override;
    void Draw(TCanvas& canvas) override;
};

class TBT_DDE_Client : public TGrundBT, public IDdeClient {
public:
    explicit TBT_DDE_Client(const TComponentRow& row);
    ~TBT_DDE_Client() override;

    AnsiString LastText;
    std::unique_ptr<TDdeClientItem> Item;
    AnsiString Service;
    AnsiString Topic;
    AnsiString ItemName;
    Cardinal LastLinkTry = 0;   // tick count of the last attempt to link

    AnsiString DdeService() const override { return Service; }
    AnsiString DdeTopic() const override { return Topic; }
    void AttachItem(IDdeConversation* conversation) override;

    void OutputsCreated() override;
    Integer EditProperties() override;
    void ResetForStart() override;
    void SimulationStopped() override;
    void Calculate() override;
    void Draw(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;

    // The client conversation behind a board's conversation; nullptr while
    // there is none.
    static class TDdeClientConv* ClientConv(IDdeConversation* conversation);
};

class TBT_DDE_Client_Poke : public TBT_DDE_Client {
public:
    explicit TBT_DDE_Client_Poke(const TComponentRow& row) : TBT_DDE_Client(row) {}
    bool LastClock = false;

    void InputsCreated() override;
    void Calculate() override;
};

// The program's one server conversation (topic "DDE"), made by the first
// server component; the server whose turn it is; the performance-counter time
// of the last item update of any server.
extern TDdeServerConv* DdeServerConversation;
extern TBT_DDE_Server* ActiveDdeServer;
extern Int64 LastDdeUpdate;
// A client that has not linked tries again once this many milliseconds have
// passed since its last try.
constexpr Cardinal DdeRetryMs = 3000;

TRowList DdeRows();
