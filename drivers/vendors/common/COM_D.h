// The modem lines of a COM port as digital I/O: DTR, RTS and the break state
// of TXD as three outputs, CTS, DSR, RI and DCD as four inputs, every step.
// The device opens its line itself, not through the shared serial-port
// objects: it sends and reads no data and has no line settings.
#pragma once

#include "hardware/framework/IO_Interface.h"
#include "platform/SerialLine.h"

#include <memory>
#include <vector>

// "DTR", "RTS", "TXD": component inputs.
class TCOM_DOutPort : public TDOutPort {
    ZK_CLASS(TCOM_DOutPort, TDOutPort)
public:
    TCOM_DOutPort();
    void MachEsJetzt() override;
    TSerialLine* Line = nullptr;   // the device's open line; nullptr when closed
};

// "CTS", "DSR", "RI", "DCD": component outputs; 0.0 when the line is closed
// or its status cannot be read.
class TCOM_DInPort : public TDInPort {
    ZK_CLASS(TCOM_DInPort, TDInPort)
public:
    TCOM_DInPort();
    void MachEsJetzt() override;
    TSerialLine* Line = nullptr;
};

// Address is the COM number, 0 none.
class TCOM_D : public TIOInterface {
    ZK_ROW_BASE_CLASS(TCOM_D, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    TCOM_D();
    explicit TCOM_D(const TDeviceRow& row);

    std::vector<AnsiString> ComList;            // built on first use
    std::unique_ptr<TSerialLine> PortHandle;    // open from SimStart to SimStop

    TCOM_DOutPort& OutPort() const { return static_cast<TCOM_DOutPort&>(*Ports[0]); }
    TCOM_DInPort& InPort() const { return static_cast<TCOM_DInPort&>(*Ports[1]); }

    void getKonfigData() override;
    // The COM number among ComList.
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    // Closes and opens the line again around the reset.
    void resetValues() override;
    void SimStart() override;
    void SimStop() override;
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    // Converts older records: a classic base address becomes its COM number
    // (any other number beyond the row's list none), and an output port from
    // before TXD gains it.
    void readFromStream(TStream& stream, TReader& reader) override;

private:
    void SetLine(TSerialLine* line);
};

// The device row of TCOM_D.
std::vector<const TDeviceRow*> ComDirectRows();
