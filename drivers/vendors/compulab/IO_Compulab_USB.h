// The CompuLAB USB measuring interface through its kernel driver: eight
// digital outputs, eight digital inputs and three analogue inputs A, B, C.
// Either half of the digital inputs may be read as analogue inputs; the
// converter then cycles over the groups, one per step, and a group's results
// come with the exchange one step after it was selected.
#pragma once

#include "hardware/framework/IO_Interface.h"
#include "platform/DeviceIo.h"

#include <array>
#include <span>
#include <vector>

// One exchange's reply: the digital inputs (bit i = DI i) and the four 10-bit
// conversion results of the group selected before it.
struct TCompulabReply {
    Byte Inputs = 0;
    std::array<Integer, 4> Counts{};
};
// Decodes an 8-byte reply; a count the bytes put above 1023 reads as 1023.
TCompulabReply DecodeCompulabReply(std::span<const Byte, 8> reply);
// Volts of a count: 1023 is 5.0 V.
Extended CompulabVolts(Integer count);

class TCompulab_USB : public TIOInterface {
    ZK_ROW_BASE_CLASS(TCompulab_USB, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Byte GroupABC = 0x80, GroupLow = 0x00, GroupHigh = 0x40;
    static constexpr Integer Devices = 9;

    TCompulab_USB();
    explicit TCompulab_USB(const TDeviceRow& row);

    TDeviceHandle Handle = InvalidDeviceHandle;
    bool LowGroupAnalog = false;
    bool HighGroupAnalog = false;
    Byte AnalogGroup = GroupABC;

    std::span<const TDeviceField> Fields() const override;
    void getKonfigData() override;
    void applyKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;

private:
    void SelectAnalogGroup(Byte group);
};

std::vector<const TDeviceRow*> CompulabUSBRows();
