// A program folder that holds every fake vendor library and control of the
// tests, as an installed program folder holds the makers' libraries, and
// whose COM numbers name lines that do not exist: every device class can be
// placed, set up and run without reaching a real line or card.
#pragma once

#include "shell/ShellFixture.h"
#include "support/DriverBench.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

class TInstalledDevicesFixture : public TShellFixture {
protected:
    // Links every library and control of the fakes into the program folder;
    // the variants that lack an export or name them otherwise are left out.
    void InstallFakeLibraries()
    {
        static const QRegularExpression variant(QStringLiteral("Without|OtherNames"));
        const QString fakes = QDir::cleanPath(QString::fromStdString(FakeLibraryFolder("")));
        QStringList files;
        for (QDirIterator it(fakes, {"*.so"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            files << it.next();
        files.sort();
        for (const QString& file : files)
            if (!QFileInfo(file).path().contains(variant))
                QFile::link(file, Path(QFileInfo(file).fileName()));
    }
    // Every COM number names a line that does not exist.
    void MissingComLines()
    {
        QByteArray ini = "[COM]\r\n";
        for (int n = 1; n <= 256; ++n)
            ini += QByteArray::number(n) + "=" + Path("no-such-line").toUtf8() + "\r\n";
        WriteFile("ComPorts.ini", ini);
    }
};
