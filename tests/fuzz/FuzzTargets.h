// The entries of the fuzz targets in the one replay executable of the normal
// build (the table is written by tests/fuzz/CMakeLists.txt).
#pragma once
#include <cstddef>
#include <cstdint>

struct ZkFuzzTarget {
    const char* name;
    int (*testOneInput)(const std::uint8_t* data, std::size_t size);
    int (*initialize)(int* argc, char*** argv); // null where the target needs no set-up
    int (*writeSeeds)(const char* folder);      // null where the target generates no seeds
};

extern const ZkFuzzTarget ZkFuzzTargets[];
extern const std::size_t ZkFuzzTargetCount;
