// The RedLab thermocouple boxes on the Universal Library: eight thermocouple
// inputs and two cold-junction sensors read once a second in the scale and
// with the filter chosen per channel, and eight digital lines with a
// direction each (RedLab TEMP / TC, RL5201, RL5203); the TEMP/TC-AI has four
// thermocouples, one cold-junction sensor, four voltage inputs, the lines
// and a counter. Thermocouple types and ranges are set in the maker's tool.
#pragma once

#include "drivers/vendors/meilhaus/UniLabBox.h"

#include <vector>

// Temperatures: thermocouples "T" + i, then the cold-junction sensors.
// Channel settings: DriverInts[1] the scale, DriverInts[2] the options.
class TPMD_Temp_Temp : public TIOPort {
    ZK_CLASS(TPMD_Temp_Temp, TIOPort)

public:
    explicit TPMD_Temp_Temp(Integer thermocouples = 8, Integer coldJunctions = 2);

    Integer CJCCount = 2;   // the cold-junction channels at the end

    // The library's channel of pin i: the thermocouple i, or 128 + k for
    // the cold-junction sensor k.
    Integer Channel(Integer i) const;
    // Once a second from the start on; a failed read or a value that is no
    // number keeps the channel's value.
    void MachEsJetzt() override;
    // Every channel stays a temperature, whatever the record says.
    void readFromStream(TStream& stream, TReader& reader) override;
};

// Voltages "V" + i, read once a second like the temperatures.
class TPMD_Temp_AIN : public TIOPort {
    ZK_CLASS(TPMD_Temp_AIN, TIOPort)

public:
    TPMD_Temp_AIN();
    void MachEsJetzt() override;
};

// "CNT" the count of counter 1, cleared once on each falling edge of "|RST".
class TPMD_Temp_Counter : public TIOPort {
    ZK_CLASS(TPMD_Temp_Counter, TIOPort)

public:
    TPMD_Temp_Counter();
    // The port is never started: it does not count as running, so the pause
    // after its read ends at once and the counter is read at every step.
    void SimStart() override {}
    void MachEsJetzt() override;
};

class TPMD_Temp : public TUniLabBox {
    ZK_ROW_BASE_CLASS(TPMD_Temp, TUniLabBox, Row() ? &Row()->Class : nullptr)

public:
    TPMD_Temp();
    explicit TPMD_Temp(const TDeviceRow& row);

    TUniLabLinesPort& Lines() const { return *lines_; }
    // The lines' directions to the box, then the channel list anew.
    void ApplyConfig();
    void applyKonfigData() override;
    void SimStart() override;

protected:
    void ConfigurePin(TPin& channel) override;

private:
    TUniLabLinesPort* lines_ = nullptr;
};

std::vector<const TDeviceRow*> RedLabTempRows();
