#include "platform/LibraryFiles.h"

#include "platform/AnsiText.h"
#include "platform/NamedFile.h"
#include "platform/Paths.h"
#include "platform/VendorLibraries.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <dlfcn.h>
#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {

// A library's dependencies and its helpers' together stay far below this;
// a file that names more is not followed further.
constexpr std::size_t MaxLibraryFiles = 64;

// The names of the libraries an ELF file needs (its dynamic section's
// "needed" entries); none for anything else.
std::vector<std::string> NeededNames(QByteArray bytes)
{
    std::vector<std::string> names;
    if (elf_version(EV_CURRENT) == EV_NONE)
        return names;
    // The reader works on the bytes it is given: a copy of our own.
    bytes.detach();
    Elf* elf = elf_memory(bytes.data(), std::size_t(bytes.size()));
    if (!elf)
        return names;
    for (Elf_Scn* section = elf_nextscn(elf, nullptr); section; section = elf_nextscn(elf, section)) {
        GElf_Shdr header;
        if (!gelf_getshdr(section, &header) || header.sh_type != SHT_DYNAMIC || header.sh_entsize == 0)
            continue;
        Elf_Data* data = elf_getdata(section, nullptr);
        for (std::size_t i = 0; data && i < header.sh_size / header.sh_entsize; ++i) {
            GElf_Dyn entry;
            if (!gelf_getdyn(data, int(i), &entry))
                break;
            if (entry.d_tag != DT_NEEDED)
                continue;
            if (const char* name = elf_strptr(elf, header.sh_link, entry.d_un.d_val))
                names.emplace_back(name);
        }
    }
    elf_end(elf);
    return names;
}

bool Listed(const std::vector<TLibraryFile>& files, const std::string& path)
{
    return std::any_of(files.begin(), files.end(), [&](const TLibraryFile& f) { return f.Path == path; });
}

// Writes bytes as a new file; false with errno set.
bool WriteNewFile(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0)
        return false;
    bool ok = true;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (!(n < 0 && errno == EINTR))
            ok = false;
    }
    const int err = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        errno = err;
    return ok;
}

QByteArray BaseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return QFile::encodeName(QtFileName(slash == std::string::npos ? path : path.substr(slash + 1)));
}

// The private copies each library was loaded from, by the digests of its
// own bytes and its helpers': loaded again from the same name, the loader
// gives the library it holds, without looking at the file system.
std::mutex loadedMutex;
std::map<QByteArray, QByteArray> loadedFrom;

} // namespace

std::vector<TLibraryFile> ReadLibraryFiles(std::string_view path)
{
    std::vector<TLibraryFile> files;
    for (const std::string& candidate : LibraryFileCandidates(path)) {
        TLibraryFile file{candidate, {}, {}, false};
        if (ReadNamedFile(candidate, MaxDataFileBytes, file.Bytes))
            files.push_back(std::move(file));
    }
    // Each file's helpers, then theirs: the list grows while it is walked.
    for (std::size_t i = 0; i < files.size() && files.size() < MaxLibraryFiles; ++i) {
        const std::string folder = ExtractFilePath(files[i].Path);
        for (const std::string& name : NeededNames(files[i].Bytes)) {
            if (name.find('/') != std::string::npos || files.size() >= MaxLibraryFiles)
                continue;
            const AnsiString beside = folder + QStringToAnsi(QFile::decodeName(QByteArray::fromStdString(name)));
            if (Listed(files, beside) || !FileExists(beside))
                continue;
            TLibraryFile helper{beside, {}, {}, true};
            if (ReadNamedFile(beside, MaxDataFileBytes, helper.Bytes))
                files.push_back(std::move(helper));
        }
    }
    for (TLibraryFile& file : files)
        file.Digest = QCryptographicHash::hash(file.Bytes, QCryptographicHash::Sha256).toHex();
    return files;
}

void* LoadLibraryFiles(const std::vector<TLibraryFile>& files)
{
    QByteArray helpers;
    for (const TLibraryFile& file : files)
        if (file.Helper)
            helpers += file.Digest + BaseName(file.Path);
    for (const TLibraryFile& library : files) {
        if (library.Helper)
            continue;
        const QByteArray key = library.Digest + BaseName(library.Path) + '|' + helpers;
        {
            const std::lock_guard lock(loadedMutex);
            if (const auto found = loadedFrom.find(key); found != loadedFrom.end())
                if (void* handle = dlopen(found->second.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD))
                    return handle;
        }
        // A folder only this user may enter, made for this load; the copies
        // go once loaded (the loader keeps what it mapped).
        QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/zentrika-library-XXXXXX";
        if (!::mkdtemp(folder.data()))
            return nullptr;
        std::vector<QByteArray> written;
        bool ok = true;
        const auto write = [&](const TLibraryFile& file) {
            const QByteArray copy = folder + '/' + BaseName(file.Path);
            if (std::find(written.begin(), written.end(), copy) != written.end())
                return;
            if (WriteNewFile(copy, file.Bytes))
                written.push_back(copy);
            else
                ok = false;
        };
        write(library);
        for (const TLibraryFile& file : files)
            if (file.Helper)
                write(file);
        const QByteArray copy = folder + '/' + BaseName(library.Path);
        void* handle = ok ? dlopen(copy.constData(), RTLD_NOW | RTLD_LOCAL) : nullptr;
        for (const QByteArray& file : written)
            ::unlink(file.constData());
        ::rmdir(folder.constData());
        if (handle) {
            const std::lock_guard lock(loadedMutex);
            loadedFrom[key] = copy;
            return handle;
        }
    }
    return nullptr;
}
