// The D2XX layer's backend over libftdi1 (and libusb), for the FTDI boards
// on Linux without the maker's library.
#pragma once

#include "drivers/vendors/ftdi/D2xx.h"

#include <memory>

// nullptr when libusb cannot initialise (no USB here): the library missing.
std::unique_ptr<TD2xxBackend> LibFtdiBackend();
