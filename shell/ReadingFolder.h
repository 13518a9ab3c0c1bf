// The folder a file is read in: its data files (pictures, sounds, users'
// libraries ...) are looked up beside it and relative names are taken from
// there, whatever project was open before.
#pragma once

#include "engine/Globals.h"
#include "platform/Paths.h"

#include <QDir>
#include <QString>

// The project folder of a file, as every open and save sets it: without a
// trailing separator (but the root stays "/").
inline AnsiString FolderOf(const AnsiString& fileName)
{
    AnsiString folder = ExtractFilePath(fileName);
    if (folder.size() > 1)
        folder.pop_back();
    return folder;
}

// A project read to its end keeps both; a read that fails and a macro file
// read into the project give both back, and a library read onto the board
// never takes the project folder.
class TReadingFolder {
public:
    TReadingFolder(const AnsiString& folder, bool library)
        : directory_(QDir::currentPath()), projectFolder_(ProjectFolder), library_(library)
    {
        QDir::setCurrent(QtFileName(folder));
        if (!library_)
            ProjectFolder = folder;
    }
    ~TReadingFolder()
    {
        if (kept_)
            return;
        QDir::setCurrent(directory_);
        ProjectFolder = projectFolder_;
    }
    TReadingFolder(const TReadingFolder&) = delete;
    TReadingFolder& operator=(const TReadingFolder&) = delete;

    void Keep() { kept_ = !library_; }

private:
    const QString directory_;
    const AnsiString projectFolder_;
    const bool library_;
    bool kept_ = false;
};
