// A file truncated through the system's open, for the file-write check to
// see (shell/RenameSavesTest.cpp); built for it alone, never linked.
#include <fcntl.h>
#include <unistd.h>

bool PlantedPosixWrite(const char* name)
{
    const int file = ::open(name, O_WRONLY | O_TRUNC);
    return file >= 0 && ::close(file) == 0;
}
