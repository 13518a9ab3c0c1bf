/*
 * Looks up a printer's node by its one-based number and sends bytes to it with a single write. The
 * table behind PrinterNodes is shared, so a replacement holds for later lookups and writes.
 */
#include "platform/PrinterDevice.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace {

std::vector<AnsiString> PrinterKernelNodes()
{
    return {"/dev/lp0", "/dev/lp1", "/dev/lp2"};
}

std::vector<AnsiString>& PrinterNodes()
{
    static std::vector<AnsiString> nodes = PrinterKernelNodes();
    return nodes;
}

} // namespace

AnsiString PrinterDevicePath(Integer lpt)
{
    const std::vector<AnsiString>& nodes = PrinterNodes();
    // Number 4 stays refused even when a longer table was set.
    if (lpt < 1 || lpt > 3 || lpt > Integer(nodes.size()))
        return {};
    return nodes[std::size_t(lpt - 1)];
}

void SetPrinterDevicePaths(std::vector<AnsiString> paths)
{
    PrinterNodes() = paths.empty() ? PrinterKernelNodes() : std::move(paths);
}

bool WritePrinterDevice(Integer lpt, const TDeviceBytes& bytes)
{
    const AnsiString path = PrinterDevicePath(lpt);
    if (path.empty())
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A short count from the non-blocking write counts as failure.
    const ssize_t written = ::write(fd, bytes.Data(), bytes.Size());
    ::close(fd);
    return written == ssize_t(bytes.Size());
}
