// The DEDITEC modules through "delib.dll": digital inputs, digital outputs,
// one analogue output, one analogue input, the module's output time-out and a
// free special command. One class; the function is the row. The transfers of
// every DELIB device of a run share one rotation: each step call serves the
// next device in turn, so the modules' request delays never nest.
#pragma once

#include "hardware/framework/LibraryInterface.h"

#include <cstdint>
#include <vector>

enum class TDelibKind { ReadDI, WriteDO, WriteDA, ReadAD, Timeout, SpecialCmd };

class TDEDITECPort : public TIOPort {
    ZK_CLASS(TDEDITECPort, TIOPort)

public:
    static constexpr std::size_t DelayInt = 7;   // the request delay in the first pin's driver ints

    TDelibKind Kind = TDelibKind::ReadDI;
    Cardinal ModuleHandle = 0;   // 0: the port does nothing
    Byte FunctionIndex = 0;
    Integer Channel = 0;
    Integer RangeIndex = 0;
    std::uint64_t LastMask = 0;
    Integer LastInteger = 0;
    Integer TimeoutSeconds = 0;
    Cardinal LastSendTick = 0;

    // The pins of the kind and function; the request delay stays, a port
    // built for the first time gets 5 ms.
    void Build(TDelibKind kind, Byte function);
    Integer RequestDelay() const;
    void SetRequestDelay(Integer ms);
    void MachEsJetzt() override;

private:
    void TransferDA();
    void Delay();
};

class TDEDITECInterface : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TDEDITECInterface, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    TDEDITECInterface();
    explicit TDEDITECInterface(const TDeviceRow& row);
    ~TDEDITECInterface() override;

    Integer ModuleType = 0;   // the module id; 0: none
    Integer DevNo = 0;
    Cardinal ModuleHandle = 0;

    TDEDITECPort& Port() const { return static_cast<TDEDITECPort&>(*Ports[0]); }
    TDelibKind Kind() const;
    // The function limited to the kind's list; pins rebuilt.
    void SetFunction(Integer index);
    std::span<const TDeviceField> Fields() const override;
    void getKonfigData() override;
    void applyKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void SimStart() override;
    void SimStop() override;
    // Serves the next device of the run's rotation, whichever device is called.
    void MachEsJetzt() override;
};

std::vector<const TDeviceRow*> DeditecRows();
