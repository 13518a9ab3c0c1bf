// The list of the library files of the categories and the classes each
// holds, in palette order, as resources/categories.txt gives it.
#pragma once

#include "platform/AnsiText.h"

#include <QString>

#include <vector>

struct TLibraryList {
    AnsiString File;
    // Registered class names; a device class stands for the hardware
    // component that holds it.
    std::vector<AnsiString> Classes;
    std::vector<bool> HeldByHardware;
};

// "[file.bib]" starts a library; every other line that is not empty and
// does not start with "#" names one class of the library above it. A line
// "TBTHardware" names the hardware component: the lines indented below it
// name the device classes it holds, one library entry each. A malformed
// line throws std::runtime_error naming its number.
std::vector<TLibraryList> ReadLibraryList(const QString& listFile);
