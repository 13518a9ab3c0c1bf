// A program folder of the test's own whose "ComPorts.ini" names the lines
// behind COM numbers (pseudo-terminals, fake lines, missing files). The
// program folder returns to the executable's when it ends.
#pragma once

#include "platform/SysTypes.h"

#include <QTemporaryDir>
#include <initializer_list>
#include <utility>

class TComPortFolder {
public:
    // Throws std::runtime_error when no temporary folder can be made.
    TComPortFolder();
    ~TComPortFolder();
    TComPortFolder(const TComPortFolder&) = delete;
    TComPortFolder& operator=(const TComPortFolder&) = delete;

    void Map(std::initializer_list<std::pair<Integer, AnsiString>> entries);
    // A file name in the folder.
    AnsiString File(const AnsiString& name) const;

private:
    QTemporaryDir dir_;
};
