#include "platform/LibraryFiles.h"

#include "platform/AnsiText.h"
#include "platform/NamedFile.h"
#include "platform/Paths.h"
#include "platform/VendorLibraries.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <dlfcn.h>
#include <fcntl.h>
#include <gelf.h>
#include <glob.h>
#include <libelf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>

namespace {

// A library's dependencies and its helpers' together stay far below this;
// a file that needs more is not followed further.
constexpr std::size_t MaxLibraryFiles = 64;


std::string Clean(const std::string& path)
{
    return QFile::encodeName(QDir::cleanPath(QFile::decodeName(QByteArray::fromStdString(path)))).toStdString();
}

// The system's own library folders: the loader's defaults and those of its
// configuration (/etc/ld.so.conf with its includes), as they really lie.
const std::set<std::string>& SystemFolders()
{
    static const std::set<std::string> folders = [] {
        std::set<std::string> found;
        const auto add = [&](const std::string& folder) {
            char real[PATH_MAX];
            if (::realpath(folder.c_str(), real))
                found.insert(real);
        };
        for (const char* folder : {"/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib", "/usr/lib", "/lib64",
                                   "/usr/lib64"})
            add(folder);
        std::function<void(const std::string&, int)> read = [&](const std::string& file, int depth) {
            std::ifstream in(file);
            for (std::string line; depth < 8 && std::getline(in, line);) {
                line = std::string(TrimBlanks(line.substr(0, line.find('#'))));
                if (line.starts_with("include")) {
                    glob_t matches{};
                    if (::glob(std::string(TrimBlanks(line.substr(7))).c_str(), 0, nullptr, &matches) == 0)
                        for (std::size_t i = 0; i < matches.gl_pathc; ++i)
                            read(matches.gl_pathv[i], depth + 1);
                    ::globfree(&matches);
                } else if (line.starts_with('/')) {
                    add(line);
                }
            }
        };
        read("/etc/ld.so.conf", 0);
        return found;
    }();
    return folders;
}

bool InSystemFolder(const std::string& folder)
{
    char real[PATH_MAX];
    return ::realpath(folder.c_str(), real) && SystemFolders().contains(real);
}

bool OwnedByUs(const struct stat& status)
{
    return status.st_uid == 0 || status.st_uid == ::geteuid();
}

// Whether what path names, and whatever may yet be made below it, can be
// changed only by this user and root: every folder along its real path is
// theirs, and none that another account may write (a sticky one only
// above a folder of theirs) unless nothing of the path lies in it.
bool OnlyOursAlong(const std::string& path)
{
    std::string existing = Clean(path);
    struct stat status {};
    while (::lstat(existing.c_str(), &status) != 0) {
        if (existing == "/")
            return false;
        existing = existing.substr(0, std::max<std::size_t>(existing.rfind('/'), 1));
    }
    char real[PATH_MAX];
    if (!::realpath(existing.c_str(), real))
        return false;
    const std::string folder = real;
    std::vector<std::string> along{"/"};
    for (std::size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
        along.push_back(folder.substr(0, slash));
        if (slash == std::string::npos)
            break;
    }
    if (folder == "/")
        along.pop_back();
    for (std::size_t i = 0; i < along.size(); ++i) {
        if (::stat(along[i].c_str(), &status) != 0 || !OwnedByUs(status))
            return false;
        if ((status.st_mode & (S_IWGRP | S_IWOTH)) == 0)
            continue;
        // Another account may make names here; only a sticky folder above
        // one of ours keeps ours from being replaced.
        struct stat next {};
        if (i + 1 == along.size() || (status.st_mode & S_ISVTX) == 0 || ::stat(along[i + 1].c_str(), &next) != 0 ||
            !OwnedByUs(next))
            return false;
    }
    return true;
}

// The subfolders the loader tries in every folder it searches.
const char* const LoaderSubFolders[] = {
    "glibc-hwcaps/x86-64-v4", "glibc-hwcaps/x86-64-v3", "glibc-hwcaps/x86-64-v2", "tls", "tls/x86_64",
    "tls/x86_64/x86_64", "tls/x86_64/avx512_1", "tls/avx512_1", "x86_64", "x86_64/x86_64", "x86_64/avx512_1",
    "avx512_1"};

bool SearchedOnlyByUs(const std::string& folder)
{
    if (!OnlyOursAlong(folder))
        return false;
    return std::all_of(std::begin(LoaderSubFolders), std::end(LoaderSubFolders),
                       [&](const char* sub) { return OnlyOursAlong(folder + "/" + sub); });
}

// The user's runtime folder, where only this user may write along the whole
// path; empty when there is none.
std::string PrivateFolder()
{
    for (const QString& candidate :
         {qEnvironmentVariable("XDG_RUNTIME_DIR"), QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)}) {
        if (candidate.isEmpty())
            continue;
        const std::string folder = Clean(QFile::encodeName(candidate).toStdString());
        struct stat status {};
        if (::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
            (status.st_mode & 077) == 0 && OnlyOursAlong(folder))
            return folder;
    }
    return {};
}

// Whether the loader has a library of this name already (which it takes
// for a needed name instead of searching).
bool AlreadyLoaded(const std::string& name)
{
    struct TFind {
        const std::string& Name;
        bool Found = false;
    } find{name};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& f = *static_cast<TFind*>(data);
            const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
            const std::size_t slash = path.rfind('/');
            if (!path.empty() && path.substr(slash == std::string_view::npos ? 0 : slash + 1) == f.Name)
                f.Found = true;
            return f.Found ? 1 : 0;
        },
        &find);
    return find.Found;
}

// A folder the loader searches: one of the file's own ($ORIGIN), which the
// copy finds beside its copy, or a fixed one the copy's loader searches too.
struct TSearchFolder {
    std::string Folder;
    bool Beside = false;
};

// The folders of a search list ("a:$ORIGIN/../lib"); false, with refused
// set to the entry, for one that names no fixed place (relative, empty,
// another token than $ORIGIN).
bool AddSearchFolders(const std::string& list, const std::string& origin, std::vector<TSearchFolder>& folders,
                      std::string& refused)
{
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t colon = std::min(list.find(':', start), list.size());
        std::string entry = list.substr(start, colon - start);
        start = colon + 1;
        bool beside = false;
        for (const char* token : {"${ORIGIN}", "$ORIGIN"}) {
            for (std::size_t at = entry.find(token); at != std::string::npos; at = entry.find(token)) {
                entry.replace(at, std::strlen(token), origin);
                beside = true;
            }
        }
        if (entry.empty() || entry.front() != '/' || entry.find('$') != std::string::npos) {
            refused = list;
            return false;
        }
        folders.push_back({Clean(entry), beside});
    }
    return true;
}

std::string LocalPath(const std::string& stored)
{
    std::string local = LocalFileName(stored);
    if (!local.starts_with('/'))
        local = QFile::encodeName(QDir::currentPath()).toStdString() + "/" + local;
    return Clean(local);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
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

TLibraryFiles ReadLibraryFiles(std::string_view path)
{
    TLibraryFiles result;
    std::vector<TLibraryFile>& files = result.Files;
    for (const std::string& candidate : LibraryFileCandidates(path)) {
        TLibraryFile file{candidate, {}, {}, false};
        if (ReadNamedFile(candidate, MaxDataFileBytes, file.Bytes))
            files.push_back(std::move(file));
    }
    if (PrivateFolder().empty()) {
        result.Refused = QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).toStdString();
        if (result.Refused.empty())
            result.Refused = "XDG_RUNTIME_DIR";
        return result;
    }
    std::vector<TSearchFolder> environment;
    if (const char* list = std::getenv("LD_LIBRARY_PATH"); list && *list &&
        !AddSearchFolders(list, {}, environment, result.Refused))
        return result;
    // The environment's folders are fixed places, searched by the copy too.
    for (TSearchFolder& folder : environment)
        folder.Beside = false;
    std::vector<TElfDynamic> dynamics;
    std::vector<std::size_t> loader(files.size());   // the file that first needed each
    for (std::size_t i = 0; i < files.size(); ++i)
        loader[i] = i;
    std::set<std::string> checked;     // fixed folders found safe
    const auto refuse = [&](const std::string& place) {
        result.Refused = place;
        return result;
    };
    // Each file's needs, then theirs: the list grows while it is walked.
    for (std::size_t i = 0; i < files.size(); ++i) {
        dynamics.push_back(ElfDynamic(files[i].Bytes));
        const TElfDynamic& dynamic = dynamics[i];
        const std::string origin = FolderOf(LocalPath(files[i].Path));
        // Where the loader looks, in its order: RUNPATH after the
        // environment's; else the RPATH of this file and of those that
        // needed it, then the environment's.
        std::vector<TSearchFolder> search;
        if (dynamic.HasRunPath) {
            search = environment;
            if (!AddSearchFolders(dynamic.RunPath, origin, search, result.Refused))
                return result;
        } else {
            for (std::size_t at = i;; at = loader[at]) {
                if (!dynamics[at].RPath.empty() &&
                    !AddSearchFolders(dynamics[at].RPath, FolderOf(LocalPath(files[at].Path)), search, result.Refused))
                    return result;
                if (loader[at] == at)
                    break;
            }
            search.insert(search.end(), environment.begin(), environment.end());
        }
        for (const std::string& name : dynamic.Needed) {
            if (name.find('/') != std::string::npos) {
                // A path of its own: only one of the system's is taken.
                if (!name.starts_with('/') || !InSystemFolder(FolderOf(Clean(name))))
                    return refuse(name);
                continue;
            }
            if (AlreadyLoaded(name))
                continue;
            for (const TSearchFolder& folder : search) {
                if (!folder.Beside && !checked.contains(folder.Folder)) {
                    if (!SearchedOnlyByUs(folder.Folder))
                        return refuse(folder.Folder);
                    checked.insert(folder.Folder);
                }
                const std::string local = folder.Folder + "/" + name;
                struct stat status {};
                if (::stat(local.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
                    continue;
                if (InSystemFolder(folder.Folder))
                    break;
                const AnsiString stored = QStringToAnsi(QFile::decodeName(QByteArray::fromStdString(local)));
                auto found = std::find_if(files.begin(), files.end(),
                                          [&](const TLibraryFile& f) { return LocalPath(f.Path) == local; });
                if (found == files.end()) {
                    if (files.size() >= MaxLibraryFiles)
                        break;
                    TLibraryFile helper{stored, {}, {}, true};
                    if (!ReadNamedFile(QByteArray::fromStdString(local), MaxDataFileBytes, helper.Bytes))
                        break;
                    loader.push_back(i);
                    files.push_back(std::move(helper));
                    found = files.end() - 1;
                }
                const std::size_t index = std::size_t(found - files.begin());
                if (!folder.Beside) {
                    // The copy's loader would search that folder again; only a
                    // copy loaded first under the name it needs is taken there.
                    if (ElfDynamic(found->Bytes).SoName != name)
                        return refuse(local);
                    found->LoadedFirst = true;
                }
                files[i].Needs.push_back(index);
                break;
            }
        }
    }
    for (TLibraryFile& file : files)
        file.Digest = QCryptographicHash::hash(file.Bytes, QCryptographicHash::Sha256).toHex();
    return result;
}

void* LoadLibraryFiles(const TLibraryFiles& library)
{
    const std::vector<TLibraryFile>& files = library.Files;
    const std::string privateFolder = PrivateFolder();
    if (!library.Refused.empty() || privateFolder.empty())
        return nullptr;
    QByteArray helpers;
    for (const TLibraryFile& file : files)
        if (file.Helper)
            helpers += file.Digest + BaseName(file.Path);
    for (std::size_t top = 0; top < files.size(); ++top) {
        const TLibraryFile& main = files[top];
        if (main.Helper)
            continue;
        const QByteArray key = main.Digest + BaseName(main.Path) + '|' + helpers;
        {
            const std::lock_guard lock(loadedMutex);
            if (const auto found = loadedFrom.find(key); found != loadedFrom.end())
                if (void* handle = dlopen(found->second.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD))
                    return handle;
        }
        // A folder of this load inside the user's runtime folder; every file
        // lies in it where its original lies from "/", so a search folder
        // beside a library finds its copy. The copies go once loaded (the
        // loader keeps what it mapped).
        QByteArray root = QByteArray::fromStdString(privateFolder) + "/zentrika-library-XXXXXX";
        if (!::mkdtemp(root.data()))
            return nullptr;
        std::vector<QByteArray> written, made;
        bool ok = true;
        const auto copyOf = [&](const TLibraryFile& file) { return root + QByteArray::fromStdString(LocalPath(file.Path)); };
        const auto write = [&](const TLibraryFile& file) {
            const QByteArray copy = copyOf(file);
            if (std::find(written.begin(), written.end(), copy) != written.end())
                return;
            for (qsizetype slash = copy.indexOf('/', root.size() + 1); slash > 0; slash = copy.indexOf('/', slash + 1)) {
                const QByteArray folder = copy.left(slash);
                if (::mkdir(folder.constData(), 0700) == 0)
                    made.push_back(folder);
            }
            if (WriteNewFile(copy, file.Bytes))
                written.push_back(copy);
            else
                ok = false;
        };
        write(main);
        for (const TLibraryFile& file : files)
            if (file.Helper)
                write(file);
        // Every helper goes first, what it needs before it: a library
        // needed by its name is then the loaded one, wherever the loader
        // would have looked.
        std::vector<void*> first;
        std::vector<bool> visited(files.size(), false);
        std::function<void(std::size_t)> loadNeeds = [&](std::size_t at) {
            visited[at] = true;
            for (const std::size_t need : files[at].Needs)
                if (!visited[need])
                    loadNeeds(need);
            if (files[at].Helper)
                if (void* handle = dlopen(copyOf(files[at]).constData(), RTLD_NOW | RTLD_LOCAL))
                    first.push_back(handle);
        };
        void* handle = nullptr;
        if (ok) {
            loadNeeds(top);
            handle = dlopen(copyOf(main).constData(), RTLD_NOW | RTLD_LOCAL);
        }
        for (void* helper : first)
            dlclose(helper);
        for (const QByteArray& file : written)
            ::unlink(file.constData());
        for (auto folder = made.rbegin(); folder != made.rend(); ++folder)
            ::rmdir(folder->constData());
        ::rmdir(root.constData());
        if (handle) {
            const std::lock_guard lock(loadedMutex);
            loadedFrom[key] = copyOf(main);
            return handle;
        }
    }
    return nullptr;
}

TElfDynamic ElfDynamic(QByteArray bytes)
{
    TElfDynamic dynamic;
    if (elf_version(EV_CURRENT) == EV_NONE)
        return dynamic;
    // The reader works on the bytes it is given: a copy of our own.
    bytes.detach();
    Elf* elf = elf_memory(bytes.data(), std::size_t(bytes.size()));
    if (!elf)
        return dynamic;
    for (Elf_Scn* section = elf_nextscn(elf, nullptr); section; section = elf_nextscn(elf, section)) {
        GElf_Shdr header;
        if (!gelf_getshdr(section, &header) || header.sh_type != SHT_DYNAMIC || header.sh_entsize == 0)
            continue;
        Elf_Data* data = elf_getdata(section, nullptr);
        for (std::size_t i = 0; data && i < header.sh_size / header.sh_entsize; ++i) {
            GElf_Dyn entry;
            if (!gelf_getdyn(data, int(i), &entry) || entry.d_tag == DT_NULL)
                break;
            const char* text = nullptr;
            if (entry.d_tag == DT_NEEDED || entry.d_tag == DT_RPATH || entry.d_tag == DT_RUNPATH ||
                entry.d_tag == DT_SONAME)
                text = elf_strptr(elf, header.sh_link, entry.d_un.d_val);
            if (!text)
                continue;
            switch (entry.d_tag) {
            case DT_NEEDED: dynamic.Needed.emplace_back(text); break;
            case DT_RPATH: dynamic.RPath = text; break;
            case DT_RUNPATH:
                dynamic.RunPath = text;
                dynamic.HasRunPath = true;
                break;
            default: dynamic.SoName = text; break;
            }
        }
    }
    elf_end(elf);
    return dynamic;
}
