// A reader of a device's replies takes them as the device's bytes: handing
// it a string, a view or a literal does not compile.
#pragma once

#include "platform/DeviceBytes.h"

#include <string>
#include <string_view>
#include <type_traits>

template <class Reader, class Bytes>
concept ReadsBytes = std::is_invocable_v<Reader, const Bytes&>;
template <class Reader>
concept ReadsOnlyBytes = ReadsBytes<Reader, TDeviceBytes> && !ReadsBytes<Reader, std::string> &&
                         !ReadsBytes<Reader, std::string_view> && !ReadsBytes<Reader, const char*>;
