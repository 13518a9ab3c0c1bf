// The OPC Data Access 2.0 clients: the read client puts the value of each
// chosen item of an OPC server on an output channel, the write client writes
// each input channel to its item while "EN" is high. Both make one group
// "RealView" on the server at the start, add their items and read or write
// them synchronously at the update rate.
#pragma once

#include "hardware/framework/IO_Interface.h"
#include "platform/Opc.h"

#include <map>
#include <memory>
#include <vector>

class TOPCclientDlg;

struct TItemData {
    AnsiString ItemId;
    Integer ServerHandle = 0;
    Word CanonicalType = VT_EMPTY;
    AnsiString ValueText;
    Word Quality = 0;
};
using TItemList = std::vector<TItemData>;

// The item channels: "$R" + i for reading, "W" + i (a string item "$W" + i)
// and then "EN" for writing.
class TOPC_DA2_Client_Port : public TIOPort {
    ZK_CLASS(TOPC_DA2_Client_Port, TIOPort)
public:
    TOPC_DA2_Client_Port();
    void BuildChannels(Integer count, bool write);
};

// Its record is written by hand: the items are a counted list whose length
// must match the port's channels.
class TOPC_DA2_Client : public TIOInterface {
    ZK_ROW_BASE_CLASS(TOPC_DA2_Client, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer MaxItems = 4096;

    TOPC_DA2_Client();
    explicit TOPC_DA2_Client(const TDeviceRow& row);
    ~TOPC_DA2_Client() override;

    AnsiString Host;
    AnsiString ServerProgId;
    TItemList Items;
    Integer UpdateRate = 500;
    Cardinal LastTick = 0;
    std::shared_ptr<IOpcServer> Server;
    std::shared_ptr<IOpcGroup> Group;
    Integer GroupHandle = 0;
    TOPC_DA2_Client_Port* ItemPort = nullptr;

    bool IsWriteClient() const;

    void MachEsJetzt() override;
    void applyKonfigData() override;
    void getKonfigData() override;
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void SimStart() override;
    void SimStop() override;
    TDefault_Dlg* createKonfigDialog() override;

private:
    void ReleaseGroup();
    // The group "RealView" made anew on the server (created when there is
    // none) with every item; throws EOleSysError as the server's creation.
    void OpenGroup();
    void ReadItems();
    void WriteItems();
    TOPCclientDlg* Dialog() const;
};

// The OPC servers of a host, sorted by ProgID without duplicates.
class TOPCServerList {
public:
    std::vector<AnsiString> Categories;
    AnsiString Host;
    bool UseRegistry = true;
    bool UseServerList = true;
    bool RegistryReached = false;
    std::map<AnsiString, TOpcServerClass> Servers;

    void Update();
};

std::vector<const TDeviceRow*> OpcRows();
