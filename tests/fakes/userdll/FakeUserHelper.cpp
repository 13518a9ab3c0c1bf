// A helper library that a user's library (FakeUserLibrary.cpp, FAKE_HELPED)
// loads from beside it: its input count, HELPER_INPUTS, tells which helper
// ran, and it marks its load in the file ZK_USER_LIBRARY_MARKER names.
#include <cstdio>
#include <cstdlib>

namespace {
__attribute__((constructor)) void Loaded()
{
    if (const char* marker = std::getenv("ZK_USER_LIBRARY_MARKER"))
        if (std::FILE* file = std::fopen(marker, "a")) {
            std::fprintf(file, "helper%d;", HELPER_INPUTS);
            std::fclose(file);
        }
}
} // namespace

extern "C" __attribute__((visibility("default"))) int FakeUserHelperInputs()
{
    return HELPER_INPUTS;
}
