// The data files the system components write (the recorder's lines, the
// byte writer's bytes, the sampler's copies): the folder a file goes to is
// made when it is missing, and a file that cannot be written is reported
// once per run, after the step, under the component's caption. Each writing
// component arms the report again at its start.
#pragma once

#include "platform/SysTypes.h"

// The folder of fileName made when it is missing; false when it cannot be.
bool MakeFileFolder(const AnsiString& fileName);
void ArmDataFileReport();
// "The file cannot be written: <name>", the reason under it.
void ReportUnwritableFile(const AnsiString& fileName, const AnsiString& caption, const AnsiString& reason);
