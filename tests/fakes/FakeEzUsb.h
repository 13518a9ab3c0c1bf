// The general-purpose EZ-USB kernel driver in tests, with the controller
// behind it as its memory: vendor requests (0xA0) read and write the memory,
// the download puts an image into it from the offset given. What the driver
// did to the 8051 is kept in order in Events: "7F92:=01" (a byte written),
// "read 0200+16", "download 17".
#pragma once

#include "fakes/FakeDeviceDriver.h"

#include <array>
#include <string>
#include <vector>

class TFakeEzUsb {
public:
    static constexpr Cardinal VendorRequest = 0x222014;
    static constexpr Cardinal AnchorDownload = 0x22206D;

    TFakeEzUsb();

    TFakeDeviceDriver Driver{"\\\\.\\ezusb-*"};
    std::array<Byte, 0x10000> Memory{};
    std::vector<std::string> Events;
    std::vector<Byte> Downloaded;   // the last image
    // The coming requests fail; with ShortReads the coming reads come short
    // instead (the device reports one byte less than asked).
    int FailRequests = 0;
    bool ShortReads = false;

    // The bytes written to one address, in order.
    std::vector<Byte> WritesTo(Word address) const;
};
