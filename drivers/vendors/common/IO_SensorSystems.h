// Sensor systems on a COM port that only deliver readings: the HYGROSENS
// temperature system (up to 64 addressed sensors on one line), its
// humidity/temperature sensor and its weather station send text lines by
// themselves; the Dostmann thermometer is asked once a second and answers
// with a line of its own. Each device has one input port.
#pragma once

#include "drivers/instruments/ClockTimer.h"
#include "drivers/vendors/SerialModule.h"

#include <string>
#include <vector>

class TSpinPropEditor;

// A port that cuts the text of its line into CR-ended lines: every step it
// takes what is queued (up to the first zero byte of the read) and parses at
// most one line, cut to its first LineLimit characters.
class THygrosensLinePort : public TSerialPort {
    ZK_CLASS(THygrosensLinePort, TSerialPort)
public:
    static constexpr std::size_t LineLimit = 50;
    static constexpr std::size_t BacklogLimit = 4096;
    // A line a step is far more than a sensor system sends; lines that come
    // faster than that lose the oldest waiting ones, not memory. Only the
    // start of a line is ever parsed: a line that never ends does not grow
    // the buffer.
    static inline const TLineFramer Lines{.Delimiter = "\r", .Limit = LineLimit,
                                          .AtLimit = TLineFramer::TAtLimit::KeepStart, .Backlog = BacklogLimit};
    TDeviceBytes LineBuffer;
    // The bytes the lines lost: past their limit, after a zero byte, the
    // oldest waiting lines.
    TRefusedBytes Refused;
    void SimStart() override;
    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override;
    virtual void ParseLine(const TDeviceBytes& line);
};

class THT_Temp16AInPort : public THygrosensLinePort {
    ZK_CLASS(THT_Temp16AInPort, THygrosensLinePort)
public:
    static constexpr Integer MaxChannels = 64;
    THT_Temp16AInPort();
    Integer CurrentSensor = -1;   // the channel the next value belongs to
    // Appends fresh "Sensor k" channels or removes the last ones; the others
    // keep their descriptions (and so their sensors).
    void SetChannelCount(Integer n);
    void ParseLine(const TDeviceBytes& line) override;
    void SimStart() override;
};

class THT_FeuchteAInPort : public THT_Temp16AInPort {
    ZK_CLASS(THT_FeuchteAInPort, THT_Temp16AInPort)
public:
    THT_FeuchteAInPort();
    void ParseLine(const TDeviceBytes& line) override;
};

class THT_WetterAInPort : public THygrosensLinePort {
    ZK_CLASS(THT_WetterAInPort, THygrosensLinePort)
public:
    THT_WetterAInPort();
    void ParseLine(const TDeviceBytes& line) override;
};

// The pressure of a weather-station line's eight hex digits (characters 4 to
// 11): a single-precision float rounded to whole pascals.
Extended WeatherPressure(const TDeviceBytes& line);

class TP500InPort : public TSerialPort {
    ZK_CLASS(TP500InPort, TSerialPort)
public:
    // A reply longer than this without its line feed keeps only its start.
    static constexpr std::size_t LineLimit = 256;
    // Lines end with their line feed, which they keep.
    static inline const TLineFramer Lines{.Delimiter = "\n", .Limit = LineLimit,
                                          .AtLimit = TLineFramer::TAtLimit::KeepStart, .KeepDelimiter = true};
    TP500InPort();
    TDeviceBytes LineBuffer;
    TRefusedBytes Refused;   // the rest of replies past their limit
    TClockTimer RequestTimer;   // asks for a reading once a second while running
    // One "A" when the port is open.
    void Request();
    void SimStart() override;
    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override;
};

class THT_Temp16 : public TSerialModule {
    ZK_ROW_BASE_CLASS(THT_Temp16, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    THT_Temp16();
    explicit THT_Temp16(const TDeviceRow& row);

    std::span<const TDeviceField> Fields() const override;

    THT_Temp16AInPort& Port() const { return static_cast<THT_Temp16AInPort&>(*Ports[0]); }
    // The channel count's row while the settings are open; nullptr without one.
    TSpinPropEditor* ChannelRow() const;

    void getKonfigData() override;
    void applyKonfigData() override;
};

class THT_Feuchte : public THT_Temp16 {
    ZK_ROW_BASE_CLASS(THT_Feuchte, THT_Temp16, Row() ? &Row()->Class : nullptr)

public:
    THT_Feuchte();
    explicit THT_Feuchte(const TDeviceRow& row);
    // The channel row is shown but fixed: the sensor has its two channels.
    void getKonfigData() override;
};

class THT_Wetter : public TSerialModule {
    ZK_ROW_BASE_CLASS(THT_Wetter, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    THT_Wetter();
    explicit THT_Wetter(const TDeviceRow& row);
};

class TP500 : public TSerialModule {
    ZK_ROW_BASE_CLASS(TP500, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TP500();
    explicit TP500(const TDeviceRow& row);

    TP500InPort& Port() const { return static_cast<TP500InPort&>(*Ports[0]); }

    void SimStart() override;
    void SimStop() override;
};

std::vector<const TDeviceRow*> SensorSystemRows();
