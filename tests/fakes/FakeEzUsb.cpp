/*
 * Answers a driver's device requests from a 64 KiB memory array. The constructor installs one
 * handler that tells downloads from vendor requests by code and input size, works on Memory and
 * appends a text line to Events. WritesTo parses those lines back, so both must use the same
 * format.
 */
#include "fakes/FakeEzUsb.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string EzUsbHex(unsigned value, int digits)
{
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

} // namespace

TFakeEzUsb::TFakeEzUsb()
{
    Driver.Answer = [this](const TFakeDeviceDriver::TRequest& request, std::vector<Byte>& data, Cardinal& returned) {
        const auto& in = request.In;
        // With ShortReads set the counter is left for the read branch below.
        if (FailRequests > 0 && !ShortReads) {
            --FailRequests;
            return false;
        }
        if (request.Code == AnchorDownload && in.size() == 2) {
            // The low byte comes first: 00 02 means 0x0200. The largest offset, 0xFFFF, still
            // leaves one byte, so the subtraction cannot wrap, and an image running past the end
            // is cut there.
            const std::size_t offset = in[0] | in[1] << 8;
            const std::size_t count = std::min(data.size(), Memory.size() - offset);
            std::copy_n(data.begin(), count, Memory.begin() + std::ptrdiff_t(offset));
            Downloaded = data;
            Events.push_back("download " + std::to_string(data.size()));
            returned = Cardinal(count);
            return true;
        }
        if (request.Code != VendorRequest || in.size() != 9 || in[0] != 0xA0)
            return false;
        const std::size_t address = in[1] | in[2] << 8;
        const std::size_t length = in[5] | in[6] << 8;
        if (address + length > Memory.size())
            return false;
        if (in[7] == 0) {
            if (length != 1)
                return false;
            Memory[address] = in[8];
            Events.push_back(EzUsbHex(unsigned(address), 4) + ":=" + EzUsbHex(in[8], 2));
            returned = 0;
            return true;
        }
        // Logged before the buffer check, so a read into too small a buffer leaves an event too.
        Events.push_back("read " + EzUsbHex(unsigned(address), 4) + "+" + std::to_string(length));
        if (data.size() < length)
            return false;
        std::copy_n(Memory.begin() + std::ptrdiff_t(address), length, data.begin());
        returned = Cardinal(length);
        if (FailRequests > 0) {
            --FailRequests;
            returned = Cardinal(length - 1);
        }
        return true;
    };
}

std::vector<Byte> TFakeEzUsb::WritesTo(Word address) const
{
    // Read and download events start with a word in lower case, so this prefix matches byte writes
    // only.
    const std::string prefix = EzUsbHex(address, 4) + ":=";
    std::vector<Byte> bytes;
    for (const std::string& event : Events)
        if (event.starts_with(prefix))
            bytes.push_back(Byte(std::stoi(event.substr(prefix.size()), nullptr, 16)));
    return bytes;
}
