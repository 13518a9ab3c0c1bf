// The generic device of BMC's LIBADX control: one channel bound by the user to
// one function of the control (analogue in or out, a digital port in or out,
// one digital line in or out, or a port's direction) with its index and its
// range or line. The control is shared with every device of the same name.
#pragma once

#include "drivers/vendors/bmc/LIBADX.h"
#include "hardware/framework/IO_Interface.h"

#include <vector>

class TBMC_LIBADXPort : public TIOPort {
    ZK_CLASS(TBMC_LIBADXPort, TIOPort)

public:
    static constexpr Byte FunctionCount = 7;

    TBMC_LIBADXPort();

    Byte FunctionType = 3;     // a row of the function table; 7 and up: none
    Integer ChannelIndex = 0;  // "Index"
    Integer RangeLine = 0;     // "Range/Line"
    TLIBADX* Control = nullptr;
    Cardinal Countdown = 0;    // steps left before the next transfer

    // The one pin made anew with the function's name and direction.
    void SetFunction(Byte type);
    // A transfer on every 101st step, then 5 ms for the device.
    void MachEsJetzt() override;
};

class TBMC_LIBADX : public TIOInterface {
    ZK_ROW_BASE_CLASS(TBMC_LIBADX, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    TBMC_LIBADX();
    explicit TBMC_LIBADX(const TDeviceRow& row);

    AnsiString DeviceName;     // given to the control

    TBMC_LIBADXPort& Port() const { return static_cast<TBMC_LIBADXPort&>(*Ports[0]); }
    TLIBADX* Control() const { return hold_.Control(); }

    std::span<const TDeviceField> Fields() const override;
    // "Index" or "Range/Line" without a decimal integer refuses the whole
    // page: the device stays as it was.
    void applyKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    // Starts only with a control whose open says yes.
    void SimStart() override;
    void SimStop() override;

private:
    TLibadxHold hold_;
};

std::vector<const TDeviceRow*> BmcLibadxRows();
