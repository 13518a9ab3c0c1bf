// The BK 1856D frequency counter: gate time, function, hold and remote mode
// set through 3-byte commands ending in CR (each followed by a 100 ms wait
// in which the circuit steps), every measured value received as a line of
// a 10-character value and a 4-character unit.
#pragma once

#include "drivers/vendors/SerialModule.h"

#include <string>
#include <string_view>

struct TBK1856DReading {
    AnsiString Data;   // the value's characters, each byte one
    AnsiString Unit;
    Extended Value = 0;   // scaled by the unit's prefix
};

// A line without its CR.
TBK1856DReading DecodeBK1856DLine(const TDeviceBytes& line);

class TBK1856DControlPort : public TSerialPort {
    ZK_CLASS(TBK1856DControlPort, TSerialPort)

public:
    TBK1856DControlPort();
    void MachEsJetzt() override;

private:
    void Send(const std::string& command);
};

class TBK1856DDataPort : public TSerialPort {
    ZK_CLASS(TBK1856DDataPort, TSerialPort)

public:
    // A stream without CR keeps its first bytes, not all of them.
    static constexpr std::size_t LineLimit = 65536;
    static inline const TLineFramer Lines{.Delimiter = "\r", .Limit = LineLimit,
                                          .AtLimit = TLineFramer::TAtLimit::KeepStart};

    TBK1856DDataPort();

    TDeviceBytes LineBuffer;
    TRefusedBytes Refused;   // the bytes of a line past its limit

    void TakeByte(Byte value);
    void SimStart() override;
    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override;
};

class TBK1856D : public TSerialModule {
    ZK_ROW_BASE_CLASS(TBK1856D, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TBK1856D();
    explicit TBK1856D(const TDeviceRow& row);

    TBK1856DControlPort& Control() const { return static_cast<TBK1856DControlPort&>(*Ports[0]); }
    TBK1856DDataPort& Data() const { return static_cast<TBK1856DDataPort&>(*Ports[1]); }
};

std::vector<const TDeviceRow*> BK1856DRows();
