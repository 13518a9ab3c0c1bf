// A component's record read from fuzz bytes, then written and read again:
// from the second round on every round gives the same bytes (a caption taken
// from the type name may lose its line break on the first).
#pragma once

#include "FuzzCheck.h"

#include "engine/Bauteil.h"
#include "platform/Stream.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

inline void CheckComponentRecord(const char* name, Byte version, std::string_view bytes)
{
    const auto make = [name] { return std::unique_ptr<TIOBauteil>(CreateComponent(name)); };
    auto component = make();
    try {
        TMemoryStream stream(std::vector<Byte>(bytes.begin(), bytes.end()));
        TReader reader(stream);
        component->ReadData(stream, reader, version);
    } catch (const EFilerError&) {
        return;
    }
    const auto round = [&make](TIOBauteil& from) {
        TMemoryStream written;
        {
            TWriter writer(written);
            from.WriteData(written, writer);
        }
        auto copy = make();
        TMemoryStream stream(written.Bytes());
        TReader reader(stream);
        copy->ReadData(stream, reader, 46);
        return std::make_pair(written.Bytes(), std::move(copy));
    };
    auto [first, once] = round(*component);
    auto [second, twice] = round(*once);
    auto [third, thrice] = round(*twice);
    FUZZ_CHECK(second == third);
}
