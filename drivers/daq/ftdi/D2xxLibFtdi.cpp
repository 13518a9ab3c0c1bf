/*
 * Returns an empty backend pointer, so callers must test it first.
 */
#include "drivers/daq/ftdi/D2xxLibFtdi.h"

std::unique_ptr<TD2xxBackend> LibFtdiBackend()
{
    return nullptr;
}
