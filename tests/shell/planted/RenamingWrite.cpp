// A file replaced by renaming another over it through the folder's rename,
// for the file-write check to see (shell/RenameSavesTest.cpp); built for it
// alone, never linked.
#include <QDir>
#include <QString>

bool PlantedRenamingWrite(const QString& from, const QString& to)
{
    return QDir().rename(from, to);
}
