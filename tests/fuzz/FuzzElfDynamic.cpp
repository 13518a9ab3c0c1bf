// The dynamic segment of a user's library as the loader reads it: the bytes
// of a file whoever made the library wrote. Input: the file's bytes. Any
// bytes are read without a fault; what is read comes from inside the bytes
// (no name longer than the file, no more needed libraries than it could
// hold), a file beyond the bounds of what is read gives nothing else, and
// the same bytes read again give the same answer.
#include "FuzzCheck.h"

#include "platform/LibraryFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TElfDynamic dynamic = ElfDynamic(bytes);
    FUZZ_CHECK(dynamic.Needed.size() <= size);
    for (const std::string& name : dynamic.Needed)
        FUZZ_CHECK(name.size() < size);
    FUZZ_CHECK(dynamic.RPath.size() <= size && dynamic.RunPath.size() <= size && dynamic.SoName.size() <= size);
    FUZZ_CHECK(dynamic.HasRunPath || dynamic.RunPath.empty());
    FUZZ_CHECK(dynamic.Beyond.empty() ||
               (dynamic.Needed.empty() && dynamic.RPath.empty() && dynamic.RunPath.empty() && dynamic.SoName.empty()));
    const TElfDynamic again = ElfDynamic(bytes);
    FUZZ_CHECK(again.Needed == dynamic.Needed && again.RunPath == dynamic.RunPath && again.SoName == dynamic.SoName &&
               again.Beyond == dynamic.Beyond);
    return 0;
}
