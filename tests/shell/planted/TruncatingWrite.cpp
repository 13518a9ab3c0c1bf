// A file written by truncating it through QFile's flags, for the file-write
// check to see (shell/RenameSavesTest.cpp); built for it alone, never linked.
#include <QFile>
#include <QString>

bool PlantedTruncatingWrite(const QString& name)
{
    QFile file(name);
    return file.open(QFile::WriteOnly | QFile::Truncate) && file.write("x", 1) == 1;
}
