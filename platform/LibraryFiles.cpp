#include "platform/LibraryFiles.h"

#include "platform/AnsiText.h"
#include "platform/NamedFile.h"
#include "platform/Paths.h"
#include "platform/RuntimeFolder.h"
#include "platform/VendorLibraries.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <dlfcn.h>
#include <fcntl.h>
#include <gelf.h>
#include <glob.h>
#include <libelf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace {

// A library's dependencies and its helpers' together stay far below this;
// a file that needs more is not followed further.
constexpr std::size_t MaxLibraryFiles = 64;

// The folders looked into for the needed libraries, each look and each
// folder checked counting: far more than any library's, and within it the
// looks take well under a second.
constexpr std::size_t MaxSearchWork = std::size_t(1) << 16;

// Bounds of what is read of one file; no library the loader takes comes
// near them, and within them a file is read in a few milliseconds.
constexpr std::size_t MaxProgramHeaders = 256;
constexpr std::size_t MaxDynamicEntries = 4096;
constexpr std::size_t MaxNeeded = 256;
constexpr std::size_t MaxDynamicText = PATH_MAX;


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

// The subfolders the loader may try in every folder it searches, before the
// folder itself: its hardware-capability folders, and the legacy ones that
// join "tls", the processor's platform name (the kernel's, or "haswell" or
// "xeon_phi" the loader gives some processors) and the capability names.
// Which of them it tries depends on the processor, so every one counts.
const std::vector<std::string>& LoaderSubFolders()
{
    static const std::vector<std::string> folders = [] {
        std::vector<std::string> found{"glibc-hwcaps/x86-64-v4", "glibc-hwcaps/x86-64-v3", "glibc-hwcaps/x86-64-v2"};
        for (const char* tls : {"tls/", ""})
            for (const char* platform : {"haswell/", "xeon_phi/", "x86_64/", ""})
                for (const char* capabilities : {"x86_64/avx512_1/", "avx512_1/x86_64/", "x86_64/", "avx512_1/", ""}) {
                    const std::string folder = std::string(tls) + platform + capabilities;
                    if (!folder.empty() && std::find(found.begin(), found.end(), folder.substr(0, folder.size() - 1)) == found.end())
                        found.push_back(folder.substr(0, folder.size() - 1));
                }
        return found;
    }();
    return folders;
}

bool SearchedOnlyByUs(const std::string& folder)
{
    if (!OnlyOursAlong(folder))
        return false;
    return std::all_of(LoaderSubFolders().begin(), LoaderSubFolders().end(),
                       [&](const std::string& sub) { return OnlyOursAlong(folder + "/" + sub); });
}

// The refusal of a file beyond the bytes read in all of a library's files.
std::string BytesBound()
{
    return "bytes > " + std::to_string(MaxDataFileBytes);
}

// The user's runtime folder, where only this user may write along the whole
// path; empty when there is none.
std::string PrivateFolder()
{
    const std::string folder = Clean(QFile::encodeName(UserRuntimeFolder()).toStdString());
    return !folder.empty() && OnlyOursAlong(folder) ? folder : std::string();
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

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Where each load's copies lie: a folder of this name made in the private
// folder (its X's made unique).
constexpr const char* CopyFolderName = "/zentrika-library-XXXXXX";

// The entry of a search list with every $ORIGIN and ${ORIGIN} replaced by
// the origin; false when it has none.
bool ReplaceOrigin(std::string& entry, const std::string& origin)
{
    bool replaced = false;
    for (std::size_t at = 0; at < entry.size(); ++at) {
        for (const std::string_view token : {std::string_view("${ORIGIN}"), std::string_view("$ORIGIN")}) {
            if (entry.compare(at, token.size(), token) != 0)
                continue;
            entry.replace(at, token.size(), origin);
            at += origin.size();
            replaced = true;
            break;
        }
    }
    return replaced;
}

// The components of a path, in order.
std::deque<std::string> Components(const std::string& path)
{
    std::deque<std::string> components;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        components.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return components;
}

// Where the kernel leads an absolute path when the loader opens a file in
// it: each name looked up in the folder the names before led to, a link
// read and followed from there, ".." the parent of that; a part that does
// not exist (yet) as it is written. ours is false when another account may
// change a step of the way: a name looked up in a folder not the user's or
// root's, or one that others may write (in a sticky one, unless the name
// is there and the user's or root's).
std::string FollowPath(const std::string& path, bool& ours)
{
    constexpr int MaxLinks = 40;   // as the kernel
    std::deque<std::string> rest = Components(path);
    std::string at = "/";
    for (int links = 0; !rest.empty();) {
        const std::string name = rest.front();
        rest.pop_front();
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            at = FolderOf(at);
            continue;
        }
        const std::string next = (at == "/" ? "" : at) + "/" + name;
        struct stat folder {}, entry {};
        const bool exists = ::lstat(next.c_str(), &entry) == 0;
        if (::stat(at.c_str(), &folder) == 0 &&
            !(OwnedByUs(folder) && ((folder.st_mode & (S_IWGRP | S_IWOTH)) == 0 ||
                                    ((folder.st_mode & S_ISVTX) != 0 && exists && OwnedByUs(entry)))))
            ours = false;
        char target[PATH_MAX];
        const ssize_t length =
            exists && S_ISLNK(entry.st_mode) && links++ < MaxLinks ? ::readlink(next.c_str(), target, sizeof target) : -1;
        if (length <= 0 || length >= ssize_t(sizeof target)) {
            at = next;
            continue;
        }
        const std::deque<std::string> followed = Components(std::string(target, std::size_t(length)));
        rest.insert(rest.begin(), followed.begin(), followed.end());
        if (target[0] == '/')
            at = "/";
    }
    return at;
}

// A folder the loader searches: one of the file's own ($ORIGIN), which the
// copy finds beside its copy, or a fixed one the copy's loader searches too,
// and whether the way there is the user's or root's only.
struct TSearchFolder {
    std::string Folder;
    bool Beside = false;
    bool WayOurs = true;
};

// The folders of a search list ("a:$ORIGIN/../lib"), split at any of the
// separators as the loader splits it; false, with refused set to the list,
// for an entry that names no fixed place (relative, empty, another token
// than $ORIGIN). With a copy's folder, an $ORIGIN entry is where it leads
// from the file's copy in that folder: beside the copy while it stays in
// the folder, else a fixed place.
bool AddSearchFolders(const std::string& list, const char* separators, const std::string& origin,
                      const std::string& copyFolder, std::vector<TSearchFolder>& folders, std::string& refused)
{
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find_first_of(separators, start), list.size());
        const std::string entry = list.substr(start, end - start);
        start = end + 1;
        std::string original = entry;
        const bool hasOrigin = ReplaceOrigin(original, origin);
        if (original.empty() || original.front() != '/' || original.find('$') != std::string::npos) {
            refused = list;
            return false;
        }
        TSearchFolder folder;
        std::string copy = entry;
        if (hasOrigin && !copyFolder.empty() && ReplaceOrigin(copy, copyFolder + origin)) {
            folder.Folder = FollowPath(copy, folder.WayOurs);
            if (folder.Folder.starts_with(copyFolder + "/") || folder.Folder == copyFolder)
                folder = {Clean(original), true};
        } else {
            folder.Folder = FollowPath(original, folder.WayOurs);
        }
        folders.push_back(std::move(folder));
    }
    return true;
}

// The folder of the program's own file, the $ORIGIN of the environment's
// search list.
std::string ProgramOrigin()
{
    char real[PATH_MAX];
    return ::realpath("/proc/self/exe", real) ? FolderOf(real) : std::string();
}

std::string LocalPath(const std::string& stored)
{
    std::string local = LocalFileName(stored);
    if (!local.starts_with('/'))
        local = QFile::encodeName(QDir::currentPath()).toStdString() + "/" + local;
    return Clean(local);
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

// The bytes of the file the loader maps at an address: from there to the
// end of the file's part of the last loaded segment holding it (a later
// segment is mapped over an earlier one); empty when none holds it.
std::string_view Mapped(const std::vector<GElf_Phdr>& loads, const QByteArray& bytes, GElf_Addr address)
{
    const auto size = GElf_Off(bytes.size());
    for (auto load = loads.rbegin(); load != loads.rend(); ++load) {
        if (address < load->p_vaddr || address - load->p_vaddr >= load->p_filesz || load->p_offset > size)
            continue;
        const GElf_Off end = load->p_offset + std::min<GElf_Off>(load->p_filesz, size - load->p_offset);
        const GElf_Off offset = load->p_offset + (address - load->p_vaddr);
        return offset < end ? std::string_view(bytes.constData() + offset, end - offset) : std::string_view();
    }
    return {};
}

// The dynamic segment as the loader reads it: found by the program headers,
// read from where the segment holding it is mapped, up to its first null
// entry; each text from the string table it names, up to its first null
// byte. A table or a text whose end is not in that segment's file part is
// not read: what the loader finds after it is not certain.
void ReadDynamicSegment(Elf* elf, const QByteArray& bytes, TElfDynamic& dynamic)
{
    std::size_t count = 0;
    GElf_Ehdr elfHeader;
    if (elf_getphdrnum(elf, &count) != 0 || !gelf_getehdr(elf, &elfHeader))
        return;
    // The loader takes e_phnum as it stands; the reader would take a count
    // of PN_XNUM from the first section's header, and so other headers.
    if (elfHeader.e_phnum == PN_XNUM || count != elfHeader.e_phnum) {
        dynamic.Beyond = "e_phnum";
        return;
    }
    if (count > MaxProgramHeaders) {
        dynamic.Beyond = "e_phnum > " + std::to_string(MaxProgramHeaders);
        return;
    }
    std::vector<GElf_Phdr> loads;
    std::optional<GElf_Phdr> segment;
    for (std::size_t i = 0; i < count; ++i) {
        GElf_Phdr header;
        if (!gelf_getphdr(elf, int(i), &header))
            return;
        if (header.p_type == PT_LOAD)
            loads.push_back(header);
        if (header.p_type != PT_DYNAMIC)
            continue;
        if (segment) {
            dynamic.Beyond = "PT_DYNAMIC > 1";
            return;
        }
        segment = header;
    }
    const std::size_t entrySize = gelf_fsize(elf, ELF_T_DYN, 1, EV_CURRENT);
    if (!segment || entrySize == 0)
        return;
    const std::string_view table = Mapped(loads, bytes, segment->p_vaddr);
    const std::size_t entries = std::min(table.size() / entrySize, MaxDynamicEntries + 1);
    Elf_Data* data = entries == 0 ? nullptr
                                  : elf_getdata_rawchunk(elf, int64_t(table.data() - bytes.constData()),
                                                         entries * entrySize, ELF_T_DYN);
    std::vector<std::pair<GElf_Sxword, GElf_Addr>> texts;   // tag, offset in the string table
    GElf_Addr strings = 0;
    bool ended = false;
    for (std::size_t i = 0; data && i < entries; ++i) {
        GElf_Dyn entry;
        if (!gelf_getdyn(data, int(i), &entry))
            return;
        if (entry.d_tag == DT_NULL) {
            ended = true;
            break;
        }
        if (i == MaxDynamicEntries)
            break;
        if (entry.d_tag == DT_STRTAB)
            strings = entry.d_un.d_ptr;
        else if (entry.d_tag == DT_NEEDED || entry.d_tag == DT_RPATH || entry.d_tag == DT_RUNPATH ||
                 entry.d_tag == DT_SONAME)
            texts.emplace_back(entry.d_tag, entry.d_un.d_val);
    }
    if (!ended) {
        dynamic.Beyond = entries > MaxDynamicEntries ? "DT_NULL > " + std::to_string(MaxDynamicEntries) : "DT_NULL";
        return;
    }
    if (std::count_if(texts.begin(), texts.end(), [](const auto& text) { return text.first == DT_NEEDED; }) >
        std::ptrdiff_t(MaxNeeded)) {
        dynamic.Beyond = "DT_NEEDED > " + std::to_string(MaxNeeded);
        return;
    }
    for (const auto& [tag, offset] : texts) {
        const std::string_view mapped = Mapped(loads, bytes, strings + offset);
        const std::string_view text = mapped.substr(0, mapped.find('\0'));
        if (text.size() > MaxDynamicText || text.size() == mapped.size()) {
            dynamic = {};
            dynamic.Beyond = text.size() > MaxDynamicText ? "strlen > " + std::to_string(MaxDynamicText) : "DT_STRTAB";
            return;
        }
        if (tag == DT_RUNPATH)
            dynamic.HasRunPath = true;   // even an empty one: the RPATH is not searched then
        if (text.empty())
            continue;
        switch (tag) {
        case DT_NEEDED: dynamic.Needed.emplace_back(text); break;
        case DT_RPATH: dynamic.RPath = text; break;
        case DT_RUNPATH: dynamic.RunPath = text; break;
        default: dynamic.SoName = text; break;
        }
    }
}

} // namespace

TLibraryFiles ReadLibraryFiles(std::string_view path)
{
    TLibraryFiles result;
    std::vector<TLibraryFile>& files = result.Files;
    // Every file counts against one bound of bytes read in all.
    qint64 read = 0;
    for (const std::string& candidate : LibraryFileCandidates(path)) {
        TLibraryFile file{candidate, {}, {}, false};
        if (ReadNamedFile(candidate, MaxDataFileBytes - read, file.Bytes)) {
            read += file.Bytes.size();
            files.push_back(std::move(file));
        } else if (errno == EFBIG) {
            result.Refused = LocalPath(candidate) + ": " + BytesBound();
            return result;
        }
    }
    const std::string privateFolder = PrivateFolder();
    char realPrivate[PATH_MAX];
    if (privateFolder.empty() || !::realpath(privateFolder.c_str(), realPrivate)) {
        result.Refused = QFile::encodeName(UserRuntimeFallbackFolder()).toStdString();
        return result;
    }
    // Where a copy's $ORIGIN leads from: the loader takes ".." from a copy
    // as the kernel does, up through the private folder as it really lies.
    const std::string copyFolder = realPrivate + std::string(CopyFolderName);
    // The environment's folders are fixed places, searched by the copy too;
    // the loader splits them at ";" as well, its $ORIGIN is the program's.
    std::vector<TSearchFolder> environment;
    if (const char* list = std::getenv("LD_LIBRARY_PATH"); list && *list &&
        !AddSearchFolders(list, ":;", ProgramOrigin(), {}, environment, result.Refused))
        return result;
    std::vector<TElfDynamic> dynamics;
    std::vector<std::vector<TSearchFolder>> rpaths;   // each file's own RPATH folders
    std::vector<std::size_t> loader(files.size());   // the file that first needed each
    for (std::size_t i = 0; i < files.size(); ++i)
        loader[i] = i;
    std::set<std::string> checked;     // fixed folders found safe
    std::size_t work = 0;
    const auto refuse = [&](const std::string& place) {
        result.Refused = place;
        return result;
    };
    // Each file's needs, then theirs: the list grows while it is walked.
    for (std::size_t i = 0; i < files.size(); ++i) {
        dynamics.push_back(ElfDynamic(files[i].Bytes));
        const TElfDynamic& dynamic = dynamics[i];
        if (!dynamic.Beyond.empty())
            return refuse(LocalPath(files[i].Path) + ": " + dynamic.Beyond);
        const std::string origin = FolderOf(LocalPath(files[i].Path));
        // Where the loader looks, in its order: RUNPATH after the
        // environment's; else the RPATH of this file and of those that
        // needed it, then the environment's.
        // (The loader reads no RPATH of a file with a RUNPATH.)
        std::vector<TSearchFolder> search;
        rpaths.emplace_back();
        if (dynamic.HasRunPath) {
            search = environment;
            if (!AddSearchFolders(dynamic.RunPath, ":", origin, copyFolder, search, result.Refused))
                return result;
        } else {
            if (!dynamic.RPath.empty() &&
                !AddSearchFolders(dynamic.RPath, ":", origin, copyFolder, rpaths.back(), result.Refused))
                return result;
            for (std::size_t at = i;; at = loader[at]) {
                search.insert(search.end(), rpaths[at].begin(), rpaths[at].end());
                if (loader[at] == at)
                    break;
            }
            search.insert(search.end(), environment.begin(), environment.end());
        }
        for (const std::string& name : dynamic.Needed) {
            // $LIB, $PLATFORM and the others make the loader open a name
            // of its own making, which may be relative (the working folder):
            // the check follows none of them.
            if (name.find('$') != std::string::npos)
                return refuse(LocalPath(files[i].Path) + ": DT_NEEDED " + name);
            if (name.find('/') != std::string::npos) {
                // A path of its own: only one of the system's is taken.
                if (!name.starts_with('/') || !InSystemFolder(FolderOf(Clean(name))))
                    return refuse(name);
                continue;
            }
            if (AlreadyLoaded(name))
                continue;
            for (const TSearchFolder& folder : search) {
                if (++work > MaxSearchWork)
                    return refuse(LocalPath(files[i].Path) + ": search > " + std::to_string(MaxSearchWork));
                if (!folder.WayOurs)
                    return refuse(folder.Folder);
                if (!folder.Beside && !checked.contains(folder.Folder)) {
                    work += LoaderSubFolders().size();
                    if (!SearchedOnlyByUs(folder.Folder))
                        return refuse(folder.Folder);
                    checked.insert(folder.Folder);
                }
                // The loader looks into the folder's capability subfolders
                // first, by rules of the processor: a library there is one
                // the check does not follow (a copy beside its copy lies
                // as the original lies).
                if (!InSystemFolder(folder.Folder)) {
                    work += LoaderSubFolders().size();
                    for (const std::string& sub : LoaderSubFolders()) {
                        const std::string nested = folder.Folder + "/" + sub + "/" + name;
                        struct stat status {};
                        if (::lstat(nested.c_str(), &status) == 0)
                            return refuse(nested);
                    }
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
                    if (!ReadNamedFile(QByteArray::fromStdString(local), MaxDataFileBytes - read, helper.Bytes)) {
                        if (errno == EFBIG)
                            return refuse(local + ": " + BytesBound());
                        break;
                    }
                    read += helper.Bytes.size();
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
        QByteArray root = QByteArray::fromStdString(privateFolder) + CopyFolderName;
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
    if (Elf* elf = elf_memory(bytes.data(), std::size_t(bytes.size()))) {
        ReadDynamicSegment(elf, bytes, dynamic);
        elf_end(elf);
    }
    return dynamic;
}

std::string FixedLibraryFolders(std::string_view list)
{
    std::string fixed;
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find_first_of(":;", start), list.size());
        const std::string_view entry = list.substr(start, end - start);
        start = end + 1;
        // "$ORIGIN" is the loader's only while no letter, digit or "_"
        // follows it; "$ORIGINX" is a relative folder of that name.
        const bool origin = entry.starts_with("${ORIGIN}") ||
                            (entry.starts_with("$ORIGIN") &&
                             (entry.size() == 7 || (!std::isalnum(static_cast<unsigned char>(entry[7])) && entry[7] != '_')));
        if (entry.starts_with('/') || origin)
            fixed += (fixed.empty() ? "" : ":") + std::string(entry);
    }
    return fixed;
}

void RestartWithFixedLibraryFolders(char** argv)
{
    const char* list = std::getenv("LD_LIBRARY_PATH");
    if (!list)
        return;
    const std::string fixed = FixedLibraryFolders(list);
    if (fixed == list)
        return;
    if (fixed.empty())
        ::unsetenv("LD_LIBRARY_PATH");
    else
        ::setenv("LD_LIBRARY_PATH", fixed.c_str(), 1);
    // Failing that, the programs this one starts still get the fixed path.
    ::execv("/proc/self/exe", argv);
}
