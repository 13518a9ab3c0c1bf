/*
 * Passes a request to the launcher that was set or, with none set, to the desktop's own handling.
 * That sorts requests in a fixed order: address, print, explore, program, and last an existing
 * file for the desktop's opener. A program started here goes to ShowStartedWindows with its pid,
 * so that its show command takes effect once windows appear.
 */
#include "platform/ShellExecute.h"

#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "platform/StartedWindows.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

TShellLauncher& Launcher()
{
    static TShellLauncher launcher;
    return launcher;
}

bool LooksLikeAddress(const QString& text)
{
    return text.contains(QLatin1String("://")) || text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
}

} // namespace

void SetShellLauncher(TShellLauncher launcher)
{
    Launcher() = std::move(launcher);
}

bool ShellExecute(const TShellRequest& request)
{
    return Launcher() ? Launcher()(request) : DesktopShellExecute(request);
}

bool DesktopShellExecute(const TShellRequest& request)
{
    if (request.File.empty())
        return false;
    const QString file = QtFileName(request.File);
    const QString verb = AnsiToQString(request.Verb).toLower();
    if (LooksLikeAddress(file))
        return QDesktopServices::openUrl(QUrl(file));
    const QFileInfo info(QtFileName(ResolvePath(request.File)));
    if (verb == QLatin1String("print"))
        return info.isFile() && QProcess::startDetached(QStringLiteral("lp"), {info.filePath()});
    if (verb == QLatin1String("explore"))
        return info.exists() && QDesktopServices::openUrl(QUrl::fromLocalFile(info.isDir() ? info.filePath()
                                                                                          : info.path()));
    // A program: given by its path or found on the search path.
    QString program;
    // Folders usually carry the execute bit too, so isFile keeps them for the opener below. A bare
    // name with no such file here is looked up on the search path; one with a slash is not.
    if (info.isFile() && info.isExecutable())
        program = info.filePath();
    else if (!info.exists() && !file.contains(QLatin1Char('/')))
        program = QStandardPaths::findExecutable(file);
    if (!program.isEmpty()) {
        QProcess process;
        process.setProgram(program);
        process.setArguments(QProcess::splitCommand(AnsiToQString(request.Parameters)));
        if (!request.Directory.empty())
            process.setWorkingDirectory(QtFileName(ResolvePath(request.Directory)));
        // The program reads end of file at once instead of sharing this program's input.
        process.setStandardInputFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!process.startDetached(&pid))
            return false;
        ShowStartedWindows(pid, request.ShowCommand);
        return true;
    }
    return info.exists() && QDesktopServices::openUrl(QUrl::fromLocalFile(info.filePath()));
}
