// What the tests of the maker's USB modules share: their rows registered and
// the bytes a fake library logged read back.
#pragma once

#include "drivers/vendors/QuorinFamilies.h"
#include "engine/AnsiLiteral.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TCalls = std::vector<std::string>;

// The device index row's caption.
inline const AnsiString DeviceIndexRow = "Gerät"_ansi;

class QuorinTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(QuorinDeviceRows()); }
};

// The argument after the last comma of a logged call, "F(1,2,0A0B)": "0A0B".
inline std::string LastArgument(const std::string& call)
{
    const std::size_t comma = call.rfind(',');
    const std::size_t close = call.rfind(')');
    return comma == std::string::npos ? std::string() : call.substr(comma + 1, close - comma - 1);
}

// Hex digits as the fake logs them back into bytes.
inline std::vector<Byte> LoggedBytes(const std::string& hex)
{
    std::vector<Byte> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(Byte(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}
