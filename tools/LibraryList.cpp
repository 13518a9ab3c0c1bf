/*
 * Reads the list in one forward pass, judging each line by its indentation, brackets and text.
 * Classes go to the library opened last, so order in the file is order in the result. An open
 * TBTHardware block is carried from line to line until an unindented line or the end of the file
 * closes it. A malformed line throws, so the caller never gets a partial list.
 */
#include "tools/LibraryList.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void Refuse(int lineNumber, const char* what)
{
    throw std::runtime_error("line " + std::to_string(lineNumber) + ": " + what);
}

} // namespace

std::vector<TLibraryList> ReadLibraryList(const QString& listFile)
{
    QFile file(listFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read " + listFile.toStdString());
    std::vector<TLibraryList> libraries;
    QTextStream in(&file);
    int lineNumber = 0;
    // The line of a "TBTHardware" whose devices are being read (0: none),
    // and whether it has one yet.
    int hardwareLine = 0;
    bool hardwareHoldsOne = false;
    auto endHardware = [&] {
        if (hardwareLine != 0 && !hardwareHoldsOne)
            Refuse(hardwareLine, "TBTHardware without a device class indented below it");
        hardwareLine = 0;
    };
    while (!in.atEnd()) {
        const QString raw = in.readLine();
        const QString line = raw.trimmed();
        ++lineNumber;
        // Skipped before the indentation test, so an unindented "#" line or a blank one does not
        // end a hardware block.
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Taken from raw because trimming has removed the indentation; raw has a character here,
        // since line is not empty.
        const bool indented = raw.front().isSpace();
        if (!indented)
            endHardware();
        if (line.startsWith('[') && line.endsWith(']')) {
            if (indented)
                Refuse(lineNumber, "a library file is not indented");
            libraries.push_back({line.mid(1, line.size() - 2).trimmed().toStdString(), {}, {}});
            continue;
        }
        if (libraries.empty())
            Refuse(lineNumber, "a class before the first library");
        if (line.contains(' ') || line.contains('\t'))
            Refuse(lineNumber, "one class name a line");
        if (indented && hardwareLine == 0)
            Refuse(lineNumber, "an indented device class below no TBTHardware");
        if (!indented && line == QStringLiteral("TBTHardware")) {
            hardwareLine = lineNumber;
            hardwareHoldsOne = false;
            continue;
        }
        hardwareHoldsOne = hardwareHoldsOne || indented;
        libraries.back().Classes.push_back(line.toStdString());
        // Pushed together with the name, so index i in both vectors means the same class.
        libraries.back().HeldByHardware.push_back(indented);
    }
    // No unindented line follows the last block, so its check runs here.
    endHardware();
    return libraries;
}
