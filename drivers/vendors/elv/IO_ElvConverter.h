// The base of ELV's USB converters behind an FTDI chip (UAD 8, UDA 7): the
// n-th attached converter of the family's USB description is chosen in the
// settings, where each is listed by its place among all FTDI devices; it is
// opened at the start, its line set, and served one channel 1..8 at a time.
// The device starts without a converter as well: its pins keep their values.
#pragma once

#include "drivers/vendors/ftdi/IO_FTDI.h"

class TCustomIniFile;

class TElvConverter : public TFTDIDevice {
    ZK_ROW_BASE_CLASS(TElvConverter, TFTDIDevice, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Byte Channels = 8;

    TElvConverter() = default;
    TElvConverter(const TDeviceRow& row, const AnsiString& description);

    Byte Channel = 1;   // 1..8

    bool Opened() const { return Handle != 0; }
    // The channel after Channel; after 8 comes 1.
    void NextChannel() { Channel = Byte(Channel % Channels + 1); }
    // One frame to the converter while it is open.
    void Send(const TDeviceBytes& frame);

    // The board row, as the base's but narrower.
    std::span<const TDeviceField> BaseFields() const override;
    // "Kein", then "<device name> #<FTDI index + 1>" for each converter, the
    // list made once for the device's life.
    void getKonfigData() override;
    void applyKonfigData() override;
    // Without the layer: its warning, and the device stays stopped. Else the
    // converter opened (when found), the device started from channel 1, and
    // the line set to baud, 8 data bits, 1 stop bit, even parity.
    bool StartConverter(ULONG baud);
};
