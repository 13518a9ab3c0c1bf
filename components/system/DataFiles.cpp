#include "components/system/DataFiles.h"

#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/RunReport.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <QDir>

namespace {

TRunReport DataFileReport;
const bool DataFileReportResetAdded = AddGlobalsReset([] { DataFileReport.Arm(); });

} // namespace

bool MakeFileFolder(const AnsiString& fileName)
{
    const AnsiString folder = ExtractFilePath(fileName);
    return folder.empty() || QDir().mkpath(QtFileName(ResolvePath(folder)));
}

void ArmDataFileReport()
{
    DataFileReport.Arm();
}

void ReportUnwritableFile(const AnsiString& fileName, const AnsiString& caption, const AnsiString& reason)
{
    DataFileReport.Show(ByLanguage<AnsiString>("Die Datei kann nicht geschrieben werden: "_ansi,
                                               "The file cannot be written: ", "Impossible d'écrire le fichier : "_ansi) +
                            fileName,
                        caption, reason, MB_ICONWARNING);
}
