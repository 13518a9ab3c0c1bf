/*
 * Makes missing folders for data files and passes write failures to one report object shared by
 * all callers, armed by a global reset and by ArmDataFileReport.
 */
#include "components/system/DataFiles.h"

#include "engine/Globals.h"
#include "engine/RunReport.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"

#include <QDir>

namespace {

TRunReport DataFileReport;
const bool DataFileReportResetAdded = AddGlobalsReset([] { DataFileReport.Arm(); });

} // namespace

bool MakeFileFolder(const AnsiString& fileName)
{
    const AnsiString folder = ExtractFilePath(fileName);
    // A name without a folder part needs nothing made and counts as success.
    return folder.empty() || QDir().mkpath(QtFileName(ResolvePath(folder)));
}

void ArmDataFileReport()
{
    DataFileReport.Arm();
}

void ReportUnwritableFile(const AnsiString& fileName, const AnsiString& caption, const AnsiString& reason)
{
    DataFileReport.Show(QStringToAnsi(UnwritableFileText(QtFileName(fileName))), caption, reason, MB_ICONWARNING);
}
