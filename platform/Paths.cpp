/*
 * Turns names kept as Windows-style AnsiStrings into names the Linux file system finds, and takes
 * such names apart. Lookups convert the separators, decode to QString and go through
 * ResolveQtPath, which corrects letter case one folder at a time. The Extract functions and
 * ChangeFileExt work on the text alone and touch no disk. The program folder is shared state: an
 * override that is used while it is not empty. The free-name functions build on FileExists, so a
 * name differing only in case counts as taken.
 */
#include "platform/Paths.h"

#include "platform/AnsiText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace {

AnsiString& ProgramFolderOverride()
{
    static AnsiString folder;
    return folder;
}

AnsiString ExecutableFolder()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "./";
    // The link's target is bytes in the file system's encoding, hence decodeName before the
    // conversion to AnsiString. The root folder already ends in "/" and gets no second one.
    const QString folder = QFile::decodeName(QByteArray::fromStdString(exe.parent_path().native()));
    return QStringToAnsi(folder.endsWith(u'/') ? folder : folder + u'/');
}

constexpr std::string_view PathDelimiters = "\\/:";
// The separators are included so that a point in a folder's name is not taken for an extension: in
// "a.b\c" the last delimiter is "\", so there is none.
constexpr std::string_view ExtensionDelimiters = ".\\/:";

// Walks the parts from the left, each looked up in the folder resolved so far. With "/data/Set" on
// disk and no x.ini in it, "/Data/SET/x.ini" becomes "/data/Set/x.ini".
QString ResolveQtPath(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QStringList parts = path.split(u'/');
    QStringList resolved;
    bool found = true;
    for (const QString& part : parts) {
        // Empty parts come from a leading or doubled "/" and must stay, or the join at the end
        // would lose the root. After a part that was not found there is no folder left to search.
        if (!found || part.isEmpty() || part == u"." || part == u"..") {
            resolved << part;
            continue;
        }
        // An absolute name starts with an empty part, so `base` is "" for
        // the root folder as well as before the first relative part.
        const QString base = resolved.join(u'/');
        const QString folder = resolved.isEmpty() ? QStringLiteral(".") : base.isEmpty() ? QStringLiteral("/") : base;
        const QString exact = resolved.isEmpty() ? part : base + u'/' + part;
        // The exact spelling goes before another that differs only in case.
        if (QFileInfo::exists(exact)) {
            resolved << part;
            continue;
        }
        const QStringList entries = QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        QString match;
        for (const QString& entry : entries) {
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        }
        found = !match.isEmpty();
        resolved << (found ? match : part);
    }
    return resolved.join(u'/');
}

}   // namespace

AnsiString ProgramFolder()
{
    const AnsiString& folder = ProgramFolderOverride();
    return folder.empty() ? ExecutableFolder() : folder;
}

AnsiString ProgramFileName()
{
    return QStringToAnsi(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

void SetProgramFolder(std::string_view folder)
{
    AnsiString value = UnixPathName(folder);
    // An empty name gets no "/", since empty is what makes ProgramFolder fall back to the
    // executable's folder.
    if (!value.empty() && value.back() != '/')
        value.push_back('/');
    ProgramFolderOverride() = value;
}

AnsiString UnixPathName(std::string_view name)
{
    AnsiString result(name);
    for (char& c : result)
        if (c == '\\')
            c = '/';
    return result;
}

QString QtFileName(std::string_view name)
{
    return AnsiToQString(UnixPathName(name));
}

// Does not look up letter case: a name that may be spelled differently on disk must go through
// ResolvePath first.
std::string LocalFileName(std::string_view name)
{
    return QFile::encodeName(QtFileName(name)).toStdString();
}

AnsiString ResolvePath(std::string_view name)
{
    return QStringToAnsi(ResolveQtPath(QtFileName(name)));
}

bool FileExists(std::string_view name)
{
    return !name.empty() && QFileInfo(ResolveQtPath(QtFileName(name))).isFile();
}

bool DirectoryExists(std::string_view name)
{
    return !name.empty() && QFileInfo(ResolveQtPath(QtFileName(name))).isDir();
}

AnsiString ExtractFileName(std::string_view name)
{
    const std::size_t i = name.find_last_of(PathDelimiters);
    return AnsiString(i == std::string_view::npos ? name : name.substr(i + 1));
}

// "C:a.txt" gives "C:", and a name without a separator gives an empty path, so path and file name
// joined always make the original.
AnsiString ExtractFilePath(std::string_view name)
{
    const std::size_t i = name.find_last_of(PathDelimiters);
    return AnsiString(i == std::string_view::npos ? std::string_view() : name.substr(0, i + 1));
}

AnsiString ExtractFileExt(std::string_view name)
{
    const std::size_t i = name.find_last_of(ExtensionDelimiters);
    if (i == std::string_view::npos || name[i] != '.')
        return AnsiString();
    return AnsiString(name.substr(i));
}

// The extension brings its own point: "x.tar.gz" with ".zip" becomes "x.tar.zip". Without an
// extension the new one is appended, and an empty one just removes the old.
AnsiString ChangeFileExt(std::string_view name, std::string_view extension)
{
    std::size_t i = name.find_last_of(ExtensionDelimiters);
    if (i == std::string_view::npos || name[i] != '.')
        i = name.size();
    return AnsiString(name.substr(0, i)) + AnsiString(extension);
}

AnsiString NextFreeFileName(const std::function<AnsiString(Integer)>& name,
                            const std::function<bool(const AnsiString&)>& create)
{
    AnsiString candidate;
    for (Integer k = 1; k < 1'000'000; ++k) {
        candidate = name(k);
        if (FileExists(candidate))
            continue;
        // A failed create with a file now at the name means another program took it, so the search
        // goes on; with no file there, further numbers would hardly help.
        if (!create || create(candidate) || !FileExists(candidate))
            return candidate;
    }
    return candidate;
}

// Only looks and reserves nothing, as no create is passed. The number goes between stem and
// extension: "Plot.JPG", then "Plot (2).JPG".
AnsiString FreeFileName(const AnsiString& fileName)
{
    const AnsiString extension = ExtractFileExt(fileName);
    const AnsiString stem = fileName.substr(0, fileName.size() - extension.size());
    return NextFreeFileName(
        [&](Integer k) { return k == 1 ? fileName : stem + " (" + std::to_string(k) + ")" + extension; });
}
