// A file truncated by a program's output sent to it, for the file-write
// check to see (shell/RenameSavesTest.cpp); built for it alone, never linked.
#include <QProcess>
#include <QString>

void PlantedRedirectedWrite(QProcess& tool, const QString& name)
{
    tool.setStandardOutputFile(name);
}
