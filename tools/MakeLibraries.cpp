// Writes the library file of every category from the list of class names in
// resources/categories.txt, the way the library-building aid of the main
// window does: each class is created by its registered name (a device class
// inside a hardware component), the objects stand on a board that writes no
// element data, and the file is an ordinary library file with empty panel
// records. Library files of the folder that the list no longer names are
// removed, so the folder always matches the list and the registered classes.
//
// Usage: zk_make_libraries <list file> <library folder>
#include "platform/ClassRegistry.h"
#include "project/ProjectFile.h"
#include "tools/LibraryList.h"
#include "tools/ToolStartup.h"

#include <QDir>
#include <QFile>

int main(int argc, char** argv)
{
    return RunTool(argc, argv, argc == 3, "<list file> <library folder>", [argv] {
        const std::vector<TLibraryList> libraries = ReadLibraryList(QString::fromLocal8Bit(argv[1]));
        const QString folder = QString::fromLocal8Bit(argv[2]);
        CreateFolder(folder);
        QStringList listed;
        for (const TLibraryList& library : libraries) {
            WriteLibraryFile(QStringToAnsi(QDir(folder).filePath(QString::fromStdString(library.File))),
                             library.Classes);
            listed << QString::fromStdString(library.File);
        }
        for (const QString& file : QDir(folder).entryList({"*.bib"}, QDir::Files))
            if (!listed.contains(file))
                QFile::remove(QDir(folder).filePath(file));
    });
}
