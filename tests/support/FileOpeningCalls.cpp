/*
 * Finds calls by running the binutils programs over object files and parsing their text output. nm
 * first narrows the objects to those naming a matching function, readelf then gives the offsets of
 * the relocations against such functions in code sections, and addr2line turns these offsets into
 * source places. One pattern of mangled names decides in both the first and the second pass what
 * counts. A tool that does not start or that fails raises an exception, so a broken run cannot
 * pass for an empty result.
 */
#include "support/FileOpeningCalls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <map>
#include <set>
#include <stdexcept>

namespace {

// The functions that open a file (for writing among others), create,
// replace, rename or link one, or truncate one by its name.
const QRegularExpression& OpeningFunction()
{
    // Matched against the whole symbol, so "open" does not take in "opendir" or "popen". A symbol
    // carries no open mode, so fopen for reading matches too. Mangled names hold the length of
    // each part: 2[01] covers setStandardErrorFile with 20 letters and setStandardOutputFile with
    // 21, and C[12] covers both constructor variants.
    static const QRegularExpression functions(QStringLiteral(
        "^(?:"
        // The system's, fortified forms included.
        "open|open64|openat|openat64|__open_2|__open64_2|__openat_2|__openat64_2|creat|creat64|"
        "fopen|fopen64|freopen|freopen64|fdopen|rename|renameat|renameat2|link|linkat|symlink|symlinkat|"
        "truncate|truncate64|mkstemp|mkstemp64|mkstemps|mkostemp|mkostemp64|mkostemps|tmpfile|tmpfile64|"
        // Qt's files, their writers and settings, and a program's output sent to a file.
        "_ZN5QFileC[12]E.*|_ZN5QFile(?:4open|4copy|6rename|4link|6resize)E.*|_ZN11QFileDevice6resizeE.*|"
        "_ZN9QSaveFile.*|_ZN14QTemporaryFile.*|_ZN9QLockFile.*|_ZN9QSettingsC[12]E.*|"
        "_ZN4QDir6renameE.*|_ZN8QProcess2[01]setStandard(?:Output|Error)FileE.*|"
        "_ZNK6QImage4saveE.*|_ZNK7QPixmap4saveE.*|_ZN12QImageWriter.*|_ZN10QPdfWriterC[12]E.*|"
        "_ZN19QTextDocumentWriter.*|_ZN8QPicture4saveE.*|_ZN13QSvgGenerator11setFileNameE.*|"
        "_ZN8QPrinter17setOutputFileNameE.*|"
        // The C++ library's file streams and file system.
        "_ZNSt14basic_ofstream.*|_ZNSt13basic_fstream.*|_ZNSt13basic_filebuf.*4open.*|"
        "_ZNSt10filesystem.*(?:copy|rename|resize_file|create_symlink|create_hard_link|create_directory_symlink).*|"
        // The program's own file stream.
        "_ZN11TFileStreamC[12]E.*"
        ")$"));
    return functions;
}

QString Run(const QString& program, const QStringList& arguments, const QString& folder = {})
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    // Keeps the error output apart, so that warnings do not mix with the lines the callers parse
    // and the text is there for the exception below.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        throw std::runtime_error(program.toStdString() + " does not start");
    QByteArray output;
    // Reads while the program runs, with no time limit; the read after the loop takes what arrived
    // as it ended.
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(-1);
        output += process.readAllStandardOutput();
    }
    output += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed: " + process.readAllStandardError().toStdString());
    return QString::fromUtf8(output);
}

// The objects that name an opening function at all (called or defined).
std::set<QString> NamingObjects(const QStringList& objects)
{
    std::set<QString> naming;
    // Hands nm at most 100 objects a run, which bounds the command line: 250 objects make runs of
    // 100, 100 and 50.
    for (qsizetype first = 0; first < objects.size(); first += 100) {
        // -A puts the object's path and a colon before each symbol, which tells the objects of one
        // run apart.
        QStringList arguments{QStringLiteral("-A")};
        arguments += objects.mid(first, 100);
        for (const QString& line : Run(QStringLiteral("nm"), arguments).split(u'\n', Qt::SkipEmptyParts)) {
            const qsizetype colon = line.indexOf(u':');
            // The symbol name is the last word of the line, whether or not an address stands
            // before its type letter.
            const qsizetype blank = line.lastIndexOf(u' ');
            if (colon > 0 && blank > colon && OpeningFunction().match(line.mid(blank + 1)).hasMatch())
                naming.insert(line.left(colon));
        }
    }
    return naming;
}

} // namespace

QStringList ObjectsListedIn(const QString& listFile)
{
    QFile list(listFile);
    if (!list.open(QIODevice::ReadOnly))
        throw std::runtime_error("no list of objects at " + listFile.toStdString());
    QStringList objects;
    for (const QByteArray& line : list.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            objects.push_back(QString::fromUtf8(line.trimmed()));
    return objects;
}

std::vector<TFileOpeningCall> FileOpeningCalls(const QStringList& objects, const QString& sourceTree)
{
    const QDir tree(sourceTree);
    std::vector<TFileOpeningCall> calls;
    for (const QString& object : NamingObjects(objects)) {
        // The calls of each code section: its offsets and the functions called there.
        std::map<QString, std::vector<std::pair<QString, QString>>> bySection;
        QString section;
        for (const QString& line : Run(QStringLiteral("readelf"), {QStringLiteral("-rW"), object}).split(u'\n')) {
            // Captures the section the relocations apply to: '.rela.text.foo' gives ".text.foo".
            // It holds for the lines that follow, until the next such heading.
            static const QRegularExpression header(QStringLiteral("^Relocation section '\\.rela?(\\.[^']*)'"));
            if (const QRegularExpressionMatch match = header.match(line); match.hasMatch()) {
                section = match.captured(1);
                continue;
            }
            // Relocations of data and debug sections are passed over, so a function's address in a
            // table is not reported.
            if (!section.startsWith(QStringLiteral(".text")))
                continue;
            // The columns are offset, info, type, symbol value and symbol name, so the name is
            // field 4. The type is not looked at: code that merely takes a function's address
            // counts as a call.
            const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
            if (fields.size() >= 5 && OpeningFunction().match(fields[4]).hasMatch())
                bySection[section].emplace_back(QStringLiteral("0x") + fields[0], fields[4]);
        }
        for (const auto& [code, found] : bySection) {
            // -j makes the offsets relative to the code section, as readelf gives them; -i adds
            // the callers of inlined code, and -a prints the address before each answer, which
            // marks where the next one begins.
            QStringList arguments{QStringLiteral("-e"), object, QStringLiteral("-j"), code, QStringLiteral("-i"),
                                  QStringLiteral("-a")};
            for (const auto& [offset, function] : found)
                arguments.push_back(offset);
            // Each offset, then its place, then the places it is inlined into.
            std::vector<QStringList> places;
            for (const QString& line : Run(QStringLiteral("addr2line"), arguments).split(u'\n', Qt::SkipEmptyParts)) {
                if (line.startsWith(QStringLiteral("0x")))
                    places.emplace_back();
                else if (!places.empty())
                    places.back().push_back(line.trimmed());
            }
            // Answers come in the order of the offsets asked for, so places[i] belongs to
            // found[i].
            for (std::size_t i = 0; i < found.size(); ++i) {
                TFileOpeningCall call{object, 0, found[i].second};
                for (const QString& place : i < places.size() ? places[i] : QStringList{}) {
                    static const QRegularExpression fileLine(QStringLiteral("^(.+):(\\d+)"));
                    const QRegularExpressionMatch match = fileLine.match(place);
                    if (!match.hasMatch() || match.captured(1).startsWith(u'?'))
                        continue;
                    const QString path = QDir::cleanPath(tree.absoluteFilePath(match.captured(1)));
                    const QString relative = tree.relativeFilePath(path);
                    // Leaves out system and library headers outside the tree, and names with no
                    // file behind them; the search then goes on to the next caller outwards.
                    if (relative.startsWith(QStringLiteral("..")) || QFileInfo(relative).isAbsolute() ||
                        !QFileInfo::exists(path))
                        continue;
                    call.Source = relative;
                    call.Line = match.captured(2).toInt();
                    // Places run from the innermost function outwards, so the first one accepted
                    // is the closest to the call.
                    break;
                }
                calls.push_back(call);
            }
        }
    }
    return calls;
}
