// The SERAI 8/12 USB interface: eight 12-bit analogue inputs, two inputs on
// port A, three on port B and port C as eight inputs or outputs. Its EZ-USB
// controller's 8051 receives its firmware at every start through the
// general-purpose EZ-USB kernel driver; the firmware then keeps the results in
// the controller's memory, which the driver reads and writes with vendor
// requests at most once per millisecond tick.
#pragma once

#include "hardware/framework/IO_Interface.h"
#include "platform/DeviceIo.h"

#include <array>
#include <string_view>
#include <vector>

// The firmware as Intel-HEX text: [0] for port C as inputs, [1] as outputs.
extern const std::string_view Serai812FirmwareHex[2];

class TSerai812_USB : public TIOInterface {
    ZK_ROW_BASE_CLASS(TSerai812_USB, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer Devices = 9;

    TSerai812_USB();
    explicit TSerai812_USB(const TDeviceRow& row);

    std::vector<AnsiString> FirmwareLines;   // the records of the variant in use
    std::array<Byte, 401> Image{};           // what the records decode to, kept between runs
    std::array<Byte, 41> ReadBuffer{};
    bool PortCOutput = false;
    Integer LastPortC = -1;                  // the port C byte last written; -1 after the start
    Cardinal LastTick = 0;
    TDeviceHandle Handle = InvalidDeviceHandle;

    // Port C's direction with its firmware variant; the box gets the variant
    // at the next start.
    void SetPortCOutput(bool output);

    std::span<const TDeviceField> Fields() const override;
    void getKonfigData() override;
    void applyKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;

private:
    // The vendor request on the controller's memory; false when it failed.
    bool VendorRequest(Word address, Word length, bool fromDevice, Byte data, std::span<Byte> out);
    bool WriteMemoryByte(Word address, Byte b);
    // n bytes into ReadBuffer; false unless all of them came.
    bool ReadMemory(Word address, Word n);
    // Decodes the records into Image and downloads it; false when the records
    // are refused (nothing is downloaded then).
    bool DownloadFirmware();
};

std::vector<const TDeviceRow*> Serai812USBRows();
