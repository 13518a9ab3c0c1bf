/*
 * Points the program folder at a temporary directory and writes COM entries to an ini file there.
 */
#include "fakes/ComPortFolder.h"

#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <stdexcept>
#include <string>

TComPortFolder::TComPortFolder()
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary program folder");
    SetProgramFolder(QStringToAnsi(dir_.path()) + "/");
}

TComPortFolder::~TComPortFolder()
{
    // The body runs before dir_ is destroyed, so the program folder stops naming the directory
    // before that is removed.
    SetProgramFolder("");
}

void TComPortFolder::Map(std::initializer_list<std::pair<Integer, AnsiString>> entries)
{
    TIniFile ini(File("ComPorts.ini"));
    for (const auto& [n, path] : entries)
        ini.WriteString("COM", std::to_string(n), path);
}

AnsiString TComPortFolder::File(const AnsiString& name) const
{
    return QStringToAnsi(dir_.path()) + "/" + name;
}
