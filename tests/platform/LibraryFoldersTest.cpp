// The library path the program runs with keeps the folders the loader takes
// as they are named (absolute ones, the program's own folder by $ORIGIN) and
// drops every entry the loader would take from the working folder, an opened
// project's: an empty or relative one, and one that only begins like $ORIGIN
// (the loader takes "$ORIGINX" as a relative folder of that name).
#include "platform/LibraryFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(LibraryFoldersTest, OnlyFoldersTheLoaderTakesAsNamedStay)
{
    const struct {
        const char* Given;
        const char* Kept;
    } cases[] = {
        {"/usr/lib:/opt/x/lib", "/usr/lib:/opt/x/lib"},
        {":/usr/lib", "/usr/lib"},
        {"/usr/lib::", "/usr/lib"},
        {".;lib;/opt/lib", "/opt/lib"},
        {"$ORIGIN/lib:$ORIGIN:${ORIGIN}/../lib", "$ORIGIN/lib:$ORIGIN:${ORIGIN}/../lib"},
        {"$ORIGINX:/usr/lib", "/usr/lib"},
        {"$ORIGIN_/lib", ""},
        {"$ORIGIN1", ""},
        {"${ORIGIN}x/lib", "${ORIGIN}x/lib"},
        {"${ORIGIN", ""},
        {"$LIB:${PLATFORM}/x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Given);
        EXPECT_EQ(FixedLibraryFolders(c.Given), c.Kept);
    }
}

} // namespace
