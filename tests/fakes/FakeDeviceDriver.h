// A maker's kernel driver in tests: while it lives, the device names of its
// pattern open to it. It logs every open and request and answers through a
// device model the test gives (Answer); without one a request fails.
#pragma once

#include "platform/DeviceIo.h"

#include <functional>
#include <string_view>
#include <vector>

class TFakeDeviceDriver {
public:
    struct TRequest {
        AnsiString Device;
        Cardinal Code;
        std::vector<Byte> In;
        std::vector<Byte> Out;   // the caller's output buffer as the device got it
    };

    explicit TFakeDeviceDriver(std::string_view pattern);
    // Unregisters; the devices it opened are closed.
    ~TFakeDeviceDriver();
    TFakeDeviceDriver(const TFakeDeviceDriver&) = delete;
    TFakeDeviceDriver& operator=(const TFakeDeviceDriver&) = delete;

    // Opens are refused while set.
    bool RefuseOpen = false;
    // The device model: sets the answer (data, which may be of any size) and
    // the reported count; false fails the request.
    std::function<bool(const TRequest& request, std::vector<Byte>& data, Cardinal& returned)> Answer;

    std::vector<AnsiString> Opened;   // device names, in order
    std::vector<TRequest> Requests;
    int OpenDevices = 0;              // opened and not yet closed

private:
    class TDevice;
    Integer Backend;
};
