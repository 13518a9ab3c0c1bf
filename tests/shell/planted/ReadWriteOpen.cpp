// A file opened for reading and writing by the base class's flag, for the
// file-write check to see (shell/RenameSavesTest.cpp); built for it alone,
// never linked.
#include <QFile>
#include <QString>

bool PlantedReadWriteOpen(const QString& name)
{
    QFile file(name);
    return file.open(QIODeviceBase::ReadWrite);
}
